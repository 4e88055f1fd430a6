// What the HUD reads of the client each frame (its services table), and the
// HUD's creation when a module starts.
#include <cstring>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CEffectIconObject.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCCreature.h"
#include "CQVCJournal.h"
#include "CQVCObject.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CServerQelAppInternal.h"

namespace {

CClientQelAppInternal* s_pHudClient = nullptr;
constexpr uint64_t kHudNoObject = 0x7F000000;

// The member names, read again only when the slot's creature changes.
struct HudNameCache {
    uint64_t id = kHudNoObject;
    CQelString first;
    CQelString last;
};
HudNameCache s_aHudNames[CQVParty::kMaxMembers];

CQVParty* HudParty() {
    return s_pHudClient != nullptr ? s_pHudClient->m_pParty : nullptr;
}

CQVPartyTable* HudPartyTable() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? &server->m_cPartyTable : nullptr;
}

CQVCCreature* HudMemberCreature(int member) {
    CQVParty* party = HudParty();
    return party != nullptr ? party->ClientCreature(party->GetCharacter(member)) : nullptr;
}

CQVSCreature* HudMemberServer(int member) {
    CQVParty* party = HudParty();
    return party != nullptr ? party->ServerCreature(party->GetCharacter(member)) : nullptr;
}

int HudOutOfHitPoints(CQVSCreature* creature) {
    CQVParty* party = HudParty();
    return party != nullptr && creature != nullptr && party->IsPartyMember(creature->GetClientCreature() != nullptr
                                                                                ? creature->GetClientCreature()->m_idSelf
                                                                                : kHudNoObject) &&
           creature->GetCurrentHitPoints(0) <= 0;
}

int HudGetMember(int member, CQVGuiHudMember* out) {
    CQVParty* party = HudParty();
    if (party == nullptr || member < 0 || member >= party->GetNumMembers() || member >= CQVParty::kMaxMembers)
        return 0;
    CQVCCreature* client = HudMemberCreature(member);
    CQVSCreature* server = HudMemberServer(member);
    if (client == nullptr || server == nullptr || server->m_pStats == nullptr) {
        out->m_bPresent = 0;
        return 1;
    }
    CQVSCreatureStats* stats = server->m_pStats;
    HudNameCache& names = s_aHudNames[member];
    if (names.id != client->m_idSelf) {
        names.id = client->m_idSelf;
        const int language = s_pHudClient->m_nClientLanguage;
        stats->m_lsFirstName.GetStringLoc(language, &names.first);
        stats->m_lsLastName.GetStringLoc(language, &names.last);
    }
    out->m_bPresent = 1;
    out->m_szFirstName = names.first.CStr();
    out->m_szLastName = names.last.CStr();
    out->m_cPortrait = client->GetPortrait(static_cast<uint8_t>(1));
    out->m_nMaxHitPoints = server->GetMaxHitPoints(1);
    out->m_nCurrentHitPoints = server->GetCurrentHitPoints(0);
    out->m_bPoisoned = server->m_bPoisoned;
    out->m_nMaxPsi = server->GetMaxPsiPoints();
    out->m_nCurrentPsi = stats->m_nCurrentPsiPoints + stats->m_nTemporaryPsiPoints;
    out->m_nLevel = stats->GetLevel(0);
    out->m_nExperienceToLevel = stats->GetExpNeededForLevelUp();
    out->m_bDisabled = server->GetDead() || HudOutOfHitPoints(server) ? 1 : 0;
    out->m_bCanLevelUp = stats->CanLevelUp();
    out->m_bIsPlayerCreature = s_pHudClient->GetPlayerCreature() == client ? 1 : 0;
    out->m_bPlayerCreated = server->m_bPlayerCreated;
    out->m_bLevelUpSound = 0;
    out->m_bDebilitated = server->IsDebilitated(0) ? 1 : 0;
    out->m_nGoodEffects = 0;
    out->m_nBadEffects = 0;
    for (int i = 0; i < server->m_lstEffectIcons.m_nCount; ++i) {
        const CEffectIconObject* icon = server->m_lstEffectIcons[i];
        if (icon == nullptr)
            continue;
        if (icon->m_bGood)
            ++out->m_nGoodEffects;
        else
            ++out->m_nBadEffects;
    }
    return 1;
}

