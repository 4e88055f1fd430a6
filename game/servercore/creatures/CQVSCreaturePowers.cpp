// Power use: the range and save DC of a creature's powers, paying for them,
// queueing a cast and running it over frames (conjure, cast with the impact,
// catch), and the feat, skill and power requests the players' commands make.
#include <cmath>
#include <cstdint>

#include "CGameEffect.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSItemServices.h"
#include "CQVSkill.h"
#include "CQVFeat.h"
#include "CQVItemProperty.h"
#include "CQVPartyTable.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSObjectActionNode.h"
#include "CQVSObjectCast.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVVisibilityNode.h"
#include "CServerQelAppInternal.h"

namespace {

using objactions::Params;

constexpr uint64_t kCreaturePowersNone = CGameObject::INVALID_OBJECT_ID;
constexpr uint32_t kCreaturePowersActionCheckMoveToObjectRadius = 17;
constexpr uint32_t kCreaturePowersActionCheckMoveToPointRadius = 18;
constexpr uint32_t kCreaturePowersActionFaceObject = 19;
constexpr uint32_t kActionCastSpell = 15;
constexpr uint32_t kCreaturePowersActionFacePoint = 49;
// Class 255 stands for no class: AddCastSpellActions then skips its test for uses left, and
// AIActionCastSpell takes no payment. Item casts pass it to the impact, since they are paid for
// with the item's own uses.
constexpr uint8_t kClassNone = 255;
constexpr uint8_t kClassInnate = 254;
// These two bits share one cast parameter with the projectile path, which takes the low byte. Path
// 4 on a fake cast is stored as 0x80000004, and AIActionCastSpell splits it again with the same
// masks.
constexpr uint32_t kFlagFake = 0x80000000u;
constexpr uint32_t kFlagAttackDelivered = 0x40000000u;
constexpr uint16_t kEffectEntangle = 18;
constexpr uint32_t kMessageCasting = 111303;
constexpr uint32_t kMessageMovingToCast = 42477;
constexpr int kFeedbackSkillUnusable = 0;
constexpr int kFeedbackEntangled = 65;
constexpr int kFeedbackHostileSkillOnFriend = 187;
constexpr uint8_t kItemTypeLauncher = 48;

// Parameter slots of the cast action.
enum CastParam {
    // The order must match the order in which AddCastSpellActions pushes its values, because the
    // handler reads them by slot. The first twelve slots are filled when the action is queued;
    // kCpElapsed is added by the handler on its first frame, so its value is also the smallest
    // parameter count the handler accepts.
    kCpPower, kCpClass, kCpLevel, kCpMetamagic, kCpSpontaneous, kCpTarget, kCpX, kCpY, kCpZ, kCpFlags,
    kCpFeat, kCpInnate, kCpElapsed
};

CQVSCreature* CreaturePowersAsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Gives null while the rules or their spell array are not loaded, so callers have to test the
// result before reading a field.
const CQVSpell* CreaturePowersPower(int32_t id) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(id)
                                                                      : nullptr;
}

// A dying party member counts as fallen even though GetDead may still be false. The handlers use
// this test for the acting creature as well as for its target.
bool CreaturePowersFallen(CQVSCreature* c) {
    return c->GetDead() || c->IsDyingPartyMember();
}

// Sends the message for party members alone, and does nothing when the client has not installed
// the callback.
void CombatMessage(CQVSCreature* c, uint32_t message) {
    if (c->m_bPartyMember && g_cCreatureClientCalls.SetPartyCombatMessage != nullptr) {
        g_cCreatureClientCalls.SetPartyCombatMessage(c->m_idSelf, message);
    }
}

// Slot of the "Ranges" distances the rules keep for a range letter; -1 none.
int RangeSlot(char letter) {
    // P and T share slot 1, and slot 0 is never returned. The match is case sensitive, so a
    // lowercase letter ends at -1.
    switch (letter) {
        case 'P':
        case 'T': return 1;
        case 'S': return 2;
        case 'M': return 3;
        case 'L': return 4;
        case 'W': return 5;  // row 19
        default: return -1;
    }
}

int ConjureAnimation(uint16_t kind) {
    switch (kind) {
        case 2: return 10016;
        case 3: return 11000;
        case 7: return 10162;
        default: return 10015;
    }
}

// -1: no animation.
int CastAnimation(uint16_t kind) {
    // Kinds 8 and 9 leave the creature in the animation it already plays, while an unlisted kind
    // still gets 10061. The caller must therefore test for a negative result before setting the
    // animation.
    switch (kind) {
        case 1: return 10017;
        case 2: return 10018;
        case 3: return 10019;
        case 4: return 10020;
        case 8:
        case 9: return -1;
        case 10: return 10414;
        case 11: return 10415;
        case 12: return 279;
        default: return 10061;
    }
}

// Wraps the member function as a plain function so that InstallPowers can put it in the
// area-of-effect call table. An object that is not a creature gets a save DC of 0.
int32_t SpellSaveDC(CQVSObject* object, uint32_t powerId) {
    CQVSCreature* c = CreaturePowersAsCreature(object);
    return c != nullptr ? c->CalculateSpellSaveDC(static_cast<int32_t>(powerId)) : 0;
}

}  // namespace

// Adds the caster's personal space to the table distance, and the target's too when the target is
// a creature, taking 0.1 off each. With a table distance of 10 and spaces of 0.6 and 0.5 the
// result is 10 + 0.5 + 0.4 = 10.9. An unknown letter or missing rules gives 0, which makes any
// distance above 0 count as too far.
float CQVSCreature::ComputeSpellRange(char rangeLetter, uint64_t target) {
    const int slot = RangeSlot(rangeLetter);
    if (slot < 0 || g_pRules == nullptr) {
        return 0.0f;
    }
    float range = g_pRules->m_fPrimaryRanges[slot] + PersonalSpace() - 0.1f;
    if (CQVSCreature* other = CreaturePowersAsCreature(LookUpServerObject(target))) {
        range += other->PersonalSpace() - 0.1f;
    }
    return range;
}

// Swaps a grenade's power for its launcher form when an item of the launcher type is in slot 0x100
// or 0x80. The two tables are read in parallel and must keep the same length and order: 87 becomes
// 246 and 186 becomes 255. Ids outside the table come back unchanged. GetItemPowerId calls this on
// each lookup, so the answer follows what the creature wears at that moment.
int32_t CQVSCreature::ConvertGrenadeSpellID(int32_t powerId) {
    static const int32_t kFrom[] = {87, 88, 89, 90, 91, 92, 93, 94, 95, 186, 187};
    static const int32_t kTo[] = {246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256};
    bool launcher = false;
    for (uint32_t slot : {0x100u, 0x80u}) {
        CQVSObject* object = m_pInventory != nullptr ? LookUpServerObject(m_pInventory->GetItemInSlot(slot)) : nullptr;
        CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr;
        const CQVBaseItem* base = item != nullptr && g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr
                                      ? g_pRules->m_pBaseItemArray->GetBaseItem(item->m_nBaseItem)
                                      : nullptr;
        launcher = launcher || (base != nullptr && base->m_nItemType == kItemTypeLauncher);
    }
    if (!launcher) {
        return powerId;
    }
    for (size_t i = 0; i < sizeof(kFrom) / sizeof(kFrom[0]); ++i) {
        if (kFrom[i] == powerId) {
            return kTo[i];
        }
    }
    return powerId;
}

// Sums the level, both modifiers and a base of 5, or 10 for powers 159 to 161, then adds one feat
// bonus. Level 8 with modifiers 3 and 2 and feat 89 gives 8 + 3 + 2 + 5 + 3 = 21.
int CQVSCreature::CalculateSpellSaveDC(int32_t powerId) {
    const CQVSCreatureStats* stats = m_pStats;
    int dc = stats->GetLevel(1) + stats->m_nCharismaModifier + stats->m_nWisdomModifier;
    dc += powerId == 159 || powerId == 160 || powerId == 161 ? 10 : 5;
    // The highest feat is tested first and the bonuses do not stack: a creature with feats 88, 89
    // and 90 gets 4, not 9.
    if (stats->HasFeat(90)) {
        dc += 4;
    } else if (stats->HasFeat(89)) {
        dc += 3;
    } else if (stats->HasFeat(88)) {
        dc += 2;
    }
    return dc;
}

int CQVSCreature::DecrementSpellReadyCount(int32_t powerId, uint8_t classIndex, uint8_t, uint8_t,
                                           uint8_t innateKey) {
    // A cast that is already paid for answers success without paying again. AIActionCastSpell sets
    // this mark after payment and clears it when the cast ends.
    if (m_nPowerProgress) {
        return 1;
    }
    if (classIndex == kClassInnate) {
        m_pStats->SetSpellLikeAbilityReady(static_cast<uint32_t>(powerId), 0, innateKey);
        return 1;
    }
    return m_pStats->UnReadySpell(static_cast<uint32_t>(powerId));
}

