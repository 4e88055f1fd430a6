#pragma once

class CResGFF;
struct CResStruct;

// An action forced on a creature, carried by a timed event. Its fields come
// with the creature subsystem; saved forced actions are never restored.
class CQVSForcedAction {
public:
    CQVSForcedAction();
    ~CQVSForcedAction();

    // Writes nothing yet; 1.
    int SaveData(CResGFF* gff, CResStruct* s);
};
