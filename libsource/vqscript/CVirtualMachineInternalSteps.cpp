// The decoded steps of a code: single instructions run from their decoded
// operands, and (when fused) the marked sequences each in one step. Every
// step checks what the general loop would check and leaves to it, nothing
// changed, whenever a check fails, so that the general loop reports the
// error (or does the uncommon work) exactly as it would have.
#include <cstring>

#include "CQelString.h"
#include "CVirtualMachineCode.h"
#include "CVirtualMachineCmdImplementer.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"

namespace {

using Stack = CVirtualMachineStack;
using namespace vqcode;

// A cell whose copy or release involves no owned object (the stack's own
// test, kept inline in the steps).
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool Plain(uint8_t type) {
    return type != Stack::TYPE_STRING && static_cast<uint8_t>(type - Stack::TYPE_STRUCTURE_FIRST) >
                                             Stack::TYPE_STRUCTURE_LAST - Stack::TYPE_STRUCTURE_FIRST;
}



// Whether a cell lies in [0, top), top not negative (as the stack pointer
// never is): one unsigned comparison for the two bounds.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool Inside(int64_t cell, int64_t top) {
    return static_cast<uint64_t>(cell) < static_cast<uint64_t>(top);
}

// A fused step's sum, difference (op 21) or product (any other op) of two
// cells, both integers or both floats held as their bits.
inline uint32_t FusedArithmetic(uint8_t op, bool isFloat, uint32_t x, uint32_t y) {
    if (isFloat) {
        const float a = BitsFloat(x);
        const float b = BitsFloat(y);
        return FloatBits(op == 20 ? a + b : op == 21 ? a - b : a * b);
    }
    return op == 20 ? x + y : op == 21 ? x - y : x * y;
}


// The result of a folded operation and the cell it lands in: the stack
// pointer after the operation is at + 1.
struct Operated {
    uint32_t value;
    uint8_t type;
    int64_t at;
};

// Reads a folded step's operands (from the stack, or from the cells and
// constants its pushes would have pushed; kShape says which) and computes
// its operation. False, nothing changed, when a check the instructions one
// by one would make fails, or the pushes would need more room than the
// stack has.
template <int kShape, bool kLocal>
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool Operate(const CVirtualMachineIdioms::Step& step, const uint8_t* types, const uint64_t* values,
                    int64_t sp, int64_t base, int64_t total, Operated* out) {
    using Idioms = CVirtualMachineIdioms;
    constexpr bool kFirstOnStack = kShape <= Idioms::SHAPE_SK;
    const uint8_t flags = step.m_nFlags;
    uint8_t lt;
    uint8_t rt;
    uint32_t l;
    uint32_t r;
    if constexpr (kShape == Idioms::SHAPE_SS) {
        if (sp < 2) {
            return false;
        }
        lt = types[sp - 2];
        l = static_cast<uint32_t>(values[sp - 2]);
        rt = types[sp - 1];
        r = static_cast<uint32_t>(values[sp - 1]);
        out->at = sp - 2;
    } else if constexpr (kFirstOnStack) {
        if (sp < 1 || sp + 1 > total) {
            return false;
        }
        lt = types[sp - 1];
        l = static_cast<uint32_t>(values[sp - 1]);
        if constexpr (kShape == Idioms::SHAPE_SK) {
            rt = step.m_nSecondType;
            r = static_cast<uint32_t>(step.m_nSecond);
        } else {
            const int64_t from = ((!kLocal && (flags & Idioms::STEP_SECOND_FROM_BASE)) ? base : sp) + step.m_nSecond;
            if (!Inside(from, sp)) {
                return false;
            }
            rt = types[from];
            r = static_cast<uint32_t>(values[from]);
        }
        out->at = sp - 1;
    } else if constexpr (kShape == Idioms::SHAPE_PAIR) {
        const int64_t from = ((!kLocal && (flags & Idioms::STEP_FIRST_FROM_BASE)) ? base : sp) + step.m_nFirst;
        if (sp + 2 > total || from < 0 || from + 2 > sp) {
            return false;
        }
        lt = types[from];
        l = static_cast<uint32_t>(values[from]);
        rt = types[from + 1];
        r = static_cast<uint32_t>(values[from + 1]);
        out->at = sp;
    } else {
        if (sp + 2 > total) {
            return false;
        }
        if constexpr (kShape == Idioms::SHAPE_KC || kShape == Idioms::SHAPE_KK) {
            lt = step.m_nFirstType;
            l = static_cast<uint32_t>(step.m_nFirst);
        } else {
            const int64_t from = ((!kLocal && (flags & Idioms::STEP_FIRST_FROM_BASE)) ? base : sp) + step.m_nFirst;
            if (!Inside(from, sp)) {
                return false;
            }
            lt = types[from];
            l = static_cast<uint32_t>(values[from]);
        }
        if constexpr (kShape == Idioms::SHAPE_CK || kShape == Idioms::SHAPE_KK) {
            rt = step.m_nSecondType;
            r = static_cast<uint32_t>(step.m_nSecond);
        } else {
            // The second push may copy the first.
            const int64_t from =
                ((!kLocal && (flags & Idioms::STEP_SECOND_FROM_BASE)) ? base : sp + 1) + step.m_nSecond;
            if (!Inside(from, static_cast<int64_t>(sp) + 1)) {
                return false;
            }
            rt = from == sp ? lt : types[from];
            r = from == sp ? l : static_cast<uint32_t>(values[from]);
        }
        out->at = sp;
    }
    // The commonest operations first, on branches rather than the table.
    const uint8_t operation = step.m_nOperation;
    if (operation == Idioms::OP_ADD || operation == Idioms::OP_LT) {
        if (lt != Stack::TYPE_INT || rt != Stack::TYPE_INT) {
            return false;
        }
        out->value = operation == Idioms::OP_ADD ? l + r : (static_cast<int32_t>(l) < static_cast<int32_t>(r) ? 1u : 0u);
        out->type = Stack::TYPE_INT;
        return true;
    }
    const bool ints = lt == Stack::TYPE_INT && rt == Stack::TYPE_INT;
    const bool floats = lt == Stack::TYPE_FLOAT && rt == Stack::TYPE_FLOAT;
    const int32_t li = static_cast<int32_t>(l);
    const int32_t ri = static_cast<int32_t>(r);
    const float lf = BitsFloat(l);
    const float rf = BitsFloat(r);
    const uint32_t shift = r % 32;
    uint32_t value;
    uint8_t type = Stack::TYPE_INT;
    switch (step.m_nOperation) {
#define VM_INT_CASE(op_, expression_) \
    case Idioms::op_:                 \
        if (!ints) {                  \
            return false;             \
        }                             \
        value = (expression_);        \
        break;
#define VM_FLOAT_CASE(op_, expression_) \
    case Idioms::op_:                   \
        if (!floats) {                  \
            return false;               \
        }                               \
        value = (expression_);          \
        break;
        VM_INT_CASE(OP_ADD, l + r)
        VM_INT_CASE(OP_SUBTRACT, l - r)
        VM_INT_CASE(OP_MULTIPLY, l * r)
        VM_INT_CASE(OP_LOGICAL_AND, (l != 0 && r != 0) ? 1u : 0u)
        VM_INT_CASE(OP_LOGICAL_OR, (l != 0 || r != 0) ? 1u : 0u)
        VM_INT_CASE(OP_OR, l | r)
        VM_INT_CASE(OP_XOR, l ^ r)
        VM_INT_CASE(OP_AND, l & r)
        VM_INT_CASE(OP_SHIFT_LEFT, l << shift)
        VM_INT_CASE(OP_SHIFT_RIGHT_TO_ZERO, li >= 0 ? static_cast<uint32_t>(li >> shift) : 0u - ((0u - l) >> shift))
        VM_INT_CASE(OP_SHIFT_RIGHT, static_cast<uint32_t>(li >> shift))
        VM_INT_CASE(OP_GEQ, li >= ri ? 1u : 0u)
        VM_INT_CASE(OP_GT, li > ri ? 1u : 0u)
        VM_INT_CASE(OP_LT, li < ri ? 1u : 0u)
        VM_INT_CASE(OP_LEQ, li <= ri ? 1u : 0u)
        VM_FLOAT_CASE(OP_FLOAT_GEQ, lf >= rf ? 1u : 0u)
        VM_FLOAT_CASE(OP_FLOAT_GT, lf > rf ? 1u : 0u)
        VM_FLOAT_CASE(OP_FLOAT_LT, lf < rf ? 1u : 0u)
        VM_FLOAT_CASE(OP_FLOAT_LEQ, lf <= rf ? 1u : 0u)
#undef VM_INT_CASE
#undef VM_FLOAT_CASE
        case Idioms::OP_DIVIDE:
            if (!ints || ri == 0) {
                return false;
            }
            value = ri == -1 ? 0u - l : static_cast<uint32_t>(li / ri);
            break;
        case Idioms::OP_MODULO:
            if (!ints || ri == 0) {
                return false;
            }
            value = ri == -1 ? 0u : static_cast<uint32_t>(li % ri);
            break;
        case Idioms::OP_FLOAT_ADD:
        case Idioms::OP_FLOAT_SUBTRACT:
        case Idioms::OP_FLOAT_MULTIPLY:
        case Idioms::OP_FLOAT_DIVIDE: {
            const uint8_t op = step.m_nOperation;
            if (!floats || (op == Idioms::OP_FLOAT_DIVIDE && rf == 0.0f)) {
                return false;
            }
            value = FloatBits(op == Idioms::OP_FLOAT_ADD        ? lf + rf
                              : op == Idioms::OP_FLOAT_SUBTRACT ? lf - rf
                              : op == Idioms::OP_FLOAT_MULTIPLY ? lf * rf
                                                                : lf / rf);
            type = Stack::TYPE_FLOAT;
            break;
        }
        default:  // OP_EQUAL, OP_NOT_EQUAL
            if (!(rt == Stack::TYPE_INT || rt == Stack::TYPE_FLOAT || rt == Stack::TYPE_OBJECT) ||
                !Plain(lt)) {
                return false;
            }
            value = (step.m_nOperation == Idioms::OP_EQUAL) == (l == r) ? 1u : 0u;
            break;
    }
    out->value = value;
    out->type = type;
    return true;
}

