#pragma once
// The capture station as the start PC's link and the control box see it:
// starts stamped where their signal arrives and run without any box,
// the two selections, the capture switch and the box's command enabling.
#include <QObject>

#include "capturewindow/remote_station.h"

class Capture_Station;

namespace kv {

class Station_Remote : public QObject, public Remote_Station {
  Q_OBJECT
 public:
  explicit Station_Remote(Capture_Station& station, QObject* parent = nullptr);

  int Start_Heat() const override;
  int Capture_Heat() const override;
  QString Heat_ID(int panel) const override;
  QString Caption(int panel) const override;
  bool File_Initiated(int panel) const override;
  bool Started(int panel) const override;

  Start_Call Stamp_Start(Start_Source source, std::optional<uint32_t> arrival) override;
  Heat_Answer Abort_Heat_From(int panel) override;
  bool Abort_Question_Open() const override;

  void Capture_Start(int panel, std::optional<uint32_t> moment) override;
  void Capture_End(int panel) override;
  void Enable_Commands(bool enable) override;

  bool Marathon_Mode() const override;
  bool Marathon_Window_Visible() const override { return marathon_ && marathon_->Visible(); }
  void Marathon_Start_From_Box() override;
  // Where the box's start button goes in marathon mode (not owned; null
  // while there is none).
  void Marathon_Target(Marathon_Start_Target* target) { marathon_ = target; }

 signals:
  // The box attached: New file and Capture are to be enabled.
  void Commands_Enabled(bool enable);
  // A remote request this build cannot carry out; shown without a box.
  void Notice(const QString& text);

 private:
  Capture_Station& station_;
  Marathon_Start_Target* marathon_ = nullptr;
};

}  // namespace kv
