/*
 * Drives the settings window through its radio buttons, buttons and edit box, and checks what each
 * choice leaves in the station settings, the current file's video size, the stored settings file
 * and the crop order built for the capture. The fixture deletes the window before and after each
 * test and builds it again on demand, so a test may unload it and then use it again. Preset writes
 * stored values before a load and Stored reads them back. The fixture's dialogs take queued
 * answers and record prompts and messages. Each Crop_Changed signal counts as one crop handed on
 * to the capture.
 */
#include "coreui/settings_window.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/kavelund_init.h"
#include "core/station_settings.h"
#include "support/kavelund_start_fixture.h"

namespace {

class SettingsWindow : public kvtest::KavelundStart {
 protected:
  // Unload runs right after the base set-up, so each test starts without a window. The
  // Crop_Changed connection uses receiver_ as its context, so it ends with the fixture.
  void SetUp() override {
    KavelundStart::SetUp();
    Unload();
    // A settings file exists, so no question is asked.
    Preset(QStringLiteral("settings"), QStringLiteral("dummyparam"), QStringLiteral("x"));
    QObject::connect(&kv::Station(), &kv::Station_Settings::Crop_Changed, &receiver_,
                     [this] { ++crop_orders_; });
  }
  void TearDown() override {
    Unload();
    KavelundStart::TearDown();
  }
  // Deleting through the QPointer does nothing when the window is already gone, since data() is
  // then null.
  void Unload() { delete form_.data(); }
  // The window as whoever shows it makes it: again after its close box
  // unloaded it.
  Form_Kavelund_settings& Form() {
    // form_ is a QPointer, so it turns null when the window deletes itself, and the next call
    // builds a fresh one.
    if (!form_) form_ = new Form_Kavelund_settings();
    return *form_;
  }
  bool Loaded() const { return !form_.isNull(); }
  QPointer<Form_Kavelund_settings> form_;
  // Finds the crop option by its object name, e.g. Option_crop(3); the window is built first if it
  // is not loaded.
  QRadioButton* Crop(int i) {
    return Form().findChild<QRadioButton*>(QStringLiteral("Option_crop(%1)").arg(i));
  }
  bool Rotated_Label_Shown() {
    return !Form().findChild<QLabel*>(QStringLiteral("Label_ROTATED"))->isHidden();
  }
  // Crops handed on to the capture since the test began.
  int Crop_Orders() const { return crop_orders_; }

 private:
  QObject receiver_;
  int crop_orders_ = 0;
};

TEST_F(SettingsWindow, EachCropSetsTheCaptureCropVideoSizeAndTurnedCamera) {
  // Options 3 and 4 are the turned ones: crop width and height swap into the video size and the
  // rotated label shows. Their offsets equal half of what a 1920*1080 frame leaves around the
  // crop, e.g. (1920 - 1400) / 2 = 260 and (1080 - 400) / 2 = 340.
  struct Case {
    int index;
    int crop_x, crop_y, video_w, video_h;
    bool turned;
    int offset_x, offset_y;
  } cases[] = {
      {0, 332, 756, 332, 756, false, 0, 0},      {1, 332, 880, 332, 880, false, 0, 0},
      {2, 440, 1080, 440, 1080, false, 0, 0},    {3, 1400, 400, 400, 1400, true, 260, 340},
      {4, 1600, 600, 600, 1600, true, 160, 240}, {5, 756, 332, 756, 332, false, 0, 0},
      {6, 1080, 440, 1080, 440, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Crop(c.index)->click();
    EXPECT_TRUE(Crop(c.index)->isChecked());
    EXPECT_EQ(kv::Station().Crop_X, c.crop_x);
    EXPECT_EQ(kv::Station().Crop_Y, c.crop_y);
    EXPECT_EQ(g_Current_File.Video_Width, c.video_w);
    EXPECT_EQ(g_Current_File.Video_Height, c.video_h);
    EXPECT_EQ(kv::Station().Rotated_Camera, c.turned);
    EXPECT_EQ(Rotated_Label_Shown(), c.turned);
    // Each click stores the chosen index under cropsizeindex at once.
    EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("cropsizeindex")),
              QString::number(c.index));
    // The order is built from the station settings alone, so it must agree with what the click
    // left there. Cropping is on for every option, and offsets come only with a turned camera.
    const kv::Capture_Crop_Order order = kv::Build_Capture_Crop_Order(kv::Station());
    EXPECT_EQ(order.rotate, c.turned);
    EXPECT_EQ(order.crop_x, c.crop_x);
    EXPECT_EQ(order.crop_y, c.crop_y);
    EXPECT_TRUE(order.cropping);
    EXPECT_EQ(order.has_offsets, c.turned);
    if (c.turned) {
      EXPECT_EQ(order.offset_x, c.offset_x);
      EXPECT_EQ(order.offset_y, c.offset_y);
    }
  }
}

