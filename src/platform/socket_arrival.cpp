/*
 * Reads the Linux TCP_INFO of a socket to tell how long ago data last came in on it.
 */
#include "platform/socket_arrival.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstddef>

namespace kv {

uint32_t Ms_Since_Data_Arrived(intptr_t fd) {
  if (fd < 0) return 0;
  tcp_info info{};
  socklen_t size = sizeof info;
  // A failed call, or a tcp_info too short to hold the field, counts as unknown and gives 0.
  if (getsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
      size < offsetof(tcp_info, tcpi_last_data_recv) + sizeof info.tcpi_last_data_recv)
    return 0;
  return info.tcpi_last_data_recv;
}

}  // namespace kv
