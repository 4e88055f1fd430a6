// Reading a placeable from a template or an area's object list, and writing it back.
#include <cmath>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSPlaceable.h"
#include "CQVSLockTrapRules.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CTwoDimArrays.h"

namespace {

const uint16_t kResTypeUTP = 2044;
const float kPlaceableGFFDegreesToRadians = 0.017453292f;

// Indexed by script slot, so the order must match the SCRIPT_ constants. These are also the field
// names in stored data: changing one makes existing files lose that script.
const char* const kPlaceableGFFScriptLabels[CQVSPlaceable::NUM_SCRIPTS] = {
    "OnClosed", "OnDamaged",       "OnDeath",  "OnDisarm",      "OnHeartbeat",     "OnInvDisturbed",
    "OnLock",   "OnMeleeAttacked", "OnOpen",   "OnSpellCastAt", "OnTrapTriggered", "OnUnlock",
    "OnUsed",   "OnUserDefined",   "OnDialog", "OnEndDialogue", "OnFailToOpen"};
// The order the writer takes the slots in.
const int kPlaceableGFFScriptWriteOrder[CQVSPlaceable::NUM_SCRIPTS] = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                                       9, 11, 12, 13, 14, 15, 10, 16};
// Indexed by the stored AnimationState byte, 0 to 5; for example state 3 becomes animation 10072.
const int32_t kAnimationStates[6] = {10000, 10075, 10076, 10072, 10073, 10074};

CQelString PlaceableGFFStringOf(const CResRef& ref) {
    CQelString out;
    ref.CopyToString(out);
    return out;
}

// Reads a byte field with current as its fallback, cut to 8 bits. Whether the field was present is
// not reported, so callers that need to know call ReadFieldBYTE themselves.
uint8_t Byte(CResGFF* gff, CResStruct* s, const char* label, int32_t current) {
    int found = 0;
    return gff->ReadFieldBYTE(s, label, found, static_cast<uint8_t>(current));
}

}  // namespace

// Returns 0 and leaves the placeable untouched when the resource cannot be loaded or has no
// top-level struct. The reader is local, so everything must be copied out before this returns.
int CQVSPlaceable::LoadFromTemplate(const CResRef& resref, int useTemplate) {
    CResGFF gff(kResTypeUTP, "UTP ", resref);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    LoadPlaceable(&gff, &top, useTemplate);
    return 1;
}