void CQVSCreature::RemoveSpellActionFromRound() {
    if (m_pcCombatRound != nullptr && m_pcCombatRound->GetSpellActionPending()) {
        m_pcCombatRound->RemoveSpellAction();
    }
}

// Works in two passes. With direct at 0 it just stores the request on the combat round; later
// RunRoundSpellAction calls it again with direct at 1, and that pass checks the power, target and
// area and queues the real actions. An answer of 1 from the first pass therefore means that the
// request was stored, not that the cast is possible.
int CQVSCreature::AddCastSpellActions(uint32_t powerId, uint8_t classIndex, uint8_t levelByte,
                                      uint8_t metamagicByte, int spontaneous, const Vector& targetLocation,
                                      uint64_t target, int roundValue, int areaTarget, int addToFront,
                                      int fakeCast, int projectilePath, int attackDelivered, int featId,
                                      uint8_t innateKey, int direct) {
    if (!direct) {
        if (m_pcCombatRound == nullptr) {
            return 0;
        }
        // The request is kept whole: the class, level, metamagic and innate
        // key bytes, the spontaneous flag and the round value; the flags; the
        // path, the feat and the add-to-front choice.
        const int32_t values[3] = {static_cast<int32_t>(classIndex | (levelByte << 8) | (metamagicByte << 16) |
                                                        (static_cast<uint32_t>(innateKey) << 24)),
                                   spontaneous, roundValue};
        // Bit 1 marks an area target, bit 2 a fake cast and bit 4 an attack delivered with the
        // cast. RunRoundSpellAction tests the same three bits.
        const int32_t flags = (areaTarget ? 1 : 0) | (fakeCast ? 2 : 0) | (attackDelivered ? 4 : 0);
        const int32_t extras[5] = {projectilePath, featId, addToFront, 0, 0};
        m_pcCombatRound->AddQVSpellAction(static_cast<int32_t>(powerId), values, flags, targetLocation, target,
                                          extras, 0);
        if (!m_bCombatState && !m_pcCombatRound->GetActionPending()) {
            ActionManager(4);
        }
        QueueCombatAction(false);
        return 1;
    }
    // Both records are cleared before the checks, so a request that is refused further down leaves
    // no target from an earlier cast behind.
    m_oidAttemptedSpellTarget = kCreaturePowersNone;
    m_oidSpellTarget = kCreaturePowersNone;
    // This only tests that a use is left; the use is taken in AIActionCastSpell once conjuring is
    // over. Spontaneous casts, fake casts and casts without a class skip the test. For innate
    // powers a caster level of 0xFF means that the creature does not have the power.
    if (!spontaneous && !fakeCast && classIndex != kClassNone) {
        const int usable = classIndex == kClassInnate
                               ? m_pStats->GetSpellLikeAbilityCasterLevel(powerId) != 0xFF
                               : m_pStats->GetSpellUsesLeft(powerId, classIndex, levelByte, metamagicByte) != 0;
        if (!usable) {
            return 0;
        }
    }
    CQVSObject* targetObject = target != kCreaturePowersNone ? LookUpServerObject(target) : nullptr;
    // A creature outside the party can target another creature only if it is on its visible list,
    // its sanctuary field is not 1, and it is either not invisible or has been seen. Party
    // members, casts on oneself and fake casts skip this.
    if (!fakeCast && target != m_idSelf && !m_bPartyMember &&
        CreaturePowersAsCreature(targetObject) != nullptr) {
        CQVVisibilityNode* seen = GetVisibleListElement(target);
        if (seen == nullptr || ((seen->m_nFlags & CQVVisibilityNode::kSanctuaryMask) >> 2) == 1 ||
            ((seen->m_nFlags & CQVVisibilityNode::kInvisible) && !seen->GetSeen())) {
            return 0;
        }
    }
    Vector point = targetLocation;
    if (target != kCreaturePowersNone) {
        // The target must still exist, have an object type of 5 or more and stand in the caster's
        // area. Its position then replaces the location that was passed in, so the location
        // matters only for casts without a target object.
        if (targetObject == nullptr || targetObject->m_nObjectType < 5 || targetObject->GetArea() != GetArea()) {
            return 0;
        }
        point = targetObject->m_vPosition;
    }
    const CQVSpell* power = CreaturePowersPower(static_cast<int32_t>(powerId));
    CQVSArea* area = GetArea();
    if (power == nullptr || area == nullptr || !m_bCommandable) {
        return 0;
    }
    const char letter = power->m_sRange.CStr()[0];
    const float range = ComputeSpellRange(letter, target);
    // The path is cut to 8 bits so that a larger or negative value cannot spill into the two flag
    // bits at the top.
    const uint32_t flags = (fakeCast ? kFlagFake : 0u) | (attackDelivered ? kFlagAttackDelivered : 0u) |
                           static_cast<uint8_t>(projectilePath);

    // The pushes follow the CastParam slots one for one. Adding or moving a value here means
    // changing the enum and the reads in AIActionCastSpell as well.
    Params cast;
    cast.Int(static_cast<int32_t>(powerId));
    cast.Int(classIndex);
    cast.Int(levelByte);
    cast.Int(metamagicByte);
    cast.Int(spontaneous);
    cast.Object(target);
    cast.Float(point.x);
    cast.Float(point.y);
    cast.Float(point.z);
    cast.Int(static_cast<int32_t>(flags));
    cast.Int(featId);
    cast.Int(innateKey);
    // Queues the cast at the chosen end, then reads back the group id of the node that landed
    // there. With kNewGroup the id is not known beforehand, and the other steps need it to join
    // the same group.
    auto castTo = [&](uint16_t group) -> uint16_t {
        if (addToFront) {
            objactions::Front(this, kActionCastSpell, group, cast);
        } else {
            objactions::Back(this, kActionCastSpell, group, cast);
        }
        return static_cast<uint16_t>(addToFront ? m_lQueuedActions.GetAtPos(m_lQueuedActions.GetHeadPos())->m_nGroupActionId
                                                : m_lQueuedActions.GetAtPos(m_lQueuedActions.GetTailPos())->m_nGroupActionId);
    };
    auto attemptedTarget = [&]() {
        m_oidAttemptedSpellTarget = areaTarget ? area->m_idSelf : target;
        return 1;
    };
    // A cast delivered with an attack is queued alone, without moving, checking the range or
    // turning first.
    if (attackDelivered == 1) {
        castTo(objactions::kNewGroup);
        return attemptedTarget();
    }
    Params face;
    if (target != kCreaturePowersNone) {
        face.Object(target);
    } else {
        face.Float(point.x);
        face.Float(point.y);
        face.Float(point.z);
    }
    // The range check takes one of two layouts: object, 1, range, range for a target, or area, x,
    // y, z, range, range for a point. The layout has to agree with the check type chosen below.
    Params check;
    check.Object(target != kCreaturePowersNone ? target : area->m_idSelf);
    if (target == kCreaturePowersNone) {
        check.Float(point.x);
        check.Float(point.y);
        check.Float(point.z);
    } else {
        check.Int(1);
    }
    check.Float(range);
    check.Float(range);
    // Squared distances are compared, which saves a square root. With a range of 10.9 the limit is
    // 118.81, so a target 11 away, at 121, counts as far.
    const Vector apart = m_vPosition - point;
    const float distance2 = dot(apart, apart);
    const bool far = distance2 > range * range;
    const uint32_t faceType =
        target != kCreaturePowersNone ? kCreaturePowersActionFaceObject : kCreaturePowersActionFacePoint;
    const uint32_t checkType = target != kCreaturePowersNone ? kCreaturePowersActionCheckMoveToObjectRadius
                                                             : kCreaturePowersActionCheckMoveToPointRadius;
    // Each insertion goes before the previous one, so the chain is built backwards: cast, face,
    // check, then the move. It runs as move, check, face, cast. Changing the order of these calls
    // changes the order in which the creature acts.
    if (addToFront) {
        const uint16_t group = castTo(objactions::kNewGroup);
        objactions::Front(this, faceType, group, face);
        objactions::Front(this, checkType, group, check);
        if (far) {
            AddMoveToPointActionToFront(group, point, area->m_idSelf, target, 1, range, 0.0f);
            // The limit is a squared distance, so the message appears only when the caster is more
            // than 0.5 away from the point.
            if (distance2 > 0.25f) {
                CombatMessage(this, kMessageMovingToCast);
            }
        }
        return attemptedTarget();
    }
    // At the back of the queue the steps are added in running order. Whichever comes first, the
    // move when far or the facing when near, opens the new group, and its id is read from the tail
    // for the steps that follow. The range check is added here only when there is a move to check.
    uint16_t group = objactions::kNewGroup;
    if (far) {
        AddMoveToPointAction(group, point, area->m_idSelf, target, 1, range, 0.0f);
        group = m_lQueuedActions.GetAtPos(m_lQueuedActions.GetTailPos())->m_nGroupActionId;
        objactions::Back(this, checkType, group, check);
    }
    objactions::Back(this, faceType, group, face);
    group = m_lQueuedActions.GetAtPos(m_lQueuedActions.GetTailPos())->m_nGroupActionId;
    objactions::Back(this, kActionCastSpell, group, cast);
    return attemptedTarget();
}

