#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelLocString.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

// A copy of one looping visual effect as a client was last told of it.
struct CLastUpdateVisualEffect {
    uint16_t m_nId = 0;
    uint64_t m_oidTarget = 0x7F000000;
    uint8_t m_nBodyPart = 0;
};

// What one player's client was last told about one game object: the values
// as sent, never references to the live object, so that the next comparison
// sees every change made in between. A field marked unset has no value until
// it is first stored; its flag in m_nUnset makes every comparison against it
// report a change. Owned by its player; owns its strings, effect copies and
// trap-detector array.
class CLastUpdateObject {
public:
    // Bits of m_nUnset: one per group of fields without a value yet.
    enum Unset : uint32_t {
        UNSET_KIND = 0x1,
        UNSET_AREA = 0x2,
        UNSET_PATH_ID = 0x4,
        UNSET_AI = 0x8,
        UNSET_LOCK_TARGET = 0x10,
        UNSET_ATTACK_TARGET = 0x20,
        UNSET_PORTRAIT_ID = 0x40,
        UNSET_RATES = 0x80,
        UNSET_ASSOCIATE = 0x100,
        UNSET_DAMAGE_LEVEL = 0x200,
        UNSET_HIT_POINTS = 0x400,
        UNSET_PARTY = 0x800,
        UNSET_TRAP = 0x1000,
        UNSET_REPUTATION = 0x2000,
        UNSET_PERCEPTION = 0x4000,
        UNSET_CHARACTER = 0x8000,
        UNSET_PSI = 0x10000,
        UNSET_DELETE = 0x20000,
        // The own creature's panel values ('I').
        UNSET_GUI_ABILITIES = 0x40000,
        UNSET_GUI_SKILLS = 0x80000,
        UNSET_GUI_PORTRAIT = 0x100000,
        UNSET_GUI_HIT_POINTS = 0x200000,
        UNSET_GUI_PSI = 0x400000,
        UNSET_ALL = 0x7FFFFF
    };

    // The object's values at creation: a creature's appearance is read by
    // the caller; every other value takes its initial state.
    explicit CLastUpdateObject(uint64_t id = 0x7F000000);
    virtual ~CLastUpdateObject();
    CLastUpdateObject(const CLastUpdateObject&) = delete;
    CLastUpdateObject& operator=(const CLastUpdateObject&) = delete;

    void ClearVisualEffects();
    int IsUnset(uint32_t bits) const { return (m_nUnset & bits) != 0; }
    void MarkSet(uint32_t bits) { m_nUnset &= ~bits; }