// A text append in place: the cell's text grows by the bytes, its array
// doubling when full, up to what the longest text needs.
void AppendText(CQelString* text, size_t length, const char* bytes, size_t count) {
    const size_t needed = length + count + 1;
    if (text->m_pText == nullptr || text->m_nCapacity < needed) {
        constexpr size_t kLongest = CVirtualMachineStack::kMaxTextLength + 1;
        const size_t capacity = needed * 2 <= kLongest ? needed * 2 : (needed > kLongest ? needed : kLongest);
        char* grown = new char[capacity];
        std::memcpy(grown, text->CStr(), length);
        delete[] text->m_pText;
        text->m_pText = grown;
        text->m_nCapacity = static_cast<uint32_t>(capacity);
    }
    std::memcpy(text->m_pText + length, bytes, count);
    text->m_pText[length + count] = 0;
}

// A loop whose test (t) falls through into a sum (a) that is followed by a
// counter's step (c) jumping back to the test, entered with the stack pointer
// at sp where the test is about to run. Every check of the three steps
// depends on the stack pointer, which an iteration leaves as it was, and on
// cell types, which an iteration leaves as they are once the sum has stored
// its result; so the checks are made once and whole iterations then run on
// the values alone, changing what the steps one by one change. Returns -1
// when a check fails (nothing done), 0 before an iteration the budget cannot
// hold whole, 1 after a test that leaves the loop; with the count then.
struct LoopRun {
    int result;
    int count;
};

// Not inlined: its loop needs the registers to itself.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
LoopRun RunCountedLoop(const CVirtualMachineIdioms::Step& t, const CVirtualMachineIdioms::Step& a,
                       const CVirtualMachineIdioms::Step& c, uint8_t* types, uint64_t* values, int sp, int base,
                       int total, int count, int budget) {
    using Idioms = CVirtualMachineIdioms;
    auto cell = [&](uint8_t flags, uint8_t fromBase, int32_t offset, int top) -> int64_t {
        return static_cast<int64_t>((flags & fromBase) ? base : top) + offset;
    };
    if (sp + 2 > total || a.m_nMove != -1) {
        return {-1, count};
    }
    const int64_t tested = cell(t.m_nFlags, Idioms::STEP_FIRST_FROM_BASE, t.m_nFirst, sp);
    if (tested < 0 || tested >= sp || types[tested] != Stack::TYPE_INT) {
        return {-1, count};
    }
    const bool isFloat = (a.m_nFlags & Idioms::STEP_FLOAT) != 0;
    const uint8_t want = isFloat ? Stack::TYPE_FLOAT : Stack::TYPE_INT;
    const bool pair = (a.m_nFlags & Idioms::STEP_PAIR_COPY) != 0;
    const bool firstConstant = !pair && (a.m_nFlags & Idioms::STEP_FIRST_CONSTANT) != 0;
    const bool secondConstant = !pair && (a.m_nFlags & Idioms::STEP_SECOND_CONSTANT) != 0;
    const int64_t first = cell(a.m_nFlags, Idioms::STEP_FIRST_FROM_BASE, a.m_nFirst, sp);
    const int64_t second = cell(a.m_nFlags, Idioms::STEP_SECOND_FROM_BASE, a.m_nSecond, sp + 1);
    if (pair) {
        if (first < 0 || first + 2 > sp || types[first] != want || types[first + 1] != want) {
            return {-1, count};
        }
    } else {
        if (!firstConstant && (first < 0 || first >= sp || types[first] != want)) {
            return {-1, count};
        }
        // The second copy may read the first push, whose type is the sum's.
        if (!secondConstant && (second < 0 || second > sp || (second < sp && types[second] != want))) {
            return {-1, count};
        }
    }
    // The store: its cell already holds the sum's type, so no iteration
    // changes a type.
    const int64_t to = cell(a.m_nFlags, Idioms::STEP_STORE_TO_BASE, a.m_nStore, sp + 1);
    if (to < 0 || to > sp || (to < sp && types[to] != want)) {
        return {-1, count};
    }
    const int64_t stepped = cell(c.m_nFlags, Idioms::STEP_FIRST_FROM_BASE, c.m_nFirst, sp);
    if (stepped < 0 || stepped >= sp) {
        return {-1, count};
    }
    const bool stepsInt = types[stepped] == Stack::TYPE_INT;
    const int32_t limit = t.m_nSecond;
    const uint8_t compare = t.m_nOp;
    const bool leaveIfTrue = (t.m_nFlags & Idioms::STEP_JUMP_IF_ZERO) == 0;
    const uint8_t op = a.m_nOp;
    const uint32_t firstValue = static_cast<uint32_t>(a.m_nFirst);
    const uint32_t secondValue = static_cast<uint32_t>(a.m_nSecond);
    const int whole = t.m_nCount + a.m_nCount + c.m_nCount;
    int n = count;
    int result = 0;
    while (n <= budget - whole) {
        const int32_t l = static_cast<int32_t>(static_cast<uint32_t>(values[tested]));
        const bool value = compare == 13 ? l >= limit : compare == 14 ? l > limit : compare == 15 ? l < limit : l <= limit;
        if (value == leaveIfTrue) {
            n += t.m_nCount;
            result = 1;
            break;
        }
        uint32_t x;
        uint32_t y;
        if (pair) {
            x = static_cast<uint32_t>(values[first]);
            y = static_cast<uint32_t>(values[first + 1]);
        } else {
            x = firstConstant ? firstValue : static_cast<uint32_t>(values[first]);
            types[sp] = want;
            values[sp] = x;
            y = secondConstant ? secondValue : static_cast<uint32_t>(values[second]);
        }
        const uint32_t sum = FusedArithmetic(op, isFloat, x, y);
        types[sp] = want;
        values[sp] = sum;
        values[to] = sum;
        if (stepsInt) {
            const uint32_t v = static_cast<uint32_t>(values[stepped]);
            values[stepped] = c.m_nOp ? v + 1u : v - 1u;
        }
        n += whole;
    }
    return {result, n};
}

}  // namespace


