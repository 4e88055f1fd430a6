/*
 * Resolves a path one component at a time, looking each name up in cached folder listings keyed by
 * ASCII-folded name. Resolve walks the path and asks Lookup about each component; Lookup gets its
 * listing from GetListing, which calls ReadListing when the cache has nothing usable. The cache is
 * one process-wide map under one mutex: Resolve, ForgetParent and Clear take the lock, and the
 * helpers below them rely on it being held. Keys are folder strings as Resolve builds them, so
 * ForgetParent has to derive the same form.
 */
#include "PVXPathCase.h"

#include <algorithm>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace {

// Bounds that keep the cache small whatever the folders hold.
constexpr size_t kMaxCachedFolders = 2048;
constexpr size_t kMaxNamesPerFolder = 200000;

struct Listing {
    struct timespec mtime {};
    // Folded name -> the names that fold to it, in byte order.
    std::unordered_map<std::string, std::vector<std::string>> names;
};

std::mutex g_mutex;
std::unordered_map<std::string, Listing> g_folders;

bool ModTime(const std::string& folder, struct timespec& out) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    out = st.st_mtim;
    return true;
}

bool ReadListing(const std::string& folder, Listing& out) {
    // The time is taken before the names are read, so a change during the read that moves the
    // folder's time makes a later revalidation read it again.
    if (!ModTime(folder, out.mtime))
        return false;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    size_t count = 0;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (++count > kMaxNamesPerFolder)
            break;
        // FoldCase is done with name before push_back moves from it, because the move happens
        // inside the call.
        out.names[PVXPathCase::FoldCase(name)].push_back(std::move(name));
    }
    closedir(dir);
    // Lookup needs this order for its binary search and for taking the front name: "DATA" and
    // "Data" both fold to "data", and "DATA" comes first because 'A' is 65 and 'a' is 97.
    for (auto& item : out.names)
        std::sort(item.second.begin(), item.second.end());
    return true;
}

// The cached listing of folder, read or re-read as needed; null when the
// folder cannot be listed. Called with g_mutex held.
const Listing* GetListing(const std::string& folder, bool revalidate) {
    auto it = g_folders.find(folder);
    if (it != g_folders.end()) {
        if (!revalidate)
            return &it->second;
        struct timespec now;
        if (ModTime(folder, now) && now.tv_sec == it->second.mtime.tv_sec &&
            now.tv_nsec == it->second.mtime.tv_nsec)
            return &it->second;
        g_folders.erase(it);
    }
    Listing listing;
    if (!ReadListing(folder, listing))
        return nullptr;
    // A full cache is emptied whole. That ends every pointer returned earlier, so a listing may be
    // used only until the next GetListing call.
    if (g_folders.size() >= kMaxCachedFolders)
        g_folders.clear();
    return &g_folders.emplace(folder, std::move(listing)).first->second;
}

enum class Match { kExact, kFolded, kNone };

// Writes found only for kFolded; with kExact the caller keeps its own spelling.
Match Lookup(const std::string& folder, const std::string& name, std::string& found) {
    // A folder not listed yet is only listed when the name is missing as
    // spelled, so existing paths never list their ancestors.
    if (g_folders.find(folder) == g_folders.end()) {
        struct stat st;
        if (lstat((folder + "/" + name).c_str(), &st) == 0)
            return Match::kExact;
    }
    const std::string folded = PVXPathCase::FoldCase(name);
    // The cached listing is trusted when it knows the name in some case;
    // only a miss re-reads a folder that changed since it was listed.
    for (int pass = 0; pass < 2; ++pass) {
        const Listing* listing = GetListing(folder, pass == 1);
        if (!listing)
            return Match::kNone;
        auto it = listing->names.find(folded);
        if (it == listing->names.end())
            continue;
        const auto& names = it->second;
        // An exact spelling wins over byte order: with "DATA" and "Data" both present, a request
        // for "Data" is kExact.
        if (std::binary_search(names.begin(), names.end(), name))
            return Match::kExact;
        found = names.front();
        return Match::kFolded;
    }
    return Match::kNone;
}

}  // namespace

std::string PVXPathCase::FoldCase(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string PVXPathCase::Resolve(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string out;
    size_t pos = 0;
    bool resolving = true;
    while (true) {
        size_t slash = path.find('/', pos);
        size_t end = slash == std::string::npos ? path.size() : slash;
        std::string name = path.substr(pos, end - pos);
        if (resolving && !name.empty() && name != "." && name != "..") {
            // The folder is the text built so far without its trailing slash. For "/Games/x.txt"
            // the first component is empty, "Games" is looked up in "/" and "x.txt" in "/Games"; a
            // relative path starts in ".".
            std::string folder = out.empty() ? "." : out == "/" ? out : out.substr(0, out.size() - 1);
            std::string found;
            Match match = Lookup(folder, name, found);
            if (match == Match::kFolded)
                name = found;
            else if (match == Match::kNone)
                resolving = false;
        }
        out += name;
        if (slash == std::string::npos)
            return out;
        out += '/';
        pos = slash + 1;
    }
}

std::string PVXPathCase::ResolveIfMissing(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing and keeps its
    // spelling.
    if (path.empty() || lstat(path.c_str(), &st) == 0)
        return path;
    return Resolve(path);
}

void PVXPathCase::ForgetParent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string folder;
    if (slash == std::string::npos)
        folder = ".";
    else if (slash == 0)
        folder = "/";
    else
        folder = path.substr(0, slash);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folders.erase(folder);
}

void PVXPathCase::Clear() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folders.clear();
}
