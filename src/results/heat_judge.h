#pragma once
// Judging the heat the replay station shows: every way a result reaches a
// lane (keys, marker clicks, the result popup) ends here, as do the rebuilds
// and the start-time correction. It asks the operator what the road needs
// (read-only refusal, override question) and tells the windows what to show
// through its signals; it reads no control.
#include <QObject>
#include <QString>
#include <cstdint>

#include "results/lane_results.h"
#include "results/places.h"

class Replay_Station;

namespace kvres {

class Heat_Judge : public QObject {
  Q_OBJECT
 public:
  explicit Heat_Judge(Replay_Station& station, QObject* parent = nullptr);

  bool File_Open() const;
  // The list shown last, in the order shown.
  const Result_List& List() const { return list_; }

  // Frm_kanot_2::Attach_Time: the race time of the picture shown (code 0,
  // one hundredth more with `plus`), a result code, or a clear
  // (Lane_Result_Code::kNoTime) for the lane. A lane that holds a result is
  // overridden only after the operator agrees; refusals are told.
  void Attach_Time(int16_t lane, int32_t code, bool plus);
  // Frm_kanot_2::Complete_Result_Array: everything read again from the file.
  void Complete_Result_Array();
  // Frm_kanot_2::Fill_Results: the rows again from the active heat in its
  // current order, with the correction the panel holds.
  void Fill_Results();
  // The rows in lane order (the places stay those of the time order).
  void Sort_On_Lanes();
  // "Clear all results": a beep without a file, the read-only refusal, then
  // the question; the overlay is redrawn whatever the answer.
  void Clear_All_Results();
  // The correction the panel holds (g_Results_State) into the file; the rows
  // are refilled with what the file then holds.
  void Store_Correction();

 signals:
  // The rows to show, in order.
  void List_Shown(const kvres::Result_List& list);
  // The correction as loaded by a rebuild or taken back from the file.
  void Correction_Shown(int32_t correction);
  // A result was stored; `timed_count` rows now hold a finish time.
  void Attached(int16_t timed_count);
  // The lane markers changed: the overlay is to be drawn again.
  void Overlay_Redraw_Wanted();

 private:
  void Show(const Rebuild_Outcome& rebuild);
  void Tell(const Write_Outcome& write);

  Replay_Station& station_;
  Result_List list_;
  bool lane_order_ = false;
};

inline const QString kOverrideQuestion = QStringLiteral("Override existing result?");
inline const QString kClearAllQuestion =
    QStringLiteral("This will clear all stored results for this heat, are you sure?");

}  // namespace kvres