int CVirtualMachineInternal::RunSteps(const CVirtualMachineIdioms::Table& table, StepState* state) {
    using Idioms = CVirtualMachineIdioms;
    Stack& s = m_cRunTimeStack;
    // The state lives in these locals while steps run; it goes back to
    // *state on the way out, which each step needing other work (a text
    // made or grown, cells released) takes. The one call made in here is an
    // engine command's, which leaving and coming back for would cost as
    // much as the command itself; the arrays are read again after it (a
    // command may grow them) and at each entry.
    uint8_t* types = s.m_pchStackTypes;
    uint64_t* values = s.m_pStackNodes;
    // The pointers are held wide, as the cells' indices are computed, and
    // the budget as what is left of it, so that a step's entry compares
    // its run with it straight.
    int64_t total = s.m_nTotalSize;
    int64_t base = state->base;
    int64_t sp = state->sp;
    int left = kInstructionBudget - state->count;
    // Where the steps stopped, set only on the way out: not held across
    // the steps, it leaves a register to the state.
    int pos;
    const Idioms::Step* next;
    const Idioms::Step* step = state->step;
    // The cell a copy reads or writes with the stack pointer at top.
    auto cell = [&](bool fromBase, int32_t offset, int64_t top) -> int64_t {
        return (fromBase ? base : top) + offset;
    };
    // Moves the stack pointer as instruction 27 does, then goes on as
    // VM_FALL_THROUGH; cells to release are released outside.
#define VM_MOVE_DOWN_AND_GO_ON(cells_)                                 \
    do {                                                              \
        const int64_t target_ = static_cast<int64_t>(sp) + (cells_);  \
        if (target_ >= 0 && target_ < sp) {                           \
            int64_t plain_ = target_;                                 \
            while (plain_ < sp && Plain(types[plain_])) {             \
                ++plain_;                                             \
            }                                                         \
            if (plain_ < sp) {                                        \
                state->target = target_;                              \
                goto requestMove;                                     \
            }                                                         \
            sp = target_;                                             \
        }                                                             \
        VM_FALL_THROUGH();                                            \
    } while (0)
    // Each step changes nothing before all its checks have passed, except
    // cells above the stack pointer, which nothing sees.
    // Each kind's code ends in its own jump to the next step's.
    static void* const kSteps[] = {
        &&noStep, &&compareJump, &&arithmetic, &&textAppend, &&storePop, &&stepJump, &&noStep, &&noStep,
        &&noStep, &&noStep, &&noStep, &&noStep, &&noStep, &&noStep, &&noStep, &&noStep,
        &&jumpTo, &&call, &&returnFrom, &&reserve, &&constant, &&pushCells, &&move, &&copyDown,
        &&intBinary, &&compare, &&floatArithmetic, &&equal, &&jumpZero, &&stepInPlace, &&unary, &&saveBase,
        &&restoreBase, &&command, &&storeState, &&objectConstant,
        &&operatePushSS, &&operatePushSC, &&operatePushSK, &&operatePushCC,
        &&operatePushCK, &&operatePushKC, &&operatePushKK, &&operatePushPAIR,
        &&operateStoreSS, &&operateStoreSC, &&operateStoreSK, &&operateStoreCC,
        &&operateStoreCK, &&operateStoreKC, &&operateStoreKK, &&operateStorePAIR,
        &&operateBranchSS, &&operateBranchSC, &&operateBranchSK, &&operateBranchCC,
        &&operateBranchCK, &&operateBranchKC, &&operateBranchKK, &&operateBranchPAIR,
        &&assign, &&branchCell, &&storePop,
        &&pushPairCC, &&pushPairCK, &&pushPairKC, &&pushPairKK, &&textConstant, &&join,
        &&vector, &&destruct,
    };
    static_assert(sizeof kSteps / sizeof kSteps[0] == Idioms::IDIOM_LAST + 1, "a label for every kind");
    // The folded kinds again, for steps with no cell relative to the base.
    static void* const kLocalSteps[] = {
        &&operatePushSSLocal, &&operatePushSCLocal, &&operatePushSKLocal, &&operatePushCCLocal,
        &&operatePushCKLocal, &&operatePushKCLocal, &&operatePushKKLocal, &&operatePushPAIRLocal,
        &&operateStoreSSLocal, &&operateStoreSCLocal, &&operateStoreSKLocal, &&operateStoreCCLocal,
        &&operateStoreCKLocal, &&operateStoreKCLocal, &&operateStoreKKLocal, &&operateStorePAIRLocal,
        &&operateBranchSSLocal, &&operateBranchSCLocal, &&operateBranchSKLocal, &&operateBranchCCLocal,
        &&operateBranchCKLocal, &&operateBranchKCLocal, &&operateBranchKKLocal, &&operateBranchPAIRLocal,
    };
    static_assert(sizeof kLocalSteps / sizeof kLocalSteps[0] == Idioms::IDIOM_ASSIGN - Idioms::IDIOM_OPERATE,
                  "a local label for every folded kind");
    if (!table.m_bThreaded) {
        for (const Idioms::Step& each : table.m_lSteps) {
            const bool folded = each.m_nKind >= Idioms::IDIOM_OPERATE && each.m_nKind < Idioms::IDIOM_ASSIGN;
            const bool local = (each.m_nFlags & (Idioms::STEP_FIRST_FROM_BASE | Idioms::STEP_SECOND_FROM_BASE |
                                                 Idioms::STEP_STORE_TO_BASE)) == 0 &&
                               (each.m_nFold & Idioms::FOLD_PREFIX_FROM_BASE) == 0;
            each.m_pHandler =
                folded && local ? kLocalSteps[each.m_nKind - Idioms::IDIOM_OPERATE] : kSteps[each.m_nKind];
        }
        table.m_bThreaded = true;
    }
// Enters the step to_ starting at at_ (no step: leave there), charging the
// budget for its whole straight run at once when the budget holds it (else
// the general loop counts the instructions one by one from at_).
#define VM_ENTER(to_, at_)                                        \
    do {                                                          \
        next = (to_);                                             \
        if (next == nullptr) {                                    \
            pos = (at_);                                          \
            goto leave;                                           \
        }                                                         \
        if (left < next->m_nRun) {                                \
            pos = (at_);                                          \
            step = next;                                          \
            goto leave;                                           \
        }                                                         \
        step = next;                                              \
        left -= step->m_nRun;                                     \
        goto* step->m_pHandler;                                   \
    } while (0)
// Goes on to the step after this one: inside the run already charged, or
// entering the next run.
#define VM_FALL_THROUGH()                               \
    do {                                                \
        if (step->m_nRun != step->m_nCount) {           \
            step = step->m_pNext;                       \
            goto* step->m_pHandler;                     \
        }                                               \
        VM_ENTER(step->m_pNext, step->m_nNext);         \
    } while (0)
// Goes on at the target or at the next step: a branch of its own for each
// way (not a select), so that the next step's loads need not wait for the
// test.
#define VM_BRANCH(taken_)              \
    do {                               \
        if (taken_) {                                     \
            VM_ENTER(step->m_pTarget, step->m_nTarget);   \
        }                                                 \
        VM_ENTER(step->m_pNext, step->m_nNext);           \
    } while (0)
    // The cells' checks rely on the stack pointer not being negative.
    if (sp < 0) {
        pos = state->pos;
        goto leave;
    }
    // Back from a call a step needed: on after it as it would have gone.
    if (state->resume) {
        VM_FALL_THROUGH();
    }
    VM_ENTER(state->next, state->pos);
    {
        {
        jumpTo:
                VM_ENTER(step->m_pTarget, step->m_nTarget);
        call:
                if (m_nInstructPtrLevel < 0 || m_nInstructPtrLevel >= kMaxCallDepth) {
                    goto leaveCharged;
                }
                m_pnRunTimeInstructPtr[m_nInstructPtrLevel++] = step->m_nNext;
                VM_ENTER(step->m_pTarget, step->m_nTarget);
        returnFrom:
                if (m_nInstructPtrLevel < 1 || m_nInstructPtrLevel > kMaxReturnAddresses) {
                    goto leaveCharged;
                }
                {
                    const int back = m_pnRunTimeInstructPtr[--m_nInstructPtrLevel];
                    const int32_t i = table.StepAt(back);
                    VM_ENTER(i >= 0 ? &table.m_lSteps[static_cast<size_t>(i)] : nullptr, back);
                }
        reserve:
        constant:
                if (sp >= total) {
                    goto leaveCharged;
                }
                types[sp] = step->m_nOp;
                values[sp] = static_cast<uint32_t>(step->m_nFirst);
                ++sp;
                VM_FALL_THROUGH();
        objectConstant: {
                if (sp >= total) {
                    goto leaveCharged;
                }
                const int level = m_nRecursionLevel;
                uint32_t object = Stack::kInvalidObjectId;
                if (step->m_nFirst == 0 && level >= 0 && level < kMaxFrames && m_bValidObjectRunScript[level] == 1) {
                    object = m_oidObjectRunScript[level];
                }
                types[sp] = Stack::TYPE_OBJECT;
                values[sp] = object;
                ++sp;
                VM_FALL_THROUGH();
            }
        pushCells: {
                const int64_t from = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                const int n = step->m_nSecond;
                if (from < 0 || from + n > sp || sp + n > total) {
                    goto leaveCharged;
                }
                if (n == 1) {
                    // The usual case, a local or an argument, without the loops.
                    if (!Plain(types[from])) {
                        goto requestCopy;
                    }
                    types[sp] = types[from];
                    values[sp] = values[from];
                    ++sp;
                    VM_FALL_THROUGH();
                }
                for (int i = 0; i < n; ++i) {
                    if (!Plain(types[from + i])) {
                        goto requestCopy;
                    }
                }
                for (int i = 0; i < n; ++i) {
                    types[sp + i] = types[from + i];
                    values[sp + i] = values[from + i];
                }
                sp += n;
                VM_FALL_THROUGH();
            }
        copyDown: {
                const int64_t to = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                const int n = step->m_nSecond;
                if (to < 0 || n > sp || to + n > sp) {
                    goto leaveCharged;
                }
                const int from = sp - n;
                if (n == 1) {
                    if (!Plain(types[from]) || !Plain(types[to])) {
                        goto requestCopy;
                    }
                    types[to] = types[from];
                    values[to] = values[from];
                    VM_FALL_THROUGH();
                }
                for (int i = 0; i < n; ++i) {
                    if (!Plain(types[from + i]) || !Plain(types[to + i])) {
                        goto requestCopy;
                    }
                }
                for (int i = 0; i < n; ++i) {
                    types[to + i] = types[from + i];
                    values[to + i] = values[from + i];
                }
                VM_FALL_THROUGH();
            }
        move:
                VM_MOVE_DOWN_AND_GO_ON(step->m_nMove);
        intBinary: {
                if (sp < 2 || types[sp - 1] != Stack::TYPE_INT || types[sp - 2] != Stack::TYPE_INT) {
                    goto leaveCharged;
                }
                const int32_t r = static_cast<int32_t>(static_cast<uint32_t>(values[sp - 1]));
                const int32_t l = static_cast<int32_t>(static_cast<uint32_t>(values[sp - 2]));
                const uint32_t ul = static_cast<uint32_t>(l);
                const uint32_t ur = static_cast<uint32_t>(r);
                const uint32_t shift = ur % 32;
                uint32_t value;
                switch (step->m_nOp) {
                    case 6: value = (l != 0 && r != 0); break;
                    case 7: value = (l != 0 || r != 0); break;
                    case 8: value = ul | ur; break;
                    case 9: value = ul ^ ur; break;
                    case 10: value = ul & ur; break;
                    case 17: value = ul << shift; break;
                    case 18: value = l >= 0 ? static_cast<uint32_t>(l >> shift) : 0u - ((0u - ul) >> shift); break;
                    case 19: value = static_cast<uint32_t>(l >> shift); break;
                    case 20: value = ul + ur; break;
                    case 21: value = ul - ur; break;
                    case 22: value = ul * ur; break;
                    case 23:
                        if (r == 0) {
                            goto leaveCharged;
                        }
                        value = r == -1 ? 0u - ul : static_cast<uint32_t>(l / r);
                        break;
                    default:  // 24
                        if (r == 0) {
                            goto leaveCharged;
                        }
                        value = r == -1 ? 0u : static_cast<uint32_t>(l % r);
                        break;
                }
                --sp;
                values[sp - 1] = value;
                VM_FALL_THROUGH();
            }
        compare: {
                const uint8_t want = (step->m_nFlags & Idioms::STEP_FLOAT) ? Stack::TYPE_FLOAT : Stack::TYPE_INT;
                if (sp < 2 || types[sp - 1] != want || types[sp - 2] != want) {
                    goto leaveCharged;
                }
                const uint32_t rb = static_cast<uint32_t>(values[sp - 1]);
                const uint32_t lb = static_cast<uint32_t>(values[sp - 2]);
                const uint8_t op = step->m_nOp;
                bool value;
                if (want == Stack::TYPE_INT) {
                    const int32_t l = static_cast<int32_t>(lb);
                    const int32_t r = static_cast<int32_t>(rb);
                    value = op == 13 ? l >= r : op == 14 ? l > r : op == 15 ? l < r : l <= r;
                } else {
                    const float l = BitsFloat(lb);
                    const float r = BitsFloat(rb);
                    value = op == 13 ? l >= r : op == 14 ? l > r : op == 15 ? l < r : l <= r;
                }
                --sp;
                types[sp - 1] = Stack::TYPE_INT;
                values[sp - 1] = value ? 1u : 0u;
                VM_FALL_THROUGH();
            }
        floatArithmetic: {
                if (sp < 2 || types[sp - 1] != Stack::TYPE_FLOAT || types[sp - 2] != Stack::TYPE_FLOAT) {
                    goto leaveCharged;
                }
                const float r = BitsFloat(static_cast<uint32_t>(values[sp - 1]));
                const float l = BitsFloat(static_cast<uint32_t>(values[sp - 2]));
                const uint8_t op = step->m_nOp;
                if (op == 23 && r == 0.0f) {
                    goto leaveCharged;
                }
                --sp;
                values[sp - 1] = FloatBits(op == 20 ? l + r : op == 21 ? l - r : op == 22 ? l * r : l / r);
                VM_FALL_THROUGH();
            }
        equal: {
                // Plain cells only: an int, float or object on top compares
                // its bits with a plain cell below.
                if (sp < 2) {
                    goto leaveCharged;
                }
                const uint8_t upper = types[sp - 1];
                const uint8_t lower = types[sp - 2];
                if (!(upper == Stack::TYPE_INT || upper == Stack::TYPE_FLOAT || upper == Stack::TYPE_OBJECT) ||
                    !Plain(lower)) {
                    goto leaveCharged;
                }
                const bool same = static_cast<uint32_t>(values[sp - 1]) == static_cast<uint32_t>(values[sp - 2]);
                --sp;
                types[sp - 1] = Stack::TYPE_INT;
                values[sp - 1] = (step->m_nOp == 11) == same ? 1u : 0u;
                VM_FALL_THROUGH();
            }
        jumpZero: {
                if (sp < 1 || types[sp - 1] != Stack::TYPE_INT) {
                    goto leaveCharged;
                }
                --sp;
                const bool zero = static_cast<uint32_t>(values[sp]) == 0;
                if (static_cast<uint8_t>(zero) == step->m_nBranchIfZero) {
                    VM_ENTER(step->m_pTarget, step->m_nTarget);
                }
                VM_FALL_THROUGH();
            }
        stepInPlace: {
                const int64_t at = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                if (!Inside(at, sp)) {
                    goto leaveCharged;
                }
                if (types[at] == Stack::TYPE_INT) {
                    const uint32_t v = static_cast<uint32_t>(values[at]);
                    values[at] = step->m_nOp ? v + 1u : v - 1u;
                }
                VM_FALL_THROUGH();
            }
        unary: {
                const uint8_t type = step->m_nFlags;
                if (sp < 1 || types[sp - 1] != type) {
                    goto leaveCharged;
                }
                const uint32_t v = static_cast<uint32_t>(values[sp - 1]);
                uint32_t value;
                if (step->m_nOp == 25) {
                    value = type == Stack::TYPE_FLOAT ? (v ^ 0x80000000u) : (0u - v);
                } else {
                    value = step->m_nOp == 26 ? ~v : (v == 0 ? 1u : 0u);
                }
                values[sp - 1] = value;
                VM_FALL_THROUGH();
            }
        saveBase:
                if (sp >= total) {
                    goto leaveCharged;
                }
                types[sp] = Stack::TYPE_INT;
                values[sp] = static_cast<uint32_t>(base);
                base = sp;
                ++sp;
                VM_FALL_THROUGH();
        restoreBase:
                if (sp < 1 || types[sp - 1] != Stack::TYPE_INT) {
                    goto leaveCharged;
                }
                --sp;
                base = static_cast<int32_t>(static_cast<uint32_t>(values[sp]));
                VM_FALL_THROUGH();
        storeState:
                m_nResumeInstructPtr = step->m_nFirst;
                m_nBaseStackSizeToSave = step->m_nSecond;
                m_nStackSizeToSave = step->m_nStore;
                VM_FALL_THROUGH();
        command: {
                if (m_pCmdImplementer == nullptr) {
                    goto leaveCharged;
                }
                // The command sees the machine as the general loop leaves
                // it: the stack in place and the budget with this
                // instruction counted (a command ends its run). A nested run
                // may replace the memo's tables, so nothing of the step is
                // read after the call, and the steps stop after a command
                // that built a table.
                s.m_nStackPointer = static_cast<int>(sp);
                s.m_nBasePointer = static_cast<int>(base);
                m_nInstructionsExecuted = kInstructionBudget - left;
                const int at = step->m_nPos;
                const int after = step->m_nNext;
                const Idioms::Step* const afterStep = step->m_pNext;
                const int built = m_cIdioms.TablesBuilt();
                const int returned = m_pCmdImplementer->ExecuteCommand(step->m_nFirst, step->m_nSecond);
                // The command may have grown the stack.
                types = s.m_pchStackTypes;
                values = s.m_pStackNodes;
                total = s.m_nTotalSize;
                sp = s.m_nStackPointer;
                base = s.m_nBasePointer;
                left = kInstructionBudget - m_nInstructionsExecuted;
                if (returned < 0) {
                    state->failed = returned;
                    pos = at;
                    goto leave;
                }
                if ((state->memo && m_cIdioms.TablesBuilt() != built) || sp < 0) {
                    pos = after;
                    goto leave;
                }
                VM_ENTER(afterStep, after);
            }
        compareJump: {
                const int64_t from = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                if (sp + 2 > total || !Inside(from, sp) || types[from] != Stack::TYPE_INT) {
                    goto leaveCharged;
                }
                const int32_t l = static_cast<int32_t>(static_cast<uint32_t>(values[from]));
                const int32_t r = step->m_nSecond;
                const uint8_t compare = step->m_nOp;
                const bool value = compare == 13 ? l >= r : compare == 14 ? l > r : compare == 15 ? l < r : l <= r;
                const bool taken = static_cast<uint8_t>(value) != step->m_nBranchIfZero;
                VM_BRANCH(taken);
            }
        arithmetic: {
                if (sp + 2 > total) {
                    goto leaveCharged;
                }
                // Float steps work on the cells' bits as the int ones do.
                const bool isFloat = (step->m_nFlags & Idioms::STEP_FLOAT) != 0;
                const uint8_t want = isFloat ? Stack::TYPE_FLOAT : Stack::TYPE_INT;
                uint32_t l;
                uint32_t r;
                if (step->m_nFlags & Idioms::STEP_PAIR_COPY) {
                    const int64_t from = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                    if (from < 0 || from + 2 > sp || types[from] != want || types[from + 1] != want) {
                        goto leaveCharged;
                    }
                    l = static_cast<uint32_t>(values[from]);
                    r = static_cast<uint32_t>(values[from + 1]);
                } else {
                    if (step->m_nFlags & Idioms::STEP_FIRST_CONSTANT) {
                        l = static_cast<uint32_t>(step->m_nFirst);
                    } else {
                        const int64_t from = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                        if (!Inside(from, sp) || types[from] != want) {
                            goto leaveCharged;
                        }
                        l = static_cast<uint32_t>(values[from]);
                    }
                    // The second copy may read the first push.
                    types[sp] = want;
                    values[sp] = l;
                    if (step->m_nFlags & Idioms::STEP_SECOND_CONSTANT) {
                        r = static_cast<uint32_t>(step->m_nSecond);
                    } else {
                        const int64_t from = cell(step->m_nFlags & Idioms::STEP_SECOND_FROM_BASE, step->m_nSecond, sp + 1);
                        if (from < 0 || from > sp || types[from] != want) {
                            goto leaveCharged;
                        }
                        r = static_cast<uint32_t>(values[from]);
                    }
                }
                const uint8_t op = step->m_nOp;
                const uint32_t result = FusedArithmetic(op, isFloat, l, r);
                types[sp] = want;
                values[sp] = result;
                const int64_t to = cell(step->m_nFlags & Idioms::STEP_STORE_TO_BASE, step->m_nStore, sp + 1);
                if (to < 0 || to > sp || !Plain(types[to])) {
                    goto leaveCharged;
                }
                types[to] = want;
                values[to] = result;
                ++sp;
                VM_MOVE_DOWN_AND_GO_ON(step->m_nMove);
            }
        textAppend: {
                const int64_t from = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                if (sp + 2 > total || s.m_pVMachine == nullptr || !Inside(from, sp) ||
                    types[from] != Stack::TYPE_STRING ||
                    cell(step->m_nFlags & Idioms::STEP_STORE_TO_BASE, step->m_nStore, sp + 1) != from) {
                    goto leaveCharged;
                }
                // The text is made or grown outside; its budget is checked
                // there.
                state->target = from;
                state->request = kStepText;
                goto request;
            }
        storePop: {
                const int64_t to = cell(step->m_nFlags & Idioms::STEP_STORE_TO_BASE, step->m_nStore, sp);
                if (sp < 1 || to < 0 || to + 1 > sp || !Plain(types[sp - 1]) ||
                    !Plain(types[to])) {
                    // A text stored into a cell below it and then taken off
                    // the stack moves there instead of being copied.
                    if (sp >= 1 && to >= 0 && to + 1 < sp && types[sp - 1] == Stack::TYPE_STRING &&
                        (Plain(types[to]) || types[to] == Stack::TYPE_STRING) && step->m_nMove < 0 &&
                        sp + step->m_nMove >= 0) {
                        state->target = to;
                        goto requestMoveText;
                    }
                    goto leaveCharged;
                }
                types[to] = types[sp - 1];
                values[to] = values[sp - 1];
                VM_MOVE_DOWN_AND_GO_ON(step->m_nMove);
            }
#define VM_OPERATE_HANDLERS(shape_, suffix_, local_)                                                        \
    operatePush##shape_##suffix_ : {                                                                        \
        Operated o;                                                                                         \
        if (!Operate<Idioms::SHAPE_##shape_, local_>(*step, types, values, sp, base, total, &o)) {          \
            goto leaveCharged;                                                                              \
        }                                                                                                   \
        types[o.at] = o.type;                                                                               \
        values[o.at] = o.value;                                                                             \
        sp = o.at + 1;                                                                                      \
        VM_FALL_THROUGH();                                                                                  \
    }                                                                                                       \
    operateStore##shape_##suffix_ : {                                                                       \
        Operated o;                                                                                         \
        if (!Operate<Idioms::SHAPE_##shape_, local_>(*step, types, values, sp, base, total, &o)) {          \
            goto leaveCharged;                                                                              \
        }                                                                                                   \
        const int64_t top = o.at + 1;                                                                       \
        const bool toBase = !(local_) && (step->m_nFlags & Idioms::STEP_STORE_TO_BASE) != 0;                \
        const int64_t to = cell(toBase, step->m_nStore, top);                                               \
        /* The cell the result lands in holds it already when it is the one copied to;                      \
           a cell of the result's type is plain. */                                                         \
        if (!Inside(to, top) || (to != o.at && types[to] != o.type && !Plain(types[to]))) {                 \
            goto leaveCharged;                                                                              \
        }                                                                                                   \
        types[o.at] = o.type;                                                                               \
        values[o.at] = o.value;                                                                             \
        types[to] = o.type;                                                                                 \
        values[to] = o.value;                                                                               \
        /* A move down one cell takes off the result, a plain cell. */                                      \
        if (step->m_nMove == -1) {                                                                          \
            sp = o.at;                                                                                      \
        } else {                                                                                            \
            sp = top;                                                                                       \
            VM_MOVE_DOWN_AND_GO_ON(step->m_nMove);                                                          \
        }                                                                                                   \
        VM_FALL_THROUGH();                                                                                  \
    }                                                                                                       \
    operateBranch##shape_##suffix_ : {                                                                      \
        int64_t stepped = -1;                                                                               \
        const int8_t delta = step->m_nPrefixDelta;                                                          \
        if (delta != 0) {                                                                                   \
            const bool stepBase = !(local_) && (step->m_nFold & Idioms::FOLD_PREFIX_FROM_BASE) != 0;        \
            stepped = cell(stepBase, step->m_nPrefix, sp);                                                  \
            if (!Inside(stepped, sp)) {                                                                     \
                goto leaveCharged;                                                                          \
            }                                                                                               \
            if (types[stepped] == Stack::TYPE_INT) {                                                        \
                const uint32_t v = static_cast<uint32_t>(values[stepped]);                                  \
                values[stepped] = v + static_cast<uint32_t>(delta);                                         \
            } else {                                                                                        \
                stepped = -1;                                                                               \
            }                                                                                               \
        }                                                                                                   \
        Operated o;                                                                                         \
        if (!Operate<Idioms::SHAPE_##shape_, local_>(*step, types, values, sp, base, total, &o)) {          \
            /* The increment is taken back: the general loop makes it again. */                             \
            if (stepped >= 0) {                                                                             \
                const uint32_t v = static_cast<uint32_t>(values[stepped]);                                  \
                values[stepped] = v - static_cast<uint32_t>(delta);                                         \
            }                                                                                               \
            goto leaveCharged;                                                                              \
        }                                                                                                   \
        /* The jump pops the result. */                                                                     \
        sp = o.at;                                                                                          \
        VM_BRANCH(static_cast<uint8_t>(o.value == 0) == step->m_nBranchIfZero);                             \
    }
        // Each twice: for any cells, and for steps whose cells all lie
        // relative to the stack pointer (the locals a compiler addresses),
        // which need no choice of frame.
        VM_OPERATE_HANDLERS(SS, , false)
        VM_OPERATE_HANDLERS(SS, Local, true)
        VM_OPERATE_HANDLERS(SC, , false)
        VM_OPERATE_HANDLERS(SC, Local, true)
        VM_OPERATE_HANDLERS(SK, , false)
        VM_OPERATE_HANDLERS(SK, Local, true)
        VM_OPERATE_HANDLERS(CC, , false)
        VM_OPERATE_HANDLERS(CC, Local, true)
        VM_OPERATE_HANDLERS(CK, , false)
        VM_OPERATE_HANDLERS(CK, Local, true)
        VM_OPERATE_HANDLERS(KC, , false)
        VM_OPERATE_HANDLERS(KC, Local, true)
        VM_OPERATE_HANDLERS(KK, , false)
        VM_OPERATE_HANDLERS(KK, Local, true)
        VM_OPERATE_HANDLERS(PAIR, , false)
        VM_OPERATE_HANDLERS(PAIR, Local, true)
