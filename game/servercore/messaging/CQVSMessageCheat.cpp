// The reader of the developer commands (major 15): healing and
// invulnerability, which the console sends whenever the settings enable
// cheats, the administrator's debug-mode switch, and the commands that act
// only while the server's debug mode is on.
#include <cmath>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CPathfindInformation.h"
#include "CQVPartyTable.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSEncounter.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CQelResMan.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "QelNames.h"
#include "WinRuntimeExtras.h"

// Reads a developer command from a player's message and carries it out on the server.
// HandlePlayerToServerCheatMessage, at the end, checks the gate that applies to the minor number
// and then runs the command, mostly through a helper above it. A helper with a body to read takes
// its fields first, in the order they were written, tests the read with BodySound and acts only
// after that, so a short message changes nothing. A result of 0 means the command was refused; 1
// means it was handled, even if there turned out to be nothing to do. Effects start in NewEffect
// and are applied at once or queued on the AI master.
int g_bEnableSavingThrowDebugging = 0;
int g_bEnableMovementSpeedDebugging = 0;

namespace {

using H = CQVSEffectListHandler;

// Stands in wherever an effect has no creator, a chat line no speaker or a cast no target.
const uint64_t kCheatNoObject = CGameObject::INVALID_OBJECT_ID;
const uint32_t kActionJumpToPoint = 5;
const uint32_t kCheatActionSpeak = 14;
const uint16_t kResTypeItem = 2025;
const uint8_t kClassAny = 255;
// The highest level CheatLevelUp still accepts: a creature at 49 may gain a level, one at 50 is
// refused.
const int kMaxCheatLevel = 49;
const int32_t kAnimationDamageBox = 10005;
const int32_t kAnimationEffectStorm = 10017;
// Gives a damage effect the indices 0 to 20, so the integer 16 that NewDamage sets lies inside the
// range.
const int kCheatDamageIntegers = 21;
const float kTeleportSearchRadius = 20.0f;
const float kUnstickSearchRadius = 10.0f;
const float kUnstickPersonalSpace = 0.1f;
// Compared with a squared distance, so it stands for a move of 0.1: CheatUnstick leaves a creature
// alone unless the spot found is farther away than that.
const float kUnstickMinimumMoveSquared = 0.01f;
const float kDamageBoxHalfSize = 2.5f;
const float kHideSearchRange = 30.0f;
const float kHideOffsetY = 15.0f;

// These values arrive in the message as the minor number, so they must stay equal to what the
// sender uses. The numbers have gaps, and a minor that is not listed ends in the handler's default
// case with 0.
enum CheatMinor : uint8_t {
    CHEAT_TELEPORT = 1,
    CHEAT_RESURRECT = 2,
    CHEAT_CAST = 3,
    CHEAT_INVULNERABILITY = 4,
    CHEAT_KILL = 7,
    CHEAT_RUN_SCRIPT = 8,
    CHEAT_COMBAT_DEBUGGING = 9,
    CHEAT_VISUAL_EFFECT = 10,
    CHEAT_DAMAGE_BOX = 11,
    CHEAT_EFFECT_STORM = 13,
    CHEAT_SPAWN_ENEMY = 14,
    CHEAT_FLAG = 15,
    CHEAT_LEVEL_UP = 18,
    CHEAT_DEBUG_MODE = 21,
    CHEAT_MOVEMENT_DEBUGGING = 22,
    CHEAT_MODULE_VALUE = 25,
    CHEAT_UNSTICK = 32
};

// The pointer is handed out unchecked and the callers use it directly, so the server must exist
// before the first command is read.
CServerQelAppInternal* CheatServer() {
    return CServerQelAppInternal::s_pInternal;
}

// 1 when nothing was short and, when asked, nothing was left over.
int BodySound(CQVSMessage& m, int noneLeft) {
    // Overflow means a read went past the end of the message; underflow means data was left
    // unread. Commands that pass 0 for noneLeft tolerate trailing data.
    return !m.MessageReadOverflow() && (!noneLeft || !m.MessageReadUnderflow());
}

// The three reads are separate statements because their order matters: as arguments of one
// constructor call they could be evaluated in any order, and the coordinates could be swapped.
Vector ReadPoint(CQVSMessage& m) {
    Vector v;
    v.x = m.ReadFLOAT();
    v.y = m.ReadFLOAT();
    v.z = m.ReadFLOAT();
    return v;
}

// Leaves out the square root, so a caller must either compare with a squared limit, as
// CheatUnstick does, or take the root itself, as StormVolley does.
float CheatDistanceSquared(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The effect starts as instantaneous; CheatVisualEffect changes that afterwards when it has a
// duration. The caller holds the new object until it passes it to ApplyEffect or to the event
// queue, and nothing here deletes it later.
CGameEffect* NewEffect(uint16_t type, uint64_t creator) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = type;
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    effect->m_oidCreator = creator;
    return effect;
}

// An instantaneous damage effect of 21 integers: the amount as integer 0,
// integer 16 1000, and the integers from 1 to lastNone -1.
CGameEffect* NewDamage(uint64_t creator, int32_t amount, int lastNone) {
    CGameEffect* damage = NewEffect(H::EFFECT_DAMAGE, creator);
    // The count is set before any integer is written, since the writes below go up to index 16.
    damage->SetNumIntegers(kCheatDamageIntegers);
    damage->SetInteger(0, amount);
    // With lastNone 12, as the storm passes, integers 1 to 12 become -1; with 0, as the damage box
    // passes, the loop does not run and only integers 0 and 16 are written.
    for (int i = 1; i <= lastNone; ++i) {
        damage->SetInteger(i, -1);
    }
    damage->SetInteger(16, 1000);
    return damage;
}

// Queues a jump of the creature to the point of the area, as a new group.
void QueueJump(CQVSCreature* creature, const Vector& point, CQVSArea* area, int32_t option) {
    // The parameters are positional: three floats for the point, then the area's id, then the
    // option. The order must match what the jump action reads.
    objactions::Params p;
    p.Float(point.x);
    p.Float(point.y);
    p.Float(point.z);
    p.Object(area->m_idSelf);
    p.Int(option);
    objactions::Back(creature, kActionJumpToPoint, objactions::kNewGroup, p);
}

// Queues a line the creature says aloud, as a new group.
void QueueSay(CQVSCreature* creature, const CQelString& text) {
    // The action takes untyped, non-const pointers, so the constant text is first copied into a
    // local that can be pointed to.
    CQelString line = text;
    int32_t type = CQVSMessage::CHAT_TALK;
    // The two arrays run in parallel: entry i of types says what entry i of values points to, and
    // the 2 passed below is their common length.
    const uint32_t types[2] = {CQVSObjectActionNode::PARAMETER_STRING, CQVSObjectActionNode::PARAMETER_INTEGER};
    void* const values[2] = {&line, &type};
    creature->AddAction(kCheatActionSpeak, objactions::kNewGroup, types, values, 2);
}

// The server tell the teleport command answers with: no speaker, no name.
void Tell(CQVSMessage& m, CQVSPlayer* player, const CQelString& text) {
    m.SendServerToPlayerChatMessage(CQVSMessage::CHAT_SERVER_TELL, kCheatNoObject, text, player->m_nPlayerID,
                                    CQelString(""));
}

// The ids of the area's creatures other than the one left out, taken before
// anything acts on them.
CQelArrayList<uint64_t> OtherCreatures(CQVSArea* area, uint64_t leftOut) {
    // Callers look each id up again before using it, because applying an effect to one creature
    // may change the area's list or remove another object while they loop.
    CQelArrayList<uint64_t> ids;
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        const uint64_t id = area->m_aGameObjects[i];
        // The id to leave out is never looked up, and an id that no longer resolves to an object
        // is skipped like a non-creature.
        CQVSObject* object = id != leftOut ? CServerQelAppInternal::GetServerObject(id) : nullptr;
        if (object != nullptr && object->AsQVSCreature() != nullptr) {
            ids.Add(id);
        }
    }
    return ids;
}

