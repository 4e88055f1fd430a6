// modtool <command> <arguments>: the modder's tool beside the game (see
// docs/MODDING.md); without arguments it lists the commands.
#include <cstdio>
#include <string>
#include <vector>

#include "ModTool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out;
    std::string err;
    const int status = modtool::RunModTool(args, &out, &err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
