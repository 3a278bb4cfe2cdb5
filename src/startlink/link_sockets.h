#pragma once
// The start PC link's sockets as the system gives them: the listening socket,
// the options of a connection, accept's errors, and reads with the system's
// receive stamps. The system stamps each segment a socket receives with its
// arrival, and a read tells the newest of what it holds: a read made late
// (the link's thread woken late on a busy computer) counts back by it to when
// its newest bytes arrived, never forward.
#include <sys/types.h>

#include <QHostAddress>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <ctime>
#include <functional>

namespace kv {

// The tick of a read on the program's clock, taken on the link's thread
// right after the read: `waited_ms` is how long the read's newest bytes had
// waited in the system by their receive stamp (0 where it gave none);
// `bytes` is what the read took.
using Read_Ticks = std::function<uint32_t(uint32_t waited_ms, qsizetype bytes)>;

// The program clock's tick, counted back by `waited_ms` while the clock is
// the computer's own (a test clock's ticks never meet the system's).
uint32_t Link_Program_Tick(uint32_t waited_ms, qsizetype bytes);

// How long bytes stamped `stamp` on arrival had waited by `now` (both the
// system's real time), in whole milliseconds rounded down; 0 for a stamp
// not before `now` or more than a minute back (the date was set while they
// waited), so a stamp can count a read back, never forward.
uint32_t Receive_Waited_Ms(const timespec& stamp, const timespec& now);

// Asks the system to stamp each segment `fd` receives with its arrival;
// false where it refused. Asked of the listening socket, it holds for the
// connections it accepts from their first byte: the system stamps arriving
// data only while some socket asks, and begins a moment after the first
// one does.
bool Ask_Receive_Stamps(int fd);

// One read without waiting: bytes (0: the peer closed; -1: errno in `error`,
// EAGAIN where nothing has come) and how long its newest bytes had waited.
struct Stamped_Read {
  ssize_t bytes = 0;
  int error = 0;
  uint32_t waited_ms = 0;
};
Stamped_Read Read_Stamped(int fd, char* into, size_t size);

// A listening socket for every address on `port`, both IPv6 and IPv4 where
// the system has IPv6, non-blocking, receive stamps asked for before it
// listens (`stamps_error`: errno where the system refused them); -1 with
// errno set where it cannot listen.
int Listen_On(quint16 port, int& stamps_error);
// The port a socket is bound to; 0 where it has none.
quint16 Bound_Port(int fd);

// A dead start PC (cable pulled, power lost) is noticed within about 25 s,
// and what the link sends goes out at once.
void Set_Connection_Options(int fd);

// accept's errors that concern only the connection it was taking.
bool Accept_Lost_The_Connection(int error);
// accept's errors that only say the process or the system is short of
// descriptors or memory for now: the connections wait in the system.
bool Accept_Short_Of_Room(int error);

// The peer as the link's log names it (an IPv4 peer of the dual-stack
// socket in its IPv4 form).
QString Peer_Text(const QHostAddress& address);

}  // namespace kv
