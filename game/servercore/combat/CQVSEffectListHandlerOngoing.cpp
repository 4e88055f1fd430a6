// Handlers of the effects that work over time or change what is seen:
// regeneration, disease, poison, movement speed, visual effects, areas of
// effect, beams, haste and slow, and summoned creatures. The apply handlers
// mostly prepare the effect's parameters; the object's effect-list update
// and the objects they start carry on from there.
#include <algorithm>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CLoopingVisualEffect.h"
#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSEffectListHandlerCommon.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectCast.h"
#include "CQVSPlayer.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"

using namespace effecthandlers;

namespace {

using H = CQVSEffectListHandler;

constexpr int32_t kVisualDisease = 51;
constexpr int32_t kVisualPoison = 1003;
constexpr int kFeedbackImmuneDisease = 125;
constexpr int kFeedbackImmunePoison = 62;
constexpr int kFeedbackImmuneSlow = 146;
constexpr int kVoicePoisoned = 28;
constexpr int32_t kPoisonResistedPowerA = 7;
constexpr int32_t kPoisonResistedPowerB = 38;
constexpr uint8_t kSaveFortitude = 1;
constexpr uint8_t kSaveVersusDisease = 5;
constexpr uint8_t kSaveVersusPoison = 12;
constexpr uint16_t kSubtypeTracked = 8;
// The largest whole number of seconds whose milliseconds still fit 32 bits: 4294967 * 1000 =
// 4294967000, just under the limit of 4294967295, while one second more would wrap round to a tiny
// delay.
constexpr float kMaxDelaySeconds = 4294967.0f;
constexpr float kVisibleReach = CQVSObjectCast::MAX_OBJECT_VISIBLE_DISTANCE + 2.0f;

// Takes a pointer to a member of CTwoDimArrays, so one function serves each table. It yields null
// while the rules or their arrays are not there, which callers must allow for.
C2DA* RuleTable(C2DA* CTwoDimArrays::*table) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*table : nullptr;
}

// The result starts at the fallback, so a null table, or a lookup that writes nothing, gives the
// fallback back. The handlers here pass 0, which makes a missing column read as no delay, no
// duration or a save difficulty of 0.
int TableInt(C2DA* table, int row, const char* column, int fallback) {
    int value = fallback;
    if (table != nullptr) {
        table->GetINTEntry(row, CQelString(column), &value);
    }
    return value;
}

// Reads the object's active timer as a day and a time within that day. Both outputs are zeroed
// first, so without a server or timer the caller gets day 0, time 0 and never an unset value.
void EffectListHandlerOngoingNow(CQVSObject* object, uint32_t* day, uint32_t* time) {
    *day = 0;
    *time = 0;
    CServerQelAppInternal* server = Server();
    CWorldTimer* timer = server != nullptr ? server->GetActiveTimer(object->m_idSelf) : nullptr;
    if (timer != nullptr) {
        unsigned d = 0;
        unsigned t = 0;
        timer->GetWorldTime(&d, &t);
        *day = d;
        *time = t;
    }
}

// Stamps the current world time into two neighbouring integer slots, the day at dayIndex and the
// time right after it. Each call therefore claims dayIndex + 1 as well, and no other value of that
// effect may be kept there.
void SetNow(CQVSObject* object, CGameEffect* effect, int dayIndex) {
    uint32_t day = 0;
    uint32_t time = 0;
    EffectListHandlerOngoingNow(object, &day, &time);
    effect->SetInteger(dayIndex, static_cast<int32_t>(day));
    effect->SetInteger(dayIndex + 1, static_cast<int32_t>(time));
}

