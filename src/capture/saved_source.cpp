// The saved capture source: finding it again among the camera's sources and
// configuring it for capture.
#include "capture/saved_source.h"

#include "capture/cls_capture_hdmi.h"
#include "core/error_handler.h"
#include "core/error_trap.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "core/station_settings.h"
#include "core/trace.h"
#include "core/vb.h"
#include "platform/dialog_provider.h"

namespace kv {

void Read_Saved_Source() {
  kv::Station().Load_Saved_Source("noname");
}

}  // namespace kv

namespace Module_HDMI_Support {

// After the error is reported, whatever text MediaTypeText produced is still returned.
QString Process_AMT(const std::optional<kv::VideoFormat>& format) {
  QString error;
  const QString text = kv::MediaTypeText(format, &error);
  if (!error.isEmpty())
    QDX_error_form::QDX_Error_Handler(
        error, vb::kDivisionByZero, 0,
        kv::OfModule(QStringLiteral("Process_AMT"), QStringLiteral("Module_HDMI_Support")), {});
  return text;
}

}  // namespace Module_HDMI_Support

namespace {

void Trace(const QString& text) {
  Module_dependant::Trace_Text(text);
}

}  // namespace

// Turns a false from oCapture into a raised error that names the step and oCapture's last error
// text. Inside Set_Source_from_Saved this error is caught by kv::Trap; in Find_Friendly_Name it
// goes to the caller.
void cls_Capture_HDMI::Must(bool done, const QString& step) {
  if (!done) vb::Raise(vb::kInvalidCall, step + QStringLiteral(": ") + oCapture->Last_Error_Text());
}

// Tries "video:1", "video:2" and so on in order, and stops at the first number that cannot be
// selected. *last_name receives each name as it is queried, so when nothing matches it holds the
// last source tried. On a match the loop returns at once, so the matched source is still the
// selected one when Configure_Found_Source sends its commands.
int cls_Capture_HDMI::Select_Saved_Source(QString* last_name) {
  for (int n = 1; n <= kv::kMaxVideoSources; ++n) {
    if (!oCapture->Select_Source(QStringLiteral("video:") + QString::number(n))) return 0;
    QString name;
    Must(oCapture->Query_Value(QStringLiteral("sourceFriendlyName"), &name),
         QStringLiteral("sourceFriendlyName"));
    *last_name = name;
    if (name == kv::Station().Capture_Friendly_Name) return n;
  }
  return 0;
}

// Only finds the source and records its name; it configures nothing, and a failing name query is
// not trapped here.
bool cls_Capture_HDMI::Find_Friendly_Name() {
  kv::Read_Saved_Source();
  QString name;
  if (Select_Saved_Source(&name) == 0) return false;
  g_Capture.Current_Friendly_Name = name;
  return true;
}

bool cls_Capture_HDMI::Set_Source_from_Saved() {
  Trace(QStringLiteral("*Set_Source_from_Saved, begin"));
  int n = 0;
  QString name;
  // Read by the error report when a step fails, so it names where the
  // search had got to.
  QString extra;
  const bool done = kv::Trap(
      QStringLiteral("Set_Source_from_Saved of Function cls_Capture_HDMI"),
      [&] {
        kv::Read_Saved_Source();
        Trace(QStringLiteral("*Set_Source_from_Saved: m_saved_Friendly_name = ") +
              kv::Station().Capture_Friendly_Name + QStringLiteral("m_saved_Video_prop_num= ") +
              kv::Station().Capture_Video_Property);
        // Called before and after the search, so a failure in the search reports n as 0, while a
        // failure during configuration reports the found number and name, for example "3/Cam A/Cam
        // A".
        auto progress = [&] {
          extra = QString::number(n) + u'/' + name + u'/' + kv::Station().Capture_Friendly_Name;
        };
        progress();
        n = Select_Saved_Source(&name);
        progress();
        // Only a matched source is configured; with n = 0 the lambda ends normally and the message
        // below is shown.
        if (n > 0) Configure_Found_Source(n, name);
        Trace(QStringLiteral("*Found_Friendly = ") + Non_dependant::Bool_To_Text(n > 0));
      },
      extra);
  if (!done) {
    // A source left half configured must not be captured from: the caller
    // offers the selection instead.
    m_SourcePropFound = false;
    return false;
  }
  // The search itself ran without error but no source carried the saved friendly name.
  if (n == 0) {
    kv::MsgBox(
        QStringLiteral("Could not find the saved Video source! Please re-select Video source!"));
    m_SourcePropFound = false;
    return false;
  }
  return true;
}

// Steps run in this order: query the intervals, cap at 25 fps if set, set the saved format, then
// read back the media type actually in effect and store its text. Any failing step raises through
// Must. m_SourcePropFound becomes true only after the last step, but Current_Friendly_Name is
// already updated even if a later step fails.
void cls_Capture_HDMI::Configure_Found_Source(int n, const QString& name) {
  g_Capture.Current_Friendly_Name = name;
  Must(oCapture->Send_Command(QStringLiteral("GetIntervals"), QStringLiteral("0")),
       QStringLiteral("GetIntervals"));
  Must(oCapture->Query_Value(QStringLiteral("MaxInterval"), &m_MaxInterval),
       QStringLiteral("MaxInterval"));
  Must(oCapture->Query_Value(QStringLiteral("MinInterval"), &m_MinInterval),
       QStringLiteral("MinInterval"));
  if (m_Settings.limit_25_fps)
    Must(oCapture->Send_Command(QStringLiteral("CaptureFps"), QStringLiteral("25")),
         QStringLiteral("CaptureFps"));
  Must(oCapture->Send_Command(QStringLiteral("SetFormat"), kv::Station().Capture_Video_Property),
       QStringLiteral("SetFormat"));
  std::optional<kv::VideoFormat> format;
  Must(oCapture->Query_Media_Type(QStringLiteral("GetProp"), &format), QStringLiteral("GetProp"));
  g_Capture.Current_Property_String = Module_HDMI_Support::Process_AMT(format);
  Trace(QStringLiteral("*Sourcenum = ") + QString::number(n) + QStringLiteral(" Property = ") +
        g_Capture.Current_Property_String);
  m_SourcePropFound = true;
}

QString cls_Capture_HDMI::Current_FriendlyName() const {
  return g_Capture.Current_Friendly_Name;
}

QString cls_Capture_HDMI::Current_PropertyString() const {
  return g_Capture.Current_Property_String;
}
