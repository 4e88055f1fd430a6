// Reading a trigger from a template or an area's object list, and writing it back.
#include <cmath>
#include <vector>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSTrigger.h"
#include "CQVSLockTrapRules.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CTwoDimArrays.h"

namespace {

// Resource type that LoadFromTemplate asks for together with the "UTT " file signature.
const uint16_t kResTypeUTT = 2032;
// SaveTrigger stamps this struct type on the points it writes and LoadTriggerGeometry skips
// elements of another type, so both must keep using the same value.
const uint32_t kGeometryStructType = 3;

// Indexed by ScriptSlot, so the order here must follow the enum. A slot added to the enum without
// a label in the same place would shift the names or leave a null label for load and save.
const char* const kTriggerGFFScriptLabels[CQVSTrigger::NUM_SCRIPTS] = {
    "ScriptHeartbeat", "ScriptOnEnter", "ScriptOnExit", "ScriptUserDefine",
    "OnTrapTriggered", "OnDisarm",      "OnClick"};

CQelString TriggerGFFStringOf(const CResRef& ref) {
    CQelString out;
    ref.CopyToString(out);
    return out;
}

// Angle in radians of the facing in the ground plane, counter-clockwise from the x axis; z plays
// no part. Facing (0, 1, 0) gives pi/2, and a zero facing gives 0.
float FacingYaw(const Vector& facing) {
    return std::atan2(facing.y, facing.x);
}

}  // namespace

// Returns 0 before any member is touched when the template can't be opened, so the trigger keeps
// its former values.
int CQVSTrigger::LoadFromTemplate(const CResRef& name) {
    CResGFF gff(kResTypeUTT, "UTT ", name);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    LoadTrigger(&gff, &top);
    return 1;
}

// Uses m_nTrapType as the row, so the type must be set first. A missing table or a failed entry
// leaves the modifier it already had, and the two columns succeed or fail independently.
void CQVSTrigger::ReadTrapTable() {
    C2DA* traps = TrapsTable();
    if (traps == nullptr) {
        return;
    }
    int value = 0;
    if (traps->GetINTEntry(m_nTrapType, CQelString("DisarmDCMod"), &value)) {
        m_nDisarmDCMod = value;
    }
    if (traps->GetINTEntry(m_nTrapType, CQelString("DetectDCMod"), &value)) {
        m_nDetectDCMod = value;
    }
}

