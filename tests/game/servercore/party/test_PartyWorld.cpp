/*
 * Runs the party table inside a sandbox world, where companions and puppets join, leave, are
 * written to files and are spawned again, and where the table itself is written and read back as
 * GFF. Two service callbacks are replaced by small ones that keep only a creature's tag and hit
 * points, and two aliases lead to temporary directories, so a test can look at the files the table
 * produces. The fixture sets up the world, then a module around its area, then a player, and puts
 * the globals back afterwards. Later tests hand the reader tables built field by field to pin down
 * its limits, and also cover the status summary, the journal and the logs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CItemRepository.h"
#include "CQVPartyTable.h"
#include "CQVPartyTableServices.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSJournal.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CSaveGameServices.h"
#include "CStatusSummary.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"
#include "GffRoundTrip.h"
#include "TempDir.h"

using qeltest::CreatureSandbox;

namespace {

// The object id the table answers with when a slot has no creature.
const uint64_t kPartyWorldNone = 0x7F000000;

// The time FakeNow reports, in units of 100 ns; a test moves it by hand.
uint64_t s_nNow = 0;
uint64_t FakeNow() {
    return s_nNow;
}

// Until the creature files come with the creatures, a creature file holds
// its tag and hit points.
int SaveTagAndHitPoints(CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
    // The writes stop at the first failure, and the result is 1 only if both fields were written.
    return gff->WriteFieldCQelString(s, creature->m_sTag, "Tag") &&
           gff->WriteFieldINT(s, creature->m_nCurrentHitPoints, "CurrentHitPoints");
}

int LoadTagAndHitPoints(CQVSCreature* creature, const CResRef& name) {
    CResGFF gff(2027, "UTC ", name);
    CResStruct top;
    // Returns 0 before the creature is touched. SpawnNPC depends on this answer to report that a
    // slot without a file gives no creature.
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    int found = 0;
    // A field absent from the file reads as an empty tag or 0 hit points, and the load still
    // succeeds.
    creature->m_sTag = gff.ReadFieldCQelString(&top, "Tag", found, CQelString());
    creature->m_nCurrentHitPoints = gff.ReadFieldINT(&top, "CurrentHitPoints", found, 0);
    return 1;
}

// A module whose area is the sandbox's, so that companions spawn there.
struct SandboxModule {
    CreatureSandbox& sandbox;
    CQVSModule* module;
    explicit SandboxModule(CreatureSandbox& s) : sandbox(s), module(new CQVSModule(CQelString("mod"), 0)) {
        uint64_t id = CGameObject::INVALID_OBJECT_ID;
        // The array hands out the object id through the reference. The module and the server must
        // both hold that id, since the server finds its module by it.
        s.Internal()->m_pGameObjectArray->AddInternalObject(id, module, 0);
        module->m_idSelf = id;
        s.Internal()->m_oidModule = id;
        module->m_oidArea = s.Area()->m_idSelf;
    }
    ~SandboxModule() {
        // The area is borrowed from the sandbox, so the module lets go of it before being deleted.
        // The server's module id is cleared as well, so that it does not name a deleted object.
        module->m_oidArea = CGameObject::INVALID_OBJECT_ID;
        module->ClearAreaCache();
        sandbox.Internal()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
        delete module;
    }
};

class PartyWorld : public ::testing::Test {
protected:
    PartyWorld() : party(sandbox.PartyTable()), module(sandbox) {
        // These globals are copied before anything is replaced; the destructor puts the copies
        // back.
        savedSave = g_cSaveGameServices;
        savedArea = g_cQVSAreaServices;
        savedNow = CQVPartyTable::s_pfnNowFileTime;
        // Creature files and the shared inventory go to the first directory, and the saved party
        // table to the second.
        g_pQelBase->m_pcAliasList->Add("GAMEINPROGRESS", inProgress.Path().c_str());
        g_pQelBase->m_pcAliasList->Add("PTSAVES", saves.Path().c_str());
        // Makes the folder "one" exist before a test writes a table into it.
        saves.WriteFile("one/keep", "");
        g_cSaveGameServices.SaveCreature = SaveTagAndHitPoints;
        g_cQVSAreaServices.CreatureLoadFromTemplate = LoadTagAndHitPoints;
        player = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        // SwitchingTheControlledCharacter looks for this 30 again after the player's creature has
        // been written to a file and read back.
        player->m_nCurrentHitPoints = 30;
        // Being controlled and being a PC are two separate marks, and a switch of character has to
        // move both.
        player->m_bPlayerControlled = 1;
        player->m_pStats->m_bIsPC = 1;
        sandbox.MakePlayer(player->m_idSelf);
    }
    ~PartyWorld() override {
        g_cSaveGameServices = savedSave;
        g_cQVSAreaServices = savedArea;
        CQVPartyTable::s_pfnNowFileTime = savedNow;
        // Reset to a default object and not to a kept copy: the journal and log tests install
        // callbacks here, and the next test must start without them.
        g_cQVPartyTableServices = CQVPartyTableServices();
    }

    // The companion is available and in the world but not yet in the party; a test calls AddMember
    // for that. Zero hit points make a fallen one.
    CQVSCreature* Companion(int slot, const char* tag, int hitPoints = 20) {
        CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 2.0f, 1.0f);
        c->m_sTag = tag;
        c->m_nCurrentHitPoints = hitPoints;
        party.m_bNPCAvailable[slot] = 1;
        party.SetNPCObject(slot, c->m_idSelf);
        return c;
    }
    // Like Companion, but in the puppet slots, which are numbered apart from the companion slots.
    CQVSCreature* Puppet(int slot, const char* tag) {
        CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), 3.0f, 1.0f);
        c->m_sTag = tag;
        c->m_nCurrentHitPoints = 5;
        party.m_bPUPAvailable[slot] = 1;
        party.SetPUPObject(slot, c->m_idSelf);
        return c;
    }
    // Gives null once a creature has left the world. Tests keep the id for this, because the old
    // pointer can no longer be used.
    CQVSCreature* Creature(uint64_t id) { return sandbox.Internal()->GetCreatureByGameObjectID(id); }
    // An empty result counts as no file, so a file without content reads as absent too.
    bool InProgressHas(const char* file) { return !inProgress.ReadFile(file).empty(); }

    // Has to come first: party refers into the sandbox and module registers with it, and members
    // are destroyed in reverse order, so the sandbox outlives both.
    CreatureSandbox sandbox;
    CQVPartyTable& party;
    SandboxModule module;
    qeltest::TempDir inProgress;
    qeltest::TempDir saves;
    CQVSCreature* player = nullptr;
    CSaveGameServices savedSave;
    CQVSAreaServices savedArea;
    uint64_t (*savedNow)();
};

TEST_F(PartyWorld, JoiningAndLeaving) {
    CQVSCreature* a = Companion(0, "a");
    CQVSCreature* b = Companion(1, "b");
    CQVSCreature* c = Companion(2, "c");
    EXPECT_EQ(party.AddMember(0, a->m_idSelf), 1);
    EXPECT_EQ(party.AddMember(0, a->m_idSelf), 0) << "already a member";
    EXPECT_EQ(party.AddMember(3, b->m_idSelf), 0) << "unavailable slot";
    // Makes the slot available, so that the next refusal can only come from the creature already
    // being recorded in slot 1.
    party.m_bNPCAvailable[3] = 1;
    EXPECT_EQ(party.AddMember(3, b->m_idSelf), 0) << "slot 1 holds that creature";
    EXPECT_EQ(party.AddMember(1, b->m_idSelf), 1);
    // Slot and creature are both valid here, so it is the limit of two companions that refuses.
    EXPECT_EQ(party.AddMember(2, c->m_idSelf), 0) << "a third member";
    EXPECT_EQ(party.m_nNumMembers, 2);
    EXPECT_EQ(a->m_bPartyMember, 1);

    // A creature on the active list cannot be taken out of the world this way. The same call
    // succeeds at the end of the test, once slot 0 has left.
    EXPECT_EQ(party.KillNPCObject(0, 1), 0) << "an active member stays";
    EXPECT_EQ(Creature(a->m_idSelf), a);

    // The last member leaves with its puppet, and solo mode ends.
    CQVSCreature* pup = Puppet(1, "pup");
    EXPECT_EQ(party.AddPuppet(1, pup->m_idSelf), 1);
    EXPECT_EQ(party.AddPuppet(1, pup->m_idSelf), 0);
    EXPECT_EQ(pup->m_bIsPuppet, 1);
    // Ties the puppet to b, so that b's leaving takes it along.
    b->m_nAssignedPup = 1;
    // Read now, because the pup pointer is dead after RemoveMember.
    const uint64_t pupId = pup->m_idSelf;
    EXPECT_EQ(party.RemoveMember(0), 1);
    // Set only after the first member has gone, so that what clears it is the last one leaving.
    party.m_bSoloMode = 1;
    EXPECT_EQ(party.RemoveMember(1), 1);
    EXPECT_EQ(party.m_nNumMembers, 0);
    EXPECT_EQ(party.m_bSoloMode, 0);
    EXPECT_EQ(party.m_nNumPuppets, 0);
    EXPECT_EQ(Creature(pupId), nullptr) << "the member's puppet left the world";
    EXPECT_EQ(party.GetPUPObject(1), kPartyWorldNone);
    EXPECT_TRUE(InProgressHas("AVAILNPC1.utc")) << "the leaving member was written";
    // Slot 1 is no longer on the active list, so there is nothing left to remove.
    EXPECT_EQ(party.RemoveMember(1), 0);
    EXPECT_EQ(party.KillNPCObject(0, 1), 1);
    EXPECT_EQ(party.GetNPCObject(0), kPartyWorldNone);
}

TEST_F(PartyWorld, SpawningFromMemberFiles) {
    const uint64_t deadId = Companion(4, "fallen", 0)->m_idSelf;
    // Writes the companion with 0 hit points. The creature is then destroyed, which leaves the
    // file as the only source for the spawn below.
    party.SaveMember(4, 1);
    EXPECT_EQ(party.KillNPCObject(4, 0), 1);
    ASSERT_EQ(Creature(deadId), nullptr);

    // Always answers (4, 2, 0), which differs from the requested (1, 1, 0), so the position check
    // shows that the spawn took the place found and not the one asked for.
    sandbox.Area()->m_fnSafeLocation = [](const Vector&, float, uint64_t, Vector* out) {
        *out = Vector(4.0f, 2.0f, 0.0f);
        return 1;
    };
    const uint64_t id = party.SpawnNPC(4, 1, Vector(1.0f, 1.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f), 1);
    CQVSCreature* back = Creature(id);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->m_sTag.CStr(), "fallen");
    EXPECT_EQ(back->m_bRaiseable, 1);
    EXPECT_GT(back->GetCurrentHitPoints(0), 0) << "saved dead, spawned alive";
    EXPECT_EQ(back->m_vPosition.x, 4.0f);
    EXPECT_EQ(back->GetArea(), sandbox.Area());

    EXPECT_EQ(party.KillNPCObject(4, 1), 1);
    // The last argument is 0 this time and the point lies far from the area.
    const uint64_t outside = party.SpawnNPC(4, 1, Vector(500.0f, 500.0f, 0.0f), Vector(1.0f, 0.0f, 0.0f), 0);
    ASSERT_NE(Creature(outside), nullptr);
    const Vector at = Creature(outside)->m_vPosition;
    // Neither the requested 500 nor the 4 from the location callback: the creature stands at the
    // origin.
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);

    EXPECT_EQ(party.SpawnNPC(5, 0, Vector(), Vector(), 1), kPartyWorldNone) << "no file, no creature";
    // Slot 5 was not available either; slot 6 is, so here only the lack of a file stops the spawn,
    // and the slot must not keep an id.
    party.m_bNPCAvailable[6] = 1;
    EXPECT_EQ(party.SpawnNPC(6, 0, Vector(), Vector(), 1), kPartyWorldNone);
    EXPECT_EQ(party.GetNPCObject(6), kPartyWorldNone);
}

// A save with two companions and a puppet writes the table and the
// game-in-progress files; a new game's table reads them and the party comes
// back around the player.
TEST_F(PartyWorld, SaveAndLoadThePartyAround) {
    // Slots 2 and 7 leave gaps on purpose: the file names below carry the slot number, not the
    // place in the party.
    CQVSCreature* a = Companion(2, "a");
    CQVSCreature* b = Companion(7, "b");
    CQVSCreature* pup = Puppet(0, "pup");
    ASSERT_EQ(party.AddMember(2, a->m_idSelf), 1);
    ASSERT_EQ(party.AddMember(7, b->m_idSelf), 1);
    ASSERT_EQ(party.AddPuppet(0, pup->m_idSelf), 1);
    party.m_nLeader = 7;
    party.m_sPCName = "Ana Vey";
    CQVSItem* item = new CQVSItem();
    item->m_sTag = "shared";
    party.GetPartyItems()->AddItem(&item, 1, 0, 0);
    // One call writes to two places: the table goes into the save folder, the creature files and
    // the shared items into the game-in-progress directory.
    ASSERT_EQ(party.Save(CQelString("PTSAVES:one"), 1), 1);
    for (const char* file : {"AVAILNPC2.utc", "AVAILNPC7.utc", "AVAILPUP0.utc"}) {
        EXPECT_TRUE(InProgressHas(file)) << file;
    }
    // The resource may be stored with or without an extension, so the check fails only if both
    // names come back empty.
    EXPECT_FALSE(inProgress.ReadFile("INVENTORY.res").empty() && inProgress.ReadFile("INVENTORY").empty());
    ASSERT_FALSE(saves.ReadFile("one/PARTYTABLE.res").empty() && saves.ReadFile("one/PARTYTABLE").empty());

    // A module change: the creatures go, the new module creates the party.
    party.m_nNumMembers = 0;
    party.m_nNumPuppets = 0;
    party.KillNPCObject(2, 0);
    party.KillNPCObject(7, 0);
    party.KillPUPObject(0, 0);
    party.ClearTable();
    // ClearTable keeps the name, so it is emptied here; only the table read below can bring "Ana
    // Vey" back.
    party.m_sPCName = "";
    // The save folder is known to the resource manager only while the table is read, so nothing
    // later can find a resource there.
    g_pQelResMan->AddResourceDirectory(CQelString("PTSAVES:one"));
    EXPECT_EQ(party.LoadTableInfo(), 1);
    g_pQelResMan->RemoveResourceDirectory(CQelString("PTSAVES:one"));
    EXPECT_EQ(party.m_nNumMembers, 2);
    EXPECT_EQ(party.m_nLeader, 7);
    EXPECT_STREQ(party.m_sPCName.CStr(), "Ana Vey");
    party.CreateParty();
    EXPECT_EQ(party.m_bPartyCreated, 1);
    // The party was spawned anew from its files, so the old pointers are useless and the creatures
    // are looked up through their slots.
    CQVSCreature* a2 = Creature(party.GetNPCObject(2));
    CQVSCreature* b2 = Creature(party.GetNPCObject(7));
    CQVSCreature* pup2 = Creature(party.GetPUPObject(0));
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(b2, nullptr);
    ASSERT_NE(pup2, nullptr);
    EXPECT_STREQ(a2->m_sTag.CStr(), "a");
    EXPECT_EQ(a2->m_bPartyMember, 1);
    EXPECT_EQ(pup2->m_bIsPuppet, 1);
    EXPECT_EQ(a2->GetArea(), sandbox.Area());
    ASSERT_NE(party.GetPartyItems(), nullptr);
    // The one item put into the shared list before the save; only its count is compared.
    EXPECT_EQ(party.GetPartyItems()->GetItemCount(), 1) << "the shared items are back";
}

TEST_F(PartyWorld, SwitchingTheControlledCharacter) {
    // The player object stays the same through every switch, and only the creature it steers
    // changes, so the test asks this object who is in control.
    CQVSPlayer* steering = sandbox.Internal()->m_lPlayerList.GetAtPos(sandbox.Internal()->m_lPlayerList.GetHeadPos());
    // Slot -1 names the player-made character. Asking for whoever is already in control succeeds
    // without a change, as the second call with 5 also shows.
    EXPECT_EQ(party.SwitchPlayerCharacter(-1), 1) << "already the player-made character";
    CQVSCreature* a = Companion(3, "a");
    CQVSCreature* b = Companion(5, "b");
    ASSERT_EQ(party.AddMember(3, a->m_idSelf), 1);
    ASSERT_EQ(party.AddMember(5, b->m_idSelf), 1);
    party.m_nLeader = 3;
    const uint64_t playerId = player->m_idSelf;
    // A refusal must come before the party is broken up: both members are still needed for the
    // switch that follows.
    EXPECT_EQ(party.SwitchPlayerCharacter(9), 0) << "unavailable";

    // Slot 5 is itself a member: it leaves the list like the other one, but its creature stays and
    // the player takes it over. The player-made character is written to "PC" before it goes, since
    // that file is the only way back.
    ASSERT_EQ(party.SwitchPlayerCharacter(5), 1);
    EXPECT_EQ(party.m_nNumMembers, 0) << "every member left";
    EXPECT_EQ(party.m_nLeader, -1);
    EXPECT_EQ(party.m_nControlledNPC, 5);
    EXPECT_EQ(Creature(playerId), nullptr) << "the player-made character went";
    EXPECT_TRUE(InProgressHas("PC.utc"));
    EXPECT_EQ(steering->GetCreature(), b);
    EXPECT_EQ(b->m_bPlayerControlled, 1);
    EXPECT_EQ(party.GetNPCObject(3), kPartyWorldNone) << "the other member left the world";
    EXPECT_EQ(party.SwitchPlayerCharacter(5), 1);

    // Back to the player-made character; a missing "PC" file keeps the
    // companion in control with its marks.
    const std::string pc = inProgress.ReadFile("PC.utc");
    std::remove(inProgress.Join("PC.utc").c_str());
    // The character has to be loaded before the companion gives up control. Otherwise the failure
    // would leave the player with no creature to steer.
    EXPECT_EQ(party.SwitchPlayerCharacter(-1), 0);
    EXPECT_EQ(steering->GetCreature(), b);
    EXPECT_EQ(b->m_bPlayerControlled, 1);
    EXPECT_EQ(b->m_pStats->m_bIsPC, 1);
    inProgress.WriteFile("PC.utc", pc);
    ASSERT_EQ(party.SwitchPlayerCharacter(-1), 1);
    EXPECT_EQ(party.m_nControlledNPC, -1);
    CQVSCreature* back = steering->GetCreature();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nCurrentHitPoints, 30);
    EXPECT_EQ(back->m_bPlayerControlled, 1);
    EXPECT_EQ(party.GetNPCObject(5), kPartyWorldNone);

    // A companion whose file cannot be had leaves the player where it was.
    party.m_bNPCAvailable[8] = 1;
    // Slot 8 is available but has neither a creature nor a file, so the switch gives up and the
    // player keeps its creature.
    EXPECT_EQ(party.SwitchPlayerCharacter(8), 0);
    EXPECT_EQ(steering->GetCreature(), back);
}

// Members stand at their follow places, turned as the player; puppets by
// their owners. After a load the first placement keeps everyone.
TEST_F(PartyWorld, PositioningAroundThePlayer) {
    CQVSCreature* a = Companion(1, "a");
    CQVSCreature* pup = Puppet(2, "pup");
    ASSERT_EQ(party.AddMember(1, a->m_idSelf), 1);
    ASSERT_EQ(party.AddPuppet(2, pup->m_idSelf), 1);
    a->m_nAssignedPup = 2;
    player->SetOrientation(Vector(0.0f, 1.0f, 0.0f));
    // Answers with the very point it was asked about, so the positions below are exactly what
    // PositionParty worked out.
    sandbox.Area()->m_fnSafeLocation = [](const Vector& p, float, uint64_t, Vector* out) {
        *out = p;
        return 1;
    };
    party.m_bSoloMode = 1;
    // Works once: the first PositionParty uses it up and moves nobody, and solo mode survives that
    // call. The second call places everyone and ends solo mode.
    party.m_bKeepPartyPlacement = 1;
    const Vector before = a->m_vPosition;
    party.PositionParty();
    EXPECT_EQ(party.m_bKeepPartyPlacement, 0);
    EXPECT_EQ(a->m_vPosition.x, before.x) << "kept where the save put it";
    EXPECT_EQ(party.m_bSoloMode, 1);

    // The record at index 1 belongs to the first companion, here a.
    sandbox.m_lPartySlots.resize(2);
    CServerFollowSlot& record = sandbox.m_aFollowSlots[1];
    record.m_vTrailPoint = Vector(5.0f, 5.0f, 0.0f);
    record.m_vFormationOffset = Vector(1.0f, 0.0f, 0.0f);
    // Picks the heading at index 3 of the trail, 90 degrees. The offset (1, 0) turned by it
    // becomes (0, 1), and added to the trail point (5, 5) it gives (5, 6). The turn is done in
    // floats, hence the small tolerance.
    record.m_nTrailIndex = 3;
    sandbox.m_cFollowTrail.m_fFacing[3] = 90.0f;
    party.PositionParty();
    EXPECT_NEAR(a->m_vPosition.x, 5.0f, 1e-4f);
    EXPECT_NEAR(a->m_vPosition.y, 6.0f, 1e-4f) << "the offset turned by the trail point's heading";
    EXPECT_NEAR(record.m_vCurrentFollowPosition.y, 6.0f, 1e-4f);
    EXPECT_EQ(a->m_vOrientation.y, 1.0f);
    EXPECT_EQ(pup->m_vPosition.x, a->m_vPosition.x) << "the puppet by its owner";
    EXPECT_EQ(party.m_bSoloMode, 0);
}

// Writing the table adds the rounded seconds since the last write.
TEST_F(PartyWorld, PlayedSecondsRoundToTheNearestSecond) {
    CQVPartyTable::s_pfnNowFileTime = FakeNow;
    s_nNow = 1000000000ULL;
    CQVPartyTable::ResetCurrentSessionStartTime();
    struct Step {
        // Ticks are 100 ns, and each write rounds its own span and then starts a new one: 1.4 s
        // gives 1, 0.4 s adds 0, 0.5 s rounds up to 1. If fractions were carried over, the second
        // total would be 1.8 s and read 2.
        uint64_t ticks;
        uint32_t total;
    } steps[] = {{14000000, 1}, {4000000, 1}, {5000000, 2}, {0, 2}};
    for (const Step& step : steps) {
        s_nNow += step.ticks;
        party.SaveTableInfo(CQelString("PTSAVES:one"));
        EXPECT_EQ(party.m_nPlayedSeconds, step.total) << step.ticks;
    }
    // Five seconds before the last write, so the difference is negative and must not wrap.
    s_nNow -= 50000000;
    EXPECT_EQ(party.GetTotalPlayedSeconds(), 2u) << "a clock behind the start adds nothing";
}

// Writes a "PT  " table whose top struct the function fills and reads it
// into the party table.
void ReadTable(CQVPartyTable& party, const std::function<void(CResGFF&, CResStruct&)>& fill) {
    // Calls ReadTableInfo directly on the struct, so odd tables can be tried without a save folder
    // or the resource manager.
    qeltest::RoundTripGff("PT  ", fill, [&](CResGFF& gff, CResStruct& top) { party.ReadTableInfo(&gff, &top); });
}

void AddList(CResGFF& gff, CResStruct& top, const char* label, int count,
             const std::function<void(CResGFF&, CResStruct&, int)>& fill) {
    CResList list;
    // A fatal check in a helper leaves only the helper, so after a failure here the calling test
    // still goes on with an incomplete list.
    ASSERT_TRUE(gff.AddList(&list, &top, label));
    for (int i = 0; i < count; ++i) {
        CResStruct element;
        ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
        fill(gff, element, i);
    }
}

TEST_F(PartyWorld, TableFieldsRoundTrip) {
    party.m_sPCName = "Ana Vey";
    party.m_nGold = 1234;
    party.m_nComponents = 5;
    party.m_nChemicals = 6;
    // Many of the values sit away from index 0 or at the end of their range (slot 11, planets 0
    // and 15, side deck place 9), where a loop that is one short would lose them.
    party.m_nSkimmerValues[1] = 77;
    party.m_nExperiencePool = 9000;
    party.m_nPlayedSeconds = 40;
    party.m_nControlledNPC = 4;
    party.m_bSoloMode = 1;
    party.m_bCheatUsed = 1;
    party.m_nNumMembers = 1;
    party.m_aMembers[0] = 6;
    party.m_nLeader = 6;
    party.m_nNumPuppets = 1;
    party.m_aPuppets[0] = 2;
    party.m_bPUPAvailable[2] = 1;
    party.m_nPUPSelectability[2] = 9;
    party.m_bNPCAvailable[6] = 1;
    party.m_nNPCSelectability[11] = 0;
    party.m_nInfluence[6] = 88;
    party.m_nPartyAIState = 3;
    party.m_nFollowState = 2;
    party.m_bPlanetAvailable[0] = 1;
    party.m_bPlanetSelectable[15] = 1;
    party.m_nSelectedPlanet = 0;
    party.m_nDorvinCards[22] = 4;
    party.m_nSideDeck[9] = 17;
    party.m_nForfeitViolation = 1;
    party.m_nForfeitConditions = 3;
    party.GetPartyJournal()->SetDate(CQelString("q_main"), 5, 1);
    // A second table that never saw the values above, so whatever it holds afterwards came through
    // the GFF.
    CQVPartyTable copy;
    qeltest::RoundTripGff(
        "PT  ",
        [&](CResGFF& gff, CResStruct& top) {
            EXPECT_EQ(party.WriteTableInfo(&gff, &top), 1);
            CResList members;
            ASSERT_TRUE(gff.GetList(&members, &top, "PT_MEMBERS"));
            // Only active members are listed, not every slot of the array.
            EXPECT_EQ(gff.GetListCount(&members), 1u);
        },
        [&](CResGFF& gff, CResStruct& top) {
            int found = 0;
            // The default of 9 differs from the expected 1, so a field that was not written would
            // show.
            EXPECT_EQ(gff.ReadFieldBYTE(&top, "PT_NUM_MEMBERS", found, 9), 1);
            CResList cards;
            ASSERT_TRUE(gff.GetList(&cards, &top, "PT_DORVINCARDS"));
            // The cards are written in full, including those with a count of 0.
            EXPECT_EQ(gff.GetListCount(&cards), 24u);
            copy.ReadTableInfo(&gff, &top);
        });
    EXPECT_STREQ(copy.m_sPCName.CStr(), "Ana Vey");
    EXPECT_EQ(copy.m_nGold, 1234);
    EXPECT_EQ(copy.m_nComponents, 5);
    EXPECT_EQ(copy.m_nChemicals, 6);
    EXPECT_EQ(copy.m_nSkimmerValues[1], 77);
    EXPECT_EQ(copy.m_nExperiencePool, 9000);
    EXPECT_EQ(copy.m_nPlayedSeconds, 40u);
    EXPECT_EQ(copy.m_nControlledNPC, 4);
    EXPECT_EQ(copy.m_bSoloMode, 1);
    EXPECT_EQ(copy.m_bCheatUsed, 1);
    EXPECT_EQ(copy.m_nNumMembers, 1);
    EXPECT_EQ(copy.m_aMembers[0], 6);
    EXPECT_EQ(copy.m_nLeader, 6);
    EXPECT_EQ(copy.m_nNumPuppets, 1);
    EXPECT_EQ(copy.m_aPuppets[0], 2);
    EXPECT_EQ(copy.m_bPUPAvailable[2], 1);
    EXPECT_EQ(copy.m_nPUPSelectability[2], 9);
    EXPECT_EQ(copy.m_bNPCAvailable[6], 1);
    EXPECT_EQ(copy.m_nNPCSelectability[11], 0);
    EXPECT_EQ(copy.m_nInfluence[6], 88);
    // A neighbouring slot keeps its starting value, so the influence did not land one place off.
    EXPECT_EQ(copy.m_nInfluence[5], -1);
    EXPECT_EQ(copy.m_nPartyAIState, 3);
    EXPECT_EQ(copy.m_nFollowState, 2);
    EXPECT_EQ(copy.m_bPlanetAvailable[0], 1);
    // Planet 0 is available but not selectable and planet 15 is selectable, so the two sets of
    // marks cannot have been mixed up.
    EXPECT_EQ(copy.m_bPlanetSelectable[0], 0);
    EXPECT_EQ(copy.m_bPlanetSelectable[15], 1);
    EXPECT_EQ(copy.m_nSelectedPlanet, 0);
    EXPECT_EQ(copy.m_nDorvinCards[22], 4);
    EXPECT_EQ(copy.m_nDorvinCards[0], 1);
    EXPECT_EQ(copy.m_nSideDeck[9], 17);
    EXPECT_EQ(copy.m_nSideDeck[0], -1);
    EXPECT_EQ(copy.m_nForfeitViolation, 1);
    EXPECT_EQ(copy.m_nForfeitConditions, 3);
    ASSERT_NE(copy.GetPartyJournal()->Find(CQelString("q_main")), nullptr);
    EXPECT_EQ(copy.GetPartyJournal()->Find(CQelString("q_main"))->m_nDate, 5u);
}

// Rows of tables written elsewhere or by a hostile hand.
TEST_F(PartyWorld, ReadingOddTables) {
    auto member = [](int slot, int leader) {
        // Captures by value, because the returned function is called after slot and leader have
        // gone out of scope.
        return [=](CResGFF& gff, CResStruct& s, int) {
            gff.WriteFieldINT(&s, slot, "PT_MEMBER_ID");
            gff.WriteFieldBYTE(&s, static_cast<uint8_t>(leader), "PT_IS_LEADER");
        };
    };
    // Two members announced, one listed.
    ReadTable(party, [&](CResGFF& gff, CResStruct& top) {
        // The announced count is larger than the list, so the members actually read decide and the
        // count comes out as 1.
        gff.WriteFieldBYTE(&top, 2, "PT_NUM_MEMBERS");
        AddList(gff, top, "PT_MEMBERS", 1, member(3, 1));
    });
    EXPECT_EQ(party.m_nNumMembers, 1);
    EXPECT_EQ(party.m_nLeader, 3);
    // Fields the table lacks take their defaults: no played time and no controlled companion.
    EXPECT_EQ(party.m_nPlayedSeconds, 0u);
    EXPECT_EQ(party.m_nControlledNPC, -1);

    // Played minutes of an older table; five members, bad and repeated
    // slots; a controlled slot out of range; too many puppets.
    ReadTable(party, [&](CResGFF& gff, CResStruct& top) {
        // Only minutes are given, so they are turned into seconds: 90 x 60 = 5400.
        gff.WriteFieldDWORD(&top, 90, "PT_PLAYEDMINUTES");
        gff.WriteFieldINT(&top, 40, "PT_CONTROLLED_NPC");
        gff.WriteFieldBYTE(&top, 5, "PT_NUM_MEMBERS");
        // 12 and -1 lie outside the slots 0 to 11 and the second 4 is a repeat. That leaves 4 and
        // 9, which close up to places 0 and 1.
        const int slots[] = {12, 4, 4, -1, 9};
        AddList(gff, top, "PT_MEMBERS", 5, [&](CResGFF& g, CResStruct& s, int i) { member(slots[i], 0)(g, s, i); });
        gff.WriteFieldBYTE(&top, 3, "PT_NUM_PUPPETS");
        // The ids are 7, 1 and 2. The first is no puppet slot and is skipped, so 1 and 2 move up.
        AddList(gff, top, "PT_PUPPETS", 3,
                [](CResGFF& g, CResStruct& s, int i) { g.WriteFieldINT(&s, i == 0 ? 7 : i, "PT_PUPPET_ID"); });
        // Twenty rows for twelve slots: the rows past the last slot must be ignored and not
        // written beyond the array.
        AddList(gff, top, "PT_AVAIL_NPCS", 20,
                [](CResGFF& g, CResStruct& s, int) { g.WriteFieldBYTE(&s, 1, "PT_NPC_AVAIL"); });
        AddList(gff, top, "PT_DORVINCARDS", 2,
                [](CResGFF& g, CResStruct& s, int) { g.WriteFieldINT(&s, 9, "PT_DORVINCOUNT"); });
        AddList(gff, top, "PT_DVNSIDELIST", 3,
                [](CResGFF& g, CResStruct& s, int) { g.WriteFieldINT(&s, 2, "PT_DVNSIDECARD"); });
    });
    EXPECT_EQ(party.m_nPlayedSeconds, 5400u);
    EXPECT_EQ(party.m_nControlledNPC, -1);
    EXPECT_EQ(party.m_nNumMembers, 2);
    EXPECT_EQ(party.m_aMembers[0], 4);
    EXPECT_EQ(party.m_aMembers[1], 9);
    EXPECT_EQ(party.m_nNumPuppets, 2);
    EXPECT_EQ(party.m_aPuppets[0], 1);
    EXPECT_EQ(party.m_aPuppets[1], 2);
    EXPECT_EQ(party.GetNumNPCAvailable(), 12);
    EXPECT_EQ(party.m_nDorvinCards[1], 9);
    EXPECT_EQ(party.m_nDorvinCards[2], 1) << "a missing element keeps the start count";
    EXPECT_EQ(party.m_nSideDeck[2], 2);
    EXPECT_EQ(party.m_nSideDeck[3], -1);

    // The galaxy map sets planets only with its 16 planets.
    for (uint32_t points : {16u, 15u}) {
        ReadTable(party, [&](CResGFF& gff, CResStruct& top) {
            CResStruct map;
            ASSERT_TRUE(gff.AddStructToStruct(&map, &top, "GlxyMap", 0));
            gff.WriteFieldDWORD(&map, points, "GlxyMapNumPnts");
            // Bits 0 and 16 both concern planet 0: one half of the mask holds the available marks,
            // the other the selectable ones.
            gff.WriteFieldDWORD(&map, 0x00010001u, "GlxyMapPlntMsk");
            gff.WriteFieldINT(&map, 2, "GlxyMapSelPnt");
        });
        EXPECT_EQ(party.m_bPlanetAvailable[0], points == 16 ? 1 : 0) << points;
        EXPECT_EQ(party.m_bPlanetSelectable[0], points == 16 ? 1 : 0) << points;
        // Taken in both passes, even with 15 points and although planet 2 is not marked available;
        // SetSelectedPlanet would refuse that planet.
        EXPECT_EQ(party.m_nSelectedPlanet, 2);
    }
}

TEST(StatusSummary, ReadsWhatItWrites) {
    CStatusSummary written;
    written.m_nFlags = CStatusSummary::FLAG_DISPLAY_PENDING | CStatusSummary::FLAG_CREDITS_NET |
                       CStatusSummary::FLAG_LIGHT_ALIGN_SOUND;
    written.m_nLightShift = 3;
    written.m_nDarkShift = 1;
    for (int i = 0; i < 8; ++i) {
        // Runs from -5 to 65, so the first value shows that the sign survives.
        written.m_nValues[i] = 10 * i - 5;
    }
    CStatusSummary read;
    // A flag the written summary does not have: loading has to replace the flags, not add to them.
    read.m_nFlags = CStatusSummary::FLAG_JOURNAL;
    qeltest::RoundTripGff(
        "PT  ", [&](CResGFF& gff, CResStruct& top) { EXPECT_EQ(written.SaveToGFF(&gff, &top), 1); },
        [&](CResGFF& gff, CResStruct& top) { read.LoadFromGFF(&gff, &top); });
    EXPECT_EQ(read.m_nFlags, written.m_nFlags);
    EXPECT_EQ(read.m_nLightShift, 3);
    EXPECT_EQ(read.m_nDarkShift, 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(read.m_nValues[i], written.m_nValues[i]) << i;
    }
}

// An empty journal writes no journal fields, and reading such a table
// leaves the journal screen's order alone.
TEST_F(PartyWorld, EmptyJournalWritesNothing) {
    // Static, so that the callbacks below can reach it without capturing anything.
    static int s_order = 7;
    g_cQVPartyTableServices.GetJournalSortOrder = [] { return s_order; };
    g_cQVPartyTableServices.SetJournalSortOrder = [](int order) { s_order = order; };
    party.GetPartyJournal();
    qeltest::RoundTripGff(
        "PT  ", [&](CResGFF& gff, CResStruct& top) { party.WriteTableInfo(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) {
            int found = 0;
            // The found mark is tested and not the value, since a written 0 would look the same as
            // the default.
            gff.ReadFieldINT(&top, "JNL_SortOrder", found, 0);
            EXPECT_EQ(found, 0);
            // Changed between writing and reading: if the read set the order at all, to the old 7
            // or to a default, the 3 would be lost.
            s_order = 3;
            party.ReadTableInfo(&gff, &top);
        });
    EXPECT_EQ(s_order, 3);
}

// A table's logs replace what the logs held: a loaded save shows nothing
// of the game it replaced, and a module change (its table written, then
// read back) shows each line once.
TEST_F(PartyWorld, ReadLogsReplaceTheHeldOnes) {
    // Static for the callbacks' sake. It therefore keeps its lines between runs of the test and
    // has to be emptied first.
    static std::vector<std::string> s_logs[3];
    for (std::vector<std::string>& log : s_logs)
        log.clear();
    // Only these callbacks are set; the fixture's destructor resets the whole object, so none of
    // them reaches the next test.
    auto& s = g_cQVPartyTableServices;
    s.GetLogCount = [](int log) { return static_cast<int>(s_logs[log].size()); };
    s.GetLogLine = [](int log, int index, CPartyLogLine* out) {
        out->m_sText = CQelString(s_logs[log][static_cast<size_t>(index)].c_str());
        return 1;
    };
    s.AppendToLog = [](int log, const CPartyLogLine& line) { s_logs[log].push_back(line.m_sText.CStr()); };
    s.ClearLogs = [] {
        for (std::vector<std::string>& log : s_logs)
            log.clear();
    };
    // Log 1 stays empty, so the table has no lines for it, and reading must still clear whatever
    // that log holds.
    s_logs[0] = {"Experience gained: 10"};
    s_logs[2] = {"Raider attacks"};
    struct Step {
        const char* what;
        std::vector<std::string> held[3];
    } steps[] = {
        {"the table written and read back (a module change)", {{"Experience gained: 10"}, {}, {"Raider attacks"}}},
        {"another game's lines held when the table is read (a load)", {{"Experience gained: 10"}, {}, {"Raider attacks"}}},
    };
    qeltest::RoundTripGff(
        "PT  ", [&](CResGFF& gff, CResStruct& top) { party.WriteTableInfo(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) {
            for (Step& step : steps) {
                // Compares the pointers, not the text: it is true only for the second row, whose
                // logs are first filled with foreign lines.
                if (step.what == steps[1].what) {
                    s_logs[0] = {"Another game's line"};
                    s_logs[1] = {"Another game's word"};
                }
                // Both steps read the same table. In the first the logs still hold the lines that
                // were written, so a read that only appended would show each line twice.
                party.ReadTableInfo(&gff, &top);
                for (int log = 0; log < 3; ++log)
                    EXPECT_EQ(s_logs[log], step.held[log]) << step.what << ", log " << log;
            }
        });
}

}  // namespace
