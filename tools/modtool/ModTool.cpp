/*
 * Runs one command of the tool and gathers what it prints in two strings. RunModTool finds the
 * command by name in kCommands, checks the number of arguments and calls its function through
 * RunCapturingWarnings. The functions share one pattern: read the input, convert it, write the
 * result, and leave through Refused at the first failure. They index the argument list directly,
 * with the command at 0, and rely on the table's limits having been checked before the call.
 */
#include "ModTool.h"

#include <cstdio>
#include <cstdlib>

#include "ArchiveTool.h"
#include "GffJson.h"
#include "JcsAssembler.h"
#include "ModFiles.h"
#include "PVXFiles.h"
#include "TlkJson.h"
#include "TwoDACheck.h"

namespace modtool {

namespace {

// Borrowed pointers; the strings belong to the caller. Commands append, so text already there
// stays.
struct Output {
    std::string* out;
    std::string* err;
};

// Returns the exit status for refused input, so a command can report and leave in a single return.
int Refused(const Output& o, const std::string& what) {
    *o.err += "modtool: " + what + "\n";
    return 1;
}

// Writes text to path, or to the output when no path is given.
int Emit(const Output& o, const std::vector<std::string>& a, size_t at, const std::string& text) {
    // "at" is the index of the optional path. For "gff-dump x.utc" the list has 2 entries, so with
    // at = 2 the text goes to the output; a third entry makes it a file.
    if (a.size() <= at) {
        *o.out += text;
        return 0;
    }
    std::string error;
    return WriteWholeFile(a[at], text, &error) ? 0 : Refused(o, error);
}

int List(const std::vector<std::string>& a, const Output& o) {
    // Collected in a local string, so that a refused archive prints no partial listing.
    std::string listing;
    std::string error;
    if (!ListArchive(a[1], &listing, &error)) {
        return Refused(o, error);
    }
    *o.out += listing;
    return 0;
}

int Extract(const std::vector<std::string>& a, const Output& o) {
    std::string error;
    return ExtractArchive(a[1], a[2], &error) ? 0 : Refused(o, error);
}

int Pack(const std::vector<std::string>& a, const Output& o) {
    std::string error;
    return PackArchive(a[1], a[2], &error) ? 0 : Refused(o, error);
}

int GffDump(const std::vector<std::string>& a, const Output& o) {
    std::vector<uint8_t> bytes;
    std::string error;
    std::string json;
    std::string notExact;
    if (!ReadWholeFile(a[1], &bytes, &error)) {
        return Refused(o, error);
    }
    if (!DumpGff(bytes, &json, &error, &notExact)) {
        // DumpGff is given only bytes and cannot name the file, so the path is put in front here.
        // ReadWholeFile's error above already carries it.
        return Refused(o, a[1] + ": " + error);
    }
    // A note goes to the error text, but the dump is still written and the status does not change
    // because of it.
    if (!notExact.empty()) {
        *o.err += "modtool: " + a[1] + ": note: " + notExact + "\n";
    }
    return Emit(o, a, 2, json);
}

int GffBuild(const std::vector<std::string>& a, const Output& o) {
    std::vector<uint8_t> text;
    std::string error;
    if (!ReadWholeFile(a[1], &text, &error)) {
        return Refused(o, error);
    }
    std::vector<uint8_t> bytes;
    // The target is written only after the build has succeeded, so refused JSON leaves an existing
    // file as it was.
    if (!BuildGff(std::string(text.begin(), text.end()), &bytes, &error)) {
        return Refused(o, a[1] + ": " + error);
    }
    return WriteWholeFile(a[2], bytes, &error) ? 0 : Refused(o, error);
}

int TlkDump(const std::vector<std::string>& a, const Output& o) {
    std::string error;
    std::string json;
    std::string notExact;
    // Takes the path and not the bytes, so its error is passed on without a prefix.
    if (!DumpTlk(a[1], &json, &error, &notExact)) {
        return Refused(o, error);
    }
    if (!notExact.empty()) {
        *o.err += "modtool: " + a[1] + ": note: " + notExact + "\n";
    }
    return Emit(o, a, 2, json);
}

int TlkBuild(const std::vector<std::string>& a, const Output& o) {
    std::vector<uint8_t> text;
    std::string error;
    if (!ReadWholeFile(a[1], &text, &error)) {
        return Refused(o, error);
    }
    std::string bytes;
    if (!BuildTlk(std::string(text.begin(), text.end()), &bytes, &error)) {
        return Refused(o, a[1] + ": " + error);
    }
    return WriteWholeFile(a[2], bytes, &error) ? 0 : Refused(o, error);
}

int TwoDA(const std::vector<std::string>& a, const Output& o) {
    std::string report;
    std::string error;
    // The report is printed before the result is looked at, so it appears even when the table is
    // refused.
    const int ok = CheckTwoDA(a[1], &report, &error);
    *o.out += report;
    return ok ? 0 : Refused(o, error);
}

int Assemble(const std::vector<std::string>& a, const Output& o) {
    std::vector<uint8_t> text;
    std::string error;
    if (!ReadWholeFile(a[1], &text, &error)) {
        return Refused(o, error);
    }
    std::vector<uint8_t> bytes;
    // The namespace is needed: a plain Assemble would find this function itself.
    if (!jcsasm::Assemble(std::string(text.begin(), text.end()), &bytes, &error)) {
        return Refused(o, a[1] + ": " + error);
    }
    return WriteWholeFile(a[2], bytes, &error) ? 0 : Refused(o, error);
}

int Disassemble(const std::vector<std::string>& a, const Output& o) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(a[1], &bytes, &error)) {
        return Refused(o, error);
    }
    return Emit(o, a, 2, jcsasm::Disassemble(bytes.data(), bytes.size()));
}

