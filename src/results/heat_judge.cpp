/*
 * Carries each judging command of the replay window to Heat_Results and turns the outcome into
 * signals for the windows. Every command runs inside kv::Trap, named by the routine and form it is
 * reported under. list_ holds the rows last emitted, and lane_order_ says whether they are shown
 * by lane. A rebuild through Show replaces both, while Fill_Results and Sort_On_Lanes only rework
 * rows from the active heat in memory. The questions and refusal boxes come from here, not from
 * Heat_Results.
 */
#include "results/heat_judge.h"

#include "core/error_trap.h"
#include "core/globals.h"
#include "core/time_utils.h"
#include "coreui/window_utils.h"
#include "platform/dialog_provider.h"
#include "replay/replay_station.h"
#include "results/results_state.h"
#include "videofile/video_file_handler.h"

namespace kvres {
namespace {
const QString kReplayForm = QStringLiteral("frm_kanot_2");
}  // namespace

Heat_Judge::Heat_Judge(Replay_Station& station, QObject* parent)
    : QObject(parent), station_(station) {}

bool Heat_Judge::File_Open() const {
  return station_.File_Shown();
}

void Heat_Judge::Tell(const Write_Outcome& write) {
  // No box appears for a written result, nor for an outcome with an empty message, such as the
  // no-file outcome of Clear_All_Results.
  if (!write.Written() && !write.message.isEmpty()) kv::MsgBox(write.message, kv::vbOKOnly);
}

void Heat_Judge::Show(const Rebuild_Outcome& rebuild) {
  if (!rebuild.loaded) {
    // Nothing was taken from the file: the list shown stays.
    kv::MsgBox(rebuild.message, kv::vbOKOnly);
    return;
  }
  list_ = rebuild.list;
  // A rebuild is in time order, so the lane-order flag goes with the old rows. The correction is
  // signalled before the rows that use it.
  lane_order_ = false;
  emit Correction_Shown(g_Results_State.Heat_Start_Correction);
  emit List_Shown(list_);
}

void Heat_Judge::Attach_Time(int16_t lane, int32_t code, bool plus) {
  const QString extra = QStringLiteral("p_Active_Result = 1Lane = ") + QString::number(lane);
  kv::Trap(
      kv::OfForm(QStringLiteral("Attach_Time"), kReplayForm),
      [&] {
        Heat_Results results(station_.File(), &station_.View());
        Attach_Request r;
        r.lane = lane;
        r.code = code;
        r.plus = plus;
        r.race_time = station_.Current_Time();
        r.race_time_valid = station_.Current_Time_Valid();
        r.goal_field = station_.Shown_Position();
        // Refusals come before the question: nothing is asked that could
        // not be stored.
        if (auto refused = results.Refuse_Attach(r)) {
          Tell(*refused);
          return;
        }
        // Has_Result reads the mirror as the last load or store left it.
        if (Heat_Results::Has_Result(lane) &&
            kv::MsgBox(kOverrideQuestion, kv::vbOKCancel | kv::vbDefaultButton1) != kv::vbOK)
          return;
        // The click tick is taken after the question is answered, so it marks when the result was
        // stored. Equal times are later ordered by it.
        r.click_tick = static_cast<uint32_t>(Non_dependant::Get_Time_ms());
        const Change_Outcome out = results.Attach_Time(r);
        Tell(out.write);
        if (out.rebuilt) Show(out.rebuild);
        // Attached is sent only for a written result; after a failed write the rebuild still shows
        // the file's results. timed_count is read after Show has replaced list_.
        if (out.write.Written()) emit Attached(list_.timed_count);
      },
      extra);
}

void Heat_Judge::Complete_Result_Array() {
  kv::Trap(kv::OfForm(QStringLiteral("laha"), QStringLiteral("Frm_kanot_2")), [this] {
    if (g_Current_File.Marathon_File) return;
    Show(Heat_Results(station_.File(), &station_.View()).Complete_Result_Array());
  });
}

void Heat_Judge::Fill_Results() {
  kv::Trap(kv::OfForm(QStringLiteral("fill_results"), QStringLiteral("Frm_kanot_2")), [this] {
    if (g_Current_File.Marathon_File || !File_Open()) return;
    // Built from the active heat in memory without reading the file; a lane-ordered list stays
    // lane-ordered.
    list_ =
        kvres::Fill_Results(g_Results.Lane_Active_Heat_Array, g_Results_State.Heat_Start_Correction,
                            Heat_Results(station_.File(), &station_.View()).Heat_Label());
    if (lane_order_) list_ = In_Lane_Order(list_);
    Show_On_Markers(station_.View(), list_);
    emit List_Shown(list_);
  });
}

void Heat_Judge::Sort_On_Lanes() {
  lane_order_ = true;
  list_ = In_Lane_Order(list_);
  emit Correction_Shown(g_Results_State.Heat_Start_Correction);
  emit List_Shown(list_);
}

void Heat_Judge::Clear_All_Results() {
  kv::Trap(
      kv::OfForm(QStringLiteral("item_clear_all_results_Click"), QStringLiteral("Frm_results")),
      [this] {
        if (!File_Open()) {
          Non_dependant::Beep();
          return;
        }
        // Checked here, before the question, so a read-only file is refused without asking.
        // Heat_Results::Clear_All_Results checks again.
        if (auto refused = Refuse_Unwritable(station_.File(), kClearReadOnly)) {
          Tell(*refused);
          return;
        }
        if (kv::MsgBox(kClearAllQuestion, kv::vbOKCancel | kv::vbDefaultButton2,
                       QStringLiteral("Clear results")) == kv::vbOK) {
          const Change_Outcome out =
              Heat_Results(station_.File(), &station_.View()).Clear_All_Results();
          Tell(out.write);
          if (out.rebuilt) Show(out.rebuild);
        }
        emit Overlay_Redraw_Wanted();
      });
}

void Heat_Judge::Store_Correction() {
  kv::Trap(
      kv::OfForm(QStringLiteral("Update_File_With_Time_Correction"), QStringLiteral("Frm_results")),
      [this] {
        if (!File_Open()) return;
        const Write_Outcome out =
            Heat_Results(station_.File(), &station_.View())
                .Update_File_With_Time_Correction(g_Results_State.Heat_Start_Correction);
        // Update_File_With_Time_Correction has already put the file's correction back into
        // g_Results_State; this tells the panel to show it.
        if (!out.Written()) {
          Tell(out);
          emit Correction_Shown(g_Results_State.Heat_Start_Correction);
        }
        // The rows are refilled whatever the outcome, so they use the correction now held.
        Fill_Results();
      });
}

}  // namespace kvres
