#pragma once
// The start PC link's listening socket, served by a thread of its own that
// accepts each connection as it arrives and reads it at once, so a start
// sent on a connection the UI thread has not taken yet is read, and stamped,
// as it arrives: bytes that wait unread in the kernel merge and keep the
// newest one's receive time, and a reset would leave only what was read. The
// connection's own reader thread takes over once it runs; until then (a new
// thread may wait long for a processor on a busy computer, where a thread
// that waits for data runs at once) this one reads for it.
// The UI thread takes the connections later, in the order they came, and
// decides on them with everything they read. A peer the allowed list does
// not name is closed at once, unread, and only counted for the UI thread's
// log, so a flood of strangers costs no thread, no memory and no socket kept
// open, however long the UI thread is held.
#include <QHostAddress>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "capturewindow/tcp_link_reader.h"
#include "capturewindow/tcp_link_refusals.h"

namespace kv {

class Tcp_Link_Client;

class Tcp_Link_Listener {
 public:
  // The thread's name, as the system's thread lists show it.
  static constexpr char kThreadName[] = "kv-start-pc-in";
  // Connections accepted and not yet taken at most; beyond, the rest wait in
  // the system's queue until the UI thread catches up. A start PC opens one
  // at a time.
  static constexpr int kMaxWaiting = 16;
  // How often it looks whether a new connection's reader runs yet.
  static constexpr int kStartingPollMs = 2;
  static constexpr char kNotAllowed[] = "not an allowed start PC";

  // `ready` is called on the listener's or a reader's thread each time
  // something waits to be taken where nothing waited before.
  explicit Tcp_Link_Listener(std::function<void()> ready);
  ~Tcp_Link_Listener();  // Close()
  Tcp_Link_Listener(const Tcp_Link_Listener&) = delete;
  Tcp_Link_Listener& operator=(const Tcp_Link_Listener&) = delete;

  // Listens on `port` (0: a free one) for every address, receive stamps asked
  // for before the first connection can come, and starts the thread. The
  // reason where it cannot; empty when listening.
  QString Listen(quint16 port);
  // Stops the thread and closes the socket with the connections not taken.
  // Refusals not taken stay.
  void Close();
  bool Listening() const { return fd_ >= 0; }
  quint16 Port() const;
  // errno of the system's refusal to stamp arrivals at the last Listen; 0
  // where it stamps them.
  int Stamps_Error() const { return stamps_error_; }

  // For the connections that follow; an empty list allows any peer.
  void Set_Allowed(const QList<QHostAddress>& peers, bool any_peer);
  // The tick of each read of the connections that follow.
  void Set_Ticks(Tcp_Link_Reader::Ticks ticks);

  // Connections from one peer refused for one reason since the last take.
  struct Refused {
    QString peer;  // as the log names it
    QString why;
    uint32_t tick = 0;  // of the first
    int count = 0;
  };
  struct Taken {
    std::vector<std::unique_ptr<Tcp_Link_Client>> connections;  // oldest first
    std::vector<Refused> refused;
    int error = 0;  // errno of a failed accept: nothing more is accepted
  };
  Taken Take();

  // The peer as the link's log names it (an IPv4 peer of the dual-stack
  // socket in its IPv4 form).
  static QString Peer_Text(const QHostAddress& address);

 private:
  void Run();
  // Accepts what waits, while there is room; false once accepting failed.
  bool Accept_All();
  void Take_In(int fd, const QHostAddress& peer);
  // Under mutex_: counts a refusal, peers past kMaxRefusedPeers together.
  void Count_Refusal(const QString& peer, const QString& why);
  // Nothing is accepted any more; the UI thread is told.
  void Fail(int error);
  bool Nothing_Waits() const;
  void Wake();
  // Gives the connections whose reader runs to the UI thread, in order.
  void Hand_Over_Running();

  const std::function<void()> ready_;
  int fd_ = -1;
  int wake_fd_ = -1;
  int stamps_error_ = 0;
  std::thread thread_;
  // Accepted, read by this thread until their reader runs; its own.
  std::vector<std::unique_ptr<Tcp_Link_Client>> starting_;
  mutable std::mutex mutex_;  // what follows
  bool stopping_ = false;
  QList<QHostAddress> allowed_;
  bool any_peer_ = true;
  Tcp_Link_Reader::Ticks ticks_;
  std::vector<std::unique_ptr<Tcp_Link_Client>> waiting_;
  std::vector<Refused> refused_;
  int error_ = 0;
};

}  // namespace kv
