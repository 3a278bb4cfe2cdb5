#pragma once
// Drives the simulated control box from outside the running program, so a
// start pulse, the arm switch or the capture switch can be given to it
// without hardware. It listens on a local socket in the user's runtime folder
// (XDG_RUNTIME_DIR), one command per line:
//   plug | unplug             attach or detach the box
//   input N on|off            set input N (0 .. 7)
//   pulse N [ms]              input N on, and off again after ms (default 100)
//   state                     "attached 1 inputs 01000000 outputs 10000000"
// Each command is answered with one line: "ok", the state, or "error: ...".
// A line longer than kMaxCommandLine bytes is refused whole and logged.
//
// The socket is where the box is read: a thread of its own reads it as lines
// arrive and stamps each line with the moment it was read there, so an input
// the UI thread gets to late changes from that moment (a capture switch
// records from it, a pulse lasts its ms from it). The commands run on the UI
// thread with their stamps. A client's lines run one at a time, in order;
// the answer to a client that has gone meanwhile is dropped, and a client
// that leaves more than kMaxUnreadAnswers bytes of answers unread is dropped
// (logged). At most kMaxWaitingLines lines of a client wait for the UI
// thread; what it sends beyond them stays unread with the client until they
// have run.
// Any client of a Unix stream socket will do; arming, then a start pulse:
//   printf 'plug\ninput 1 on\npulse 0\n' |
//     socat - UNIX-CONNECT:$XDG_RUNTIME_DIR/kavelund-control-box
#include <QObject>
#include <QString>
#include <QThread>
#include <cstdint>
#include <memory>
#include <optional>

namespace kv {

class ControlBox;
class SimControlBox;

inline constexpr char kControlBoxSocketName[] = "kavelund-control-box";
inline constexpr int kMaxCommandLine = 255;
inline constexpr qint64 kMaxUnreadAnswers = 1 << 20;
inline constexpr int kMaxWaitingLines = 4096;

class Control_Box_Remote : public QObject {
  Q_OBJECT
 public:
  explicit Control_Box_Remote(SimControlBox& box, QObject* parent = nullptr);
  // Its reading thread ends first: lines not run yet are dropped.
  ~Control_Box_Remote() override;
  // Listens at path (default: the runtime folder's kavelund-control-box).
  bool Listen(const QString& path = {});
  QString Server_Path() const { return path_; }
  // One command line, as a client would send it, read at `read_tick` (none:
  // now); returns the answer line.
  QString Run_Command(const QString& line, std::optional<uint32_t> read_tick = std::nullopt);
  // Command lines read off the socket so far, each stamped as it was read.
  int Lines_Read() const;

 private:
  class Reader;
  class Client;
  struct Client_Lines;
  void Run_Lines(const std::shared_ptr<Client_Lines>& lines);
  QString Refuse_Long_Line();
  SimControlBox& box_;
  QThread thread_;
  Reader* reader_;  // lives on thread_, deleted as it ends
  QString path_;
};

// The remote for the box when it is the simulated one; nullptr for real hardware.
std::unique_ptr<Control_Box_Remote> Drive_Simulated_Box(ControlBox& box, QObject* parent = nullptr);

}  // namespace kv
