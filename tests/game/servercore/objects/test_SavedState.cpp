/*
 * Writes objects, talents and locations as GFF data and reads them into fresh ones, to show what a
 * save keeps, drops or changes. The tests mostly hand qeltest::RoundTripGff a writing and a
 * reading lambda; the one for hostile effect lists handles the bytes itself, so that it can alter
 * a count between the two steps. The made-up lists check that loading holds to its limits, 13
 * parameters for an action and 64 integers for an effect, whatever the data claims.
 */
#include <cstring>

#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CVirtualMachine.h"
#include "ObjectsWorld.h"

namespace objtest {
namespace {

class SavedState : public ObjectsWorld {};

TEST_F(SavedState, ActionListRoundTrip) {
    FakeObject saved(CGameObject::OBJECT_TYPE_PLACEABLE);
    int32_t number = -12;
    float real = 2.5f;
    int32_t object = 0x7F000000;
    CQelString text("say hello");
    const uint32_t types[] = {1, 2, 3, 4};
    // Values are passed by address, paired with the type at the same index.
    void* const values[] = {&number, &real, &object, &text};
    saved.AddAction(37, 0xFFFF, types, values, 4);
    saved.AddAction(30, 41, nullptr, nullptr, 0);
    // A new object is commandable, so a 0 after loading can only have come from the saved data.
    saved.m_bCommandable = 0;

    FakeObject loaded(CGameObject::OBJECT_TYPE_PLACEABLE);
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& gff, CResStruct& top) { saved.SaveObjectState(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) {
            // The parameter list keeps its saved spelling.
            CResList actions;
            CResList parameters;
            CResStruct first;
            // A failed ASSERT leaves only this lambda; loading is then skipped, and the count
            // check after the round trip stops the test.
            ASSERT_EQ(gff.GetList(&actions, &top, "ActionList"), 1);
            ASSERT_EQ(gff.GetListElement(&first, &actions, 0), 1);
            EXPECT_EQ(gff.GetList(&parameters, &first, "Paramaters"), 1);
            loaded.LoadObjectState(&gff, &top);
        });
    ASSERT_EQ(QueuedTypes(loaded), std::vector<uint32_t>({37, 30}));
    CQVSObjectActionNode* node = loaded.m_lQueuedActions.GetAtPos(loaded.m_lQueuedActions.GetHeadPos());
    // The stored 0xFFFF asks for a fresh group, as when it was queued.
    EXPECT_EQ(node->m_nGroupActionId, 0);
    EXPECT_EQ(node->m_nNumParams, 4);
    EXPECT_EQ(node->GetInteger(0), -12);
    EXPECT_EQ(node->GetFloat(1), 2.5f);
    EXPECT_EQ(uint32_t(node->GetInteger(2)), 0x7F000000u);
    EXPECT_STREQ(node->GetString(3), "say hello");
    EXPECT_EQ(loaded.m_lQueuedActions.GetAtPos(loaded.m_lQueuedActions.GetTailPos())->m_nGroupActionId, 41);
    EXPECT_EQ(loaded.m_bCommandable, 0);
}

TEST_F(SavedState, ScriptSituationIsHandedToTheScriptMachine) {
    // Locals go in reverse order: first the two objects, then the guard that clears the global
    // pointer, and the machine last. Moving the machine or the guard below the objects would leave
    // their nodes without a machine when they are freed.
    CVirtualMachine machine;
    // Set until the objects are gone: their action nodes free the loaded
    // situation through the machine.
    struct MachineInstalled {
        explicit MachineInstalled(CVirtualMachine* m) { g_pVirtualMachine = m; }
        ~MachineInstalled() { g_pVirtualMachine = nullptr; }
    } installed(&machine);
    FakeObject saved(CGameObject::OBJECT_TYPE_PLACEABLE);
    const uint32_t types[] = {5};
    // No situation is given, yet the parameter still takes a slot, is saved and comes back with
    // type 5.
    void* const values[] = {nullptr};
    saved.AddAction(37, 0xFFFF, types, values, 1);
    FakeObject loaded(CGameObject::OBJECT_TYPE_PLACEABLE);
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& gff, CResStruct& top) { saved.SaveActionQueue(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) { loaded.LoadActionQueue(&gff, &top); });
    ASSERT_EQ(loaded.m_lQueuedActions.Count(), 1);
    CQVSObjectActionNode* node = loaded.m_lQueuedActions.GetAtPos(loaded.m_lQueuedActions.GetHeadPos());
    EXPECT_EQ(node->m_nNumParams, 1);
    EXPECT_EQ(node->m_nParamType[0], 5u);
}