// Copies the plain fields into members. Those read with their own value as fallback survive a
// missing field; the rest drop to the fixed default given. It has to run before
// ReadScriptsAndAnimation, which uses the trap type.
void CQVSPlaceable::ReadFields(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_sTag = gff->ReadFieldCQelString(s, "Tag", found).LowerCase();
    m_cTemplateResRef = gff->ReadFieldCResRef(s, "TemplateResRef", found, CResRef());
    m_sLocName = gff->ReadFieldCQelLocString(s, "LocName", found);
    m_bAutoRemoveKey = Byte(gff, s, "AutoRemoveKey", 0);
    m_nFactionId = static_cast<int32_t>(gff->ReadFieldDWORD(s, "Faction", found, 0));
    // Invulnerable takes precedence and Plot is read only when it is absent. The found flag
    // describes the latest read that was given it, so it is tested at once.
    int32_t plot = gff->ReadFieldBYTE(s, "Invulnerable", found, static_cast<uint8_t>(m_bPlotObject));
    if (!found) {
        plot = Byte(gff, s, "Plot", m_bPlotObject);
    }
    m_bNotBlastable = Byte(gff, s, "NotBlastable", m_bNotBlastable);
    m_bMin1HP = Byte(gff, s, "Min1HP", m_bMin1HP);
    m_bPartyInteract = Byte(gff, s, "PartyInteract", 0);
    m_nOpenLockDC = Byte(gff, s, "OpenLockDC", 0);
    m_nOpenLockDiff = Byte(gff, s, "OpenLockDiff", 0);
    m_nOpenLockDiffMod = static_cast<int8_t>(gff->ReadFieldCHAR(s, "OpenLockDiffMod", found, 0));
    m_sKeyName = gff->ReadFieldCQelString(s, "KeyName", found);
    m_bTrapDisarmable = Byte(gff, s, "TrapDisarmable", 0);
    m_bTrapDetectable = Byte(gff, s, "TrapDetectable", 0);
    m_nDisarmDC = Byte(gff, s, "DisarmDC", 0);
    m_nTrapDetectDC = Byte(gff, s, "TrapDetectDC", 0);
    m_nOwnerDemolitionsSkill = gff->ReadFieldINT(s, "OwnerDemolitionsSkill", found, 0);
    m_bTrapFlag = Byte(gff, s, "TrapFlag", 0);
    m_bTrapOneShot = Byte(gff, s, "TrapOneShot", 0);
    m_nTrapType = Byte(gff, s, "TrapType", m_nTrapType);
    m_bUseable = Byte(gff, s, "Useable", 0);
    int32_t isStatic = gff->ReadFieldBYTE(s, "Static", found, 0);
    // A placeable created at run time is never static. Otherwise a stored value wins, and without
    // one anything not useable counts as static: Useable 0 gives 1, Useable 1 gives 0. This relies
    // on m_bUseable having been read just above.
    m_bStatic = m_bCreatedAtRunTime ? 0 : (found ? isStatic : m_bUseable != 1);
    // A static placeable is always a plot object, whatever the file says.
    m_bPlotObject = m_bStatic ? 1 : plot;
    m_nAppearance = gff->ReadFieldDWORD(s, "Appearance", found, 0);
    m_bUseTweakColor = Byte(gff, s, "UseTweakColor", 0);
    m_nTweakColor = gff->ReadFieldDWORD(s, "TweakColor", found, 0);
    m_nBaseHitPoints = gff->ReadFieldSHORT(s, "HP", found, 0);
    SetCurrentHitPoints(gff->ReadFieldSHORT(s, "CurrentHP", found, 0));
    m_nHardness = Byte(gff, s, "Hardness", 0);
    m_nFortSave = Byte(gff, s, "Fort", 0);
    m_nWillSave = Byte(gff, s, "Will", 0);
    m_nReflexSave = Byte(gff, s, "Ref", 0);
    m_bLockable = Byte(gff, s, "Lockable", 0);
    m_bLocked = Byte(gff, s, "Locked", 0);
    m_bHasInventory = Byte(gff, s, "HasInventory", 0);
    m_bKeyRequired = Byte(gff, s, "KeyRequired", 0);
    m_nCloseLockDC = Byte(gff, s, "CloseLockDC", 0);
    uint16_t portraitId = gff->ReadFieldWORD(s, "PortraitId", found, 0xFFFF);
    // 0xFFFE and 0xFFFF mean there is no portrait number, so the portrait is taken by name; 0xFFFD
    // is the highest usable number.
    if (portraitId < 0xFFFE) {
        SetPortraitId(portraitId);
    } else {
        SetPortrait(gff->ReadFieldCResRef(s, "Portrait", found, CResRef()));
    }
}

void CQVSPlaceable::ReadScriptsAndAnimation(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_cConversation = gff->ReadFieldCResRef(s, "Conversation", found, CResRef());
    m_nBodyBag = Byte(gff, s, "BodyBag", m_nBodyBag);
    m_bDieWhenEmpty = Byte(gff, s, "DieWhenEmpty", 0);
    Byte(gff, s, "GroundPile", 0);
    m_bGroundPile = 1;
    SetLightIsOn(Byte(gff, s, "LightState", GetLightIsOn()));
    m_sDescription = gff->ReadFieldCQelLocString(s, "Description", found);
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        m_sScripts[i] =
            PlaceableGFFStringOf(gff->ReadFieldCResRef(s, kPlaceableGFFScriptLabels[i], found, CResRef()));
    }
    // Comes after the loop, which would otherwise overwrite the slot, and needs the trap type that
    // ReadFields has set.
    DefaultTrapScript(m_sScripts[SCRIPT_ON_TRAP_TRIGGERED], m_nTrapType, "MineScript");
    m_bIsBodyBag = Byte(gff, s, "IsBodyBag", m_bIsBodyBag);
    m_bIsCorpse = Byte(gff, s, "IsCorpse", m_bIsCorpse);
    m_nPCLevelAtSpawn = Byte(gff, s, "PCLevelAtSpawn", m_nPCLevelAtSpawn);
    // Three sources for the starting pose, the first one present winning: the Open flag, then the
    // full Animation number, then the older short form AnimationState. With none of them the
    // current animation stays.
    if (Byte(gff, s, "Open", 0) != 0) {
        m_bOpen = 1;
        SetAnimation(ANIMATION_OPEN);
        return;
    }
    int32_t animation = gff->ReadFieldINT(s, "Animation", found, 0);
    if (found) {
        SetAnimation(animation);
        return;
    }
    uint8_t state = gff->ReadFieldBYTE(s, "AnimationState", found, 0);
    if (found) {
        // A state above 5 would run past the table, so it falls back to the default pose.
        SetAnimation(state <= 5 ? kAnimationStates[state] : ANIMATION_DEFAULT);
    }
}