    uint64_t m_oidAppearanceItems[4];  // off hand, main hand, armour, head
    uint16_t m_nAppearanceType = 0;
    // Phenotype, gender, skin colour, hair colour, first and second tattoo
    // colour, head, appearance bytes 9 and 10.
    uint8_t m_nAppearance[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t m_bUseBackupHead = 0;
    uint8_t m_nDuplicatingHead = 0;
    uint8_t m_nObjectType = 0;
    uint16_t m_nSoundSet = 0;
    uint64_t m_nId;
    Vector m_vPosition;
    uint64_t m_oidArea = 0x7F000000;
    Vector m_vOrientation;
    int32_t m_nAnimation = 10001;
    float m_fAnimationSpeed = 1.0f;
    Vector m_vPathEnd;
    uint8_t m_nClientPathId = 0;
    uint16_t m_nAIStateMask = 0;
    uint8_t m_nAIActionState = 0;
    uint16_t m_nActivityFlags = 0;
    int32_t m_bCombatState = 0;
    uint8_t m_nStealthMode = 0;
    uint64_t m_oidAITarget = 0x7F000000;
    uint64_t m_oidLockOrientation = 0x7F000000;
    uint64_t m_oidAttackTarget = 0x7F000000;
    CResRef m_cPortrait;
    uint16_t m_nPortraitId = 0;
    CQelLocString m_sFirstName;
    CQelLocString m_sLastName;
    float m_fWalkRate = 0.0f;
    float m_fRunRate = 0.0f;
    CQelArrayList<CLastUpdateVisualEffect*> m_lVisualEffects;  // owned copies
    uint8_t m_nAssociateState = 0;
    uint8_t m_nDamageLevel = 0;
    int16_t m_nCurrentHitPoints = 0;
    int16_t m_nBaseHitPoints = 0;
    int16_t m_nTemporaryHitPoints = 0;
    int16_t m_nMaxHitPoints = 0;
    int32_t m_bPartyFlag = 0;
    int32_t m_bFactionLeader = 0;
    int32_t m_bSingletonParty = 0;
    int32_t m_bInvitedToParty = 0;
    CQelArrayList<uint64_t> m_lTrapDetectors;
    int32_t m_bTrapFlag = 0;
    int32_t m_bTrapFlagged = 0;
    int32_t m_nTriggerFaction = 0;
    int32_t m_bLocked = 0;
    int32_t m_bPlot = 0;
    uint8_t m_nAIReputation = 0;
    int32_t m_bSeen = 0;
    int32_t m_bHeard = 0;
    int32_t m_nPerceptionThird = 0;
    uint16_t m_nRace = 0;
    CQelString m_sSubRace;
    uint8_t m_nSubRaceIndex = 0;
    uint8_t m_nGender = 0;
    uint8_t m_nClasses[2] = {0xFF, 0xFF};
    uint8_t m_nClassLevels[2] = {0xFF, 0xFF};
    int16_t m_nGoodEvil = 0;
    int16_t m_nBaseCompanionAlignment = 0;
    int32_t m_nCurrentForm = 0;
    CQelString m_sTag;
    int32_t m_bDeadSelectable = 0;
    int32_t m_bPlayerCharacter = 0;
    int16_t m_nCurrentPsiPoints = 0;
    int16_t m_nBasePsiPoints = 0;
    int16_t m_nTemporaryPsiPoints = 0;
    int16_t m_nMaxPsiPoints = 0;
    int32_t m_bDeleteNoFade = 0;
    int32_t m_bKeepCorpse = 0;
    int32_t m_nFadeOutTime = 0;
    // What the own creature's panels were last sent ('I'), kept apart from
    // the values above, which the update record 'U' compares in other ways.
    uint8_t m_nGuiBaseAbilities[6] = {0, 0, 0, 0, 0, 0};
    uint8_t m_nGuiAbilities[6] = {0, 0, 0, 0, 0, 0};
    int8_t m_nGuiBaseSkillRanks[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int8_t m_nGuiSkillRanks[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint16_t m_nGuiPortraitId = 0;
    CResRef m_cGuiPortrait;
    int16_t m_nGuiHitPoints[4] = {0, 0, 0, 0};  // base, current, temporary, maximum
    int16_t m_nGuiPsiPoints[4] = {0, 0, 0, 0};  // base, current + temporary, temporary, maximum
    uint32_t m_nUnset = UNSET_ALL;
};

// What one player's party bar last showed of one party member. Owned by its
// player; a record not touched in a pass of the party section is dropped.
class CLastUpdatePartyObject {
public:
    explicit CLastUpdatePartyObject(uint64_t id = 0x7F000000) : m_nId(id) {}
    virtual ~CLastUpdatePartyObject() = default;

    CResRef m_cPortrait;
    uint16_t m_nPortraitId = 0;
    int32_t m_bTouched = 1;
    uint64_t m_nId;
    uint16_t m_nAIStateMask = 0;
    uint8_t m_nAIActionState = 0;
    uint16_t m_nActivityFlags = 0;
    uint64_t m_oidAITarget = 0;
    int16_t m_nCurrentHitPoints = 0;
    int16_t m_nBaseHitPoints = 0;
    int16_t m_nTemporaryHitPoints = 0;
    int16_t m_nMaxHitPoints = 0;
    uint8_t m_nAIReputation = 0;
    int32_t m_bCombatState = 0;
    uint8_t m_nStealthMode = 0;
    uint64_t m_oidArea = 0;
    Vector m_vPosition{0.0f, 0.0f, 0.0f};
    // Player controlled, AI flag 6, singleton party, faction leader, invited
    // to party, and two creature flags that no creature sets.
    int32_t m_nPartyStatus[7] = {0, 0, 0, 0, 0, 0, 0};
    int16_t m_nCurrentPsiPoints = 0;
    int16_t m_nBasePsiPoints = 0;
    int16_t m_nTemporaryPsiPoints = 0;
    int16_t m_nMaxPsiPoints = 0;
};
