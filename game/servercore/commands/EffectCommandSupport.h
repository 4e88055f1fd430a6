#pragma once
// What the effect constructors and the effect commands share: the creator
// rules, the rules counts written into versus slots, and popping and
// pushing effects on the machine's stack.
#include <cstdint>
#include <memory>

#include "CGameEffect.h"

class CServerQelAppInternal;

namespace effectcommands {

// Who an effect's creator is: the caller always, the caller when it names
// an existing object, the caller when it names an existing creature, or no
// one.
enum CreatorRule : uint8_t { CREATOR_ALWAYS, CREATOR_EXISTING, CREATOR_CREATURE, CREATOR_NONE };

void SetCreatorByRule(CServerQelAppInternal* server, uint32_t caller, CGameEffect* effect, CreatorRule rule);

// The number of racial types (which in a versus slot means every race), the
// number of skills and the number of powers of the rules; 0 without rules.
int32_t RaceCount();
int32_t SkillCount();
int32_t PowerCount();

// A new effect with the counter's next id.
std::unique_ptr<CGameEffect> NewEffect();

// Pushes a copy of the effect; 0, or the push failure. The effect stays
// the caller's.
int PushEffect(CGameEffect* effect);

// Pops an effect copy the caller owns; null when the top cell holds none.
std::unique_ptr<CGameEffect> PopEffect();

}  // namespace effectcommands
