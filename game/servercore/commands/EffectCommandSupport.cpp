/*
 * Gives effect constructors and commands their link to the virtual machine, the rules and the
 * server. An effect starts in NewEffect, gets its creator from SetCreatorByRule and leaves through
 * PushEffect; PopEffect brings one back for the caller to own. The rules are read anew on each
 * count.
 */
#include "EffectCommandSupport.h"

#include "CGameObject.h"
#include "CQVRules.h"
#include "CQVSpellArray.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"

namespace effectcommands {

// When the rule's lookup fails, or there is no server to ask, the effect keeps the creator it
// already had.
void SetCreatorByRule(CServerQelAppInternal* server, uint32_t caller, CGameEffect* effect, CreatorRule rule) {
    switch (rule) {
        case CREATOR_ALWAYS:
            effect->SetCreator(caller);
            break;
        case CREATOR_EXISTING:
            if (server != nullptr && server->GetGameObject(caller) != nullptr) {
                effect->SetCreator(caller);
            }
            break;
        case CREATOR_CREATURE:
            if (server != nullptr && server->GetCreatureByGameObjectID(caller) != nullptr) {
                effect->SetCreator(caller);
            }
            break;
        case CREATOR_NONE:
            break;
    }
}

int32_t RaceCount() {
    return g_pRules != nullptr ? g_pRules->m_nNumRaces : 0;
}

int32_t SkillCount() {
    return g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
}

int32_t PowerCount() {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->m_nNumSpells : 0;
}

std::unique_ptr<CGameEffect> NewEffect() {
    return std::make_unique<CGameEffect>(1);
}

// Turns the machine's nonzero success into the command table's 0.
int PushEffect(CGameEffect* effect) {
    return g_pVirtualMachine->StackPushEngineStructure(CQVVirtualMachineCommands::STRUCTURE_EFFECT, effect)
               ? 0
               : CQVVirtualMachineCommands::kPushFailed;
}

// The cell comes back untyped; the cast holds because STRUCTURE_EFFECT was the structure type
// asked for.
std::unique_ptr<CGameEffect> PopEffect() {
    void* popped = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(CQVVirtualMachineCommands::STRUCTURE_EFFECT, &popped)) {
        return nullptr;
    }
    return std::unique_ptr<CGameEffect>(static_cast<CGameEffect*>(popped));
}

}  // namespace effectcommands
