/*
 * Calls the script language's built-in commands by name: random numbers, dice, maths, strings,
 * conversions, vectors, time and printing. Most tests run a table of arguments and expected
 * results through the harness, which pushes the arguments, runs the command and pops a typed
 * result. The closing sweep works from the command signatures instead and checks failure codes and
 * stack balance. The random generator and the virtual machine stack are shared state, so tests
 * reseed or clear them before relying on what they hold.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "CQVVirtualMachineCommands.h"
#include "CScriptEvent.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"
#include "CommandHarness.h"
#include "WinRuntimeExtras.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;

class LanguageCommandTest : public ::testing::Test {
protected:
    // A fixed seed makes the rolls the same on each run, so a failed range check can be repeated.
    void SetUp() override { srand_wincompatible(12345); }
    qeltest::CommandHarness h;
};

TEST_F(LanguageCommandTest, RandomStaysWithinItsRangeAndKeepsTheSign) {
    EXPECT_EQ(h.CallInt("Random", {1}), 0);
    EXPECT_EQ(h.CallInt("Random", {-1}), 0);
    // Zero needs its own answer, because a remainder by 0 is undefined.
    EXPECT_EQ(h.CallInt("Random", {0}), 0);
    // The bound itself is excluded on both sides: 10 gives 0..9 and -10 gives -9..0.
    for (int i = 0; i < 200; ++i) {
        const int up = h.CallInt("Random", {10});
        EXPECT_TRUE(up >= 0 && up <= 9) << up;
        const int down = h.CallInt("Random", {-10});
        EXPECT_TRUE(down >= -9 && down <= 0) << down;
    }
    // INT_MIN has no positive counterpart in an int, so negating it to get a range would overflow.
    // The check asks for no more than the right sign.
    const int smallest = h.CallInt("Random", {INT_MIN});
    EXPECT_LE(smallest, 0);
    // The same generator as the rest of the rules: seeded, it repeats.
    srand_wincompatible(7);
    const int expected = rand_wincompatible() % 1000;
    // Reseeded so that the command draws the same number as the line above. This also shows that
    // it takes its value from the first draw.
    srand_wincompatible(7);
    EXPECT_EQ(h.CallInt("Random", {1000}), expected);
}

TEST_F(LanguageCommandTest, RollDiceCountsAtLeastOneDieAndWrapsAtEightBits) {
    struct Case {
        const char* name;
        std::vector<CommandArg> args;
        int low, high;
    };
    // A missing, zero or negative count rolls one die. That minimum comes before the cut to 8
    // bits: 256 becomes 0 and rolls nothing, and 257 becomes 1. Cutting first would have turned
    // 256 into one die.
    const Case cases[] = {
        {"RollDice6", {}, 1, 6},        {"RollDice6", {0}, 1, 6},      {"RollDice6", {-3}, 1, 6},
        {"RollDice6", {256}, 0, 0},     {"RollDice6", {257}, 1, 6},    {"RollDice20", {2}, 2, 40},
        {"RollDice100", {1}, 1, 100},   {"RollDice2", {3}, 3, 6},      {"RollDice3", {1}, 1, 3},
    };
    for (const Case& c : cases) {
        // Repeated because one roll could land in the range by luck.
        for (int i = 0; i < 30; ++i) {
            const int roll = h.CallInt(c.name, c.args);
            EXPECT_TRUE(roll >= c.low && roll <= c.high) << c.name << " gave " << roll;
        }
    }
    srand_wincompatible(99);
    // C++ does not fix which of the two draws happens first, but the sum is the same either way.
    const int expected = rand_wincompatible() % 8 + 1 + rand_wincompatible() % 8 + 1;
    srand_wincompatible(99);
    EXPECT_EQ(h.CallInt("RollDice8", {2}), expected);
}

TEST_F(LanguageCommandTest, MathTable) {
    struct Case {
        const char* name;
        std::vector<CommandArg> args;
        float expected;
    };
    // Angles are in degrees. Input outside a function's domain gives 0 instead of NaN or infinity:
    // an arc cosine of 1.5, a logarithm of 0 or less, a root of -4 or of NaN, and 0 to the power
    // -1. 0 to the power 0 is 1.
    const Case cases[] = {
        {"MathAbsFloat", {-2.5f}, 2.5f},  {"MathCos", {60.0f}, 0.5f},     {"MathSin", {30.0f}, 0.5f},
        {"MathTan", {45.0f}, 1.0f},       {"MathArcCos", {1.5f}, 0.0f},   {"MathArcCos", {0.0f}, 90.0f},
        {"MathArcSin", {-2.0f}, 0.0f},    {"MathArcSin", {1.0f}, 90.0f},  {"MathArcTan", {1.0f}, 45.0f},
        {"MathLog", {0.0f}, 0.0f},        {"MathLog", {-1.0f}, 0.0f},     {"MathLog", {1.0f}, 0.0f},
        {"MathPow", {0.0f, -1.0f}, 0.0f}, {"MathPow", {0.0f, 0.0f}, 1.0f}, {"MathPow", {2.0f, 10.0f}, 1024.0f},
        {"MathSqrt", {-4.0f}, 0.0f},      {"MathSqrt", {0.0f}, 0.0f},     {"MathSqrt", {16.0f}, 4.0f},
        {"MathSqrt", {std::nanf("")}, 0.0f},
    };
    for (const Case& c : cases) {
        // The tolerance covers rounding in the degree conversions. A NaN result would fail here
        // too, since it is not near anything.
        EXPECT_NEAR(h.CallFloat(c.name, c.args), c.expected, 1e-4f) << c.name;
    }
    EXPECT_EQ(h.CallInt("MathAbsInt", {-7}), 7);
    // Its positive value, 2147483648, is one more than an int can hold.
    EXPECT_EQ(h.CallInt("MathAbsInt", {INT_MIN}), INT_MIN) << "the smallest int stays as it is";
}

TEST_F(LanguageCommandTest, StringTable) {
    struct Case {
        const char* name;
        std::vector<CommandArg> args;
        const char* expected;
    };
    // Counts past the end stop at the end, and a start outside the text gives an empty string. For
    // GetSubString a count of -1 means the rest, while for GetStringRight it gives nothing.
    // InsertString at the text's length leaves it unchanged, so it can't append. FloatToString
    // takes width then decimals and ends with a newline; 40 and 12 are held to 18 and 9, seven
    // spaces before eleven characters.
    const Case cases[] = {
        {"GetStringUpperCase", {std::string("aBc-1")}, "ABC-1"},
        {"GetStringLowerCase", {std::string("aBc-1")}, "abc-1"},
        {"GetStringRight", {std::string("abcdef"), 2}, "ef"},
        {"GetStringRight", {std::string("abc"), 10}, "abc"},
        {"GetStringRight", {std::string("abc"), -1}, ""},
        {"GetStringLeft", {std::string("abcdef"), 2}, "ab"},
        {"GetStringLeft", {std::string(""), 2}, ""},
        {"InsertString", {std::string("abc"), std::string("XY"), 1}, "aXYbc"},
        {"InsertString", {std::string("abc"), std::string("XY"), 3}, "abc"},
        {"InsertString", {std::string("abc"), std::string("XY"), -1}, "abc"},
        {"InsertString", {std::string("abc"), std::string(""), 0}, "abc"},
        {"GetSubString", {std::string("abcdef"), 2, 10}, "cdef"},
        {"GetSubString", {std::string("abcdef"), 2, 2}, "cd"},
        {"GetSubString", {std::string("abcdef"), 2, -1}, "cdef"},
        {"GetSubString", {std::string("abcdef"), 6, 1}, ""},
        {"GetSubString", {std::string("abcdef"), -1, 1}, ""},
        {"GetSubString", {std::string("abcdef"), 0, 0}, ""},
        {"IntToString", {-12}, "-12"},
        {"IntToHexString", {-1}, "0xffffffff"},
        {"IntToHexString", {255}, "0x000000ff"},
        {"ObjectToString", {ObjectArg{0x7F000000}}, "7f000000"},
        {"ObjectToString", {ObjectArg{0}}, "0"},
        {"FloatToString", {1.5f, 4, 2}, "1.50\n"},
        {"FloatToString", {1.5f, 6, 1}, "   1.5\n"},
        {"FloatToString", {2.0f, -5, -5}, "2\n"},
        {"FloatToString", {0.5f, 40, 12}, "       0.500000000\n"},
        {"GetStrByStrRef", {2}, "<2>"},
        {"GetStrByStrRef", {-1}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.CallString(c.name, c.args), c.expected) << c.name;
    }
    EXPECT_EQ(h.CallInt("GetStringLength", {std::string("four")}), 4);
    // "bc" occurs at 1 and at 4, and the first position, counted from 0, is returned.
    EXPECT_EQ(h.CallInt("FindSubString", {std::string("abcabc"), std::string("bc")}), 1);
    EXPECT_EQ(h.CallInt("FindSubString", {std::string("abc"), std::string("x")}), -1);
    // Equality gives 1 and a difference gives 0, unlike strcmp, where equal strings give 0.
    EXPECT_EQ(h.CallInt("TestString", {std::string("hello"), std::string("hello")}), 1);
    EXPECT_EQ(h.CallInt("TestString", {std::string("hello"), std::string("goodbye")}), 0);
    EXPECT_FLOAT_EQ(h.CallFloat("GetStrRefSoundDuration", {3}), 2.5f);
    // A negative reference and one with no entry both give a duration of 0, not an error.
    EXPECT_EQ(h.CallFloat("GetStrRefSoundDuration", {-3}), 0.0f);
    EXPECT_EQ(h.CallFloat("GetStrRefSoundDuration", {5000}), 0.0f);
    EXPECT_EQ(h.CallString("RandomName", {}), "") << "no letter table \"names\" in this world";
}

TEST_F(LanguageCommandTest, ConversionsSaturateInsteadOfOverflowing) {
    struct Case {
        std::string text;
        int expected;
    };
    // Leading spaces are skipped and reading stops at the first character that is not a digit, so
    // "  -17xyz" is -17. The last entry is INT_MAX itself, which must come through unchanged
    // beside the larger text that is cut down to it.
    const Case toInt[] = {{"42", 42},         {"  -17xyz", -17},     {"abc", 0},     {"", 0},
                          {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483647", INT_MAX}};
    for (const Case& c : toInt) {
        EXPECT_EQ(h.CallInt("StringConvertToInt", {c.text}), c.expected) << c.text;
    }
    // Exponents are understood: 2.5e1 is 25.
    EXPECT_FLOAT_EQ(h.CallFloat("StringConvertToFloat", {std::string("2.5e1")}), 25.0f);
    EXPECT_EQ(h.CallFloat("StringConvertToFloat", {std::string("none")}), 0.0f);
    // Truncation is toward zero, so -2.7 gives -2 where rounding down would give -3. Converting
    // NaN or an out-of-range float to int is undefined in C++, so those cases need fixed results.
    const std::pair<float, int> toTruncated[] = {{-2.7f, -2},       {2.7f, 2},          {std::nanf(""), 0},
                                                 {1e20f, INT_MAX},  {-1e20f, INT_MIN},  {INFINITY, INT_MAX},
                                                 {-INFINITY, INT_MIN}};
    for (const auto& [value, expected] : toTruncated) {
        EXPECT_EQ(h.CallInt("FloatToInt", {value}), expected) << value;
    }
    EXPECT_EQ(h.CallFloat("IntToFloat", {-3}), -3.0f);
}

TEST_F(LanguageCommandTest, VectorsAndAngles) {
    Vector v = h.CallVector("Vector", {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(v, Vector(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(h.CallFloat("VectorMagnitude", {Vector(3.0f, 4.0f, 0.0f)}), 5.0f);
    // A vector with no usable length normalizes to zero, which avoids dividing by 0 or by
    // something close to it. The 1e-12 entry shows that the test is not for exact zero.
    const Vector tiny[] = {Vector(0.0f, 0.0f, 0.0f), Vector(1e-12f, 0.0f, 0.0f)};
    for (const Vector& t : tiny) {
        EXPECT_EQ(h.CallVector("VectorNormalize", {t}), Vector(0.0f, 0.0f, 0.0f));
    }
    // The length is 5, so the parts become 3/5 and 4/5.
    v = h.CallVector("VectorNormalize", {Vector(3.0f, 4.0f, 0.0f)});
    EXPECT_NEAR(v.x, 0.6f, 1e-6f);
    EXPECT_NEAR(v.y, 0.8f, 1e-6f);
    // Angles run counterclockwise from the x axis and stay positive: straight down is 270, not
    // -90. The zero vector has no direction and gives 90.
    const std::pair<Vector, float> angles[] = {{Vector(1.0f, 0.0f, 0.0f), 0.0f},
                                               {Vector(0.0f, 1.0f, 0.0f), 90.0f},
                                               {Vector(-2.0f, 0.0f, 0.0f), 180.0f},
                                               {Vector(0.0f, -1.0f, 0.0f), 270.0f},
                                               {Vector(0.0f, 0.0f, 0.0f), 90.0f}};
    for (const auto& [vector, degrees] : angles) {
        EXPECT_NEAR(h.CallFloat("AngleFromVector", {vector}), degrees, 1e-3f) << vector.x << "," << vector.y;
    }
    v = h.CallVector("VectorFromAngle", {90.0f});
    // The cosine of 90 degrees is not exactly 0 in floating point, so x needs a tolerance, while z
    // is set to plain 0.
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST_F(LanguageCommandTest, UnitConversions) {
    EXPECT_FLOAT_EQ(h.CallFloat("DistanceFeetToMeters", {10.0f}), 3.048f);
    EXPECT_FLOAT_EQ(h.CallFloat("DistanceYardsToMeters", {10.0f}), 9.144f);
    // Two rounds make 6 seconds, so a round lasts 3 seconds and a turn of 30 seconds holds ten.
    EXPECT_FLOAT_EQ(h.CallFloat("TimeRoundsToSeconds", {2}), 6.0f);
    EXPECT_FLOAT_EQ(h.CallFloat("TimeTurnsToSeconds", {1}), 30.0f);
    const int minutes = h.world->Internal()->m_pWorldTimer->m_nMinutesPerHour;
    // With 0 minutes per hour both sides of the next check would be 0 and it would prove nothing.
    EXPECT_GT(minutes, 0);
    EXPECT_FLOAT_EQ(h.CallFloat("TimeHoursToSeconds", {2}), 2.0f * 60.0f * minutes);
}

TEST_F(LanguageCommandTest, PrintCommandsTakeExactlyTheArgumentsPassed) {
    // A sentinel below the arguments shows how many were taken.
    struct Case {
        const char* name;
        std::vector<CommandArg> args;
    };
    const Case cases[] = {
        {"PrintFloat", {1.5f, 4, 2, 0}}, {"PrintFloat", {1.5f}},         {"PrintFloat", {1.5f, 4}},
        {"PrintString", {std::string("s"), 1}}, {"PrintString", {std::string("s")}},
        {"PrintInteger", {3, 1}},        {"PrintObject", {ObjectArg{5}}}, {"PrintVector", {Vector(), 1}},
        {"PrintLogEntry", {std::string("entry")}},
    };
    for (const Case& c : cases) {
        h.ClearStack();
        // Pushed before the arguments, so it lies under them. Taking too many removes it, and
        // taking too few leaves an argument on top or raises the final height above 0.
        g_pVirtualMachine->StackPushString("sentinel");
        h.CallVoid(c.name, c.args);
        CQelString sentinel;
        EXPECT_TRUE(g_pVirtualMachine->StackPopString(&sentinel)) << c.name;
        EXPECT_EQ(h.Height(), 0) << c.name;
    }
}

// Every built command: an empty stack and a wrong-typed first argument give
// its listed pop failure without a crash, and a call with well-typed
// arguments changes the stack by exactly the arguments taken and the result.
TEST_F(LanguageCommandTest, SweepOfEveryBuiltCommand) {
    int swept = 0;
    for (const qeltest::CommandSignature& s : qeltest::CommandSignatures()) {
        if (!s.built) {
            continue;
        }
        ++swept;
        const std::vector<std::string> types = qeltest::ArgumentTypes(s);
        const int argc = static_cast<int>(types.size());
        const std::string popFailure = s.popFailure;
        // A "-" in the signature marks a command with no pop failure, which must then succeed even
        // on an empty stack.
        const int expectedFailure = popFailure == "-" ? 0 : std::stoi(popFailure);

        h.ClearStack();
        // Declares the full argument count while pushing nothing, so the command tries to pop and
        // fails.
        qeltest::CommandCall empty = h.Call(s.id, {}, argc);
        if (expectedFailure != 0) {
            EXPECT_EQ(empty.code, expectedFailure) << s.name << " on an empty stack";
        } else {
            EXPECT_EQ(empty.code, 0) << s.name;
        }

        std::vector<CommandArg> good;
        for (const std::string& type : types) {
            // Strips the marks of an optional argument: "[int=0]" starts at 1 and is cut at the
            // "=", leaving "int". A plain "int" has neither mark and is kept whole.
            const std::string base = type.substr(type[0] == '[' ? 1 : 0, type.find_first_of("=]") - (type[0] == '[' ? 1 : 0));
            if (base == "int") {
                good.emplace_back(1);
            } else if (base == "float") {
                good.emplace_back(1.0f);
            } else if (base == "string") {
                good.emplace_back(std::string("a"));
            } else if (base == "object") {
                // The invalid id, so commands take their path for a missing object and need no
                // world set up for them.
                good.emplace_back(ObjectArg{0x7F000000});
            } else if (base == "vector") {
                good.emplace_back(Vector(1.0f, 0.0f, 0.0f));
            } else if (base == "location") {
                // Static because StructArg keeps a pointer. A plain local would be gone at the end
                // of this branch, before the call is made.
                static CScriptLocation location;
                good.emplace_back(qeltest::StructArg{2, &location});
            } else if (base == "event") {
                static CScriptEvent event;
                good.emplace_back(qeltest::StructArg{1, &event});
            } else if (base == "talent") {
                static CScriptTalent talent;
                good.emplace_back(qeltest::StructArg{3, &talent});
            } else if (base == "action") {
                continue;  // code the command takes as a situation, not a stack value
            } else {
                // A type without a sample fails the test, so a new kind of argument can't slip
                // through the sweep unnoticed.
                ADD_FAILURE() << s.name << ": no sample for " << type;
            }
        }
        if (!good.empty() && expectedFailure != 0) {
            h.ClearStack();
            std::vector<CommandArg> wrong = good;
            // An int is swapped for a string and anything else for an int, so the first argument
            // popped has the wrong type whatever the signature says.
            wrong[0] = std::holds_alternative<int>(good[0]) ? CommandArg(std::string("x")) : CommandArg(7);
            EXPECT_EQ(h.Call(s.id, wrong, argc).code, expectedFailure) << s.name << " with a wrong-typed argument";
        }
        h.ClearStack();
        qeltest::CommandCall call = h.Call(s.id, good, argc);
        EXPECT_EQ(call.code, 0) << s.name;
        EXPECT_EQ(call.heightAfter, call.heightBefore + qeltest::CellsOf(s.result)) << s.name;
    }
    // Guards against a signature table with few or no built entries, where the loop would pass
    // without testing much.
    EXPECT_GE(swept, 56);
    h.ClearStack();
}

}  // namespace
