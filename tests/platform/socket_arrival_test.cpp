/*
 * Checks Ms_Since_Data_Arrived on a loopback TCP connection. After data becomes readable and 120
 * ms pass, it must report at least 100 ms, which leaves slack for the kernel's coarse ticks. A
 * pipe end and -1 both give 0.
 */
#include "platform/socket_arrival.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <thread>

namespace {

TEST(SocketArrival, TellsHowLongAgoTheLastDataReachedTheComputer) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, server.serverPort());
  ASSERT_TRUE(client.waitForConnected(3000));
  ASSERT_TRUE(server.waitForNewConnection(3000));
  QTcpSocket* peer = server.nextPendingConnection();
  ASSERT_NE(peer, nullptr);

  client.write("Kavelund Start%");
  ASSERT_TRUE(client.waitForBytesWritten(3000));
  ASSERT_TRUE(peer->waitForReadyRead(3000));
  // The sleep comes after the data is readable, so the arrival lies at least 120 ms back.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  // Counted in the kernel's ticks of a few ms.
  EXPECT_GE(kv::Ms_Since_Data_Arrived(peer->socketDescriptor()), 100u);

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_EQ(kv::Ms_Since_Data_Arrived(pipe_ends[0]), 0u) << "not a TCP socket";
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_EQ(kv::Ms_Since_Data_Arrived(-1), 0u);
}

}  // namespace
