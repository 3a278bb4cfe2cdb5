// Finding the saved capture source again among the camera's sources and
// configuring it.
#include "capture/saved_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "capture/cls_capture_hdmi.h"
#include "core/error_handler.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "scripted_camera.h"
#include "support/error_window_fixture.h"

namespace {

using kvtest::Format;
using kvtest::ScriptedSource;
using kvtest::SourceScript;

// The one dialog text for a saved source that is not found; the configuration failures further
// down must never show it.
const QString kNotFound =
    QStringLiteral("Could not find the saved Video source! Please re-select Video source!");

class SavedSource : public kvtest::ErrorWindowTest {
 protected:
  // Clears the global current name and property string so that a source found in one test cannot
  // carry into the next test's checks.
  void SetUp() override {
    ErrorWindowTest::SetUp();
    g_Capture.Current_Friendly_Name.clear();
    g_Capture.Current_Property_String.clear();
  }
  // Builds a fresh camera and capture over the scripted sources. Ownership of the camera moves
  // into the capture, and the raw `camera` pointer is kept for inspection, so it stays valid only
  // until the next Make replaces `capture`. The log is cleared last so that Selects() and the
  // order checks see only the calls the lookup itself makes.
  cls_Capture_HDMI& Make(SourceScript sources, bool limit_25_fps = true) {
    auto camera = std::make_unique<kvtest::ScriptedCamera>(std::move(sources), &log);
    this->camera = camera.get();
    capture = std::make_unique<cls_Capture_HDMI>(std::move(camera));
    kv::CaptureSettings settings;
    settings.limit_25_fps = limit_25_fps;
    capture->Set_Settings(settings);
    log.clear();
    return *capture;
  }
  // Writes both keys under capturesettings in the ini file, where the lookup reads them back.
  static void Save(const QString& name, const QString& property) {
    Non_dependant::Write_Ini_String(QStringLiteral("capturesettings"),
                                    QStringLiteral("friendlyname"), name, g_Program.Ini_File_Path);
    Non_dependant::Write_Ini_String(QStringLiteral("capturesettings"),
                                    QStringLiteral("videoproperty"), property,
                                    g_Program.Ini_File_Path);
  }
  // The "select N" entries in call order; their count is how many source numbers were tried.
  QStringList Selects() const { return log.filter(QStringLiteral("select ")); }
  static QString Report() { return QDX_error_form::Report_Lines().join(u'\n'); }