// Milliseconds a bolt of the storm takes over d metres. Closer than a metre
// counts as a metre: the curve's denominator 3 ln d + 2 falls to 0 near
// 0.513 m and below it.
int32_t StormFlightMs(float distance) {
    // An infinite distance or one that is no number also counts as one metre, which keeps the
    // conversion to an integer below well defined.
    const double d = std::isfinite(distance) && distance > 1.0f ? distance : 1.0;
    // At 10 m the denominator is 3 * 2.303 + 2 = 8.908, giving 1122 ms; at one metre or less it is
    // 2, giving 500 ms.
    return static_cast<int32_t>(d / (3.0 * std::log(d) + 2.0) * 1000.0);
}

// Each call needs an effect object of its own, since the event carries the pointer until it fires;
// StormVolley therefore builds a new one for every event.
void QueueStormEffect(CServerAIMaster* master, uint32_t delayMs, uint64_t caster, uint64_t target,
                      CGameEffect* effect) {
    master->AddEventDeltaTime(0, delayMs, caster, target, CServerAIMaster::EVENT_APPLY_EFFECT, effect);
}

// Without a visual the effect is left with no integers at all, which differs from an effect whose
// integer 0 is 0.
CGameEffect* NewVisual(uint64_t creator, int withVisual, int32_t visual) {
    CGameEffect* effect = NewEffect(H::EFFECT_VISUALEFFECT, creator);
    if (withVisual) {
        effect->SetInteger(0, visual);
    } else {
        effect->SetNumIntegers(0);
    }
    return effect;
}

