/*
 * Checks how a player's character is named, saved, loaded, packed and followed by the player's own
 * records. The fixture puts one player called "Ada" into a running server and replaces the
 * function table CQVSPlayer::s_cCalls with stubs that note when and how they are called. Vault
 * tests then look at real files, loading tests read a player list written by PlayerListBytes, and
 * the rest look at the lists and panels kept for the client. The table is static and shared by all
 * players, so the fixture saves it and puts it back. The last-update list has a test of its own
 * that needs no server.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CLastUpdateObject.h"
#include "CLastUpdateObjectList.h"
#include "CNetLayer.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CQelAliasList.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResIFO.h"
#include "CResStruct.h"
#include "FolderServerTest.h"
#include "GffWriter.h"
#include "WarningsLog.h"

namespace {

namespace fs = std::filesystem;

// Lets the stubs in CQVSPlayer::s_cCalls reach the fixture's list, as those lambdas capture
// nothing. It is valid only between SetUp and TearDown.
std::vector<std::string>* playerRecordGCalls = nullptr;

// Builds two entries that differ only in their id: 77 gives 77 and 78, so index 1 can be told from
// index 0 by the id. No classes, levels or experience are written, and readers must cope with
// their absence.
std::string PlayerListBytes(uint32_t firstId) {
    return qeltest::WriteGffBytes("IFO ", [&](CResGFF& gff, CResStruct& top) {
        CResList list;
        gff.AddList(&list, &top, "Mod_PlayerList");
        for (uint32_t i = 0; i < 2; ++i) {
            CResStruct element;
            gff.AddListElement(&element, &list, 0xBEAD);
            gff.WriteFieldDWORD(&element, firstId + i, "ObjectId");
            gff.WriteFieldDWORD(&element, 40, "AreaId");
            gff.WriteFieldFLOAT(&element, 3.5f, "XPosition");
            gff.WriteFieldBYTE(&element, 1, "StealthMode");
            gff.WriteFieldBYTE(&element, 1, "PM_IsDisguised");
            gff.WriteFieldWORD(&element, 12, "PM_Appearance");
        }
    });
}

// "pifo" visible through the resource search right now.
int PifoVisible() {
    // Asks the resource manager at the moment of the call, so that a stub can find out whether the
    // file is reachable while a loader is at work.
    return g_pQelResMan->Exists(CResRef("pifo"), CResIFO::RESOURCE_TYPE, nullptr);
}

class PlayerRecord : public qeltest::FolderServerTest {
protected:
    void SetUp() override {
        playerRecordGCalls = &calls;
        StartServer(nullptr);
        player = new CQVSPlayer(0);
        App()->m_lPlayerList.AddHead(player);
        // This name becomes the folder inside the vault, so files are expected under "Ada"
        // whatever the character is called.
        App()->m_pNetLayer->m_cPlayerInfo.m_sPlayerName = "Ada";
        // A copy of the whole table, put back in TearDown; without that the stubs would stay in
        // place for later tests and write through a null list.
        saved = CQVSPlayer::s_cCalls;
        // The creature's own readers and writer are not built yet; these
        // record what the player's loaders hand them.
        CQVSPlayer::s_cCalls.ReadStats = [](CQVSCreature*, CResGFF*, CResStruct*) {
            playerRecordGCalls->push_back(std::string("stats, pifo ") +
                                          (PifoVisible() ? "visible" : "hidden"));
            // Zero counts as success here: LoadCharacterFromIFO goes on to the items and returns
            // 1.
            return 0;
        };
        CQVSPlayer::s_cCalls.ReadItems = [](CQVSCreature*, CResGFF*, CResStruct*, int keep) {
            playerRecordGCalls->push_back("items keep " + std::to_string(keep));
        };
        CQVSPlayer::s_cCalls.SaveCreature = [](CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
            // Looks through the effects while the save is running. That is the only moment at
            // which a test can see the disguise lifted, since it is back once the save returns.
            int disguised = 0;
            for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
                disguised |= creature->m_appliedEffects[i]->m_nType == CQVSPlayer::kEffectDisguise;
            }
            playerRecordGCalls->push_back(std::string("save, disguise ") + (disguised ? "on" : "off"));
            gff->WriteFieldCQelString(s, CQelString("Ada"), "FirstName");
            return 1;
        };
    }
    void TearDown() override {
        // In tests that never make a creature this passes null. The object goes first, while the
        // server still runs, and the stubs are taken out before the server stops.
        CQVSPlayer::DestroyCharacterObject(player->GetGameObject());
        CQVSPlayer::s_cCalls = saved;
        StopServer();
        playerRecordGCalls = nullptr;
    }

    // The player holds the new creature from here on, and TearDown destroys whatever the player
    // holds at that time. A second creature is left for the test to destroy.
    CQVSCreature* Character(const char* first, const char* last) {
        auto* creature = new CQVSCreature();
        creature->m_pStats->m_lsFirstName.AddString(0, first);
        creature->m_pStats->m_lsLastName.AddString(0, last);
        player->SetGameObject(creature);
        return creature;
    }
    fs::path Vault() { return fs::path(RealFolder("SERVERVAULT")); }

    CQVSPlayer* player = nullptr;
    CQVSPlayer::Calls saved;
    std::vector<std::string> calls;
};

TEST(PlayerVaultNames, FullNamesBecomeUniqueFileNames) {
    auto taken = [](std::initializer_list<std::string> names) {
        // Taken names carry the ".qic" extension, while MakeVaultFileName answers without it, so
        // the comparison has to allow for the extension.
        CQelArrayList<CQelString> list;
        for (const std::string& name : names) {
            list.Add(CQelString((name + ".qic").c_str()));
        }
        return list;
    };
    const std::string sixteen = "abcdefghijklmnop";
    // Takes the 16-letter name and all nine of its one-digit variants, "abcdefghijklmno1" to
    // "abcdefghijklmno9". The next free number then needs two digits.
    std::vector<std::string> nine = {sixteen};
    for (int i = 1; i <= 9; ++i) {
        nine.push_back(sixteen.substr(0, 15) + std::to_string(i));
    }
    CQelArrayList<CQelString> ninth;
    for (const std::string& name : nine) {
        ninth.Add(CQelString((name + ".qic").c_str()));
    }
    struct Case {
        const char* fullName;
        CQelArrayList<CQelString> taken;
        const char* file;
    };
    // Letters are lowered, spaces and punctuation dropped, and the result cut to 16 characters. If
    // nothing is left the name is "0", and when that is taken "01". A number is added only on a
    // clash, and a full-length name gives up letters for it: 15 letters and "1", or 14 letters and
    // "10", so the limit of 16 still holds.
    const Case cases[] = {
        {"Ada Moss", taken({"adamoss", "adamoss1"}), "adamoss2"},
        {"Ada Moss", taken({}), "adamoss"},
        {"?! ..", taken({}), "0"},
        {"?! ..", taken({"0"}), "01"},
        {"Abcdefghijklmnop Q", taken({}), "abcdefghijklmnop"},
        {"abcdefghijklmnop", taken({sixteen}), "abcdefghijklmno1"},
        {"abcdefghijklmnop", ninth, "abcdefghijklmn10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullName);
        EXPECT_STREQ(CQVSPlayer::MakeVaultFileName(CQelString(c.fullName), c.taken).CStr(), c.file);
    }
}

TEST(PlayerVaultNames, OnlyPlainNamesMakeAFolder) {
    // Refused are the empty name, a leading dot, two dots in a row even inside a name, both
    // slashes, the colon and a control character. A single dot inside, as in "A.B", is allowed.
    for (const char* name : {"", ".", "..", ".hidden", "a..b", "a/b", "a\\b", "c:d", "tab\there"}) {
        EXPECT_EQ(CQVSPlayer::IsSafeFolderName(CQelString(name)), 0) << name;
    }
    for (const char* name : {"Ada", "ada moss", "A.B"}) {
        EXPECT_EQ(CQVSPlayer::IsSafeFolderName(CQelString(name)), 1) << name;
    }
}

// Emptying a list that already is empty is a warning; emptying a player's
// own lists, full or not, is not.
TEST_F(PlayerRecord, EmptyingThePlayersListsWritesNoWarning) {
    auto fill = [](CQVSPlayer& p) {
        p.m_lLastUpdateObjects.AddTail(new CLastUpdateObject(5));
        p.m_lLastUpdatePartyObjects.AddTail(new CLastUpdatePartyObject(6));
        // Each of the three item lists of the inventory record gets an entry, so a list that is
        // forgotten when emptying would not go unnoticed.
        for (int kind : {CQVSPlayerLUOInventory::LIST_CONTAINER, CQVSPlayerLUOInventory::LIST_REPOSITORY,
                         CQVSPlayerLUOInventory::LIST_STORE}) {
            p.m_pInventoryGUI->m_pLastInventory->ItemListAddHead(7, kind, 1, 0);
        }
    };
    // The log may already hold text from earlier, so the test compares before and after and does
    // not expect it to be empty.
    const std::string before = qeltest::ReadWarningsLog();
    auto* other = new CQVSPlayer(1);
    fill(*other);
    other->ClearPlayerOnDestroyGame();
    EXPECT_EQ(other->m_lLastUpdateObjects.Count(), 0);
    EXPECT_EQ(other->m_lLastUpdatePartyObjects.Count(), 0);
    EXPECT_EQ(other->m_pInventoryGUI->m_pLastInventory->m_pContainer->Count(), 0);
    // Clears a second time with the lists already empty, the case that would warn. Then the lists
    // are filled again so that the destructor meets full ones, and a player that was never filled
    // covers the destructor with empty ones.
    other->ClearPlayerOnDestroyGame();
    fill(*other);
    delete other;
    delete new CQVSPlayer(2);
    EXPECT_EQ(qeltest::ReadWarningsLog(), before);
}

TEST_F(PlayerRecord, ANewServerCharacterGoesIntoThePlayersFolderWithTheDisguiseKept) {
    // With "adamoss" and "adamoss1" taken, the name Ada Moss must lead to "adamoss2".
    WriteInAlias("SERVERVAULT", "Ada/adamoss.qic", "x");
    WriteInAlias("SERVERVAULT", "Ada/adamoss1.qic", "x");
    CQVSCreature* creature = Character("Ada", "Moss");
    creature->m_bIsDisguised = 1;
    creature->m_nDisguiseAppearance = 7;
    auto* disguise = new CGameEffect(1);
    disguise->m_nType = CQVSPlayer::kEffectDisguise;
    disguise->SetInteger(2, 0);
    creature->ApplyEffect(disguise, 0, 0);
    ASSERT_EQ(creature->m_appliedEffects.m_nCount, 1);
    // Characters that did not come from the vault are not saved there.
    EXPECT_EQ(player->SaveServerCharacter(), 0);
    player->m_nCharacterType = CQVSPlayer::CHARACTER_SERVER_VAULT;
    EXPECT_EQ(player->SaveServerCharacter(), 1);
    // The creature is written without its disguise effect, although it carried one before the save
    // and, as checked below, carries it again afterwards. The effect must go back on after the
    // file is written, or the player would lose the disguise by saving.
    EXPECT_EQ(calls, std::vector<std::string>{"save, disguise off"});
    EXPECT_TRUE(fs::exists(Vault() / "Ada" / "adamoss2.qic"));
    // The first save changes the type and stores the chosen file name. The second save relies on
    // both: it is still allowed and reuses "adamoss2" where a fresh search for a free name would
    // give "adamoss3".
    EXPECT_EQ(player->m_nCharacterType, CQVSPlayer::CHARACTER_PLAYER_FOLDER);
    CQelString file;
    player->m_cCharacterFile.CopyToString(file);
    EXPECT_STREQ(file.CStr(), "adamoss2");
    // The live creature is disguised as before.
    ASSERT_EQ(creature->m_appliedEffects.m_nCount, 1);
    EXPECT_EQ(creature->m_appliedEffects[0]->m_nType, CQVSPlayer::kEffectDisguise);
    EXPECT_EQ(creature->m_appliedEffects[0]->GetInteger(2), 0);
    EXPECT_EQ(creature->m_bIsDisguised, 1);
    EXPECT_EQ(creature->m_nDisguiseAppearance, 7);
    // Saved again, the same file is rewritten.
    EXPECT_EQ(player->SaveServerCharacter(), 1);
    player->m_cCharacterFile.CopyToString(file);
    EXPECT_STREQ(file.CStr(), "adamoss2");
    EXPECT_FALSE(fs::exists(Vault() / "Ada" / "adamoss3.qic"));
}

TEST_F(PlayerRecord, ConnectNamesThatAreNoPlainFolderNameSaveNothing) {
    Character("Ada", "Moss");
    // The vault has to exist even though nothing may be written, because walking a folder that is
    // not there throws.
    fs::create_directories(Vault());
    for (const char* name : {"", "..", "../up", ".hidden", "a\\b", "x:y"}) {
        SCOPED_TRACE(name);
        App()->m_pNetLayer->m_cPlayerInfo.m_sPlayerName = name;
        // Type and file name are reset on each round, so every connect name is tried as a first
        // save and none is refused because of what an earlier round left behind.
        player->m_nCharacterType = CQVSPlayer::CHARACTER_SERVER_VAULT;
        player->m_cCharacterFile = CResRef();
        EXPECT_EQ(player->SaveServerCharacter(), 0);
    }
    std::vector<fs::path> written;
    // Looks at folders as well as files: a refused name must not even leave an empty folder in the
    // vault.
    for (const auto& entry : fs::recursive_directory_iterator(Vault())) {
        written.push_back(entry.path());
    }
    EXPECT_TRUE(written.empty());
}

TEST_F(PlayerRecord, StoredPlayersAreReadThroughTemporaryFolderInBalance) {
    WriteInAlias("TEMP", "pifo.ifo", PlayerListBytes(77));
    // The file lies in the temporary folder, which is not part of the resource search. When a stub
    // sees it later, the loader must have added that folder itself.
    ASSERT_EQ(PifoVisible(), 0);
    // A bad index reads nothing and leaves the search as it was.
    player->m_nSavedCharacterIndex = 5;
    // Index 5 is past the two entries. The early way out must also take the temporary folder off
    // the search again, which the next check confirms.
    EXPECT_EQ(player->LoadCharacterFromIFO(CQVSPlayer::kStoredPlayers, 1, 1), 0);
    EXPECT_EQ(PifoVisible(), 0);
    EXPECT_EQ(player->GetGameObject(), nullptr);
    player->m_nSavedCharacterIndex = 1;
    EXPECT_EQ(player->LoadCharacterFromIFO(CQVSPlayer::kStoredPlayers, 1, 1), 1);
    EXPECT_EQ(PifoVisible(), 0);
    // The file is visible while the statistics are read and hidden again once the load returns.
    // Items are read with keep 0 here, whereas the module's own list gives keep 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"stats, pifo visible", "items keep 0"}));
    CQVSObject* object = player->GetGameObject();
    ASSERT_NE(object, nullptr);
    CQVSCreature* creature = object->AsQVSCreature();
    ASSERT_NE(creature, nullptr);
    // The stored character enters with a new id and no saved place.
    EXPECT_NE(creature->m_idSelf, 78u);
    EXPECT_FLOAT_EQ(creature->m_vPosition.x, 3.5f);
    EXPECT_EQ(creature->m_nStealthMode, 1);
    // PlayerListBytes writes no detect mode, so this 1 does not come from the file, unlike the
    // stealth mode above and the appearance 12 below.
    EXPECT_EQ(creature->m_nDetectMode, 1);
    EXPECT_EQ(creature->m_nDisguiseAppearance, 12);
    EXPECT_EQ(creature->m_oidDesiredArea, 0x7F000000u);
    EXPECT_EQ(player->m_bRestoredFromPlayerList, 0);
    EXPECT_EQ(player->m_oidPCObject, creature->m_idSelf);
    // Rules without a player row of "ranges": the character sees as far as
    // a viewer that is no creature until its statistics say otherwise.
    EXPECT_EQ(creature->m_fSpotRange, 250.0f);
    EXPECT_EQ(creature->m_fListenRange, 250.0f);
}

TEST_F(PlayerRecord, TheModulesPlayerListKeepsItemIdsAndThePlace) {
    const std::string folder = RealFolder("TEMP") + "/../modulefiles";
    fs::create_directories(folder);
    {
        // The inner block closes the stream, so the file is completely on disk before its folder
        // joins the resource search.
        std::ofstream out(folder + "/module.ifo", std::ios::binary);
        out << PlayerListBytes(300);
    }
    g_pQelBase->m_pcAliasList->Add("MODTEST", folder.c_str());
    ASSERT_EQ(g_pQelResMan->AddResourceDirectory(CQelString("MODTEST:")), 1);
    // The module is registered by hand: AddInternalObject fills in the id, which must then be
    // stored both in the module and in the App. The resource name is set last, when the folder
    // holding module.ifo can already be searched.
    auto* module = new CQVSModule(CQelString("m"), 0);
    uint64_t id = 0;
    ASSERT_EQ(App()->m_pGameObjectArray->AddInternalObject(id, module, 0), CGameObjectArray::SUCCESS);
    module->m_idSelf = id;
    App()->m_oidModule = id;
    module->SetResRef(CResRef("MODULE"));

    // The list has two entries, 300 and 301. Argument 7 finds none and returns before any reader
    // is called; argument 1 gives the second entry, and its id 301 is kept, not replaced by a new
    // one.
    EXPECT_EQ(player->LoadCharacterFromIFO(7, 1, 0), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(player->LoadCharacterFromIFO(1, 1, 0), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"stats, pifo hidden", "items keep 1"}));
    CQVSObject* object = player->GetGameObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_idSelf, 301u);
    // Here the saved place survives as the desired area, 40, and location; the same fields loaded
    // from the stored players leave no desired area.
    EXPECT_EQ(object->AsQVSCreature()->m_oidDesiredArea, 40u);
    EXPECT_FLOAT_EQ(object->AsQVSCreature()->m_vDesiredAreaLocation.x, 3.5f);
    EXPECT_EQ(player->m_bRestoredFromPlayerList, 1);
    player->m_nPlayerListIndex = 0;
    uint8_t count = 0;
    int32_t classes[2] = {};
    uint8_t levels[2] = {};
    // Starts at 1 so that the 0 checked below must have been written by the call. The entry has no
    // experience field, and that still counts as success; only the index -1 makes the call fail.
    uint32_t experience = 1;
    EXPECT_EQ(player->GetCharacterInfoFromIFO(count, classes, levels, experience), 1);
    EXPECT_EQ(experience, 0u);
    player->m_nPlayerListIndex = -1;
    EXPECT_EQ(player->GetCharacterInfoFromIFO(count, classes, levels, experience), 0);

    // The order matters: the character goes while the module still exists, then the App's id, its
    // last-found module and the array entry are dropped, and only then is the module freed.
    // Otherwise TearDown would stop a server that still refers to freed memory.
    CQVSPlayer::DestroyCharacterObject(player->GetGameObject());
    App()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
    App()->ClearLastModuleFound();
    App()->m_pGameObjectArray->Delete(id);
    delete module;
}

TEST_F(PlayerRecord, ControlJournalAndPanelsFollowTheGameObject) {
    CQVSPlayerLastUpdateObject* own = player->CreateNewPlayerLastUpdateObject();
    // Feats and spells are planted so that emptying can be seen. Taking a new creature clears the
    // record in place: the pointer stays the same, and the journal is marked for a full update.
    own->m_lFeats.push_back(3);
    own->AddKnownSpell(0, 0, 9);
    player->m_pJournalState->m_bFullUpdate = 0;
    CQVSCreature* creature = Character("Ada", "Moss");
    EXPECT_EQ(player->m_pJournalState->m_bFullUpdate, 1);
    EXPECT_TRUE(own->m_lFeats.empty());
    EXPECT_TRUE(own->m_lKnownPowers[0].empty());
    EXPECT_EQ(player->m_pPlayerLastUpdateObject, own);
    // The same object again starts nothing afresh.
    player->m_pJournalState->m_bFullUpdate = 0;
    // Without the check for the same object, every repeated call would throw away what the client
    // is known to have and send it all again.
    player->SetGameObject(creature);
    EXPECT_EQ(player->m_pJournalState->m_bFullUpdate, 0);
    // Only the controlled creature's sheet may be shown.
    auto* companion = new CQVSCreature();
    EXPECT_EQ(player->PermittedToDisplayCharacterSheet(creature->m_idSelf), 1);
    EXPECT_EQ(player->PermittedToDisplayCharacterSheet(companion->m_idSelf), 0);
    EXPECT_EQ(player->PermittedToDisplayCharacterSheet(App()->m_oidModule), 0);
    CQVSPlayer::DestroyCharacterObject(companion);

    // With the number 2 the text is dropped and the picture name stays empty; with 1 it is kept.
    player->SetAreaTransitionBMP(2, CQelString("ignored"));
    EXPECT_EQ(player->m_nAreaTransition, 2);
    EXPECT_STREQ(player->m_sAreaTransitionBMP.CStr(), "");
    player->SetAreaTransitionBMP(1, CQelString("load_pic"));
    EXPECT_STREQ(player->m_sAreaTransitionBMP.CStr(), "load_pic");

    player->m_lLastUpdateObjects.AddTail(new CLastUpdateObject(creature->m_idSelf));
    EXPECT_NE(player->GetLastUpdateObject(creature->m_idSelf), nullptr);
    EXPECT_EQ(player->GetLastUpdateObject(12345), nullptr);
    player->m_pInventoryGUI->SetOpen(1);
    player->m_pInventoryGUI->m_pLastInventory->ItemListAddHead(5, 1, 1, 10);
    // Closing the inventory forgets the items last sent.
    player->m_pInventoryGUI->SetOpen(0);
    EXPECT_EQ(player->m_pInventoryGUI->m_pLastInventory->m_pRepository->Count(), 0);
    // The panels are set to values other than their resting ones, so the checks after
    // ClearPlayerOnDestroyGame can tell that it reset them.
    player->m_pContainerGUI->m_oidContainer = 44;
    player->m_pCharSheetGUI->m_nPage = 1;
    player->ClearPlayerOnDestroyGame();
    EXPECT_EQ(player->GetLastUpdateObject(creature->m_idSelf), nullptr);
    EXPECT_EQ(player->m_pContainerGUI->m_oidContainer, 0x7F000000u);
    EXPECT_EQ(player->m_pCharSheetGUI->m_nPage, 255);
    // The clearing stops at the client's view: the controlled object's id and the player's own
    // update record must survive it.
    EXPECT_EQ(player->m_oidNWSObject, creature->m_idSelf);
    EXPECT_EQ(player->m_pPlayerLastUpdateObject, own);
}

// The party's shared items follow the creature the player takes control of;
// before they are first used there is nothing to follow.
TEST_F(PlayerRecord, ThePartysItemsBelongToTheControlledCreature) {
    CQVSCreature* first = Character("Ada", "Moss");
    // FindPartyItems only looks, while GetPartyItems creates the items on first use and gives them
    // the controlled creature as parent.
    EXPECT_EQ(App()->m_cPartyTable.FindPartyItems(), nullptr);
    CItemRepository* items = App()->m_cPartyTable.GetPartyItems();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->m_oidParent, first->m_idSelf);
    auto* second = new CQVSCreature();
    player->SetGameObject(second);
    EXPECT_EQ(items->m_oidParent, second->m_idSelf);
    player->SetGameObject(nullptr);
    // Giving up control leaves the last parent in place, so the items are never without an owner.
    EXPECT_EQ(items->m_oidParent, second->m_idSelf);
    CQVSPlayer::DestroyCharacterObject(first);
    // Hands the second creature back so that TearDown, which destroys the player's current object,
    // also frees this one.
    player->SetGameObject(second);
}

// The id index of the last-update records answers as a walk of the list
// would, the first record in list order, through every kind of change and
// with two records of one id.
TEST(LastUpdateObjectList, FindAnswersTheFirstRecordInListOrderThroughEveryChange) {
    CLastUpdateObjectList list;
    // The slow but plain answer that Find is compared with: the first match from the head, or
    // null.
    auto walk = [&list](uint64_t id) -> CLastUpdateObject* {
        for (int pos = list.GetHeadPos(); pos != CLastUpdateObjectList::kNone; pos = list.GetNextPos(pos)) {
            CLastUpdateObject* record = list.GetAtPos(pos);
            if (record->m_nId == id) {
                return record;
            }
        }
        return nullptr;
    };
    // Id 4 is never added, so every step also covers a missing id: whatever FindPos returns for
    // it, GetAtPos must turn into null.
    auto check = [&](const char* step) {
        for (uint64_t id = 1; id <= 4; ++id) {
            EXPECT_EQ(list.Find(id), walk(id)) << step << ", id " << id;
            EXPECT_EQ(list.GetAtPos(list.FindPos(id)), walk(id)) << step << ", id " << id;
        }
    };
    CLastUpdateObject* a1 = new CLastUpdateObject(1);
    CLastUpdateObject* b = new CLastUpdateObject(2);
    CLastUpdateObject* a2 = new CLastUpdateObject(1);
    CLastUpdateObject* c = new CLastUpdateObject(3);
    CLastUpdateObject* a3 = new CLastUpdateObject(1);
    list.AddHead(a1);
    const int bPos = list.AddTail(b);
    list.AddTail(a2);  // 1 2 1
    check("tail duplicate");
    EXPECT_EQ(list.Find(1), a1);
    list.AddHead(c);  // 3 1 2 1
    // The record a3 is added last but stands ahead of a2, so an index that went by the order of
    // adding would pick the wrong one later. The position of b is still good after the AddHead in
    // between.
    list.AddBefore(a3, bPos);  // 3 1 1 2 1
    check("added before");
    delete list.RemoveHead();  // 1 1 2 1
    check("head removed");
    EXPECT_EQ(list.Find(3), nullptr);
    // Remove only unlinks the record, which the test then deletes through its own pointer. The
    // index has to move on to a3, the next of id 1 in list order.
    list.Remove(list.FindPos(1));  // a1 gone: 1(a3) 2 1(a2)
    delete a1;
    check("first of three removed");
    EXPECT_EQ(list.Find(1), a3);
    delete list.RemoveTail();  // a2 gone: 1(a3) 2
    check("tail removed");
    EXPECT_EQ(list.Find(1), a3);
    // A null record is turned away and the count stays at 2.
    EXPECT_EQ(list.AddHead(nullptr), CLastUpdateObjectList::kNone) << "no record, no slot";
    EXPECT_EQ(list.Count(), 2);
    check("null data");
    while (list.Count() > 0) {
        delete list.RemoveHead();
    }
    check("emptied");
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PlayerRecord, TheCharacterIsPackedWithItsNamesAndFileBytes) {
    Character("Ada", "Moss");
    ASSERT_EQ(player->PackCreatureIntoMessage(), 1);
    CQVSMessage* message = App()->m_pQVSMessage;
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(message->GetWriteMessage(&frame, &length), 1);
    // The read starts after the header, and the length is reduced by the same amount; otherwise
    // the header bytes would be read as the first name.
    message->SetReadMessage(frame + CQVMessage::kHeaderSize, length - CQVMessage::kHeaderSize, 0, 0);
    EXPECT_EQ(message->ReadBOOL(), 0);
    EXPECT_STREQ(message->ReadCQelString().CStr(), "Ada");
    EXPECT_EQ(message->ReadBOOL(), 0);
    EXPECT_STREQ(message->ReadCQelString().CStr(), "Moss");
    // The reads must follow the order of packing: a flag and text for each name, then the file's
    // size and its bytes. The underflow check afterwards shows that the size did not promise more
    // than the frame holds.
    uint32_t size = message->ReadDWORD();
    const uint8_t* bytes = message->ReadVOIDPtr(size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(message->MessageReadUnderflow(), 0);
    EXPECT_EQ(CQVSPlayer::IsCharacterFile(bytes, size), 1);
}

}  // namespace
