#pragma once
// What the client area asks of the parts of the program around it: the
// renderer's scene and object factory, the client application's load bar,
// load frames, clear colour, player creature and camera. The client application
// installs them when it starts its object services; a
// call left null acts as absent, with the neutral answer beside it. Game
// thread only.
#include "Vector.h"

class COzmObject;
class COzmScene;
class CQVCArea;
class CQVCCreature;
class CQelStreamingSoundSource;
class CResRef;

struct CQVCAreaServices {
    // Null when none can be made.
    COzmScene* (*NewScene)(const char* name) = nullptr;
    COzmObject* (*NewObject)(const char* model, const char* name) = nullptr;
    // The share of a load step; 0.
    int (*GetLoadStep)(int step) = nullptr;
    void (*SetLoadBarProgress)(int value, int flag) = nullptr;  // nothing
    void (*UpdateScreen)(float frameTime) = nullptr;            // nothing
    // "r g b" floats; nothing.
    void (*SetClearColor)(const char* text) = nullptr;
    // The client options' scene fade: 0 fade, 1 never, 2 always; 0.
    int (*GetSceneFadeMode)() = nullptr;
    CQVCCreature* (*GetPlayerCreature)() = nullptr;  // null
    COzmObject* (*GetCamera)() = nullptr;            // null
    // The options' truncated-sound setting, of which the area music takes
    // the low two bits (non-zero: one stream at a time); 0.
    int (*GetTruncatedSoundMode)() = nullptr;
    // The load screen's music stream when it plays that resource, handed
    // over to the caller; null (no load music runs).
    CQelStreamingSoundSource* (*AquireLoadMusic)(const CResRef& name) = nullptr;
    // The title menu's music and the load screen's music end as the area's
    // sounds start; nothing.
    void (*StopMenuMusic)() = nullptr;
    void (*StopLoadMusic)() = nullptr;
};

extern CQVCAreaServices g_cQVCAreaServices;

class CClientQelAppInternal;

// The production calls: the renderer's factories and, over the client
// application, the load steps, the scene fade and truncated-sound options
// and the module's camera; the load bar and load frames are those the
// module's load drives. The server's sound objects reach their client
// twins through it too.
// The shell installs the clear colour. Remove clears what Install set when
// the application is the one installed.
void InstallClientAreaServices(const CClientQelAppInternal* app);
void RemoveClientAreaServices(const CClientQelAppInternal* app);
