// Reads of the start PC link with the system's receive stamps: a read made
// late counts back to its newest bytes' arrival, never forward.
#include "startlink/link_sockets.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"
#include "support/capture_fakes.h"

namespace {

// A stamp not before the read (the date set back while they waited) or
// further back than a minute (set forward) counts for nothing.
TEST(LinkSockets, AReceiveStampCountsBackNeverForward) {
  const timespec now{1000, 500000000};
  struct Case {
    const char* name;
    timespec stamp;
    uint32_t waited_ms;
  } cases[] = {
      {"arrived 250 ms before", {1000, 250000000}, 250},
      {"arrived 5.9 ms before: rounded down", {1000, 494100000}, 5},
      {"arrived 2.5 s before, across a second", {998, 0}, 2500},
      {"arrived a minute before", {940, 500000000}, 60000},
      {"arrived at the read", {1000, 500000000}, 0},
      {"stamped 1 ms after the read", {1000, 501000000}, 0},
      {"stamped an hour after the read", {4600, 0}, 0},
      {"stamped over a minute before", {940, 499999999}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(kv::Receive_Waited_Ms(c.stamp, now), c.waited_ms) << c.name;
}

// A start that waited in the system before the link read it (its thread
// woken late on a busy computer) counts from its own arrival, by the
// system's receive stamp; what arrives later with it may only make it later.
TEST(LinkSockets, AReadMadeLateCountsBackToItsBytesArrival) {
  ASSERT_TRUE(kv::SystemClockIsReal());
  // A real TCP connection over loopback, accepted from a socket that asks
  // for receive stamps before it listens, as the link's does.
  int stamps_error = -1;
  const int listener = kv::Listen_On(0, stamps_error);
  ASSERT_GE(listener, 0);
  EXPECT_EQ(stamps_error, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(kv::Bound_Port(listener));
  const int pc = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(pc, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int station = -1;
  ASSERT_TRUE(kvtest::WaitWithoutEvents([&] {
    station = accept(listener, nullptr, nullptr);
    return station >= 0;
  }));
  char buffer[64];
  // The system begins to stamp a moment after it is first asked: a byte
  // read 5 ms after it came tells so.
  ASSERT_TRUE(kvtest::WaitWithoutEvents([&] {
    if (send(pc, "x", 1, MSG_NOSIGNAL) != 1) return false;
    kv::SystemClock().SleepMs(5);
    return kv::Read_Stamped(station, buffer, 1).waited_ms >= 4;
  }));

  struct Case {
    const char* name;
    bool later_bytes;
  } cases[] = {{"the start alone", false}, {"a CR LF 100 ms behind it", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read only 300 ms after the start came.
    kv::Clock& clock = kv::SystemClock();
    const uint32_t before = clock.TickMs();
    ASSERT_EQ(send(pc, "Kavelund Start%", 15, MSG_NOSIGNAL), 15);
    uint32_t later_sent = clock.TickMs();
    if (c.later_bytes) {
      clock.SleepMs(100);
      ASSERT_EQ(send(pc, "\r\n", 2, MSG_NOSIGNAL), 2);
      later_sent = clock.TickMs();
    }
    clock.SleepMs(300);
    const uint32_t woken = clock.TickMs();
    const kv::Stamped_Read read = kv::Read_Stamped(station, buffer, sizeof buffer);
    const uint32_t tick = kv::Link_Program_Tick(read.waited_ms, read.bytes);
    EXPECT_EQ(read.bytes, c.later_bytes ? 17 : 15) << "it all waited together";
    // Never before the bytes' arrival (rounded to the millisecond)...
    EXPECT_GE(kv::TickDiff(tick, before), 0);
    // ...and no later than the newest bytes that came with them, not the
    // moment the read was made.
    EXPECT_LE(kv::TickDiff(tick, later_sent), 1);
    EXPECT_LT(kv::TickDiff(tick, woken), 0);
  }
  const kv::Stamped_Read nothing = kv::Read_Stamped(station, buffer, sizeof buffer);
  EXPECT_EQ(nothing.bytes, -1);
  EXPECT_EQ(nothing.error, EAGAIN);
  close(pc);
  EXPECT_EQ(kv::Read_Stamped(station, buffer, sizeof buffer).bytes, 0) << "the peer closed";
  close(station);
  close(listener);
}

}  // namespace
