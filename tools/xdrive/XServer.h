#pragma once
// An X server of a program's own for a driver outside it: Xvfb on a free
// display (the server names it through -displayfd), one 1280×1024 screen of
// 24 bits, no TCP.
#include <sys/types.h>

#include <string>

// Starts the server; its process in server and its display (":N") in
// display. Returns an empty text, or what failed.
std::string StartXvfb(pid_t& server, std::string& display);
