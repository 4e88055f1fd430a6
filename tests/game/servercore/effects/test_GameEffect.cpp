/*
 * Checks CGameEffect: how ids are handed out, how its parameter lists are bounded, how it copies
 * and links, and what survives a trip through GFF. Most tests build effects directly and read them
 * back through the getters. The loading tests go through Load, which lets a callback fill a GFF
 * struct and reads that struct into a new effect. WriteEffectStruct serves as such a callback when
 * a test wants a stored count and list that disagree. The id counter is static state shared by all
 * effects, so the fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CGameEffect.h"
#include "GffRoundTrip.h"

namespace {

const uint64_t kNoObject = 0x7F000000;

// Reads through the public getters, so one comparison covers both the number of integers and their
// values.
std::vector<int32_t> Integers(const CGameEffect& effect) {
    std::vector<int32_t> out;
    for (int i = 0; i < effect.GetNumIntegers(); ++i) {
        out.push_back(effect.GetInteger(i));
    }
    return out;
}

// An effect struct written field by field, as a save (or a hostile file)
// holds it: type, "NumIntegers" (absent when null) and the "IntList" values.
void WriteEffectStruct(CResGFF& gff, CResStruct& top, uint16_t type, const int32_t* numIntegers,
                       const std::vector<int32_t>& list, int floats = 4) {
    gff.WriteFieldDWORD64(&top, 9, "Id");
    gff.WriteFieldWORD(&top, type, "Type");
    // A null pointer leaves the field out altogether, which is a different case from a stored
    // count of 0.
    if (numIntegers != nullptr) {
        gff.WriteFieldINT(&top, *numIntegers, "NumIntegers");
    }
    CResList ints;
    // The list takes its length from the vector and not from the count, so the two can disagree on
    // purpose.
    gff.AddList(&ints, &top, "IntList");
    for (int32_t value : list) {
        CResStruct element;
        gff.AddListElement(&element, &ints, 3);
        gff.WriteFieldINT(&element, value, "Value");
    }
    CResList floatList;
    gff.AddList(&floatList, &top, "FloatList");
    for (int i = 0; i < floats; ++i) {
        CResStruct element;
        gff.AddListElement(&element, &floatList, 4);
        // Element i holds 1.5 + i, so with four floats the stored values are 1.5, 2.5, 3.5 and
        // 4.5.
        gff.WriteFieldFLOAT(&element, 1.5f + i, "Value");
    }
}

// The effect starts unexposed with id 0 and takes nothing from the counter, so an id or expose
// flag seen afterwards was set by the load.
std::unique_ptr<CGameEffect> Load(const std::function<void(CResGFF&, CResStruct&)>& write) {
    auto effect = std::make_unique<CGameEffect>(0);
    qeltest::RoundTripGff("TST ", write, [&](CResGFF& gff, CResStruct& top) { effect->LoadGameEffect(&gff, &top); });
    return effect;
}

// Exposed effects advance the static counter, so it is put back after each test to keep the tests
// independent of their order.
class GameEffectTest : public ::testing::Test {
protected:
    void SetUp() override { m_nSavedCounter = CGameEffect::m_nNextID; }
    void TearDown() override { CGameEffect::m_nNextID = m_nSavedCounter; }
    uint64_t m_nSavedCounter = 0;
};

TEST_F(GameEffectTest, ExposedEffectsTakeTheNextIdsAndOthersNone) {
    // A fixed start makes the ids predictable: the two exposed effects take 40 and 41, the counter
    // ends at 42, and the unexposed effect keeps id 0.
    CGameEffect::m_nNextID = 40;
    CGameEffect first(1);
    CGameEffect second(1);
    CGameEffect hidden(0);
    EXPECT_EQ(first.m_nID, 40u);
    EXPECT_EQ(second.m_nID, 41u);
    EXPECT_EQ(hidden.m_nID, 0u);
    EXPECT_EQ(CGameEffect::m_nNextID, 42u);
    EXPECT_EQ(first.m_bExpose, 1);
    EXPECT_EQ(hidden.m_bExpose, 0);
    // These are the defaults of a new effect. The constructor that derives from another effect
    // differs, for example in leaving the caster level at 0.
    EXPECT_EQ(hidden.GetNumIntegers(), 8);
    EXPECT_EQ(hidden.m_oidCreator, kNoObject);
    EXPECT_EQ(hidden.m_nSpellId, -1);
    EXPECT_EQ(hidden.m_nCasterLevel, -1);
    EXPECT_EQ(hidden.GetObjectID(3), kNoObject);
}

TEST_F(GameEffectTest, ParametersOutsideTheEffectReadNeutralAndAreNotWritten) {
    CGameEffect effect(0);
    // A new effect has eight integers, so 7 is the last valid index, and 8 and -1 are the nearest
    // ones outside on either side.
    effect.SetInteger(7, 70);
    effect.SetInteger(8, 80);
    effect.SetInteger(-1, 1);
    // There are four floats, six strings and four object ids, so each index used here is the first
    // one past its list.
    effect.SetFloat(4, 2.0f);
    effect.SetString(6, CQelString("x"));
    effect.SetObjectID(4, 5);
    EXPECT_EQ(effect.GetInteger(7), 70);
    EXPECT_EQ(effect.GetInteger(8), 0);
    EXPECT_EQ(effect.GetInteger(-1), 0);
    EXPECT_EQ(effect.GetFloat(4), 0.0f);
    EXPECT_STREQ(effect.GetString(6).CStr(), "");
    EXPECT_EQ(effect.GetObjectID(-2), kNoObject);

    effect.SetNumIntegers(-3);  // refused: the integers stay
    EXPECT_EQ(effect.GetNumIntegers(), 8);
    EXPECT_EQ(effect.GetInteger(7), 70);
    // A count above the limit is cut to kMaxIntegers instead of being refused. Unlike the refused
    // call before it, this one resets the integers, so index 7 now reads 0 and not 70.
    effect.SetNumIntegers(1000);
    EXPECT_EQ(effect.GetNumIntegers(), CGameEffect::kMaxIntegers);
    EXPECT_EQ(effect.GetInteger(7), 0);
    // With no integers left, even index 0 lies outside the list and reads the neutral 0.
    effect.SetNumIntegers(0);
    EXPECT_EQ(effect.GetInteger(0), 0);
}

TEST_F(GameEffectTest, ADerivedEffectTakesTheHeaderButNoParameters) {
    CGameEffect source(1);
    source.m_nType = 10;
    // One field packs the duration type together with the kind, here 8; GetDurationType and
    // GetSubType read the two parts separately.
    source.m_nSubType = CGameEffect::DURATION_TYPE_TEMPORARY | 8;
    source.m_fDuration = 6.0f;
    source.SetExpiryTime(3, 4000);
    source.m_oidCreator = 77;
    source.m_nSpellId = 12;
    // Twelve differs from the default of eight, so the check below can tell a count taken from the
    // source from a default one.
    source.SetNumIntegers(12);
    source.SetInteger(11, 5);
    source.SetFloat(0, 1.0f);
    source.m_bSkipOnLoad = 1;

    // The new effect shares the source's id instead of drawing one from the counter. Type, expose
    // flag, caster level and skip flag start at 0 whatever the source holds.
    CGameEffect derived(&source);
    EXPECT_EQ(derived.m_nType, 0);
    EXPECT_EQ(derived.m_nID, source.m_nID);
    EXPECT_EQ(derived.m_nSubType, source.m_nSubType);
    EXPECT_EQ(derived.m_fDuration, 6.0f);
    EXPECT_EQ(derived.m_nExpiryCalendarDay, 3u);
    EXPECT_EQ(derived.m_nExpiryTimeOfDay, 4000u);
    EXPECT_EQ(derived.m_oidCreator, 77u);
    EXPECT_EQ(derived.m_nSpellId, 12);
    EXPECT_EQ(derived.m_bExpose, 0);
    EXPECT_EQ(derived.m_nCasterLevel, 0);
    EXPECT_EQ(derived.m_bSkipOnLoad, 0);
    // The count follows the source but the values do not: the 5 at index 11 reads 0 here.
    EXPECT_EQ(Integers(derived), std::vector<int32_t>(12, 0));
    EXPECT_EQ(derived.GetFloat(0), 0.0f);

    // A null source is refused; the effect is a fresh one.
    CGameEffect orphan(static_cast<CGameEffect*>(nullptr));
    EXPECT_EQ(orphan.m_nID, 0u);
    EXPECT_EQ(orphan.GetNumIntegers(), 8);
}

TEST_F(GameEffectTest, CopyKeepsAnIdItHasAndDeepCopiesTheLinks) {
    CGameEffect source(1);
    source.m_nType = 40;
    source.SetNumIntegers(3);
    source.SetInteger(2, 9);
    source.SetFloat(1, 2.5f);
    source.SetString(5, CQelString("tag"));
    source.SetObjectID(0, 33);
    source.m_bSkipOnLoad = 1;
    CGameEffect* child = new CGameEffect(0);
    child->m_nType = 36;
    child->SetInteger(1, 4);
    source.SetLinked(child, nullptr);

    CGameEffect full(0);
    // With 0 as the second argument the parameters and links are copied too. The target's id was
    // 0, so it takes the source's, while the skip flag stays behind.
    full.CopyEffect(&source, 0);
    EXPECT_EQ(full.m_nID, source.m_nID);
    EXPECT_EQ(full.m_nType, 40);
    EXPECT_EQ(Integers(full), (std::vector<int32_t>{0, 0, 9}));
    EXPECT_EQ(full.GetFloat(1), 2.5f);
    EXPECT_STREQ(full.GetString(5).CStr(), "tag");
    EXPECT_EQ(full.GetObjectID(0), 33u);
    EXPECT_EQ(full.m_bSkipOnLoad, 0);
    ASSERT_NE(full.GetLinkedEffect(0), nullptr);
    // A different pointer with equal contents shows that the child was duplicated, not shared
    // between the two parents.
    EXPECT_NE(full.GetLinkedEffect(0), child);
    EXPECT_EQ(full.GetLinkedEffect(0)->m_nType, 36);
    EXPECT_EQ(full.GetLinkedEffect(0)->GetInteger(1), 4);
    EXPECT_EQ(full.GetLinkedEffect(1), nullptr);

    CGameEffect header(0);
    // A target that already has an id keeps it, so 5 survives the copy below.
    header.m_nID = 5;
    header.SetFloat(1, 7.0f);
    // With 1 as the second argument the parameter values stay out of the copy. The integers are
    // still resized to the source's three and read 0, while float 1 keeps the target's own 7.0.
    header.CopyEffect(&source, 1);
    EXPECT_EQ(header.m_nID, 5u);
    EXPECT_EQ(Integers(header), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(header.GetFloat(1), 7.0f);
    EXPECT_STREQ(header.GetString(5).CStr(), "");

    header.CopyEffect(nullptr, 0);  // nothing happens
    // The type 40 is left over from the header copy above, so the null source neither changed nor
    // reset it.
    EXPECT_EQ(header.m_nType, 40);
}

TEST_F(GameEffectTest, LinkingStampsChildrenAndGrandchildrenGetTheChildsOldValues) {
    CGameEffect parent(0);
    parent.m_nID = 100;
    parent.m_nSubType = CGameEffect::DURATION_TYPE_TEMPORARY | 16;
    parent.m_fDuration = 10.0f;
    parent.SetExpiryTime(2, 500);
    parent.m_nSpellId = 3;
    CGameEffect* child = new CGameEffect(0);
    child->m_nID = 50;
    child->m_nSubType = CGameEffect::DURATION_TYPE_PERMANENT;
    child->m_fDuration = 2.0f;
    child->m_nSpellId = 9;
    CGameEffect* grandchild = new CGameEffect(0);
    // Linking stamps the linked effect at once, which is why the grandchild already carries the
    // child's id 50.
    child->SetLinked(nullptr, grandchild);
    EXPECT_EQ(grandchild->m_nID, 50u);
    // With the id set to 1, a 50 found later proves that linking the child to the parent stamped
    // the grandchild a second time.
    grandchild->m_nID = 1;  // changed after the child's own link

    // The child's own id, duration, expiry and spell are overwritten by the parent's, and its
    // permanent duration becomes temporary.
    parent.SetLinked(child, nullptr);
    EXPECT_EQ(child->m_nID, 100u);
    EXPECT_EQ(child->m_fDuration, 10.0f);
    EXPECT_EQ(child->GetDurationType(), CGameEffect::DURATION_TYPE_TEMPORARY);
    EXPECT_EQ(child->GetSubType(), 16);
    EXPECT_EQ(child->m_nSpellId, 3);
    EXPECT_EQ(child->m_nExpiryCalendarDay, 2u);
    EXPECT_EQ(child->m_nExpiryTimeOfDay, 500u);
    // The child stamps the grandchild before it is stamped itself.
    EXPECT_EQ(grandchild->m_nID, 50u);
    EXPECT_EQ(grandchild->m_fDuration, 2.0f);
    EXPECT_EQ(grandchild->GetDurationType(), CGameEffect::DURATION_TYPE_PERMANENT);
    EXPECT_EQ(grandchild->m_nSpellId, 9);
    // The kind is the exception to the old values: the child had none before this link, so the 16
    // comes from the parent.
    EXPECT_EQ(grandchild->GetSubType(), 16);

    // A kind of 0 leaves the child's kind alone.
    CGameEffect plain(0);
    CGameEffect* marked = new CGameEffect(0);
    marked->SetSubType(8);
    plain.SetLinked(marked, nullptr);
    EXPECT_EQ(marked->GetSubType(), 8);
}

TEST_F(GameEffectTest, EveryFieldRoundTripsThroughGff) {
    CGameEffect saved(1);
    saved.m_nType = 27;
    saved.m_nSubType = CGameEffect::DURATION_TYPE_TEMPORARY | 24;
    saved.m_fDuration = 12.5f;
    saved.SetExpiryTime(7, 86399999);
    saved.m_oidCreator = 0x1234;
    saved.m_nSpellId = -1;
    saved.m_bSkipOnLoad = 1;
    // Ten is more than the default eight, so the loaded effect must take its size from the saved
    // count.
    saved.SetNumIntegers(10);
    for (int i = 0; i < 10; ++i) {
        // The values run from -7 at index 0 to 74 at index 9, which covers both signs.
        saved.SetInteger(i, i * i - 7);
    }
    for (int i = 0; i < 4; ++i) {
        // Multiples of 0.25 are exact in binary, so the loaded floats can be compared without a
        // tolerance.
        saved.SetFloat(i, 0.25f * i);
        saved.SetObjectID(i, 100 + i);
    }
    for (int i = 0; i < 6; ++i) {
        // String i has i letters, so a swapped slot would show, and index 0 covers the empty
        // string.
        saved.SetString(i, CQelString(std::string(i, 'a').c_str()));
    }
    std::unique_ptr<CGameEffect> back =
        Load([&](CResGFF& gff, CResStruct& top) { saved.SaveGameEffect(&gff, &top); });
    EXPECT_EQ(back->m_nID, saved.m_nID);
    EXPECT_EQ(back->m_nType, 27);
    EXPECT_EQ(back->m_nSubType, saved.m_nSubType);
    EXPECT_EQ(back->m_fDuration, 12.5f);
    EXPECT_EQ(back->m_nExpiryCalendarDay, 7u);
    EXPECT_EQ(back->m_nExpiryTimeOfDay, 86399999u);
    EXPECT_EQ(back->m_oidCreator, 0x1234u);
    EXPECT_EQ(back->m_nSpellId, -1);
    EXPECT_EQ(back->m_bExpose, 1);
    EXPECT_EQ(back->m_bSkipOnLoad, 1);
    EXPECT_EQ(Integers(*back), Integers(saved));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back->GetFloat(i), saved.GetFloat(i));
        EXPECT_EQ(back->GetObjectID(i), saved.GetObjectID(i));
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(back->GetString(i).CStr(), saved.GetString(i).CStr());
    }

    // No integers: no "IntList", and none come back.
    CGameEffect none(0);
    none.SetNumIntegers(0);
    EXPECT_EQ(Load([&](CResGFF& gff, CResStruct& top) { none.SaveGameEffect(&gff, &top); })->GetNumIntegers(), 0);
}

// Saved integer lists, from older layouts and from hostile files.
TEST_F(GameEffectTest, SavedIntegerListsLoadWithinTheirBounds) {
    struct Case {
        const char* name;
        uint16_t type;
        bool hasCount;
        int32_t count;
        std::vector<int32_t> list;
        std::vector<int32_t> expect;
    };
    std::vector<int32_t> twenty;
    for (int i = 1; i <= 20; ++i) {
        twenty.push_back(i);
    }
    // The older layout has 20 integers. Widening keeps the first fourteen, puts a 0 at index 14
    // and moves the last six up by one, so the 15 goes from index 14 to 15.
    std::vector<int32_t> widened = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15, 16, 17, 18, 19, 20};
    std::vector<int32_t> huge(CGameEffect::kMaxIntegers, 0);
    huge[0] = 5;
    huge[1] = 6;
    std::vector<int32_t> zeros21(21, 0);
    // Widening places the last six integers at indices 15 to 20. With three stored, they fill 15,
    // 16 and 17, and everything before them reads 0.
    std::vector<int32_t> shortDamage(21, 0);
    shortDamage[15] = 1;
    shortDamage[16] = 2;
    shortDamage[17] = 3;
    // The count says 20 but one value is stored: the 7 stays at index 0 and the rest read 0.
    std::vector<int32_t> missingDamage(21, 0);
    missingDamage[0] = 7;
    // The clamped count decides the length: surplus list values are dropped and absent ones read
    // 0. Type 38 always ends with at least 21 integers here, even for a negative count, where type
    // 5 ends with none. A count of 21 is left as it is, so the extra 0 is not inserted twice.
    const Case cases[] = {
        {"older damage layout widens to 21", 38, true, 20, twenty, widened},
        {"list longer than the count", 5, true, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3}},
        {"list shorter than the count", 5, true, 4, {1, 2}, {1, 2, 0, 0}},
        {"negative count", 5, true, -5, {1, 2}, {}},
        {"huge count is cut", 5, true, 0x7FFFFFFF, {5, 6}, huge},
        {"missing count reads no list", 5, false, 0, {1, 2}, {}},
        {"damage with fewer than six integers", 38, true, 3, {1, 2, 3}, shortDamage},
        {"damage with stored values missing", 38, true, 20, {7}, missingDamage},
        {"damage with a negative count", 38, true, -1, {1, 2, 3}, zeros21},
        {"damage in the current layout", 38, true, 21, widened, widened},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CGameEffect> effect = Load([&](CResGFF& gff, CResStruct& top) {
            WriteEffectStruct(gff, top, c.type, c.hasCount ? &c.count : nullptr, c.list);
        });
        EXPECT_EQ(Integers(*effect), c.expect) << c.name;
    }
}

TEST_F(GameEffectTest, ParameterListsReadAtMostTheirSizeAndMissingOnesReadTheirDefault) {
    const int32_t count = 1;
    std::unique_ptr<CGameEffect> longFloats =
        Load([&](CResGFF& gff, CResStruct& top) { WriteEffectStruct(gff, top, 5, &count, {1}, 10); });
    // Ten floats are stored, but the fourth, 1.5 + 3, is the last one kept; index 4 reads neutral.
    EXPECT_EQ(longFloats->GetFloat(3), 4.5f);
    EXPECT_EQ(longFloats->GetFloat(4), 0.0f);
    std::unique_ptr<CGameEffect> noFloats =
        Load([&](CResGFF& gff, CResStruct& top) { WriteEffectStruct(gff, top, 5, &count, {1}, 0); });
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(noFloats->GetFloat(i), 0.0f);
        // This 0 differs from a new effect, whose object ids start as kNoObject.
        EXPECT_EQ(noFloats->GetObjectID(i), 0u) << "no object list: each object reads 0";
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(noFloats->GetString(i).CStr(), "");
    }
}

TEST_F(GameEffectTest, ScriptTypesFollowTheTypeAndTheSetState) {
    struct Case {
        uint16_t type;
        int32_t state;
        int expect;
    };
    // Each row is type, state and expected constant. The state goes into integer 0 and is varied
    // for type 8, where 1 gives 24 and 6 gives 30, while 7, 17, 20 and -1 have no constant and
    // give 0.
    const Case cases[] = {{2, 0, 1},   {1, 0, 36},   {38, 0, 0},  {104, 0, 78}, {117, 0, 0}, {0, 0, 0},
                          {8, 1, 24},  {8, 6, 30},   {8, 7, 0},   {8, 16, 79},  {8, 17, 0},  {8, 19, 81},
                          {8, 20, 0},  {8, -1, 0},   {30, 0, 75}, {82, 0, 61}};
    for (const Case& c : cases) {
        CGameEffect effect(0);
        effect.m_nType = c.type;
        effect.SetInteger(0, c.state);
        EXPECT_EQ(effect.GetEffectTypeScriptConstant(), c.expect) << c.type << "/" << c.state;
    }
}

}  // namespace
