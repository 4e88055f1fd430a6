// The language commands: arithmetic, random numbers and dice, strings,
// conversions between types, printing, vectors and units.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CQVNameGen.h"
#include "CQVRules.h"
#include "CQVSExpression.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"
#include "Vector.h"
#include "WinRuntimeExtras.h"

namespace {

// Pi / 180 rounded to single precision but held as a double, so a float angle times it is a double
// and the cosine, sine and tangent below run in double until the final cast.
const double kLanguageDegreesToRadians = 0.01745329238474369;
const float kLanguageRadiansToDegrees = 57.2957763671875f;
const float kDegreesToRadiansSingle = 0.017453292f;
// Shorter vectors have no direction.
const float kShortestDirection = 1e-9f;

// The stack calls report success as nonzero while a command reports it as 0, so the result is
// turned round here. The push helpers return this value and a command can hand it straight back.
int Pushed(int ok) {
    return ok ? 0 : CQVVirtualMachineCommands::kPushFailed;
}

int LanguagePushFloat(float value) {
    return Pushed(g_pVirtualMachine->StackPushFloat(value));
}

int LanguagePushInteger(int value) {
    return Pushed(g_pVirtualMachine->StackPushInteger(value));
}

int PushString(const CQelString& value) {
    return Pushed(g_pVirtualMachine->StackPushString(value));
}

// The unit vector; the zero vector for one too short to have a direction.
Vector Direction(const Vector& v) {
    const float length = magnitude(v);
    // Written as a negated >= so that a NaN length, which fails any ordered comparison, also takes
    // the zero-vector path instead of being divided by.
    if (!(length >= kShortestDirection)) {
        return Vector(0.0f, 0.0f, 0.0f);
    }
    return Vector(v.x / length, v.y / length, v.z / length);
}

// Truncation toward zero that saturates: NaN gives 0, values past the
// int range its nearest end.
int SaturatedInt(float value) {
    // NaN has to go first: both range tests below are false for it, and the cast would then be
    // undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // The bound is 2^31 because INT_MAX itself has no exact float. The largest float below it is
    // 2147483520, which the cast can hold.
    if (value >= 2147483648.0f) {
        return INT_MAX;
    }
    // Strictly less, because -2^31 is exact as a float and is a valid int.
    if (value < -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// The C library's decimal reading of the leading number, clamped to the int
// range; 0 when there is none.
int ClampedDecimal(const char* text) {
    // Reading into 64 bits leaves room to see the overflow: "3000000000" arrives whole and is
    // clamped to 2147483647. Still longer numbers stop at the long long limits, which clamp the
    // same way. "12abc" gives 12.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

}  // namespace

// Takes an optional integer argument off the stack and drops it, so that it isn't left behind for
// whatever pops next.
int CQVVirtualMachineCommands::PopIgnoredInteger() {
    int ignored = 0;
    return g_pVirtualMachine->StackPopInteger(&ignored) ? 0 : kPopFailed;
}

// The sign of n picks the side of zero. With n = 6 and a draw of 15 the remainder 3 is pushed;
// with n = -6 it is -3. The magnitude stays below that of n.
int CQVVirtualMachineCommands::ExecuteCommandRandom(int, int) {
    int n = 0;
    if (!g_pVirtualMachine->StackPopInteger(&n)) {
        return kPopFailed;
    }
    // Zero would make the remainder below divide by zero.
    if (n == 0) {
        return LanguagePushInteger(0);
    }
    // Widened before negating, since the smallest int has no positive counterpart in 32 bits.
    const long long range = n < 0 ? -static_cast<long long>(n) : n;
    const int r = static_cast<int>(rand_wincompatible() % range);
    return LanguagePushInteger(n > 0 ? r : -r);
}

// The command number chooses the die: 95 is index 0 with 2 sides, 98 is index 3 with 6 sides, 103
// is index 8 with 100 sides. The count is popped only if the script passed one; otherwise a single
// die is rolled.
int CQVVirtualMachineCommands::ExecuteCommandRollDice(int command, int argumentCount) {
    static const uint8_t kSides[9] = {2, 3, 4, 6, 8, 10, 12, 20, 100};
    int count = 1;
    if (argumentCount == 1 && !g_pVirtualMachine->StackPopInteger(&count)) {
        return kPopFailed;
    }
    if (count < 1) {
        count = 1;
    }
    const int die = command - 95;
    int total = 0;
    // Without rules, or with a command outside the table, the total stays 0 and is still pushed,
    // so the script finds a result on the stack.
    if (g_pRules != nullptr && die >= 0 && die < 9) {
        // The rules count dice in eight bits: larger counts wrap.
        total = g_pRules->RollDice(static_cast<uint8_t>(count), kSides[die]);
    }
    return LanguagePushInteger(total);
}

int CQVVirtualMachineCommands::ExecuteCommandRandomName(int, int) {
    CQVNameGen generator;
    CQelString name;
    // If the table can't be loaded the name stays as constructed and is pushed anyway. Unloading
    // is paired with a successful load and comes after the name has been taken.
    if (generator.LoadNameTable("names")) {
        name = generator.GetRandomName(static_cast<uint8_t>(0));
        generator.UnloadNameTable();
    }
    return PushString(name);
}

int CQVVirtualMachineCommands::ExecuteCommandMath(int command, int) {
    // Handled ahead of the rest because its argument is an integer, while the commands below begin
    // by popping a float.
    if (command == 77) {
        int x = 0;
        if (!g_pVirtualMachine->StackPopInteger(&x)) {
            return kPopFailed;
        }
        // The smallest int has no positive counterpart and stays as it is.
        return LanguagePushInteger(x < 0 ? static_cast<int>(0u - static_cast<unsigned>(x)) : x);
    }
    float x = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&x)) {
        return kPopFailed;
    }
    // A command number the switch doesn't know leaves this 0 as the result.
    float result = 0.0f;
    switch (command) {
        case 67: result = std::fabs(x); break;
        case 68:
            result = static_cast<float>(std::cos(x * kLanguageDegreesToRadians));
            break;
        case 69:
            result = static_cast<float>(std::sin(x * kLanguageDegreesToRadians));
            break;
        case 70:
            result = static_cast<float>(std::tan(x * kLanguageDegreesToRadians));
            break;
        case 71:
            // An argument outside -1 to 1 has no arc cosine and gives 0; NaN fails the comparison
            // and does too. For 0.5 the radians 1.0472 become about 60 degrees.
            result =
                std::fabs(x) <= 1.0f ? static_cast<float>(std::acos(x)) * kLanguageRadiansToDegrees : 0.0f;
            break;
        case 72:
            result =
                std::fabs(x) <= 1.0f ? static_cast<float>(std::asin(x)) * kLanguageRadiansToDegrees : 0.0f;
            break;
        case 73:
            result = static_cast<float>(std::atan(x)) * kLanguageRadiansToDegrees;
            break;
        // Zero and negative arguments would give minus infinity or NaN, so they are answered with
        // 0.
        case 74: result = x > 0.0f ? std::log(x) : 0.0f; break;
        case 75: {
            float exponent = 0.0f;
            // The base was popped first as x; the exponent is the second argument and must be
            // popped here, as no other case takes one.
            if (!g_pVirtualMachine->StackPopFloat(&exponent)) {
                return kPopFailed;
            }
            // Zero to a negative power would be infinite, so it is answered with 0.
            result = (x == 0.0f && exponent < 0.0f) ? 0.0f : std::pow(x, exponent);
            break;
        }
        case 76: result = x > 0.0f ? std::sqrt(x) : 0.0f; break;
        default: break;
    }
    return LanguagePushFloat(result);
}

int CQVVirtualMachineCommands::ExecuteCommandGetStringLength(int, int) {
    CQelString s;
    if (!g_pVirtualMachine->StackPopString(&s)) {
        return kPopFailed;
    }
    // Counts bytes up to the terminating zero, so a character stored in several bytes counts
    // several times.
    return LanguagePushInteger(static_cast<int>(std::strlen(s.CStr())));
}

int CQVVirtualMachineCommands::ExecuteCommandGetStringUpperCase(int, int) {
    CQelString s;
    if (!g_pVirtualMachine->StackPopString(&s)) {
        return kPopFailed;
    }
    return PushString(s.UpperCase());
}

int CQVVirtualMachineCommands::ExecuteCommandGetStringLowerCase(int, int) {
    CQelString s;
    if (!g_pVirtualMachine->StackPopString(&s)) {
        return kPopFailed;
    }
    return PushString(s.LowerCase());
}

int CQVVirtualMachineCommands::ExecuteCommandGetStringRight(int, int) {
    CQelString s;
    int n = 0;
    // Arguments come off the stack in this order, the string and then the count. The || stops at
    // the first pop that fails.
    if (!g_pVirtualMachine->StackPopString(&s) || !g_pVirtualMachine->StackPopInteger(&n)) {
        return kPopFailed;
    }
    return PushString(s.Right(n));
}

int CQVVirtualMachineCommands::ExecuteCommandGetStringLeft(int, int) {
    CQelString s;
    int n = 0;
    if (!g_pVirtualMachine->StackPopString(&s) || !g_pVirtualMachine->StackPopInteger(&n)) {
        return kPopFailed;
    }
    return PushString(s.Left(n));
}

int CQVVirtualMachineCommands::ExecuteCommandInsertString(int, int) {
    CQelString destination;
    CQelString text;
    int position = 0;
    if (!g_pVirtualMachine->StackPopString(&destination) || !g_pVirtualMachine->StackPopString(&text) ||
        !g_pVirtualMachine->StackPopInteger(&position)) {
        return kPopFailed;
    }
    // Insert changes the destination in place, and that changed string is what gets pushed.
    destination.Insert(text, position);
    return PushString(destination);
}

int CQVVirtualMachineCommands::ExecuteCommandGetSubString(int, int) {
    CQelString s;
    int start = 0;
    int count = 0;
    if (!g_pVirtualMachine->StackPopString(&s) || !g_pVirtualMachine->StackPopInteger(&start) ||
        !g_pVirtualMachine->StackPopInteger(&count)) {
        return kPopFailed;
    }
    return PushString(s.SubString(start, count));
}

int CQVVirtualMachineCommands::ExecuteCommandFindSubString(int, int) {
    CQelString s;
    CQelString part;
    if (!g_pVirtualMachine->StackPopString(&s) || !g_pVirtualMachine->StackPopString(&part)) {
        return kPopFailed;
    }
    // The search starts at position 0, and whatever Find returns, match or not, reaches the script
    // unchanged.
    return LanguagePushInteger(s.Find(part, 0));
}

int CQVVirtualMachineCommands::ExecuteCommandTestString(int, int) {
    CQelString pattern;
    CQelString text;
    if (!g_pVirtualMachine->StackPopString(&pattern) || !g_pVirtualMachine->StackPopString(&text)) {
        return kPopFailed;
    }
    CQVSExpression expression;
    // The pattern must be parsed before it can be tested. A negative parse result skips the test
    // and gives 0, and only a test result of exactly 1 counts as a match.
    const int matched = expression.ParseString(pattern) >= 0 && expression.TestString(text, 0) == 1;
    return LanguagePushInteger(matched);
}

int CQVVirtualMachineCommands::ExecuteCommandGetStrByStrRef(int, int) {
    int reference = 0;
    if (!g_pVirtualMachine->StackPopInteger(&reference)) {
        return kPopFailed;
    }
    STR_RES entry;
    if (g_pTlkTable != nullptr) {
        // The outcome isn't checked: the text pushed is whatever the entry holds afterwards. A
        // negative reference is passed on as a large unsigned one, so -1 becomes 0xffffffff.
        g_pTlkTable->Fetch(static_cast<uint32_t>(reference), entry, 0);
    }
    return PushString(entry.szText);
}

int CQVVirtualMachineCommands::ExecuteCommandGetStrRefSoundDuration(int, int) {
    int reference = 0;
    if (!g_pVirtualMachine->StackPopInteger(&reference)) {
        return kPopFailed;
    }
    STR_RES entry;
    float seconds = 0.0f;
    // Unlike the text lookup above, negative references are turned away before the cast. They give
    // 0 seconds, as do a missing table and a failed fetch.
    if (reference >= 0 && g_pTlkTable != nullptr && g_pTlkTable->Fetch(static_cast<uint32_t>(reference), entry, 0)) {
        seconds = entry.fSoundLength;
    }
    return LanguagePushFloat(seconds);
}

int CQVVirtualMachineCommands::ExecuteCommandIntToFloat(int, int) {
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    // A float holds integers exactly only up to 2^24, so larger ones may be rounded: 16777217
    // becomes 16777216.
    return LanguagePushFloat(static_cast<float>(value));
}

int CQVVirtualMachineCommands::ExecuteCommandFloatToInt(int, int) {
    float value = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&value)) {
        return kPopFailed;
    }
    // The fraction is dropped toward zero, so -2.7 gives -2, and 3000000000.0 gives 2147483647.
    return LanguagePushInteger(SaturatedInt(value));
}

