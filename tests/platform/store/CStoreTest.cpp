/*
 * Drives CStore through its environment switch: local gives a store made of files in
 * PVX_STORE_DIR, and the other modes tried here give none. A test creates the IsolatedEnvironment,
 * then a StoreMode, writes the ini files and only then calls Init. The accessors are asked after
 * that, and answers to requests arrive through RunCallbacks. StoreMode is destroyed before the
 * environment, so the store shuts down while its folder still exists. CStoreIni, the ini parser,
 * is tested directly at the end.
 */
#include "CStore.h"
#include "CStoreIni.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "TempDir.h"

namespace {

// Sets PVX_STORE for one test and clears the store afterwards.
struct StoreMode {
    explicit StoreMode(const char* mode) {
        if (mode)
            setenv("PVX_STORE", mode, 1);
        else
            unsetenv("PVX_STORE");
    }
    ~StoreMode() {
        CStore::Shutdown();
        // The handler's context points at a local variable of the test, so it must not stay
        // registered for the next one.
        CStore::SetItemInstalledHandler(nullptr, nullptr);
        unsetenv("PVX_STORE");
    }
};

// Needs PVX_STORE_DIR to be set, because building a std::string from a null pointer is undefined.
// Callers therefore create the IsolatedEnvironment first.
std::string StoreDir() {
    return std::getenv("PVX_STORE_DIR");
}

// Binary mode keeps line ends and sizes exactly as given. A failed assertion leaves only this
// function, and the calling test goes on.
void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(StoreDir() + "/" + relative).parent_path());
    FILE* f = std::fopen((StoreDir() + "/" + relative).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

TEST(CStore, NoStoreGivesAbsentAccessors) {
    const char* modes[] = {nullptr, "none", "steam", ""};
    for (const char* mode : modes) {
        SCOPED_TRACE(mode ? mode : "(unset)");
        qeltest::IsolatedEnvironment env;
        StoreMode m(mode);
        EXPECT_EQ(0, CStore::Init("qvtest"));
        EXPECT_EQ(nullptr, CStore::Apps());
        EXPECT_EQ(nullptr, CStore::UserStats());
        EXPECT_EQ(nullptr, CStore::Workshop());
        std::string cloud;
        EXPECT_EQ(0, CStore::GetCloudSaveFolder(cloud));
        // Pumping callbacks must be harmless when there is no store, so a game loop can call it in
        // any case.
        CStore::RunCallbacks();
    }
}

TEST(CStore, LocalRefusesUnsafeAppName) {
    qeltest::IsolatedEnvironment env;
    StoreMode m("local");
    for (const char* name : {"", ".", "..", "a/b"})
        EXPECT_EQ(0, CStore::Init(name)) << name;
    // Init still succeeds after the refusals, so a bad name leaves nothing behind that blocks a
    // good one.
    EXPECT_EQ(1, CStore::Init("qvtest"));
}

TEST(CStore, LocalStoreIniIsValidated) {
    struct Row {
        const char* ini;
        const char* language;
        uint64_t account;
    };
    // A bad value falls back to its default, english or 0, and Init still succeeds. Languages are
    // lowercased, and path characters, spaces and a 36-character name are rejected. Account
    // numbers must fit 64 bits: 18446744073709551615 is the largest accepted, while -1, a longer
    // number and 12ab all give 0.
    const Row rows[] = {
        {"[Store]\nAccountId=12345\nLanguage=French\n", "french", 12345},
        {"", "english", 0},
        {"[Store]\nLanguage=../../etc\nAccountId=-1\n", "english", 0},
        {"[Store]\nLanguage=a b\nAccountId=99999999999999999999\n", "english", 0},
        {"[Store]\nAccountId=18446744073709551615\nLanguage=pt-br\n", "pt-br", 18446744073709551615ull},
        {"[Store]\nAccountId=12ab\nLanguage=abcdefghijklmnopqrstuvwxyz0123456789\n", "english", 0},
        {"[Other]\nAccountId=7\n", "english", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ini);
        qeltest::IsolatedEnvironment env;
        StoreMode m("local");
        Write("store.ini", r.ini);
        ASSERT_EQ(1, CStore::Init("qvtest"));
        EXPECT_STREQ(r.language, CStore::Apps()->GetCurrentGameLanguage());
        EXPECT_EQ(r.account, CStore::Apps()->GetAccountId());
    }
}

TEST(CStore, LocalAchievementsAndCloudFolderRoundTrip) {
    qeltest::IsolatedEnvironment env;
    StoreMode m("local");
    Write("store.ini", "[Store]\nAccountId=4242\n");
    ASSERT_EQ(1, CStore::Init("qvtest"));
    IStoreUserStats* stats = CStore::UserStats();
    EXPECT_EQ(1, stats->SetAchievement("achievement_5"));
    // Achievement names with path characters or ini syntax are refused, so one name cannot pass
    // for another key or section.
    EXPECT_EQ(0, stats->SetAchievement("../x"));
    EXPECT_EQ(0, stats->SetAchievement("a=b\n[x]"));
    EXPECT_EQ(1, stats->StoreStats());

    ASSERT_EQ(1, CStore::Init("qvtest"));
    bool on = false;
    // The stats object is fetched again, because the earlier pointer need not survive the second
    // Init.
    EXPECT_EQ(1, CStore::UserStats()->GetAchievement("achievement_5", &on));
    EXPECT_TRUE(on);
    // An achievement that was never set still gives 1, with the flag off. The flag is true from
    // the call before, so this also shows that it gets written.
    EXPECT_EQ(1, CStore::UserStats()->GetAchievement("achievement_6", &on));
    EXPECT_FALSE(on);

    std::string cloud;
    ASSERT_EQ(1, CStore::GetCloudSaveFolder(cloud));
    // The account number is part of the path, so accounts do not share saves, and the path ends in
    // a slash.
    EXPECT_EQ(std::string(std::getenv("XDG_DATA_HOME")) + "/qvtest/cloudsaves/4242/", cloud);
    EXPECT_TRUE(std::filesystem::is_directory(cloud));
}

// Collects what the callbacks report, and is handed to them as the context pointer. Details are
// copied so that they can be examined after the callback has returned.
struct Seen {
    std::vector<StoreItemId> installed;
    std::vector<StoreItemDetails> details;
};

void OnDetails(const StoreItemDetails* d, bool io, void* ctx) {
    EXPECT_FALSE(io);
    static_cast<Seen*>(ctx)->details.push_back(*d);
}

// Makes a new request from inside a callback, so RunCallbacks has to cope with its queue growing
// while it runs.
void OnInstalled(const StoreItemInstalled* n, void* ctx) {
    static_cast<Seen*>(ctx)->installed.push_back(n->item);
    CStore::Workshop()->RequestItemDetails(n->item, 10, OnDetails, ctx);
}

TEST(CStore, LocalWorkshopItemsAndCallbacks) {
    qeltest::IsolatedEnvironment env;
    StoreMode m("local");
    // Of these sections only 111 and 222 remain: bad is not a number, 0 is not a valid item, and
    // the second 111 is a duplicate.
    Write("workshop.ini", "[111]\nTitle=First mod\n[bad]\n[222]\n[111]\n[0]\n");
    Write("workshop/111/module.txt", "0123456789");
    ASSERT_EQ(1, CStore::Init("qvtest"));
    IStoreWorkshop* ws = CStore::Workshop();

    StoreItemId ids[4] = {};
    EXPECT_EQ(2u, ws->GetSubscribedItems(ids, 4));
    EXPECT_EQ(111u, ids[0]);
    EXPECT_EQ(222u, ids[1]);
    // The result is the number of ids written, not the number of subscriptions.
    EXPECT_EQ(1u, ws->GetSubscribedItems(ids, 1));

    char folder[1024];
    uint64_t size = 0;
    uint32_t stamp = 0;
    ASSERT_EQ(1, ws->GetItemInstallInfo(111, &size, folder, sizeof folder, &stamp));
    EXPECT_EQ(StoreDir() + "/workshop/111", folder);
    EXPECT_EQ(10u, size);
    EXPECT_NE(0u, stamp);
    // A buffer too small for the path makes the call fail instead of giving a shortened path. Item
    // 222 then fails because it is subscribed but has no folder, and 333 because it is not
    // subscribed.
    EXPECT_EQ(0, ws->GetItemInstallInfo(111, &size, folder, 8, &stamp));
    EXPECT_EQ(0, ws->GetItemInstallInfo(222, &size, folder, sizeof folder, &stamp));
    EXPECT_EQ(0, ws->GetItemInstallInfo(333, &size, folder, sizeof folder, &stamp));

    Seen seen;
    CStore::SetItemInstalledHandler(OnInstalled, &seen);
    StoreCallHandle known = ws->RequestItemDetails(111, 10, OnDetails, &seen);
    StoreCallHandle unknown = ws->RequestItemDetails(999, 10, OnDetails, &seen);
    StoreCallHandle dropped = ws->RequestItemDetails(111, 10, OnDetails, &seen);
    EXPECT_EQ(0u, ws->RequestItemDetails(0, 10, OnDetails, &seen));
    // The cancelled request asks for an item that exists, so its answer is missing below only
    // because of the cancellation.
    ws->CancelCall(dropped);
    EXPECT_TRUE(seen.details.empty());
    CStore::RunCallbacks();
    ASSERT_EQ(2u, seen.details.size());
    EXPECT_EQ(known, seen.details[0].call);
    EXPECT_EQ(kStoreResultOK, seen.details[0].result);
    EXPECT_STREQ("First mod", seen.details[0].title);
    EXPECT_EQ(unknown, seen.details[1].call);
    EXPECT_EQ(kStoreResultFileNotFound, seen.details[1].result);

    // The appearance of the folder is what counts as installation. Item 111 had its folder from
    // the start and is not reported.
    std::filesystem::create_directories(StoreDir() + "/workshop/222");
    CStore::RunCallbacks();
    EXPECT_EQ(std::vector<StoreItemId>{222}, seen.installed);
    EXPECT_EQ(2u, seen.details.size());  // asked from the handler: answered on the next pump
    CStore::RunCallbacks();
    ASSERT_EQ(3u, seen.details.size());
    EXPECT_EQ(222u, seen.details[2].item);
    CStore::RunCallbacks();
    // A further pump does not report the same installation again.
    EXPECT_EQ(1u, seen.installed.size());
}

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(CStoreIni, ParsesAndRefusesOversizedInput) {
    struct Row {
        std::string text;
        int ok;
        const char* value;  // of [A] k
    };
    // Names match in either case and the last value wins. An empty value is an empty string, while
    // an absent key gives null. Exceeding a limit fails the whole parse. In the last row the
    // kMaxEntries lines before any section count too, so the one entry in [A] is already too many.
    const Row rows[] = {
        {"[A]\nk = v \n", 1, "v"},
        {"; c\n# c\n[a]\nK=1\nk=2\n", 1, "2"},
        {"k=outside\n[A\nk=x\n", 1, nullptr},
        {"[A]\nnovalue\n=\nk=\n", 1, ""},
        {"[A]\r\nk=crlf\r\n", 1, "crlf"},
        {"[A]\nk=" + std::string(2000, 'x') + "\n", 0, nullptr},
        {std::string(CStoreIni::kMaxFileBytes + 1, '\n'), 0, nullptr},
        {Repeat("k=1\n", CStoreIni::kMaxEntries + 1), 0, nullptr},
        {Repeat("[s]\n", 3) + "[A]\nk=ok\n", 1, "ok"},
        {Repeat("k=1\n", CStoreIni::kMaxEntries) + "[A]\nk=x\n", 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text.substr(0, 40));
        CStoreIni ini;
        EXPECT_EQ(r.ok, ini.Parse(r.text));
        const char* v = ini.Get("A", "k");
        if (r.value) {
            EXPECT_STREQ(r.value, v);
        } else {
            EXPECT_EQ(nullptr, v);
        }
    }
}

}  // namespace
