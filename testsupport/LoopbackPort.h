#pragma once
#include <cstdint>

// A TCP port on 127.0.0.1 that nothing listens on right now (the kernel's choice).
uint16_t FreeLoopbackPort();
// Whether something accepts connections on 127.0.0.1:port within timeoutMs.
bool WaitForLoopbackListener(uint16_t port, int timeoutMs);
// The same for another loopback address (dotted IPv4 text).
bool WaitForListener(const char* address, uint16_t port, int timeoutMs);
