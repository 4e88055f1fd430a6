#pragma once
#include <cstdint>

#include "CQVSObject.h"

class CQVSArea;
class CResGFF;
struct CResStruct;

// An invisible marked point of an area (object type 12): a tag, a name, a
// place and a facing, and optionally a note for the area map. Found by tag
// through the module's tag table. Has no AI; answers only the destroy
// event. Game thread only.
class CQVSWaypoint : public CQVSObject {
public:
    static const uint16_t RESOURCE_TYPE_UTW = 2058;

    explicit CQVSWaypoint(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSWaypoint() override;

    CQVSWaypoint* AsQVSWaypoint() override { return this; }
    void AIUpdate() override {}
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    CQelLocString GetFirstName() override { return m_sLocalizedName; }

    // 1.
    int LoadWaypoint(CResGFF* gff, CResStruct* s);
    int SaveWaypoint(CResGFF* gff, CResStruct* s);
    // 1 when the template exists, else 0 (the waypoint keeps its values).
    int LoadFromTemplate(const CResRef& name);

    // The flag goes to the area's AddObjectToArea.
    void AddToArea(CQVSArea* area, float x, float y, float z, int flag);
    void RemoveFromArea();

    int32_t m_bHasMapNote;
    int32_t m_bMapNoteEnabled;
    CQelLocString m_sMapNote;
    CQelLocString m_sLocalizedName;
};
