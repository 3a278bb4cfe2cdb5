#pragma once
// The capture window's status line, refreshed every 3000 ms (Timer1): the PC
// clock "HH:MM", the camera's running frame rate "N f/s" and the state of the
// start PC link.
#include <QColor>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class cls_Capture_HDMI;

namespace kv {

class Tcp_Link;

inline constexpr int kStatusTimerMs = 3000;
// A camera whose last frame is older than this has lost its signal.
inline constexpr int kNoSignalMs = 1000;
inline const QColor kFpsBlue{0, 0, 255};
inline const QColor kFpsRed{255, 0, 0};

struct Status_Inputs {
  QTime time;              // the PC's time of day
  bool capturing = false;  // g_Capture.Capturing
  bool program_ending = false;
  int16_t running_fps = 0;                  // 0 until measured
  std::optional<uint32_t> last_frame_tick;  // none before the first frame
  uint32_t now_tick = 0;
  bool tcp_activated = false;  // "Activate tcp" checked
  int16_t tcp_state = 0;       // Winsock_State numbering
};

struct Status_View {
  QString pc_time;  // "HH:MM"
  // False: the frame-rate label keeps its text, colour and visibility.
  bool fps_update = false;
  QString fps_text;
  QColor fps_colour;
  // False: the link label keeps its text.
  bool tcp_update = false;
  QString tcp_text;
};

// What one tick shows.
Status_View Status_For(const Status_Inputs& in);

// The inputs as the capture object and the link give them (either may be
// missing).
Status_Inputs Read_Status_Inputs(const cls_Capture_HDMI* capture, const Tcp_Link* link);

class Status_Timer : public QObject {
  Q_OBJECT
 public:
  explicit Status_Timer(std::function<Status_Inputs()> inputs, QObject* parent = nullptr);
  // The labels each tick writes: Label_PC_Time, Label_running_FPS, Label_tcp_status.
  void Bind(QLabel* pc_time, QLabel* running_fps, QLabel* tcp_status);
  void Start() { timer_->start(); }
  void Stop() { timer_->stop(); }
  bool Active() const { return timer_->isActive(); }
  // One tick now (also the first display at loading).
  void Update_Status();

 private:
  std::function<Status_Inputs()> inputs_;
  QTimer* timer_;
  QLabel* pc_time_ = nullptr;
  QLabel* running_fps_ = nullptr;
  QLabel* tcp_status_ = nullptr;
};

}  // namespace kv
