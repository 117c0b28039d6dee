#pragma once
// The time-out of every mail-server dialogue: "_Setup_Email_Network_TimeOut" seconds
// (30 when missing), never below 15 seconds.
int GetNetworkTimeoutMs();
