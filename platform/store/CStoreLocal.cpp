/*
 * Keeps account, language, achievements and workshop items in memory, filled from ini files in one
 * folder. Load reads them all and records which items are already installed without announcing
 * them. Later, RunCallbacks compares a stamp of the workshop files with the stored one, reloads on
 * a difference and queues a notice for each newly installed item. Those notices share one queue
 * with the answers to RequestItemDetails, and RunCallbacks delivers both in queue order.
 * Achievement changes stay in memory until StoreStats writes them.
 */
#include "CStoreLocal.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "CStoreIni.h"

namespace fs = std::filesystem;

namespace {

bool IsNameChar(char c, bool allowDash) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           (allowDash && c == '-');
}

// Names end up in ini keys and folder names, so only a plain alphabet passes.
bool IsPlainName(const char* s, size_t maxLen, bool allowDash) {
    if (!s || !*s || std::strlen(s) > maxLen)
        return false;
    for (; *s; ++s)
        if (!IsNameChar(*s, allowDash))
            return false;
    return true;
}

// Reduces a path's state to text that can be compared. A path that can't be read gives "-", so
// creating or deleting it changes the stamp too.
std::string StatStamp(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return "-";
    // The link count moves when a subfolder comes or goes, even within one clock tick.
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "." +
           std::to_string(st.st_size) + "." + std::to_string(st.st_nlink);
}

}  // namespace

CStoreLocal::CStoreLocal(const std::string& folder) : m_folder(folder) {}

// Accepts decimal digits only, with no sign or blanks, and leaves *id untouched on failure. The
// largest 64-bit value has 20 digits, hence the length limit.
bool CStoreLocal::ParseId(const std::string& text, uint64_t* id) {
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests for overflow before it can happen. With v = 1844674407370955161, d = 5 passes and
        // gives the largest 64-bit value, while d = 6 lowers the limit to 1844674407370955160 and
        // is refused.
        if (v > (UINT64_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    // Zero is refused because it stands for an unknown account and for no item.
    if (!v)
        return false;
    *id = v;
    return true;
}

void CStoreLocal::Load() {
    CStoreIni ini;
    // The result is ignored on purpose of defaults: a missing or refused file leaves ini empty,
    // which gives account 0 and "english".
    ini.Load(m_folder + "/store.ini");
    uint64_t account = 0;
    const char* acc = ini.Get("Store", "AccountId");
    m_account = acc && ParseId(acc, &account) ? account : 0;
    const char* lang = ini.Get("Store", "Language");
    // lang points into ini, so it must be copied here before ini loads the next file. A null lang
    // fails IsPlainName and takes the default.
    m_language = IsPlainName(lang, 31, true) ? lang : "english";
    for (char& c : m_language)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');

    m_achievements.clear();
    ini.Load(m_folder + "/achievements.ini");
    // Goes through SetAchievement so that names from the file meet the same rules as names from
    // the game.
    for (const auto& e : ini.Entries())
        if (strcasecmp(e.section.c_str(), "Achievements") == 0 && e.value == "1")
            SetAchievement(e.key.c_str());
    LoadWorkshop();
    // Sets the baseline: items present at start are not announced as new.
    NoteInstalled(false);
}

void CStoreLocal::LoadWorkshop() {
    // Taken before the file is read, so a change made during the read gives a different stamp at
    // the next pump and causes another reload.
    m_workshopStamp = WorkshopStamp();
    m_items.clear();
    CStoreIni ini;
    ini.Load(m_folder + "/workshop.ini");
    for (const auto& s : ini.Sections()) {
        Item item{0, std::string()};
        if (m_items.size() >= kMaxItems || !ParseId(s, &item.id))
            continue;
        bool dup = false;
        // Compares numbers, not text: "[7]" and "[07]" are the same item, and the first one keeps
        // its place and title.
        for (const auto& it : m_items)
            dup = dup || it.id == item.id;
        if (dup)
            continue;
        const char* title = ini.Get(s.c_str(), "Title");
        // 128 bytes plus the terminator fill the 129-byte title of StoreItemDetails.
        item.title = title ? std::string(title).substr(0, 128) : std::string();
        m_items.push_back(item);
    }
}

int CStoreLocal::SetAchievement(const char* name) {
    if (!IsPlainName(name, 127, false))
        return 0;
    for (auto& a : m_achievements)
        if (a.first == name) {
            a.second = true;
            return 1;
        }
    if (m_achievements.size() >= CStoreIni::kMaxEntries)
        return 0;
    m_achievements.emplace_back(name, true);
    return 1;
}

// A well-formed name that was never set still gives 1, with *unlocked false; 0 means a bad name or
// a null pointer.
int CStoreLocal::GetAchievement(const char* name, bool* unlocked) {
    if (!IsPlainName(name, 127, false) || !unlocked)
        return 0;
    *unlocked = false;
    for (const auto& a : m_achievements)
        if (a.first == name)
            *unlocked = a.second;
    return 1;
}

// Writes a temporary file and renames it over the real one, so a failed write leaves the previous
// achievements.ini in place.
int CStoreLocal::StoreStats() {
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    std::string path = m_folder + "/achievements.ini";
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return 0;
    bool ok = std::fputs("[Achievements]\n", f) >= 0;
    for (const auto& a : m_achievements)
        if (a.second)
            ok = ok && std::fprintf(f, "%s=1\n", a.first.c_str()) > 0;
    // The call stands left of "&& ok" in these three lines so that it runs even after an earlier
    // failure; otherwise the file could stay open. fflush must precede fsync, which only sees data
    // already handed to the system.
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return 0;
    }
    return 1;
}

uint32_t CStoreLocal::GetSubscribedItems(StoreItemId* ids, uint32_t max) {
    uint32_t n = 0;
    for (const auto& it : m_items) {
        if (n >= max || !ids)
            break;
        ids[n++] = it.id;
    }
    return n;
}

std::string CStoreLocal::ItemFolder(StoreItemId item) const {
    return m_folder + "/workshop/" + std::to_string(item);
}

// Installed means both listed in workshop.ini and present as a folder; a folder without a
// subscription does not count.
bool CStoreLocal::IsInstalled(StoreItemId item) const {
    for (const auto& it : m_items)
        if (it.id == item) {
            std::error_code ec;
            return fs::is_directory(ItemFolder(item), ec);
        }
    return false;
}

int CStoreLocal::GetItemInstallInfo(StoreItemId item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timestamp) {
    if (!IsInstalled(item) || !folder)
        return 0;
    std::string dir = ItemFolder(item);
    // The extra byte is for the terminator: a 20-character path needs folderSize of at least 21.
    if (dir.size() + 1 > folderSize)
        return 0;
    std::memcpy(folder, dir.c_str(), dir.size() + 1);
    uint64_t total = 0;
    std::error_code ec;
    size_t seen = 0;
    // Bounded walk: a huge item folder still answers promptly.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end && seen < 100000;
         it.increment(ec)) {
        ++seen;
        if (it->is_regular_file(ec))
            total += it->file_size(ec);
    }
    struct stat st;
    if (sizeOnDisk)
        *sizeOnDisk = total;
    if (timestamp)
        *timestamp = ::stat(dir.c_str(), &st) == 0 ? static_cast<uint32_t>(st.st_mtim.tv_sec) : 0;
    return 1;
}