// The movement-rate factor the creature's speed effects give, the handled
// one left out when removing: increases multiply by their stored share,
// decreases by what they leave. One product, whatever the order.
void RecomputeMovementRate(CQVSCreature* c, const CGameEffect* applied, const CGameEffect* removed) {
    double factor = 1.0;
    // An increase of 150 and a decrease of 30 give 1.5 * 0.7 = 1.05. Since the product is rebuilt
    // from 1.0 on each call, taking an effect away needs no division and leaves no rounding error
    // behind.
    auto take = [&factor](const CGameEffect* e) {
        if (e->m_nType == H::EFFECT_MOVEMENT_SPEED_INCREASE) {
            factor *= e->GetInteger(0) / 100.0;
        } else if (e->m_nType == H::EFFECT_MOVEMENT_SPEED_DECREASE) {
            factor *= 1.0 - e->GetInteger(0) / 100.0;
        }
    };
    for (int i = 0; i < c->m_appliedEffects.m_nCount; ++i) {
        // The applied effect is skipped in the list and taken once after the loop, so it counts
        // exactly once whether or not it has been entered in the list yet. The test compares
        // pointers, so the caller must pass the very effect object that the list holds.
        if (c->m_appliedEffects[i] != removed && c->m_appliedEffects[i] != applied) {
            take(c->m_appliedEffects[i]);
        }
    }
    if (applied != nullptr) {
        take(applied);
    }
    c->SetMovementRateFactor(static_cast<float>(factor));
}

CQVSCreature* EffectListHandlerOngoingPlayerCreature() {
    CServerQelAppInternal* server = Server();
    return server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
}

// Sends a one-off visual to the player when its creature's client twin is
// near enough to see it.
void SendVisual(CQVSObject* object, const CGameEffect* effect, uint64_t targetId, uint64_t sourceId, int missFlag,
                const Vector& missPoint) {
    CServerQelAppInternal* server = Server();
    CQVSCreature* player = EffectListHandlerOngoingPlayerCreature();
    if (server == nullptr || server->m_pQVSMessage == nullptr || player == nullptr ||
        player->GetClientObject() == nullptr) {
        return;
    }
    // Both sides of the test stay squared, which spares the square root. Height counts too, so a
    // player far above or below the object gets nothing.
    const Vector d = player->m_vPosition - object->m_vPosition;
    if (d.x * d.x + d.y * d.y + d.z * d.z > kVisibleReach * kVisibleReach) {
        return;
    }
    CQVSPlayer* client = server->GetClientObjectByObjectId(player->m_idSelf);
    if (client == nullptr) {
        return;
    }
    // The visual's row goes out as 16 bits and integer 1 as 8 bits, so values beyond those ranges
    // would lose their upper part. Object 1 and the duration are passed on from the effect as they
    // are.
    server->m_pQVSMessage->SendServerToPlayerGameObjUpdateVisEffect(
        client, static_cast<uint16_t>(effect->GetInteger(0)), targetId, sourceId, effect->GetObjectID(1),
        static_cast<uint8_t>(effect->GetInteger(1)), static_cast<uint8_t>(missFlag), missPoint, effect->m_fDuration);
}

}  // namespace

// ---- Regeneration, disease and poison ----

int CQVSEffectListHandler::OnApplyRegenerate(CQVSObject* target, CGameEffect* effect, int) {
    // The world time goes into integers 2 and 3. Objects that are not creatures keep the effect
    // without a time stamp.
    if (AsCreature(target) != nullptr) {
        SetNow(target, effect, 2);
    }
    return kKeep;
}

