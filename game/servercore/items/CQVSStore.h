#pragma once
#include <cstdint>

#include "CQVSObject.h"
#include "CResRef.h"

class CResGFF;
struct CResStruct;

// A store (object type 14). Only what the area loader constructs is here
// yet; its stock, prices and saved form come with the items subsystem.
// Game thread only.
class CQVSStore : public CQVSObject {
public:
    explicit CQVSStore(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSStore() override;

    CQVSStore* AsQVSStore() override { return this; }

    // Nothing yet.
    void AIUpdate() override;
    // Frees the event's data; no event has an effect yet.
    void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                      uint32_t time) override;
    // Reads nothing yet; 1.
    virtual int LoadFromTemplate(const CResRef& name, int flag);
    // Reads nothing yet; 1.
    virtual int LoadStore(CResGFF* gff, CResStruct* s, int flag);
};
