#pragma once
// Behaviours steer a scene object once per animation step of it. The object
// that a behaviour is installed on owns it. Game thread only.
#include <string>

class COzmObject;

class COzmBehavior {
public:
    explicit COzmBehavior(COzmObject* object) : m_pObject(object) {}
    virtual ~COzmBehavior() = default;
    COzmBehavior(const COzmBehavior&) = delete;
    COzmBehavior& operator=(const COzmBehavior&) = delete;

    // Non-zero while it is the controlled object's current behaviour.
    virtual int Control(float seconds);
    virtual int GetType() { return 0; }
    // A text command for the behaviour; the plain behaviour takes none.
    virtual void Message(const char*) {}

    // The controlled object; not owned.
    COzmObject* m_pObject;
};

// Keeps the controlled object at a named part of a target object.
class COzmBehaviorAttach : public COzmBehavior {
public:
    COzmBehaviorAttach(COzmObject* object, COzmObject* target, const char* part);

    // Moves the object to the part's world position and orientation.
    int Control(float seconds) override;

    // Not owned.
    COzmObject* m_pTarget;
    std::string m_sPart;
};
