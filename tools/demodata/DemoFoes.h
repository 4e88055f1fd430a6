#pragma once
// How the demo's hostile creatures fight: their event scripts, named in
// their creature files, and the compiled scripts themselves. The engine
// runs a creature's event scripts and nothing else decides its fights, so
// a foe without them stands still while it is beaten.
#include <cstdint>
#include <vector>

#include "DemoModule.h"

class CResGFF;
struct CResStruct;

namespace demodata {

// The foe's script fields: it attacks an enemy it sees near by when it is
// idle (heartbeat, perception), fights back when attacked or hurt, and
// goes on fighting at the end of each combat round while an enemy it sees
// stands within its pursuit distance.
void WriteFoeScripts(CResGFF& gff, CResStruct& creature);
// The compiled scripts the fields name.
std::vector<CapsuleEntry> FoeScriptResources();

// How near (m) a foe lets an enemy come before it attacks unprovoked, and
// how far it follows one it fights. Two metres: the raider stands three
// from the locker, which a player opens without a fight.
constexpr float kFoeGuardDistance = 2.0f;
constexpr float kFoePursuitDistance = 12.0f;

// The raider, the first room's foe: his strength (his fists hit for 1d4 +
// 1: a first-level character who fights him back wins, worn down, and one
// who lets him strike dies), his hit points (a few of a first-level
// character's blows: two very seldom fell him) and the challenge rating
// his kill is rated at (a first-level character's second level).
constexpr uint8_t kRaiderStrength = 12;
constexpr int16_t kRaiderHitPoints = 36;
constexpr float kRaiderChallenge = 1.0f;

}  // namespace demodata