// May run on a trigger that already holds values. Some fields fall back to the current value when
// missing and others to a fixed default, so check the default argument before moving a read. The
// variable found is overwritten by each read and has to be tested or copied before the next one.
int CQVSTrigger::LoadTrigger(CResGFF* gff, CResStruct* s) {
    int found = 0;
    uint16_t portraitId = gff->ReadFieldWORD(s, "PortraitId", found, 0xFFFF);
    if (portraitId < 0xFFFE) {
        SetPortraitId(portraitId);
    } else {
        SetPortrait(gff->ReadFieldCResRef(s, "Portrait", found, CResRef()));
    }
    SetCreator(gff->ReadFieldDWORD(s, "CreatorId", found, INVALID_OBJECT_ID));
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        // The current script is the default, so a missing label keeps the script already set.
        m_sScripts[i] = TriggerGFFStringOf(
            gff->ReadFieldCResRef(s, kTriggerGFFScriptLabels[i], found, CResRef(m_sScripts[i])));
    }
    m_nTrapType = gff->ReadFieldBYTE(s, "TrapType", found, m_nTrapType);
    // Has to follow both the script loop and the TrapType read, because it works on the trap
    // script and the type together.
    DefaultTrapScript(m_sScripts[SCRIPT_TRAP_TRIGGERED], m_nTrapType, "TrapScript");
    m_bTrapOneShot = gff->ReadFieldBYTE(s, "TrapOneShot", found, static_cast<uint8_t>(m_bTrapOneShot));
    CQelString linkedTo = gff->ReadFieldCQelString(s, "LinkedTo", found);
    if (found) {
        m_sLinkedTo = linkedTo;
    }
    // Unlike LinkedTo and LinkedToModule, the flags drop to 0 when their field is missing.
    m_nLinkedToFlags = gff->ReadFieldBYTE(s, "LinkedToFlags", found, 0);
    CResRef module = gff->ReadFieldCResRef(s, "LinkedToModule", found, CResRef());
    if (found) {
        m_sLinkedToModule = TriggerGFFStringOf(module);
    }
    uint8_t removeKey = gff->ReadFieldBYTE(s, "AutoRemoveKey", found, 0);
    if (found) {
        m_bAutoRemoveKey = removeKey;
    }
    CQelString tag = gff->ReadFieldCQelString(s, "Tag", found);
    if (found) {
        // Stored in lower case, and the tag table entry made at the end of this method uses that
        // form.
        m_sTag = tag.LowerCase();
    }
    m_sLocalizedName = gff->ReadFieldCQelLocString(s, "LocalizedName", found);
    uint32_t faction = gff->ReadFieldDWORD(s, "Faction", found, 0);
    if (found) {
        m_nFactionId = static_cast<int32_t>(faction);
    }
    m_sKeyName = gff->ReadFieldCQelString(s, "KeyName", found);
    // A missing field makes the trap neither disarmable nor detectable, whatever the trigger held
    // before; TrapOneShot above keeps its value instead.
    m_bTrapDisarmable = gff->ReadFieldBYTE(s, "TrapDisarmable", found, 0);
    m_bTrapDetectable = gff->ReadFieldBYTE(s, "TrapDetectable", found, 0);
    m_nOwnerDemolitionsSkill = gff->ReadFieldINT(s, "OwnerDemolitionsSkill", found, 0);
    // SaveTrigger doesn't write the two DC modifiers; they are taken from the table again on load,
    // which works because m_nTrapType was read above.
    ReadTrapTable();
    m_nCursor = gff->ReadFieldBYTE(s, "Cursor", found, 0);
    SetPortrait(gff->ReadFieldCResRef(s, "Portrait", found, CResRef()));
    m_sTransitionDestination =
        gff->ReadFieldCQelLocString(s, "TransitionDestination", found, m_sTransitionDestination);
    // Type 1 is an area transition, 2 a trap, and another value clears both flags. Types 1 and 2
    // also force the cursor to 1 and 0, so this must come after the Cursor read. With type 0 or no
    // Type field the cursor just read stands.
    int32_t type = gff->ReadFieldINT(s, "Type", found, 0);
    if (found) {
        m_bAreaTransition = type == 1;
        m_bTrap = type == 2;
        if (type == 1) {
            m_nCursor = 1;
        } else if (type == 2) {
            m_nCursor = 0;
        }
    }
    // A missing field sets 0.1, while a stored zero or negative height is ignored and the current
    // one stays.
    float height = gff->ReadFieldFLOAT(s, "HighlightHeight", found, 0.1f);
    if (height > 0.0f) {
        m_fHighlightHeight = height;
    }
    Vector position;
    position.x = gff->ReadFieldFLOAT(s, "XPosition", found, 0.0f);
    position.y = gff->ReadFieldFLOAT(s, "YPosition", found, 0.0f);
    position.z = gff->ReadFieldFLOAT(s, "ZPosition", found, 0.0f);
    // Holds the result of the last read, so the presence of ZPosition decides for all three
    // coordinates. The same goes for ZOrientation and hasFacing below.
    int hasPosition = found;
    Vector facing;
    facing.x = gff->ReadFieldFLOAT(s, "XOrientation", found, 0.0f);
    facing.y = gff->ReadFieldFLOAT(s, "YOrientation", found, 0.0f);
    facing.z = gff->ReadFieldFLOAT(s, "ZOrientation", found, 0.0f);
    int hasFacing = found;
    // Brings the facing to unit length: (3, 4, 0) has squared length 25 and becomes (0.6, 0.8, 0).
    // A zero vector is left alone, since dividing by its length would give NaN.
    float lengthSquared = dot(facing, facing);
    if (lengthSquared != 1.0f && lengthSquared > 0.0f) {
        facing = facing / std::sqrt(lengthSquared);
    }
    if (hasFacing) {
        // The polygon turns and moves with the trigger.
        Vector newPosition = hasPosition ? position : m_vPosition;
        // Turns by the difference between new and old yaw, so an existing polygon keeps its shape.
        // From facing (1, 0) to (0, 1) the turn is pi/2, c is 0 and sn is 1, and a vertex at
        // offset (2, 0) goes to offset (0, 2) from the new position.
        float turn = FacingYaw(facing) - FacingYaw(m_vOrientation);
        float c = std::cos(turn);
        float sn = std::sin(turn);
        for (int i = 0; i < m_nNumPoints; ++i) {
            Vector d = m_pvVertices[i] - m_vPosition;
            m_pvVertices[i] = newPosition + Vector(d.x * c - d.y * sn, d.x * sn + d.y * c, d.z);
        }
    }
    // Position and orientation change only after the loop above, which needs the old values to
    // find each vertex's offset and the turn.
    if (hasPosition) {
        SetPosition(position, 1, 1, 0);
    }
    if (hasFacing) {
        SetOrientation(facing);
    }
    CResList geometry;
    // Must follow SetPosition, because the stored points are offsets from m_vPosition. Without a
    // Geometry list the polygon from before stays; an empty list replaces it with no points.
    if (gff->GetList(&geometry, s, "Geometry")) {
        LoadTriggerGeometry(gff, &geometry);
    }
    m_nLoadScreenID = gff->ReadFieldWORD(s, "LoadScreenID", found, 0);
    m_bSetByPlayerParty =
        gff->ReadFieldBYTE(s, "SetByPlayerParty", found, static_cast<uint8_t>(m_bSetByPlayerParty));
    if (s_cCalls.AddObjectToLookupTable) {
        s_cCalls.AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    return 1;
}

