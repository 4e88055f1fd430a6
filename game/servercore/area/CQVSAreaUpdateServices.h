#pragma once
// What the area's run time asks of the parts of the program that do not offer
// it yet: the script machine, script event parameters, the client's input and
// fade, module-change movies, the party table, the in-game GUI's status line,
// the visual-effect table, the creature's safe-spot test, head and disguise,
// and creators' area-of-effect lists. Whoever provides a call installs it at
// start-up; a call left null acts as absent, with the neutral answer given
// beside it. Game thread only.
#include <cstdint>

#include "CQelString.h"
#include "Vector.h"

class CQVSArea;
class CQVSCreature;
class CQVSObject;
class CScriptEvent;

struct CQVSAreaUpdateServices {
    // Runs the named script with the caller; nothing.
    void (*RunScript)(const CQelString& name, uint64_t callerId) = nullptr;
    // Resumes a stored script situation, which it takes over; null: the
    // situation is freed.
    void (*RunScriptSituation)(void* situation, uint64_t callerId) = nullptr;
    // Script event parameters: 0 / empty; setting them: nothing.
    int32_t (*GetEventInteger)(CScriptEvent* event, int index) = nullptr;
    void (*SetEventInteger)(CScriptEvent* event, int index, int32_t value) = nullptr;
    CQelString (*GetEventString)(CScriptEvent* event, int index) = nullptr;
    void (*SetEventString)(CScriptEvent* event, int index, const CQelString& value) = nullptr;
    // Client: input on or off, the in-game GUI's global fade, a movie for the
    // coming module change; nothing.
    void (*SetInputActive)(int active, int flags) = nullptr;
    void (*StartGlobalFade)(int kind, float start, float length, const Vector& colour) = nullptr;
    void (*AddMoveToModuleMovie)(const CQelString& movie) = nullptr;
    // Party table and status line; nothing.
    void (*DistributeExperience)(uint32_t value, int flag) = nullptr;
    void (*UnstealthParty)(int flag) = nullptr;
    void (*UpdateStatus)(int type, int32_t value) = nullptr;
    // "RADIUS" of the row of the "visualeffects" table; 0.0.
    float (*GetVisualEffectRadius)(int row) = nullptr;
};

extern CQVSAreaUpdateServices g_cQVSAreaUpdateServices;
