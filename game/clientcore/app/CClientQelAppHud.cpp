// What the HUD reads of the client each frame (its services table), and the
// HUD's creation when a module starts.
#include <cstring>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "COzmObject.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCDoor.h"
#include "CQVCPlaceable.h"
#include "CQVFeat.h"
#include "CQVRules.h"
#include "CQVSAreaMap.h"
#include "CQVSModule.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQelResMan.h"
#include "CTwoDimArrays.h"
#include "CEffectIconObject.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCCreature.h"
#include "CQVCJournal.h"
#include "CQVCModule.h"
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

// The client behind the whole services table, not owned here. Many of the entries use it without a
// null test, so they may be called only between InstallMainInterfaceServices and
// UninstallMainInterfaceServices.
CClientQelAppInternal* s_pHudClient = nullptr;
// Stands for "no object": HudClientObject refuses it, empty name cache slots hold it, and
// GetPlayerCharacterId returns it when there is no player creature.
constexpr uint64_t kHudNoObject = 0x7F000000;

// The member names, read again only when the slot's creature changes.
struct HudNameCache {
    uint64_t id = kHudNoObject;
    CQelString first;
    CQelString last;
};
// One entry per party slot. The strings live here because HudGetMember hands out pointers to their
// text, which must stay valid after it returns.
HudNameCache s_aHudNames[CQVParty::kMaxMembers];

CQVParty* HudParty() {
    return s_pHudClient != nullptr ? s_pHudClient->m_pParty : nullptr;
}

// The table is a member of the server object, so the address is valid only while that object
// exists.
CQVPartyTable* HudPartyTable() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? &server->m_cPartyTable : nullptr;
}

// Two steps: the party turns the slot into a character, then the character into its client
// creature. HudMemberServer does the same for the server side of the slot.
CQVCCreature* HudMemberCreature(int member) {
    CQVParty* party = HudParty();
    return party != nullptr ? party->ClientCreature(party->GetCharacter(member)) : nullptr;
}

CQVSCreature* HudMemberServer(int member) {
    CQVParty* party = HudParty();
    return party != nullptr ? party->ServerCreature(party->GetCharacter(member)) : nullptr;
}

// Membership is checked by the client creature's id, so a server creature without a client
// counterpart is looked up as kHudNoObject. Hit points of exactly 0 already count as out.
int HudOutOfHitPoints(CQVSCreature* creature) {
    CQVParty* party = HudParty();
    return party != nullptr && creature != nullptr && party->IsPartyMember(creature->GetClientCreature() != nullptr
                                                                                ? creature->GetClientCreature()->m_idSelf
                                                                                : kHudNoObject) &&
           creature->GetCurrentHitPoints(0) <= 0;
}