#undef VM_OPERATE_HANDLERS
#define VM_PUSH_PAIR_HANDLER(shape_, firstConstant_, secondConstant_)                     \
    pushPair##shape_ : {                                                                  \
        if (sp + 2 > total) {                                                             \
            goto leaveCharged;                                                            \
        }                                                                                 \
        uint8_t firstType;                                                                \
        uint64_t firstValue;                                                              \
        if (firstConstant_) {                                                             \
            firstType = step->m_nOp;                                                      \
            firstValue = static_cast<uint32_t>(step->m_nFirst);                          \
        } else {                                                                          \
            const int64_t from = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp); \
            if (!Inside(from, sp) || !Plain(types[from])) {                          \
                goto leaveCharged;                                                        \
            }                                                                             \
            firstType = types[from];                                                      \
            firstValue = values[from];                                                    \
        }                                                                                 \
        uint8_t secondType;                                                               \
        uint64_t secondValue;                                                             \
        if (secondConstant_) {                                                            \
            secondType = static_cast<uint8_t>(step->m_nStore);                            \
            secondValue = static_cast<uint32_t>(step->m_nSecond);                        \
        } else {                                                                          \
            /* The second push may copy the first. */                                     \
            const int64_t from = cell(step->m_nFlags & Idioms::STEP_SECOND_FROM_BASE, step->m_nSecond, sp + 1); \
            if (from < 0 || from > sp) {                                                  \
                goto leaveCharged;                                                        \
            }                                                                             \
            secondType = from == sp ? firstType : types[from];                            \
            secondValue = from == sp ? firstValue : values[from];                         \
            if (!Plain(secondType)) {                                                     \
                goto leaveCharged;                                                        \
            }                                                                             \
        }                                                                                 \
        types[sp] = firstType;                                                            \
        values[sp] = firstValue;                                                          \
        types[sp + 1] = secondType;                                                       \
        values[sp + 1] = secondValue;                                                     \
        sp += 2;                                                                          \
        VM_FALL_THROUGH();                                                                \
    }
        VM_PUSH_PAIR_HANDLER(CC, false, false)
        VM_PUSH_PAIR_HANDLER(CK, false, true)
        VM_PUSH_PAIR_HANDLER(KC, true, false)
        VM_PUSH_PAIR_HANDLER(KK, true, true)