// One volley at the target: a flash when it is cast, then the bolt's
// flash, a hit and its damage when it arrives.
void StormVolley(CServerAIMaster* master, CQVSCreature* caster, CQVSObject* target) {
    // Spreads the volleys out in time: the remainder adds 0 to 2299 ms to the fixed 3000 ms, so
    // that bolts queued in the same call do not all start together.
    const uint32_t r = static_cast<uint32_t>(rand_wincompatible() % 2300);
    const float distance = std::sqrt(CheatDistanceSquared(caster->m_vPosition, target->m_vPosition));
    const uint32_t start = 3000 + r;
    // With r = 500 and a target 10 m away, the cast flash comes at 3500 ms and the other three
    // effects at 3500 + 1122 = 4622 ms. The distance is measured now, so a target that moves in
    // the meantime does not change the arrival.
    const uint32_t arrival = start + static_cast<uint32_t>(StormFlightMs(distance));
    const uint64_t c = caster->m_idSelf;
    const uint64_t t = target->m_idSelf;
    QueueStormEffect(master, start, c, t, NewVisual(c, 0, 0));
    QueueStormEffect(master, arrival, c, t, NewVisual(c, 0, 0));
    QueueStormEffect(master, arrival, c, t, NewVisual(c, 1, 61));
    QueueStormEffect(master, arrival, c, t, NewDamage(c, 50, 12));
}

// ---- The commands ----

int CheatResurrect(CQVSPlayer* player) {
    // Works on the player's game object, which need not be a creature; the psi points further down
    // are restored only if it is one and has stats.
    CQVSObject* object = player->GetGameObject();
    if (object == nullptr) {
        return 0;
    }
    // Resurrection goes first so that the heal meets an object that has already been brought back.
    object->ApplyEffect(NewEffect(H::EFFECT_RESURRECTION, kCheatNoObject), 0, 0);
    CGameEffect* heal = NewEffect(H::EFFECT_HEAL, kCheatNoObject);
    heal->SetInteger(0, object->GetMaxHitPoints(1));
    object->ApplyEffect(heal, 0, 0);
    CQVSCreature* creature = object->AsQVSCreature();
    if (creature != nullptr && creature->m_pStats != nullptr) {
        creature->m_pStats->m_nCurrentPsiPoints = creature->GetMaxPsiPoints();
    }
    return 1;
}

// Flips the plot flag of the first party slot's creature and gives the result to the whole party,
// so members never end up with opposite states. If the first has 0 and another already has 1, both
// end with 1. Without a usable creature in slot 0 there is nothing to flip and the command is
// refused.
int CheatInvulnerability() {
    const CServerQelAppServices& services = g_cServerQelAppServices;
    CServerPartySlot first;
    if (services.GetPartySlotCount == nullptr || services.GetPartySlot == nullptr ||
        services.GetPartySlotCount() < 1 || !services.GetPartySlot(0, &first) || !first.m_bHasClientCreature ||
        first.m_pServerCreature == nullptr) {
        return 0;
    }
    const int32_t plot = first.m_pServerCreature->m_bPlotObject ? 0 : 1;
    const int count = services.GetPartySlotCount();
    for (int i = 0; i < count; ++i) {
        CServerPartySlot slot;
        // Slots without a client creature or a server creature are passed over; they do not stop
        // the loop.
        if (services.GetPartySlot(i, &slot) && slot.m_bHasClientCreature && slot.m_pServerCreature != nullptr) {
            slot.m_pServerCreature->m_bPlotObject = plot;
        }
    }
    return 1;
}

