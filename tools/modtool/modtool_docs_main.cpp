// modtool_docs <commands.md> <resource-types.md>: writes the lists of
// docs/MODDING.md from the tables the engine is built from: the script
// commands (game/servercore/commands/commands.tsv, through CommandTable.inc)
// and the resource types (CQelBaseResTypes).
#include <cstdio>
#include <string>

#include "CQelBaseResTypes.h"

namespace {

// The members stand in the order in which QEL_COMMAND lists its values below, so the two must
// change together.
struct CommandRow {
    int id;
    const char* name;
    const char* set;
    const char* state;
    const char* arguments;
    const char* result;
};

// These words exist for the include below and are undefined after it. Their values matter to
// CommandList, where "main" and an empty state add nothing to the Note column.
#define MAIN "main"
#define MINIGAME "mini-game"
#define BUILT ""
#define PENDING "not yet: the call fails with -2002"
// The macro makes one initializer of each table row and drops handler and popfail, so this program
// needs no declaration of the engine's handlers.
const CommandRow kCommands[] = {
#define QEL_COMMAND(id, name, handler, set, state, arguments, result, popfail) \
    {id, #name, set, state, arguments, result},
#include "CommandTable.inc"
#undef QEL_COMMAND
};
#undef MAIN
#undef MINIGAME
#undef BUILT
#undef PENDING

// "string,[int]" as "string, [int]"; "-" (none) as nothing.
std::string Arguments(const char* text) {
    std::string out;
    for (const char* p = text; *p != 0; ++p) {
        out += *p;
        if (*p == ',') {
            out += ' ';
        }
    }
    // A lone "-" has no comma, so it passes through the loop unchanged and can be recognised here.
    return out == "-" ? std::string() : out;
}

// Binary mode keeps the line ends as plain "\n" on Windows too.
bool Write(const char* path, const std::string& text) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "modtool_docs: cannot write %s\n", path);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may not reach the disk until then.
    return std::fclose(file) == 0 && ok;
}

std::string CommandList() {
    std::string text =
        "# Script commands\n\n"
        "Written by `modtool_docs` from the engine's command table at build time; see "
        "[MODDING.md](../MODDING.md)\n"
        "for how a script calls them. A script calls a command by its number (`CMD 1 1` in the assembler, or "
        "by\n"
        "name: `CMD PrintString 1`) with the number of arguments it pushed; arguments in brackets, or with "
        "a\n"
        "default (`int=18`), may be left off the end. The mini-game commands work inside a mini-game "
        "only.\n\n"
        "| Number | Command | Arguments | Result | Note |\n|---:|---|---|---|---|\n";
    for (const CommandRow& c : kCommands) {
        // The note joins the set and the state. A mini-game command that is pending gives
        // "mini-game; not yet: the call fails with -2002", while a pending main command gives the
        // state alone.
        std::string note = c.set;
        note = note == "main" ? std::string() : note;
        if (c.state[0] != 0) {
            note += note.empty() ? c.state : std::string("; ") + c.state;
        }
        const std::string result = std::string(c.result) == "-" ? std::string() : c.result;
        text += "| " + std::to_string(c.id) + " | " + c.name + " | " + Arguments(c.arguments) + " | " +
                result + " | " + note + " |\n";
    }
    return text;
}

std::string ResourceTypes() {
    std::string text =
        "# Resource types\n\n"
        "Written by `modtool_docs` from the engine's table of resource types at build time; see\n"
        "[MODDING.md](../MODDING.md). A file's extension gives its type; an archive stores the number.\n\n"
        "| Number | Extension |\n|---:|---|\n";
    // Rows come out in the order of the engine's table and are not sorted.
    for (const CQelResTypeEntry& t : g_aQelResTypes) {
        text += "| " + std::to_string(t.m_nId) + " | " + t.m_szExtension + " |\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: modtool_docs <commands.md> <resource-types.md>\n");
        return 2;
    }
    // If the first file cannot be written, the second is not tried. Status 1 means a failed write,
    // and 2 a wrong command line.
    return Write(argv[1], CommandList()) && Write(argv[2], ResourceTypes()) ? 0 : 1;
}