// Returns 0 when the slot doesn't exist. Returns 1 with m_bPresent at 0 when the slot exists but
// its creatures or stats can't be found; the other fields are then left as they were, so callers
// must test m_bPresent before reading them.
int HudGetMember(int member, CQVGuiHudMember* out) {
    CQVParty* party = HudParty();
    // The limit of kMaxMembers also protects the s_aHudNames index below, whatever count the party
    // reports.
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
    // Localized names are fetched only when another creature takes the slot, which spares two
    // string lookups per member on each frame.
    if (names.id != client->m_idSelf) {
        names.id = client->m_idSelf;
        const int language = s_pHudClient->m_nClientLanguage;
        stats->m_lsFirstName.GetStringLoc(language, &names.first);
        stats->m_lsLastName.GetStringLoc(language, &names.last);
    }
    out->m_bPresent = 1;
    // Points into the cache, not to a copy. The text changes or moves once the slot is refilled
    // for another creature.
    out->m_szFirstName = names.first.CStr();
    out->m_szLastName = names.last.CStr();
    out->m_cPortrait = client->GetPortrait(static_cast<uint8_t>(1));
    out->m_nMaxHitPoints = server->GetMaxHitPoints(1);
    out->m_nCurrentHitPoints = server->GetCurrentHitPoints(0);
    out->m_bPoisoned = server->m_bPoisoned;
    out->m_nMaxPsi = server->GetMaxPsiPoints();
    // Temporary points are added on top: 20 current and 5 temporary points show as 25, which may
    // be more than the maximum.
    out->m_nCurrentPsi = stats->m_nCurrentPsiPoints + stats->m_nTemporaryPsiPoints;
    out->m_nLevel = stats->GetLevel(0);
    out->m_nExperienceToLevel = stats->GetExpNeededForLevelUp();
    // The conditional covers the whole "or": either being dead or being a party member without hit
    // points gives 1.
    out->m_bDisabled = server->GetDead() || HudOutOfHitPoints(server) ? 1 : 0;
    out->m_bCanLevelUp = stats->CanLevelUp();
    out->m_bIsPlayerCreature = s_pHudClient->GetPlayerCreature() == client ? 1 : 0;
    out->m_bPlayerCreated = server->m_bPlayerCreated;
    // Only reports the flag. It stays set, and is reported again, until ClearLevelUpSound removes
    // it.
    out->m_bLevelUpSound = (client->m_nFlags & CQVCCreature::kLevelUpAnnounceFlag) != 0 ? 1 : 0;
    out->m_bDebilitated = server->IsDebilitated(0) ? 1 : 0;
    // The counters are in the caller's struct and are only incremented below, so they must be
    // reset on each call.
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

// Client-side state of the controlled creature; out is untouched when 0 is returned.
int HudGetPlayer(CQVGuiHudPlayer* out) {
    CQVCCreature* player = s_pHudClient != nullptr ? s_pHudClient->GetPlayerCreature() : nullptr;
    if (player == nullptr)
        return 0;
    out->m_bStealthCapable = player->IsStealthCapable();
    out->m_bStealthOn = player->m_nStealthState != 0 ? 1 : 0;
    out->m_bCanSwapWeapons = player->CanSwapWeapons();
    return 1;
}

// Gives the object's place twice: the reticle point as it comes, and the same point as a fraction
// of the GUI's size. Returns 0 for an unknown id or an object that has no CQVCObject side.
int HudGetAnchor(uint64_t id, CQVGuiHudAnchor* out) {
    if (s_pHudClient == nullptr || s_pHudClient->m_pGameObjectArray == nullptr)
        return 0;
    CGameObject* object = nullptr;
    // The lookup reports through both its code and the reference, so both are tested before the
    // object is used.
    if (s_pHudClient->m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr)
        return 0;
    CQVCObject* client = object->AsQVCObject();
    if (client == nullptr)
        return 0;
    Vector point;
    // Two questions are answered from this result: only 1 means in front, while for creatures any
    // value other than 0 counts as having a model.
    const int where = client->GetReticlePoint(point);
    out->m_fReticleX = point.x;
    out->m_fReticleY = point.y;
    // A creature's text follows its model: its reticle point stands for the
    // model's place on screen.
    out->m_bHasModel = object->AsQVCCreature() != nullptr && where != 0 ? 1 : 0;
    out->m_bInFront = where == 1 ? 1 : 0;
    const CQVGuiManager* man = s_pHudClient->m_pGuiManager;
    // The fallback of 800 by 600 keeps the divisions below from dividing by zero when the manager
    // is missing or has no size yet. With a width of 800, x 400 becomes 0.5.
    const float w = man != nullptr && man->GetWidth() > 0 ? man->GetWidth() : 800.0f;
    const float h = man != nullptr && man->GetHeight() > 0 ? man->GetHeight() : 600.0f;
    out->m_fScreenX = point.x / w;
    out->m_fScreenY = point.y / h;
    return 1;
}

// Shared lookup for the target entries of the table. A null result covers no client, no object
// array, the "no object" id, an unknown id and an object of another kind, so callers need a single
// test.
CQVCObject* HudClientObject(uint64_t id) {
    if (s_pHudClient == nullptr || s_pHudClient->m_pGameObjectArray == nullptr || id == kHudNoObject)
        return nullptr;
    CGameObject* object = nullptr;
    if (s_pHudClient->m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr)
        return nullptr;
    return object->AsQVCObject();
}

CQVSCreature* HudPlayerServer() {
    CQVCCreature* player = s_pHudClient != nullptr ? s_pHudClient->GetPlayerCreature() : nullptr;
    return player != nullptr ? player->GetServerCreature() : nullptr;
}

// Collects what is needed to place the reticle and menu on an object. It needs the player too,
// because distance and reputation are relative to the player.
int HudGetObjectView(uint64_t id, CQVGuiHudObjectView* out) {
    CQVCObject* object = HudClientObject(id);
    CQVCCreature* player = s_pHudClient != nullptr ? s_pHudClient->GetPlayerCreature() : nullptr;
    if (object == nullptr || player == nullptr)
        return 0;
    out->m_nType = object->m_nObjectType;
    Vector point;
    out->m_nReticleKind = object->GetReticlePoint(point);
    out->m_fReticleX = point.x;
    out->m_fReticleY = point.y;
    // The menu starts at the reticle point; creatures replace it below with a menu point of their
    // own.
    out->m_nMenuKind = out->m_nReticleKind;
    out->m_fMenuX = point.x;
    out->m_fMenuY = point.y;
    if (CQVCCreature* creature = object->AsQVCCreature()) {
        Vector menu;
        out->m_nMenuKind = creature->GetMenuPoint(menu);
        out->m_fMenuX = menu.x;
        out->m_fMenuY = menu.y;
        CQVSCreature* server = creature->GetServerCreature();
        // Written for creatures only. For other objects the caller's earlier value remains.
        out->m_bPoisoned = server != nullptr ? server->m_bPoisoned : 0;
    }
    const Vector d = object->m_vPosition - player->m_vPosition;
    // Left squared to save the root, so limits must be squared before comparing: an offset of (3,
    // 4, 0) gives 25 for a distance of 5.
    out->m_fDistanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    out->m_bHostile = object->IsHostile();
    // Reset first, since only doors and placeables carry this flag. It is separate from m_bHostile
    // above, which comes from IsHostile.
    out->m_bHostilityFlags = 0;
    if (CQVCDoor* door = object->AsQVCDoor())
        out->m_bHostilityFlags = door->m_bHostile;
    if (CQVCPlaceable* placeable = object->AsQVCPlaceable()) {
        out->m_bHostilityFlags = placeable->m_bHostile;
        const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
        CQVSObject* server = placeable->GetServerPlaceable();
        CQVSCreature* mine = player->GetServerCreature();
        // Needs the service and both server objects; 0 stands in when one of them is missing.
        out->m_nReputation =
            a.GetReputation != nullptr && server != nullptr && mine != nullptr ? a.GetReputation(server, mine) : 0;
    }
    return 1;
}

// A placeable whose server twin has an inventory holding nothing: the
// empty mark after its name.
void HudEmptyContainerMark(CQVCPlaceable* placeable, CQelString& name) {
    CQVSObject* server = placeable->GetServerPlaceable();
    CQVSPlaceable* twin = server != nullptr ? server->AsQVSPlaceable() : nullptr;
    // Three cases leave the name alone: no server placeable, no inventory at all, and an inventory
    // that still holds something.
    if (twin == nullptr || !twin->m_bHasInventory || twin->GetItemCount(0) != 0)
        return;
    // Stays 0 when the table, the row or the entry is missing, which selects string 125550 below.
    int useSearch = 0;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPlaceablesTable
                                                                          : nullptr;
    // A negative appearance is not a table row, so it is kept from the lookup.
    if (table != nullptr && placeable->m_nAppearance >= 0)
        table->GetINTEntry(placeable->m_nAppearance, CQelString("UseSearch"), &useSearch);
    // Appends the text in brackets after a space, so a name "X" with the text "Y" becomes "X (Y)".
    // The client pointer needs no test, because the placeable was found through it.
    name = name + CQelString(" (") + s_pHudClient->GetGUIString(useSearch != 0 ? 125551 : 125550) + CQelString(")");
}

int HudGetTargetInfo(uint64_t id, CQVGuiHudTargetInfo* out) {
    CQVCObject* object = HudClientObject(id);
    if (object == nullptr)
        return 0;
    // GetFeedbackInfo requires a place for the time; the value isn't passed on to the HUD.
    uint32_t time = 0;
    out->m_bFeedback = object->GetFeedbackInfo(out->m_sFeedback, time) != 0 ? 1 : 0;
    out->m_sName = object->GetName();
    // The mark is added to the copy in out, so the object's own name stays unmarked.
    if (CQVCPlaceable* placeable = object->AsQVCPlaceable())
        HudEmptyContainerMark(placeable, out->m_sName);
    CQVSObject* server = object->GetServerObject();
    // Hit points come from the server object and are written only when there is one, so this flag
    // has to be read before them.
    out->m_bHasServerObject = server != nullptr ? 1 : 0;
    if (server != nullptr) {
        out->m_nMaxHitPoints = server->GetMaxHitPoints(0);
        out->m_nCurrentHitPoints = server->GetCurrentHitPoints(0);
    }
    return 1;
}

// Merges two sources into one fixed-size view: the combat round's current and scheduled actions,
// and the creature's general action queue. A creature without a combat round still reports its
// queue.
int HudGetActionQueue(CQVGuiHudQueue* out) {
    CQVSCreature* server = HudPlayerServer();
    if (server == nullptr)
        return 0;
    CQVSCombatRound* round = server->m_pcCombatRound;
    // Copies the four fields the HUD needs, so that the view holds no pointers to round actions
    // that may be removed later.
    auto copy = [](const CQVSCombatRoundAction& a, CQVGuiHudQueue::Round& r) {
        r.m_nType = a.m_nActionType;
        r.m_nPower = a.m_nPowerId;
        r.m_oidItem = a.m_oidItem;
        r.m_nFeat = a.m_nFeat;
    };
    // Must be set before the lines below, which rely on it to know that round and its current
    // action are not null.
    out->m_bHasCurrent = round != nullptr && round->m_pCurrentAction != nullptr ? 1 : 0;
    out->m_bBusy = round != nullptr && round->m_bRoundStarted && out->m_bHasCurrent ? 1 : 0;
    if (out->m_bHasCurrent)
        copy(*round->m_pCurrentAction, out->m_cCurrent);
    out->m_nRoundActions = 0;
    if (round != nullptr) {
        // Once the array is full the remaining actions are skipped, so the HUD sees the first
        // kMaxRoundActions valid ones in order.
        for (const CQVSCombatRoundAction* a : round->m_lstScheduledActions) {
            if (a == nullptr || out->m_nRoundActions >= CQVGuiHudQueue::kMaxRoundActions)
                continue;
            copy(*a, out->m_aRoundActions[out->m_nRoundActions++]);
        }
    }
    out->m_nNodes = 0;
    // From the head on: the list's GetNext gives the node after the
    // position, so each node is read at its own position first.
    for (CQelLinkedListNode* pos = server->m_lQueuedActions.GetHeadPos();
         pos != nullptr && out->m_nNodes < CQVGuiHudQueue::kMaxNodes; server->m_lQueuedActions.GetNext(pos)) {
        // A null node uses up no slot in the output; the loop still steps on after continue,
        // because the advance is in the for header.
        CQVSObjectActionNode* node = server->m_lQueuedActions.GetAtPos(pos);
        if (node == nullptr)
            continue;
        CQVGuiHudQueue::Node& n = out->m_aNodes[out->m_nNodes++];
        n.m_nType = static_cast<int32_t>(node->m_nActionId);
        n.m_nPower = node->GetInteger(0);
        // The same integer as the power above, read as an object id. The unsigned cast keeps an id
        // with its top bit set, such as 0x80000001, from being treated as negative.
        n.m_oidItem = static_cast<uint32_t>(node->GetInteger(0));
    }
    out->m_bTotalDefense = server->m_nActiveModeFeat == 54 ? 1 : 0;
    return 1;
}

// Map data comes from the server's module. Returns 0 without a server, a module or an area map;
// having a map but no explored data still returns 1, with m_bHasData at 0.
int HudGetMap(CQVGuiHudMap* out) {
    CServerQelAppInternal* world = CServerQelAppInternal::s_pInternal;
    CQVSModule* module = world != nullptr ? world->GetModule() : nullptr;
    CQVSAreaMap* map = module != nullptr ? module->GetAreaMap() : nullptr;
    if (map == nullptr)
        return 0;
    out->m_bOptionShown = s_pHudClient->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_MINI_MAP);
    out->m_bHidden = 0;
    uint32_t words = 0;
    int32_t columns = 0, rows = 0;
    out->m_pExplored = map->GetMapData(words, columns, rows);
    out->m_bHasData = out->m_pExplored != nullptr ? 1 : 0;
    // Clamps the unsigned count to the largest signed value, so 0xFFFFFFFF becomes 0x7FFFFFFF
    // instead of turning negative.
    out->m_nWords = static_cast<int32_t>(words > 0x7FFFFFFFu ? 0x7FFFFFFFu : words);
    out->m_nGridWidth = columns;
    out->m_nGridHeight = rows;
    // A zoom of zero or less is replaced by 1, so the reader can scale or divide by it.
    out->m_fZoom = map->m_fZoomScale > 0.0f ? map->m_fZoomScale : 1.0f;
    int32_t x = 0, y = 0;
    // Slot 0 is the leader. The coordinates start at 0, so they have a defined value even if the
    // lookup writes none; m_bHasLeader tells whether to use them.
    out->m_bHasLeader = map->GetPartyMemberMapLocation(0, x, y);
    out->m_fLeaderX = static_cast<float>(x);
    out->m_fLeaderY = static_cast<float>(y);
    if (COzmObject* camera = s_pHudClient->m_pModule != nullptr ? s_pHudClient->m_pModule->m_pCamera : nullptr) {
        // Turns the unit y vector by the camera's orientation to get its view direction. The z
        // part is dropped next, as the map is flat and only the heading matters. Without a camera
        // the rotation is not written.
        const Vector forward = camera->GetOrientation() * Vector(0.0f, 1.0f, 0.0f);
        out->m_fArrowRotation = map->GetMapRotateCCWFromWorldOrientation(Vector(forward.x, forward.y, 0.0f));
    }
    // Points at the module's own string, so it must not be kept after the module is gone.
    out->m_szModule = module->m_sModuleName.CStr();
    return 1;
}