// Unpacks a request stored by AddCastSpellActions and calls it again with direct at 1, so that it
// is carried out rather than stored a second time. It also passes 1 for add-to-front, which puts
// the cast chain ahead of whatever the creature has queued.
void CQVSCreature::RunRoundSpellAction(const CQVSCombatRoundAction* action) {
    const uint32_t packed = static_cast<uint32_t>(action->m_nPowerValues[0]);
    const Vector location(action->m_vPowerTarget[0], action->m_vPowerTarget[1], action->m_vPowerTarget[2]);
    const int32_t flags = action->m_bPowerFlag;
    AddCastSpellActions(static_cast<uint32_t>(action->m_nPowerId), static_cast<uint8_t>(packed),
                        static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16),
                        action->m_nPowerValues[1], location, action->m_oidPowerTarget, action->m_nPowerValues[2],
                        flags & 1, 1, (flags & 2) ? 1 : 0, action->m_nPowerExtras[0], (flags & 4) ? 1 : 0,
                        action->m_nPowerExtras[1], static_cast<uint8_t>(packed >> 24), 1);
}

// Runs once a frame for as long as it answers ACTION_IN_PROGRESS, and works out from the elapsed
// time which part of the cast it is in. The order is checks, round set-up, conjuring, payment and
// then the impact. Most checks are repeated on each frame, so a cast can still fail halfway.
int CQVSCreature::AIActionCastSpell(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = CreaturePowersAsCreature(object);
    if (c == nullptr || node->m_nNumParams < kCpElapsed) {
        return ACTION_FAILED;
    }
    CombatMessage(c, kMessageCasting);
    c->m_nEndRoundTimer = kEndRoundInterval;
    CQVSCombatRound* round = c->m_pcCombatRound;
    // The exits that use this take the power off the combat round before pending actions are
    // processed. In the other order the finished cast would still be on the round while the next
    // action is chosen.
    auto endRound = [c]() {
        c->RemoveSpellActionFromRound();
        c->ProcessPendingCombatActions();
    };
    if (CreaturePowersFallen(c) || round == nullptr) {
        endRound();
        return ACTION_FAILED;
    }
    // The time since the action started, counted by the creature's frames.
    uint32_t elapsed = 0;
    // The node itself carries the time. The first frame finds no such slot and adds it with 0, and
    // later frames add the frame time to it. With frames of 30 the handler sees 0, 30, 60 and so
    // on.
    if (node->m_nNumParams > kCpElapsed) {
        elapsed = static_cast<uint32_t>(node->GetInteger(kCpElapsed)) + c->m_nFrameDelta;
        objactions::SetInt(node, kCpElapsed, static_cast<int32_t>(elapsed));
    } else {
        node->m_nParamType[kCpElapsed] = CQVSObjectActionNode::PARAMETER_INTEGER;
        node->m_pParameter[kCpElapsed] = 0;
        node->m_nNumParams = kCpElapsed + 1;
    }
    const int32_t powerId = node->GetInteger(kCpPower);
    const uint8_t classIndex = static_cast<uint8_t>(node->GetInteger(kCpClass));
    const uint8_t levelByte = static_cast<uint8_t>(node->GetInteger(kCpLevel));
    const uint8_t metamagic = static_cast<uint8_t>(node->GetInteger(kCpMetamagic));
    const int spontaneous = node->GetInteger(kCpSpontaneous);
    // The id is read as unsigned 32 bits first, because a negative integer widened straight to 64
    // bits would be filled with ones and match no object.
    const uint64_t targetId = static_cast<uint32_t>(node->GetInteger(kCpTarget));
    const Vector location(node->GetFloat(kCpX), node->GetFloat(kCpY), node->GetFloat(kCpZ));
    const uint32_t flags = static_cast<uint32_t>(node->GetInteger(kCpFlags));
    const int fake = (flags & kFlagFake) != 0;
    const int attackDelivered = (flags & kFlagAttackDelivered) != 0;
    const int path = static_cast<int>(flags & 0xFF);
    const int32_t feat = node->GetInteger(kCpFeat);
    const uint8_t innateKey = static_cast<uint8_t>(node->GetInteger(kCpInnate));

    if (targetId != kCreaturePowersNone) {
        c->SetLockOrientationToObject(targetId, 0);
    } else if (location.x != c->m_vPosition.x || location.y != c->m_vPosition.y) {
        c->SetOrientation(location - c->m_vPosition);
    }
    const CQVSpell* power = CreaturePowersPower(powerId);
    if (power == nullptr) {
        endRound();
        return ACTION_FAILED;
    }
    const int32_t itemMask = c->GetPsiItemMask();
    // One forbidden item bit is enough to fail, while all the required bits must be present. A
    // required mask of 6 against an item mask of 2 leaves 2, which is not 6, so the cast fails.
    // The feat number -1 means that no feat is involved.
    if ((power->m_nForbidItemMask & itemMask) != 0 ||
        (power->m_nRequireItemMask & itemMask) != power->m_nRequireItemMask ||
        (feat != -1 && c->m_pStats->GetFeatRemainingUses(static_cast<uint16_t>(feat)) == 0)) {
        endRound();
        return ACTION_FAILED;
    }
    CQVSArea* area = c->GetArea();
    // A cast without a target object records the area as its target, so the field tells a cast on
    // the ground apart from no cast.
    c->m_oidSpellTarget =
        targetId != kCreaturePowersNone ? targetId : (area != nullptr ? area->m_idSelf : kCreaturePowersNone);
    CQVSObject* target = targetId != kCreaturePowersNone ? c->LookUpServerObject(targetId) : nullptr;
    if (targetId != kCreaturePowersNone) {
        CQVSCreature* other = CreaturePowersAsCreature(target);
        // A target that is not a creature only has to exist; a creature must also not be dead or
        // dying.
        if (target == nullptr || (other != nullptr && CreaturePowersFallen(other))) {
            endRound();
            return ACTION_FAILED;
        }
    }
    CQVSCreature* other = CreaturePowersAsCreature(target);
    const auto& server = CQVSObject::GetServerCalls();
    const int conversation = server.GetGlobalDialogState != nullptr ? server.GetGlobalDialogState() : 0;
    if (!fake && !conversation) {
        // For these six powers, activity 1 is locked while ActivityManager runs, if the creature
        // has it. The lock bit is dropped right after the call so that it does not hold for later
        // activity changes.
        const bool keepStealth = (powerId == 181 || powerId == 182 || powerId == 184 || powerId == 200 ||
                                  powerId == 201 || powerId == 269) &&
                                 c->GetActivity(1);
        if (keepStealth) {
            c->m_nLockedActivityFlags |= 1;
        }
        c->ActivityManager(1);
        if (keepStealth) {
            c->m_nLockedActivityFlags &= ~1u;
        }
    }
    const int32_t conj = power->m_nConjureTime;
    const int32_t cast = power->m_nCastTime;
    const int32_t catchTime = power->m_nCatchTime;
    // The three times lie end to end. With 1000, 800 and 500, conjuring lasts until 1000, the
    // impact is due from then on, the cast time is over at 1800 and the action completes at 2300.
    const int32_t whole = conj + cast + catchTime;

    // This kind of cast is over in a single frame: it starts and pauses the round, resolves the
    // attack, makes the impact and completes. It returns before the conjuring and payment steps
    // below.
    if (attackDelivered) {
        round->StartCombatRound(targetId, 0, 0, 0, 0);
        round->SetRoundPaused(1, kCreaturePowersNone);
        round->SetPauseTimer(1500, 0);
        c->SetAnimation(10009);
        if (CQVSCombatAttackData* attack = round->GetCurrentAttack()) {
            attack->m_nAttackType = 28;
        }
        c->ResolveAttack(targetId, 1, 1500, 0, 0, 0, 0);
        // The impact mark is cleared before the call so that a mark left by an earlier cast does
        // not block this one, and cleared again after it so that the next cast starts fresh.
        c->m_bSpellImpactDone = 0;
        CQVSObjectCast::SpellCastAndImpact(c, powerId, Vector(), targetId, classIndex, kCreaturePowersNone, 0,
                                           0, path, 0);
        c->m_bSpellImpactDone = 0;
        return ACTION_COMPLETE;
    }

    // The first frame normally starts the round, pauses it for the whole cast and shortens it by
    // the same time. As the round is then both started and paused, later frames pass over this
    // branch and the next one.
    if (!round->m_bRoundStarted) {
        const int engaged = round->ResolveEngagedState(targetId);
        const int master = round->ResolveMasterState(targetId, engaged);
        round->StartCombatRound(targetId, engaged, master, 0, 0);
        round->SetSpellCastRound(powerId, fake);
        round->SetRoundPaused(1, c->m_idSelf);
        round->SetPauseTimer(whole, 0);
        round->DecrementRoundLength(whole, 0);
        // An engaged creature's round is started and paused for the same time, so that both sides
        // stay in step. It gets the opposite master value, which leaves one master in the pair. A
        // fake cast or a cast on oneself does not do this.
        if (engaged && !fake && other != nullptr && other != c && other->m_pcCombatRound != nullptr) {
            CQVSCombatRound* theirs = other->m_pcCombatRound;
            theirs->StartCombatRound(c->m_idSelf, 1, master ? 0 : 1, 0, 0);
            theirs->SetRoundPaused(1, other->m_idSelf);
            theirs->SetPauseTimer(whole, 0);
            theirs->DecrementRoundLength(whole, 0);
        }
    } else if (!round->m_bRoundPaused && round->m_nActionsStarted < 1) {
        round->SetSpellCastRound(powerId, fake);
        round->SetRoundPaused(1, c->m_idSelf);
        round->SetPauseTimer(whole, 0);
        round->DecrementRoundLength(whole, 0);
        if (round->m_bEngaged && other != nullptr && other != c && other->m_pcCombatRound != nullptr) {
            other->m_pcCombatRound->SetRoundPaused(1, other->m_idSelf);
            other->m_pcCombatRound->SetPauseTimer(whole, 0);
            other->m_pcCombatRound->DecrementRoundLength(whole, 0);
        }
    }
    // These records are written when the action begins. Clearing the impact mark here is what lets
    // this cast make its own impact later.
    if (elapsed == 0) {
        c->m_nLastSpellId = powerId;
        c->m_oidLastSpellTarget = targetId;
        c->m_vLastSpellTarget = location;
        c->m_bSpellImpactDone = 0;
    }
    if (elapsed < static_cast<uint32_t>(conj)) {
        c->SetAnimation(ConjureAnimation(power->m_nConjureAnimation));
        return ACTION_IN_PROGRESS;
    }
    // The flag doubles as a sign that the end of conjuring has not been handled yet. Outside an
    // engaged round it drops to 0 and the block is passed over from then on. In an engaged round
    // it stays 1 and the block can run again, which is why the payment below has its own guard.
    if (node->m_bInterruptable) {
        // The first frame past conjuring.
        node->m_bInterruptable = round->m_bEngaged ? 1 : 0;
        if (!fake) {
            if (area == nullptr) {
                endRound();
                return ACTION_FAILED;
            }
            // m_nPowerProgress marks the cast as paid, so a use is taken once however many frames
            // come through here. A spontaneous cast takes no ready count but is still marked.
            if (classIndex != kClassNone && !c->m_nPowerProgress) {
                if (!spontaneous && !c->DecrementSpellReadyCount(powerId, classIndex, levelByte, metamagic, innateKey)) {
                    endRound();
                    return ACTION_FAILED;
                }
                c->m_nPowerProgress = 1;
            }
            // The test comes after payment, so an entangled caster loses the use along with the
            // cast.
            if (c->CountEffectsOfType(kEffectEntangle) > 0) {
                c->SetAnimation(10001);
                c->SetLockOrientationToObject(kCreaturePowersNone, 0);
                c->m_nPowerProgress = 0;
                c->SendFeedbackMessage(kFeedbackEntangled, nullptr);
                endRound();
                return ACTION_FAILED;
            }
        }
        c->m_nLastSpellClass = classIndex;
        c->m_nMetaMagicType = metamagic;
        c->m_oidLastSpellItem = kCreaturePowersNone;
        // The projectile time must be worked out before the impact step, because the fake cast
        // further down sends it along with its projectile.
        CQVSObjectCast::CalculateLastSpellProjectileTime(c, path);
    }
    // Both conditions are needed. After one long frame the time may be up while the impact has not
    // been made; the code then falls through and makes it first, and the cast can end on a later
    // frame.
    if (elapsed >= static_cast<uint32_t>(conj + cast) && c->m_bSpellImpactDone) {
        if (elapsed < static_cast<uint32_t>(whole)) {
            c->SetAnimation(10161);
            c->m_nPowerProgress = 0;
            endRound();
            return ACTION_FAILED;
        }
        c->SetAnimation(c->GetPauseReadyAnimation());
        c->SetLockOrientationToObject(kCreaturePowersNone, 0);
        c->m_nPowerProgress = 0;
        if (feat != -1) {
            c->m_pStats->DecrementFeatRemainingUses(static_cast<uint16_t>(feat));
        }
        endRound();
        return ACTION_COMPLETE;
    }
    const int animation = CastAnimation(power->m_nCastAnimation);
    if (animation >= 0) {
        c->SetAnimation(animation);
    }
    if (!c->m_bSpellImpactDone) {
        // A fake cast just shows a projectile flying to the target, or to the location when there
        // is none. It does not call SpellCastAndImpact, so it has to set the impact mark itself or
        // it would send a projectile on each frame.
        if (fake) {
            const Vector end = target != nullptr ? target->m_vPosition : location;
            CQVSObjectCast::BroadcastSafeProjectile(c, c->m_idSelf, targetId, c->m_vPosition, end,
                                                    static_cast<uint32_t>(c->m_nLastSpellProjectileTime),
                                                    static_cast<uint8_t>(path), powerId, 0, 0, 0, 0);
            c->m_bSpellImpactDone = 1;
        } else {
            // Counting the action as started keeps other casts from taking over this round, since
            // that needs a count below 1.
            ++round->m_nActionsStarted;
            CQVSObjectCast::SpellCastAndImpact(c, powerId, location, targetId, classIndex,
                                               kCreaturePowersNone, path, attackDelivered, path, 0);
        }
    }
    return ACTION_IN_PROGRESS;
}