// Does not depend on the debug mode being on, since this is the command that turns it on. What it
// requires instead is the administrator mark in the sender's network record.
int CheatDebugMode(CQVSMessage& m, CQVSPlayer* player) {
    const int on = m.ReadBOOL();
    if (!BodySound(m, 1)) {
        return 0;
    }
    CServerQelAppInternal* server = CheatServer();
    // Without a network layer there is no record to consult, and the null info leads to a refusal
    // below.
    CNetLayerPlayerInfo* info =
        server->m_pNetLayer != nullptr ? server->m_pNetLayer->GetPlayerInfo(player->m_nPlayerID) : nullptr;
    if (info == nullptr || info->m_bSysAdmin == 0) {
        return 0;
    }
    server->m_nDebugMode = on;
    m.SendServerToPlayerCheatDebugMode(on);
    return 1;
}

// The area a teleport lands in: the module's current one, else the
// creature's own (fromCreature set).
CQVSArea* TeleportArea(CQVSCreature* creature, int& fromCreature) {
    // Sets fromCreature even when no area is found; CheatTeleport tests for a null area first and
    // looks at the flag only after that.
    CQVSModule* module = CheatServer()->GetModule();
    CQVSArea* area = module != nullptr ? module->GetArea() : nullptr;
    fromCreature = area == nullptr;
    return area != nullptr ? area : creature->GetArea();
}

// 0 with the refusal told when the value lies outside 0 to bound (a value
// that is no number included).
int InsideArea(CQVSMessage& m, CQVSPlayer* player, char axis, float value, float bound) {
    // Both comparisons are false for a value that is no number, so it falls through to the
    // refusal. Both ends of the range are accepted.
    if (value >= 0.0f && value <= bound) {
        return 1;
    }
    CQelString text;
    text.Format("%c co-ordinate outside of area, should be in [%f, %f]", axis, 0.0, static_cast<double>(bound));
    Tell(m, player, text);
    return 0;
}

// Answers a bad area or coordinate with a tell and returns 1, because the command was understood
// and dealt with; 0 is kept for an unreadable body or a player without a creature.
int CheatTeleport(CQVSMessage& m, CQVSPlayer* player) {
    const CQelString name = m.ReadCQelString();
    const Vector point = ReadPoint(m);
    CQVSCreature* creature = player->GetCreature();
    if (!BodySound(m, 0) || creature == nullptr) {
        return 0;
    }
    int fromCreature = 0;
    CQVSArea* area = TeleportArea(creature, fromCreature);
    CQelString text;
    if (area == nullptr) {
        text.Format("Area %s not valid.", name.CStr());
        Tell(m, player, text);
        return 1;
    }
    // The name matters only when the area came from the creature itself: a non-empty name is then
    // refused. With the module's area the name is not consulted.
    if (fromCreature && name.CStr()[0] != '\0') {
        text.Format("Area %s is not a valid area.", name.CStr());
        Tell(m, player, text);
        return 1;
    }
    // The grid counts tiles of 10 units, so a width of 16 allows X from 0 to 160. The || stops at
    // the first refusal, so the player is told about one axis at a time. Z is not checked here.
    if (!InsideArea(m, player, 'X', point.x, static_cast<float>(area->m_nGridWidth) * 10.0f) ||
        !InsideArea(m, player, 'Y', point.y, static_cast<float>(area->m_nGridHeight) * 10.0f)) {
        return 1;
    }
    Vector spot;
    // Looks for a free spot within 20 units of the point asked for; if there is none, the creature
    // jumps to that exact point.
    if (!area->ComputeSafeLocation(point, kTeleportSearchRadius, creature->m_idSelf, 1, &spot)) {
        spot = point;
    }
    QueueJump(creature, spot, area, 0);
    return 1;
}

// The flags byte decides which optional fields follow: bit 1 a target id, bit 2 a point. With
// flags 3 both are read, in that order; with flags 2 the target stays the no-object id and the
// location argument is marked as present. Reading a field whose bit is clear would shift all later
// reads.
int CheatCast(CQVSMessage& m, CQVSPlayer* player) {
    const uint32_t power = m.ReadDWORD();
    const uint8_t flags = m.ReadBYTE();
    const uint64_t target = (flags & 1) ? m.ReadOBJECTIDServer() : kCheatNoObject;
    const Vector location = (flags & 2) ? ReadPoint(m) : Vector(0.0f, 0.0f, 0.0f);
    CQVSCreature* creature = player->GetCreature();
    if (!BodySound(m, 0) || creature == nullptr) {
        return 0;
    }
    creature->ActionManager(1);
    creature->AddCastSpellActions(power, kClassAny, 0, 0, 0, location, target, 0, (flags & 2) ? 1 : 0, 0, 0, 0, 0,
                                  -1, kClassAny, 0);
    return 1;
}

