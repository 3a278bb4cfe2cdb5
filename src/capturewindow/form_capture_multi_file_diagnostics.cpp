// Form_capture_multi_file: the Diagnostics, Specials and Debug items. The
// windows they open belong to the program; the capture window asks for them
// by its signals.
#include <QAction>
#include <QPlainTextEdit>
#include <QScreen>

#include "capture/capture_performance.h"
#include "capture/cls_capture_hdmi.h"
#include "capturewindow/auto_capture_loop.h"
#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "capturewindow/form_capture_multi_file.h"
#include "capturewindow/heat_status_file.h"
#include "core/error_trap.h"
#include "core/kavelund_procedures.h"
#include "core/system_info.h"
#include "core/vb.h"
#include "coreui/named_controls.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"

namespace {

// Diagnostic, special and debug menu handlers for the capture window. Each runs inside kv::Trap
// under a name built by Where, and reads the station's current HDMI capture object, which may be
// null. Each then either shows a message box or emits a signal so the program opens the matching
// window. Checkable items go through Mark_Before, so their mark changes only after the handler has
// found a source. Connect_Capture_Loop builds the auto-capture loop and routes its start text,
// messages and caption into this window; item_auto_capture_Click relies on that loop existing.
const QString kNoSource = QStringLiteral("No active HDMI source!");

// Builds the location name that kv::Trap reports from the handler's name and the form name.
QString Where(const char* handler) {
  return kv::OfForm(QString::fromLatin1(handler), kv::capwin::kForm);
}

// A checkable item has toggled its mark before its handler runs; this puts
// it back and tells what it was, so the handler decides whether it changes.
bool Mark_Before(QAction* item) {
  // Example: an unchecked item has just been checked by Qt, so isChecked is true, before is false,
  // and the mark goes back to false.
  const bool before = !item->isChecked();
  item->setChecked(before);
  return before;
}

}  // namespace

void Form_capture_multi_file::Connect_Capture_Loop() {
  // The loop runs over this window's station and is owned by m_Capture_Loop for the window's
  // lifetime.
  m_Capture_Loop = std::make_unique<kv::Auto_Capture_Loop>(station_);
  connect(m_Capture_Loop.get(), &kv::Auto_Capture_Loop::Started, this,
          [this](const QString& message) {
            // The Started text replaces any earlier log; later Message lines append below it
            // through AppendMess.
            Text_autocapture->setPlainText(message);
            // Left 670, top 3672, 10600 x 3432 twips.
            Text_autocapture->setGeometry(kv::Px(670), kv::Px(3672), kv::Px(10600), kv::Px(3432));
            Text_autocapture->show();
            Text_autocapture->raise();
          });
  connect(m_Capture_Loop.get(), &kv::Auto_Capture_Loop::Message, this,
          &Form_capture_multi_file::AppendMess);
  connect(m_Capture_Loop.get(), &kv::Auto_Capture_Loop::Caption_Wanted, this,
          &QWidget::setWindowTitle);
}

void Form_capture_multi_file::item_HDMI_performance_Click() {
  const bool was_checked = Mark_Before(item_HDMI_performance);
  kv::Trap(Where("item_HDMI_performance_Click"), [&] {
    const cls_Capture_HDMI* capture = station_.Capture();
    // A null capture or an HDMI_10_mill of zero counts as no active source; the mark then stays as
    // it was.
    if (!capture || capture->HDMI_10_mill() == 0) {
      kv::MsgBox(kNoSource);
      return;
    }
    // Only now does the mark flip, so a checked item means the performance window was asked for.
    item_HDMI_performance->setChecked(!was_checked);
    // A click on a checked item closes the window instead of opening it again.
    if (was_checked) {
      emit HDMI_Performance_Unload_Wanted();
      return;
    }
    // The description has three texts: name and property, sample dimensions with frame rate, and
    // the min/max interval text.
    kv::Performance_Source source;
    source.properties =
        capture->Current_FriendlyName() + QStringLiteral(" / ") + capture->Current_PropertyString();
    source.dimensions = capture->HDMI_Sample_Dimensions() + QStringLiteral(", ") +
                        QString::number(kv::Ten_Interval_Rate(capture->HDMI_10_mill())) +
                        QStringLiteral(" fps");
    source.min_max = Fill_MinMax();
    emit HDMI_Performance_Wanted(source);
  });
}

void Form_capture_multi_file::Hide_HDMI_performance() {
  kv::Trap(Where("Hide_HDMI_performance"), [this] {
    // Unchecks the item so the next click opens the window rather than asking for it to unload.
    item_HDMI_performance->setChecked(false);
    emit HDMI_Performance_Hide_Wanted();
  });
}

QString Form_capture_multi_file::Fill_MinMax() const {
  const cls_Capture_HDMI* capture = station_.Capture();
  // The maximum interval is passed first; without a capture the text is empty.
  return capture ? kv::Min_Max_Text(capture->MaxInterval(), capture->MinInterval()) : QString();
}

void Form_capture_multi_file::item_CPU_Usage_Click() {
  kv::Trap(Where("item_CPU_Usage_Click"), [] {
    kv::MsgBox(QStringLiteral("CPU Usage = ") +
               QString::number(static_cast<int16_t>(Module_registry::Get_CPU_Usage())) +
               QStringLiteral("%"));
  });
}

