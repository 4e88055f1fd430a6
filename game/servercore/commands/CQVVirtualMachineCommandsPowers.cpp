// Power commands: the power-cast-at event and its records, what powers a
// creature knows, powers and feats granted, the Psi form, and look-ups in
// the power table.
#include "CGameObject.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVVirtualMachineCommands.h"
#include "CommandPush.h"
#include "CScriptEvent.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"

namespace {

using commandpush::PushResult;
using commandpush::PushInteger;
using commandpush::PushObject;

const uint32_t kInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
const uint16_t kEventSpellCastAt = 2;
const int kCommandGetSpellCastCaster = 245;
const int kCommandGetSpellCastSpellId = 246;
const int kCommandGetHasSpellUsable = 377;
const int kCommandGrantAbilityFeat = 786;
const int32_t kFirstBladeForm = 258;
const int32_t kLastBladeForm = 264;
const uint8_t kNoMetaMagic = 255;

CQVSCreature* Creature(CServerQelAppInternal* server, uint32_t id) {
    return server != nullptr && id != kInvalid ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// The power table's record; null for an unknown power.
CQVSpell* Power(int32_t id) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(id)
                                                                     : nullptr;
}

// Pops one creature argument and pushes what the reader answers, or the
// fallback for anything else.
template <typename Reader>
int CreatureValueCommand(CServerQelAppInternal* server, int fallback, Reader read) {
    uint32_t id = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return CQVVirtualMachineCommands::kPopFailed;
    }
    CQVSCreature* creature = Creature(server, id);
    return PushInteger(creature != nullptr ? read(creature) : fallback);
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandGetMetaMagicFeat(int, int) {
    CQVSObject* caller = CallerObject();
    return PushInteger(caller != nullptr ? caller->m_nMetaMagicType : kNoMetaMagic);
}

int CQVVirtualMachineCommands::ExecuteCommandEventSpellCastAt(int, int argumentCount) {
    uint32_t caster = kInvalid;
    int32_t power = 0;
    int32_t harmful = 1;
    if (!g_pVirtualMachine->StackPopObject(&caster) || !g_pVirtualMachine->StackPopInteger(&power) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&harmful))) {
        return kPopFailed;
    }
    CScriptEvent event;
    event.m_nType = kEventSpellCastAt;
    event.SetInteger(0, power);
    event.SetInteger(1, harmful);
    event.SetObjectID(0, caster);
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_EVENT, &event));
}

// 245 the last caster of a power at the caller, 246 that power, 423 whether
// it was harmful. A creature keeps all three; a door only the caster.
int CQVVirtualMachineCommands::ExecuteCommandGetSpellCast(int command, int) {
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    CQVSDoor* door = caller != nullptr ? caller->AsQVSDoor() : nullptr;
    if (command == kCommandGetSpellCastCaster) {
        return PushObject(creature != nullptr ? creature->m_oidLastSpellCaster
                          : door != nullptr   ? door->m_oidLastSpellCaster
                                              : kInvalid);
    }
    if (command == kCommandGetSpellCastSpellId) {
        return PushInteger(creature != nullptr ? creature->m_nLastSpellCastAtId : -1);
    }
    return PushInteger(creature != nullptr ? creature->m_bLastSpellCastHarmful : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellId(int, int) {
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    return PushInteger(creature != nullptr ? creature->m_nCurrentPowerId : -1);
}

int CQVVirtualMachineCommands::ExecuteCommandGetAttemptedSpellTarget(int, int) {
    CQVSObject* caller = CallerObject();
    CQVSCreature* creature = caller != nullptr ? caller->AsQVSCreature() : nullptr;
    return PushObject(creature != nullptr ? creature->m_oidAttemptedSpellTarget : kInvalid);
}

// 377 known and castable now; 784 known.
int CQVVirtualMachineCommands::ExecuteCommandGetHasSpell(int command, int) {
    int32_t power = 0;
    uint32_t id = kInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&power) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    const int castable = command == kCommandGetHasSpellUsable ? 1 : 0;
    return PushInteger(creature != nullptr && creature->m_pStats != nullptr
                           ? creature->m_pStats->HasSpell(0, power, castable)
                           : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastPsiPowerUsed(int, int) {
    return CreatureValueCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->m_nLastPowerId; });
}

int CQVVirtualMachineCommands::ExecuteCommandGetWasPsiPowerSuccessful(int, int) {
    return CreatureValueCommand(m_pServerApp, 0, [](CQVSCreature* c) { return c->m_nPsiPowerSuccessful; });
}

int CQVVirtualMachineCommands::ExecuteCommandSetPsiPowerUnsuccessful(int, int) {
    uint32_t value = kInvalid;
    uint32_t id = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&value) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    if (CQVSCreature* creature = Creature(m_pServerApp, id)) {
        creature->m_nPsiPowerSuccessful = static_cast<int32_t>(value);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellTarget(int, int) {
    uint32_t id = kInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    return PushObject(creature != nullptr ? creature->m_oidSpellTarget : kInvalid);
}

// 786 grants a feat, 787 a power known by the creature's last class slot.
int CQVVirtualMachineCommands::ExecuteCommandGrantAbility(int command, int) {
    int32_t which = 0;
    uint32_t id = kInvalid;
    if (!g_pVirtualMachine->StackPopInteger(&which) || !g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    CQVSCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    if (stats == nullptr) {
        return 0;
    }
    if (command == kCommandGrantAbilityFeat) {
        stats->AddFeat(static_cast<uint16_t>(which));
    } else if (stats->m_nNumMultiClasses > 0) {
        stats->AddKnownSpell(static_cast<uint8_t>(stats->m_nNumMultiClasses - 1), which);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandIsFormActive(int, int) {
    uint32_t id = kInvalid;
    int32_t form = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&form)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    const bool blade = form >= kFirstBladeForm && form <= kLastBladeForm;
    const bool active = creature != nullptr && creature->m_nCurrentForm == form &&
                        (!blade || creature->IsWieldingGlowblade());
    return PushInteger(active ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellFormMask(int, int) {
    int32_t power = 0;
    if (!g_pVirtualMachine->StackPopInteger(&power)) {
        return kPopFailed;
    }
    CQVSpell* record = Power(power);
    return PushInteger(record != nullptr ? record->m_nFormMask : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetSpellBasePsiPointCost(int, int) {
    int32_t power = 0;
    if (!g_pVirtualMachine->StackPopInteger(&power)) {
        return kPopFailed;
    }
    CQVSpell* record = Power(power);
    return PushInteger(record != nullptr ? record->m_nPsiPoints : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetCurrentForm(int, int) {
    uint32_t id = kInvalid;
    int32_t form = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&form)) {
        return kPopFailed;
    }
    CQVSCreature* creature = Creature(m_pServerApp, id);
    if (creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->HasSpell(0, form, 0)) {
        creature->m_nCurrentForm = form;
    }
    return 0;
}