int CQVVirtualMachineCommands::ExecuteCommandIntToString(int, int) {
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    CQelString text;
    text.Format("%i", value);
    return PushString(text);
}

int CQVVirtualMachineCommands::ExecuteCommandIntToHexString(int, int) {
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    CQelString text;
    // Padded to eight digits, with negatives shown as their 32-bit pattern: 255 gives 0x000000ff
    // and -1 gives 0xffffffff.
    text.Format("0x%08x", static_cast<unsigned>(value));
    return PushString(text);
}

int CQVVirtualMachineCommands::ExecuteCommandObjectToString(int, int) {
    uint32_t id = 0;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQelString text;
    // Bare hexadecimal, with neither the prefix nor the padding of the integer version: id 26
    // gives "1a".
    text.Format("%x", id);
    return PushString(text);
}

int CQVVirtualMachineCommands::ExecuteCommandStringConversions(int command, int) {
    CQelString text;
    if (!g_pVirtualMachine->StackPopString(&text)) {
        return kPopFailed;
    }
    // Command 232 reads an integer; any other number routed here reads a float, where text without
    // a leading number gives 0.
    if (command == 232) {
        return LanguagePushInteger(ClampedDecimal(text.CStr()));
    }
    return LanguagePushFloat(static_cast<float>(std::atof(text.CStr())));
}