TEST_F(SavedState, HostileActionLists) {
    struct Case {
        const char* name;
        int numParams;    // the saved "NumParams"
        int parameters;   // elements in "Paramaters"
        uint32_t type;    // type of every element
        int expectCount;  // parameters on the loaded node
    };
    // The stored count is only an upper bound. Loading stops at the 13 slots of a node or at the
    // elements present, whichever is smaller: 40 and 40 give 13, 40 and 2 give 2, and a count of 3
    // with no list gives 0.
    const Case cases[] = {
        {"count of 40 with 40 elements", 40, 40, 4, 13},
        {"count of 40 with 2 elements", 40, 2, 1, 2},
        {"unknown type keeps a zero value", 1, 1, 99, 1},
        {"count without a list", 3, 0, 1, 0},
    };
    for (const Case& c : cases) {
        FakeObject loaded(CGameObject::OBJECT_TYPE_PLACEABLE);
        qeltest::RoundTripGff(
            "TST ",
            [&](CResGFF& gff, CResStruct& top) {
                CResList actions;
                CResStruct action;
                gff.AddList(&actions, &top, "ActionList");
                gff.AddListElement(&action, &actions, 0);
                gff.WriteFieldDWORD(&action, 30, "ActionId");
                gff.WriteFieldWORD(&action, uint16_t(c.numParams), "NumParams");
                // For zero parameters the list is left out altogether rather than written empty.
                if (c.parameters > 0) {
                    CResList parameters;
                    gff.AddList(&parameters, &action, "Paramaters");
                    for (int i = 0; i < c.parameters; ++i) {
                        CResStruct parameter;
                        gff.AddListElement(&parameter, &parameters, 1);
                        gff.WriteFieldDWORD(&parameter, c.type, "Type");
                        // The value is text even when the type says otherwise, so the type 1 case
                        // also loads elements whose value field has the wrong kind.
                        gff.WriteFieldCQelString(&parameter, CQelString("x"), "Value");
                    }
                }
            },
            [&](CResGFF& gff, CResStruct& top) { loaded.LoadActionQueue(&gff, &top); });
        ASSERT_EQ(loaded.m_lQueuedActions.Count(), 1) << c.name;
        CQVSObjectActionNode* node = loaded.m_lQueuedActions.GetAtPos(loaded.m_lQueuedActions.GetHeadPos());
        EXPECT_EQ(node->m_nNumParams, c.expectCount) << c.name;
        // The odd type is kept as stored, and with no known way to read its value the slot holds
        // 0.
        if (c.type == 99) {
            EXPECT_EQ(node->m_nParamType[0], 99u);
            EXPECT_EQ(node->m_pParameter[0], 0);
        }
    }
}

TEST_F(SavedState, EffectListDropsSkippedAndEquipped) {
    FakeObject saved(CGameObject::OBJECT_TYPE_PLACEABLE);
    CGameEffect* temporary = MakeEffect(20, CGameEffect::DURATION_TYPE_TEMPORARY);
    temporary->m_fDuration = 6.0f;
    temporary->SetInteger(3, -4);
    temporary->SetString(1, CQelString("tag"));
    saved.ApplyEffect(temporary, 0, 0);
    saved.ApplyEffect(MakeEffect(21, CGameEffect::DURATION_TYPE_EQUIPPED), 0, 0);
    // Effects applied while the marker is on are not restored by a load. It is switched off again
    // so that the last effect is dropped for its own reason.
    saved.m_bSkipOnLoadMarker = 1;
    saved.ApplyEffect(MakeEffect(22), 0, 0);
    saved.m_bSkipOnLoadMarker = 0;
    saved.ApplyEffect(new CGameEffect(0), 0, 0);  // not exposed: skipped on load too
    // All four are on the list before saving, so those missing later were lost by saving or
    // loading and not by ApplyEffect.
    ASSERT_EQ(saved.m_appliedEffects.m_nCount, 4);

    FakeObject loaded(CGameObject::OBJECT_TYPE_PLACEABLE);
    m_cTimer.SetWorldTime(20, 0, 0);  // loading keeps the saved expiry, whatever the time now
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& gff, CResStruct& top) { saved.SaveEffectList(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) { loaded.LoadEffectList(&gff, &top); });
    ASSERT_EQ(Types(loaded), std::vector<uint16_t>({20}));
    CGameEffect* back = loaded.m_appliedEffects[0];
    EXPECT_EQ(back->m_nID, temporary->m_nID);
    // A lifetime counted anew from day 20 would not match the saved expiry on day 10.
    EXPECT_EQ(back->m_nExpiryCalendarDay, temporary->m_nExpiryCalendarDay);
    EXPECT_EQ(back->m_nExpiryTimeOfDay, temporary->m_nExpiryTimeOfDay);
    EXPECT_EQ(back->GetInteger(3), -4);
    EXPECT_EQ(back->GetString(1), CQelString("tag"));
}