// ---- Feats, skills and talents ----

int CQVSCreature::UseFeat(uint16_t feat, uint16_t, uint64_t target, uint64_t) {
    CQVSCreatureStats* stats = m_pStats;
    if (!stats->HasFeat(feat)) {
        return 0;
    }
    // Moves up to the best version of the feat that the creature owns: if A names B, B names C and
    // the creature has just A and B, the loop stops at B. The limit of 64 steps ends it even if
    // the table entries form a circle.
    for (int guard = 0; guard < 64 && g_pRules != nullptr; ++guard) {
        const CQVFeat* entry = g_pRules->GetFeat(feat);
        if (entry == nullptr || entry->m_nSuccessor <= 0 || !stats->HasFeat(entry->m_nSuccessor)) {
            break;
        }
        feat = entry->m_nSuccessor;
    }
    static const uint16_t kAttackFeats[] = {8,  11, 17, 18, 19, 20, 26, 28, 29, 30,
                                            31, 53, 77, 81, 82, 83, 91, 92, 220};
    // The list is compared with the feat after the upgrade above, so an improved version has to be
    // listed itself to count as an attack.
    for (uint16_t attack : kAttackFeats) {
        if (attack == feat) {
            if (m_pcCombatRound == nullptr) {
                return 0;
            }
            m_pcCombatRound->AddAttackAction(target, feat, 0, 1500, 1);
            return 1;
        }
    }
    if (feat == 2 || feat == 25 || feat == 54) {
        // Mode feats toggle: any active one is switched off first.
        m_nActiveModeFeat = m_nActiveModeFeat != 0 ? 0 : feat;
    }
    return 0;
}

