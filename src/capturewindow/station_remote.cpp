/*
 * Adapts the capture station to what the start PC's link and the control box ask of it. Panel
 * queries read the station's panels, and aborts and capture calls are passed on to the station.
 * Starts are stamped when asked, and the stamp is used when the returned call runs.
 */
#include "capturewindow/station_remote.h"

#include "capturewindow/capture_names.h"
#include "capturewindow/capture_station.h"
#include "core/station_settings.h"

namespace kv {
Station_Remote::Station_Remote(Capture_Station& station, QObject* parent)
    : QObject(parent), station_(station) {}

int Station_Remote::Start_Heat() const {
  return station_.Active_Start_Heat();
}

int Station_Remote::Capture_Heat() const {
  return station_.Active_Capture_Heat();
}

QString Station_Remote::Heat_ID(int panel) const {
  return station_.Panel(panel).heat_id;
}

QString Station_Remote::Caption(int panel) const {
  return Panel_Caption(panel);
}

bool Station_Remote::File_Initiated(int panel) const {
  return station_.Panel(panel).file_initiated;
}

bool Station_Remote::Started(int panel) const {
  return station_.Panel(panel).started;
}

// The stamp is captured by value, so the returned call starts any panel with the arrival moment,
// however late it runs; it also holds this.
Remote_Station::Start_Call Station_Remote::Stamp_Start(Start_Source source,
                                                       std::optional<uint32_t> arrival) {
  // The moment is the signal's arrival, whenever its turn in the queue comes.
  const Start_Stamp stamp = station_.Take_Start_Stamp(arrival);
  capwin::Trace(source == Start_Source::Remote ? QStringLiteral("*Start from the start PC")
                                               : QStringLiteral("*Start from the control box"));
  return
      [this, source, stamp](int panel) { return station_.Start_Without_Box(panel, source, stamp); };
}

Heat_Answer Station_Remote::Abort_Heat_From(int panel) {
  // No question: the start PC's abort is answered over the link.
  const QString refusal = station_.Abort_Heat(panel);
  // An empty text from the station means the abort went through; any other text comes back as the
  // refusal.
  if (refusal.isEmpty()) return {Heat_Answer::Done, {}};
  return {Heat_Answer::Refused, refusal};
}

bool Station_Remote::Abort_Question_Open() const {
  return station_.Abort_Question_Open();
}

void Station_Remote::Capture_Start(int panel, std::optional<uint32_t> moment) {
  // As the Switch holder: the segment ends only once every holder has let go.
  station_.Handle_Capture_Start(panel, Capture_Holder::Switch, moment);
}

void Station_Remote::Capture_End(int panel) {
  station_.Handle_Capture_End(panel, Capture_Holder::Switch);
}

void Station_Remote::Enable_Commands(bool enable) {
  emit Commands_Enabled(enable);
}

bool Station_Remote::Marathon_Mode() const {
  return Station().Marathon_Mode;
}

void Station_Remote::Marathon_Start_From_Box() {
  if (marathon_) marathon_->Start_From_Box();
}

}  // namespace kv