int HudGetPlayer(CQVGuiHudPlayer* out) {
    CQVCCreature* player = s_pHudClient != nullptr ? s_pHudClient->GetPlayerCreature() : nullptr;
    if (player == nullptr)
        return 0;
    out->m_bStealthCapable = player->IsStealthCapable();
    out->m_bStealthOn = player->m_nStealthState != 0 ? 1 : 0;
    out->m_bCanSwapWeapons = player->CanSwapWeapons();
    return 1;
}

int HudGetAnchor(uint64_t id, CQVGuiHudAnchor* out) {
    if (s_pHudClient == nullptr || s_pHudClient->m_pGameObjectArray == nullptr)
        return 0;
    CGameObject* object = nullptr;
    if (s_pHudClient->m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr)
        return 0;
    CQVCObject* client = object->AsQVCObject();
    if (client == nullptr)
        return 0;
    Vector point;
    const int where = client->GetReticlePoint(point);
    out->m_fReticleX = point.x;
    out->m_fReticleY = point.y;
    // A creature's text follows its model: its reticle point stands for the
    // model's place on screen.
    out->m_bHasModel = object->AsQVCCreature() != nullptr && where != 0 ? 1 : 0;
    out->m_bInFront = where == 1 ? 1 : 0;
    const CQVGuiManager* man = s_pHudClient->m_pGuiManager;
    const float w = man != nullptr && man->GetWidth() > 0 ? man->GetWidth() : 800.0f;
    const float h = man != nullptr && man->GetHeight() > 0 ? man->GetHeight() : 600.0f;
    out->m_fScreenX = point.x / w;
    out->m_fScreenY = point.y / h;
    return 1;
}

}  // namespace

