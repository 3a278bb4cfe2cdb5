/*
 * Wraps the system calls behind the start PC link's sockets. Listen_On builds a non-blocking
 * dual-stack listening socket and asks for receive stamps before listen, and
 * Set_Connection_Options tunes each accepted socket. Read_Stamped reads with recvmsg so the
 * SCM_TIMESTAMPNS control message yields how long the newest bytes waited, and Link_Program_Tick
 * counts the program clock back by that much. Two predicates sort accept's errors, and Peer_Text
 * names a peer for the log.
 */
#include "startlink/link_sockets.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/clock.h"

namespace kv {
namespace {

// A receive stamp further back than this is not believed: the computer's
// date was set while the bytes waited.
constexpr int64_t kMaxWaitedNs = int64_t(60) * 1000 * 1000 * 1000;

// How long the newest bytes of a read waited in the system, by the receive
// stamp in `msg`'s control data; 0 without one.
uint32_t Stamp_Waited_Ms(msghdr& msg) {
  // Returns at the first nanosecond receive stamp; any other control message is skipped.
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
    timespec stamp{};
    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
    timespec now{};
    // The stamp is real time, so now must come from the same clock, not the program's ticks.
    clock_gettime(CLOCK_REALTIME, &now);
    return Receive_Waited_Ms(stamp, now);
  }
  return 0;
}

}  // namespace

uint32_t Link_Program_Tick(uint32_t waited_ms, qsizetype) {
  const uint32_t now = SystemClock().TickMs();
  // Unsigned subtraction wraps like the tick does: now 500 with waited 800 gives 4294966996, 300
  // ms before tick 0.
  return SystemClockIsReal() ? now - waited_ms : now;
}

uint32_t Receive_Waited_Ms(const timespec& stamp, const timespec& now) {
  // Example: now 10.2 s and stamp 9.9 s give 1e9 - 7e8 = 3e8 ns, so 300 ms.
  const int64_t waited =
      (int64_t(now.tv_sec) - stamp.tv_sec) * 1000000000 + (int64_t(now.tv_nsec) - stamp.tv_nsec);
  if (waited <= 0 || waited > kMaxWaitedNs) return 0;
  // Rounded down: the tick counted back never falls before the arrival.
  return uint32_t(waited / 1000000);
}

bool Ask_Receive_Stamps(int fd) {
  const int on = 1;
  return setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
}

Stamped_Read Read_Stamped(int fd, char* into, size_t size) {
  iovec bytes{into, size};
  // Room for two stamp messages, aligned for cmsghdr access.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) * 2];
  msghdr msg{};
  ssize_t n;
  do {
    // Rebuilt each try because recvmsg rewrites msg_controllen and msg_flags.
    msg = msghdr{};
    msg.msg_iov = &bytes;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    n = recvmsg(fd, &msg, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  Stamped_Read out;
  out.bytes = n;
  // A peer close (n == 0) leaves error and waited_ms at 0.
  if (n < 0) out.error = errno;
  if (n > 0) out.waited_ms = Stamp_Waited_Ms(msg);
  return out;
}

int Listen_On(quint16 port, int& stamps_error) {
  int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_storage address{};
  socklen_t size = 0;
  if (fd >= 0) {
    const int off = 0;
    // With V6ONLY off, IPv4 peers arrive as mapped IPv6 addresses; a refusal is ignored.
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    auto& any6 = reinterpret_cast<sockaddr_in6&>(address);
    any6.sin6_family = AF_INET6;
    any6.sin6_addr = in6addr_any;
    any6.sin6_port = htons(port);
    size = sizeof any6;
  } else {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    auto& any4 = reinterpret_cast<sockaddr_in&>(address);
    any4.sin_family = AF_INET;
    any4.sin_addr.s_addr = htonl(INADDR_ANY);
    any4.sin_port = htons(port);
    size = sizeof any4;
  }
  const int on = 1;
  // Lets a restarted link bind the port while old connections linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Before listen: every connection inherits it from its first byte on.
  stamps_error = Ask_Receive_Stamps(fd) ? 0 : errno;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
      listen(fd, SOMAXCONN) != 0) {
    // close may overwrite errno, and callers read errno after the -1.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

quint16 Bound_Port(int fd) {
  if (fd < 0) return 0;
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  // sin_port and sin6_port lie at the same place.
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

void Set_Connection_Options(int fd) {
  // Keepalive starts after 10 s idle, then 3 probes 5 s apart: 10 + 3 × 5 = 25 s.
  const int on = 1, idle = 10, interval = 5, count = 3;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

bool Accept_Lost_The_Connection(int error) {
  switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EPERM:
      return true;
    default:
      return false;
  }
}

bool Accept_Short_Of_Room(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

QString Peer_Text(const QHostAddress& address) {
  if (address.isNull()) return QStringLiteral("an unknown address");
  bool v4 = false;
  // A mapped ::ffff:a.b.c.d converts, so the log shows the dotted IPv4 form.
  const quint32 ip4 = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : address.toString();
}

}  // namespace kv