int CheatKill(CQVSMessage& m) {
    const uint64_t killer = m.ReadOBJECTIDServer();
    const uint64_t victimId = m.ReadOBJECTIDServer();
    // The lookup is made only after a sound read, so an id made up from a short message never
    // reaches it. A null victim then covers both the bad body and an unknown id.
    CQVSObject* victim = BodySound(m, 0) ? CServerQelAppInternal::GetServerObject(victimId) : nullptr;
    if (victim == nullptr) {
        return 0;
    }
    CGameEffect* death = NewEffect(H::EFFECT_DEATH, killer);
    death->SetInteger(0, 1);
    death->SetInteger(1, 1);
    victim->ApplyEffect(death, 0, 0);
    return 1;
}

int CheatRunScript(CQVSMessage& m, CQVSPlayer* player) {
    const CQelString name = m.ReadCQelString();
    CQVSCreature* creature = player->GetCreature();
    // Only a name the resource manager may look up reaches it.
    if (!BodySound(m, 1) || creature == nullptr || !QelIsResourceName(name) || g_pVirtualMachine == nullptr) {
        return 0;
    }
    g_pVirtualMachine->RunScript(name, static_cast<uint32_t>(creature->m_idSelf), 1);
    return 1;
}

// Writes the switches only after the body has proved sound, so a short message leaves them as they
// were. Combat debugging passes two switches, which thus always receive the same value; movement
// debugging passes null for the second.
int CheatSwitch(CQVSMessage& m, int* first, int* second) {
    const int on = m.ReadBOOL();
    if (!BodySound(m, 0)) {
        return 0;
    }
    *first = on;
    if (second != nullptr) {
        *second = on;
    }
    return 1;
}

int CheatVisualEffect(CQVSMessage& m) {
    const uint64_t targetId = m.ReadOBJECTIDServer();
    const uint16_t visual = m.ReadWORD();
    const float duration = m.ReadFLOAT();
    const uint64_t effectObject = m.ReadOBJECTIDServer();
    const uint8_t value = m.ReadBYTE();
    CQVSObject* target = BodySound(m, 0) ? CServerQelAppInternal::GetServerObject(targetId) : nullptr;
    if (target == nullptr) {
        return 0;
    }
    CGameEffect* effect = NewEffect(H::EFFECT_VISUALEFFECT, kCheatNoObject);
    effect->SetObjectID(0, effectObject);
    effect->SetInteger(0, visual);
    effect->SetInteger(1, value);
    // A duration of 0 keeps the instantaneous type from NewEffect; otherwise the effect becomes
    // temporary and carries the duration.
    if (duration != 0.0f) {
        effect->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
        effect->m_fDuration = duration;
    }
    target->ApplyEffect(effect, 0, 0);
    return 1;
}

// The notice goes to the player who controls the victim. A creature without such a player simply
// gets none.
void SendNasty(CQVSMessage& m, uint64_t victim, uint64_t attacker) {
    CQVSPlayer* controller = CheatServer()->GetClientObjectByObjectId(victim);
    if (controller != nullptr) {
        m.SendServerToPlayerCheatNasty(controller->m_nPlayerID, attacker);
    }
}