#undef VM_PUSH_PAIR_HANDLER
        textConstant:
                // Made outside.
                if (sp >= total) {
                    goto leaveCharged;
                }
                state->request = kStepTextConstant;
                goto request;
        join:
                // Two texts, joined outside.
                if (sp < 2 || types[sp - 1] != Stack::TYPE_STRING || types[sp - 2] != Stack::TYPE_STRING) {
                    goto leaveCharged;
                }
                state->request = kStepJoin;
                goto request;
        vector: {
                // As the general loop: popped, then computed; an operation
                // the types do not have pops its operands and pushes
                // nothing.
                const uint8_t kind = static_cast<uint8_t>(step->m_nOp - 20);
                const bool pair = step->m_nFlags == 0x3A;
                const int operands = pair ? 6 : 4;
                if (sp < operands) {
                    goto leaveCharged;
                }
                for (int i = sp - operands; i < sp; ++i) {
                    if (types[i] != Stack::TYPE_FLOAT) {
                        goto leaveCharged;
                    }
                }
                const int low = sp - operands;
                if (pair) {
                    if (kind >= 2) {
                        sp = low;
                        VM_FALL_THROUGH();
                    }
                    for (int i = 0; i < 3; ++i) {
                        const float a = BitsFloat(static_cast<uint32_t>(values[low + i]));
                        const float b = BitsFloat(static_cast<uint32_t>(values[low + 3 + i]));
                        values[low + i] = FloatBits(kind == 0 ? a + b : a - b);
                    }
                    sp = low + 3;
                    VM_FALL_THROUGH();
                }
                if (kind < 2) {
                    sp = low;
                    VM_FALL_THROUGH();
                }
                // The vector below the float, or the float below the vector.
                const bool vectorFirst = step->m_nFlags == 0x3B;
                const int at = vectorFirst ? low : low + 1;
                float f = BitsFloat(static_cast<uint32_t>(values[vectorFirst ? low + 3 : low]));
                if (kind == 3) {
                    if (f == 0.0f) {
                        goto leaveCharged;
                    }
                    f = 1.0f / f;
                }
                float v[3];
                for (int i = 0; i < 3; ++i) {
                    v[i] = BitsFloat(static_cast<uint32_t>(values[at + i]));
                }
                for (int i = 0; i < 3; ++i) {
                    types[low + i] = Stack::TYPE_FLOAT;
                    values[low + i] = FloatBits(v[i] * f);
                }
                sp = low + 3;
                VM_FALL_THROUGH();
            }
        destruct: {
                // Plain cells only; the kept cells move down over the
                // skipped ones, the rest go.
                const int all = step->m_nFirst;
                const int skip = step->m_nSecond;
                const int keep = step->m_nStore;
                if (all < 0 || skip < 0 || keep < 0 || all > sp || skip + keep > all ||
                    (keep > 0 && skip > 0 && s.m_pVMachine == nullptr)) {
                    goto leaveCharged;
                }
                for (int i = sp - all; i < sp; ++i) {
                    if (!Plain(types[i])) {
                        goto leaveCharged;
                    }
                }
                const int top = sp - all + keep + skip;
                if (skip > 0) {
                    for (int i = 0; i < keep; ++i) {
                        types[top - keep - skip + i] = types[top - keep + i];
                        values[top - keep - skip + i] = values[top - keep + i];
                    }
                }
                sp = top - skip;
                VM_FALL_THROUGH();
            }
        assign: {
                if (sp >= total) {
                    goto leaveCharged;
                }
                uint8_t type;
                uint64_t value;
                if (step->m_nFlags & Idioms::STEP_FIRST_CONSTANT) {
                    type = (step->m_nFold & Idioms::FOLD_FIRST_FLOAT) ? Stack::TYPE_FLOAT : Stack::TYPE_INT;
                    value = static_cast<uint32_t>(step->m_nFirst);
                } else {
                    const int64_t from = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                    if (!Inside(from, sp) || !Plain(types[from])) {
                        goto leaveCharged;
                    }
                    type = types[from];
                    value = values[from];
                }
                const int top = sp + 1;
                const int64_t to = cell(step->m_nFlags & Idioms::STEP_STORE_TO_BASE, step->m_nStore, top);
                if (!Inside(to, top) || (to != sp && !Plain(types[to]))) {
                    goto leaveCharged;
                }
                types[sp] = type;
                values[sp] = value;
                types[to] = type;
                values[to] = value;
                sp = top;
                VM_MOVE_DOWN_AND_GO_ON(step->m_nMove);
            }
        branchCell: {
                const int64_t from = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                if (sp >= total || !Inside(from, sp) || types[from] != Stack::TYPE_INT) {
                    goto leaveCharged;
                }
                const bool zero = static_cast<uint32_t>(values[from]) == 0;
                const bool taken = static_cast<uint8_t>(zero) == step->m_nBranchIfZero;
                VM_BRANCH(taken);
            }
        stepJump: {
                const int64_t at = cell(step->m_nFlags & Idioms::STEP_FIRST_FROM_BASE, step->m_nFirst, sp);
                if (!Inside(at, sp)) {
                    goto leaveCharged;
                }
                if (types[at] == Stack::TYPE_INT) {
                    const uint32_t v = static_cast<uint32_t>(values[at]);
                    values[at] = step->m_nOp ? v + 1u : v - 1u;
                }
                // Back at a test that falls through into a sum that leads
                // here: the loop runs whole iterations at once.
                const Idioms::Step* const back = step->m_pTarget;
                if (back != nullptr && back->m_nKind == Idioms::IDIOM_COMPARE_JUMP) {
                    const Idioms::Step& test = *back;
                    if (test.m_pNext != nullptr && test.m_pNext->m_nKind == Idioms::IDIOM_ARITHMETIC &&
                        test.m_pNext->m_pNext == step) {
                        // Run outside, where its own loop has the registers.
                        state->request = kStepCountedLoop;
                        state->pos = step->m_nTarget;
                        state->next = back;
                        goto request;
                    }
                }
                VM_ENTER(back, step->m_nTarget);
            }
        }
    }