// Entering a custom crop only relabels option 7 and stores the text; the station settings change
// only at the click on option 7. A height over 1080 turns the camera and swaps the values:
// 500*1081 gives Crop_X 1081 and Crop_Y 500, while 500*1080 stays unturned with 500 and 1080.
TEST_F(SettingsWindow, CustomCropEnteredThenClicked) {
  auto* enter = Form().findChild<QPushButton*>(QStringLiteral("Command_custom"));
  dialogs.inputs = {QStringLiteral("500*1081")};
  enter->click();
  ASSERT_EQ(dialogs.prompts.size(), 1);
  EXPECT_EQ(dialogs.prompts[0], "Enter crop size!");
  EXPECT_EQ(Crop(7)->text(), "500*1081");
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("customcrop")), "500*1081");
  EXPECT_FALSE(kv::Station().Rotated_Camera);  // takes effect at the click
  Crop(7)->click();
  EXPECT_TRUE(kv::Station().Rotated_Camera);
  EXPECT_EQ(kv::Station().Crop_X, 1081);
  EXPECT_EQ(kv::Station().Crop_Y, 500);

  dialogs.inputs = {QStringLiteral("500*1080")};
  enter->click();
  Crop(7)->click();
  EXPECT_FALSE(kv::Station().Rotated_Camera);
  EXPECT_EQ(kv::Station().Crop_X, 500);
  EXPECT_EQ(kv::Station().Crop_Y, 1080);
}

TEST_F(SettingsWindow, BadCustomCropIsReportedAndNothingChanges) {
  auto* enter = Form().findChild<QPushButton*>(QStringLiteral("Command_custom"));
  // Option 3 sets a known turned state, 1400*400, which every bad entry must leave untouched.
  Crop(3)->click();
  const int before = Crop_Orders();
  // The inputs fail in different ways: no separator, a wrong separator, a missing or zero part, a
  // third part, a fraction, or sizes the window refuses, such as 2000*1000 and 99999*100.
  for (const char* bad : {"abc", "440x1080", "440*", "*1080", "0*100", "440*1080*2", "440.5*1080",
                          "2000*1000", "1200*1400", "99999*100"}) {
    SCOPED_TRACE(bad);
    dialogs.messages.clear();
    dialogs.inputs = {QString::fromLatin1(bad)};
    enter->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The single message quotes the bad text. Option 7 keeps its default 440*1080, and the stored
    // custom crop stays N/A.
    EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromLatin1(bad)));
    EXPECT_EQ(Crop(7)->text(), "440*1080");
    EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("customcrop")), "N/A");
    // Applying it directly fails before any global moves.
    EXPECT_FALSE(Form().Set_My_Crop(QString::fromLatin1(bad)));
    EXPECT_EQ(kv::Station().Crop_X, 1400);
    EXPECT_EQ(kv::Station().Crop_Y, 400);
    EXPECT_EQ(g_Current_File.Video_Width, 400);
    EXPECT_TRUE(kv::Station().Rotated_Camera);
    EXPECT_TRUE(Rotated_Label_Shown());
    // No Crop_Changed signal went out, so the capture was never handed a crop.
    EXPECT_EQ(Crop_Orders(), before);
  }
  // An empty optional is how the dialogs answer Cancel.
  dialogs.inputs = {std::nullopt};  // Cancel keeps the custom crop
  enter->click();
  EXPECT_EQ(Crop(7)->text(), "440*1080");
}

