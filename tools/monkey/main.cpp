// qvmonkey: a soak of the game under seeded random input from outside.
//   qvmonkey --play <scripts/play> --build <built tree> [--minutes N]
//            [--seed S] [--hang-seconds N] [--load-seconds N] [--keep]
// Without a seed it takes one at random and prints it: the same seed sends
// the same input again. Exit code 0 when the run found no fault, 1 when it
// did, 2 when it could not run. SIGINT or SIGTERM ends the run early: the
// game is closed and the report printed as at the end.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "SoakRun.h"

namespace {

volatile sig_atomic_t g_nStop = 0;

void OnStop(int) {
    g_nStop = 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: qvmonkey --play <scripts/play> --build <built tree> [--minutes N] [--seed S]"
                 " [--hang-seconds N] [--load-seconds N] [--keep]\n");
    return 2;
}

uint64_t RandomSeed() {
    std::random_device device;
    const uint64_t high = device(), low = device();
    // Kept below 2^53 so any tool can hold it.
    return ((high << 32) ^ low ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) &
           ((1ull << 53) - 1);
}

}  // namespace

int main(int argc, char** argv) {
    SoakOptions options;
    bool seeded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--keep") {
            options.keep = true;
            continue;
        }
        if (value == nullptr)
            return Usage();
        ++i;
        char* end = nullptr;
        if (arg == "--play") {
            options.playScript = value;
        } else if (arg == "--build") {
            options.buildDir = value;
        } else if (arg == "--minutes") {
            options.minutes = std::strtod(value, &end);
        } else if (arg == "--load-seconds") {
            options.loadSeconds = std::strtod(value, &end);
        } else if (arg == "--hang-seconds") {
            options.hangSeconds = std::strtod(value, &end);
        } else if (arg == "--seed") {
            options.seed = std::strtoull(value, &end, 10);
            seeded = true;
        } else {
            return Usage();
        }
        if (end != nullptr && (*end != '\0' || end == value))
            return Usage();
    }
    if (options.playScript.empty() || options.buildDir.empty() || !(options.minutes > 0.0) ||
        !(options.hangSeconds > 0.0) || !(options.loadSeconds > 0.0))
        return Usage();
    // The game runs in the run's own folder.
    std::error_code error;
    options.playScript = std::filesystem::absolute(options.playScript, error).string();
    options.buildDir = std::filesystem::absolute(options.buildDir, error).string();
    if (!seeded)
        options.seed = RandomSeed();
    std::printf("soak: seed %llu (the same input again: --seed %llu)\n",
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);

    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    SoakRun run(options);
    const int ran = run.Run(g_nStop);
    run.Report(stdout);
    if (!ran)
        return 2;
    return run.Faults().empty() ? 0 : 1;
}