// Creates the stored items and puts them into the inventory. A missing list simply means no items.
void CQVSPlaceable::ReadItems(CResGFF* gff, CResStruct* s, int useTemplate) {
    CResList list;
    if (!gff->GetList(&list, s, "ItemList")) {
        return;
    }
    uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // An unreadable element or an absent loader ends the loop; items taken in before that
        // stay.
        if (!gff->GetListElement(&element, &list, i) || !s_cCalls.LoadItem) {
            break;
        }
        int found = 0;
        uint64_t id = gff->ReadFieldDWORD(&element, "ObjectId", found, INVALID_OBJECT_ID);
        uint64_t item = s_cCalls.LoadItem(gff, &element, id, useTemplate);
        // An item that fails to load is left out and the remaining ones are still tried.
        if (item != INVALID_OBJECT_ID) {
            AcquireItem(item, INVALID_OBJECT_ID, 1);
        }
    }
}

// Runs the readers in their required order. The object is registered by tag only once the tag has
// been read, and PostProcess needs the stored hardness. The position is not read here, so the
// caller has to set it.
int CQVSPlaceable::LoadPlaceable(CResGFF* gff, CResStruct* s, int useTemplate) {
    ReadFields(gff, s);
    ReadScriptsAndAnimation(gff, s);
    ReadItems(gff, s, useTemplate);
    if (s_cCalls.AddObjectToLookupTable) {
        s_cCalls.AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    PostProcess();
    return 1;
}

// Puts the loaded hardness into effect; a hardness of 0 needs nothing applied.
void CQVSPlaceable::PostProcess() {
    if (m_nHardness == 0) {
        return;
    }
    ApplyHardness(m_nHardness);
}

// Writes the placeable under the labels the readers look for, so a label changed here must change
// there too.
int CQVSPlaceable::SavePlaceable(CResGFF* gff, CResStruct* s) {
    // Keeps only the low 8 bits of a value: 255 is the largest that comes back unchanged, and -1
    // is stored as 255.
    auto byte = [&](int32_t value, const char* label) {
        gff->WriteFieldBYTE(s, static_cast<uint8_t>(value), label);
    };
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    gff->WriteFieldCQelLocString(s, m_sLocName, "LocName");
    byte(m_bAutoRemoveKey, "AutoRemoveKey");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_nFactionId), "Faction");
    // For a placeable loaded as static this is already 1, because ReadFields folds the static flag
    // into it.
    byte(m_bPlotObject, "Plot");
    byte(m_bNotBlastable, "NotBlastable");
    byte(m_bMin1HP, "Min1HP");
    byte(m_nOpenLockDC, "OpenLockDC");
    byte(m_nOpenLockDiff, "OpenLockDiff");
    gff->WriteFieldCHAR(s, static_cast<char>(m_nOpenLockDiffMod), "OpenLockDiffMod");
    gff->WriteFieldCQelString(s, m_sKeyName, "KeyName");
    byte(m_bTrapDisarmable, "TrapDisarmable");
    byte(m_bTrapDetectable, "TrapDetectable");
    byte(m_nDisarmDC, "DisarmDC");
    byte(m_nTrapDetectDC, "TrapDetectDC");
    byte(m_bTrapFlag, "TrapFlag");
    byte(m_bTrapOneShot, "TrapOneShot");
    byte(m_nTrapType, "TrapType");
    gff->WriteFieldINT(s, m_nOwnerDemolitionsSkill, "OwnerDemolitionsSkill");
    byte(m_bUseable, "Useable");
    byte(m_bStatic, "Static");
    byte(m_bGroundPile, "GroundPile");
    gff->WriteFieldDWORD(s, m_nAppearance, "Appearance");
    byte(m_bUseTweakColor, "UseTweakColor");
    gff->WriteFieldDWORD(s, m_nTweakColor, "TweakColor");
    // Hit points are stored as signed 16-bit numbers, which limits them to 32767.
    gff->WriteFieldSHORT(s, static_cast<int16_t>(m_nBaseHitPoints), "HP");
    gff->WriteFieldSHORT(s, static_cast<int16_t>(m_nCurrentHitPoints), "CurrentHP");
    byte(m_nHardness, "Hardness");
    byte(m_nFortSave, "Fort");
    byte(m_nWillSave, "Will");
    byte(m_nReflexSave, "Ref");
    byte(m_bLockable, "Lockable");
    byte(m_bLocked, "Locked");
    byte(m_bHasInventory, "HasInventory");
    byte(m_bKeyRequired, "KeyRequired");
    byte(m_nCloseLockDC, "CloseLockDC");
    byte(m_bOpen, "Open");
    byte(m_bPartyInteract, "PartyInteract");
    // Mirrors the reader: 0xFFFF stands for a portrait held by name, and just one of the two
    // fields is written.
    if (GetPortraitId() == 0xFFFF) {
        gff->WriteFieldCResRef(s, GetPortrait(), "Portrait");
    } else {
        gff->WriteFieldWORD(s, GetPortraitId(), "PortraitId");
    }
    gff->WriteFieldCResRef(s, m_cConversation, "Conversation");
    byte(m_nBodyBag, "BodyBag");
    byte(m_bDieWhenEmpty, "DieWhenEmpty");
    byte(m_bLightIsOn, "LightState");
    gff->WriteFieldCQelLocString(s, m_sDescription, "Description");
    // The slot indexes both the script and its label, so this order affects where a field lands in
    // the file but never which script it names.
    for (int slot : kPlaceableGFFScriptWriteOrder) {
        gff->WriteFieldCResRef(s, CResRef(m_sScripts[slot]), kPlaceableGFFScriptLabels[slot]);
    }
    // Always written, so a saved placeable that is not open gets its exact animation back and
    // AnimationState is not consulted.
    gff->WriteFieldINT(s, m_nAnimation, "Animation");
    // With no items the list is left out altogether, which ReadItems takes as an empty inventory.
    if (m_lItems.m_nCount > 0) {
        CResList list;
        gff->AddList(&list, s, "ItemList");
        for (int i = 0; i < m_lItems.m_nCount; ++i) {
            CResStruct element;
            gff->AddListElement(&element, &list, 0);
            // Only the low 32 bits of the item's id are stored, the width ReadItems reads back.
            gff->WriteFieldDWORD(&element, static_cast<uint32_t>(m_lItems[i]), "ObjectId");
            if (s_cCalls.SaveItem) {
                s_cCalls.SaveItem(m_lItems[i], gff, &element);
            }
        }
    }
    // atan2 already gives radians; the two factors turn them into degrees and back and so cancel,
    // apart from rounding. An orientation of (0, 1) is stored as about 1.5708. The member is
    // updated too, so saving also refreshes m_fBearing.
    m_fBearing = std::atan2(m_vOrientation.y, m_vOrientation.x) * 57.29578f * kPlaceableGFFDegreesToRadians;
    gff->WriteFieldFLOAT(s, m_fBearing, "Bearing");
    gff->WriteFieldFLOAT(s, m_vPosition.x, "X");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "Y");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "Z");
    byte(m_bIsBodyBag, "IsBodyBag");
    byte(m_bIsBodyBagVisible, "IsBodyBagVisible");
    byte(m_bIsCorpse, "IsCorpse");
    byte(m_nPCLevelAtSpawn, "PCLevelAtSpawn");
    return 1;
}
