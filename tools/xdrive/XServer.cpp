/*
 * Starts Xvfb as a child and learns its display number through a pipe whose write end the child
 * inherits. The caller owns the server process and has to end it.
 */
#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

std::string StartXvfb(pid_t& server, std::string& display) {
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    server = fork();
    if (server == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, an Xvfb that exits early ends the read instead of leaving it
    // waiting.
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    // The 30 seconds apply to each character; "99" and a newline give ":99".
    while (poll(&wait, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty())
        return "Xvfb gave no display";
    display = ":" + number;
    return "";
}
