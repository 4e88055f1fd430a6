#pragma once
// What the client door, placeable, trigger and item ask of the parts of the
// program above them: the client application (talk-table texts, tutorial
// windows, the enemy auto-pause, item drop sounds, the in-game message box
// and the orders sent to the server) and the in-process world server (the
// server twins' flags, the acting creature's carried items and psi state,
// the area's rules and walk tests). The client application installs the
// client half when it starts its object services
// (InstallClientWorldObjectServices), the server link installs the server
// half (InstallClientObjectServerLink). A call left null acts as absent,
// with the neutral answer beside it. Game thread only.
#include <cstdint>
#include <vector>

#include "CQelArrayList.h"
#include "CQelString.h"
#include "CResRef.h"
#include "CQVGuiInterfaceAction.h"
#include "Vector.h"


class CQVCArea;
class CQVSObject;

// What the menus read of one item a creature carries (client ids).
struct CQVCCarriedItem {
    uint64_t m_oidItem = 0x7F000000;
    int32_t m_bPlot = 0;
    uint32_t m_nBaseItem = 0;
    // Subtype of the first active property; -1 without one.
    int32_t m_nFirstActiveSubType = -1;
    // Subtype of the first property of type 10; -1 without one.
    int32_t m_nSpellPropertySubType = -1;
    CQelString m_sName;
    CResRef m_cIcon;
    int32_t m_nStackSize = 1;
    int32_t m_nCharges = 0;
    // The item carries the door-cutting property.
    int32_t m_bDoorCutter = 0;
};

// What the placeable reads of its server twin.
struct CQVCServerPlaceableState {
    int32_t m_bIsCorpse = 0;
    int32_t m_bHasInventory = 0;
    int32_t m_bPartyInteract = 0;
    int32_t m_bHostile = 0;
    int32_t m_nAppearance = -1;
};

// What a Psi-power entry reads of the acting creature's server twin.
struct CQVCServerPsiState {
    // The room psi rating at the creature (0 outside an area).
    int32_t m_nRoomPsiRating = 0;
    int32_t m_nCurrentForm = 0;
    int32_t m_nCharismaModifier = 0;
    // The two current psi-point values added.
    int32_t m_nPsiPoints = 0;
    // Integer 0 of the first Psi-body effect; -1 without one.
    int32_t m_nPsiBodyLevel = -1;
    int32_t m_nCurrentHitPoints = 0;
};

struct CQVCWorldObjectServices {
    // ---- Client application ----
    // The talk-table text with its tokens expanded; empty.
    CQelString (*GetGUIString)(uint32_t stringRef) = nullptr;
    // Nothing.
    void (*DelayNextEnemyAutoPause)() = nullptr;
    // 1 when the in-game GUI shows that tutorial window (the caller then
    // stops); 0 (the tutorial windows come with the in-game screens).
    int (*ShowTutorialWindow)(uint8_t reason, uint64_t first, uint64_t second, int value) = nullptr;
    // The drop sound of an inventory sound type; empty.
    CResRef (*GetItemDropSound)(uint8_t soundType) = nullptr;
    // Shows the in-game message box with the talk-table string, no cancel
    // button and no callback; nothing.
    void (*ShowMessageBox)(uint32_t stringRef) = nullptr;
    // The client waits for its area to show; 0.
    int (*GetAreaNotReadyToDisplay)() = nullptr;
    // The in-game GUI runs a global fade; 0 (the fades come with the
    // in-game screens).
    int (*IsGlobalFading)() = nullptr;
    // Orders through the client's message object; each 0 and nothing sent
    // without one.
    int (*SendChangeDoorState)(uint64_t door, uint16_t action) = nullptr;
    int (*SendDoorBlade)(uint64_t door) = nullptr;
    int (*SendUseObject)(uint64_t object) = nullptr;

