// Reading a door from a template or an area's object list, and writing it back.
#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSDoor.h"
#include "CQVSLockTrapRules.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CTwoDimArrays.h"

namespace {

const uint16_t kResTypeUTD = 2042;
// Used by ReadPortrait when the stored id is 0, or when there is neither a usable id nor a valid
// portrait name.
const uint16_t kDefaultPortrait = 558;

// Labels in script-slot order.
const char* const kDoorGFFScriptLabels[CQVSDoor::NUM_SCRIPTS] = {
    "OnOpen",      "OnClosed",      "OnDamaged",       "OnDeath",       "OnDisarm",
    "OnHeartbeat", "OnLock",        "OnMeleeAttacked", "OnSpellCastAt", "OnTrapTriggered",
    "OnUnlock",    "OnUserDefined", "OnClick",         "OnDialog",      "OnFailToOpen"};
// The order the writer takes the slots in.
const int kScriptWriteOrder[CQVSDoor::NUM_SCRIPTS] = {1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11, 12, 14, 13};

CTwoDimArrays* DoorGFFTables() {
    return g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
}

CQelString StringOf(const CResRef& ref) {
    CQelString out;
    ref.CopyToString(out);
    return out;
}

}  // namespace

// Returns 0 before touching the door's fields when the template cannot be opened, so the door
// keeps its earlier values. LoadDoor's result is dropped because it returns 1 on its only path
// out.
int CQVSDoor::LoadFromTemplate(const CResRef& resref) {
    CResGFF gff(kResTypeUTD, "UTD ", resref);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    LoadDoor(&gff, &top, 1);
    return 1;
}