// The checks, the saving throw and the incubation run only for a fresh disease. On loading they
// are skipped, so the end time already stored in integers 3 and 4 stands and just the visual is
// put on again.
int CQVSEffectListHandler::OnApplyDisease(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kDrop;
    }
    if (!loading) {
        // The disease has to stay on the creature until its incubation has passed, so an
        // instantaneous one is turned into a permanent one.
        if (effect->GetDurationType() == CGameEffect::DURATION_TYPE_INSTANTANEOUS) {
            effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        }
        if (c->m_bPlotObject) {
            return kDrop;
        }
        if (Immune(c, effect, IMMUNITY_TYPE_DISEASE)) {
            SendBothFeedback(c, effect->m_oidCreator, kFeedbackImmuneDisease);
            return kDrop;
        }
        // A creature carries one disease at a time: while another is on it, a new one is dropped
        // before any saving throw is rolled.
        if (CountOthers(c, effect, EFFECT_DISEASE) > 0) {
            return kDrop;
        }
        C2DA* table = RuleTable(&CTwoDimArrays::m_pDiseaseTable);
        const int row = effect->GetInteger(0);
        const int dc = TableInt(table, row, "First_Save", 0);
        // Any result but 0 means the creature withstood the disease, and the effect is dropped.
        // The difficulty comes from First_Save in the row named by integer 0.
        if (c->SavingThrowRoll(kSaveFortitude, static_cast<uint16_t>(dc), kSaveVersusDisease, effect->m_oidCreator, 0,
                               0, 0) != 0) {
            return kDrop;
        }
        c->DisplayFloatyDataToSelf(0);
        CServerQelAppInternal* server = Server();
        CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
        CWorldTimer* timer = server != nullptr ? server->GetActiveTimer(c->m_idSelf) : nullptr;
        const uint32_t minutesPerHour = module != nullptr ? module->m_nMinutesPerHour : 0;
        // Incubation in real milliseconds. With 2 hours in the table and 5 minutes to the game
        // hour it is 2 * 5 * 60000 = 600000, or 600 seconds. Negative hours count as 0, and the
        // 64-bit cast comes first so that the product is not formed in 32 bits.
        const uint64_t incubation =
            static_cast<uint64_t>(TableInt(table, row, "Incu_Hours", 0) > 0 ? TableInt(table, row, "Incu_Hours", 0) : 0) *
            minutesPerHour * 60000u;
        uint32_t day = 0;
        uint32_t time = 0;
        EffectListHandlerOngoingNow(c, &day, &time);
        // The end starts out equal to the present moment, so without a timer the two slots still
        // receive defined values.
        unsigned endDay = day;
        unsigned endTime = time;
        if (timer != nullptr) {
            // The incubation is split into whole days and the rest of a day, because world time is
            // kept as that pair, and AddWorldTimes then joins it to the present.
            timer->AddWorldTimes(day, time, timer->GetCalendarDayFromSeconds(incubation / 1000.0f),
                                 timer->GetTimeOfDayFromSeconds(incubation / 1000.0f), &endDay, &endTime);
        }
        effect->SetInteger(3, static_cast<int32_t>(endDay));
        effect->SetInteger(4, static_cast<int32_t>(endTime));
    }
    CGameEffect* visual = Derive(effect, EFFECT_VISUALEFFECT);
    visual->SetInteger(0, kVisualDisease);
    c->ApplyEffect(visual, loading, 0);
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveDisease(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

int CQVSEffectListHandler::OnApplyPoison(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    // Turning a poison down differs from turning a disease down: the effect is reported as kept
    // and its removal is requested through PostRemoveEffect. OnRemovePoison must therefore cope
    // with poisons that never took hold, which is why it compares effect ids.
    auto refuse = [&]() {
        PostRemoveEffect(0, effect->m_oidCreator, c->m_idSelf, effect);
        return kKeep;
    };
    if (!loading) {
        // A second poison is refused while the first is active, so m_nPoisonEffectId has just one
        // effect to point to.
        if (c->m_bPlotObject || Fallen(c) || c->m_bPoisoned) {
            return refuse();
        }
        if (Immune(c, effect, IMMUNITY_TYPE_POISON)) {
            // Both the poisoner and the target are told. The poisoner may be gone by now, hence
            // the null test, and each recipient gets a message object of its own.
            for (CQVSCreature* to : {FindCreature(effect->m_oidCreator), c}) {
                if (to == nullptr) {
                    continue;
                }
                CQVCCMessageData* data = new CQVCCMessageData();
                data->SetObjectID(0, c->m_idSelf);
                data->SetInteger(0, 0);
                data->SetInteger(1, 0);
                data->SetInteger(2, DAMAGE_FLAG_POISON);
                to->SendFeedbackMessage(kFeedbackImmunePoison, data);
            }
            return refuse();
        }
        SetNow(c, effect, 1);
        C2DA* table = RuleTable(&CTwoDimArrays::m_pPoisonTable);
        // Without the poison table there is no damage, period or duration to work with, so the
        // poison is refused, whereas the disease handler carries on with zeros.
        if (table == nullptr) {
            return refuse();
        }
        const int row = effect->GetInteger(0);
        const int dc = TableInt(table, row, "DC_SAVE", 0);
        if (c->SavingThrowRoll(kSaveFortitude, static_cast<uint16_t>(dc), kSaveVersusPoison, effect->m_oidCreator, 0,
                               0, 0) != 0) {
            // For these two powers a successful save is also shown as a resisted power: the extra
            // effect leads to OnApplyPsiResisted, which plays the visual and the animation. The
            // poison itself is refused either way.
            if (effect->m_nSpellId == kPoisonResistedPowerA || effect->m_nSpellId == kPoisonResistedPowerB) {
                CGameEffect* resisted = NewEffect(EFFECT_PSIRESISTED, CGameEffect::DURATION_TYPE_INSTANTANEOUS,
                                                  effect->m_oidCreator);
                resisted->SetObjectID(0, effect->m_oidCreator);
                c->ApplyEffect(resisted, 0, 0);
            }
            return refuse();
        }
        CQVCCMessageData news;
        news.SetInteger(0, TableInt(table, row, "Name", 0));
        news.SetObjectID(0, c->m_idSelf);
        c->BroadcastPoisoned(&news);
        c->BroadcastVoiceChat(kVoicePoisoned);
        effect->SetFloat(0, 2.0f);
        // The first damage falls during the application itself, before the second time stamp is
        // written to integers 3 and 4. The first stamp, in integers 1 and 2, dates from before the
        // saving throw.
        c->ApplyPoisonDamage(row, effect, 0, 1.0f);
        SetNow(c, effect, 3);
        // The table gives the duration in seconds, as effect durations are.
        const int duration = TableInt(table, row, "DURATION", 0);
        effect->SetInteger(5, duration);
        // Whatever duration type the effect arrived with, a poison that takes hold becomes
        // temporary, so that it ends by itself after the table's DURATION. Integer 5 keeps the
        // same number next to m_fDuration.
        effect->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
        effect->m_fDuration = static_cast<float>(duration);
        effect->SetInteger(6, TableInt(table, row, "PERIOD", 0));
        effect->SetInteger(7, 0);
    }
    // Loading reaches this part too: the flag and the id on the creature are set again from the
    // stored effect, while the row, period and time stamps in its slots are left as they were.
    CGameEffect* visual = NewEffect(EFFECT_VISUALEFFECT, CGameEffect::DURATION_TYPE_INSTANTANEOUS, effect->m_oidCreator);
    visual->SetInteger(0, kVisualPoison);
    visual->SetInteger(2, 0);
    visual->SetObjectID(0, effect->m_oidCreator);
    c->ApplyEffect(visual, loading, 0);
    c->m_bPoisoned = 1;
    c->m_nPoisonEffectId = effect->m_nID;
    return kKeep;
}

int CQVSEffectListHandler::OnRemovePoison(CQVSObject* target, CGameEffect* effect) {
    CQVSCreature* c = AsCreature(target);
    // Only the poison that set the flag may clear it. If a second poison is refused and then
    // removed, its id differs from m_nPoisonEffectId and the first one stays in force.
    if (c != nullptr && c->m_bPoisoned && c->m_nPoisonEffectId == effect->m_nID) {
        c->m_bPoisoned = 0;
        c->m_nPoisonEffectId = 0;
    }
    return DELETE_EFFECT;
}

// ---- Movement speed ----

int CQVSEffectListHandler::OnApplyMovementSpeedIncrease(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    // Amounts from 0 to 99 are read as a bonus on top of the normal rate: 50 becomes 150, a factor
    // of 1.5. The result is written back, because RecomputeMovementRate reads the stored value,
    // and 150 passes this test unchanged if the effect is applied again.
    if (effect->GetInteger(0) <= 99) {
        effect->SetInteger(0, 100 + effect->GetInteger(0));
    }
    RecomputeMovementRate(c, effect, nullptr);
    return kKeep;
}

int CQVSEffectListHandler::OnApplyMovementSpeedDecrease(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    // At 100 the factor would be 0 and the creature would stand still, so 99 is the largest
    // decrease accepted, leaving 0.01 of the rate. Dropping the effect here also keeps it out of
    // later products.
    if (Immune(c, effect, IMMUNITY_TYPE_MOVEMENT_SPEED_DECREASE) || effect->GetInteger(0) > 99 || c->m_bPlotObject) {
        return kDrop;
    }
    RecomputeMovementRate(c, effect, nullptr);
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveMovementSpeedIncrease(CQVSObject* target, CGameEffect* effect) {
    if (CQVSCreature* c = AsCreature(target)) {
        RecomputeMovementRate(c, nullptr, effect);
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnRemoveMovementSpeedDecrease(CQVSObject* target, CGameEffect* effect) {
    // The same code suits both kinds, since RecomputeMovementRate leaves the removed effect out by
    // its pointer and tells increases from decreases by type.
    return OnRemoveMovementSpeedIncrease(target, effect);
}

// ---- Visual effects and beams ----

int CQVSEffectListHandler::OnApplyVisualEffect(CQVSObject* target, CGameEffect* effect, int) {
    if (target == nullptr) {
        return kDrop;
    }
    const int32_t visual = effect->GetInteger(0);
    const bool miss = effect->GetInteger(2) == 1;
    uint64_t source = effect->GetObjectID(0);
    // An effect that names no source is shown as coming from its creator. Both kNoObject and 0
    // count as unnamed.
    if (source == kNoObject || source == 0) {
        source = effect->m_oidCreator;
    }
    uint64_t targetId = target->m_idSelf;
    int missFlag = 1;
    Vector missPoint;
    // A miss aims at a point near the target and not at the target itself, so the target id is
    // blanked. The flag is 1 if that point lies exactly 1.0 above the target's position and 2
    // otherwise.
    if (miss) {
        missPoint = CQVSObjectCast::CalculateSpellRangedMissTarget(target, effect->m_oidCreator, target->m_idSelf);
        targetId = kNoObject;
        missFlag = missPoint.z == target->m_vPosition.z + 1.0f ? 1 : 2;
    }
    CQelString kind;
    C2DA* table = RuleTable(&CTwoDimArrays::m_pVisualEffectTable);
    const bool fireAndForget =
        table != nullptr && table->GetCQelStringEntry(visual, CQelString("Type_FD"), &kind) && kind == CQelString("F");
    // Only a lasting visual that hits and is not marked F in Type_FD becomes a looping one, and
    // only then is the effect kept, since OnRemoveVisualEffect has something to take off later.
    // Anything else is sent once and dropped.
    if (effect->GetDurationType() != CGameEffect::DURATION_TYPE_INSTANTANEOUS && !miss && !fireAndForget) {
        target->AddLoopingVisualEffect(static_cast<uint16_t>(visual), source,
                                       static_cast<uint8_t>(effect->GetInteger(1)));
        return kKeep;
    }
    const bool beam = CLoopingVisualEffect::GetIsBeam(static_cast<uint16_t>(visual)) != 0;
    // A beam needs both ends, so it is not sent once its source object is gone. Other visuals can
    // do without a source, but the target must be in an area.
    if (target->GetAreaId() != CQVSObject::INVALID_OBJECT_ID && (!beam || FindObject(source) != nullptr)) {
        SendVisual(target, effect, targetId, source, missFlag, missPoint);
    }
    return kDrop;
}

int CQVSEffectListHandler::OnRemoveVisualEffect(CQVSObject* target, CGameEffect* effect) {
    if (target != nullptr) {
        target->RemoveLoopingVisualEffect(static_cast<uint16_t>(effect->GetInteger(0)));
    }
    return DELETE_EFFECT;
}

int CQVSEffectListHandler::OnApplyBeam(CQVSObject* target, CGameEffect* effect, int loading) {
    if (target == nullptr) {
        return kKeep;
    }
    const uint8_t type = target->m_nObjectType;
    if (type == CGameObject::OBJECT_TYPE_CREATURE || type == CGameObject::OBJECT_TYPE_TRIGGER ||
        type == CGameObject::OBJECT_TYPE_PLACEABLE || type == CGameObject::OBJECT_TYPE_DOOR) {
        // The beam is carried by a visual effect of its own. Integers 0 to 2 and object 0 are
        // copied slot for slot, because OnApplyVisualEffect reads the row, the extra byte, the
        // miss flag and the source from the same places.
        CGameEffect* visual = Derive(effect, EFFECT_VISUALEFFECT);
        for (int i = 0; i < 3; ++i) {
            visual->SetInteger(i, effect->GetInteger(i));
        }
        visual->SetObjectID(0, effect->GetObjectID(0));
        target->ApplyEffect(visual, loading, 0);
    }
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveBeam(CQVSObject*, CGameEffect*) { return DELETE_EFFECT; }

// ---- Areas of effect ----

int CQVSEffectListHandler::OnApplyAreaOfEffect(CQVSObject* target, CGameEffect* effect, int) {
    CQVSCreature* c = AsCreature(target);
    CServerQelAppInternal* server = Server();
    CQVSArea* area = c != nullptr ? c->GetArea() : nullptr;
    if (c == nullptr || server == nullptr || server->m_pGameObjectArray == nullptr) {
        return kDrop;
    }
    CQVSAreaOfEffectObject* zone = new CQVSAreaOfEffectObject();
    // The zone needs an entry in the object array before its id can be handed out. If that fails
    // nobody else holds the zone yet, so it is deleted here.
    if (!zone->ListIn(server->m_pGameObjectArray)) {
        delete zone;
        return kDrop;
    }
    const uint64_t id = zone->m_idSelf;
    zone->SetCreator(effect->m_oidCreator);
    zone->LoadAreaEffect(effect->GetInteger(0));
    const int slots[3] = {CQVSAreaOfEffectObject::SCRIPT_ON_ENTER, CQVSAreaOfEffectObject::SCRIPT_HEARTBEAT,
                          CQVSAreaOfEffectObject::SCRIPT_ON_EXIT};
    // Strings 0, 1 and 2 are the enter, heartbeat and exit scripts. They are set after
    // LoadAreaEffect so that a script named by the effect has the last word, and an empty string
    // leaves the slot alone.
    for (int i = 0; i < 3; ++i) {
        const CQelString script = effect->GetString(i);
        if (script != "") {
            zone->m_sScripts[slots[i]] = script;
        }
    }
    zone->SetEffectSpellId(static_cast<uint32_t>(effect->m_nSpellId));
    zone->SetTargetObjID(c->m_idSelf);
    c->m_lstAttachedAreaOfEffects.AddUnique(id);
    if (area != nullptr) {
        zone->AddToArea(area, c->m_vPosition.x, c->m_vPosition.y, c->m_vPosition.z, 1);
    }
    // OnRemoveAreaOfEffect finds the zone through this id, and a zone without it would outlive the
    // effect.
    effect->SetObjectID(0, id);
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveAreaOfEffect(CQVSObject* target, CGameEffect* effect) {
    const uint64_t id = effect->GetObjectID(0);
    // The zone is not deleted on the spot but sent a destroy event, and only if it still exists.
    // Its id leaves the creature's list in either case, so no dead id stays behind.
    if (FindObject(id) != nullptr) {
        CQVSObject::PostAIEvent(0, id, id, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    }
    if (CQVSCreature* c = AsCreature(target)) {
        c->m_lstAttachedAreaOfEffects.Remove(id);
    }
    return DELETE_EFFECT;
}

// ---- Haste and slow ----

int CQVSEffectListHandler::OnApplyHasteOrSlow(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    if (c == nullptr) {
        return kKeep;
    }
    const bool slow = effect->m_nType == EFFECT_SLOW;
    if (slow && Immune(c, effect, IMMUNITY_TYPE_SLOW)) {
        SendBothFeedback(c, effect->m_oidCreator, kFeedbackImmuneSlow);
        return kDrop;
    }
    // Hastes and slows cancel one another, and only the sign of the balance counts. With one haste
    // on, a second leaves the state at 1 and nothing happens; a slow brings it to 0 and the
    // internal haste goes; another slow then brings it to -1 and an internal slow is put on.
    const int n = CountOthers(c, effect, EFFECT_HASTE) - CountOthers(c, effect, EFFECT_SLOW);
    auto clamp = [](int x) { return x >= 1 ? 1 : (x <= -1 ? -1 : 0); };
    const int before = clamp(n);
    const int after = clamp(slow ? n - 1 : n + 1);
    if (before == after) {
        return kKeep;
    }
    // One effect shifts the balance by one, so a changed state that was not 0 before must be 0
    // now. Taking off the internal effect is enough, and no opposite one is needed.
    if (before != 0) {
        if (CGameEffect* internal = FirstOther(c, nullptr, before == 1 ? EFFECT_HASTE_INTERNAL : EFFECT_SLOW_INTERNAL)) {
            c->RemoveEffectById(internal->m_nID);
        }
        return kKeep;
    }
    // The state was 0, so after is either 1 or -1. The internal effect is what lasts on the
    // creature: it is innate, so no duration ends it, and unexposed, and it is taken off by its
    // id.
    CGameEffect* internal = NewEffect(after == 1 ? EFFECT_HASTE_INTERNAL : EFFECT_SLOW_INTERNAL,
                                      CGameEffect::DURATION_TYPE_INNATE, effect->m_oidCreator);
    internal->SetSubType(kSubtypeTracked);
    internal->m_nSpellId = effect->m_nSpellId;
    internal->m_bExpose = 0;
    c->ApplyEffect(internal, loading, 0);
    return kKeep;
}

// ---- Summoned creatures ----

int CQVSEffectListHandler::OnApplySummonCreature(CQVSObject* target, CGameEffect* effect, int loading) {
    CQVSCreature* c = AsCreature(target);
    CServerQelAppInternal* server = Server();
    if (loading || c == nullptr || server == nullptr) {
        return kKeep;
    }
    // Without an area in object 0 the summoner's own area and position are written into the
    // effect, and the code below reads the place from there in both cases.
    if (effect->GetObjectID(0) == kNoObject || effect->GetObjectID(0) == 0) {
        effect->SetObjectID(0, c->GetAreaId());
        effect->SetFloat(0, c->m_vPosition.x);
        effect->SetFloat(1, c->m_vPosition.y);
        effect->SetFloat(2, c->m_vPosition.z);
    }
    CQVSArea* area = server->GetAreaByGameObjectID(effect->GetObjectID(0));
    if (area == nullptr) {
        return kKeep;
    }
    CQVSCreature* summoned = new CQVSCreature();
    // If the template cannot be loaded, the new creature is still owned here and is deleted. The
    // effect stays, but no event is posted and object 1 is not set.
    if (!summoned->LoadFromTemplate(CResRef(effect->GetString(0)), 0)) {
        delete summoned;
        return kKeep;
    }
    Vector spot(effect->GetFloat(0), effect->GetFloat(1), effect->GetFloat(2));
    Vector safe;
    // When a free place is found near the wanted one, its height is taken again from the area's
    // ground. Otherwise the creature appears at the wanted spot as given.
    if (area->ComputeSafeLocation(spot, 20.0f, summoned->m_idSelf, 1, &safe)) {
        spot = safe;
        spot.z = area->ComputeHeight(safe, 1);
    }
    // -1 stands for no visual. The visual is applied to the area at once and does not wait for the
    // delay of the creature itself.
    if (effect->GetInteger(0) != -1) {
        CGameEffect* visual = NewEffect(EFFECT_VISUALEFFECT, CGameEffect::DURATION_TYPE_INSTANTANEOUS,
                                        effect->m_oidCreator);
        visual->SetInteger(0, effect->GetInteger(0));
        area->ApplyEffect(visual, spot, c->m_vOrientation);
    }
    CScriptEvent* event = new CScriptEvent();
    event->SetFloat(0, spot.x);
    event->SetFloat(1, spot.y);
    event->SetFloat(2, spot.z);
    event->SetObjectID(0, summoned->m_idSelf);
    event->SetObjectID(1, area->m_idSelf);
    const float delay = effect->GetFloat(3);
    // Whole seconds; a delay beyond what the clock counts waits as long as it can.
    const float seconds = delay > 0.0f ? std::min(delay, kMaxDelaySeconds) : 0.0f;
    // The fraction is cut off before multiplying, so 2.7 seconds give 2000 ms. The cap above keeps
    // the product within 32 bits, and a negative delay has already become 0.
    const uint32_t delayMs = static_cast<uint32_t>(seconds) * 1000u;
    CQVSObject::PostAIEvent(delayMs, c->m_idSelf, c->m_idSelf, CServerAIMaster::EVENT_SUMMON_CREATURE, event);
    // The creature's id is kept for OnRemoveSummonCreature, which dismisses the creature when the
    // effect ends and does nothing if it is already gone.
    effect->SetObjectID(1, summoned->m_idSelf);
    return kKeep;
}

int CQVSEffectListHandler::OnRemoveSummonCreature(CQVSObject*, CGameEffect* effect) {
    if (CQVSCreature* summoned = FindCreature(effect->GetObjectID(1))) {
        summoned->UnsummonMyself();
    }
    return DELETE_EFFECT;
}