int CheatDamageBox(CQVSMessage& m, CQVSPlayer* player) {
    // The value is not used, but it has to be read: BodySound is asked below to refuse a message
    // with data left over.
    m.ReadBOOL();
    CQVSCreature* caster = player->GetCreature();
    CQVSArea* area = caster != nullptr ? caster->GetArea() : nullptr;
    if (!BodySound(m, 1) || area == nullptr) {
        return 0;
    }
    const Vector& o = caster->m_vOrientation;
    const Vector& p = caster->m_vPosition;
    // Moves the centre 2.5 times the orientation vector against the caster's facing: at position
    // (10, 10, 0) facing (1, 0, 0) it lies at (7.5, 10, 0).
    const Vector centre(p.x - kDamageBoxHalfSize * o.x, p.y - kDamageBoxHalfSize * o.y,
                        p.z - kDamageBoxHalfSize * o.z);
    // The trigger serves only as a shape to test positions against; this function owns it and
    // deletes it before returning.
    CQVSTrigger* box = new CQVSTrigger();
    box->m_vPosition = centre;
    box->CreateNewGeometry(kDamageBoxHalfSize, centre, area);
    SendNasty(m, caster->m_idSelf, caster->m_idSelf);
    const CQelArrayList<uint64_t> others = OtherCreatures(area, caster->m_idSelf);
    for (int i = 0; i < others.m_nCount; ++i) {
        CQVSObject* victim = CServerQelAppInternal::GetServerObject(others[i]);
        // An earlier hit may have removed a creature from the list, hence the null test before its
        // position is read.
        if (victim == nullptr || !box->InTrigger(victim->m_vPosition)) {
            continue;
        }
        CGameEffect* damage = NewDamage(caster->m_idSelf, 10, 0);
        damage->SetObjectID(0, caster->m_idSelf);
        victim->ApplyEffect(damage, 0, 0);
        SendNasty(m, victim->m_idSelf, caster->m_idSelf);
    }
    caster->SetAnimation(kAnimationDamageBox);
    delete box;
    return 1;
}

int CheatEffectStorm(CQVSMessage& m, CQVSPlayer* player) {
    m.ReadBOOL();
    CQVSCreature* caster = player->GetCreature();
    CQVSArea* area = caster != nullptr ? caster->GetArea() : nullptr;
    CServerAIMaster* master = CheatServer()->m_pServerAIMaster;
    if (!BodySound(m, 1) || area == nullptr || master == nullptr) {
        return 0;
    }
    // An empty object list ends the command as handled, before the caster's animation and opening
    // effect.
    if (area->m_aGameObjects.m_nCount == 0) {
        return 1;
    }
    const Vector& o = caster->m_vOrientation;
    const Vector& p = caster->m_vPosition;
    // Places the opening visual four times the orientation vector in front of the caster.
    area->ApplyEffect(NewVisual(caster->m_idSelf, 1, 32), Vector(p.x + 4.0f * o.x, p.y + 4.0f * o.y, p.z + 4.0f * o.z),
                      o);
    caster->SetAnimation(kAnimationEffectStorm);
    const CQelArrayList<uint64_t> others = OtherCreatures(area, caster->m_idSelf);
    for (int i = 0; i < others.m_nCount; ++i) {
        CQVSObject* target = CServerQelAppInternal::GetServerObject(others[i]);
        // A remainder of 0 spares the target, so about one creature in three is left out.
        if (target == nullptr || rand_wincompatible() % 3 == 0) {
            continue;
        }
        int volleys = 0;
        do {
            StormVolley(master, caster, target);
            // The limit is drawn again on every pass. After the first volley a draw of 2 allows
            // another; after the second no draw from 0 to 2 is larger, so a target gets one or two
            // volleys.
            ++volleys;
        } while (volleys < rand_wincompatible() % 3);
    }
    return 1;
}

// The goon's hiding place near the player, z on the ground; 0 when there is
// none (the creature then says so).
int FindHidingPlace(CQVSArea* area, CQVSPlayer* player, CQVSCreature* goon, Vector* spot) {
    CQVSObject* object = player->GetGameObject();
    CQVSCreature* speaker = player->GetCreature();
    // The search starts 15 units along Y from the player's object, or at (0, 15, 0) when the
    // player has none.
    const Vector from = object != nullptr ? Vector(object->m_vPosition.x, object->m_vPosition.y + kHideOffsetY,
                                                   object->m_vPosition.z)
                                          : Vector(0.0f, kHideOffsetY, 0.0f);
    // The search uses the goon's own pathfinding data, which is why the creature has to be created
    // before its place is known.
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(goon->m_pcPathfindInformation);
    Vector out(0.0f, 0.0f, 0.0f);
    const int found = area->ComputeNonVisibleLocation(from, &state, 1, &out, kHideSearchRange);
    // There are two kinds of failure. A point of -1 on all three axes means no place at all; any
    // other point is still usable, though not hidden, and the function goes on with it and words
    // the message accordingly.
    if (!found && out.x == -1.0f && out.y == -1.0f && out.z == -1.0f) {
        if (speaker != nullptr) {
            QueueSay(speaker, CQelString("There was no place to spawn the goon."));
        }
        return 0;
    }
    // Replaces the height before the text is built, so the spoken position is the one handed back.
    // The casts cut off the fraction: 12.9 is spoken as 12.
    out.z = area->ComputeHeight(out, 1);
    CQelString text;
    text.Format(found ? "My spider sense tells me the goon is hiding at (%d, %d, %d)."
                      : "The goon couldn't find a place to hide, he's at (%d, %d, %d)",
                static_cast<int>(out.x), static_cast<int>(out.y), static_cast<int>(out.z));
    if (speaker != nullptr) {
        QueueSay(speaker, text);
    }
    *spot = out;
    return 1;
}