// The limits count what follows the command name. They are what makes a[1] and a[2] valid in the
// functions.
struct Command {
    const char* name;
    size_t minimum;  // arguments after the command
    size_t maximum;
    const char* usage;
    int (*run)(const std::vector<std::string>& args, const Output& o);
};

// A command that reads a[2] without a test needs a minimum of 2. One that passes index 2 to Emit
// can have 1, since Emit checks the size. Usage lists the commands in this order.
const Command kCommands[] = {
    {"list", 1, 1, "list <archive>                 the resources of a .mod/.sav/.erf/.hak/.vqm, .rim or .key",
     List},
    {"extract", 2, 2, "extract <archive> <folder>     every resource into the folder as name.ext", Extract},
    {"pack", 2, 2, "pack <folder> <archive>        every file of the folder into a .mod/.sav/.erf/.hak/.vqm",
     Pack},
    {"gff-dump", 1, 2, "gff-dump <file> [<json>]       a GFF file (.utc, .dlg, .git, .are, .ifo ...) as JSON",
     GffDump},
    {"gff-build", 2, 2, "gff-build <json> <file>        the GFF file of a dump", GffBuild},
    {"tlk-dump", 1, 2, "tlk-dump <file.tlk> [<json>]   a talk table as JSON", TlkDump},
    {"tlk-build", 2, 2, "tlk-build <json> <file.tlk>    the talk table of a dump", TlkBuild},
    {"2da-check", 1, 1, "2da-check <file.2da>           the table's columns and cells as the game reads them",
     TwoDA},
    {"asm", 2, 2, "asm <source> <file.jcs>        assemble a script", Assemble},
    {"disasm", 1, 2, "disasm <file.jcs> [<source>]   a compiled script as source that assembles to it",
     Disassemble},
};

std::string Usage() {
    std::string text = "usage: modtool <command> <arguments>\n";
    for (const Command& c : kCommands) {
        text += "  modtool " + std::string(c.usage) + "\n";
    }
    return text;
}

}  // namespace

namespace {

// Runs the command with the engine's warnings (what the game would write to
// the player's log about a file it refuses) taken into the command's error
// text, before the tool's own word.
int RunCapturingWarnings(const Command& c, const std::vector<std::string>& args, const Output& o) {
    char* text = nullptr;
    size_t size = 0;
    FILE* warnings = open_memstream(&text, &size);
    // Without a memory stream the command still runs; only the capturing is lost.
    if (warnings == nullptr)
        return c.run(args, o);
    // The command's own messages are held apart, so that they can be added after the engine's
    // warnings, which are complete only once the stream is closed.
    std::string own;
    const Output captured{o.out, &own};
    PVX::SetWarningsStream(warnings);
    const int status = c.run(args, captured);
    // Detached before the stream is closed, so that the engine is not left holding a closed FILE.
    PVX::SetWarningsStream(nullptr);
    // open_memstream makes text and size valid only after a flush or close, so this must come
    // before the append. The buffer is then the caller's to free.
    std::fclose(warnings);
    o.err->append(text, size);
    std::free(text);
    *o.err += own;
    return status;
}

}  // namespace

int RunModTool(const std::vector<std::string>& args, std::string* out, std::string* err) {
    const Output o{out, err};
    if (args.empty()) {
        *err += Usage();
        return 2;
    }
    for (const Command& c : kCommands) {
        if (args[0] == c.name) {
            // args is not empty here, so the subtraction cannot wrap. "asm a b" has 3 entries,
            // giving 2, which fits its limits of 2 and 2.
            if (args.size() - 1 < c.minimum || args.size() - 1 > c.maximum) {
                *err += "usage: modtool " + std::string(c.usage) + "\n";
                return 2;
            }
            return RunCapturingWarnings(c, args, o);
        }
    }
    *err += "modtool: unknown command \"" + args[0] + "\"\n" + Usage();
    return 2;
}

}  // namespace modtool