// Fills the door from a struct in one of two ways. With useTemplate the struct names a template,
// which LoadFromTemplate reads in full, and then a few instance labels are laid over it. Without
// it the struct itself holds the whole door. Either failure returns 0 before the tag is
// registered.
int CQVSDoor::LoadDoorExternal(CResGFF* gff, CResStruct* s, int useTemplate) {
    int found = 0;
    if (useTemplate) {
        CResRef resref = gff->ReadFieldCResRef(s, "TemplateResRef", found, CResRef());
        if (!found || !LoadFromTemplate(resref)) {
            return 0;
        }
        m_sTransitionDestination =
            gff->ReadFieldCQelLocString(s, "TransitionDestination", found, m_sTransitionDestination);
        m_sLinkedTo = gff->ReadFieldCQelString(s, "LinkedTo", found);
        // Unlike the destination, a missing label here does not fall back to the template: the
        // flags become 0 even if the template set them. The tweak colour fields below behave the
        // same way.
        m_nLinkedToFlags = gff->ReadFieldBYTE(s, "LinkedToFlags", found, 0);
        m_sLinkedToModule = StringOf(gff->ReadFieldCResRef(s, "LinkedToModule", found, CResRef()));
        m_bUseTweakColor = gff->ReadFieldBYTE(s, "UseTweakColor", found, 0);
        m_nTweakColor = gff->ReadFieldDWORD(s, "TweakColor", found, 0);
        CQelString tag = gff->ReadFieldCQelString(s, "Tag", found);
        // The template's tag stays unless the instance has its own. It is lowered as in LoadDoor,
        // so both paths register tags in the same case.
        if (found) {
            m_sTag = tag.LowerCase();
        }
    } else if (!LoadDoor(gff, s, 0)) {
        return 0;
    }
    // Registration waits until here because the instance tag may have replaced the template's;
    // done earlier, the table would list the door under a tag it no longer has.
    if (s_cCalls.AddObjectToLookupTable) {
        s_cCalls.AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    return 1;
}

void CQVSDoor::ReadLocks(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_sKeyName = gff->ReadFieldCQelString(s, "KeyName", found, m_sKeyName);
    m_bKeyRequired = gff->ReadFieldBYTE(s, "KeyRequired", found, static_cast<uint8_t>(m_bKeyRequired));
    m_nOpenLockDC = gff->ReadFieldBYTE(s, "OpenLockDC", found, 0);
    m_nOpenLockDiff = gff->ReadFieldBYTE(s, "OpenLockDiff", found, m_nOpenLockDiff);
    // The modifier is signed, while the signedness of char depends on the platform, so the cast
    // through int8_t fixes it: a stored byte of 0xFB reads as -5 everywhere.
    m_nOpenLockDiffMod = static_cast<int8_t>(
        gff->ReadFieldCHAR(s, "OpenLockDiffMod", found, static_cast<char>(m_nOpenLockDiffMod)));
    m_nCloseLockDC = gff->ReadFieldBYTE(s, "CloseLockDC", found, m_nCloseLockDC);
    m_nSecretDoorDC = gff->ReadFieldBYTE(s, "SecretDoorDC", found, m_nSecretDoorDC);
}

// A numeric id takes precedence over a portrait name. Id 0 becomes 558, 12 is used as it is, and
// 0xFFFE or 0xFFFF, the latter also standing for a missing label, moves on to the Portrait name.
// An invalid name ends at 558 too.
void CQVSDoor::ReadPortrait(CResGFF* gff, CResStruct* s) {
    int found = 0;
    uint16_t id = gff->ReadFieldWORD(s, "PortraitId", found, 0xFFFF);
    if (id < 0xFFFE) {
        SetPortraitId(id == 0 ? kDefaultPortrait : id);
        return;
    }
    CResRef portrait = gff->ReadFieldCResRef(s, "Portrait", found, CResRef());
    if (portrait.IsValid()) {
        SetPortrait(portrait);
    } else {
        SetPortraitId(kDefaultPortrait);
    }
}

// Has to run after LoadDoor's script loop, so that DefaultTrapScript is handed the trap slot with
// the file's script already in it. The type is read first because that call needs it.
void CQVSDoor::ReadTrap(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_nTrapType = gff->ReadFieldBYTE(s, "TrapType", found, m_nTrapType);
    DefaultTrapScript(m_sScripts[SCRIPT_ON_TRAP_TRIGGERED], m_nTrapType, "MineScript");
    m_bTrapDisarmable =
        gff->ReadFieldBYTE(s, "TrapDisarmable", found, static_cast<uint8_t>(m_bTrapDisarmable));
    m_bTrapDetectable =
        gff->ReadFieldBYTE(s, "TrapDetectable", found, static_cast<uint8_t>(m_bTrapDetectable));
    // When the label is missing, the value comes from the getter and not from the raw member, and
    // is then stored as if the file had given it.
    m_nDisarmDC = gff->ReadFieldBYTE(s, "DisarmDC", found, GetDisarmDC());
    m_nTrapDetectDC = gff->ReadFieldBYTE(s, "TrapDetectDC", found, GetDetectDC());
    m_nOwnerDemolitionsSkill = gff->ReadFieldINT(s, "OwnerDemolitionsSkill", found, 0);
    m_bTrapFlag = gff->ReadFieldBYTE(s, "TrapFlag", found, static_cast<uint8_t>(m_bTrapFlag));
    m_bTrapOneShot = gff->ReadFieldBYTE(s, "TrapOneShot", found, static_cast<uint8_t>(m_bTrapOneShot));
}

// Reads the whole door from one struct. Many defaults are the door's present values, so a missing
// label leaves those alone; fields with a 0 or empty default are reset instead. fromTemplate
// changes just the hit point clamp. The table lookups and meshes come last since they depend on
// fields read earlier.
int CQVSDoor::LoadDoor(CResGFF* gff, CResStruct* s, int fromTemplate) {
    int found = 0;
    m_nAppearance = static_cast<uint8_t>(gff->ReadFieldDWORD(s, "Appearance", found, m_nAppearance));
    m_nGenericType = gff->ReadFieldBYTE(s, "GenericType", found, m_nGenericType);
    SetOpenState(gff->ReadFieldBYTE(s, "OpenState", found, m_nOpenState), 0);
    m_bAutoRemoveKey = gff->ReadFieldBYTE(s, "AutoRemoveKey", found, static_cast<uint8_t>(m_bAutoRemoveKey));
    m_fBearing = gff->ReadFieldFLOAT(s, "Bearing", found, m_fBearing);
    m_nFactionId = static_cast<int32_t>(gff->ReadFieldDWORD(s, "Faction", found, m_nFactionId));
    m_nFortSave = gff->ReadFieldBYTE(s, "Fort", found, m_nFortSave);
    m_nWillSave = gff->ReadFieldBYTE(s, "Will", found, m_nWillSave);
    m_nReflexSave = gff->ReadFieldBYTE(s, "Ref", found, m_nReflexSave);
    m_nBaseHitPoints = gff->ReadFieldSHORT(s, "HP", found, static_cast<int16_t>(m_nBaseHitPoints));
    int32_t current = gff->ReadFieldSHORT(s, "CurrentHP", found, static_cast<int16_t>(m_nCurrentHitPoints));
    // The cap applies to template loads alone. With HP 20 and CurrentHP 30, a template load passes
    // on 20, while an instance or saved door passes on 30.
    if (fromTemplate && current > static_cast<int16_t>(m_nBaseHitPoints)) {
        current = static_cast<int16_t>(m_nBaseHitPoints);
    }
    SetCurrentHitPoints(current);
    int32_t plot = gff->ReadFieldBYTE(s, "Invulnerable", found, static_cast<uint8_t>(m_bPlotObject));
    // Invulnerable wins over Plot when both exist. found must be tested before the next read,
    // which reuses it.
    if (!found) {
        plot = gff->ReadFieldBYTE(s, "Plot", found, static_cast<uint8_t>(m_bPlotObject));
    }
    m_bStatic = gff->ReadFieldBYTE(s, "Static", found, 0);
    // A static door is forced to be a plot object whatever the file says, so Static has to be read
    // before this.
    m_bPlotObject = m_bStatic ? 1 : plot;
    m_bNotBlastable = gff->ReadFieldBYTE(s, "NotBlastable", found, static_cast<uint8_t>(m_bNotBlastable));
    m_bMin1HP = gff->ReadFieldBYTE(s, "Min1HP", found, static_cast<uint8_t>(m_bMin1HP));
    ReadLocks(gff, s);
    m_sTag = gff->ReadFieldCQelString(s, "Tag", found, m_sTag).LowerCase();
    m_cConversation = gff->ReadFieldCResRef(s, "Conversation", found, CResRef());
    ReadPortrait(gff, s);
    m_nHardness = gff->ReadFieldBYTE(s, "Hardness", found, 0);
    m_sLocName = gff->ReadFieldCQelLocString(s, "LocName", found);
    m_sDescription = gff->ReadFieldCQelLocString(s, "Description", found);
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        m_sScripts[i] =
            StringOf(gff->ReadFieldCResRef(s, kDoorGFFScriptLabels[i], found, CResRef(m_sScripts[i])));
    }
    ReadTrap(gff, s);
    m_bLocked = gff->ReadFieldBYTE(s, "Locked", found, static_cast<uint8_t>(m_bLocked));
    m_bLockable = gff->ReadFieldBYTE(s, "Lockable", found, static_cast<uint8_t>(m_bLockable));
    m_nLinkedToFlags = gff->ReadFieldBYTE(s, "LinkedToFlags", found, 0);
    m_sLinkedTo = gff->ReadFieldCQelString(s, "LinkedTo", found);
    m_bUseTweakColor = gff->ReadFieldBYTE(s, "UseTweakColor", found, 0);
    m_nTweakColor = gff->ReadFieldDWORD(s, "TweakColor", found, 0);
    m_nPCLevelAtSpawn = gff->ReadFieldBYTE(s, "PCLevelAtSpawn", found, 0);
    m_sTransitionDestination =
        gff->ReadFieldCQelLocString(s, "TransitionDestination", found, m_sTransitionDestination);
    CResRef module = gff->ReadFieldCResRef(s, "LinkedToModule", found, CResRef());
    if (found) {
        m_sLinkedToModule = StringOf(module);
    }
    m_nLoadScreenID = gff->ReadFieldWORD(s, "LoadScreenID", found, 0);
    // Order matters: ReadModel turns the appearance and generic type into m_sModelName, and
    // BuildWalkMeshes loads its meshes under that name. Swapped, the meshes would be built for the
    // previous model.
    ReadModel();
    BuildWalkMeshes();
    PostProcess();
    CTwoDimArrays* tables = DoorGFFTables();
    if (m_bStatic && tables != nullptr && tables->m_pGenericDoorsTable != nullptr) {
        CQelString anim;
        tables->m_pGenericDoorsTable->GetCQelStringEntry(m_nGenericType, CQelString("StaticAnim"), &anim);
        if (anim.CompareNoCase("busted")) {
            SetAnimation(ANIMATION_BUSTED);
        }
    }
    return 1;
}

