// One console line into the interpreter, the pre-interpretation hook and
// completion, with a few commands of each kind registered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OzmConsole.h"

namespace {

volatile size_t gSink = 0;
void Say(char* text) {
    std::string copy(text);
    gSink = gSink + copy.size();
}
void Num(int value) {
    gSink = gSink + static_cast<size_t>(value);
}
void Ping() {
    gSink = gSink + 1;
}

ConsoleFunc gSay("say", Say);
ConsoleFunc gSet("setstrength", Say);
ConsoleFunc gSet2("setstealth", Say);
ConsoleFunc gNum("num", Num);
ConsoleFunc gPing("ping", Ping);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    g_bKeepHistory = size % 2 == 1;
    std::string copy = line;
    gSink = gSink + std::string(FuncInterp(copy.data())).size();
    copy = line;
    FuncPreInterp(copy.data());
    copy = line;
    List<char*> matches;
    gSink = gSink + std::string(CommandCompletion(copy.data(), matches)).size() +
            static_cast<size_t>(matches.count);
    // Keep the history from growing without bound across runs.
    List<char*>& history = ConsoleHistory();
    for (int i = 0; i < history.count; ++i)
        delete[] history[i];
    history.Reset();
    return 0;
}
