/*
 * Keeps a waypoint's tag, name, place, facing and optional map note, and moves them to and from
 * GFF data. Loading a template goes through LoadWaypoint, which also enters the object in the
 * module's tag table; the destructor takes it out again. Membership of an area is separate:
 * AddToArea and RemoveFromArea keep the object's own area pointer and the area's object list in
 * step.
 */
#include "CQVSWaypoint.h"

#include <cmath>

#include "CQVSArea.h"
#include "CQVSModule.h"
#include "CQVSObjectCastServices.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CServerAIMaster.h"

CQVSWaypoint::CQVSWaypoint(uint64_t id)
    : CQVSObject(OBJECT_TYPE_WAYPOINT, id), m_bHasMapNote(0), m_bMapNoteEnabled(0) {
    m_nAnimation = 10001;
}

// Leaves the area and the tag table while the id and tag are still valid, so neither keeps an
// entry for a dead object. The tag must be the one that was registered.
CQVSWaypoint::~CQVSWaypoint() {
    if (GetArea() != nullptr) {
        RemoveFromArea();
    }
    if (CQVSModule* module = QVSObjectCastModule()) {
        module->RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
}

// The order matters: the effect is removed while its event data still exists, then the data is
// freed for every event type, handled or not. Deleting the object comes last, as no member may be
// touched afterwards; a caller must not use the waypoint after a destroy event.
void CQVSWaypoint::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    if (eventType == CServerAIMaster::EVENT_REMOVE_EFFECT) {
        RemoveEffectOfEvent(eventData);
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
    if (eventType == CServerAIMaster::EVENT_DESTROY_OBJECT && m_bDestroyable) {
        delete this;
    }
}

int CQVSWaypoint::LoadWaypoint(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_sTag = gff->ReadFieldCQelString(s, "Tag", found).LowerCase();
    m_sLocalizedName = gff->ReadFieldCQelLocString(s, "LocalizedName", found, CQelLocString());
    // The three reads may run in any order, as C++ leaves the order of arguments open, so found
    // says nothing useful here and isn't tested.
    Vector position(gff->ReadFieldFLOAT(s, "XPosition", found, 0.0f),
                    gff->ReadFieldFLOAT(s, "YPosition", found, 0.0f),
                    gff->ReadFieldFLOAT(s, "ZPosition", found, 0.0f));
    Vector facing(gff->ReadFieldFLOAT(s, "XOrientation", found, 0.0f),
                  gff->ReadFieldFLOAT(s, "YOrientation", found, 0.0f),
                  gff->ReadFieldFLOAT(s, "ZOrientation", found, 0.0f));
    float lengthSquared = facing.x * facing.x + facing.y * facing.y + facing.z * facing.z;
    // A NaN length compares unequal too and is normalised with the rest.
    if (!(lengthSquared == 1.0f)) {
        facing.Normalize();
    }
    SetPosition(position, 1, 1, 0);
    SetOrientation(facing);

    // The note is taken as a whole or not at all. HasMapNote 1 without a MapNote field leaves all
    // three members as they were; a missing MapNoteEnabled reads as 0 but doesn't stop the note.
    uint8_t hasNote = gff->ReadFieldBYTE(s, "HasMapNote", found, 0);
    if (found && hasNote != 0) {
        uint8_t enabled = gff->ReadFieldBYTE(s, "MapNoteEnabled", found, 0);
        CQelLocString note = gff->ReadFieldCQelLocString(s, "MapNote", found, CQelLocString());
        if (found) {
            m_bHasMapNote = hasNote;
            m_bMapNoteEnabled = enabled;
            m_sMapNote = note;
        }
    }
    if (CQVSModule* module = QVSObjectCastModule()) {
        module->AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    return 1;
}

int CQVSWaypoint::LoadFromTemplate(const CResRef& name) {
    CResGFF gff(RESOURCE_TYPE_UTW, "UTW ", name);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    LoadWaypoint(&gff, &top);
    return 1;
}

int CQVSWaypoint::SaveWaypoint(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    gff->WriteFieldCQelLocString(s, m_sLocalizedName, "LocalizedName");
    gff->WriteFieldFLOAT(s, m_vPosition.x, "XPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "YPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "ZPosition");
    gff->WriteFieldFLOAT(s, m_vOrientation.x, "XOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.y, "YOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.z, "ZOrientation");
    gff->WriteFieldBYTE(s, uint8_t(m_bHasMapNote), "HasMapNote");
    // LoadWaypoint looks at these two fields only when HasMapNote is non-zero, so they are left
    // out otherwise.
    if (m_bHasMapNote) {
        gff->WriteFieldBYTE(s, uint8_t(m_bMapNoteEnabled), "MapNoteEnabled");
        gff->WriteFieldCQelLocString(s, m_sMapNote, "MapNote");
    }
    return 1;
}

void CQVSWaypoint::AddToArea(CQVSArea* area, float x, float y, float z, int flag) {
    // Leaving first keeps the waypoint out of two area lists at once. With a null area it
    // therefore ends up in no area, at the origin.
    RemoveFromArea();
    if (area == nullptr) {
        return;
    }
    SetArea(area);
    SetPosition(Vector(x, y, z), 0, 1, 0);
    area->AddObjectToArea(m_idSelf, flag);
}

// Without an area this still moves the waypoint to the origin.
void CQVSWaypoint::RemoveFromArea() {
    if (CQVSArea* area = GetArea()) {
        area->RemoveObjectFromArea(m_idSelf);
    }
    SetArea(nullptr);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 1, 1, 0);
}