// A saved custom crop that does not parse makes the click on option 7 fall back: option 3 stays
// checked, its index stays stored and Crop_X keeps 1400.
TEST_F(SettingsWindow, BadSavedCustomCropLeavesTheChosenCropAlone) {
  Crop(3)->click();
  kv::Station().Custom_Crop = QStringLiteral("12*abc");
  Crop(7)->click();
  EXPECT_TRUE(Crop(3)->isChecked());
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("cropsizeindex")), "3");
  EXPECT_EQ(kv::Station().Crop_X, 1400);
}

// Kavelund_Initialization reads the stored index 7 and the custom crop 600*1200. Since 1200 is
// over 1080, the camera is turned with Crop_X 1200 and Crop_Y 600. The summary lines end with CR
// LF.
TEST_F(SettingsWindow, SavedCustomCropIsAppliedAfterARestart) {
  Preset(QStringLiteral("settings"), QStringLiteral("cropsizeindex"), QStringLiteral("7"));
  Preset(QStringLiteral("settings"), QStringLiteral("customcrop"), QStringLiteral("600*1200"));
  Module_Kavelund::Kavelund_Initialization();
  ASSERT_TRUE(g_Program.Initialized);
  EXPECT_TRUE(Crop(7)->isChecked());
  EXPECT_EQ(Crop(7)->text(), "600*1200");
  EXPECT_EQ(kv::Station().Crop_X, 1200);
  EXPECT_EQ(kv::Station().Crop_Y, 600);
  EXPECT_TRUE(kv::Station().Rotated_Camera);
  EXPECT_EQ(Form().Get_Saved_Settings(),
            "Cropping: 600*1200 (Needs rotated camera!)\r\nOperating mode = Sprint\r\n");
}

// An index of 9 and a custom crop of "wide" are both refused, and each is logged once in the event
// log. The crop falls back to option 2 (440) and option 7 to 440*1080, while the mode and the
// delay stored after them still load.
TEST_F(SettingsWindow, BadSavedValuesFallBackAndTheRestStillLoads) {
  Preset(QStringLiteral("settings"), QStringLiteral("cropsizeindex"), QStringLiteral("9"));
  Preset(QStringLiteral("settings"), QStringLiteral("customcrop"), QStringLiteral("wide"));
  Preset(QStringLiteral("settings"), QStringLiteral("operatingmode"), QStringLiteral("Marathon"));
  Preset(QStringLiteral("settings"), QStringLiteral("videodelay"), QStringLiteral("40"));
  Form().Load_Kavelund_Settings();
  EXPECT_TRUE(Crop(2)->isChecked());
  EXPECT_EQ(kv::Station().Crop_X, 440);
  EXPECT_EQ(Crop(7)->text(), "440*1080");
  EXPECT_TRUE(kv::Station().Marathon_Mode);
  EXPECT_TRUE(Form().Option_mode[1]->isChecked());
  EXPECT_EQ(kv::Station().Video_Delay, "40");
  EXPECT_EQ(Form().Text_video_delay->text(), "40");
  const QStringList lines = Event_Lines();
  EXPECT_EQ(lines.filter(QStringLiteral("cropsizeindex = \"9\"")).size(), 1);
  EXPECT_EQ(lines.filter(QStringLiteral("customcrop = \"wide\"")).size(), 1);
}

// The stored mode is compared case for case with the caption Marathon, so "marathon" loads as the
// first mode, yet the summary repeats the stored text as it was. Triggering item_option_click
// leaves Marathon mode on.
TEST_F(SettingsWindow, OperatingModeMatchesTheCaptionExactly) {
  Preset(QStringLiteral("settings"), QStringLiteral("operatingmode"), QStringLiteral("marathon"));
  Form().Load_Kavelund_Settings();
  EXPECT_FALSE(kv::Station().Marathon_Mode);
  EXPECT_TRUE(Form().Option_mode[0]->isChecked());
  EXPECT_TRUE(Form().Get_Saved_Settings().endsWith("Operating mode = marathon\r\n"));
  Form().Option_mode[1]->click();
  EXPECT_TRUE(kv::Station().Marathon_Mode);
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("operatingmode")), "Marathon");
  Form().findChild<QAction*>(QStringLiteral("item_option_click"))->trigger();
  EXPECT_TRUE(kv::Station().Marathon_Mode);
  Form().Option_mode[0]->click();
  EXPECT_FALSE(kv::Station().Marathon_Mode);
}

