// The decode-and-dispatch loop of the script machine.
#include <cstring>

#include "CQelString.h"
#include "CVirtualMachineCode.h"
#include "CVirtualMachineCmdImplementer.h"
#include "CVirtualMachineInternal.h"
#include "CVirtualMachineStack.h"

namespace {

using Stack = CVirtualMachineStack;
using namespace vqcode;

// Type bytes of instructions with two operands. The first named type is the left operand, pushed
// first; the second is the right one, on top of the stack. So kTypeIntFloat finds a float on top
// and an int below it.
enum : uint8_t {
    kTypeIntInt = 0x20,
    kTypeFloatFloat = 0x21,
    kTypeObjectObject = 0x22,
    kTypeStringString = 0x23,
    kTypeStructStruct = 0x24,
    kTypeIntFloat = 0x25,
    kTypeFloatInt = 0x26,
    kTypeStructPairFirst = 0x30,
    kTypeStructPairLast = 0x39,
    kTypeVectorVector = 0x3A,
    kTypeVectorFloat = 0x3B,
    kTypeFloatVector = 0x3C,
};

// Length of each opcode's instruction; 0 for the invalid ones. Constants
// and structure equalities are sized by their type byte.
constexpr uint8_t kLength[45] = {
    0, 8, 2, 8, 6, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 6, 2, 6, 6, 6, 2, 8, 2, 6, 6, 6, 8, 8, 6, 6, 2, 2, 10,
};






// Takes the top cell only when its type matches exactly; otherwise the stack stays as it was. The
// pointer is lowered directly rather than through SetStackPointer, which would release the cell: a
// popped string still lives and belongs to whoever popped it.
inline bool PopType(Stack& s, uint8_t type, uint64_t* value) {
    const int top = s.m_nStackPointer - 1;
    if (top < 0 || s.m_pchStackTypes[top] != type) {
        return false;
    }
    *value = s.m_pStackNodes[top];
    s.m_nStackPointer = top;
    return true;
}

inline bool PopInt(Stack& s, int32_t* value) {
    uint64_t v;
    if (!PopType(s, Stack::TYPE_INT, &v)) {
        return false;
    }
    *value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

inline bool PopFloat(Stack& s, float* value) {
    uint64_t v;
    if (!PopType(s, Stack::TYPE_FLOAT, &v)) {
        return false;
    }
    *value = BitsFloat(static_cast<uint32_t>(v));
    return true;
}

// Pops a vector: z first, then y, then x.
inline bool PopVector(Stack& s, float v[3]) {
    return PopFloat(s, &v[2]) && PopFloat(s, &v[1]) && PopFloat(s, &v[0]);
}

// The cast through uint32_t keeps a negative value from being sign-extended over the 64-bit cell:
// -1 is stored as 0x00000000FFFFFFFF.
inline bool PushInt(Stack& s, int32_t value) {
    return s.PushValue(Stack::TYPE_INT, static_cast<uint32_t>(value)) != 0;
}

inline bool PushFloat(Stack& s, float value) {
    return s.PushValue(Stack::TYPE_FLOAT, FloatBits(value)) != 0;
}

// Pops a string cell, handing its string (or null) to the caller.
inline bool PopString(Stack& s, CQelString** text) {
    uint64_t v;
    if (!PopType(s, Stack::TYPE_STRING, &v)) {
        return false;
    }
    *text = reinterpret_cast<CQelString*>(static_cast<uintptr_t>(v));
    return true;
}

inline bool IsEmptyText(const CQelString* text) {
    return text == nullptr || text->m_pText == nullptr || text->m_pText[0] == 0;
}

// An absent text and "" are equal; otherwise letters compare without case.
bool StringsEqual(const CQelString* a, const CQelString* b) {
    if (IsEmptyText(a) || IsEmptyText(b)) {
        return IsEmptyText(a) && IsEmptyText(b);
    }
    return a->CompareNoCase(*b) != 0;
}

// 1 or 0 for the pair, or an error code.
int CompareCells(const Stack& s, int upper, int lower, CVirtualMachineCmdImplementer* implementer) {
    const uint8_t type = s.m_pchStackTypes[upper];
    const uint8_t otherType = s.m_pchStackTypes[lower];
    switch (type) {
        case Stack::TYPE_INT:
        case Stack::TYPE_FLOAT:
        case Stack::TYPE_OBJECT:
            // Strings and structures keep a pointer in their cell, so a number or object never
            // equals one, and the bits are not looked at.
            if (otherType == Stack::TYPE_STRING || Stack::IsStructureType(otherType)) {
                return 0;
            }
            // Floats and mixed pairs compare by their 32 bits, not by value. An int 1 (0x00000001)
            // differs from a float 1.0 (0x3F800000), while an int 0 equals a float 0.0; 0.0 and
            // -0.0 differ.
            return static_cast<uint32_t>(s.m_pStackNodes[upper]) == static_cast<uint32_t>(s.m_pStackNodes[lower]);
        case Stack::TYPE_STRING:
            return otherType == Stack::TYPE_STRING && StringsEqual(s.GetString(upper), s.GetString(lower));
        default:
            if (!Stack::IsStructureType(type)) {
                return CVirtualMachineInternal::VMERR_NOT_COMPARABLE;
            }
            if (implementer == nullptr) {
                return CVirtualMachineInternal::VMERR_NO_IMPLEMENTER;
            }
            if (otherType != type) {
                return 0;
            }
            return implementer->GetEqualGameDefinedStructure(type - Stack::TYPE_STRUCTURE_FIRST,
                                                             s.GetStructure(upper), s.GetStructure(lower)) != 0;
    }
}

// Opcodes 20 to 23 on anything but two ints. kind: 0 add, 1 subtract, 2
// multiply, 3 divide. 0 or an error code.
int FloatArithmetic(Stack& s, int kind, uint8_t type) {
    float l = 0.0f;
    float r = 0.0f;
    switch (type) {
        case kTypeFloatFloat:
        case kTypeIntFloat:
        case kTypeFloatInt: {
            int32_t i = 0;
            // The comma expressions convert the popped int before the chain goes on. For 7 / 2.0
            // with kTypeIntFloat, r takes 2.0, i takes 7, l becomes 7.0 and the result is 3.5.
            const bool ok = type == kTypeFloatInt ? (PopInt(s, &i) && (r = float(i), PopFloat(s, &l)))
                            : type == kTypeIntFloat ? (PopFloat(s, &r) && PopInt(s, &i) && (l = float(i), true))
                                                    : (PopFloat(s, &r) && PopFloat(s, &l));
            if (!ok) {
                return CVirtualMachineInternal::VMERR_STACK;
            }
            if (kind == 3 && r == 0.0f) {
                return CVirtualMachineInternal::VMERR_DIVIDE_BY_ZERO;
            }
            const float result = kind == 0 ? l + r : kind == 1 ? l - r : kind == 2 ? l * r : l / r;
            return PushFloat(s, result) ? 0 : CVirtualMachineInternal::VMERR_NO_ROOM;
        }
        case kTypeStringString: {
            CQelString* right = nullptr;
            // right has left the stack and is owned here, so each way out of this case after the
            // pop must delete it. The left string stays in its cell until a joined one replaces
            // it.
            if (!PopString(s, &right)) {
                return CVirtualMachineInternal::VMERR_STACK;
            }
            const int top = s.m_nStackPointer - 1;
            if (top < 0 || s.m_pchStackTypes[top] != Stack::TYPE_STRING) {
                delete right;
                return CVirtualMachineInternal::VMERR_STACK;
            }
            CQelString* left = s.GetString(top);
            // Only adding joins. The other kinds drop both strings, push nothing and report
            // success.
            if (kind != 0) {
                delete right;
                s.SetStackPointer(top);
                return 0;
            }
            if (!IsEmptyText(right)) {
                const size_t leftLength = left != nullptr ? std::strlen(left->CStr()) : 0;
                if (!s.ChargeText(leftLength + std::strlen(right->m_pText))) {
                    delete right;
                    return CVirtualMachineInternal::VMERR_NO_ROOM;
                }
                CQelString* joined = new CQelString(left != nullptr ? *left + *right : *right);
                // The old string can go only now, since the joined one was built from it.
                delete left;
                s.SetValue(top, Stack::FromPointer(joined));
            }
            delete right;
            return 0;
        }
        case kTypeVectorVector: {
            float a[3];
            float b[3];
            // b is the right vector, lying on top. The results are pushed x first, so z ends on
            // top, the order in which PopVector takes them off.
            if (!PopVector(s, b) || !PopVector(s, a)) {
                return CVirtualMachineInternal::VMERR_STACK;
            }
            if (kind >= 2) {
                return 0;
            }
            for (int i = 0; i < 3; ++i) {
                if (!PushFloat(s, kind == 0 ? a[i] + b[i] : a[i] - b[i])) {
                    return CVirtualMachineInternal::VMERR_NO_ROOM;
                }
            }
            return 0;
        }
        case kTypeVectorFloat:
        case kTypeFloatVector: {
            float v[3];
            float f = 0.0f;
            const bool ok = type == kTypeVectorFloat ? (PopFloat(s, &f) && PopVector(s, v))
                                                     : (PopVector(s, v) && PopFloat(s, &f));
            if (!ok) {
                return CVirtualMachineInternal::VMERR_STACK;
            }
            if (kind < 2) {
                return 0;
            }
            if (kind == 3) {
                if (f == 0.0f) {
                    return CVirtualMachineInternal::VMERR_DIVIDE_BY_ZERO;
                }
                // Division multiplies by the reciprocal: (2, 4, 6) with 2.0 gives a factor of 0.5
                // and (1, 2, 3). Rounding can therefore differ from dividing each component.
                f = 1.0f / f;
            }
            for (int i = 0; i < 3; ++i) {
                if (!PushFloat(s, v[i] * f)) {
                    return CVirtualMachineInternal::VMERR_NO_ROOM;
                }
            }
            return 0;
        }
        default:
            return CVirtualMachineInternal::VMERR_BAD_TYPE;
    }
}

}  // namespace

int CVirtualMachineInternal::ExecuteCode(int* position, const uint8_t* code, int codeSize) {
    // With m_bRunSteps at 0 the table is null and each instruction goes through the loop in
    // Execute. The table belongs to m_cIdioms, hence memo is true; stepsRan is false so that the
    // steps are tried first.
    const CVirtualMachineIdioms::Table* table = m_bRunSteps ? m_cIdioms.Find(code, codeSize, m_bRunIdioms != 0) : nullptr;
    return Execute(position, code, codeSize, table, true, false);
}

// ExecuteCode for prepared code is with the steps, which it runs first.

int CVirtualMachineInternal::Execute(int* position, const uint8_t* code, int codeSize,
                                     const CVirtualMachineIdioms::Table* idioms, bool memo, bool stepsRan) {
    // Each pass first lets the decoded steps run as far as they can, then takes one instruction
    // here, then offers the steps the next position. The result is 0 when the code reaches
    // position -1, or a negative error code.
    Stack& s = m_cRunTimeStack;
    int pos = *position;
    int result = 0;
    // Leaves the loop with an error; the position stays at the failing
    // instruction.
#define VM_FAIL(code_) \
    do {               \
        result = (code_); \
        goto done;     \
    } while (0)
    // A relative target; anything outside the int range fails at the top.
    auto jump = [&](int32_t offset) {
        // Added in 64 bits so that a large offset cannot wrap. -2 passes the loop condition and
        // then fails the bounds test; -1 ends the loop as an end marker does.
        const int64_t target = static_cast<int64_t>(pos) + offset;
        return (target < -1 || target > INT32_MAX) ? -2 : static_cast<int>(target);
    };

    // The budget counter lives in a register; it goes back to the machine
    // around commands (which may run nested scripts on the same budget) and
    // on the way out.
    int executed = m_nInstructionsExecuted;

    while (pos != -1) {
        // After marked sequences, the loop comes back to the position where
        // they stopped: a sequence that cannot run there now is run one
        // instruction at a time.
        // The decoded steps run as far as they can; where they stop, the
        // instruction there runs through the loop below, which reports its
        // error or does its uncommon work.
        if (idioms != nullptr && !stepsRan) {
            const int built = m_cIdioms.TablesBuilt();
            const int failed = RunIdioms(*idioms, &pos, code, &executed, memo);
            // A nested run of a command may have replaced the memo's tables.
            if (memo && m_cIdioms.TablesBuilt() != built) {
                idioms = m_cIdioms.Find(code, codeSize, m_bRunIdioms != 0);
            }
            if (failed < 0) {
                VM_FAIL(failed);
            }
            if (pos == -1) {
                break;
            }
        }
        // stepsRan holds only for the first pass: a caller that has just run the steps from this
        // position need not repeat them, and later positions try them again.
        stepsRan = false;
        // Opcode and type byte must both lie inside: for 10 bytes of code, 8 is the last position
        // allowed.
        if (pos < 0 || codeSize < 2 || pos > codeSize - 2) {
            VM_FAIL(VMERR_OUTSIDE_CODE);
        }
        // A count of 131070 passes and becomes 131071; the next instruction finds 131071 and
        // fails. The failing one is counted too.
        if (executed++ > kInstructionBudget - 1) {
            VM_FAIL(VMERR_BUDGET);
        }
        const uint8_t opcode = code[pos];
        if (opcode < 1 || opcode > 44) {
            VM_FAIL(VMERR_BAD_OPCODE);
        }
        const uint8_t type = code[pos + 1];
        int length = kLength[opcode];
        if ((opcode == 11 || opcode == 12) && type == kTypeStructStruct) {
            length = 4;
        } else if (opcode == 4 && type == Stack::TYPE_STRING) {
            // Only the fixed part: opcode, type byte and the 2-byte text length. The text itself
            // is checked and added to length in its case below.
            length = 4;
        }
        // The whole instruction lies inside the code before any operand is read.
        if (length > codeSize - pos) {
            VM_FAIL(VMERR_OUTSIDE_CODE);
        }
        const uint8_t* operand = code + pos + 2;

        switch (opcode) {
            case 1:    // copy down, stack-relative
            case 38: {  // copy down, base-relative
                const int64_t location = (opcode == 1 ? s.m_nStackPointer : s.m_nBasePointer) + Cells(Read32(operand));
                const int n = Read16(operand + 4) >> 2;
                if (location < 0) {
                    VM_FAIL(VMERR_STACK);
                }
                const int sp = s.m_nStackPointer;
                // The source is the top n cells and the target must end at or below the stack
                // pointer. With 10 cells and n = 3 the source is 7 to 9 and location is at most 7.
                if (n > 0 && (n > sp || location + n > sp)) {
                    VM_FAIL(VMERR_STACK);
                }
                // Going upward keeps overlapping ranges right: the target is never above the
                // source, so a cell is read before it is overwritten. The source cells stay on the
                // stack.
                for (int i = 0; i < n; ++i) {
                    const int from = sp - n + i;
                    const int to = static_cast<int>(location) + i;
                    if (Stack::IsPlainType(s.m_pchStackTypes[from]) && Stack::IsPlainType(s.m_pchStackTypes[to])) {
                        s.m_pchStackTypes[to] = s.m_pchStackTypes[from];
                        s.m_pStackNodes[to] = s.m_pStackNodes[from];
                    } else if (!s.AssignLocationToLocation(from, to)) {
                        VM_FAIL(VMERR_NO_ROOM);
                    }
                }
                break;
            }
            case 3:    // copy to top, stack-relative
            case 39: {  // copy to top, base-relative
                // Computed once before the loop, since each push moves the stack pointer. With 10
                // cells, location 7 and n = 2, cells 7 and 8 are copied to 10 and 11.
                const int64_t location = (opcode == 3 ? s.m_nStackPointer : s.m_nBasePointer) + Cells(Read32(operand));
                const int n = Read16(operand + 4) >> 2;
                if (location < 0 || (n > 0 && location + n > s.m_nStackPointer)) {
                    VM_FAIL(VMERR_STACK);
                }
                for (int i = 0; i < n; ++i) {
                    const int from = static_cast<int>(location) + i;
                    const uint8_t cellType = s.m_pchStackTypes[from];
                    if (!Stack::IsPlainType(cellType)) {
                        if (!s.AssignLocationToLocation(from, s.m_nStackPointer)) {
                            VM_FAIL(VMERR_NO_ROOM);
                        }
                    } else if (!s.PushValue(cellType, s.m_pStackNodes[from])) {
                        VM_FAIL(VMERR_NO_ROOM);
                    }
                }
                break;
            }
            case 2:  // reserve
                if (Stack::IsStructureType(type)) {
                    if (m_pCmdImplementer == nullptr) {
                        VM_FAIL(VMERR_NO_ROOM);
                    }
                    void* made = m_pCmdImplementer->CopyGameDefinedStructure(type - Stack::TYPE_STRUCTURE_FIRST, nullptr);
                    if (!s.PushValue(type, Stack::FromPointer(made))) {
                        // No cell took the structure over, so it is destroyed here or it would
                        // leak.
                        m_pCmdImplementer->DestroyGameDefinedStructure(type - Stack::TYPE_STRUCTURE_FIRST, made);
                        VM_FAIL(VMERR_NO_ROOM);
                    }
                } else if (type >= Stack::TYPE_INT && type <= Stack::TYPE_OBJECT) {
                    if (!s.AddToTopOfStack(type)) {
                        VM_FAIL(VMERR_NO_ROOM);
                    }
                } else {
                    VM_FAIL(VMERR_BAD_TYPE);
                }
                break;
            case 4:  // constant
                switch (type) {
                    case Stack::TYPE_INT:
                    case Stack::TYPE_FLOAT:
                        if (!s.PushValue(type, static_cast<uint32_t>(Read32(operand)))) {
                            VM_FAIL(VMERR_NO_ROOM);
                        }
                        break;
                    case Stack::TYPE_OBJECT: {
                        const int level = m_nRecursionLevel;
                        uint32_t object = Stack::kInvalidObjectId;
                        // Operand 0 stands for the object the current frame runs for, if its flag
                        // says it is valid. The range test on level covers -1, when no script
                        // runs. Other operands give the invalid id.
                        if (Read32(operand) == 0 && level >= 0 && level < kMaxFrames &&
                            m_bValidObjectRunScript[level] == 1) {
                            object = m_oidObjectRunScript[level];
                        }
                        if (!s.PushValue(Stack::TYPE_OBJECT, object)) {
                            VM_FAIL(VMERR_NO_ROOM);
                        }
                        break;
                    }
                    case Stack::TYPE_STRING: {
                        const int textLength = Read16(operand);
                        // The earlier length test covered just the 4 fixed bytes. In 30 bytes of
                        // code an instruction at 20 has room for 30 - 20 - 4 = 6 bytes of text.
                        if (textLength > 0 && textLength > codeSize - pos - 4) {
                            VM_FAIL(VMERR_OUTSIDE_CODE);
                        }
                        CQelString* text = nullptr;
                        if (textLength > 0 && !s.ChargeText(static_cast<size_t>(textLength))) {
                            VM_FAIL(VMERR_NO_ROOM);
                        }
                        if (textLength > 0) {
                            const char* bytes = reinterpret_cast<const char*>(operand + 2);
                            // The string ends at the first zero byte, but the instruction still
                            // spans the full text. With 5 bytes and a zero at index 2 the string
                            // has 2 characters and length becomes 9.
                            const void* zero = std::memchr(bytes, 0, static_cast<size_t>(textLength));
                            const size_t used = zero != nullptr
                                                    ? size_t(static_cast<const char*>(zero) - bytes)
                                                    : static_cast<size_t>(textLength);
                            text = used > 0 ? Stack::NewText(bytes, used) : new CQelString();
                            length = 4 + textLength;
                        }
                        if (!s.PushValue(Stack::TYPE_STRING, Stack::FromPointer(text))) {
                            delete text;
                            VM_FAIL(VMERR_NO_ROOM);
                        }
                        break;
                    }
                    default:
                        VM_FAIL(VMERR_BAD_TYPE);
                }
                break;
            case 5: {  // engine command
                if (m_pCmdImplementer == nullptr) {
                    VM_FAIL(VMERR_NO_IMPLEMENTER);
                }
                const int command = static_cast<uint16_t>(Read16(operand));
                m_nInstructionsExecuted = executed;
                const int built = m_cIdioms.TablesBuilt();
                const int returned = m_pCmdImplementer->ExecuteCommand(command, operand[2]);
                executed = m_nInstructionsExecuted;
                // A nested run may have replaced the tables.
                if (memo && idioms != nullptr && m_cIdioms.TablesBuilt() != built) {
                    idioms = m_cIdioms.Find(code, codeSize, m_bRunIdioms != 0);
                }
                // A negative return stops the code and becomes the result; pos has not moved, so
                // it still names the command.
                if (returned < 0) {
                    VM_FAIL(returned);
                }
                break;
            }
            case 6: case 7: case 8: case 9: case 10:
            case 17: case 18: case 19: case 24: {
                if (type != kTypeIntInt) {
                    VM_FAIL(VMERR_BAD_TYPE);
                }
                int32_t r;
                int32_t l;
                // The right operand is on top: after pushing 7 and then 2, r is 2 and l is 7.
                if (!PopInt(s, &r) || !PopInt(s, &l)) {
                    VM_FAIL(VMERR_STACK);
                }
                // Shifting by 32 or more, or by a negative count, is undefined in C++, so the
                // count is reduced first: 33 shifts by 1, and -1 by 4294967295 % 32 = 31.
                const uint32_t shift = static_cast<uint32_t>(r) % 32;
                int32_t value = 0;
                switch (opcode) {
                    case 6: value = (l != 0 && r != 0); break;
                    case 7: value = (l != 0 || r != 0); break;
                    case 8: value = l | r; break;
                    case 9: value = l ^ r; break;
                    case 10: value = l & r; break;
                    case 17: value = static_cast<int32_t>(static_cast<uint32_t>(l) << shift); break;
                    case 18:
                        // A negative value shifts its magnitude, which rounds toward zero: -5 by 1
                        // gives -(5 >> 1) = -2, where opcode 19 gives -3. Negating as unsigned
                        // lets the smallest int through without overflow.
                        value = l >= 0 ? (l >> shift)
                                       : static_cast<int32_t>(0u - ((0u - static_cast<uint32_t>(l)) >> shift));
                        break;
                    case 19: value = l >> shift; break;
                    default:  // 24
                        if (r == 0) {
                            VM_FAIL(VMERR_DIVIDE_BY_ZERO);
                        }
                        // The remainder by -1 is 0; asking l % r for it would overflow when l is
                        // the smallest int.
                        value = r == -1 ? 0 : l % r;
                        break;
                }
                if (!PushInt(s, value)) {
                    VM_FAIL(VMERR_NO_ROOM);
                }
                break;
            }
            case 11:
            case 12: {  // equal, not equal
                if (!((type >= kTypeIntInt && type <= kTypeStructStruct) ||
                      (type >= kTypeStructPairFirst && type <= kTypeStructPairLast))) {
                    VM_FAIL(VMERR_BAD_TYPE);
                }
                const int size = type == kTypeStructStruct ? Read16(operand) : 4;
                const int n = size / 4;
                const int sp = s.m_nStackPointer;
                // Both operands must be present: size 12 gives n = 3 and needs 6 cells.
                if (sp < size / 2 || 2 * n > sp) {
                    VM_FAIL(VMERR_STACK);
                }
                // Starting at 1 means that a size below 4 compares nothing and counts as equal.
                int equal = 1;
                for (int i = 0; i < n && equal; ++i) {
                    // Cells are paired from the top down, each with the one n below it. With sp 10
                    // and n = 3 the pairs are 9 and 6, 8 and 5, 7 and 4; the first difference ends
                    // the loop.
                    const int compared = CompareCells(s, sp - 1 - i, sp - 1 - i - n, m_pCmdImplementer);
                    if (compared < 0) {
                        VM_FAIL(compared);
                    }
                    equal = compared;
                }
                if (n > 0) {
                    s.SetStackPointer(sp - 2 * n);
                }
                if (!PushInt(s, opcode == 11 ? equal : !equal)) {
                    VM_FAIL(VMERR_NO_ROOM);
                }
                break;
            }
            case 13: case 14: case 15: case 16: {  // comparisons
                int value;
                if (type == kTypeIntInt) {
                    int32_t r;
                    int32_t l;
                    if (!PopInt(s, &r) || !PopInt(s, &l)) {
                        VM_FAIL(VMERR_STACK);
                    }
                    value = opcode == 13 ? l >= r : opcode == 14 ? l > r : opcode == 15 ? l < r : l <= r;
                } else if (type == kTypeFloatFloat) {
                    float r;
                    float l;
                    if (!PopFloat(s, &r) || !PopFloat(s, &l)) {
                        VM_FAIL(VMERR_STACK);
                    }
                    // Every comparison with a not-a-number is false.
                    value = opcode == 13 ? l >= r : opcode == 14 ? l > r : opcode == 15 ? l < r : l <= r;
                } else {
                    VM_FAIL(VMERR_BAD_TYPE);
                }
                if (!PushInt(s, value)) {
                    VM_FAIL(VMERR_NO_ROOM);
                }
                break;
            }
            case 20: case 21: case 22: case 23: {  // arithmetic
                if (type != kTypeIntInt) {
                    // Opcodes 20 to 23 become kinds 0 to 3. Operands and result are handled on the
                    // stack there, so no push follows.
                    const int failed = FloatArithmetic(s, opcode - 20, type);
                    if (failed < 0) {
                        VM_FAIL(failed);
                    }
                    break;
                }
                int32_t r;
                int32_t l;
                if (!PopInt(s, &r) || !PopInt(s, &l)) {
                    VM_FAIL(VMERR_STACK);
                }
                // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 +
                // 1 becomes -2147483648.
                const uint32_t ul = static_cast<uint32_t>(l);
                const uint32_t ur = static_cast<uint32_t>(r);
                int32_t value;
                if (opcode == 20) {
                    value = static_cast<int32_t>(ul + ur);
                } else if (opcode == 21) {
                    value = static_cast<int32_t>(ul - ur);
                } else if (opcode == 22) {
                    value = static_cast<int32_t>(ul * ur);
                } else {
                    if (r == 0) {
                        VM_FAIL(VMERR_DIVIDE_BY_ZERO);
                    }
                    // The smallest int divided by -1 wraps to itself.
                    value = r == -1 ? static_cast<int32_t>(0u - ul) : l / r;
                }
                if (!PushInt(s, value)) {
                    VM_FAIL(VMERR_NO_ROOM);
                }
                break;
            }
            case 25:  // negate, in place
            case 26:  // complement
            case 34: {  // logical not
                const int top = s.m_nStackPointer - 1;
                if (type != Stack::TYPE_INT && !(opcode == 25 && type == Stack::TYPE_FLOAT)) {
                    VM_FAIL(VMERR_BAD_TYPE);
                }
                if (top < 0 || s.m_pchStackTypes[top] != type) {
                    VM_FAIL(VMERR_STACK);
                }
                const uint32_t v = static_cast<uint32_t>(s.m_pStackNodes[top]);
                uint32_t value;
                if (opcode == 25) {
                    // Flipping the sign bit negates a float without arithmetic, so 0.0 becomes
                    // -0.0. For ints the subtraction wraps and the smallest int stays itself.
                    value = type == Stack::TYPE_FLOAT ? (v ^ 0x80000000u) : (0u - v);
                } else {
                    value = opcode == 26 ? ~v : (v == 0 ? 1u : 0u);
                }
                s.m_pStackNodes[top] = value;
                break;
            }
            case 27: {  // move stack pointer
                const int64_t target = s.m_nStackPointer + Cells(Read32(operand));
                // Only a move down to 0 or above is carried out, and the cells given up are
                // released. Any other target is passed over without an error.
                if (target >= 0 && target < s.m_nStackPointer) {
                    s.SetStackPointer(static_cast<int>(target));
                }
                break;
            }
            case 28:  // store state, whole stack
                m_nResumeInstructPtr = pos + type;
                m_nBaseStackSizeToSave = 0;
                m_nStackSizeToSave = 0;
                break;
            case 44:  // store state
                // The type byte is the distance to the code that resumes later. With type 16 at
                // position 100 it resumes at 116, while this run goes on at 110, just after the
                // instruction. The registers hold this state until the next store overwrites them.
                m_nResumeInstructPtr = pos + type;
                m_nBaseStackSizeToSave = Read32(operand);
                m_nStackSizeToSave = Read32(operand + 4);
                break;
            case 29:  // jump
                // Offsets count from the start of the jump itself. continue is needed so that the
                // instruction's length is not added to the target.
                pos = jump(Read32(operand));
                continue;
            case 30:  // call
                if (m_nInstructPtrLevel < 0 || m_nInstructPtrLevel >= kMaxCallDepth) {
                    VM_FAIL(VMERR_NO_ROOM);
                }
                // The call is 6 bytes long, so execution comes back to the instruction after it.
                m_pnRunTimeInstructPtr[m_nInstructPtrLevel++] = pos + 6;
                pos = jump(Read32(operand));
                continue;
            case 31:    // jump if zero
            case 37: {  // jump if not zero
                int32_t value;
                if (!PopInt(s, &value)) {
                    VM_FAIL(VMERR_STACK);
                }
                // The int is popped whether or not the jump is taken. The test matches a zero with
                // opcode 31 and a nonzero value with 37.
                if ((value == 0) == (opcode == 31)) {
                    pos = jump(Read32(operand));
                    continue;
                }
                break;
            }
            case 32:  // return
                if (m_nInstructPtrLevel < 1 || m_nInstructPtrLevel > kMaxReturnAddresses) {
                    m_nInstructPtrLevel = 0;
                    VM_FAIL(VMERR_STACK);
                }
                // The address may be the end marker -1, which ends the loop on the next test.
                pos = m_pnRunTimeInstructPtr[--m_nInstructPtrLevel];
                continue;
            case 33: {  // destruct
                // Of the top total cells, keep cells survive, starting skip cells above the bottom
                // of that range. With sp 10, total 5, skip 1 and keep 2, the range is 5 to 9 and
                // cells 6 and 7 are kept.
                const int total = Read16(operand) >> 2;
                const int skip = Read16(operand + 2) >> 2;
                const int keep = Read16(operand + 4) >> 2;
                if (total < 0 || skip < 0 || keep < 0 || total > s.m_nStackPointer || skip + keep > total) {
                    VM_FAIL(VMERR_STACK);
                }
                if (keep + skip < total) {
                    // First the cells above the kept ones go: 10 - 5 + 2 + 1 = 8 leaves cells 5 to
                    // 7 of the range.
                    s.SetStackPointer(s.m_nStackPointer - total + keep + skip);
                }
                const int sp = s.m_nStackPointer;
                // The kept cells slide down over the skipped ones, 6 to 5 and 7 to 6, lowest first
                // so that none is overwritten before it is copied. With skip 0 they already lie in
                // place.
                if (keep > 0 && skip > 0) {
                    for (int i = 0; i < keep; ++i) {
                        if (!s.AssignLocationToLocation(sp - keep + i, sp - keep - skip + i)) {
                            VM_FAIL(VMERR_NO_ROOM);
                        }
                    }
                }
                if (skip > 0) {
                    // The vacated cells at the top go last; the stack pointer ends at 7 in the
                    // example.
                    s.SetStackPointer(sp - skip);
                }
                break;
            }
            case 35: case 36: case 40: case 41: {  // decrement, increment
                if (type != Stack::TYPE_INT) {
                    break;
                }
                const int64_t location =
                    (opcode <= 36 ? s.m_nStackPointer : s.m_nBasePointer) + Cells(Read32(operand));
                if (location < 0 || location >= s.m_nStackPointer) {
                    VM_FAIL(VMERR_STACK);
                }
                const int cell = static_cast<int>(location);
                // A cell that is not an int is left alone without an error. Unsigned arithmetic
                // makes the count wrap at the ends of the int range.
                if (s.m_pchStackTypes[cell] == Stack::TYPE_INT) {
                    const uint32_t v = static_cast<uint32_t>(s.m_pStackNodes[cell]);
                    s.m_pStackNodes[cell] = (opcode == 36 || opcode == 41) ? v + 1u : v - 1u;
                }
                break;
            }
            case 42: {  // save base pointer
                // The old base is stored in the first free cell and the base then points at that
                // cell, so base-relative offsets count from there and the saves can nest.
                const int cell = s.m_nStackPointer;
                if (!PushInt(s, s.m_nBasePointer)) {
                    VM_FAIL(VMERR_NO_ROOM);
                }
                s.m_nBasePointer = cell;
                break;
            }
            case 43: {  // restore base pointer
                int32_t value;
                if (!PopInt(s, &value)) {
                    VM_FAIL(VMERR_STACK);
                }
                // The saved base must be back on top when this runs. Its value is not checked
                // here; base-relative instructions test the cells they reach.
                s.m_nBasePointer = value;
                break;
            }
            default:
                break;
        }
        pos += length;
    }
done:
#undef VM_FAIL
    // Both the normal end and the errors come through here, so the count and position are written
    // back either way and a nested run's instructions stay on the caller's budget.
    m_nInstructionsExecuted = executed;
    *position = pos;
    return result;
}