// Fills the part of the table that deals with targets, actions and the queue;
// InstallMainInterfaceServices fills the rest and then publishes the whole. The lambdas capture
// nothing and fetch the player or server creature anew on each call, because the controlled
// character can change in between.
void HudInstallActionServices(CQVGuiMainInterfaceServices& s) {
    s.GetObjectView = HudGetObjectView;
    s.GetTargetChanging = [] { return s_pHudClient->GetTargetChanging(); };
    s.GetCameraRotating = [] { return s_pHudClient->IsRotating(0); };
    s.GetActionsDisabled = [] {
        CQVSCreature* server = HudPlayerServer();
        // A missing server creature counts as disabled, since there is nothing that could carry
        // out an action.
        return server == nullptr || server->GetDead() || HudOutOfHitPoints(server) ? 1 : 0;
    };
    s.GetPersonalActions = [](int column, CQelArrayList<CQVGuiInterfaceAction>& list) {
        if (CQVCCreature* player = s_pHudClient->GetPlayerCreature())
            player->GetPersonalActions(column, list);
    };
    s.GetTargetKind = [](uint64_t target) {
        CQVCCreature* player = s_pHudClient->GetPlayerCreature();
        CQVCObject* object = HudClientObject(target);
        // The value -1 means that the player or the target is missing.
        return player != nullptr && object != nullptr ? player->GetTargetInterfaceTargetType(object) : -1;
    };
    s.GetTargetActions = [](uint64_t target, int column, CQelArrayList<CQVGuiInterfaceAction>& list) {
        CQVCCreature* player = s_pHudClient->GetPlayerCreature();
        // When either object is missing the list is left as the caller passed it.
        if (CQVCObject* object = HudClientObject(target); player != nullptr && object != nullptr)
            player->GetTargetActions(object, column, list);
    };
    s.GetTargetInfo = HudGetTargetInfo;
    s.ExpandTokens = [](const CQelString& text) {
        const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
        CQVCCreature* player = s_pHudClient->GetPlayerCreature();
        // Without the service or a player the text comes back unexpanded, so there is still
        // something to show.
        return a.ExpandTokens != nullptr && player != nullptr ? a.ExpandTokens(text, player->m_idSelf) : text;
    };
    s.HasActionTarget = [](uint64_t target) {
        return s_pHudClient->GetPlayerCreature() != nullptr && HudClientObject(target) != nullptr ? 1 : 0;
    };
    s.RunAction = [](const CQVGuiInterfaceAction& entry) {
        CQVCCreature* player = s_pHudClient->GetPlayerCreature();
        CQVCObject* object = HudClientObject(entry.m_oidTarget);
        // The callback is a pointer to member run on the target, with the player creature as the
        // one acting. The target is looked up again by id, because it may have vanished since the
        // entry was built.
        if (player != nullptr && object != nullptr && entry.m_pCallback != nullptr)
            (object->*entry.m_pCallback)(entry.m_nActionId, player);
    };
    s.GetPlayerCombatMode = [] {
        CQVCCreature* player = s_pHudClient->GetPlayerCreature();
        return player != nullptr && player->m_bCombatMode[1] ? 1 : 0;
    };
    s.SetPlayerCombatMode = [](int on) {
        if (CQVCCreature* player = s_pHudClient->GetPlayerCreature())
            player->SetCombatMode(on);
    };
    s.ClearQueuedCombatActions = [] {
        if (CQVCCreature* player = s_pHudClient->GetPlayerCreature())
            player->ClearAllQueuedCombatActions();
    };
    s.ServerClearAllActions = [](int flag) {
        if (CQVSCreature* server = HudPlayerServer())
            server->ClearAllActions(flag);
    };
    s.GetShiftActionState = [] { return g_bShiftActionState; };
    s.GetPauseOnActionMenu = [] {
        return s_pHudClient->m_cOptions.GetFeedbackFlag(CClientOptions::AUTOPAUSE_ACTION_MENU);
    };
    s.AutoPause = [](int reason) { s_pHudClient->SetAutoPaused(1, static_cast<uint8_t>(reason)); };
    s.GetRemembered = [](CQVGuiHudRemembered* out) {
        CQVSCreature* server = HudPlayerServer();
        if (server == nullptr)
            return 0;
        const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
        // Read only for a creature with feat 203. Otherwise, or without the service, m_nImplant
        // keeps the caller's value although the call returns 1.
        if (server->m_pStats != nullptr && server->m_pStats->HasFeat(203) && a.GetGlobalNumber != nullptr)
            out->m_nImplant = a.GetGlobalNumber("HARNOTH_CUR_IMPLANT");
        if (server->m_pStats != nullptr)
            out->m_nAIState = server->m_pStats->m_nAIState;
        return 1;
    };
    s.HandleClientInput = [](int event) { s_pHudClient->HandleInputEvent(event, 1); };
    s.GetRoundActionCount = [] {
        CQVSCreature* server = HudPlayerServer();
        // No server creature gives -1, while a creature without a combat round gives 0, so
        // "unknown" and "empty" stay distinct.
        if (server == nullptr)
            return -1;
        return server->m_pcCombatRound != nullptr ? static_cast<int>(server->m_pcCombatRound->m_lstScheduledActions.size())
                                                  : 0;
    };
    s.RemoveLastRoundAction = [] {
        CQVSCreature* server = HudPlayerServer();
        if (server != nullptr && server->m_pcCombatRound != nullptr)
            server->m_pcCombatRound->RemoveLastAction();
    };
    // Clears on all levels: the round's last action, combat mode on both the client and the player
    // creature, then the server's actions. The final clear runs whether or not the round had an
    // action to remove, unlike in RemoveLastCombatAction.
    s.CancelAllActions = [] {
        CQVSCreature* server = HudPlayerServer();
        if (server == nullptr)
            return;
        if (server->m_pcCombatRound != nullptr)
            server->m_pcCombatRound->RemoveLastAction();
        s_pHudClient->SetCombatMode(0);
        if (CQVCCreature* player = s_pHudClient->GetPlayerCreature())
            player->SetCombatMode(0);
        server->ClearAllActions(1);
    };
    s.GetActionQueue = HudGetActionQueue;
    s.GetPowerIcon = [](int power) {
        CQVSpell* spell = g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr
                              ? g_pRules->m_pSpellArray->GetSpell(power)
                              : nullptr;
        // An unknown power gives an empty resource name; the item and feat entries below follow
        // the same rule.
        return spell != nullptr ? spell->m_resrefIcon : CResRef();
    };
    s.GetItemIcon = [](uint64_t item) {
        CServerQelAppInternal* world = CServerQelAppInternal::s_pInternal;
        // Bit 31 is removed before the server lookup: 0x80000012 becomes 0x12. The mask is built
        // as a 64-bit value so that the upper half of the id is preserved.
        CQVSItem* found = world != nullptr ? world->GetItemByGameObjectID(item & ~uint64_t(0x80000000)) : nullptr;
        return found != nullptr ? found->GetIcon() : CResRef();
    };
    s.GetFeatIcon = [](int feat) {
        // The range is tested before the cast, because 65537 would otherwise wrap to feat 1 and
        // return the wrong icon.
        CQVFeat* found = g_pRules != nullptr && feat >= 0 && feat <= 0xFFFF
                             ? g_pRules->GetFeat(static_cast<uint16_t>(feat))
                             : nullptr;
        return found != nullptr ? found->m_cIcon : CResRef();
    };
    s.TextureExists = [](const CResRef& name) {
        // Being present under either of the two resource types is enough.
        return g_pQelResMan != nullptr && (g_pQelResMan->Exists(name, 3, nullptr) || g_pQelResMan->Exists(name, 3007, nullptr))
                   ? 1
                   : 0;
    };
    s.GetMap = HudGetMap;
}

}  // namespace