TEST_F(SettingsWindow, QualityChoiceIsStoredAndTakenOver) {
  QStringList chosen;
  QObject receiver;
  QObject::connect(&kv::Station(), &kv::Station_Settings::Quality_Loaded, &receiver,
                   [&](const QString& q) { chosen << q; });
  // A stored 75 is not one of the options and loads as 80 on option 1, without emitting
  // Quality_Loaded. Only a click emits it, carrying the new quality as text.
  Preset(QStringLiteral("settings"), QStringLiteral("initial_q"), QStringLiteral("75"));
  Module_Kavelund::Load_JPEG_Quality();
  EXPECT_EQ(kv::Station().JPEG_Quality, 80);
  EXPECT_TRUE(Form().Option_quality[1]->isChecked());
  EXPECT_TRUE(chosen.isEmpty());
  Form().Option_quality[3]->click();
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("initial_q")), "90");
  EXPECT_EQ(kv::Station().JPEG_Quality, 90);
  EXPECT_EQ(chosen, QStringList{QStringLiteral("90")});
}

TEST_F(SettingsWindow, VideoDelayIsStoredOnlyWhenNumeric) {
  QLineEdit* box = Form().findChild<QLineEdit*>(QStringLiteral("Text_video_delay"));
  // Sends a focus-out event directly, since that is when the box stores its text.
  auto lose_focus = [&] {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
  };
  box->setText(QStringLiteral("350"));
  lose_focus();
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("videodelay")), "350");
  // "35O" ends in the letter O, not a zero, so it is refused and the box shows the stored 350
  // again.
  box->setText(QStringLiteral("35O"));
  lose_focus();
  EXPECT_EQ(Stored(QStringLiteral("settings"), QStringLiteral("videodelay")), "350");
  EXPECT_EQ(box->text(), "350");  // the stored value is put back
}

// What2 explains the crops and Command_what1 the qualities, in that order. The next two buttons
// only emit signals, and Close hides the window without unloading it.
TEST_F(SettingsWindow, ButtonsShowHelpSourceSelectionAndClose) {
  Form().show();
  Form().findChild<QPushButton*>(QStringLiteral("What2"))->click();
  Form().findChild<QPushButton*>(QStringLiteral("Command_what1"))->click();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_TRUE(dialogs.messages[0].text.contains("1920*1080"));
  EXPECT_TRUE(dialogs.messages[0].text.contains("90 degrees"));
  EXPECT_TRUE(dialogs.messages[1].text.contains("80"));
  EXPECT_TRUE(dialogs.messages[1].text.contains("90 %"));

  int selections = 0, summaries = 0;
  QObject::connect(&Form(), &Form_Kavelund_settings::Select_Video_Wanted, &Form(),
                   [&] { ++selections; });
  QObject::connect(&Form(), &Form_Kavelund_settings::Settings_Summary_Wanted, &Form(),
                   [&] { ++summaries; });
  Form().findChild<QPushButton*>(QStringLiteral("Command_select_video"))->click();
  EXPECT_EQ(selections, 1);
  Form().findChild<QPushButton*>(QStringLiteral("Command_settings_Close"))->click();
  EXPECT_EQ(summaries, 1);
  EXPECT_TRUE(Loaded());
  EXPECT_FALSE(Form().isVisible());
}

// close() on the window schedules its deletion, and form_ turns null only after sendPostedEvents
// runs DeferredDelete. The next Crop call then builds a new window from the settings in force.
TEST_F(SettingsWindow, CloseBoxUnloadsAndTheNextUseShowsTheSettingsInForce) {
  Preset(QStringLiteral("settings"), QStringLiteral("customcrop"), QStringLiteral("600*1200"));
  Preset(QStringLiteral("settings"), QStringLiteral("cropsizeindex"), QStringLiteral("3"));
  Form().Load_Kavelund_Settings();
  EXPECT_EQ(Crop(7)->text(), "600*1200");
  Form().show();
  EXPECT_EQ(Form().windowTitle(), "Kavelund settings");
  Form().close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(Loaded());
  // The settings outlive the window: loaded again, it shows them.
  EXPECT_EQ(Crop(7)->text(), "600*1200");
  EXPECT_TRUE(Crop(3)->isChecked());
  EXPECT_TRUE(Rotated_Label_Shown());
}

}  // namespace