void CClientQelAppInternal::InstallMainInterfaceServices() {
    s_pHudClient = this;
    for (HudNameCache& names : s_aHudNames)
        names.id = kHudNoObject;
    CQVGuiMainInterfaceServices s;
    s.GetPartyCount = [] {
        CQVParty* party = HudParty();
        return party != nullptr ? party->GetNumMembers() : 0;
    };
    s.GetMember = HudGetMember;
    s.AutoLevelUp = [](int member) {
        if (CQVSCreature* server = HudMemberServer(member); server != nullptr && server->m_pStats != nullptr)
            server->m_pStats->AutoLevelup(1);
    };
    s.ClearLevelUpSound = [](int) {};
    s.GetAutoLevelCompanions = [] {
        return s_pHudClient->m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_AUTO_LEVEL_UP_NPCS);
    };
    s.GetHideScreenBar = [] { return 0; };
    s.ChangeCharacter = [](int member) { s_pHudClient->ChangeCharacter(member, 1); };
    s.GetPartyTableCount = [] {
        CQVPartyTable* table = HudPartyTable();
        return table != nullptr ? table->m_nNumMembers : 0;
    };
    s.GetSoloMode = [] {
        CQVPartyTable* table = HudPartyTable();
        return table != nullptr ? table->m_bSoloMode : 0;
    };
    s.HasPartyItems = [] {
        CQVPartyTable* table = HudPartyTable();
        CItemRepository* items = table != nullptr ? table->GetPartyItems() : nullptr;
        return items != nullptr && items->GetItemCount() > 0 ? 1 : 0;
    };
    s.HasNewJournalEntries = [] {
        return s_pHudClient->m_pQuestJournal != nullptr ? s_pHudClient->m_pQuestJournal->HasNewEntries() : 0;
    };
    s.GetPlayerCharacterId = [] {
        CQVCCreature* player = s_pHudClient->GetPlayerCreature();
        return player != nullptr ? player->m_idSelf : kHudNoObject;
    };
    s.GetPlayer = HudGetPlayer;
    s.RunStealthAction = [] {
        if (CQVCCreature* player = s_pHudClient->GetPlayerCreature())
            player->PartyMenuStealth(0, player);
    };
    s.SwapWeapons = [] {
        if (CQVCCreature* player = s_pHudClient->GetPlayerCreature())
            player->ActionMenuSwitchWeapons(0, player);
    };
    s.ClearPlayerActions = [] {
        if (CQVCCreature* player = s_pHudClient->GetPlayerCreature()) {
            player->SetCombatMode(0);
            if (CQVSCreature* server = player->GetServerCreature())
                server->ClearAllActions(1);
        }
    };
    s.RemoveLastCombatAction = [] {
        CQVCCreature* player = s_pHudClient->GetPlayerCreature();
        CQVSCreature* server = player != nullptr ? player->GetServerCreature() : nullptr;
        if (server == nullptr)
            return;
        if (server->m_pcCombatRound == nullptr || !server->m_pcCombatRound->RemoveLastAction())
            server->ClearAllActions(1);
    };
    s.IsLeaderIncapacitated = [] {
        CQVSCreature* leader = HudMemberServer(0);
        return leader == nullptr || leader->IsDebilitated(0) || leader->GetDead() || HudOutOfHitPoints(leader) ? 1 : 0;
    };
    s.CanMemberUseItem = [](int member, uint64_t item) {
        CQVSCreature* server = HudMemberServer(member);
        CServerQelAppInternal* world = CServerQelAppInternal::s_pInternal;
        CQVSItem* found = world != nullptr ? world->GetItemByGameObjectID(item & ~uint64_t(0x80000000)) : nullptr;
        return server != nullptr && found != nullptr && server->CanUseItem(found, 0, 1) ? 1 : 0;
    };
    s.UseItemOnChosenMember = [](uint64_t item) {
        CQVCCreature* leader = HudMemberCreature(0);
        if (leader == nullptr)
            return 0;
        leader->PartyMenuUseItemSelect(static_cast<uint32_t>(item), nullptr);
        return 1;
    };
    s.GetAutoPaused = [] { return s_pHudClient->GetAutoPaused(); };
    s.GetPausedByCombat = [] { return s_pHudClient->GetPausedByCombat(); };
    s.GetCombatMode = [] { return s_pHudClient->GetCombatMode(); };
    s.TogglePause = [] {
        s_pHudClient->SetPausedByCombat(!s_pHudClient->GetPausedByCombat(), 4, 0);
        s_pHudClient->m_nAutoPaused &= static_cast<uint8_t>(~1u);
    };
    s.ShowTutorialWindow = [](int window) {
        return s_pHudClient->ShowTutorialWindow(static_cast<uint8_t>(window), kHudNoObject, kHudNoObject, 0);
    };
    s.SetInputClass = [](int inputClass, int flag) { s_pHudClient->SetInputClass(inputClass, flag); };
    s.ResetPartyCombatMessage = [](uint64_t message) {
        if (CQVParty* party = HudParty())
            party->m_aMembers[0].SetCombatMessage(message);
    };
    s.GetGUIString = [](uint32_t id) { return s_pHudClient->GetGUIString(id); };
    s.EnableMouseCameraRotateToggle = [](int on) { EnableMouseCameraRotateToggle(on != 0); };
    s.GetAnchor = HudGetAnchor;
    g_cQVGuiMainInterfaceServices = s;
}

void CClientQelAppInternal::UninstallMainInterfaceServices() {
    g_cQVGuiMainInterfaceServices = CQVGuiMainInterfaceServices{};
    if (s_pHudClient == this)
        s_pHudClient = nullptr;
}

CQVGuiMainInterface* CClientQelAppInternal::CreateMainInterface() {
    if (m_pInGameGui == nullptr || m_pGuiManager == nullptr)
        return nullptr;
    // The in-game GUI's start made the HUD; it comes up with the module.
    CQVGuiMainInterface* hud = m_pInGameGui->m_pHud;
    if (hud != nullptr)
        m_pInGameGui->SetQVGuiStatus(1, 0);
    return hud;
}
