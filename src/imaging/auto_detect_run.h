#pragma once
// The automatic run of the colour detection: the heat shown field by field
// (or frame by frame), each picture's bands tested, until a lane is
// detected (when asked to halt there), the operator stops it, or the heat
// ends. Each picture is one timer step, so the windows stay responsive
// between pictures and a stop takes effect before the next one.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class Finish_Detection;

class Auto_Detect_Run : public QObject {
  Q_OBJECT
 public:
  // How the run reaches the replay station.
  struct Station_Hooks {
    // The last position of the heat shown (the first is 1).
    std::function<int32_t()> last_position;
    // Shows the picture at the position; false when it could not be shown.
    std::function<bool(int32_t)> show;
    // Any key held: the operator stops the run that way too.
    std::function<bool()> key_held;
  };
  enum class Stop_Reason { Hit, Key, Stop_Asked, End_Of_Heat, Not_Shown, No_Lanes };

  // A detected lane holds the next picture back this long per new lane, so
  // each beep is heard on its own.
  static constexpr int kPause_After_Hit_Ms = 250;

  Auto_Detect_Run(Finish_Detection& detection, Station_Hooks hooks, QObject* parent = nullptr);

  // "Halt on Autodetect hit", taken when a run starts.
  bool Halt_On_Hit = false;

  // From the first picture with the bands built anew, or (continue) from the
  // picture after the one tested last, with the lanes detected so far kept.
  void Start(bool continue_run);
  // Stops before the next picture; the picture tested last stays the one
  // "Continue" goes on after.
  void Stop();
  bool Running() const { return running_; }
  // The picture the run tested (or showed) last.
  int32_t Position() const { return position_; }

 signals:
  void Running_Changed(bool running);
  void Stopped(Auto_Detect_Run::Stop_Reason reason);

 private:
  void Step();
  void Finish(Stop_Reason reason);

  Finish_Detection& detection_;
  Station_Hooks hooks_;
  QTimer timer_;
  bool running_ = false;
  bool halt_ = false;
  int32_t position_ = 0;
  int32_t next_ = 1;
};