#undef VM_BRANCH
#undef VM_FALL_THROUGH
#undef VM_ENTER
#undef VM_MOVE_DOWN_AND_GO_ON
noStep:
    // Kinds no table holds.
    pos = step->m_nPos;
    goto leave;
leaveCharged:
    // The step did not run: neither it nor the rest of its run counts.
    left += step->m_nRun;
    pos = step->m_nPos;
leave:
    state->request = kStepLeave;
    state->pos = pos;
request:
    // A request's position is set by the caller as it goes on (the
    // counted loop's, by its step).
    state->sp = static_cast<int>(sp);
    state->base = static_cast<int>(base);
    state->count = kInstructionBudget - left;
    state->step = step;
    return state->request;
requestMove:
    state->request = kStepMove;
    goto request;
requestMoveText:
    state->request = kStepMoveText;
    goto request;
requestCopy:
    // Strings or structures to copy: the checks of the instruction have
    // passed.
    state->request = kStepCopy;
    goto request;
}

namespace {

bool TextIsEmpty(const CQelString* text) {
    return text == nullptr || text->m_pText == nullptr || text->m_pText[0] == 0;
}

// The bytes of text that copying the string cells among n cells from from
// charges; false when a copy would refuse one.
bool CopiedText(const CVirtualMachineStack& s, int from, int n, size_t* charged) {
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        if (s.GetType(from + i) == CVirtualMachineStack::TYPE_STRING) {
            const CQelString* text = s.GetString(from + i);
            const size_t length = text != nullptr ? std::strlen(text->CStr()) : 0;
            if (length > CVirtualMachineStack::kMaxTextLength) {
                return false;
            }
            total += length;
        }
    }
    *charged = total;
    return total <= s.m_nTextLeft;
}

}  // namespace