void CClientQelAppInternal::InstallMainInterfaceServices() {
    // Set first, as every helper below works through this pointer.
    s_pHudClient = this;
    // Forgets names from an earlier installation, so that a creature with the same id has its name
    // read again.
    for (HudNameCache& names : s_aHudNames)
        names.id = kHudNoObject;
    CQVGuiMainInterfaceServices s;
    s.GetPartyCount = [] {
        // Counts the members of the client's party; GetPartyTableCount reads the server's party
        // table instead, so the two come from different sources.
        CQVParty* party = HudParty();
        return party != nullptr ? party->GetNumMembers() : 0;
    };
    s.GetMember = HudGetMember;
    s.AutoLevelUp = [](int member) {
        if (CQVSCreature* server = HudMemberServer(member); server != nullptr && server->m_pStats != nullptr)
            server->m_pStats->AutoLevelup(1);
    };
    s.ClearLevelUpSound = [](int member) {
        // Clears only the announcement bit and keeps the other flags. The cast is needed because
        // the operators widen the value to int. HudGetMember then reports m_bLevelUpSound as 0.
        if (CQVCCreature* client = HudMemberCreature(member); client != nullptr)
            client->m_nFlags = static_cast<uint8_t>(client->m_nFlags & ~CQVCCreature::kLevelUpAnnounceFlag);
    };
    s.GetAutoLevelCompanions = [] {
        return s_pHudClient->m_cOptions.GetGameplayFlag(CClientOptions::GAMEPLAY_AUTO_LEVEL_UP_NPCS);
    };
    s.GetHideScreenBar = [] {
        return s_pHudClient->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_HIDE_INGAME_GUI);
    };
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
    // Combat mode is left on the client creature even when it has no server creature; only the
    // second step needs one.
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
        // Removes one action if it can. With no combat round, or when the round had nothing to
        // remove, it clears the whole action list instead.
        if (server->m_pcCombatRound == nullptr || !server->m_pcCombatRound->RemoveLastAction())
            server->ClearAllActions(1);
    };
    s.IsLeaderIncapacitated = [] {
        CQVSCreature* leader = HudMemberServer(0);
        // A missing leader counts as incapacitated. The null test comes first because the other
        // checks call into the creature.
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
        // Returns 1 once the request has been passed to the leader, which says nothing about
        // whether the item was used.
        leader->PartyMenuUseItemSelect(static_cast<uint32_t>(item), nullptr);
        return 1;
    };
    s.GetAutoPaused = [] { return s_pHudClient->GetAutoPaused(); };
    s.GetPausedByCombat = [] { return s_pHudClient->GetPausedByCombat(); };
    s.GetCombatMode = [] { return s_pHudClient->GetCombatMode(); };
    s.TogglePause = [] {
        // Flips the current state, so the value must be read before it is set.
        s_pHudClient->SetPausedByCombat(!s_pHudClient->GetPausedByCombat(), 4, 0);
        // Also drops the lowest bit of the automatic pause mask and leaves the others: 3 becomes
        // 2.
        s_pHudClient->m_nAutoPaused &= static_cast<uint8_t>(~1u);
    };
    s.ShowTutorialWindow = [](int window) {
        // The tutorial call takes two object ids, and the HUD has none to offer, so both are
        // passed as "no object".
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
    HudInstallActionServices(s);
    // Published in one assignment after all entries are set, so the HUD can't meet a half-filled
    // table.
    g_cQVGuiMainInterfaceServices = s;
    // Actions the HUD performs for the controller's accept say so.
    g_cQVCCreatureActionServices.GetInitiatedByController = [] { return g_initiatedByController; };
}

void CClientQelAppInternal::UninstallMainInterfaceServices() {
    // The entries go before the client pointer, because many of them would dereference it without
    // a test.
    g_cQVGuiMainInterfaceServices = CQVGuiMainInterfaceServices{};
    g_cQVCCreatureActionServices.GetInitiatedByController = nullptr;
    // Clears the pointer only if it is still this client's, so a client installed later keeps its
    // own.
    if (s_pHudClient == this)
        s_pHudClient = nullptr;
}

// Returns the existing HUD instead of allocating one, so the in-game GUI must have been started
// beforehand. The result is null when the GUI, its manager or the HUD is missing, and the caller
// doesn't own it.
CQVGuiMainInterface* CClientQelAppInternal::CreateMainInterface() {
    if (m_pInGameGui == nullptr || m_pGuiManager == nullptr)
        return nullptr;
    // The in-game GUI's start made the HUD; it comes up with the module.
    CQVGuiMainInterface* hud = m_pInGameGui->m_pHud;
    if (hud != nullptr)
        m_pInGameGui->SetQVGuiStatus(1, 0);
    return hud;
}