void PlaceItemFromTemplate(const CResRef& name, CQVSArea* area, const Vector& spot) {
    // The name is checked for form and existence before an item is created, so an empty or unknown
    // template places nothing and the goon still appears.
    if (!QelIsResourceName(name.GetResRefStr()) || g_pQelResMan == nullptr ||
        !g_pQelResMan->Exists(name, kResTypeItem, nullptr)) {
        return;
    }
    CQVSItem* item = new CQVSItem();
    // A failed load leaves the item outside any area, so it is deleted here; once added to the
    // area it is no longer this function's to free.
    if (!item->LoadFromTemplate(name)) {
        delete item;
        return;
    }
    item->SetPosition(spot, 1, 0, 0);
    item->AddToArea(area, spot.x, spot.y, spot.z, 1);
}

int CheatSpawnEnemy(CQVSMessage& m, CQVSPlayer* player) {
    // The object id is not used, but the appearance and the item name come after it in the
    // message.
    m.ReadOBJECTIDServer();
    const uint8_t appearance = m.ReadBYTE();
    const CResRef itemTemplate = m.ReadCResRef();
    if (!BodySound(m, 1)) {
        return 0;
    }
    CQVSModule* module = CheatServer()->GetModule();
    CQVSArea* area = module != nullptr ? module->GetArea() : nullptr;
    if (area == nullptr) {
        return 1;
    }
    CQVSCreature* goon = new CQVSCreature();
    // The appearance is stored on the creature and, when it has stats, there as well, so the two
    // agree.
    goon->m_nAppearance = appearance;
    if (goon->m_pStats != nullptr) {
        goon->m_pStats->m_nAppearanceType = appearance;
        goon->m_pStats->m_nPhenotype = 0;
        goon->m_pStats->m_nGender = 0;
        goon->m_pStats->m_lsFirstName.AddString(0, CQelString("Hostile"));
        goon->m_pStats->m_lsLastName.AddString(0, CQelString("Nudist"));
    }
    CQVSEncounter* encounter = new CQVSEncounter();
    encounter->AddToArea(area, encounter->m_vPosition.x, encounter->m_vPosition.y, encounter->m_vPosition.z, 0);
    Vector spot;
    // Until AddToArea the goon belongs to this function, so it must be deleted when no place is
    // found. The encounter has already been given to the area and is left there.
    if (!FindHidingPlace(area, player, goon, &spot)) {
        delete goon;
        return 1;
    }
    // The scripts are assigned before the goon enters the area, so they are in place from its
    // first moment there.
    goon->m_sScripts[CQVSCreature::SCRIPT_HEARTBEAT] = "b_heart";
    goon->m_sScripts[CQVSCreature::SCRIPT_ATTACKED] = "b_attacked";
    goon->m_sScripts[CQVSCreature::SCRIPT_DAMAGED] = "b_damage";
    goon->m_sScripts[CQVSCreature::SCRIPT_DEATH] = "b_death";
    goon->AddToArea(area, spot.x, spot.y, spot.z, 0, 0);
    PlaceItemFromTemplate(itemTemplate, area, spot);
    return 1;
}

int CheatLevelUp(CQVSPlayer* player) {
    CQVSCreature* creature = player->GetCreature();
    if (creature == nullptr || creature->m_pStats == nullptr || creature->m_pStats->GetLevel(0) > kMaxCheatLevel) {
        return 0;
    }
    // Raises the experience to what the next level requires; the level itself is not changed in
    // this function.
    creature->m_pStats->SetExperience(static_cast<uint32_t>(creature->m_pStats->GetExpNeededForLevelUp()), 1);
    return 1;
}

int CheatModuleValue(CQVSMessage& m) {
    const uint8_t value = m.ReadBYTE();
    CQVSModule* module = CheatServer()->GetModule();
    if (!BodySound(m, 0) || module == nullptr) {
        return 0;
    }
    module->m_nDeveloperValue = value;
    return 1;
}