int CVirtualMachineInternal::RunStepOutside(const CVirtualMachineIdioms::Step& step, int request, StepState* state,
                                            const uint8_t* code) {
    using Idioms = CVirtualMachineIdioms;
    Stack& s = m_cRunTimeStack;
    const bool fromBase = (step.m_nFlags & Idioms::STEP_FIRST_FROM_BASE) != 0;
    if (request == kStepCopy) {
        // As the general loop copies, once nothing can refuse a copy.
        const int n = step.m_nSecond;
        const int sp = state->sp;
        const int64_t at = static_cast<int64_t>(fromBase ? state->base : sp) + step.m_nFirst;
        size_t charged = 0;
        if (s.m_pVMachine == nullptr) {
            return 0;
        }
        s.m_nStackPointer = sp;
        if (step.m_nKind == Idioms::IDIOM_PUSH_CELLS) {
            const int from = static_cast<int>(at);
            if (!CopiedText(s, from, n, &charged)) {
                return 0;
            }
            for (int i = 0; i < n; ++i) {
                if (!Stack::IsPlainType(s.GetType(from + i))) {
                    s.AssignLocationToLocation(from + i, s.m_nStackPointer);
                } else {
                    s.PushValue(s.GetType(from + i), s.GetValue(from + i));
                }
            }
        } else {
            const int to = static_cast<int>(at);
            const int from = sp - n;
            // Overlapping cells would be copied from cells already copied to.
            if ((to != from && to < from + n && from < to + n) || !CopiedText(s, from, n, &charged)) {
                return 0;
            }
            for (int i = 0; i < n; ++i) {
                if (Stack::IsPlainType(s.GetType(from + i)) && Stack::IsPlainType(s.GetType(to + i))) {
                    s.m_pchStackTypes[to + i] = s.GetType(from + i);
                    s.m_pStackNodes[to + i] = s.GetValue(from + i);
                } else {
                    s.AssignLocationToLocation(from + i, to + i);
                }
            }
        }
        state->sp = s.m_nStackPointer;
        return 1;
    }
    if (request == kStepTextConstant) {
        const int length = step.m_nSecond;
        if (length > 0 && (static_cast<size_t>(length) > Stack::kMaxTextLength ||
                           static_cast<size_t>(length) > s.m_nTextLeft)) {
            return 0;
        }
        CQelString* text = nullptr;
        if (length > 0) {
            s.ChargeText(static_cast<size_t>(length));
            const char* bytes = reinterpret_cast<const char*>(code + step.m_nTarget);
            const void* zero = std::memchr(bytes, 0, static_cast<size_t>(length));
            const size_t used =
                zero != nullptr ? size_t(static_cast<const char*>(zero) - bytes) : size_t(length);
            text = used > 0 ? Stack::NewText(bytes, used) : new CQelString();
        }
        s.m_nStackPointer = state->sp;
        s.PushValue(Stack::TYPE_STRING, Stack::FromPointer(text));
        state->sp = s.m_nStackPointer;
        return 1;
    }
    if (request == kStepJoin) {
        // The right text appended to the left one in place, charged as the
        // join of the two.
        const int top = state->sp - 2;
        CQelString* left = s.GetString(top);
        CQelString* right = s.GetString(top + 1);
        if (!TextIsEmpty(right)) {
            const size_t had = left != nullptr ? std::strlen(left->CStr()) : 0;
            const size_t added = std::strlen(right->m_pText);
            if (had + added > Stack::kMaxTextLength || had + added > s.m_nTextLeft) {
                return 0;
            }
            s.ChargeText(had + added);
            if (left == nullptr) {
                s.SetValue(top, Stack::FromPointer(right));
                right = nullptr;
            } else {
                AppendText(left, had, right->m_pText, added);
            }
        }
        delete right;
        state->sp = top + 1;
        return 1;
    }
    if (request == kStepMoveText) {
        // As the copy down and the move would leave it, charged as the copy,
        // the text itself taken over by the cell it is stored in.
        const int top = state->sp - 1;
        const int to = static_cast<int>(state->target);
        const CQelString* text = s.GetString(top);
        if (s.m_pVMachine == nullptr || !s.ChargeText(text != nullptr ? std::strlen(text->CStr()) : 0)) {
            return 0;
        }
        s.m_nStackPointer = state->sp;
        // The cell stored into holds a plain value or a text.
        if (s.m_pchStackTypes[to] == Stack::TYPE_STRING) {
            delete s.GetString(to);
        }
        s.m_pStackNodes[to] = s.m_pStackNodes[top];
        s.m_pchStackTypes[to] = Stack::TYPE_STRING;
        s.m_pStackNodes[top] = 0;
        s.m_pchStackTypes[top] = Stack::TYPE_INT;
        const int target = state->sp + step.m_nMove;
        s.SetStackPointer(target);
        state->sp = target;
        return 1;
    }
    if (request == kStepMove) {
        // Cells that own strings or structures are released.
        s.m_nStackPointer = state->sp;
        s.SetStackPointer(static_cast<int>(state->target));
        state->sp = static_cast<int>(state->target);
        return 1;
    }
    // kStepText
    const int from = static_cast<int>(state->target);
    const int length = step.m_nSecond;
    CQelString* text = s.GetString(from);
    const size_t had = text != nullptr ? std::strlen(text->CStr()) : 0;
    const size_t joined = had + static_cast<size_t>(length);
    // The copy, the constant, the join and the copy back each charge the
    // run's text budget.
    if (joined > Stack::kMaxTextLength || 3 * joined > s.m_nTextLeft) {
        return 0;
    }
    s.m_nTextLeft -= 3 * joined;
    const char* bytes = reinterpret_cast<const char*>(code + step.m_nTarget);
    if (text == nullptr) {
        s.SetValue(from, Stack::FromPointer(new CQelString(bytes, length)));
    } else {
        AppendText(text, had, bytes, static_cast<size_t>(length));
    }
    return 1;
}

