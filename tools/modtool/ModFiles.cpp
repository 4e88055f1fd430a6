/*
 * Moves whole files between disk and memory, and gives disk paths alias names that engine code can
 * look up. The read and write helpers return 1, or 0 with the error text set. The alias part swaps
 * a fresh CQelBase into the global g_pQelBase for the lifetime of a ModAliases object, and names
 * are registered in whichever base is current, so they are meant for use while that object lives.
 */
#include "ModFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "CQelAliasList.h"
#include "CQelBase.h"

namespace modtool {

int ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        *error = "cannot read " + path + ": it is a folder";
        return 0;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return 0;
    }
    out->clear();
    unsigned char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        // Tested before the append, so out never grows past kMaxFileBytes.
        if (out->size() + n > kMaxFileBytes) {
            std::fclose(file);
            *error = "cannot read " + path + ": it is bigger than the game's 4 GiB limit";
            return 0;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
    // be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = "cannot read " + path + ": a read failed";
        return 0;
    }
    return 1;
}

int WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return 0;
    }
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write; it also flushes buffered
    // bytes, so it can fail when fwrite did not.
    if (std::fclose(file) != 0 || !wrote) {
        *error = "cannot write " + path + ": the write failed";
        return 0;
    }
    return 1;
}

std::string ExtensionOf(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const size_t dot = name.rfind('.');
    // A leading dot is part of the name: ".gff" gives an empty string, while "a.b.GFF" gives
    // "gff".
    if (dot == std::string::npos || dot == 0) {
        return std::string();
    }
    std::string out = name.substr(dot + 1);
    for (char& c : out) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

ModAliases::ModAliases() : m_pOuter(g_pQelBase) {
    g_pQelBase = new CQelBase();
}

// Puts the outer base back, so nested objects must end in reverse order of creation.
ModAliases::~ModAliases() {
    delete g_pQelBase;
    g_pQelBase = m_pOuter;
}

CQelString ModAliases::Name(const std::string& path, bool folder) {
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path full = fs::absolute(path, code);
    // For a file the alias stands for its parent folder: with the count reaching 3, "/mods/a.gff"
    // registers "/mods" and returns "MODTOOL3:a.gff". A folder gives just "MODTOOL3:".
    const std::string dir = folder ? full.string() : full.parent_path().string();
    char alias[32];
    std::snprintf(alias, sizeof(alias), "MODTOOL%d", ++m_nCount);
    g_pQelBase->m_pcAliasList->Add(CQelString(alias), CQelString(dir.c_str()));
    std::string name = std::string(alias) + ":";
    if (!folder) {
        name += full.filename().string();
    }
    return CQelString(name.c_str());
}

}  // namespace modtool
