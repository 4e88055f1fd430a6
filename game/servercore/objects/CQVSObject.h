#pragma once
#include <cstdint>

#include "CGameObject.h"
#include "CQelLinkedList.h"
#include "CQVSObjectActionNode.h"
#include "Vector.h"

class CQVCObject;
class CQVSCreature;

// Base of every object the world server simulates (type bytes above 4).
// Only the state the AI pass and the event queue use is here yet: the AI
// level, the action queue, the dirty bits with what they stand for, the
// visibility mark of the object update pass and the client twin. Game thread
// only.
class CQVSObject : public CGameObject {
public:
    static const int ACTION_IN_PROGRESS = 1;
    static const int ACTION_COMPLETE = 2;
    static const int ACTION_FAILED = 3;
    static const int ACTION_IN_DELAY = 4;

    CQVSObject(uint8_t objectType, uint64_t id);
    virtual ~CQVSObject();

    virtual CQVSObject* AsQVSObject() { return this; }
    virtual CQVSCreature* AsQVSCreature() { return nullptr; }

    // The kind's per-frame update.
    virtual void AIUpdate() = 0;
    // A timed event for this object; eventData is owned by the handler from here on.
    virtual void EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                              uint32_t time) = 0;
    // Debug-mode feedback to the players; sends nothing until server messaging exists.
    virtual void ReportOverflow(int code, int count, int limit, int cleared);

    // Bits 0 animation, 1 position, 2 orientation; bits past 31 are ignored.
    void SetDirtyFlag(int bit);
    void ClearDirtyFlag(int bit);
    int IsDirtyFlagSet(int bit) const;

    // The attached client twin (not owned), or null.
    CQVCObject* GetClientObject() { return m_pClientObject; }
    void AttachmentFromClientObject(CQVCObject* twin) { m_pClientObject = twin; }
    void DetachFromClientObject() { m_pClientObject = nullptr; }

    int32_t m_nAILevel;  // -1 when in no AI list
    int32_t m_nAnimation;
    float m_fAnimationSpeed;
    float m_fWalkSpeedFactor;
    Vector m_vPosition;
    Vector m_vOrientation;
    // Owned nodes, head first.
    CQelLinkedList<CQVSObjectActionNode> m_lQueuedActions;
    uint32_t m_nDirtyFlags;
    // Set by the object update pass when the player's creature can see this object.
    int32_t m_bVisibleToPlayer;
    CQVCObject* m_pClientObject;
};