int CQVVirtualMachineCommands::ExecuteCommandFloatToString(int, int) {
    float value = 0.0f;
    int width = 0;
    int decimals = 0;
    if (!g_pVirtualMachine->StackPopFloat(&value) || !g_pVirtualMachine->StackPopInteger(&width) ||
        !g_pVirtualMachine->StackPopInteger(&decimals)) {
        return kPopFailed;
    }
    // Script values are limited before they reach the format as its width and precision: a width
    // of 25 becomes 18, and -1 decimals become 0.
    width = width < 0 ? 0 : (width > 18 ? 18 : width);
    decimals = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
    CQelString text;
    text.Format("%*.*f\n", width, decimals, static_cast<double>(value));
    return PushString(text);
}

int CQVVirtualMachineCommands::ExecuteCommandPrintString(int, int argumentCount) {
    CQelString text;
    if (!g_pVirtualMachine->StackPopString(&text)) {
        return kPopFailed;
    }
    // A second argument, when passed, must be popped as well. Nothing is pushed, since the command
    // yields no value.
    return argumentCount == 2 ? PopIgnoredInteger() : 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPrintFloat(int, int argumentCount) {
    float value = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&value)) {
        return kPopFailed;
    }
    // Width, decimals and the last int, as many as the call passed.
    const int extra = argumentCount < 1 ? 0 : (argumentCount > 4 ? 3 : argumentCount - 1);
    // The float is already off the stack, so a call with 3 arguments leaves two integers and the
    // loop runs twice. No more than three are popped, however large the count.
    for (int i = 0; i < extra; ++i) {
        if (PopIgnoredInteger() != 0) {
            return kPopFailed;
        }
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPrintInteger(int, int argumentCount) {
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    return argumentCount == 2 ? PopIgnoredInteger() : 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPrintObject(int, int argumentCount) {
    uint32_t id = 0;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    return argumentCount == 2 ? PopIgnoredInteger() : 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPrintVector(int, int argumentCount) {
    Vector v;
    if (!g_pVirtualMachine->StackPopVector(&v)) {
        return kPopFailed;
    }
    return argumentCount == 2 ? PopIgnoredInteger() : 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPrintLogEntry(int, int) {
    CQelString text;
    return g_pVirtualMachine->StackPopString(&text) ? 0 : kPopFailed;
}

int CQVVirtualMachineCommands::ExecuteCommandVector(int, int) {
    Vector v;
    // The components are popped in the order x, y, z, so the script's first argument becomes x.
    if (!g_pVirtualMachine->StackPopFloat(&v.x) || !g_pVirtualMachine->StackPopFloat(&v.y) ||
        !g_pVirtualMachine->StackPopFloat(&v.z)) {
        return kPopFailed;
    }
    return Pushed(g_pVirtualMachine->StackPushVector(v));
}

int CQVVirtualMachineCommands::ExecuteCommandVectorMagnitude(int, int) {
    Vector v;
    if (!g_pVirtualMachine->StackPopVector(&v)) {
        return kPopFailed;
    }
    return LanguagePushFloat(magnitude(v));
}

int CQVVirtualMachineCommands::ExecuteCommandVectorNormalize(int, int) {
    Vector v;
    if (!g_pVirtualMachine->StackPopVector(&v)) {
        return kPopFailed;
    }
    return Pushed(g_pVirtualMachine->StackPushVector(Direction(v)));
}

int CQVVirtualMachineCommands::ExecuteCommandVectorConversions(int command, int) {
    // Command 144 turns an angle into a unit vector in the x-y plane, so 90 gives roughly (0, 1,
    // 0). Other command numbers go the opposite way, from vector to angle.
    if (command == 144) {
        float degrees = 0.0f;
        if (!g_pVirtualMachine->StackPopFloat(&degrees)) {
            return kPopFailed;
        }
        const float a = degrees * kDegreesToRadiansSingle;
        return Pushed(g_pVirtualMachine->StackPushVector(Vector(std::cos(a), std::sin(a), 0.0f)));
    }
    Vector v;
    if (!g_pVirtualMachine->StackPopVector(&v)) {
        return kPopFailed;
    }
    // At unit length x is the cosine of the angle to the x axis, which the arc cosine below needs.
    // A vector too short for a direction has x = 0 here and so ends up as 90 degrees.
    const Vector unit = Direction(v);
    // Rounding can put x a hair outside -1 to 1.
    const float x = unit.x > 1.0f ? 1.0f : (unit.x < -1.0f ? -1.0f : unit.x);
    float degrees = static_cast<float>(std::acos(x)) * kLanguageRadiansToDegrees;
    // The arc cosine covers only 0 to 180, so the sign of y tells the two halves apart: (0, -1, 0)
    // first gives 90 and then 270.
    if (unit.y < 0.0f) {
        degrees = 360.0f - degrees;
    }
    return LanguagePushFloat(degrees);
}

int CQVVirtualMachineCommands::ExecuteCommandDistanceConversions(int command, int) {
    float value = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&value)) {
        return kPopFailed;
    }
    // An input of 10 gives 3.048 under command 218 and 9.144 otherwise.
    return LanguagePushFloat(value * (command == 218 ? 0.3048f : 0.9144f));
}

int CQVVirtualMachineCommands::ExecuteCommandTimeConversions(int command, int) {
    int value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    double seconds = 0.0;
    switch (command) {
        // The double factors keep these products out of int arithmetic, where a large value could
        // overflow.
        case 121: seconds = value * 3.0; break;
        case 122: {
            const CWorldTimer* timer = m_pServerApp != nullptr ? m_pServerApp->m_pWorldTimer : nullptr;
            // The length of an hour comes from the world timer: at 2 minutes per hour, 3 hours are
            // 3 * 60 * 2 = 360 seconds. With no server or timer the result is 0.
            seconds = value * 60.0 * (timer != nullptr ? timer->m_nMinutesPerHour : 0);
            break;
        }
        // Ten times the result of command 121, so 2 gives 60 seconds.
        default: seconds = value * 3.0 * 10.0; break;
    }
    return LanguagePushFloat(static_cast<float>(seconds));
}