    // ---- World server ----
    // The server door needs its key to open; 0.
    int (*GetDoorKeyRequired)(CQVSObject* door) = nullptr;
    // Moves the server door on to its next open state; nothing.
    void (*MoveDoorToNextOpenState)(CQVSObject* door) = nullptr;
    // 1 with the server placeable's flags; 0 and out unchanged.
    int (*GetPlaceableState)(CQVSObject* placeable, CQVCServerPlaceableState* out) = nullptr;
    // The server trigger's trap type; -1.
    int (*GetTrapType)(CQVSObject* trigger) = nullptr;
    // The restrict mode of the server area holding the creature; 0.
    int (*GetCreatureAreaRestrictMode)(CQVSObject* creature) = nullptr;
    // The restrict mode of the client area's server area; 0.
    int (*GetAreaRestrictMode)(CQVCArea* area) = nullptr;
    // 0 when the player's server creature stands in an area where the
    // player may not set mines; 1.
    int (*GetPlayerCanSetMines)() = nullptr;
    // Appends what the menus read of the creature's carried items, in
    // order; nothing.
    void (*GetCarriedItems)(CQVSObject* creature, std::vector<CQVCCarriedItem>& out) = nullptr;
    // 1 with the item in the creature's right hand (slot bit 16); 0.
    int (*GetRightHandItem)(CQVSObject* creature, CQVCCarriedItem* out) = nullptr;
    // Appends the creature's security-spike entries (text, item id with the
    // item bit, icon, count); the caller sets handler and target; nothing.
    void (*GetSpikeDetails)(CQVSObject* creature, CQelArrayList<CQVGuiInterfaceAction>& list) = nullptr;
    // 1 with the creature's psi state; 0.
    int (*GetPsiState)(CQVSObject* creature, CQVCServerPsiState* out) = nullptr;
    // The segment between the heights is free of non-walkable faces of the
    // client area's server area (1 without one); 1.
    int (*NoNonWalkPolys)(CQVCArea* area, const Vector& from, const Vector& to, float lowZ, float highZ) = nullptr;
    // The player's own character (client id); 0x7F000000.
    uint64_t (*GetPlayerCharacterId)() = nullptr;
    // The creature is a member of the server's party; 0.
    int (*IsServerPartyMember)(uint64_t clientId) = nullptr;
    // The server creature's current hit points; 1.
    int (*GetCurrentHitPoints)(CQVSObject* creature) = nullptr;
};

extern CQVCWorldObjectServices g_cQVCWorldObjectServices;

class C2DA;
class CQVCCreature;
class CQVCObject;

// Small steps the door, placeable, trigger and item share.
namespace QVCWorldObjects {

// The frame's elapsed milliseconds since the object's last update, stored
// in the object; day and time get the client world time read (the last
// update time without a timer).
uint32_t ReadFrameTime(CQVCObject* object, unsigned* day, unsigned* time);
// Runs the object's fade; once it has faded out the object leaves the
// updater and the object table and is destroyed: 1 then (nothing may touch
// it afterwards), else 0.
int DestroyWhenFadedOut(CQVCObject* object);
// Takes the object off the object table and destroys it when the table
// held it: 1 then.
int DeleteFromObjectTable(CQVCObject* object);
// The talk-table text of the client.
CQelString GuiString(uint32_t stringRef);
// A one-shot sound at a point; an empty name plays nothing.
void PlaySound3D(const CResRef& sound, const Vector& position, float heightOffset, uint8_t group);
// The cell of "placeableobjsnds" at the row; empty when missing.
CResRef PlaceableObjectSound(int row, const char* column);
// The client statistics of the actor allow the skill; 0 without them.
int ActorCanUseSkill(CQVCCreature* actor, uint8_t skill);
// The "Icon" of a skill in the rules' skill list; empty past the list.
CResRef SkillIcon(uint8_t skill);
// The menu entries for mine items of the actor (doors and placeables):
// suffix is the GUI string after the name.
void AppendMineEntries(CQVCObject* target, CQVCCreature* actor, uint32_t suffixRef, CQVGuiActionCallback handler,
                       CQelArrayList<CQVGuiInterfaceAction>& list);
// An entry appended at the end of the list.
CQVGuiInterfaceAction& AppendEntry(CQelArrayList<CQVGuiInterfaceAction>& list, const CQelString& text,
                                   uint32_t actionId, CQVGuiActionCallback handler, uint64_t target,
                                   const CResRef& icon);
// The base item's "ItemType"; -1 for an unknown base item.
int BaseItemType(uint32_t baseItem);

// The area-transition test of an open door or a transition trigger. The
// player's facing from the module camera, flattened; 0 without a camera or
// player.
struct TransitionView {
    CQVCCreature* m_pPlayer = nullptr;
    Vector m_vPlayer;
    Vector m_vFacing;
    // The player's sight height: the head model's height, else the
    // player's height plus 1.
    float m_fSightHeight = 0.0f;
};
int GetTransitionView(TransitionView* view);
// Nothing in the way between start and end: no scene hit in the area and
// no non-walkable face of its server area.
int TransitionLineClear(CQVCObject* object, const Vector& start, const Vector& end, float height);
// Offers the object as the frame's candidate at the point unless the one
// already offered is not farther away than distanceSquared from the
// player: 1 when offered.
int OfferAreaTransition(CQVCObject* object, const Vector& shown, const Vector& player, float distanceSquared);

}  // namespace QVCWorldObjects