int CQVSCreature::UseSkill(uint8_t skill, uint8_t subSkill, uint64_t target, const Vector& location, uint64_t,
                           uint64_t item, int propertyIndex) {
    CQVSObject* targetObject = LookUpServerObject(target);
    // A location of exactly 0, 0, 0 is read as no location, so it is refused unless a target
    // object is given.
    if (targetObject == nullptr && location.x == 0.0f && location.y == 0.0f && location.z == 0.0f) {
        // Nothing to use the skill on: nothing was done.
        return 0;
    }
    if (!m_pStats->GetCanUseSkill(skill)) {
        SendFeedbackMessage(kFeedbackSkillUnusable, nullptr);
        return 0;
    }
    // The entry stays null when the table is missing or the skill number lies past its end. The
    // hostile test below is then skipped rather than reading outside the table.
    const CQVSkill* entry = g_pRules != nullptr && g_pRules->m_lstSkills != nullptr && skill < g_pRules->m_nNumSkills
                                ? &g_pRules->m_lstSkills[skill]
                                : nullptr;
    CQVSCreature* other = CreaturePowersAsCreature(targetObject);
    if (entry != nullptr && (entry->m_nFlags & CQVSkill::FLAG_HOSTILE) && other != nullptr &&
        CQVSObjectActionHandlers::GetAIStateReputation(other, m_idSelf) == 1) {
        SendFeedbackMessage(kFeedbackHostileSkillOnFriend, nullptr);
        return 0;
    }
    switch (skill) {
        case 1:
            // Mines: 100 flags, 101 recovers, 102 examines, anything else disarms.
            AddMineActions(target,
                           subSkill == 100   ? 27
                           : subSkill == 101 ? 26
                           : subSkill == 102 ? 28
                                             : 25,
                           kCreaturePowersNone, location);
            break;
        case 2:
            ToggleMode(1);
            break;
        case 6:
            ActionManager(2);
            CQVSObjectActionHandlers::AddUnlockObjectAction(this, target, item, propertyIndex);
            break;
        case 7:
            AddHealActions(target, item, propertyIndex);
            break;
        default:
            break;
    }
    // The answer 1 means that the request passed the checks. It does not tell whether the step
    // queued something, and skills without a case above get it too.
    return 1;
}

// Talent type 0 is a power, 1 a feat and 2 a skill, and each goes to the function that handles
// that kind. The target must be a creature, because its position is passed on as the location.
int CQVSCreature::AddUseTalentOnObjectActions(int talentType, int talentId, uint64_t target, uint8_t classIndex,
                                              uint64_t item, int propertyIndex, uint8_t innateKey,
                                              uint8_t metamagicByte) {
    CQVSCreature* other = CreaturePowersAsCreature(LookUpServerObject(target));
    if (other == nullptr || !m_bCommandable || GetArea() == nullptr) {
        return 0;
    }
    switch (talentType) {
        case 2:
            return UseSkill(static_cast<uint8_t>(talentId), 0, target, other->m_vPosition, 0,
                            kCreaturePowersNone, 0);
        case 1:
            return AddAttackActions(target, static_cast<uint16_t>(talentId), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0);
        case 0:
            // An item counts only together with a property index. If either is missing, the stats
            // are asked for an item that gives the power, and just when none turns up does the
            // creature cast the power itself.
            if (item == kCreaturePowersNone || propertyIndex == -1) {
                item = kCreaturePowersNone;
                m_pStats->GetItemDetailsForPower(talentId, item, propertyIndex);
            }
            if (item == kCreaturePowersNone) {
                return AddCastSpellActions(static_cast<uint32_t>(talentId), classIndex, 0, metamagicByte, 0,
                                           other->m_vPosition, target, 0, 0, 0, 0, 0, 0, -1, innateKey, 0);
            }
            // UseItem can answer 2 for a target it may not touch, and the comparison turns each
            // non-zero answer into 1.
            return UseItem(item, static_cast<uint8_t>(propertyIndex), 0, target, other->m_vPosition, 0, 0) != 0;
        default:
            return 0;
    }
}

// Only powers can be aimed at a place; feats and skills answer 0. The cast is sent with no target
// object and the area flag at 1, which makes the area the attempted target.
int CQVSCreature::AddUseTalentAtLocationActions(int talentType, int talentId, const Vector& location,
                                                uint8_t classIndex, uint64_t item, int propertyIndex,
                                                uint8_t innateKey, uint8_t metamagicByte) {
    CQVSArea* area = GetArea();
    if (!m_bCommandable || area == nullptr || talentType != 0) {
        return 0;
    }
    if (item == kCreaturePowersNone || propertyIndex == -1) {
        item = kCreaturePowersNone;
        m_pStats->GetItemDetailsForPower(talentId, item, propertyIndex);
    }
    if (item == kCreaturePowersNone) {
        return AddCastSpellActions(static_cast<uint32_t>(talentId), classIndex, 0, metamagicByte, 0, location,
                                   kCreaturePowersNone, 0, 1, 0, 0, 0, 0, -1, innateKey, 0);
    }
    ClearAllActions(0);
    return UseItem(item, static_cast<uint8_t>(propertyIndex), 0, kCreaturePowersNone, location,
                   area->m_idSelf, 0) != 0;
}

// Answers -1 when the item or the property does not exist. Otherwise the property's subtype is the
// power, changed to its launcher form where that applies.
int32_t CQVSCreature::GetItemPowerId(uint64_t itemId, int propertyIndex) {
    CQVSObject* object = LookUpServerObject(itemId);
    CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr;
    const CQVItemProperty* property = item != nullptr ? item->GetActiveProperty(propertyIndex) : nullptr;
    return property != nullptr ? ConvertGrenadeSpellID(property->m_nSubType) : -1;
}


// ---- Item powers ----

namespace {

constexpr uint32_t kActionItemCastSpell = 46;
constexpr uint32_t kCreaturePowersActionPhysicalAttacks = 12;
constexpr int kFeedbackNoUsesLeft = 23;
constexpr float kGrenadeThrowThreshold = 10.0f;
constexpr int32_t kForfeitAnyItem = 0x2;
constexpr uint16_t kCreaturePowersPropertyCastPower = 10;
constexpr uint32_t kInstantUseCooldownMs = 3000;
constexpr int32_t kForfeitMostItems = 0x80;
constexpr uint8_t kItemTypeForfeitExempt = 20;

// Parameter slots of the item-power action.
enum ItemParam { kIpItem, kIpProperty, kIpSpare, kIpTarget, kIpX, kIpY, kIpZ, kIpElapsed, kIpPhase, kIpAnim, kIpLength };

CQVSItem* ItemOf(CQVSObject*, uint64_t id) {
    CQVSObject* object = id != kCreaturePowersNone ? objactions::FindServerObject(id) : nullptr;
    return object != nullptr ? object->AsQVSItem() : nullptr;
}

// A missing item or base item gives type 0, which TimingFor handles through its default case.
uint8_t ItemTypeOf(const CQVSItem* item) {
    const CQVBaseItem* base = item != nullptr && g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr
                                  ? g_pRules->m_pBaseItemArray->GetBaseItem(item->m_nBaseItem)
                                  : nullptr;
    return base != nullptr ? base->m_nItemType : 0;
}

bool WearsLauncher(CQVSCreature* c) {
    for (uint32_t slot : {0x100u, 0x80u}) {
        if (c->m_pInventory != nullptr && ItemTypeOf(ItemOf(c, c->m_pInventory->GetItemInSlot(slot))) == kItemTypeLauncher) {
            return true;
        }
    }
    return false;
}

// Fills the gap with integer zeros before writing, so the parameters stay unbroken. With 8 in use,
// setting kIpAnim, slot 9, adds slots 8 and 9 and leaves a count of 10, and the skipped phase slot
// reads as 0.
void SetParam(CQVSObjectActionNode* node, int index, int32_t value) {
    while (node->m_nNumParams <= index && node->m_nNumParams < CQVSObjectActionNode::MAX_PARAMETERS) {
        node->m_nParamType[node->m_nNumParams] = CQVSObjectActionNode::PARAMETER_INTEGER;
        node->m_pParameter[node->m_nNumParams] = 0;
        ++node->m_nNumParams;
    }
    objactions::SetInt(node, index, value);
}

// The power takes effect once the elapsed time reaches release, and the action ends at total. An
// engagedMaster of 1 takes both round states as 1 instead of asking the round to work them out.
struct ItemTiming {
    int32_t release;
    int32_t total;
    int32_t animation;
    int engagedMaster;
};

// Chooses times and animation from the item type, with 10001 as the usual fallback for models
// other than B and F. For types 6 and 49 a launcher comes first, then the distance: a point 8 away
// gives 64, below 100, so the near throw releases at 700 instead of 800.
ItemTiming TimingFor(CQVSCreature* c, uint8_t itemType, const Vector& point, uint64_t targetId, int32_t castTime) {
    const char model = c->m_sModelType.CStr()[0];
    const bool humanoid = model == 'B' || model == 'b' || model == 'F' || model == 'f';
    switch (itemType) {
        case 6:
        case 49: {
            if (!humanoid) {
                return {800, 1500, 10001, 1};
            }
            if (WearsLauncher(c)) {
                return {950, 1500, 10417, 1};
            }
            const Vector apart = point - c->m_vPosition;
            const bool near = dot(apart, apart) < kGrenadeThrowThreshold * kGrenadeThrowThreshold;
            return {near ? 700 : 800, 1500, near ? 10130 : 10129, 1};
        }
        case 47: return {750, 1500, humanoid ? 10136 : 10001, 0};
        case 25:
        case 26:
        case 45: return {750, 1500, humanoid ? (targetId == c->m_idSelf ? 10070 : 10061) : 10001, 0};
        case 12: return {300, 1500, 11001, 0};
        case 20: return {600, 1000, humanoid ? 10136 : 10001, 0};
        // With a release of 1 the first frame, at time 0, still runs the check for uses left, and
        // the next frame makes the impact.
        default: return {1, castTime + 1, 10017, 0};
    }
}

}  // namespace

