// Frm_kanot_2: the timing checks of the open heat (Diagnostics and Debug).
#include <QSlider>

#include "core/error_trap.h"
#include "platform/dialog_provider.h"
#include "replay/frm_kanot_2.h"
#include "replay/frm_kanot_2_private.h"
#include "replay/replay_picture.h"
#include "replay/replay_station.h"
#include "replay/timing_analysis.h"

using namespace Frm_kanot_2_Parts;

// The report is built from the open file, the station's milliseconds per event and its frame size
// text. It is handed on through a signal rather than shown here.
void Frm_kanot_2::Timing_Analyze() {
  kv::Trap(kv::OfForm(QStringLiteral("Timing_Analyze"), kForm), [this] {
    // File_Needed has already told the user when no file is open, so this only stops.
    if (!File_Needed()) return;
    const kv::File_Timing_Report report = Timing_Analysis::Analyze_File(
        station_.File(), station_.Race_Time().m_Mill_Per_Event, station_.Frame_Size_Text());
    // The reader holds the last record now: the position shown is read again.
    Slider_play_Scroll();
    emit Timing_Report_Wanted(report);
  });
}

void Frm_kanot_2::Timing_Method_Analyze() {
  kv::Trap(kv::OfForm(QStringLiteral("Timing_Method_Analyze"), kForm), [this] {
    if (!File_Needed()) return;
    // The pass runs over the slider's whole range.
    const Timing_Analysis::Pass pass = Timing_Analysis::Method_Pass(
        station_, *Picture_large->DC(), Slider_play->minimum(), Slider_play->maximum());
    // The slider is set without firing its signals, so Slider_play_Scroll shows the pass's last
    // position exactly once.
    Set_Slider_Quietly(Slider_play, pass.last_position);
    Slider_play_Scroll();
    // A single message covers any number of mismatches.
    if (pass.errors > 0) kv::MsgBox(QStringLiteral("Timing mis-match!"), kv::vbOKOnly);
  });
}

void Frm_kanot_2::Timing_Increment_analyze() {
  kv::Trap(kv::OfForm(QStringLiteral("Timing_Increment_analyze"), kForm), [this] {
    if (!File_Needed()) return;
    // This works like the method pass but counts steps, errors and the first failing position.
    const Timing_Analysis::Pass pass = Timing_Analysis::Increment_Pass(
        station_, *Picture_large->DC(), Slider_play->minimum(), Slider_play->maximum());
    Set_Slider_Quietly(Slider_play, pass.last_position);
    Slider_play_Scroll();
    // One message for the pass, not one per step.
    if (pass.errors > 0)
      kv::MsgBox(QStringLiteral("Timing increment error!\r\n") + QString::number(pass.errors) +
                     QStringLiteral(" of ") + QString::number(pass.steps) +
                     QStringLiteral(" steps were not 20 ms, the first at position ") +
                     QString::number(pass.first_error) + u'.',
                 kv::vbOKOnly);
  });
}
