// The timed event queue: order of delivery, delayed posting, freeing of
// dropped data, and the saved form.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "AIWorld.h"
#include "CGameEffect.h"
#include "CQVCCMessageData.h"
#include "CQVSCombatAttackData.h"
#include "CQVSForcedAction.h"
#include "CQVSSpellScriptData.h"
#include "CResGFF.h"
#include "CScriptEvent.h"
#include "CServerAIBodyBagInfo.h"
#include "CVirtualMachineScript.h"

namespace aitest {
namespace {

// Valid times of day run from 0 to 7199999, so the tests also use this value as the first invalid
// time.
const uint32_t kDayLength = 7200000;  // the world timer's default: 24 hours of 5 minutes

// One event taken out of the queue. The taker then owns the data and frees it with
// DeleteEventData, which needs the kind to know the type behind the untyped pointer.
struct Taken {
    uint32_t day;
    uint32_t time;
    uint64_t caller;
    uint64_t object;
    uint32_t kind;
    void* data;
};

// A data object of the kind's own type (a number for number kinds).
void* MakeData(uint32_t kind) {
    switch (CServerAIEventNode::GetDataForm(kind)) {
        case CServerAIEventNode::DATA_SCRIPT_SITUATION:
            return new CVirtualMachineScript;
        case CServerAIEventNode::DATA_GAME_EFFECT:
            return new CGameEffect;
        case CServerAIEventNode::DATA_SPELL_SCRIPT:
            return new CQVSSpellScriptData;
        case CServerAIEventNode::DATA_SCRIPT_EVENT:
            return new CScriptEvent;
        case CServerAIEventNode::DATA_COMBAT_ATTACK:
            return new CQVSCombatAttackData;
        case CServerAIEventNode::DATA_BODY_BAG:
            return new CServerAIBodyBagInfo;
        case CServerAIEventNode::DATA_FORCED_ACTION:
            return new CQVSForcedAction;
        case CServerAIEventNode::DATA_FEEDBACK:
            return new CQVCCMessageData;
        case CServerAIEventNode::DATA_NONE:
            return nullptr;
        // The remaining forms are numbers. They travel through the data pointer and are read back
        // with DataToNumber.
        default:
            return CServerAIEventNode::NumberToData(7);
    }
}

// A hand-written element of a saved "EventQueue".
struct Saved {
    uint32_t day;
    uint32_t time;
    uint32_t kind;
    int withData;   // writes an "EventData" struct
    int32_t value;  // its "Value" field, typed by the kind
};

class EventQueue : public AIWorld {
protected:
    // Takes events from the head until the queue is empty, including ones that are not due yet:
    // DeltaFromNow gets back an event of day 13 while now is day 10. The caller must free the
    // data.
    std::vector<Taken> Drain() {
        std::vector<Taken> taken;
        Taken t{};
        while (m_cMaster.GetPendingEvent(&t.day, &t.time, &t.caller, &t.object, &t.kind, &t.data)) {
            taken.push_back(t);
        }
        return taken;
    }
    // For tests that care only about order. It frees the data itself, so nothing is left for the
    // caller to release.
    std::vector<uint64_t> DrainCallers() {
        std::vector<uint64_t> callers;
        for (const Taken& t : Drain()) {
            callers.push_back(t.caller);
            CServerAIMaster::DeleteEventData(t.kind, t.data);
        }
        return callers;
    }
    static std::vector<uint8_t> Bytes(CResGFF& gff) {
        std::vector<uint8_t> bytes;
        uint32_t total = 0;
        gff.WriteGFFData(bytes, total);
        return bytes;
    }
    // Callers are the element's index; the target is 0xFFFFFFF0 + index.
    static std::vector<uint8_t> WriteSaved(const std::vector<Saved>& saved) {
        CResGFF gff;
        CResStruct top;
        gff.CreateGFFFile(&top, "GIT ", "V3.2");
        CResList list;
        gff.AddList(&list, &top, "EventQueue");
        for (size_t i = 0; i < saved.size(); ++i) {
            const Saved& s = saved[i];
            CResStruct e;
            gff.AddListElement(&e, &list, 0xABCD);
            gff.WriteFieldDWORD(&e, s.day, "Day");
            gff.WriteFieldDWORD(&e, s.time, "Time");
            // Ids are saved as 32 bits but are 64 bits wide in memory. Values with the top bit set
            // show whether loading zero-extends them or spreads the sign.
            gff.WriteFieldDWORD(&e, 0xFFFFFFF0u + uint32_t(i), "ObjectId");
            gff.WriteFieldDWORD(&e, uint32_t(i), "CallerId");
            gff.WriteFieldDWORD(&e, s.kind, "EventId");
            // An element without "EventData" is a case of its own: a number kind then loads as 0,
            // and a kind that needs an object is dropped.
            if (!s.withData) {
                continue;
            }
            CResStruct d;
            gff.AddStructToStruct(&d, &e, "EventData", CServerAIEventNode::GetDataStructId(s.kind));
            switch (CServerAIEventNode::GetDataForm(s.kind)) {
                case CServerAIEventNode::DATA_NUMBER_BYTE:
                    gff.WriteFieldBYTE(&d, uint8_t(s.value), "Value");
                    break;
                case CServerAIEventNode::DATA_NUMBER_DWORD:
                    gff.WriteFieldDWORD(&d, uint32_t(s.value), "Value");
                    break;
                default:
                    // Object kinds and unknown kinds end up here too. A forced action (kind 18)
                    // thus gets only a "Value", which does not make a loadable forced action.
                    gff.WriteFieldINT(&d, s.value, "Value");
                    break;
            }
        }
        return Bytes(gff);
    }
    // Loads the bytes into the master's queue.
    void Load(const std::vector<uint8_t>& bytes) {
        CResGFF gff;
        // A failed ASSERT returns only from this helper, so the test body would still go on with
        // an empty queue.
        ASSERT_TRUE(gff.LoadGFFFromMemory("GIT ", bytes.data(), uint32_t(bytes.size())));
        CResStruct top;
        gff.GetTopLevelStruct(&top);
        // Loading reports 1 even when the file has no usable event list, which NoListLoadsNothing
        // relies on.
        EXPECT_EQ(m_cMaster.LoadEventQueue(&gff, &top), 1);
    }
    std::vector<uint8_t> Save() {
        CResGFF gff;
        CResStruct top;
        gff.CreateGFFFile(&top, "GIT ", "V3.2");
        EXPECT_EQ(m_cMaster.SaveEventQueue(&gff, &top), 1);
        return Bytes(gff);
    }
};

// A new event goes before the first event that is later than it, so equal times keep their order.
// An event with an invalid time goes to the end whatever its day, and later insertions do not
// count it as later. In the last case caller 1 therefore passes the invalid caller 0, and caller 2
// (day 3) then stops before caller 1 (day 5).
TEST_F(EventQueue, DeliveryOrder) {
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> times;  // added in this order; caller = index
        std::vector<uint64_t> order;
    } cases[] = {
        {"equal times keep insertion order", {{5, 10}, {5, 10}, {5, 10}}, {0, 1, 2}},
        {"by day, then time", {{5, 500}, {5, 100}, {5, 500}, {4, 900}, {5, 100}}, {3, 1, 4, 0, 2}},
        {"an invalid time goes last", {{5, 100}, {1, kDayLength}, {0, 0}}, {2, 0, 1}},
        {"an invalid time is passed over", {{1, kDayLength}, {5, 100}, {3, 0}}, {0, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_EQ(m_cMaster.AddEventAbsoluteTime(c.times[i].first, c.times[i].second, i, 1, 2, nullptr),
                      1);
        }
        EXPECT_EQ(DrainCallers(), c.order);
    }
}

TEST_F(EventQueue, ManyInsertionsMatchAStableSort) {
    std::vector<std::pair<uint64_t, uint64_t>> reference;  // (time key, caller)
    // A fixed seed gives the same sequence in every run. Unsigned arithmetic wraps, so the
    // generator has no undefined overflow.
    uint32_t seed = 12345;
    for (uint64_t i = 0; i < 500; ++i) {
        seed = seed * 214013 + 2531011;
        uint32_t day = (seed >> 16) % 8;
        // Eight days by four times give only 32 distinct keys for 500 events, so ties are frequent
        // and insertion order among equals really gets tested.
        uint32_t time = ((seed >> 8) % 4) * 1000;
        m_cMaster.AddEventAbsoluteTime(day, time, i, 1, 2, nullptr);
        // The day sits in the upper half of the key, so comparing keys compares the day first and
        // then the time.
        reference.push_back({(uint64_t(day) << 32) | time, i});
    }
    std::stable_sort(reference.begin(), reference.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint64_t> expected;
    for (const auto& entry : reference) {
        expected.push_back(entry.second);
    }
    EXPECT_EQ(DrainCallers(), expected);
}

TEST_F(EventQueue, InsertionIntoALoadedUnsortedQueue) {
    // Loading keeps the file's order and does not sort, so the queue starts as 500, 100.
    Load(WriteSaved({{5, 500, 2, 0, 0}, {5, 100, 2, 0, 0}}));
    m_cMaster.AddEventAbsoluteTime(5, 300, 2, 1, 2, nullptr);
    // Before the first later event, which is the head here.
    EXPECT_EQ(DrainCallers(), (std::vector<uint64_t>{2, 0, 1}));
}

// The ms part must be below one day. From 1000 ms, adding 7199000 reaches exactly 7200000, which
// becomes day 11, time 0. Adding 2 days and 7199999 ms gives 7200999, which carries one more day:
// day 13, time 999. A full day of ms is refused.
TEST_F(EventQueue, DeltaFromNow) {
    // Now is day 10, 1000 ms.
    const struct {
        uint32_t days;
        uint32_t ms;
        int result;
        uint32_t day;
        uint32_t time;
    } cases[] = {
        {0, 0, 1, 10, 1000},      {0, kDayLength - 1000, 1, 11, 0}, {2, kDayLength - 1, 1, 13, 999},
        {0, kDayLength, 0, 0, 0}, {0, 0xFFFFFFFF, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        // The queue owns the data even when it refuses the event, so nothing is freed here on a
        // result of 0.
        EXPECT_EQ(m_cMaster.AddEventDeltaTime(c.days, c.ms, 1, 2, 17, new CServerAIBodyBagInfo), c.result);
        std::vector<Taken> taken = Drain();
        // The result, 1 or 0, is also the number of events that must be in the queue.
        ASSERT_EQ(taken.size(), size_t(c.result));
        if (c.result == 1) {
            EXPECT_EQ(taken[0].day, c.day);
            EXPECT_EQ(taken[0].time, c.time);
            CServerAIMaster::DeleteEventData(taken[0].kind, taken[0].data);
        }
    }
}

// Each owned kind is freed when dropped, cleared or undeliverable; the
// sanitizer build checks that nothing leaks.
TEST_F(EventQueue, DroppedDataOfEveryKindIsFreed) {
    for (uint32_t kind = 1; kind <= 27; ++kind) {
        // Each kind takes three ways out, each with its own data object: refused for an invalid
        // delay, kept for day 20, and due at once for target 99, which does not exist.
        EXPECT_EQ(m_cMaster.AddEventDeltaTime(0, kDayLength, 1, 2, kind, MakeData(kind)), 0) << kind;
        m_cMaster.AddEventAbsoluteTime(20, 0, 1, 2, kind, MakeData(kind));
        m_cMaster.AddEventAbsoluteTime(0, 0, 1, 99, kind, MakeData(kind));  // due, target missing
    }
    m_cMaster.UpdateState();
    // The frame runs at day 10, so the 27 events due on day 0 are gone and the 27 of day 20 are
    // still waiting. Clearing the queue must free those.
    EXPECT_EQ(m_cMaster.m_lEventQueue.Count(), 27);
    m_cMaster.ClearEventQueue();
    EXPECT_EQ(m_cMaster.m_lEventQueue.Count(), 0);
}

// An event due exactly now counts as pending. The day is compared first and the time is not
// checked for validity, so day 9 with an invalid time is pending on day 10.
TEST_F(EventQueue, Pending) {
    const struct {
        uint32_t day;
        uint32_t time;
        int pending;
    } cases[] = {{10, 999, 1}, {10, 1000, 1}, {10, 1001, 0}, {9, kDayLength, 1}};
    EXPECT_EQ(m_cMaster.EventPending(10, 1000), 0);
    for (const auto& c : cases) {
        m_cMaster.AddEventAbsoluteTime(c.day, c.time, 1, 2, 2, nullptr);
        EXPECT_EQ(m_cMaster.EventPending(10, 1000), c.pending) << c.time;
        // Empties the queue so that the next case is judged on its own event alone.
        m_cMaster.ClearEventQueue();
    }
}

TEST_F(EventQueue, SavedOrderAndNumbersSurviveARoundTrip) {
    // The days are deliberately out of order, since loading and saving must both keep the list as
    // it stands. Callers are the element indices, so the missing 3 and 8 in the expected table
    // show which events were dropped.
    Load(WriteSaved({
        {7, 300, 2, 0, 0},                   // 0
        {3, 100, 4, 1, 5},                   // 1 remove from area, 5
        {5, 0, 4, 0, 0},                     // 2 remove from area without data: 0
        {9, 9, 18, 1, 0},                    // 3 forced action: dropped
        {1, 1, 9, 1, -3},                    // 4 play animation
        {2, 2, 20, 1, int32_t(0xABCDEF01)},  // 5 attack of opportunity
        {4, 4, 27, 1, 0},                    // 6 rumble 0
        {6, 6, 99, 1, 0},                    // 7 unknown kind: kept, no data
        {8, 8, 10, 0, 0},                    // 8 signal event without its event: dropped
    }));
    std::vector<uint8_t> saved = Save();
    // Emptying the queue first ensures that whatever is drained later came from the saved bytes.
    m_cMaster.ClearEventQueue();
    Load(saved);
    const struct {
        uint64_t caller;
        uint32_t day;
        uint32_t kind;
        // Numbers are compared as raw 32-bit patterns, so -3 is expected as 0xFFFFFFFD. Events
        // without data read as 0.
        uint32_t value;
    } expected[] = {{0, 7, 2, 0},           {1, 3, 4, 5},  {2, 5, 4, 0}, {4, 1, 9, uint32_t(-3)},
                    {5, 2, 20, 0xABCDEF01}, {6, 4, 27, 0}, {7, 6, 99, 0}};
    std::vector<Taken> taken = Drain();
    ASSERT_EQ(taken.size(), std::size(expected));
    for (size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(taken[i].caller, expected[i].caller);
        EXPECT_EQ(taken[i].object, 0xFFFFFFF0u + expected[i].caller);  // zero-extended
        EXPECT_EQ(taken[i].day, expected[i].day);
        EXPECT_EQ(taken[i].kind, expected[i].kind);
        EXPECT_EQ(CServerAIEventNode::DataToNumber(taken[i].data), expected[i].value);
    }
}

TEST_F(EventQueue, DataObjectsSurviveARoundTrip) {
    CQVSSpellScriptData* spell = new CQVSSpellScriptData;
    spell->m_nSpellId = 42;
    spell->m_oidCaster = 11;
    spell->m_oidTarget = 12;
    spell->m_oidItem = 13;
    spell->m_oidArea = 14;
    // These coordinates have exact binary forms, so the float checks after the round trip can use
    // plain equality.
    spell->m_vTargetPosition = Vector(1.5f, -2.0f, 3.25f);
    spell->m_sScript = "k_imp_heal";
    spell->m_nFinalPsiCost = 9;
    CServerAIBodyBagInfo* bag = new CServerAIBodyBagInfo;
    bag->m_oidBodyBag = 77;
    bag->m_fPositionX = 4.0f;
    bag->m_fPositionY = 5.0f;
    bag->m_fPositionZ = -6.0f;
    // The queue owns spell and bag from here on. Clearing it frees them, so the checks below use
    // only the new objects made by loading.
    m_cMaster.AddEventAbsoluteTime(1, 0, 1, 2, CServerAIMaster::EVENT_ITEM_ON_HIT_SPELL_IMPACT, spell);
    m_cMaster.AddEventAbsoluteTime(2, 0, 1, 2, CServerAIMaster::EVENT_SPAWN_BODY_BAG, bag);
    std::vector<uint8_t> saved = Save();
    m_cMaster.ClearEventQueue();
    Load(saved);
    std::vector<Taken> taken = Drain();
    ASSERT_EQ(taken.size(), 2u);
    // The spell was queued for day 1 and the bag for day 2, so their positions tell which type
    // each untyped pointer has.
    CQVSSpellScriptData* s = static_cast<CQVSSpellScriptData*>(taken[0].data);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nSpellId, 42);
    EXPECT_EQ(s->m_oidCaster, 11u);
    EXPECT_EQ(s->m_oidTarget, 12u);
    EXPECT_EQ(s->m_oidItem, 13u);
    EXPECT_EQ(s->m_oidArea, 14u);
    EXPECT_EQ(s->m_vTargetPosition.z, 3.25f);
    EXPECT_STREQ(s->m_sScript.CStr(), "k_imp_heal");
    EXPECT_EQ(s->m_nFinalPsiCost, 9);
    CServerAIBodyBagInfo* b = static_cast<CServerAIBodyBagInfo*>(taken[1].data);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_oidBodyBag, 77u);
    EXPECT_EQ(b->m_fPositionZ, -6.0f);
    for (const Taken& t : taken) {
        CServerAIMaster::DeleteEventData(t.kind, t.data);
    }
}

TEST_F(EventQueue, NoListLoadsNothing) {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "GIT ", "V3.2");
    // The label is right but the field is a number, so the loader has to check the type and not
    // just whether the field exists.
    gff.WriteFieldINT(&top, 1, "EventQueue");  // not a list
    std::vector<uint8_t> bytes = Bytes(gff);
    Load(bytes);
    EXPECT_EQ(m_cMaster.m_lEventQueue.Count(), 0);
}

}  // namespace
}  // namespace aitest