// Applies the item's first cast property to the creature itself at once, without an action, a
// combat round or a check of the uses left. The timer starts only in combat.
void CQVSCreature::InstantUseItem(uint64_t itemId) {
    CQVSItem* item = ItemOf(this, itemId);
    if (item == nullptr) {
        return;
    }
    int index = -1;
    for (int i = 0; i < item->GetActivePropertiesCount() && index < 0; ++i) {
        if (item->GetActiveProperty(i)->m_nPropertyName == kCreaturePowersPropertyCastPower) {
            index = i;
        }
    }
    if (index < 0) {
        return;
    }
    // Each use is a cast of its own: the mark an earlier cast left set
    // would otherwise swallow it.
    m_bSpellImpactDone = 0;
    CQVSObjectCast::SpellCastAndImpact(this, GetItemPowerId(itemId, index), Vector(0.0f, 0.0f, 0.0f), m_idSelf, 0,
                                       itemId, 0, 0, 0, 0);
    item->DecrementUses(index, m_idSelf);
    if (m_bCombatState) {
        m_nInstantUseTimer = kInstantUseCooldownMs;
    }
    const CQVPartyTable* party = m_bPartyMember ? PartyTable() : nullptr;
    if (party != nullptr && (party->m_nForfeitConditions & kForfeitAnyItem)) {
        RecordForfeit(kForfeitAnyItem);
    }
}

int CQVSCreature::UseItem(uint64_t itemId, uint8_t propertyIndex, uint8_t spareByte, uint64_t target,
                          const Vector& location, uint64_t targetArea, int addToFront) {
    const int result = UseItemProperty(itemId, propertyIndex, spareByte, target, location, targetArea, addToFront);
    // Only the answer 1 counts as a use. A refusal, 0, or a target under sanctuary, 2, breaks none
    // of the party's rules.
    if (result == 1 && m_bPartyMember) {
        // The party's rules may forbid using items: any item (2), or any
        // item but those of ItemType 20 (128).
        const CQVPartyTable* party = PartyTable();
        const int32_t rules = party != nullptr ? party->m_nForfeitConditions : 0;
        // The rule against any item comes first, so one use records a single forfeit even when
        // both rules are on.
        if (rules & kForfeitAnyItem) {
            RecordForfeit(kForfeitAnyItem);
        } else if ((rules & kForfeitMostItems) && ItemTypeOf(ItemOf(this, itemId)) != kItemTypeForfeitExempt) {
            RecordForfeit(kForfeitMostItems);
        }
    }
    return result;
}

// Sends the use on by the kind of property: 10 casts a power, 37 goes to skill 6 with the item as
// its tool, and 46 starts a mine action. Other kinds answer 0.
int CQVSCreature::UseItemProperty(uint64_t itemId, uint8_t propertyIndex, uint8_t spareByte, uint64_t target,
                                  const Vector& location, uint64_t, int) {
    CQVSItem* item = ItemOf(this, itemId);
    if (item == nullptr || !CanUseItem(item, 0, 0)) {
        return 0;
    }
    const CQVItemProperty* property = item->GetActiveProperty(propertyIndex);
    if (property == nullptr) {
        return 0;
    }
    switch (property->m_nPropertyName) {
        case 10: {
            // A property tied to an upgrade works only while its bit is set on the item: upgrade
            // type 3 needs bit 0x8. Types of 32 and up are refused before the shift, as shifting a
            // 32-bit value that far is undefined.
            if (property->m_nUpgradeType != CQVItemProperty::UPGRADE_TYPE_ALWAYS &&
                (property->m_nUpgradeType >= 32 || !(item->m_nUpgrades & (1u << property->m_nUpgradeType)))) {
                return 0;
            }
            if (!property->m_bUseable) {
                return 0;
            }
            if (CQVSCreature* other = CreaturePowersAsCreature(LookUpServerObject(target))) {
                CQVVisibilityNode* seen = GetVisibleListElement(other->m_idSelf);
                if (seen != nullptr && ((seen->m_nFlags & CQVVisibilityNode::kSanctuaryMask) >> 2) == 1) {
                    return 2;
                }
            }
            // In combat the item goes to the front when physical attacks are queued, so that it
            // need not wait behind them.
            const int front = m_bCombatState && HasAction(kCreaturePowersActionPhysicalAttacks);
            return AddItemCastSpellActions(itemId, propertyIndex, spareByte, target,
                                           target == kCreaturePowersNone ? 1 : 0, location, front, 0);
        }
        case 37:
            return UseSkill(6, 0, target, location, 0, itemId, propertyIndex);
        case 46:
            return AddMineActions(itemId, 29, target, location);
        default:
            return 0;
    }
}

// Has the same two passes as AddCastSpellActions: first the request is stored on the round, then
// RunRoundItemSpellAction calls it with direct at 1 to check it and queue the actions.
int CQVSCreature::AddItemCastSpellActions(uint64_t itemId, int propertyIndex, uint8_t spareByte, uint64_t target,
                                          int areaTarget, const Vector& targetLocation, int addToFront, int direct) {
    if (!direct) {
        if (m_pcCombatRound == nullptr) {
            return 0;
        }
        // The spare byte keeps the low 8 bits and the two choices sit above it, so spare 5 with an
        // area target is stored as 0x105.
        m_pcCombatRound->AddQVItemSpellAction(itemId, propertyIndex, spareByte | (areaTarget ? 0x100 : 0) |
                                                                         (addToFront ? 0x200 : 0),
                                              targetLocation, target, 0);
        if (!m_bCombatState && m_pcCombatRound->GetActionPending()) {
            ActionManager(4);
        }
        QueueCombatAction(false);
        return 1;
    }
    m_oidAttemptedSpellTarget = kCreaturePowersNone;
    m_oidSpellTarget = kCreaturePowersNone;
    CQVSArea* area = GetArea();
    CQVSObject* targetObject = target != kCreaturePowersNone ? LookUpServerObject(target) : nullptr;
    Vector point = targetLocation;
    if (target != kCreaturePowersNone) {
        if (targetObject == nullptr || targetObject->GetArea() != area) {
            return 0;
        }
        if (!m_bPartyMember && target != m_idSelf && CreaturePowersAsCreature(targetObject) != nullptr) {
            CQVVisibilityNode* seen = GetVisibleListElement(target);
            if (seen == nullptr || ((seen->m_nFlags & CQVVisibilityNode::kSanctuaryMask) >> 2) == 1 ||
                ((seen->m_nFlags & CQVVisibilityNode::kInvisible) && !seen->GetSeen())) {
                return 0;
            }
        }
        point = targetObject->m_vPosition;
    }
    CQVSItem* item = ItemOf(this, itemId);
    // The power is looked up again on each frame of the handler, so a launcher put on or taken off
    // after queueing still changes which power is used.
    const int32_t powerId = GetItemPowerId(itemId, propertyIndex);
    const CQVSpell* power = CreaturePowersPower(powerId);
    if (item == nullptr || power == nullptr || area == nullptr) {
        return 0;
    }
    const float range = ComputeSpellRange(power->m_sRange.CStr()[0], target);
    // These seven values follow the ItemParam slots. The handler treats a node with fewer as
    // failed.
    Params use;
    use.Object(itemId);
    use.Int(propertyIndex);
    use.Int(spareByte);
    use.Object(target);
    use.Float(point.x);
    use.Float(point.y);
    use.Float(point.z);
    Params face;
    Params check;
    if (target != kCreaturePowersNone) {
        face.Object(target);
        check.Object(target);
        check.Int(1);
    } else {
        face.Float(point.x);
        face.Float(point.y);
        face.Float(point.z);
        check.Object(area->m_idSelf);
        check.Float(point.x);
        check.Float(point.y);
        check.Float(point.z);
    }
    check.Float(range);
    check.Float(range);
    const Vector apart = m_vPosition - point;
    const bool far = dot(apart, apart) > range * range;
    const uint32_t faceType =
        target != kCreaturePowersNone ? kCreaturePowersActionFaceObject : kCreaturePowersActionFacePoint;
    const uint32_t checkType = target != kCreaturePowersNone ? kCreaturePowersActionCheckMoveToObjectRadius
                                                             : kCreaturePowersActionCheckMoveToPointRadius;
    // As with powers, the front chain is inserted backwards and runs as move, check, face, use.
    // The back chain is added in running order and takes its group from the first step.
    if (addToFront) {
        objactions::Front(this, kActionItemCastSpell, objactions::kNewGroup, use);
        const uint16_t group = m_lQueuedActions.GetAtPos(m_lQueuedActions.GetHeadPos())->m_nGroupActionId;
        objactions::Front(this, faceType, group, face);
        objactions::Front(this, checkType, group, check);
        if (far) {
            AddMoveToPointActionToFront(group, point, area->m_idSelf, target, 1, range, 0.0f);
        }
    } else {
        uint16_t group = objactions::kNewGroup;
        if (far) {
            AddMoveToPointAction(group, point, area->m_idSelf, target, 1, range, 0.0f);
            group = m_lQueuedActions.GetAtPos(m_lQueuedActions.GetTailPos())->m_nGroupActionId;
            objactions::Back(this, checkType, group, check);
        }
        objactions::Back(this, faceType, group, face);
        group = m_lQueuedActions.GetAtPos(m_lQueuedActions.GetTailPos())->m_nGroupActionId;
        objactions::Back(this, kActionItemCastSpell, group, use);
    }
    m_oidAttemptedSpellTarget = areaTarget ? area->m_idSelf : target;
    return 1;
}