TEST_F(SavedState, HostileEffectLists) {
    struct Case {
        const char* name;
        uint32_t patchedCount;  // the first list's count as the file states it; 0 keeps it
        int integers;           // integers of the saved effect
        int maxEffects;         // the words after the list read as more elements until the block ends
        int expectIntegers;
    };
    const Case cases[] = {
        // The block holds the effect and, after it, its four parameter lists
        // (2 + 4 + 6 + 4 entries and four counts): 21 words in all.
        {"count far past the list's data", 0x7FFFFFFF, 2, 21, 2},
        {"a long parameter list is cut", 0, 100, 1, 64},
    };
    for (const Case& c : cases) {
        FakeObject saved(CGameObject::OBJECT_TYPE_PLACEABLE);
        CGameEffect* effect = MakeEffect(20);
        effect->SetNumIntegers(c.integers);
        for (int i = 0; i < c.integers; ++i) {
            effect->SetInteger(i, i);
        }
        saved.ApplyEffect(effect, 0, 0);
        CResGFF writer;
        CResStruct top;
        ASSERT_EQ(writer.CreateGFFFile(&top, "TST ", "V2.0"), 1);
        saved.SaveEffectList(&writer, &top);
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        ASSERT_EQ(writer.WriteGFFData(bytes, size), 1);
        if (c.patchedCount != 0) {
            // The list indices block starts at the offset in header bytes 48-51;
            // its first entry is the count of "EffectList".
            uint32_t at = bytes[48] | bytes[49] << 8 | bytes[50] << 16 | uint32_t(bytes[51]) << 24;
            // Keeps the four writes below inside the buffer.
            ASSERT_LE(at + 4, bytes.size());
            for (int i = 0; i < 4; ++i) {
                // Low byte first: 0x7FFFFFFF is stored as FF FF FF 7F.
                bytes[at + i] = uint8_t(c.patchedCount >> (8 * i));
            }
        }
        CResGFF reader;
        ASSERT_EQ(reader.LoadGFFFromMemory("TST ", bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
        CResStruct readTop;
        ASSERT_EQ(reader.GetTopLevelStruct(&readTop), 1);
        FakeObject loaded(CGameObject::OBJECT_TYPE_PLACEABLE);
        loaded.LoadEffectList(&reader, &readTop);
        ASSERT_GE(loaded.m_appliedEffects.m_nCount, 1) << c.name;
        // The bound is the number of words left in the block, so a count of 0x7FFFFFFF has to stop
        // at 21 at the latest.
        EXPECT_LE(loaded.m_appliedEffects.m_nCount, c.maxEffects) << c.name;
        // An overstated count can turn parameter words into extra effects, so the saved one is
        // looked up by id and not taken to be alone or at a fixed index.
        bool found = false;
        for (int i = 0; i < loaded.m_appliedEffects.m_nCount; ++i) {
            if (loaded.m_appliedEffects[i]->m_nID == effect->m_nID) {
                found = true;
                EXPECT_EQ(loaded.m_appliedEffects[i]->GetNumIntegers(), c.expectIntegers) << c.name;
            }
        }
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(SavedState, TalentAndLocation) {
    CScriptTalent fresh;
    CScriptTalent empty;
    qeltest::RoundTripGff(
        "TST ", [](CResGFF&, CResStruct&) {},
        [&](CResGFF& gff, CResStruct& top) { empty.LoadTalent(&gff, &top); });
    // Nothing was saved, so loading sets the fields to 0 instead of leaving the constructor's
    // values. A new talent has item 0x7F000000, as the check after the second round trip shows, so
    // the two differ.
    EXPECT_EQ(fresh.Equals(&empty), 0);
    EXPECT_EQ(empty.m_nType, 0);
    EXPECT_EQ(empty.m_oidItem, 0u);

    CScriptTalent back;
    // A value other than the default, so equality cannot come from loading nothing.
    fresh.m_nId = 77;
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& gff, CResStruct& top) { fresh.SaveTalent(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) { back.LoadTalent(&gff, &top); });
    EXPECT_EQ(back.Equals(&fresh), 1);
    EXPECT_EQ(back.m_oidItem, 0x7F000000u);

    CScriptLocation location;
    location.m_vPosition = Vector(1, 2, 3);
    // Copying from null is allowed and leaves the location as it was.
    location.CopyScriptLocation(nullptr);
    EXPECT_EQ(location.m_vPosition, Vector(1, 2, 3));
    CScriptLocation loaded;
    location.m_vOrientation = Vector(0, 1, 0);
    qeltest::RoundTripGff(
        "TST ", [&](CResGFF& gff, CResStruct& top) { location.SaveLocation(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) { loaded.LoadLocation(&gff, &top); });
    EXPECT_EQ(loaded.m_vPosition, Vector(1, 2, 3));
    EXPECT_EQ(loaded.m_vOrientation, Vector(0, 1, 0));
}

}  // namespace
}  // namespace objtest