// Picks the model by appearance first: appearance 5 with generic type 3 uses row 5 of the door
// types table, while appearance 0 with type 3 uses row 3 of the generic doors table. When the
// table is missing, m_sModelName keeps its old value.
void CQVSDoor::ReadModel() {
    CTwoDimArrays* tables = DoorGFFTables();
    m_bPreciseUse = 0;
    if (m_nAppearance != 0) {
        m_nVisibleModel = 1;
        if (tables != nullptr && tables->m_pDoorTypesTable != nullptr) {
            tables->m_pDoorTypesTable->GetCQelStringEntry(m_nAppearance, CQelString("Model"), &m_sModelName);
            int visible = 1;
            tables->m_pDoorTypesTable->GetINTEntry(m_nAppearance, CQelString("VisibleModel"), &visible);
            m_nVisibleModel = visible;
        }
        return;
    }
    if (tables != nullptr && tables->m_pGenericDoorsTable != nullptr) {
        C2DA* generic = tables->m_pGenericDoorsTable;
        generic->GetCQelStringEntry(m_nGenericType, CQelString("ModelName"), &m_sModelName);
        int precise = 0;
        generic->GetINTEntry(m_nGenericType, CQelString("PreciseUse"), &precise);
        m_bPreciseUse = precise != 0;
    }
}