// Searches for a nearby spot while the creature's personal space is cut to 0.1, then puts the old
// size back. The step tolerance is recomputed after both changes because it depends on that size,
// and both are restored before the result is examined, so no return path leaves the creature with
// the small size.
int CheatUnstick(CQVSPlayer* player) {
    CQVSCreature* creature = player->GetCreature();
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    CPathfindInformation* path = creature != nullptr ? creature->m_pcPathfindInformation : nullptr;
    if (area == nullptr || path == nullptr) {
        return 0;
    }
    const float personalSpace = path->m_fPersonalSpace;
    path->m_fPersonalSpace = kUnstickPersonalSpace;
    path->ComputeStepTolerance();
    Vector spot;
    const int found = area->ComputeSafeLocation(creature->m_vPosition, kUnstickSearchRadius, creature->m_idSelf, 1,
                                                &spot);
    path->m_fPersonalSpace = personalSpace;
    path->ComputeStepTolerance();
    // A spot 0.05 away gives 0.0025, not above 0.01, so the creature stays and keeps its actions;
    // one 0.2 away gives 0.04 and leads to the jump.
    if (!found || CheatDistanceSquared(spot, creature->m_vPosition) <= kUnstickMinimumMoveSquared) {
        return 1;
    }
    // The clearing must come before the jump is queued, or it would remove the jump too.
    creature->ClearAllActions(0);
    QueueJump(creature, spot, area, 1);
    return 1;
}

// The settings' cheat gate, as the console reads it.
int CheatsTurnedOn() {
    // If the service is not installed, the answer is that cheats are off.
    const CServerQelAppServices& services = g_cServerQelAppServices;
    return services.GetCheatsTurnedOn != nullptr && services.GetCheatsTurnedOn() != 0;
}

}  // namespace

int CQVSMessage::HandlePlayerToServerCheatMessage(CQVSPlayer* player, uint8_t minor) {
    // A message already read past its end is refused before any gate or command looks at it.
    if (MessageReadOverflow()) {
        return 0;
    }
    // Healing and invulnerability come from the console, which sends them
    // only while the settings enable cheats: the server asks the same gate.
    if (minor == CHEAT_RESURRECT || minor == CHEAT_INVULNERABILITY) {
        if (!CheatsTurnedOn()) {
            ClearReadMessage();
            return 0;
        }
        return minor == CHEAT_RESURRECT ? CheatResurrect(player) : CheatInvulnerability();
    }
    // Tested ahead of the debug-mode gate below; behind it, the mode could not be switched on
    // while it is off.
    if (minor == CHEAT_DEBUG_MODE) {
        return CheatDebugMode(*this, player);
    }
    // From here on every command needs the debug mode. When it is off, the rest of the message is
    // dropped unread.
    if (CheatServer()->m_nDebugMode == 0) {
        ClearReadMessage();
        return 0;
    }
    switch (minor) {
        case CHEAT_TELEPORT:
            return CheatTeleport(*this, player);
        case CHEAT_CAST:
            return CheatCast(*this, player);
        case CHEAT_KILL:
            return CheatKill(*this);
        case CHEAT_RUN_SCRIPT:
            return CheatRunScript(*this, player);
        case CHEAT_COMBAT_DEBUGGING:
            return CheatSwitch(*this, &g_bEnableCombatDebugging, &g_bEnableSavingThrowDebugging);
        case CHEAT_VISUAL_EFFECT:
            return CheatVisualEffect(*this);
        case CHEAT_DAMAGE_BOX:
            return CheatDamageBox(*this, player);
        case CHEAT_EFFECT_STORM:
            return CheatEffectStorm(*this, player);
        case CHEAT_SPAWN_ENEMY:
            return CheatSpawnEnemy(*this, player);
        case CHEAT_FLAG:
            // Has no body: each message flips the flag, so sending it twice restores the earlier
            // state.
            player->m_bCheatFlag = player->m_bCheatFlag ? 0 : 1;
            return 1;
        case CHEAT_LEVEL_UP:
            return CheatLevelUp(player);
        case CHEAT_MOVEMENT_DEBUGGING:
            return CheatSwitch(*this, &g_bEnableMovementSpeedDebugging, nullptr);
        case CHEAT_MODULE_VALUE:
            return CheatModuleValue(*this);
        case CHEAT_UNSTICK:
            return CheatUnstick(player);
        default:
            return 0;
    }
}
