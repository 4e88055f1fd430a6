// Effect constructor commands: each pops its arguments, builds one new
// effect (type, subtype bits, parameter slots, creator), pushes a copy and
// frees its own. Nothing is applied here; an argument that fails its check
// gives an effect of type 0, which every apply refuses. The slots written
// are the ones the effect handlers of each type read.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "CGameEffect.h"
#include "CLoopingVisualEffect.h"
#include "CQelDebug.h"
#include "CQVSEffectListHandler.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptLocation.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "EffectCommandSupport.h"

namespace {

using H = CQVSEffectListHandler;
using effectcommands::CreatorRule;
using effectcommands::CREATOR_ALWAYS;
using effectcommands::CREATOR_CREATURE;
using effectcommands::CREATOR_EXISTING;
using effectcommands::CREATOR_NONE;
using effectcommands::NewEffect;
using effectcommands::PushEffect;
using effectcommands::RaceCount;

// The subtype value the constructors below pass to SetSubType.
const uint16_t kSubType8 = 8;
// Marks a row without a fixed integer. Zero cannot serve for this, because it is a real constant:
// the Disguise row (463) writes 0 into integer 1.
const int32_t kNoConstant = INT32_MIN;
const int kMaxLinkedEffects = 512;

// What a table-built constructor pops and how it checks it.
enum Shape : uint8_t {
    // These are bits and can be combined. SHAPE_POSITIVE tests the integer popped through
    // SHAPE_TAKES_INT, so it needs that bit beside it.
    SHAPE_TAKES_INT = 1,      // one integer, stored in integer 0
    SHAPE_EXACTLY_ONE = 2,    // refused (nothing popped) unless the call passes one argument
    SHAPE_POSITIVE = 4,       // an integer below 1 gives type 0 and no slot
    SHAPE_IGNORES_INT = 8,    // one integer, popped and dropped
    SHAPE_ONE_INTEGER = 16,   // the integer list holds just integer 0
};

// One constructor described as data, read by ExecuteCommandEffectSimple. A new constructor that
// takes at most one integer needs just a row, but the row must go at its place in ascending
// command order, because FindRow searches by halving.
struct Row {
    int16_t command;
    uint16_t type;
    uint8_t subtype;  // 8 or 0
    CreatorRule creator;
    uint8_t shape;
    int32_t int0;  // a fixed integer 0 (a state), or kNoConstant
    int32_t int1;  // a fixed integer 1, or kNoConstant
};

// The constructors that take at most one integer, by command id.
const Row kRows[] = {
    {51, 101, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                       // AssuredHit
    {78, 39, 8, CREATOR_CREATURE, SHAPE_TAKES_INT | SHAPE_EXACTLY_ONE | SHAPE_POSITIVE, kNoConstant, kNoConstant},
    {82, 4, 8, CREATOR_EXISTING, SHAPE_TAKES_INT, kNoConstant, kNoConstant},           // Resurrection
    {130, 18, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                       // Entangle
    {133, 19, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                       // Death
    {134, 20, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                       // Knockdown
    {148, 8, 8, CREATOR_EXISTING, 0, 5, kNoConstant},                                  // Paralyze
    {154, 8, 8, CREATOR_EXISTING, 0, 6, kNoConstant},                                  // Sleep
    {156, 91, 8, CREATOR_CREATURE, SHAPE_TAKES_INT | SHAPE_POSITIVE, kNoConstant, kNoConstant},  // TemporaryFP
    {157, 8, 8, CREATOR_EXISTING, 0, 1, kNoConstant},                                  // Confused
    {158, 8, 8, CREATOR_EXISTING, 0, 2, kNoConstant},                                  // Frightened
    {159, 8, 0, CREATOR_NONE, 0, 7, kNoConstant},                                      // Choke
    {161, 8, 8, CREATOR_EXISTING, 0, 4, kNoConstant},                                  // Stunned
    {164, 7, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                        // Regenerate
    {165, 28, 8, CREATOR_EXISTING, SHAPE_TAKES_INT | SHAPE_EXACTLY_ONE, kNoConstant, kNoConstant},
    {212, 33, 8, CREATOR_ALWAYS, SHAPE_TAKES_INT, kNoConstant, kNoConstant},           // PsiResistanceIncrease
    {224, 98, 0, CREATOR_NONE, 0, kNoConstant, kNoConstant},                           // BodyFuel
    {250, 35, 8, CREATOR_ALWAYS, SHAPE_TAKES_INT, kNoConstant, kNoConstant},           // Poison
    {252, 104, 8, CREATOR_EXISTING, SHAPE_TAKES_INT, kNoConstant, kNoConstant},        // AssuredDeflection
    {270, 1, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                        // Haste
    {314, 15, 8, CREATOR_CREATURE, SHAPE_TAKES_INT | SHAPE_POSITIVE, kNoConstant, kNoConstant},  // TemporaryHP
    {372, 95, 0, CREATOR_NONE, SHAPE_TAKES_INT, kNoConstant, kNoConstant},             // DamagePsiPoints
    {373, 96, 0, CREATOR_NONE, SHAPE_TAKES_INT, kNoConstant, kNoConstant},             // HealPsiPoints
    {391, 8, 0, CREATOR_NONE, 0, 3, kNoConstant},                                      // AutomechStun
    {392, 60, 0, CREATOR_ALWAYS, 0, kNoConstant, kNoConstant},                         // PsiPushed
    {402, 105, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                      // PsiResisted
    {420, 106, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                      // PsiFizzle
    {451, 29, 8, CREATOR_EXISTING, SHAPE_TAKES_INT | SHAPE_EXACTLY_ONE, kNoConstant, kNoConstant},
    {454, 34, 8, CREATOR_ALWAYS, SHAPE_TAKES_INT, kNoConstant, kNoConstant},           // PsiResistanceDecrease
    {459, 107, 0, CREATOR_ALWAYS, SHAPE_TAKES_INT, kNoConstant, kNoConstant},          // PsiShield
    {460, 51, 8, CREATOR_EXISTING, SHAPE_IGNORES_INT, kNoConstant, kNoConstant},       // DispelAllMagic
    {463, 62, 8, CREATOR_EXISTING, SHAPE_TAKES_INT, kNoConstant, 0},                   // Disguise
    {465, 72, 8, CREATOR_ALWAYS, 0, kNoConstant, kNoConstant},                         // TrueSeeing
    {466, 70, 8, CREATOR_ALWAYS, 0, kNoConstant, kNoConstant},                         // SeeInvisible
    {467, 64, 8, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                       // TimeStop
    {469, 92, 0, CREATOR_NONE, SHAPE_TAKES_INT, kNoConstant, kNoConstant},             // BeamDeflectionIncrease
    {470, 93, 0, CREATOR_NONE, SHAPE_TAKES_INT, kNoConstant, kNoConstant},             // BeamDeflectionDecrease
    {471, 8, 0, CREATOR_NONE, 0, 8, kNoConstant},                                      // Horrified
    {473, 52, 8, CREATOR_EXISTING, SHAPE_IGNORES_INT, kNoConstant, kNoConstant},       // DispelBestMagic
    {675, 90, 8, CREATOR_EXISTING, SHAPE_TAKES_INT | SHAPE_POSITIVE | SHAPE_ONE_INTEGER, kNoConstant,
     kNoConstant},                                                                     // PsiDrain
    {676, 99, 0, CREATOR_NONE, 0, kNoConstant, kNoConstant},                           // PsychicStatic
    {703, 8, 0, CREATOR_NONE, 0, 10, kNoConstant},                                     // Whirlwind
    {754, 8, 8, CREATOR_EXISTING, 0, 8, 1},                                            // HorrifiedUnresisted
    {755, 8, 8, CREATOR_EXISTING, 0, 5, 1},                                            // ParalyzeUnresisted
    {756, 8, 8, CREATOR_EXISTING, 0, 4, 1},                                            // StunnedUnresisted
    {770, 110, 0, CREATOR_EXISTING, SHAPE_TAKES_INT, kNoConstant, kNoConstant},        // PsiBody
    {777, 111, 0, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                      // Fury
    {778, 73, 0, CREATOR_ALWAYS, 0, 16, kNoConstant},                                  // Blind
    {779, 112, 0, CREATOR_EXISTING, SHAPE_TAKES_INT, kNoConstant, kNoConstant},        // FPRegenModifier
    {780, 113, 0, CREATOR_EXISTING, SHAPE_TAKES_INT, kNoConstant, kNoConstant},        // VPRegenModifier
    {781, 8, 0, CREATOR_NONE, 0, 15, kNoConstant},                                     // Crush
    {809, 8, 8, CREATOR_EXISTING, 0, 16, kNoConstant},                                 // AutomechConfused
    {823, 114, 0, CREATOR_EXISTING, 0, kNoConstant, kNoConstant},                      // PsiSight
    {848, 8, 8, CREATOR_EXISTING, 0, 18, kNoConstant},                                 // MindStun
    {849, 115, 0, CREATOR_EXISTING, SHAPE_TAKES_INT, kNoConstant, kNoConstant},        // FactionModifier
    {852, 8, 8, CREATOR_EXISTING, 0, 19, kNoConstant},                                 // UnresistableStun
};

const Row* FindRow(int command) {
    const Row* end = std::end(kRows);
    // Finds the first row whose command is not below the one asked for, which may be a different
    // command: 79 lands on the row for 82. The comparison after it turns such near misses, and ids
    // past the last row, into null.
    const Row* row = std::lower_bound(std::begin(kRows), end, command,
                                      [](const Row& r, int id) { return r.command < id; });
    return row != end && row->command == command ? row : nullptr;
}

// Sets the subtype bits to 8 when the row asks for them.
void MarkSubType(CGameEffect* effect, uint16_t subtype) {
    // Rows with subtype 0 keep whatever subtype bits NewEffect gave the effect.
    if (subtype != 0) {
        effect->SetSubType(subtype);
    }
}

// A damage flag outside 0..8192 means universal damage.
int32_t CheckedDamageFlag(int32_t flag) {
    // Zero passes through unchanged, and so do combined flags such as 3.
    // ExecuteCommandEffectDamage does not use this helper because it needs 0 turned into universal
    // damage as well.
    return flag < 0 || flag > H::DAMAGE_FLAG_POISON ? H::DAMAGE_FLAG_UNIVERSAL : flag;
}

// Expects low to be no greater than high, as it is in the calls here.
int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

// The per-type amount slot of a damage effect: the flag's base-2 logarithm
// rounded to the nearest integer (1 gives 0, 8 gives 3, 8192 gives 13). The
// flag is 1 to 8192 here.
int DamageSlot(int32_t flag) {
    // The factor 3.321928 turns a base-10 logarithm into base 2, and adding 0.5 before the
    // truncation rounds to nearest. A combined flag gets a single slot: 3 has a logarithm of about
    // 1.585, plus 0.5 is 2.085, so it shares slot 2 with flag 4.
    const int slot = static_cast<int>(std::log10(static_cast<float>(flag)) * 3.321928f + 0.5f);
    return Clamp(slot, 0, 14);
}

// Seconds as whole milliseconds: NaN gives 0, values beyond the integer
// range stop at its ends.
int32_t Milliseconds(float seconds) {
    const float ms = seconds * 1000.0f;
    // NaN is the one value that does not equal itself. It must be caught here, since it would fail
    // both range tests below and reach the cast.
    if (!(ms == ms)) {
        return 0;
    }
    // Compares with 2 to the power 31 because a float cannot hold INT32_MAX exactly. Casting a
    // float outside the integer range is undefined, so both ends are settled before the cast.
    // Fractions are cut toward zero: 1.5 seconds gives 1500, and 1.9 milliseconds gives 1.
    if (ms >= 2147483648.0f) {
        return INT32_MAX;
    }
    return ms <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(ms);
}

bool PopInt(int32_t* value) {
    return g_pVirtualMachine->StackPopInteger(value) != 0;
}

// Pops an integer the call may leave out; 1 with the default when it does.
bool PopOptionalInt(int argumentCount, int position, int32_t fallback, int32_t* value) {
    *value = fallback;
    // Positions count from 1 and include the compulsory arguments, so position 3 is popped when
    // the call passes three or more. Otherwise the stack is left alone and the default stands. The
    // default is taken by value, so callers may pass the same variable as default and as target.
    return argumentCount < position || PopInt(value);
}

}  // namespace

// Builds an effect entirely from its table row: pop what the shape asks for, make the effect, mark
// subtype and creator, then set the type and integers. All pops come first, so a failed pop ends
// the command before an effect is made.
int CQVVirtualMachineCommands::ExecuteCommandEffectSimple(int command, int argumentCount) {
    const Row* row = FindRow(command);
    if (row == nullptr) {
        return kNoSuchCommand;
    }
    // Tested before any pop, so a call with the wrong number of arguments leaves the stack
    // untouched.
    if ((row->shape & SHAPE_EXACTLY_ONE) && argumentCount != 1) {
        return kPopFailed;
    }
    int32_t value = 0;
    // An ignored integer still has to be popped; left on the stack it would be taken for the
    // argument of a later command.
    if ((row->shape & (SHAPE_TAKES_INT | SHAPE_IGNORES_INT)) && !PopInt(&value)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    MarkSubType(effect.get(), row->subtype);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), row->creator);
    // By now the subtype and creator are set, but neither the type nor a slot. TemporaryHP with 0
    // thus gives an effect of type 0 that still names its creator, while 1 goes on and is stored
    // in integer 0.
    if ((row->shape & SHAPE_POSITIVE) && value < 1) {
        return PushEffect(effect.get());
    }
    effect->m_nType = row->type;
    if (row->shape & SHAPE_ONE_INTEGER) {
        effect->SetNumIntegers(1);
    }
    if (row->shape & SHAPE_TAKES_INT) {
        effect->SetInteger(0, value);
    }
    // Fixed values separate commands that share a type. Paralyze (148) and Sleep (154) are both
    // type 8 and differ in integer 0, 5 against 6; ParalyzeUnresisted (755) has the same 5 and
    // adds 1 in integer 1.
    if (row->int0 != kNoConstant) {
        effect->SetInteger(0, row->int0);
    }
    if (row->int1 != kNoConstant) {
        effect->SetInteger(1, row->int1);
    }
    return PushEffect(effect.get());
}

// Handles the three commands whose arguments a row cannot describe, and passes other ids on to the
// table-driven path. Their rows still supply type, subtype and creator rule, but the shape is
// ignored. These three ids must come through here: their rows have shape 0, so
// ExecuteCommandEffectSimple would leave their arguments on the stack.
int CQVVirtualMachineCommands::ExecuteCommandEffectComplex(int command, int argumentCount) {
    const int kDeath = 133;
    const int kRegenerate = 164;
    const int kPsiResisted = 402;
    if (command != kDeath && command != kRegenerate && command != kPsiResisted) {
        return ExecuteCommandEffectSimple(command, argumentCount);
    }
    // These are the defaults for Death, whose three arguments may each be left out from the end. A
    // call that passes just 1 stores 1, 1, 0. Regenerate overwrites the first entry and uses no
    // other.
    int32_t ints[3] = {0, 1, 0};
    float interval = 0.0f;
    uint32_t object = kInvalidObjectId;
    if (command == kDeath) {
        for (int i = 0; i < 3; ++i) {
            if (!PopOptionalInt(argumentCount, i + 1, ints[i], &ints[i])) {
                return kPopFailed;
            }
        }
    } else if (command == kRegenerate) {
        if (!PopInt(&ints[0]) || !g_pVirtualMachine->StackPopFloat(&interval)) {
            return kPopFailed;
        }
    } else if (!g_pVirtualMachine->StackPopObject(&object)) {
        return kPopFailed;
    }
    // The result is used without a null check because all three ids have rows in kRows. Taking one
    // of those rows out of the table would break this method.
    const Row* row = FindRow(command);
    auto effect = NewEffect();
    effect->m_nType = row->type;
    MarkSubType(effect.get(), row->subtype);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), row->creator);
    if (command == kDeath) {
        for (int i = 0; i < 3; ++i) {
            effect->SetInteger(i, ints[i]);
        }
    } else if (command == kRegenerate) {
        // Integer 0 holds the amount and integer 1 the interval in whole milliseconds, so an
        // interval of 6.0 seconds is stored as 6000.
        effect->SetInteger(0, ints[0]);
        effect->SetInteger(1, Milliseconds(interval));
    } else {
        // Object slots are numbered apart from the integer slots, so slot 0 here does not clash
        // with integer 0.
        effect->SetObjectID(0, object);
    }
    return PushEffect(effect.get());
}

// Integers 0 to 14 hold amounts, 17 the damage flag and 18 the damage power. The checks replace
// bad arguments with defaults, so this command returns a damage effect whenever its pops succeed,
// never one of type 0.
int CQVVirtualMachineCommands::ExecuteCommandEffectDamage(int, int argumentCount) {
    int32_t amount = 0;
    // The default flag combines the two lowest flag bits. DamageSlot puts it in slot 2, while
    // integer 17 keeps the full 3.
    int32_t flag = 3;
    int32_t power = H::DAMAGE_POWER_NORMAL;
    if (!PopInt(&amount) || !PopOptionalInt(argumentCount, 2, flag, &flag) ||
        !PopOptionalInt(argumentCount, 3, power, &power)) {
        return kPopFailed;
    }
    // Seen as unsigned, a negative amount becomes a very large number, so one comparison covers
    // both ends. Amounts 0 to 10000 stay; -5 and 10001 both become 1.
    if (static_cast<uint32_t>(amount) >= 10001u) {
        amount = 1;
    }
    // A flag of 0 names no damage type: it counts as universal damage, so
    // that the amount lands in a slot of its own.
    if (flag <= 0 || flag > H::DAMAGE_FLAG_POISON) {
        flag = H::DAMAGE_FLAG_UNIVERSAL;
    }
    if (power < 0 || power > H::DAMAGE_POWER_ENERGY) {
        power = H::DAMAGE_POWER_NORMAL;
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_DAMAGE;
    effect->SetSubType(kSubType8);
    effect->SetNumIntegers(21);
    // Fills the amount slots with -1 so that a damage type without an amount can be told from one
    // with an amount of 0. It has to come before the two amount writes below, or it would wipe
    // them.
    for (int i = 0; i < 15; ++i) {
        effect->SetInteger(i, -1);
    }
    // The amount goes into the slot of its type and again into slot 14. With amount 12 and flag 8,
    // integers 3 and 14 hold 12, the other amount slots stay at -1 and integer 17 holds 8.
    effect->SetInteger(DamageSlot(flag), amount);
    effect->SetInteger(14, amount);
    effect->SetInteger(16, 1000);
    effect->SetInteger(17, flag);
    effect->SetInteger(18, power);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

// Command 446 makes a decrease, other ids an increase. The direction lies in the effect type, and
// the amount is stored with the sign the script gave it.
int CQVVirtualMachineCommands::ExecuteCommandEffectAbility(int command, int) {
    int32_t ability = 0;
    int32_t amount = 0;
    if (!PopInt(&ability) || !PopInt(&amount)) {
        return kPopFailed;
    }
    // An unknown ability falls back to strength, so the script still gets a working effect and not
    // one of type 0.
    if (ability < H::EFFECT_ABILITY_STRENGTH || ability > H::EFFECT_ABILITY_CHARISMA) {
        ability = H::EFFECT_ABILITY_STRENGTH;
    }
    auto effect = NewEffect();
    effect->m_nType = command == 446 ? H::EFFECT_ABILITY_DECREASE : H::EFFECT_ABILITY_INCREASE;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, ability);
    effect->SetInteger(1, amount);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

// Just the flag is checked. Amount and limit are stored as given, negative values included,
// whereas ExecuteCommandEffectDamageReduction raises negative ones to 0.
int CQVVirtualMachineCommands::ExecuteCommandEffectDamageResistance(int, int) {
    int32_t flag = 0;
    int32_t amount = 0;
    int32_t limit = 0;
    if (!PopInt(&flag) || !PopInt(&amount) || !PopInt(&limit)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_DAMAGE_RESISTANCE;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, CheckedDamageFlag(flag));
    effect->SetInteger(1, amount);
    effect->SetInteger(2, limit);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

// Command 450 makes a decrease, other ids an increase. An armor class kind outside dodge to
// deflection counts as dodge, and a call without the third argument covers physical damage.
int CQVVirtualMachineCommands::ExecuteCommandEffectArmorClass(int command, int argumentCount) {
    int32_t amount = 0;
    int32_t kind = 0;
    int32_t flags = H::DAMAGE_FLAG_PHYSICAL;
    if (!PopInt(&amount) || !PopInt(&kind) || !PopOptionalInt(argumentCount, 3, flags, &flags)) {
        return kPopFailed;
    }
    if (kind < H::AC_DODGE || kind > H::AC_DEFLECTION) {
        kind = H::AC_DODGE;
    }
    auto effect = NewEffect();
    effect->m_nType = command == 450 ? H::EFFECT_AC_DECREASE : H::EFFECT_AC_INCREASE;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, kind);
    effect->SetInteger(1, amount);
    // The race count stands for every race until VersusRacialTypeEffect overwrites this slot.
    // Slots 3 and 4 stay free for the alignment qualifiers, which is why the damage flags go into
    // 5.
    effect->SetInteger(2, RaceCount());
    effect->SetInteger(5, flags);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

// The script passes the save first and the amount second, but the slots hold them the other way
// round: amount in 0, save in 1. Command 452 makes a decrease.
int CQVVirtualMachineCommands::ExecuteCommandEffectSavingThrow(int command, int argumentCount) {
    int32_t save = 0;
    int32_t amount = 0;
    int32_t against = 0;
    if (!PopInt(&save) || !PopInt(&amount) || !PopOptionalInt(argumentCount, 3, against, &against)) {
        return kPopFailed;
    }
    // Values outside 0 to 3 become 0, so a bad save number still yields an effect.
    if (save < 0 || save > 3) {
        save = 0;
    }
    auto effect = NewEffect();
    effect->m_nType = command == 452 ? H::EFFECT_SAVING_THROW_DECREASE : H::EFFECT_SAVING_THROW_INCREASE;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, amount);
    effect->SetInteger(1, save);
    effect->SetInteger(2, against);
    // One slot later than for attack or armor class effects, because slot 2 holds what the save is
    // against. VersusSlotsOf relies on this position.
    effect->SetInteger(3, RaceCount());
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

// Command 447 makes a decrease, other ids an increase. An attack bonus kind outside misc to
// unarmed counts as misc; the amount itself is not checked.
int CQVVirtualMachineCommands::ExecuteCommandEffectAttack(int command, int) {
    int32_t amount = 0;
    int32_t kind = 0;
    if (!PopInt(&amount) || !PopInt(&kind)) {
        return kPopFailed;
    }
    if (kind < H::ATTACK_BONUS_MISC || kind > H::ATTACK_BONUS_UNARMED) {
        kind = H::ATTACK_BONUS_MISC;
    }
    auto effect = NewEffect();
    effect->m_nType = command == 447 ? H::EFFECT_ATTACK_DECREASE : H::EFFECT_ATTACK_INCREASE;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, amount);
    effect->SetInteger(1, kind);
    effect->SetInteger(2, RaceCount());
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectDamageReduction(int, int) {
    int32_t amount = 0;
    int32_t power = 0;
    int32_t limit = 0;
    if (!PopInt(&amount) || !PopInt(&power) || !PopInt(&limit)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_DAMAGE_REDUCTION;
    effect->SetSubType(kSubType8);
    // Unlike damage resistance, each value is checked: a negative amount or limit becomes 0, and
    // so does a power below 0 or above energy. The effect keeps its type in each of these cases.
    effect->SetInteger(0, amount < 0 ? 0 : amount);
    effect->SetInteger(1, power < 0 || power > H::DAMAGE_POWER_ENERGY ? 0 : power);
    effect->SetInteger(2, limit < 0 ? 0 : limit);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectDamageModifier(int command, int) {
    int32_t amount = 0;
    int32_t flag = 0;
    if (!PopInt(&amount) || !PopInt(&flag)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->m_nType = command == 448 ? H::EFFECT_DAMAGE_DECREASE : H::EFFECT_DAMAGE_INCREASE;
    effect->SetSubType(kSubType8);
    // An amount outside 1 to 10 becomes 0 and is not pulled to the nearer end: 15 stores 0, not
    // 10. The effect still gets its type, so a script testing IsEffectValid will not notice the
    // change.
    effect->SetInteger(0, amount < 1 || amount > 10 ? 0 : amount);
    effect->SetInteger(1, CheckedDamageFlag(flag));
    effect->SetInteger(2, RaceCount());
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectSpellImmunity(int, int) {
    int32_t power = 0;
    if (!PopInt(&power)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    // Written before the range check, so a refused effect of type 0 still carries the power the
    // script asked for. Subtype and creator, by contrast, are set just for an accepted power, from
    // -1 up to and including PowerCount().
    effect->SetInteger(0, power);
    if (power >= -1 && power <= effectcommands::PowerCount()) {
        effect->m_nType = H::EFFECT_SPELL_IMMUNITY;
        effect->SetSubType(kSubType8);
        effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    }
    return PushEffect(effect.get());
}

// The target goes into object 0 and the optional value, 0 by default, into integer 0; the two slot
// lists are separate. The subtype bits stay as NewEffect left them.
int CQVVirtualMachineCommands::ExecuteCommandEffectPsiJump(int, int argumentCount) {
    uint32_t target = kInvalidObjectId;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&target) || !PopOptionalInt(argumentCount, 2, value, &value)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_PSIJUMP;
    effect->SetObjectID(0, target);
    effect->SetInteger(0, value);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    return PushEffect(effect.get());
}

// Pops the area number and then three strings, which land in string slots 0 to 2 in the order they
// were popped. All pops finish before the effect is made.
int CQVVirtualMachineCommands::ExecuteCommandEffectAreaEffect(int, int) {
    int32_t area = 0;
    CQelString scripts[3];
    if (!PopInt(&area) || !g_pVirtualMachine->StackPopString(&scripts[0]) ||
        !g_pVirtualMachine->StackPopString(&scripts[1]) || !g_pVirtualMachine->StackPopString(&scripts[2])) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_AREA_OF_EFFECT;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, area);
    for (int i = 0; i < 3; ++i) {
        // The first three float slots are cleared explicitly, so they do not depend on what
        // NewEffect leaves there.
        effect->SetFloat(i, 0.0f);
        effect->SetString(i, scripts[i]);
    }
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectVisualEffect(int, int argumentCount) {
    const int32_t kFrameBufferVisual = 8000;
    const int32_t kPlainVisual = 8002;
    int32_t visual = 0;
    int32_t second = 0;
    if (!PopInt(&visual) || !PopOptionalInt(argumentCount, 2, second, &second)) {
        return kPopFailed;
    }
    // The frame buffer visual is swapped for the plain one when the service is not installed or
    // reports that such effects are unavailable. The swap happens before the slot is written, so
    // the effect carries the visual that can be shown.
    if (visual == kFrameBufferVisual) {
        const auto available = g_cServerQelAppServices.GetFrameBufferEffectsAvailable;
        if (available == nullptr || available() == 0) {
            visual = kPlainVisual;
        }
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_VISUALEFFECT;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, visual);
    // Integer 1 is passed over on purpose by this layout: the visual sits in 0 and the optional
    // second argument in 2.
    effect->SetInteger(2, second);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    return PushEffect(effect.get());
}

// The first effect popped becomes the left child and the second the right. Each is held by a
// unique_ptr until the link takes it, so a failure or a refusal frees whatever is not handed on.
int CQVVirtualMachineCommands::ExecuteCommandEffectLinkEffects(int, int) {
    std::unique_ptr<CGameEffect> left = effectcommands::PopEffect();
    if (left == nullptr) {
        return kPopFailed;
    }
    std::unique_ptr<CGameEffect> right = effectcommands::PopEffect();
    if (right == nullptr) {
        return kPopFailed;
    }
    // Linking a link with itself doubles it: a script doing so in a loop would
    // copy an exponential tree. Past the bound the first effect stays alone.
    const int linked = left->CountLinked(kMaxLinkedEffects + 1) + right->CountLinked(kMaxLinkedEffects + 1);
    // The sizes of both sides are added: 300 and 212 make 512 and are still linked, 300 and 213
    // are refused. The script then gets the left effect back alone, and the right one is freed on
    // return.
    if (linked > kMaxLinkedEffects) {
        CQelDebug::Warning(__LINE__, __FILE__, "EffectLinkEffects: a link of more than 512 effects was refused");
        return PushEffect(left.get());
    }
    auto link = NewEffect();
    // Type, subtype and creator are set before SetLinked, because that call stamps the link's
    // fields on the children. Set afterwards, they would not reach the children through it.
    link->m_nType = H::EFFECT_LINK;
    link->SetSubType(kSubType8);
    link->SetCreator(GetCurrentCaller());
    // The link owns its children and stamps its own fields on them.
    link->SetLinked(left.release(), right.release());
    return PushEffect(link.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectBeam(int, int) {
    int32_t visual = 0;
    uint32_t object = kInvalidObjectId;
    int32_t third = 0;
    int32_t fourth = 0;
    if (!PopInt(&visual) || !g_pVirtualMachine->StackPopObject(&object) || !PopInt(&third) || !PopInt(&fourth)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    // The range is tested before narrowing to 16 bits; otherwise -1 would be looked up as visual
    // 65535. A visual that is not a beam leaves the effect at type 0 with no slot, subtype or
    // creator set.
    if (visual >= 0 && visual <= 0xFFFF && CLoopingVisualEffect::GetIsBeam(static_cast<uint16_t>(visual))) {
        effect->m_nType = H::EFFECT_BEAM;
        effect->SetSubType(kSubType8);
        effect->SetInteger(0, visual);
        effect->SetObjectID(0, object);
        effect->SetInteger(1, third);
        effect->SetInteger(2, fourth);
        effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    }
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectPsiPushTargeted(int, int) {
    void* popped = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &popped)) {
        return kPopFailed;
    }
    // Owned from here on, so that a failed integer pop below still frees the location.
    std::unique_ptr<CScriptLocation> location(static_cast<CScriptLocation*>(popped));
    int32_t value = 0;
    if (!PopInt(&value)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_PSIPUSHED;
    // Integer 0 is set to 1 here, whereas the PsiPushed row (392) writes no integer at all. The
    // value the script passed therefore goes into integer 1, and the target point into floats 0 to
    // 2. The location's orientation is not used.
    effect->SetInteger(0, 1);
    effect->SetInteger(1, value);
    effect->SetFloat(0, location->m_vPosition.x);
    effect->SetFloat(1, location->m_vPosition.y);
    effect->SetFloat(2, location->m_vPosition.z);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectImmunity(int, int) {
    // The record is made first: a failed pop still uses up an id.
    auto effect = NewEffect();
    int32_t type = 0;
    if (!PopInt(&type)) {
        return kPopFailed;
    }
    effect->m_nType = H::EFFECT_IMMUNITY;
    effect->SetSubType(kSubType8);
    // Out-of-range types are pulled to the nearer end and the effect keeps its type: -4 is stored
    // as 0, and a type above IMMUNITY_TYPE_MAX as that maximum. GetIsImmune answers 0 for both of
    // these end values.
    effect->SetInteger(0, Clamp(type, 0, H::IMMUNITY_TYPE_MAX));
    effect->SetInteger(1, RaceCount());
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectDamageImmunity(int command, int) {
    // Made ahead of the pops, as in ExecuteCommandEffectImmunity, so the order in which effects
    // are made stays the same when a pop fails.
    auto effect = NewEffect();
    int32_t flag = 0;
    int32_t percent = 0;
    if (!PopInt(&flag) || !PopInt(&percent)) {
        return kPopFailed;
    }
    const bool decrease = command == 449;
    effect->m_nType = decrease ? H::EFFECT_DAMAGE_IMMUNITY_DECREASE : H::EFFECT_DAMAGE_IMMUNITY_INCREASE;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, CheckedDamageFlag(flag));
    // A decrease may carry a negative percentage and an increase may not. With -30 a decrease
    // stores -30 and an increase 0; 150 becomes 100 in both.
    effect->SetInteger(1, Clamp(percent, decrease ? -100 : 0, 100));
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectSkill(int command, int) {
    const int32_t kAnySkill = 255;
    int32_t skill = 0;
    int32_t amount = 0;
    if (!PopInt(&skill) || !PopInt(&amount)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    // Subtype and creator are set ahead of the skill check, so a refused effect carries them too,
    // though its type stays 0.
    effect->SetSubType(kSubType8);
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_EXISTING);
    // The value 255 is let through even though it lies above the skill count, since it stands for
    // any skill. Otherwise the skill must be at least 1 and below SkillCount().
    if (skill < 1 || (skill >= effectcommands::SkillCount() && skill != kAnySkill)) {
        return PushEffect(effect.get());
    }
    effect->m_nType = command == 453 ? H::EFFECT_SKILL_DECREASE : H::EFFECT_SKILL_INCREASE;
    effect->SetInteger(0, skill);
    effect->SetInteger(1, amount);
    effect->SetInteger(2, RaceCount());
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectHitPointChangeWhenDying(int, int) {
    float change = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&change)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->SetFloat(0, change);
    // This is a starting value: ApplyEffectOnObject and ApplyEffectAtPoint set the duration kind
    // again from their own argument.
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    // A change of 0 would do nothing, so it gives an effect of type 0. Float 0 has been written by
    // then, but no creator is set.
    if (change != 0.0f) {
        effect->m_nType = H::EFFECT_HITPOINTCHANGEWHENDYING;
        effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    }
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectInvisibility(int, int) {
    int32_t kind = 0;
    if (!PopInt(&kind)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    // The kinds are separate bits and just one may be given: 3, which would combine the first two,
    // gives type 0. Accepted effects keep the race count in integer 1, where VersusSlotsOf expects
    // it for invisibility.
    if (kind == 1 || kind == 2 || kind == 4) {
        effect->m_nType = H::EFFECT_INVISIBILITY;
        effect->SetSubType(kSubType8);
        effect->SetInteger(0, kind);
        effect->SetInteger(1, RaceCount());
        effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    }
    return PushEffect(effect.get());
}

// EffectConcealment (458) and EffectMissChance (477) both make concealment
// effects; a miss chance holds the normal miss-chance kind where a
// concealment holds the race count.
int CQVVirtualMachineCommands::ExecuteCommandEffectConcealment(int command, int) {
    const bool missChance = command == 477;
    int32_t percent = 0;
    if (!PopInt(&percent)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    // Marked before the percentage check, so a refused miss chance still has subtype 8 while a
    // refused concealment does not. Accepted effects of both commands get it further down.
    if (missChance) {
        effect->SetSubType(kSubType8);
    }
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    // Values outside 1 to 100 are refused with type 0, not clamped: 0 and 101 both give an effect
    // that cannot be applied.
    if (percent < 1 || percent > 100) {
        return PushEffect(effect.get());
    }
    effect->m_nType = H::EFFECT_CONCEALMENT;
    effect->SetSubType(kSubType8);
    effect->SetInteger(0, percent);
    effect->SetInteger(1, missChance ? H::MISS_CHANCE_TYPE_NORMAL : RaceCount());
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectSpellLevelAbsorption(int, int) {
    int32_t values[3] = {0, 0, 0};
    // The reference writes each popped integer straight into the array, so values keeps the order
    // of the script's arguments.
    for (int32_t& value : values) {
        if (!PopInt(&value)) {
            return kPopFailed;
        }
    }
    auto effect = NewEffect();
    // Records whether the second argument was 0. Arguments 4, 0, 0 end up as integers 4, 0, 0, 1,
    // while 4, 10, 0 end up as 4, 10, 0, 0. It is written before the range check, so an effect
    // refused for its first value has this slot set as well.
    effect->SetInteger(3, values[1] == 0 ? 1 : 0);
    if (values[0] >= -1 && values[0] <= 9) {
        effect->m_nType = H::EFFECT_SPELL_LEVEL_ABSORPTION;
        effect->SetSubType(kSubType8);
        for (int i = 0; i < 3; ++i) {
            effect->SetInteger(i, values[i]);
        }
        effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    }
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectModifyAttacks(int, int) {
    int32_t attacks = 0;
    if (!PopInt(&attacks)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    // Just the upper end is limited: 5 is accepted and 6 gives type 0, while 0 and negative
    // numbers are stored as given.
    if (attacks < 6) {
        effect->m_nType = H::EFFECT_MODIFYNUMATTACKS;
        effect->SetSubType(kSubType8);
        effect->SetInteger(0, attacks);
        effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    }
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectDamageShield(int, int) {
    int32_t amount = 0;
    int32_t dice = 0;
    int32_t flag = 0;
    if (!PopInt(&amount) || !PopInt(&dice) || !PopInt(&flag)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_DAMAGE_SHIELD;
    effect->SetSubType(kSubType8);
    // The unsigned comparison catches negative amounts along with large ones, as in
    // ExecuteCommandEffectDamage: -1 and 10001 become 1, and 10000 stays.
    effect->SetInteger(0, static_cast<uint32_t>(amount) > 10000u ? 1 : amount);
    // A dice value outside 1 to 10 becomes 0 and is not pulled to the nearer end, so 12 stores 0.
    // The shield keeps its type and its fixed amount.
    effect->SetInteger(1, dice < 1 || dice > 10 ? 0 : dice);
    effect->SetInteger(2, CheckedDamageFlag(flag));
    effectcommands::SetCreatorByRule(m_pServerApp, GetCurrentCaller(), effect.get(), CREATOR_ALWAYS);
    return PushEffect(effect.get());
}

int CQVVirtualMachineCommands::ExecuteCommandEffectGlowbladeThrow(int, int argumentCount) {
    uint32_t objects[3] = {kInvalidObjectId, kInvalidObjectId, kInvalidObjectId};
    int32_t unused = 0;
    // The first object is required and the others are popped just when the call passes them. A
    // fourth argument is popped and dropped, which keeps the stack in order for the next command.
    if (!g_pVirtualMachine->StackPopObject(&objects[0]) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopObject(&objects[1])) ||
        (argumentCount >= 3 && !g_pVirtualMachine->StackPopObject(&objects[2])) ||
        !PopOptionalInt(argumentCount, 4, unused, &unused)) {
        return kPopFailed;
    }
    auto effect = NewEffect();
    effect->m_nType = H::EFFECT_GLOWBLADETHROW;
    // All three object slots are written each time. A target the call left out is stored as
    // kInvalidObjectId, so readers of the effect can tell it from a real one. Subtype and creator
    // are not set by this constructor.
    for (int i = 0; i < 3; ++i) {
        effect->SetObjectID(i, objects[i]);
    }
    return PushEffect(effect.get());
}