// Answers from the loaded items, so the age argument has no effect. The answer is queued rather
// than given here, so the handler never runs inside this call.
StoreCallHandle CStoreLocal::RequestItemDetails(StoreItemId item, uint32_t, StoreItemDetailsFn handler,
                                                void* context) {
    if (!item || !handler)
        return 0;
    // Starts as not found; the loop below upgrades the result when the item is subscribed, so an
    // unknown item still gets an answer.
    Pending p{true, StoreItemDetails{m_nextCall++, item, kStoreResultFileNotFound, {0}}, handler, context};
    for (const auto& it : m_items)
        if (it.id == item) {
            p.record.result = kStoreResultOK;
            std::snprintf(p.record.title, sizeof p.record.title, "%s", it.title.c_str());
        }
    m_pending.push_back(p);
    return p.record.call;
}

void CStoreLocal::CancelCall(StoreCallHandle call) {
    // Installed notices carry call 0, so the details test keeps them from being erased. erase
    // returns the next element, which keeps the iterator valid.
    for (auto it = m_pending.begin(); it != m_pending.end();)
        it = it->details && it->record.call == call ? m_pending.erase(it) : it + 1;
}

std::string CStoreLocal::WorkshopStamp() const {
    return StatStamp(m_folder + "/workshop.ini") + "|" + StatStamp(m_folder + "/workshop");
}

// Compares the folders present now with m_installed from the previous run. An item that disappears
// drops out of the set, so it is announced again if a later check finds it back.
void CStoreLocal::NoteInstalled(bool announce) {
    std::vector<StoreItemId> now;
    for (const auto& it : m_items)
        if (IsInstalled(it.id))
            now.push_back(it.id);
    for (StoreItemId id : now) {
        bool was = false;
        for (StoreItemId old : m_installed)
            was = was || old == id;
        if (!was && announce)
            m_pending.push_back(
                Pending{false, StoreItemDetails{0, id, kStoreResultOK, {0}}, nullptr, nullptr});
    }
    m_installed.swap(now);
}

void CStoreLocal::RunCallbacks(StoreItemInstalledFn installed, void* context) {
    // Done before the queue is taken, so notices for new items go out in this same pump.
    if (WorkshopStamp() != m_workshopStamp) {
        LoadWorkshop();
        NoteInstalled(true);
    }
    // Handlers may queue more; those wait for the next pump.
    std::deque<Pending> now;
    // Swapping empties m_pending first, so a handler can add requests without disturbing the loop.
    now.swap(m_pending);
    for (const Pending& p : now) {
        if (p.details) {
            p.handler(&p.record, false, p.context);
        } else if (installed) {
            // With no handler set, the notice is dropped, not kept for later.
            StoreItemInstalled notice{p.record.item};
            installed(&notice, context);
        }
    }
}