void Form_capture_multi_file::item_minmaxfps_Click() {
  kv::Trap(Where("item_minmaxfps_Click"), [this] {
    const cls_Capture_HDMI* capture = station_.Capture();
    // The longest frame interval gives the slowest rate and the shortest gives the fastest; if
    // either has no value, the unknown message is shown.
    const std::optional<double> slowest =
        capture ? kv::Interval_Rate(capture->MaxInterval()) : std::nullopt;
    const std::optional<double> fastest =
        capture ? kv::Interval_Rate(capture->MinInterval()) : std::nullopt;
    if (!slowest || !fastest) {
      kv::MsgBox(
          QStringLiteral("min/max fps unknown: no video source with frame intervals has "
                         "been opened."));
      return;
    }
    // Shown slowest first, as "min/max fps = slow,fast".
    kv::MsgBox(QStringLiteral("min/max fps = ") + kv::Rate_Text(*slowest) + u',' +
               kv::Rate_Text(*fastest));
  });
}

void Form_capture_multi_file::item_auto_capture_Click() {
  kv::Trap(Where("item_auto_capture_Click"), [this] {
    const std::optional<QString> answer =
        kv::Dialogs().InputBox(QStringLiteral("Enter files/segments"),
                               QStringLiteral("Specify Loop"), QStringLiteral("2,10"));
    // Cancel or a blank answer ends quietly without starting a loop.
    if (!answer || answer->trimmed().isEmpty()) return;
    // Parse_Answer turns text such as the default 2,10 into a plan of two files with ten segments
    // each; text it cannot read gives no plan.
    const std::optional<kv::Auto_Capture_Loop::Plan> plan =
        kv::Auto_Capture_Loop::Parse_Answer(*answer);
    if (!plan) {
      kv::MsgBox(QStringLiteral("\"%1\" is no loop: enter the number of files and the number of "
                                "segments per file, separated by a comma (2,10).")
                     .arg(*answer),
                 kv::vbExclamation);
      return;
    }
    // Start returns false while a loop is already running, and only then is the message shown.
    if (!m_Capture_Loop->Start(*plan))
      kv::MsgBox(QStringLiteral("An Auto Capture loop is running already."), kv::vbExclamation);
  });
}

void Form_capture_multi_file::AppendMess(const QString& line) {
  Text_autocapture->appendPlainText(line);
  // Keeps the newest loop line in view.
  Non_dependant::Scroll_To_End(Text_autocapture);
}

void Form_capture_multi_file::item_test_heatstatus_Click() {
  kv::Trap(Where("item_test_heatstatus_Click"), [this] {
    // Both heat status items share one file object, made on first use by either of them.
    if (!m_Heat_Status_File) m_Heat_Status_File = std::make_unique<Class_Heatstatus_file>();
    m_Heat_Status_File->Write_Test();
  });
}

void Form_capture_multi_file::item_update_heatstatus_Click() {
  kv::Trap(Where("item_update_heatstatus_Click"), [this] {
    if (!m_Heat_Status_File) m_Heat_Status_File = std::make_unique<Class_Heatstatus_file>();
    m_Heat_Status_File->Write_Test_2();
  });
}

void Form_capture_multi_file::item_measured_fps_Click() {
  kv::Trap(Where("item_measured_fps_Click"), [this] {
    const cls_Capture_HDMI* capture = station_.Capture();
    // Without a capture, 0 is shown, formatted by vb::Str.
    kv::MsgBox(vb::Str(capture ? capture->Measured_fps() : 0.0));
  });
}

void Form_capture_multi_file::item_direct_compress_Click() {
  // The mark and the capture's compress state change together, and only when a capture exists.
  const bool was_checked = Mark_Before(item_direct_compress);
  kv::Trap(Where("item_direct_compress_Click"), [&] {
    cls_Capture_HDMI* capture = station_.Capture();
    if (!capture) {
      kv::MsgBox(kNoSource);
      return;
    }
    item_direct_compress->setChecked(!was_checked);
    // The new state is the inverse of the mark before the click.
    capture->Direct_Compress(!was_checked);
  });
}

void Form_capture_multi_file::item_direct_compress_results_Click() {
  kv::Trap(Where("item_direct_compress_results_Click"), [this] {
    const cls_Capture_HDMI* capture = station_.Capture();
    if (!capture) {
      kv::MsgBox(kNoSource);
      return;
    }
    // The largest JPEG seen: the figure the statistics window shows too.
    kv::MsgBox(QStringLiteral("Number Direct Compress = ") +
               QString::number(capture->Direct_Compressed_Num()) +
               QStringLiteral("\r\nMax Direct compress size = ") +
               QString::number(capture->Max_Seen_Compressed_Size()));
  });
}

void Form_capture_multi_file::item_debug_form_Click() {
  // No Mark_Before here: the mark Qt has already toggled is sent as the wanted state, true to show
  // the window.
  emit Debug_Form_Wanted(item_debug_form->isChecked());
}

void Form_capture_multi_file::item_my_size_Click() {
  kv::Trap(Where("item_my_size_Click"), [this] {
    // A fixed 15 twips per pixel; a 1920 x 1080 screen gives a Screen.Width of 28800 and a
    // Screen.Height of 16200.
    constexpr int kTwips = 15;
    // With no screen, an empty rectangle makes both screen figures zero.
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect();
    // frameGeometry includes the window decorations, so "My size" is the outer size in pixels.
    const QRect frame = frameGeometry();
    kv::MsgBox(QStringLiteral("My size is: ") + vb::Str(frame.width()) + u'*' +
               vb::Str(frame.height()) + QStringLiteral("\r\nScreen.TwipsPerPixelX = ") +
               QString::number(kTwips) + QStringLiteral(" Screen.TwipsPerPixelY = ") +
               QString::number(kTwips) + QStringLiteral("\r\nScreen.Width = ") +
               QString::number(screen.width() * kTwips) + QStringLiteral(" Screen.Height = ") +
               QString::number(screen.height() * kTwips));
  });
}

void Form_capture_multi_file::item_playpop_Click() {
  kv::Trap(Where("item_playpop_Click"), [] { Module_Kavelund::PlayPOP(false); });
}