void CQVSCreature::RunRoundItemSpellAction(const CQVSCombatRoundAction* action) {
    const Vector location(action->m_vPowerTarget[0], action->m_vPowerTarget[1], action->m_vPowerTarget[2]);
    const int32_t value = action->m_nThirdValue;
    // The cast to a byte drops the flag bits and gives back the spare byte. The use goes to the
    // front of the queue, and direct at 1 keeps it from being stored on the round again.
    AddItemCastSpellActions(action->m_oidItem, action->m_nPropertyIndex, static_cast<uint8_t>(value),
                            action->m_oidPowerTarget, (value & 0x100) ? 1 : 0, location, 1, 1);
}

// Runs once a frame. Before the release time it refreshes the cast records and the animation, at
// the release it makes the impact and spends a use, and after that it waits for the total time.
int CQVSCreature::AIActionItemCastSpell(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = CreaturePowersAsCreature(object);
    if (c == nullptr || node->m_nNumParams < kIpElapsed) {
        return ACTION_FAILED;
    }
    uint32_t elapsed = 0;
    if (node->m_nNumParams > kIpElapsed) {
        elapsed = static_cast<uint32_t>(node->GetInteger(kIpElapsed)) + c->m_nFrameDelta;
    }
    SetParam(node, kIpElapsed, static_cast<int32_t>(elapsed));
    CombatMessage(c, kMessageCasting);
    c->m_nEndRoundTimer = kEndRoundInterval;
    CQVSCombatRound* round = c->m_pcCombatRound;
    // Clearing the progress mark first lets the next item use count as a new one. The round is
    // then freed and its waiting actions processed, as when a cast fails.
    auto fail = [c]() {
        c->m_nItemPowerProgress = 0;
        c->RemoveSpellActionFromRound();
        c->ProcessPendingCombatActions();
        return ACTION_FAILED;
    };
    if (CreaturePowersFallen(c) || round == nullptr) {
        c->SetAnimation(10000);
        return fail();
    }
    // Items of type 12 come here after their release: the stored animation is held until the
    // stored length is reached. The item and target are no longer looked up, so losing either does
    // not cut the animation short.
    if (node->m_nNumParams > kIpPhase && node->GetInteger(kIpPhase)) {
        if (elapsed < static_cast<uint32_t>(node->GetInteger(kIpLength))) {
            c->SetAnimation(node->GetInteger(kIpAnim));
            return ACTION_IN_PROGRESS;
        }
        c->SetAnimation(c->GetPauseReadyAnimation());
        return ACTION_COMPLETE;
    }
    const uint64_t itemId = static_cast<uint32_t>(node->GetInteger(kIpItem));
    const int propertyIndex = node->GetInteger(kIpProperty);
    const uint64_t targetId = static_cast<uint32_t>(node->GetInteger(kIpTarget));
    const Vector location(node->GetFloat(kIpX), node->GetFloat(kIpY), node->GetFloat(kIpZ));
    CQVSObject* target = targetId != kCreaturePowersNone ? c->LookUpServerObject(targetId) : nullptr;
    CQVSCreature* other = CreaturePowersAsCreature(target);
    CQVSItem* item = ItemOf(c, itemId);
    CQVItemProperty* property = item != nullptr ? item->GetActiveProperty(propertyIndex) : nullptr;
    const int32_t powerId = c->GetItemPowerId(itemId, propertyIndex);
    const CQVSpell* power = CreaturePowersPower(powerId);
    // GetActiveProperty is asked only when the item exists, so testing the property also covers a
    // missing item. The code below relies on this when it uses the item without another test.
    if ((targetId != kCreaturePowersNone &&
         (target == nullptr || (other != nullptr && CreaturePowersFallen(other)))) ||
        property == nullptr || power == nullptr) {
        c->SetAnimation(c->GetPauseReadyAnimation());
        return fail();
    }
    if (power->m_bHostile) {
        c->ActivityManager(1);
        c->SetCombatState(1, 1, 0);
    } else {
        c->ActivityManager(2);
    }
    const uint8_t itemType = ItemTypeOf(item);
    ItemTiming timing = TimingFor(c, itemType, target != nullptr ? target->m_vPosition : location, targetId,
                                  power->m_nCastTime);
    // Type 12 releases 50 before its real animation ends, so a length of 900 gives 850. Without a
    // known length it stays at 300.
    if (itemType == 12) {
        const auto& handlers = CQVSObjectActionHandlers::GetCalls();
        const int length = handlers.GetAnimationLength != nullptr ? handlers.GetAnimationLength(c, 11001, nullptr) : 0;
        timing.release = length > 0 ? length - 50 : 300;
    }
    // The round is paused for the item's whole time and shortened by it. Once the round is started
    // later frames skip this, so the time is taken off once.
    if (!round->m_bRoundStarted) {
        int engaged = 1;
        int master = 1;
        if (!timing.engagedMaster) {
            engaged = round->ResolveEngagedState(targetId);
            master = round->ResolveMasterState(targetId, engaged);
        }
        round->StartCombatRound(targetId, engaged, master, 0, 0);
        round->SetSpellCastRound(0, 0);
        round->SetRoundPaused(1, c->m_idSelf);
        round->SetPauseTimer(timing.total, 0);
        round->DecrementRoundLength(timing.total, 0);
    }
    // The progress mark limits this to once per use: type 25 gives others their attack of
    // opportunity at the start and not on each frame.
    if (elapsed == 0 && !c->m_nItemPowerProgress) {
        if (itemType == 25) {
            c->BroadcastAttackOfOpportunity(c);
        }
        c->m_nItemPowerProgress = 1;
    }
    // For these three item types the animation plays on the target creature when there is one.
    // Otherwise the user plays it.
    CQVSObject* animated = (itemType == 25 || itemType == 45 || itemType == 47) && other != nullptr ? other : c;
    // A non-zero animation slot doubles as the sign that the impact has been made. This works
    // because none of the animation numbers used here is 0.
    const bool released = node->m_nNumParams > kIpPhase + 1 && node->GetInteger(kIpAnim) != 0;
    // Besides the records this clears the impact mark, so it has to run before the impact and not
    // after it. The argument tells whether the item has been released yet.
    auto fillRecords = [&](int releasedFlag) {
        c->m_nLastSpellId = powerId;
        c->m_oidLastSpellTarget = targetId;
        c->m_vLastSpellTarget = location;
        c->m_bSpellImpactDone = 0;
        c->m_oidLastSpellItem = itemId;
        c->m_bItemPower = releasedFlag;
        CQVSObjectCast::CalculateLastSpellProjectileTime(c, 0);
    };
    if (elapsed < static_cast<uint32_t>(timing.release)) {
        // The uses are tested only before the release. The release itself may spend the last one,
        // and a test after that would turn a good use into a failure. Cost values 7 and 13 skip
        // the test.
        if (item->GetUsedActivePropertyUsesLeft(static_cast<uint8_t>(propertyIndex)) == 0 &&
            property->m_nCostValue != 7 && property->m_nCostValue != 13) {
            c->SetAnimation(c->GetPauseReadyAnimation());
            c->SendFeedbackMessage(kFeedbackNoUsesLeft, nullptr);
            return fail();
        }
        fillRecords(0);
        animated->SetAnimation(timing.animation);
        return ACTION_IN_PROGRESS;
    }
    // Stands before the test of the total time, so a single long frame that passes both times
    // still makes the impact before the action completes.
    if (!released) {
        fillRecords(1);
        animated->SetAnimation(itemType == 12 ? 11002 : timing.animation);
        // An item of type 6 whose power is 245 or lower hits the location instead of the creature.
        // The launcher forms start at 246 and keep their target.
        const uint64_t impactTarget = itemType == 6 && powerId <= 245 ? kCreaturePowersNone : targetId;
        ++round->m_nActionsStarted;
        CQVSObjectCast::SpellCastAndImpact(c, powerId, location, impactTarget, kClassNone, itemId, 0, 0, 0, 0);
        c->RemoveSpellActionFromRound();
        const int infinite = g_cQVSItemServices.GetInfiniteUses != nullptr && g_cQVSItemServices.GetInfiniteUses();
        if (!infinite) {
            item->DecrementUses(propertyIndex, c->m_idSelf);
        }
        // Storing the animation marks the impact as made. Without it the next frame would release
        // the item again and spend another use.
        SetParam(node, kIpAnim, itemType == 12 ? 11002 : timing.animation);
        if (itemType == 12) {
            SetParam(node, kIpPhase, 1);
            SetParam(node, kIpLength, timing.total);
        }
    }
    if (elapsed < static_cast<uint32_t>(timing.total)) {
        return ACTION_IN_PROGRESS;
    }
    c->SetAnimation(c->GetPauseReadyAnimation());
    c->m_nItemPowerProgress = 0;
    c->RemoveSpellActionFromRound();
    c->ProcessPendingCombatActions();
    return ACTION_COMPLETE;
}

