#pragma once
// When the last data on a connected TCP socket reached the computer. A
// program busy with other work reads what arrived a while after it came; a
// signal's moment is when it arrived, not when it was read.
#include <cstdint>

namespace kv {

// Milliseconds since the kernel last received data on the TCP socket `fd`,
// to the kernel's own tick (a few ms); 0 when the socket cannot tell.
uint32_t Ms_Since_Data_Arrived(intptr_t fd);

}  // namespace kv