// Turns the stored offsets into world points and hands them to SetPolygon. Facing isn't applied,
// since SaveTrigger subtracts the position alone and the offsets already contain the turn.
int CQVSTrigger::LoadTriggerGeometry(CResGFF* gff, CResList* list) {
    // Elements of any other struct type carry no point: they are left out and
    // the outline only names points that were read.
    uint32_t count = gff->GetListCount(list);
    std::vector<Vector> points;
    // The count comes from the file, so the space taken up front is capped. A list of 5000 points
    // reserves 4096 and the vector grows for the rest.
    points.reserve(count < 4096 ? count : 4096);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, list, i)) {
            // The list's data ends here, whatever its count says.
            break;
        }
        if (gff->GetElementType(&element) != kGeometryStructType) {
            continue;
        }
        int found = 0;
        Vector offset(gff->ReadFieldFLOAT(&element, "PointX", found, 0.0f),
                      gff->ReadFieldFLOAT(&element, "PointY", found, 0.0f),
                      gff->ReadFieldFLOAT(&element, "PointZ", found, 0.0f));
        points.push_back(m_vPosition + offset);
    }
    SetPolygon(points.data(), static_cast<int>(points.size()));
    return 1;
}

// Writes the labels that LoadTrigger reads.
int CQVSTrigger::SaveTrigger(CResGFF* gff, CResStruct* s) {
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        gff->WriteFieldCResRef(s, CResRef(m_sScripts[i]), kTriggerGFFScriptLabels[i]);
    }
    gff->WriteFieldBYTE(s, m_nTrapType, "TrapType");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bTrapOneShot), "TrapOneShot");
    // The field is 32 bits wide, so the low half of the 64-bit id is stored.
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidCreator), "CreatorId");
    gff->WriteFieldCQelString(s, m_sLinkedTo, "LinkedTo");
    gff->WriteFieldBYTE(s, m_nLinkedToFlags, "LinkedToFlags");
    gff->WriteFieldCResRef(s, CResRef(m_sLinkedToModule), "LinkedToModule");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bAutoRemoveKey), "AutoRemoveKey");
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    gff->WriteFieldCQelLocString(s, m_sLocalizedName, "LocalizedName");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_nFactionId), "Faction");
    gff->WriteFieldBYTE(s, m_nCursor, "Cursor");
    gff->WriteFieldCQelString(s, m_sKeyName, "KeyName");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bTrapDisarmable), "TrapDisarmable");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bTrapDetectable), "TrapDetectable");
    gff->WriteFieldINT(s, m_nOwnerDemolitionsSkill, "OwnerDemolitionsSkill");
    if (GetPortraitId() == 0xFFFF) {
        gff->WriteFieldCResRef(s, GetPortrait(), "Portrait");
    } else {
        gff->WriteFieldWORD(s, GetPortraitId(), "PortraitId");
    }
    // One number stands for two flags; if both were set, the transition would win and the trap
    // flag would be gone after loading.
    gff->WriteFieldINT(s, m_bAreaTransition ? 1 : (m_bTrap ? 2 : 0), "Type");
    gff->WriteFieldFLOAT(s, m_fHighlightHeight, "HighlightHeight");
    gff->WriteFieldFLOAT(s, m_vPosition.x, "XPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "YPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "ZPosition");
    gff->WriteFieldFLOAT(s, m_vOrientation.x, "XOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.y, "YOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.z, "ZOrientation");
    CResList geometry;
    // The list is added even when there is no outline, so loading the result replaces the polygon
    // rather than keeping an old one.
    gff->AddList(&geometry, s, "Geometry");
    for (int i = 0; i < m_nOutlineVertices; ++i) {
        CResStruct element;
        gff->AddListElement(&element, &geometry, kGeometryStructType);
        // The outline holds indices into m_pvVertices, so each must be below m_nNumPoints.
        // Position (10, 20, 0) and vertex (12, 25, 0) store (2, 5, 0), which LoadTriggerGeometry
        // adds back to the position it has loaded.
        const Vector& p = m_pvVertices[m_pnOutlineVertices[i]];
        gff->WriteFieldFLOAT(&element, p.x - m_vPosition.x, "PointX");
        gff->WriteFieldFLOAT(&element, p.y - m_vPosition.y, "PointY");
        gff->WriteFieldFLOAT(&element, p.z - m_vPosition.z, "PointZ");
    }
    gff->WriteFieldWORD(s, m_nLoadScreenID, "LoadScreenID");
    gff->WriteFieldCQelLocString(s, m_sTransitionDestination, "TransitionDestination");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bSetByPlayerParty), "SetByPlayerParty");
    return 1;
}
