// Input: one selector byte, then the text of one of the store's files
// (selector mod 3: "store.ini", "achievements.ini", "workshop.ini") in a
// store folder whose other files are valid and which holds installed item
// folders. The store loads the folder and answers for its items; the
// workshop list takes the installed ones and builds the override folders.
// The text is also parsed on its own as an ini.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/FuzzScratch.h"
#include "CStoreIni.h"
#include "CStoreLocal.h"
#include "CWorkshop.h"

namespace {

const char* const kFiles[] = {"store.ini", "achievements.ini", "workshop.ini"};
const char* const kValid[] = {
    "[Store]\nAccountId=76561198000000001\nLanguage=English\n",
    "[Achievements]\nfirst_steps=1\nsecond=0\n",
    "[42]\nTitle=Forty-two\n[7]\n[123456789]\nTitle=Long\n",
};

void CheckText(const uint8_t* data, size_t size) {
    CStoreIni ini;
    if (!ini.Parse(std::string(reinterpret_cast<const char*>(data), size))) {
        return;
    }
    for (const std::string& section : ini.Sections()) {
        for (const char* key : {"Title", "AccountId", "Language", ""}) {
            const char* value = ini.Get(section.c_str(), key);
            if (value != nullptr && std::strlen(value) > CStoreIni::kMaxLineBytes) {
                std::abort();
            }
        }
    }
}

void Answer(const StoreItemDetails* details, bool, void*) {
    if (std::strlen(details->title) >= sizeof details->title) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > CStoreIni::kMaxFileBytes + 1) {
        return 0;
    }
    const std::filesystem::path& folder = qelfuzz::ScratchFolder("fuzz_store_files");
    std::error_code ignored;
    for (const char* item : {"42", "7", "123456789"}) {
        std::filesystem::create_directories(folder / "workshop" / item, ignored);
    }
    const unsigned chosen = data[0] % 3;
    for (unsigned i = 0; i < 3; ++i) {
        const bool fuzzed = i == chosen;
        qelfuzz::WriteBytes(folder / kFiles[i], fuzzed ? data + 1 : reinterpret_cast<const uint8_t*>(kValid[i]),
                            fuzzed ? size - 1 : std::strlen(kValid[i]));
    }
    CheckText(data + 1, size - 1);
    CStoreLocal store(folder.string());
    store.Load();
    bool unlocked = false;
    store.GetAchievement("first_steps", &unlocked);
    StoreItemId ids[CStoreLocal::kMaxItems + 1];
    const uint32_t count = store.GetSubscribedItems(ids, CStoreLocal::kMaxItems + 1);
    if (count > CStoreLocal::kMaxItems) {
        std::abort();
    }
    for (uint32_t i = 0; i < count && i < 8; ++i) {
        store.RequestItemDetails(ids[i], 0, Answer, nullptr);
    }
    store.RunCallbacks(nullptr, nullptr);
    CWorkshop workshop;
    workshop.LoadItems(&store);
    for (int i = 0; i <= workshop.GetCount() + 1; ++i) {
        workshop.GetOverridePath(i, false, true, store.GetCurrentGameLanguage());
        workshop.GetOverridePath(i, true, false, store.GetCurrentGameLanguage());
    }
    return 0;
}
