/*
 * Forks a child that enters folder, points its output at play.log, builds the environment and then
 * becomes bash; the parent returns at once with the pid and has to reap the child itself.
 */
#include "PlayProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

pid_t PlayProcess::Start() const {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Comes before the open, whose relative play.log must land in folder.
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    const int log = open("play.log", O_WRONLY | O_CREAT | (appendLog ? O_APPEND : O_TRUNC), 0644);
    dup2(log, 1);
    dup2(log, 2);
    const std::string user = folder + "/user/";
    setenv("DISPLAY", display.c_str(), 1);
    setenv("XDG_DATA_HOME", (user + "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (user + "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (user + "state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (user + "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (user + "run").c_str(), 1);
    setenv("TMPDIR", (user + "tmp").c_str(), 1);
    setenv("PVX_BUILD_DIR", buildDir.c_str(), 1);
    setenv("PVX_GUI_DUMP", (folder + "/gui.txt").c_str(), 1);
    setenv("PVX_STORE", "none", 1);
    for (const auto& [name, value] : env)
        setenv(name.c_str(), value.c_str(), 1);
    // Removed after env is applied: env can replace the settings above, but not bring back these
    // four.
    for (const char* name : {"PVX_GAMEDATA", "PVX_TEST_FRAMES", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"})
        unsetenv(name);
    execl("/bin/bash", "bash", (folder + "/scripts/play").c_str(), static_cast<char*>(nullptr));
    _exit(127);
}