  QStringList log;
  kvtest::ScriptedCamera* camera = nullptr;
  std::unique_ptr<cls_Capture_HDMI> capture;
};

ScriptedSource Named(const QString& name) {
  return {name, {Format(1920, 1080, 25), Format(1920, 1080, 50)}};
}

TEST_F(SavedSource, TheFirstSourceWithTheExactSavedNameIsFoundBeforeAGapOrTheTenth) {
  SourceScript eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back(Named(QStringLiteral("Cam %1").arg(i)));
  // `found` is the 1-based number of the source expected, 0 for none, and `tried` the number of
  // selects. For example, "beyond a gap" fails on the empty number 2 and never reaches Cam C at 3.
  // "other letter case" with one source tries 2: the name at 1 does not match exactly, and number
  // 2 does not exist.
  struct Case {
    const char* what;
    SourceScript sources;
    const char* saved;  // nullptr: nothing saved
    int found;
    int tried;
  } cases[] = {
      {"second of two", {Named("Cam A"), Named("Cam B")}, "Cam B", 2, 2},
      {"beyond a gap", {Named("Cam A"), std::nullopt, Named("Cam C")}, "Cam C", 0, 2},
      {"other letter case", {Named("cam b")}, "Cam B", 0, 2},
      {"two of that name", {Named("Cam X"), Named("Cam X")}, "Cam X", 1, 1},
      {"nothing saved", {Named("Cam A")}, nullptr, 0, 2},
      {"eleventh source", eleven, "Cam 11", 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the saved name first, so a case with nothing saved does not inherit the previous
    // case's name.
    Non_dependant::Delete_Ini_Key(QStringLiteral("capturesettings"), QStringLiteral("friendlyname"),
                                  g_Program.Ini_File_Path);
    if (c.saved) Save(QString::fromLatin1(c.saved), QStringLiteral("0"));
    // The current name is replaced only when a source is found; otherwise it keeps the "(before)"
    // marker.
    const QString found_name =
        c.found > 0 ? QString::fromLatin1(c.saved) : QStringLiteral("(before)");

    // The presence check configures nothing and shows nothing.
    g_Capture.Current_Friendly_Name = QStringLiteral("(before)");
    dialogs.messages.clear();
    EXPECT_EQ(Make(c.sources).Find_Friendly_Name(), c.found > 0);
    EXPECT_EQ(Selects().size(), c.tried);
    EXPECT_FALSE(log.contains(QStringLiteral("formats")));
    EXPECT_EQ(g_Capture.Current_Friendly_Name, found_name);
    EXPECT_TRUE(dialogs.messages.empty());

    g_Capture.Current_Friendly_Name = QStringLiteral("(before)");
    // The same search runs again on a fresh capture. This time a miss shows the not-found dialog
    // exactly once.
    EXPECT_EQ(Make(c.sources).Set_Source_from_Saved(), c.found > 0);
    EXPECT_EQ(capture->SourcePropFound(), c.found > 0);
    EXPECT_EQ(Selects().size(), c.tried);
    EXPECT_EQ(g_Capture.Current_Friendly_Name, found_name);
    if (c.found > 0) {
      EXPECT_EQ(camera->SelectedSource(), c.found);
      EXPECT_TRUE(dialogs.messages.empty());
    } else {
      ASSERT_EQ(dialogs.messages.size(), 1u);
      EXPECT_EQ(dialogs.messages[0].text, kNotFound);
    }
  }
  // After the loop, the station settings hold the last saved name, "Cam 11", although that case
  // found nothing.
  EXPECT_EQ(kv::Station().Capture_Friendly_Name, QStringLiteral("Cam 11"));
  // A source that is not found leaves no Set_Source entry in the error report; only the dialog
  // tells of it.
  EXPECT_FALSE(Report().contains(QStringLiteral("Set_Source")));
}

TEST_F(SavedSource, TheFoundSourceIsConfiguredInOrderWithTheLimitOnlyWhenAskedFor) {
  for (const bool limit : {true, false}) {
    SCOPED_TRACE(limit ? "limited" : "not limited");
    Save(QStringLiteral("Cam B"), QStringLiteral("1"));
    cls_Capture_HDMI& c = Make({Named("Cam A"), Named("Cam B")}, limit);
    ASSERT_TRUE(c.Set_Source_from_Saved());
    const QString fps = limit ? QStringLiteral("25") : QStringLiteral("0");
    // The two names are read in turn, and formats are listed only for the match. Format index 1
    // comes from the saved property "1", and the frame limit (25, or 0 when not limited) is
    // already in force when the format is set. The current format is read last.
    EXPECT_EQ(log, QStringList({"select 1", "name", "select 2", "name", "formats",
                                "setformat 1 fps=" + fps, "current"}));
    EXPECT_EQ(camera->FrameRateLimit(), limit ? 25 : 0);
    EXPECT_TRUE(c.SourcePropFound());
    EXPECT_EQ(c.Current_FriendlyName(), QStringLiteral("Cam B"));
    EXPECT_EQ(c.Current_PropertyString(), QStringLiteral("1920*1080/50"));
    // Format() turns 25 fps into 10000000 / 25 = 400000 and 50 fps into 200000. So the maximum
    // interval is the 25 fps format's and the minimum is the 50 fps format's.
    EXPECT_EQ(c.MaxInterval(), QStringLiteral("400000"));
    EXPECT_EQ(c.MinInterval(), QStringLiteral("200000"));
    EXPECT_EQ(kv::Station().Capture_Video_Property, QStringLiteral("1"));
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SavedSource, AFoundSourceThatCannotBeConfiguredIsReportedAndRefused) {
  struct Case {
    const char* what;
    ScriptedSource source;
    const char* property;
  } cases[] = {
      {"property no number", Named("Cam B"), "abc"},
      {"nothing saved as property", Named("Cam B"), "-1"},
      {"no such format", Named("Cam B"), "7"},
      {"source without formats", {"Cam B", {}}, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDX_error_form::Clear_Text_Array();
    Save(QStringLiteral("Cam B"), QStringLiteral("0"));
    cls_Capture_HDMI& capture = Make({Named("Cam A"), c.source});
    // With formats, a first call with property "0" must succeed, so the later failure comes from
    // the property alone. A source without formats cannot succeed even with "0".
    if (!c.source.formats.empty()) ASSERT_TRUE(capture.Set_Source_from_Saved());
    Save(QStringLiteral("Cam B"), QString::fromLatin1(c.property));
    EXPECT_FALSE(capture.Set_Source_from_Saved());
    EXPECT_FALSE(capture.SourcePropFound());
    // Each failure names the method and class in the report. The information carries source number
    // 2 and its name.
    EXPECT_TRUE(Report().contains(
        QStringLiteral("Location of error: Set_Source_from_Saved of Function cls_Capture_HDMI")))
        << Report().toStdString();
    EXPECT_TRUE(Report().contains(QStringLiteral("information: 2/Cam B/Cam B")))
        << Report().toStdString();
  }
  // No failure here is a missing source, so the not-found dialog never shows and nothing exits.
  EXPECT_FALSE(dialogs.Shown(kNotFound));
  EXPECT_EQ(exits, 0);
}

TEST_F(SavedSource, AFormatTextThatCannotBeMadeIsReportedAndEmpty) {
  EXPECT_EQ(Module_HDMI_Support::Process_AMT(Format(1920, 1080, 25)),
            QStringLiteral("1920*1080/25"));
  // A missing format gives "Corrupt data!" with no report entry. A 0 fps format gives interval 0,
  // an empty text and a report entry.
  EXPECT_EQ(Module_HDMI_Support::Process_AMT(std::nullopt), QStringLiteral("Corrupt data!"));
  EXPECT_FALSE(Report().contains(QStringLiteral("Process_AMT")));
  EXPECT_EQ(Module_HDMI_Support::Process_AMT(Format(1920, 1080, 0)), QString());
  EXPECT_TRUE(Report().contains(QStringLiteral("Process_AMT of Module Module_HDMI_Support")));
}

}  // namespace