// Chooses table and row by the same rule as ReadModel, so the two must stay in step. Without a
// table it returns 1, meaning sight is blocked.
int CQVSDoor::GetBlockSight() {
    CTwoDimArrays* tables = DoorGFFTables();
    C2DA* table = nullptr;
    int row = 0;
    if (tables != nullptr) {
        table = m_nAppearance != 0 ? tables->m_pDoorTypesTable : tables->m_pGenericDoorsTable;
        row = m_nAppearance != 0 ? m_nAppearance : m_nGenericType;
    }
    int blocks = 1;
    if (table != nullptr) {
        table->GetINTEntry(row, CQelString("BlockSight"), &blocks);
    }
    return blocks;
}

// Writes labels that LoadDoor reads, in the same field widths, so a change on one side needs the
// other. Position is written too, though LoadDoor does not read it back.
int CQVSDoor::SaveDoor(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldDWORD(s, m_nAppearance, "Appearance");
    gff->WriteFieldBYTE(s, m_nGenericType, "GenericType");
    gff->WriteFieldBYTE(s, m_nOpenState, "OpenState");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bAutoRemoveKey), "AutoRemoveKey");
    gff->WriteFieldFLOAT(s, m_fBearing, "Bearing");
    gff->WriteFieldFLOAT(s, m_vPosition.x, "X");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "Y");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "Z");
    // A negative faction survives the unsigned field: -1 is stored as 0xFFFFFFFF, and LoadDoor
    // casts it back to -1.
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_nFactionId), "Faction");
    gff->WriteFieldBYTE(s, m_nFortSave, "Fort");
    gff->WriteFieldBYTE(s, m_nWillSave, "Will");
    gff->WriteFieldBYTE(s, m_nReflexSave, "Ref");
    gff->WriteFieldSHORT(s, static_cast<int16_t>(m_nBaseHitPoints), "HP");
    gff->WriteFieldSHORT(s, static_cast<int16_t>(m_nCurrentHitPoints), "CurrentHP");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bPlotObject), "Plot");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bNotBlastable), "NotBlastable");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bMin1HP), "Min1HP");
    gff->WriteFieldCQelString(s, m_sKeyName, "KeyName");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bKeyRequired), "KeyRequired");
    gff->WriteFieldBYTE(s, m_nOpenLockDC, "OpenLockDC");
    gff->WriteFieldBYTE(s, m_nOpenLockDiff, "OpenLockDiff");
    gff->WriteFieldCHAR(s, static_cast<char>(m_nOpenLockDiffMod), "OpenLockDiffMod");
    gff->WriteFieldBYTE(s, m_nCloseLockDC, "CloseLockDC");
    gff->WriteFieldBYTE(s, m_nSecretDoorDC, "SecretDoorDC");
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    gff->WriteFieldCResRef(s, m_cConversation, "Conversation");
    gff->WriteFieldWORD(s, GetPortraitId(), "PortraitId");
    gff->WriteFieldBYTE(s, m_nHardness, "Hardness");
    // The order table must name each slot from 0 to 14 once, or a script is lost on save. Slot and
    // label share one index, so the order affects the layout of the file but not which label a
    // script gets: slot 0, OnOpen, is written eighth, after OnMeleeAttacked.
    for (int slot : kScriptWriteOrder) {
        gff->WriteFieldCResRef(s, CResRef(m_sScripts[slot]), kDoorGFFScriptLabels[slot]);
    }
    gff->WriteFieldBYTE(s, m_nTrapType, "TrapType");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bTrapDisarmable), "TrapDisarmable");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bTrapDetectable), "TrapDetectable");
    gff->WriteFieldBYTE(s, m_nDisarmDC, "DisarmDC");
    gff->WriteFieldBYTE(s, m_nTrapDetectDC, "TrapDetectDC");
    gff->WriteFieldINT(s, m_nOwnerDemolitionsSkill, "OwnerDemolitionsSkill");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bTrapFlag), "TrapFlag");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bTrapOneShot), "TrapOneShot");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bLocked), "Locked");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bLockable), "Lockable");
    gff->WriteFieldBYTE(s, m_nLinkedToFlags, "LinkedToFlags");
    gff->WriteFieldCQelString(s, m_sLinkedTo, "LinkedTo");
    gff->WriteFieldCResRef(s, CResRef(m_sLinkedToModule), "LinkedToModule");
    gff->WriteFieldWORD(s, m_nLoadScreenID, "LoadScreenID");
    gff->WriteFieldBYTE(s, m_bUseTweakColor, "UseTweakColor");
    gff->WriteFieldDWORD(s, m_nTweakColor, "TweakColor");
    gff->WriteFieldBYTE(s, m_nPCLevelAtSpawn, "PCLevelAtSpawn");
    gff->WriteFieldCQelLocString(s, m_sLocName, "LocName");
    gff->WriteFieldCQelLocString(s, m_sDescription, "Description");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bStatic), "Static");
    gff->WriteFieldCQelLocString(s, m_sTransitionDestination, "TransitionDestination");
    return 1;
}