// ---- Countering another creature's powers ----

namespace {

constexpr uint32_t kActionCounterSpell = 50;
constexpr uint8_t kCounterMode = 4;
constexpr int kFeedbackCannotReachCounterTarget = 7;
constexpr uint16_t kAIStateMayMove = 0x2;

// The counter range: the long "Ranges" distance, without personal spaces.
float CounterRange() {
    return g_pRules != nullptr ? g_pRules->m_fPrimaryRanges[RangeSlot('L')] : 0.0f;
}

// Puts the chain that walks to the target and counters at the front of the
// queue in the group, so that it runs (a path wait,) move, check, counter.
void QueueCounterChain(CQVSCreature* c, CQVSCreature* target, uint16_t group, int wait) {
    const float range = CounterRange();
    Params counter;
    counter.Object(target->m_idSelf);
    objactions::Front(c, kActionCounterSpell, group, counter);
    const uint16_t own = c->m_lQueuedActions.GetAtPos(c->m_lQueuedActions.GetHeadPos())->m_nGroupActionId;
    Params check;
    check.Object(target->m_idSelf);
    check.Int(1);
    check.Float(range);
    check.Float(range);
    objactions::Front(c, kCreaturePowersActionCheckMoveToObjectRadius, own, check);
    c->AddMoveToPointActionToFront(own, target->m_vPosition, target->GetArea()->m_idSelf, target->m_idSelf, 1,
                                   range, 0.0f);
    if (wait) {
        c->AddPathfindingWaitActionToFront(own, 0.0f);
    }
}

}  // namespace

// Refuses to counter oneself, a creature without an area, or while this creature may not move. The
// movement test is needed because the chain always holds a move, even when the target is already
// in range.
int CQVSCreature::AddCounterSpellActions(uint64_t target) {
    CQVSCreature* other =
        target != kCreaturePowersNone ? CreaturePowersAsCreature(LookUpServerObject(target)) : nullptr;
    if (other == nullptr || other == this || GetArea() == nullptr || other->GetArea() == nullptr ||
        !(m_nAIStateMask & kAIStateMayMove)) {
        return 0;
    }
    QueueCounterChain(this, other, objactions::kNewGroup, 0);
    m_oidCounterSpellTarget = target;
    return 1;
}

// Within range it keeps answering ACTION_IN_PROGRESS, so the creature goes on countering until the
// target falls or disappears or it falls itself. Out of range it queues a new walk and ends.
int CQVSCreature::AIActionCounterSpell(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = CreaturePowersAsCreature(object);
    if (c == nullptr || node->m_nNumParams < 1 || CreaturePowersFallen(c)) {
        return ACTION_FAILED;
    }
    c->ActivityManager(4);
    const uint64_t targetId = static_cast<uint32_t>(node->GetInteger(0));
    CQVSCreature* target = CreaturePowersAsCreature(c->LookUpServerObject(targetId));
    if (target == nullptr || CreaturePowersFallen(target)) {
        return ACTION_FAILED;
    }
    CQVSArea* area = target->GetArea();
    // A target that exists but is in no area is waited for rather than given up.
    if (area == nullptr) {
        return ACTION_IN_PROGRESS;
    }
    const Vector apart = target->m_vPosition - c->m_vPosition;
    const float range = CounterRange();
    if (area == c->GetArea() && dot(apart, apart) <= range * range) {
        c->BroadcastCombatStateToParty(target);
        c->ResolveInitiative();
        // The mode is set only on a change, because this code runs on each frame in range.
        if (c->m_nCombatMode != kCounterMode) {
            c->SetCombatMode(kCounterMode, 0);
        }
        c->m_oidCounterSpellTarget = targetId;
        c->SetLockOrientationToObject(targetId, 0);
        return ACTION_IN_PROGRESS;
    }
    if (!(c->m_nAIStateMask & kAIStateMayMove)) {
        c->SendFeedbackMessage(kFeedbackCannotReachCounterTarget, nullptr);
        return ACTION_FAILED;
    }
    // The new chain ends in another counter action and joins this node's group. This action can
    // therefore complete while the pursuit goes on as wait, move, check, counter.
    QueueCounterChain(c, target, node->m_nGroupActionId, 1);
    return ACTION_COMPLETE;
}

// ---- Alignment-bound powers ----

namespace {

constexpr uint16_t kEffectPureGoodPowers = 108;
constexpr int16_t kPureGood = 100;
constexpr int16_t kPureEvil = 0;

// The first effect of the type goes, with the parts its handler built
// (they share its id).
void RemoveFirstEffectOfType(CQVSCreature* c, uint16_t type) {
    for (int i = 0; i < c->m_appliedEffects.m_nCount; ++i) {
        if (c->m_appliedEffects[i]->m_nType == type) {
            c->RemoveEffectById(c->m_appliedEffects[i]->m_nID);
            // Must return at once: removing by id can take several effects out of the list, and
            // the index and count would no longer fit.
            return;
        }
    }
}

// Removes the old effect before adding the new one, so calling it again, as each alignment update
// may do, does not pile up copies. The spell id of -1 ties the effect to no power.
void ApplyAlignmentEffect(CQVSCreature* c, uint16_t type) {
    RemoveFirstEffectOfType(c, type);
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = type;
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INNATE);
    effect->SetSubType(0);
    effect->SetCreator(c->m_idSelf);
    effect->m_nSpellId = -1;
    c->ApplyEffect(effect, 0, 0);
}

}  // namespace

void CQVSCreature::AddPureGoodPowers() {
    ApplyAlignmentEffect(this, kEffectPureGoodPowers);
}

void CQVSCreature::RemovePureGoodPowers() {
    RemoveFirstEffectOfType(this, kEffectPureGoodPowers);
}

void CQVSCreature::AddPureEvilPowers() {
    ApplyAlignmentEffect(this, CreatureConstants::kEffectPureEvilPowers);
}

void CQVSCreature::RemovePureEvilPowers() {
    RemoveFirstEffectOfType(this, CreatureConstants::kEffectPureEvilPowers);
}

// Works from the exact ends of the scale: 100 gives the good effect, 0 the evil one, and values
// between, even 99 or 1, remove both. The opposite effect goes first, so the two are not held
// together.
void CQVSCreature::UpdatePureGoodEvilPowers() {
    const int16_t alignment = m_pStats->m_nGoodEvil;
    if (alignment == kPureGood) {
        RemovePureEvilPowers();
        AddPureGoodPowers();
    } else if (alignment == kPureEvil) {
        RemovePureGoodPowers();
        AddPureEvilPowers();
    } else {
        RemovePureGoodPowers();
        RemovePureEvilPowers();
    }
}

// Connects the three action numbers queued in this code with the handlers that run them.
void CQVSCreature::InstallPowers() {
    SetActionHandler(kActionCastSpell, AIActionCastSpell);
    SetActionHandler(kActionItemCastSpell, AIActionItemCastSpell);
    SetActionHandler(kActionCounterSpell, AIActionCounterSpell);
    // Takes a copy of the call table, changes one entry and stores it back, so that entries set
    // elsewhere are kept.
    CQVSAreaOfEffectObject::Calls calls = CQVSAreaOfEffectObject::GetCalls();
    calls.CalculateSpellSaveDC = SpellSaveDC;
    CQVSAreaOfEffectObject::SetCalls(calls);
}
