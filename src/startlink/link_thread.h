#pragma once
// The start PC link's own thread. It waits on the listening socket and on
// the connection it serves at once (epoll) and reads whatever is ready as
// it arrives, receive stamps asked for from the moment it listens; there is
// no thread per connection. It scans each read for keywords as it comes and
// hands the UI thread only what it will decide on (Link_Handover), so
// however many connections come, however many bytes, and however long the
// UI thread is held, nothing stops it reading (short of the process's
// descriptors, said once), and what waits stays bounded.
//
// The newest connection from an allowed peer is the one served: the one it
// replaces is read out and closed at once, and a peer the allowed list does
// not name is closed at once, unread, and counted. What is sent to the
// served connection goes out from this thread, as the socket takes it.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "startlink/keyword_scan.h"
#include "startlink/link_handover.h"
#include "startlink/link_sockets.h"

namespace kv {

class Link_Thread {
 public:
  // The thread's name, as the system's thread lists show it.
  static constexpr char kThreadName[] = "kv-start-pc";
  // A read takes what the socket holds up to this; a start in a flood is
  // still read within a few reads of its arrival.
  static constexpr qsizetype kReadSize = 64 << 10;
  // Reads of a replaced connection at most: one that keeps writing cannot
  // hold the link.
  static constexpr int kReadsOfReplaced = 16;
  // Connections taken in one round at most, so the served one is read
  // amid a crowd.
  static constexpr int kAcceptsPerRound = 64;
  // Where the process is short of descriptors, it tries again this much later.
  static constexpr int kShortOfRoomPauseMs = 100;
  static constexpr char kNotAllowed[] = "not an allowed start PC";

  // `ready` is called on the link's thread each time something waits to be
  // taken where nothing waited before.
  explicit Link_Thread(std::function<void()> ready);
  ~Link_Thread();  // Close()
  Link_Thread(const Link_Thread&) = delete;
  Link_Thread& operator=(const Link_Thread&) = delete;

  // Listens on `port` (0: a free one) for every address, receive stamps
  // asked for before the first connection can come, and starts the thread.
  // The reason where it cannot; empty when listening.
  QString Listen(quint16 port);
  // Stops the thread and closes the sockets; what was not taken goes, but
  // for the counts of the log.
  void Close();
  bool Listening() const { return listen_fd_ >= 0; }
  quint16 Port() const { return Bound_Port(listen_fd_); }
  // errno of the system's refusal to stamp arrivals at the last Listen; 0
  // where it stamps them.
  int Stamps_Error() const { return stamps_error_; }

  // For the connections that follow; an empty list allows any peer.
  void Set_Allowed(const QList<QHostAddress>& peers, bool any_peer);
  // The tick of each read of the connections that follow.
  void Set_Ticks(Read_Ticks ticks);

  // What came since the last take.
  Link_Taken Take();
  // Sends to `connection` while it is the one served, from the link's
  // thread; dropped otherwise, and once sending to it failed.
  void Send(uint64_t connection, const QByteArray& bytes);
  // Bytes waiting for the UI thread, as the bound counts them.
  qsizetype Waiting_Bytes() const;

 private:
  struct Connection {
    uint64_t id = 0;
    int fd = -1;
    QHostAddress peer;
    QString peer_text;
    Read_Ticks ticks;
    Keyword_Scan scan;
    bool told = false;  // the UI thread is told of it
    // Under mutex_:
    QByteArray unsent;
    bool send_failed = false;
    bool want_write = false;
  };
  struct Read_Outcome {
    enum { Data, Nothing, Ended } result;
    int error = 0;  // Ended: errno of a failed read; 0 where the peer closed
  };

  void Run();
  bool Stopping() const;
  int Wait_Ms() const;
  // Takes the connections that wait, a round's worth; false once accepting
  // failed for good.
  bool Accept_Some();
  void Pause_Accepting(int error);
  void Take_In(int fd, const QHostAddress& peer);
  void Refuse(int fd, const QString& peer, const QString& why);
  // One read of `c` into `first` (what it sent before it is told of), or
  // handed over.
  Read_Outcome Read(Connection& c, Received_Text* first);
  void Read_Served();
  // Reads what a connection being replaced sent before it goes.
  void Read_Out();
  void End_Served(Link_Event::End end, int error, const QString& replaced_by = {});
  void Send_Unsent(Connection& c);  // mutex_ held
  void Fail(int error, bool waiting);
  void Wake();
  // Changes what waits under the mutex, and tells the UI thread where
  // nothing waited before.
  template <typename Change>
  void Hand_Over(Change&& change);

  const std::function<void()> ready_;
  int listen_fd_ = -1;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  int stamps_error_ = 0;
  std::thread thread_;
  // The thread's own:
  std::vector<char> buffer_;
  uint64_t next_id_;
  bool accept_paused_ = false;
  std::chrono::steady_clock::time_point resume_at_;
  bool short_told_ = false;
  mutable std::mutex mutex_;  // what follows
  bool stopping_ = false;
  QList<QHostAddress> allowed_;
  bool any_peer_ = true;
  Read_Ticks ticks_;
  // Set and reset only by the link's thread, under mutex_.
  std::unique_ptr<Connection> served_;
  Link_Handover handover_;
};

}  // namespace kv