__attribute__((always_inline)) inline int CVirtualMachineInternal::StepsFrom(const CVirtualMachineIdioms::Table& table,
                                                                          int* position, const uint8_t* code,
                                                                          int* executed, bool memo) {
    using Idioms = CVirtualMachineIdioms;
    Stack& s = m_cRunTimeStack;
    StepState state;
    state.sp = s.m_nStackPointer;
    state.base = s.m_nBasePointer;
    state.count = *executed;
    state.pos = *position;
    const int32_t first = table.StepAt(state.pos);
    state.next = first >= 0 ? &table.m_lSteps[static_cast<size_t>(first)] : nullptr;
    int result = 0;
    state.resume = false;
    state.memo = memo;
    state.failed = 0;
    for (;;) {
        const int request = RunSteps(table, &state);
        state.resume = false;
        if (request == kStepLeave) {
            result = state.failed;
            break;
        }
        const Idioms::Step& step = *state.step;
        if (request == kStepCountedLoop) {
            // Whole iterations of the loop the step jumps back into, then on
            // at the test (or after the loop) as the steps would go.
            const Idioms::Step& test = *state.next;
            const LoopRun run = RunCountedLoop(test, *test.m_pNext, step, s.m_pchStackTypes, s.m_pStackNodes, state.sp,
                                               state.base, s.m_nTotalSize, state.count, kInstructionBudget);
            state.count = run.count;
            if (run.result == 1) {
                state.pos = test.m_nTarget;
                state.next = test.m_pTarget;
            }
            continue;
        }
        if (!RunStepOutside(step, request, &state, code)) {
            // The step does not run: neither it nor the rest of its run
            // counts, and the general loop takes it.
            state.count -= step.m_nRun;
            state.pos = step.m_nPos;
            break;
        }
        state.resume = true;
    }
    s.m_nStackPointer = state.sp;
    s.m_nBasePointer = state.base;
    *executed = state.count;
    *position = state.pos;
    return result;
}

int CVirtualMachineInternal::RunIdioms(const CVirtualMachineIdioms::Table& table, int* position, const uint8_t* code,
                                       int* executed, bool memo) {
    return StepsFrom(table, position, code, executed, memo);
}

int CVirtualMachineInternal::ExecuteCode(int* position, const CVirtualMachinePrepared& prepared) {
    const CVirtualMachineIdioms::Table* table = m_bRunSteps ? prepared.GetTable(m_bRunIdioms != 0) : nullptr;
    if (table == nullptr || *position == -1) {
        return Execute(position, prepared.Code(), prepared.Size(), table, false, false);
    }
    // The steps first, as the loop would run them: code that they take to
    // its end (most short scripts) or to a failed command never enters it.
    int executed = m_nInstructionsExecuted;
    const int failed = StepsFrom(*table, position, prepared.Code(), &executed, false);
    m_nInstructionsExecuted = executed;
    if (failed < 0 || *position == -1) {
        return failed;
    }
    return Execute(position, prepared.Code(), prepared.Size(), table, false, true);
}
