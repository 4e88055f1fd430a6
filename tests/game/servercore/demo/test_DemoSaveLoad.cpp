/*
 * Checks that a set of placed objects survives a save and a load into a second server with id,
 * type, position and one state number unchanged. Snapshot looks up each tag of kTags and turns the
 * object into a Kept, with StateOf reducing its kind-specific state to an int. The test edits the
 * loaded module, takes a snapshot, stores the module, starts a fresh server on a copy of the saved
 * file and compares a second snapshot with the first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "CGameEffect.h"
#include "CQVSDoor.h"
#include "CItemRepository.h"
#include "CQVSEncounter.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSSoundObject.h"
#include "CQVSStore.h"
#include "CQVSTrigger.h"
#include "CServerQelAppModuleLoad.h"
#include "CServerQelAppSave.h"
#include "DemoServerTest.h"

namespace {

namespace fs = std::filesystem;

// What a placed object must keep through a save and a load.
struct Kept {
    uint64_t id;
    uint8_t type;
    Vector position;
    int state;
    // Member by member, so two maps of Kept can be compared with a single EXPECT_EQ.
    bool operator==(const Kept&) const = default;
};

int StateOf(CQVSObject* object) {
    if (CQVSDoor* door = object->AsQVSDoor()) {
        return door->GetOpenState();
    }
    if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        return placeable->m_bLocked;
    }
    if (CQVSItem* item = object->AsQVSItem()) {
        return static_cast<int>(item->m_nStackSize);
    }
    if (CQVSStore* store = object->AsQVSStore()) {
        // The stock, the markup and the endless first item.
        CQVSItem* first = store->GetItemList()->ItemListGetItem(0);
        // Two items at a markup of 130 with an endless first one give 2000 + 1300 + 1 = 3301. The
        // 9 marks a null first item, distinct from a flag of 0 or 1.
        return store->GetItemList()->GetItemCount() * 1000 + store->m_nMarkUp * 10 +
               (first != nullptr ? first->GetFlag(CQVSItem::kFlagInfinite) : 9);
    }
    if (CQVSEncounter* encounter = object->AsQVSEncounter()) {
        return encounter->m_bActive;
    }
    if (CQVSSoundObject* sound = object->AsQVSSoundObject()) {
        return sound->m_bActive;
    }
    if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        return trigger->m_sLinkedTo == "wp_arrive" ? 1 : 0;
    }
    return 0;
}

const char* const kTags[] = {"door01", "door02", "chest01", "trig01",    "enc01",
                             "wp_start", "wp_east", "snd01",  "demo_cell", "demo_store"};

class DemoSaveLoadTest : public qeltest::DemoServerTest {
protected:
    std::map<std::string, Kept> Snapshot() {
        std::map<std::string, Kept> out;
        for (const char* tag : kTags) {
            CQVSObject* object = ByTag(tag);
            EXPECT_NE(object, nullptr) << tag;
            // A missing tag is reported and left out, so the map can be shorter than kTags.
            if (object != nullptr) {
                out[tag] = Kept{object->m_idSelf, object->m_nObjectType, object->m_vPosition, StateOf(object)};
            }
        }
        return out;
    }
};

// The module state is stored as a game in progress, carried over to a new
// server (as a save folder brings it back) and loaded there.
TEST_F(DemoSaveLoadTest, EveryPlacedObjectComesBackWithItsIdTagPlaceAndState) {
    ASSERT_NO_FATAL_FAILURE(StartDemoServer());
    ASSERT_EQ(LoadDemoModule(), 1);
    ByTag("door01")->AsQVSDoor()->SetOpenState(CQVSDoor::DOOR_STATE_OPEN1, 0);
    ByTag("chest01")->AsQVSPlaceable()->m_bLocked = 1;
    ByTag("enc01")->AsQVSEncounter()->m_bActive = 0;
    ByTag("snd01")->AsQVSSoundObject()->m_bActive = 0;
    ByTag("wp_east")->SetPosition(Vector(17.0f, 6.0f, 0.0f), 1, 1, 0);
    ByTag("demo_cell")->AsQVSItem()->m_nStackSize = 2;
    ByTag("demo_store")->AsQVSStore()->m_nMarkUp = 130;
    const std::map<std::string, Kept> before = Snapshot();
    // An object missing from both snapshots would not show up in their comparison, so the first
    // one has to be complete.
    ASSERT_EQ(before.size(), std::size(kTags));
    // The effect id counter travels with the module: ids stay unique.
    CGameEffect::m_nNextID = 5000;
    ASSERT_EQ(CServerQelAppSave::StoreCurrentModule(*App()), 1);
    const std::string saved = RealFolder("GAMEINPROGRESS") + "/demo.sav";
    const std::string kept = m_env.Root().Path() + "/demo.sav.kept";
    ASSERT_TRUE(fs::copy_file(saved, kept, fs::copy_options::overwrite_existing));
    StopDemoServer();
    // Back to 1, so that the 5000 checked at the end has to come from the loaded module.
    CGameEffect::m_nNextID = 1;

    ASSERT_NO_FATAL_FAILURE(StartDemoServer());
    fs::create_directories(RealFolder("GAMEINPROGRESS"));
    // Has to be in place before LoadDemoModule runs, or there is no saved state to load.
    ASSERT_TRUE(fs::copy_file(kept, RealFolder("GAMEINPROGRESS") + "/demo.sav"));
    ASSERT_EQ(LoadDemoModule(), 1);
    EXPECT_EQ(Module()->m_bIsSaveGame, 1);
    EXPECT_EQ(Snapshot(), before);
    // A counter that moved past 5000 during the load passes as well.
    EXPECT_GE(CGameEffect::m_nNextID, 5000u);
}

}  // namespace
