#pragma once
// The effect constructors' contract as data: per constructor call, the
// arguments, and the effect it must build (type, subtype bits, creator rule,
// the parameter slots written). The command tests run every row through the
// script commands; the effect handler tests check that every type a row
// builds reaches a handler that reads the same slots.
#include <cstdint>
#include <vector>

namespace qeltest {

// A stand-in for a value the rows cannot know: the rules' race count.
constexpr int32_t kRaceCountSlot = INT32_MIN + 7;
// The object id the rows pass where a constructor takes an object.
constexpr uint32_t kRowObject = 0x00000042;
constexpr uint32_t kNoObjectId = 0x7F000000;

struct EffectRowArg {
    char kind;  // 'i' int, 'f' float, 's' string, 'o' object, 'l' location (a, b, c), 'e' effect of type i
    int32_t i = 0;
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    const char* text = "";
};

struct EffectRowSlot {
    char kind;  // 'i' integer, 'f' float, 's' string, 'o' object
    int index;
    double value;  // kRaceCountSlot for the race count
    const char* text = "";
};

struct EffectConstructorRow {
    const char* command;
    std::vector<EffectRowArg> args;
    uint16_t type;
    uint16_t subtype;  // 0 or 8
    char creator;      // 'A' always, 'E' existing object, 'C' existing creature, '-' none
    std::vector<EffectRowSlot> slots;
    int integers = 8;  // the length of the integer list
};

// Every constructor at least once, and the edge values that matter.
const std::vector<EffectConstructorRow>& EffectConstructorRows();


}  // namespace qeltest
