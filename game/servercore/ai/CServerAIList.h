#pragma once
#include <cstdint>

#include "CQelArrayList.h"

class CQVSObject;
class CServerAIMaster;

// The objects of one AI level, by id in insertion order, served round robin.
// The ids of the creatures among them are also kept apart, in the same order,
// for the quick-walk pass. Game thread only.
class CServerAIList {
public:
    CServerAIList();

    // Appends the id unless the list holds it already.
    void AddObject(uint64_t id, int isCreature);
    // Removes the first entry equal to the id; the round-robin position stays. 1.
    int RemoveObject(uint64_t id);
    // Advances the round robin (wrapping to 0 after the last entry) and
    // returns that entry's object; null for an empty list or when the entry
    // is not a live object other than the module or an area. An id whose
    // object no longer exists is taken out of the list, and the next call
    // goes on with the entry after it.
    CQVSObject* GetNextObject(CServerAIMaster* master);
    // The object at that index under the same test; null for an index out of range.
    CQVSObject* GetObjectAtPosition(CServerAIMaster* master, int index);

    CQelArrayList<uint64_t> m_aoGameObjects;
    // Index of the entry updated last; 0 at start, -1 after a stale first entry went.
    int32_t m_nPosition;
    CQelArrayList<uint64_t> m_aoCreatures;
};
