#pragma once
// What the start PC link's thread has for the UI thread, in the order it
// came: connections opened and ended, and what each sent, as received texts
// (keywords with the ticks of their reads, the log line, rings), never the
// bytes themselves. A connection that sent nothing and is gone before the UI
// thread got to it (replaced by a newer one, or closed) costs the UI thread
// nothing but a count for the log. What waits is bounded: past
// kMaxWaitingBytes what comes is dropped and counted, and no read ever
// waits for room. Not thread-safe: the link guards it.
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <vector>

#include "startlink/connection_log.h"
#include "startlink/keyword_scan.h"

namespace kv {

struct Link_Event {
  enum Kind { Opened, Text, Ended } kind = Text;
  // How a connection ended: the peer closed it, a read failed, a newer
  // connection replaced it, or the link's thread stopped reading it.
  enum End { Closed, Failed, Replaced, Stopped };
  uint64_t connection = 0;
  QHostAddress peer;    // Opened
  QString peer_text;    // as the log names it
  Received_Text text;   // Text
  End end = Closed;     // Ended
  int error = 0;        // Ended (Failed, Stopped): errno
  QString replaced_by;  // Ended (Replaced): the newer connection's peer
};

// Connections of one kind from one peer that only the log hears of, since
// the last take.
struct Link_Count {
  Connection_Event event;
  QString peer;       // as the log names it
  QString detail;     // the first one's, as it ends its log line
  uint32_t tick = 0;  // of the first
  int count = 0;
};

// What was dropped for want of room since the last take.
struct Link_Dropped {
  int starts = 0, aborts = 0, pings = 0, rings = 0, lines = 0;
  int Total() const { return starts + aborts + pings + rings + lines; }
};

struct Link_Taken {
  std::vector<Link_Event> events;  // oldest first
  std::vector<Link_Count> counts;
  Link_Dropped dropped;
  QString dropped_peer;  // the last that lost something
  int error = 0;         // errno where the link's thread stopped: nothing more is accepted or read
  // errno where accept is short of descriptors or memory: told once while
  // new connections wait in the system.
  int short_of_room = 0;
};

class Link_Handover {
 public:
  static constexpr qsizetype kMaxWaitingBytes = 4 << 20;

  bool Nothing_Waits() const;
  // Bytes of what waits, as the bound counts them.
  qsizetype Waiting_Bytes() const { return bytes_; }

  // A connection taken; false where there is no room to tell of it (the UI
  // thread then only counts it).
  bool Open(uint64_t id, const QHostAddress& peer, const QString& peer_text);
  // A read of connection `id`, scanned into the received text the UI thread
  // takes next.
  void Read(uint64_t id, bool told, const QString& peer_text, Keyword_Scan& scan,
            QByteArrayView bytes, uint32_t tick);
  // What was read of connection `id` before it was told of.
  void Add_Text(uint64_t id, bool told, const QString& peer_text, Received_Text text);
  // Connection `id` ended at `tick`.
  void End(uint64_t id, bool told, const QString& peer_text, Link_Event::End end, int error,
           uint32_t tick, const QString& replaced_by = {});
  // A connection only the log hears of, at `tick`.
  void Count(Connection_Event event, const QString& peer, const QString& detail, uint32_t tick);
  void Fail(int error) { error_ = error; }
  void Short_Of_Room(int error) { short_of_room_ = error; }
  // The connections went with the link; the counts stay for the log.
  void Forget_Connections();
  Link_Taken Take();

 private:
  static qsizetype Cost(const Received_Text& text);
  void Push(Link_Event event);
  void Drop(const Received_Text& text, const QString& peer_text);
  // Drops the keywords from `first` on while past the bound.
  void Keep_To_Room(Received_Text& text, size_t first, const QString& peer_text);

  std::vector<Link_Event> events_;
  std::vector<Link_Count> counts_;
  Link_Dropped dropped_;
  QString dropped_peer_;
  int error_ = 0;
  int short_of_room_ = 0;
  qsizetype bytes_ = 0;
};

}  // namespace kv
