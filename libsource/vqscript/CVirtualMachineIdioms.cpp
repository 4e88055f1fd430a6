/*
 * Turns script byte code into tables of decoded steps, so that common sequences can be run as one
 * step. Find looks code up by its bytes among a few kept tables and has Build fill the next one on
 * a miss. Build walks the reachable instructions, lets MarkAt choose a fused sequence, a fold or a
 * single instruction for each start, and has Decode or Fold fill in the operands. Later passes
 * link the steps by pointer, join jumps and loop counters with their neighbours and add up
 * instruction counts; each pass reads what the ones before it wrote, so their order matters.
 */
#include "CVirtualMachineIdioms.h"

#include <cstring>

#include "CVirtualMachineStack.h"

namespace {

// Bytes per instruction, indexed by opcode and counting the opcode and type bytes.
// InstructionLength corrects the entries of string constants and of the equality tests with type
// 0x24.
constexpr uint8_t kIdiomLength[45] = {
    0, 8, 2, 8, 6, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 6, 2, 6, 6, 6, 2, 8, 2, 6, 6, 6, 8, 8, 6, 6, 2, 2, 10,
};

constexpr uint8_t kIdiomInt = 3;
constexpr uint8_t kIdiomFloat = 4;
constexpr uint8_t kIdiomString = 5;
constexpr uint8_t kIdiomIntInt = 0x20;
constexpr uint8_t kIdiomFloatFloat = 0x21;
constexpr uint8_t kIdiomStringString = 0x23;

// Operands are stored high byte first. The bytes are joined as unsigned values and made signed at
// the end: FF FF FF FC gives -4.
int32_t IdiomRead32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                                uint32_t(p[3]));
}

// A 16-bit byte count as cells of four bytes: 00 08 gives 2 and FF FC gives -1. A count that is no
// multiple of 4 rounds down, so 00 06 passes as 1 cell.
int IdiomCells(const uint8_t* p) {
    return static_cast<int16_t>((uint16_t(p[0]) << 8) | uint16_t(p[1])) >> 2;
}

// The reader of one sequence: each step takes the next instruction when it
// is valid and has the opcode asked for.
class IdiomCursor {
public:
    // A matcher either takes its instruction and returns true or leaves the position alone and
    // returns false, so alternatives can be tried in a row with ||. Going back over what was taken
    // needs a new cursor.
    IdiomCursor(const uint8_t* code, int size, int pos) : m_code(code), m_size(size), m_pos(pos) {}

    // The opcode of the next instruction (0 when invalid), not taken.
    int Peek() const {
        // Valid opcodes start at 1, so no matcher takes a 0. A nonzero result also means that the
        // whole instruction lies inside the code, which keeps the reads through Operand() and
        // Type() in bounds.
        return CVirtualMachineIdioms::InstructionLength(m_code, m_size, m_pos) > 0 ? m_code[m_pos] : 0;
    }
    const uint8_t* Operand() const { return m_code + m_pos + 2; }
    uint8_t Type() const { return m_code[m_pos + 1]; }
    void Take() { m_pos += CVirtualMachineIdioms::InstructionLength(m_code, m_size, m_pos); }

    // A copy of n cells to the top (stack- or base-relative).
    bool CopyTop(int n) {
        const int op = Peek();
        return (op == 3 || op == 39) && IdiomCells(Operand() + 4) == n && (Take(), true);
    }
    // One cell copied down (stack- or base-relative).
    bool CopyDown() {
        const int op = Peek();
        return (op == 1 || op == 38) && IdiomCells(Operand() + 4) == 1 && (Take(), true);
    }
    bool IntConstant() { return Peek() == 4 && Type() == kIdiomInt && (Take(), true); }
    bool PushOne() { return CopyTop(1) || IntConstant(); }
    bool FloatConstant() { return Peek() == 4 && Type() == kIdiomFloat && (Take(), true); }
    bool PushOneFloat() { return CopyTop(1) || FloatConstant(); }
    // A move of the stack pointer down by at least one cell (down by
    // exactly one when only is set).
    bool MoveDown(bool only) {
        if (Peek() != 27) {
            return false;
        }
        const int32_t offset = IdiomRead32(Operand());
        // Offsets are in bytes: -4 drops one cell, -12 drops three. Zero, upward moves and offsets
        // that are no multiple of 4 are refused, which leaves them to the looser test of
        // IsStoreMove.
        return (only ? offset == -4 : (offset <= -4 && offset % 4 == 0)) && (Take(), true);
    }

private:
    const uint8_t* m_code;
    int m_size;
    int m_pos;
};

bool IsCompareJump(const uint8_t* code, int size, int pos) {
    IdiomCursor c(code, size, pos);
    if (!c.CopyTop(1) || !c.IntConstant()) {
        return false;
    }
    const int compare = c.Peek();
    if (compare < 13 || compare > 16 || c.Type() != kIdiomIntInt) {
        return false;
    }
    c.Take();
    return c.Peek() == 31 || c.Peek() == 37;
}

// The int form, or the float form whose pushes are float constants or
// copied cells.
bool IsArithmetic(const uint8_t* code, int size, int pos) {
    // Each type starts over with its own cursor, because the first try may have taken pushes
    // before it failed. A copied cell fits both tries, as the copy is not asked for its type; the
    // operation's type byte decides.
    for (const uint8_t type : {kIdiomIntInt, kIdiomFloatFloat}) {
        IdiomCursor c(code, size, pos);
        const bool pushes = type == kIdiomIntInt ? c.CopyTop(2) || (c.PushOne() && c.PushOne())
                                                 : c.CopyTop(2) || (c.PushOneFloat() && c.PushOneFloat());
        const int op = c.Peek();
        if (!pushes || op < 20 || op > 22 || c.Type() != type) {
            continue;
        }
        c.Take();
        if (c.CopyDown() && c.MoveDown(false)) {
            return true;
        }
    }
    return false;
}

bool IsTextAppend(const uint8_t* code, int size, int pos) {
    IdiomCursor c(code, size, pos);
    if (!c.CopyTop(1) || c.Peek() != 4 || c.Type() != kIdiomString) {
        return false;
    }
    // A constant of at least one byte and no zero byte: the text appended is
    // all of it.
    const int length = static_cast<int16_t>((uint16_t(c.Operand()[0]) << 8) | uint16_t(c.Operand()[1]));
    if (length <= 0 || std::memchr(c.Operand() + 2, 0, static_cast<size_t>(length)) != nullptr) {
        return false;
    }
    c.Take();
    if (c.Peek() != 20 || c.Type() != kIdiomStringString) {
        return false;
    }
    c.Take();
    // Exactly one cell, the joined string, has to go here, since the step decoded from this form
    // keeps no offset for a larger drop.
    return c.CopyDown() && c.MoveDown(true);
}

bool IsStorePop(const uint8_t* code, int size, int pos) {
    IdiomCursor c(code, size, pos);
    return c.CopyDown() && c.MoveDown(false);
}

bool IsStepJump(const uint8_t* code, int size, int pos) {
    IdiomCursor c(code, size, pos);
    const int step = c.Peek();
    if (!(step == 35 || step == 36 || step == 40 || step == 41) || c.Type() != kIdiomInt) {
        return false;
    }
    c.Take();
    return c.Peek() == 29;
}

}  // namespace

int CVirtualMachineIdioms::InstructionLength(const uint8_t* code, int size, int pos) {
    if (code == nullptr || pos < 0 || size < 2 || pos > size - 2) {
        return 0;
    }
    const uint8_t opcode = code[pos];
    if (opcode < 1 || opcode > 44) {
        return 0;
    }
    const uint8_t type = code[pos + 1];
    int length = kIdiomLength[opcode];
    if ((opcode == 11 || opcode == 12) && type == 0x24) {
        length = 4;
    } else if (opcode == 4 && type == kIdiomString) {
        // A string constant holds a 16-bit text length and then the text: a length of 5 makes 9
        // bytes. A length of zero or below counts as 4 bytes without text. With fewer than 4 bytes
        // left the length field is not read, and the check at the end turns the 4 into 0.
        length = 4;
        if (size - pos >= 4) {
            const int text = static_cast<int16_t>((uint16_t(code[pos + 2]) << 8) | uint16_t(code[pos + 3]));
            if (text > 0) {
                length += text;
            }
        }
    }
    return length <= size - pos ? length : 0;
}

namespace {

// The mark of a single instruction the interpreter runs from its decoded
// step; those it does not decode (strings, vectors, structures, destruct,
// type bytes it refuses) are run by the general loop.
uint8_t SingleMark(const uint8_t* code, int size, int pos) {
    using I = CVirtualMachineIdioms;
    if (I::InstructionLength(code, size, pos) == 0) {
        return I::IDIOM_NONE;
    }
    const uint8_t type = code[pos + 1];
    const uint8_t opcode = code[pos];
    switch (opcode) {
        case 29: return I::IDIOM_JUMP;
        case 30: return I::IDIOM_CALL;
        case 32: return I::IDIOM_RETURN;
        case 27: return I::IDIOM_MOVE;
        case 2: return type >= kIdiomInt && type <= 6 ? I::IDIOM_RESERVE : I::IDIOM_NONE;
        case 4:
            return type == kIdiomInt || type == kIdiomFloat ? I::IDIOM_CONSTANT
                   : type == 6                              ? I::IDIOM_OBJECT_CONSTANT
                   : type == kIdiomString                   ? I::IDIOM_TEXT_CONSTANT
                                                            : I::IDIOM_NONE;
        case 3:
        case 39:
            // The two opcodes differ in where the offset counts from (39 from the base) but share
            // a mark; Decode keeps the difference in a flag. A count below one cell gets no step.
            return IdiomCells(code + pos + 6) >= 1 ? I::IDIOM_PUSH_CELLS : I::IDIOM_NONE;
        case 1:
        case 38:
            return IdiomCells(code + pos + 6) >= 1 ? I::IDIOM_COPY_DOWN : I::IDIOM_NONE;
        case 6: case 7: case 8: case 9: case 10: case 17: case 18: case 19:
        case 20: case 21: case 22: case 23: case 24:
            if (type == kIdiomIntInt) {
                return I::IDIOM_INT_BINARY;
            }
            if (opcode == 20 && type == kIdiomStringString) {
                return I::IDIOM_JOIN;
            }
            if (opcode >= 20 && opcode <= 23 && type >= 0x3A && type <= 0x3C) {
                return I::IDIOM_VECTOR;
            }
            return opcode >= 20 && opcode <= 23 && type == kIdiomFloatFloat ? I::IDIOM_FLOAT_ARITHMETIC
                                                                              : I::IDIOM_NONE;
        case 13: case 14: case 15: case 16:
            return type == kIdiomIntInt || type == kIdiomFloatFloat ? I::IDIOM_COMPARE : I::IDIOM_NONE;
        case 11:
        case 12:
            return type >= kIdiomIntInt && type <= 0x22 ? I::IDIOM_EQUAL : I::IDIOM_NONE;
        case 31:
        case 37: return I::IDIOM_JUMP_ZERO;
        case 35: case 36: case 40: case 41: return type == kIdiomInt ? I::IDIOM_STEP : I::IDIOM_NONE;
        case 25: return type == kIdiomInt || type == kIdiomFloat ? I::IDIOM_UNARY : I::IDIOM_NONE;
        case 26:
        case 34: return type == kIdiomInt ? I::IDIOM_UNARY : I::IDIOM_NONE;
        case 42: return I::IDIOM_SAVE_BASE;
        case 43: return I::IDIOM_RESTORE_BASE;
        case 5: return I::IDIOM_COMMAND;
        case 33: return I::IDIOM_DESTRUCT;
        case 28:
        case 44: return I::IDIOM_STORE_STATE;
        default: return I::IDIOM_NONE;
    }
}

}  // namespace

uint8_t CVirtualMachineIdioms::MarkAt(const uint8_t* code, int size, int pos, bool fused) {
    uint8_t mark = IDIOM_NONE;
    // Three tries in a fixed order: a fused sequence, then a fold, then the single instruction.
    // With fused off the switch sees 0 and matches nothing, while folds are still tried. pos has
    // to lie inside the code, because code[pos] is read before any check.
    switch (fused ? code[pos] : 0) {
        case 1:
        case 38:
            mark = IsStorePop(code, size, pos) ? IDIOM_STORE_POP : IDIOM_NONE;
            break;
        case 3:
        case 39:
            mark = IsCompareJump(code, size, pos)  ? IDIOM_COMPARE_JUMP
                   : IsArithmetic(code, size, pos) ? IDIOM_ARITHMETIC
                   : IsTextAppend(code, size, pos) ? IDIOM_TEXT_APPEND
                                                   : IDIOM_NONE;
            break;
        case 35:
        case 36:
        case 40:
        case 41:
            mark = IsStepJump(code, size, pos) ? IDIOM_STEP_JUMP : IDIOM_NONE;
            break;
        case 4:
            mark = IsArithmetic(code, size, pos) ? IDIOM_ARITHMETIC : IDIOM_NONE;
            break;
        default:
            break;
    }
    if (mark == IDIOM_NONE) {
        mark = Fold(code, size, pos).m_nKind;
    }
    return mark != IDIOM_NONE ? mark : SingleMark(code, size, pos);
}

void CVirtualMachineIdioms::Mark(const uint8_t* code, int size, uint8_t* marks, bool fused) {
    for (int pos = 0; pos < size; ++pos) {
        marks[pos] = MarkAt(code, size, pos, fused);
    }
}

namespace {

// Bytes to cells, rounding up where IdiomCells rounds down: -8 gives -2 in both, but -6 gives -1
// here and -2 there. Widening to 64 bits first lets INT32_MIN be negated.
int32_t IdiomCellOffset(const uint8_t* p) {
    return static_cast<int32_t>(-((-static_cast<int64_t>(IdiomRead32(p))) >> 2));
}

// Jump offsets count from the start of the jump instruction itself: from 40, an offset of -12
// gives 28. A target of -1 is passed on as it is, while anything lower or beyond INT32_MAX becomes
// -2, so a wild offset cannot wrap round to a position in the code.
int32_t IdiomTarget(int from, const uint8_t* offset) {
    const int64_t target = static_cast<int64_t>(from) + IdiomRead32(offset);
    return (target < -1 || target > INT32_MAX) ? -2 : static_cast<int32_t>(target);
}

bool IdiomFromBase(uint8_t opcode) {
    return opcode == 38 || opcode == 39;
}

}  // namespace

// Fills in the operands for a mark that MarkAt gave at this very pos. Nothing is checked again:
// the reads stay inside the code because the matcher for that mark has already tested each
// instruction. Fields such as m_nFirst, m_nSecond, m_nStore and m_nTarget change their meaning
// with the kind, so a reader has to look at m_nKind first. Marks of the folded kinds do not come
// here from Build, which sends them to Fold.
CVirtualMachineIdioms::Step CVirtualMachineIdioms::Decode(const uint8_t* code, int pos, uint8_t mark) {
    Step step{};
    step.m_nKind = mark;
    step.m_nPos = pos;
    step.m_nCount = 1;
    const uint8_t* at = code + pos;
    switch (mark) {
        case IDIOM_COMPARE_JUMP:
            // With pos 100 the copy lies at 100, the constant at 108, the comparison at 114 and
            // the jump at 116, so a jump offset of 20 leads to 136, and a branch not taken goes on
            // at 122.
            step.m_nFlags = static_cast<uint8_t>((IdiomFromBase(at[0]) ? STEP_FIRST_FROM_BASE : 0) |
                                                 (at[16] == 31 ? STEP_JUMP_IF_ZERO : 0));
            step.m_nFirst = IdiomCellOffset(at + 2);
            step.m_nSecond = IdiomRead32(at + 10);
            step.m_nOp = at[14];
            step.m_nCount = 4;
            step.m_nTarget = IdiomTarget(pos + 16, at + 18);
            step.m_nNext = pos + 22;
            break;
        case IDIOM_ARITHMETIC: {
            int p = pos;
            // The test for a constant has to come first: a constant is 6 bytes long, so the bytes
            // at p + 6 would belong to the next instruction.
            if (code[p] != 4 && IdiomCells(code + p + 6) == 2) {
                step.m_nFlags = static_cast<uint8_t>(STEP_PAIR_COPY | (IdiomFromBase(code[p]) ? STEP_FIRST_FROM_BASE : 0));
                step.m_nFirst = IdiomCellOffset(code + p + 2);
                p += 8;
                step.m_nCount = 4;
            } else {
                for (int i = 0; i < 2; ++i) {
                    int32_t& operand = i == 0 ? step.m_nFirst : step.m_nSecond;
                    if (code[p] == 4) {
                        step.m_nFlags |= i == 0 ? STEP_FIRST_CONSTANT : STEP_SECOND_CONSTANT;
                        operand = IdiomRead32(code + p + 2);
                        p += 6;
                    } else {
                        if (IdiomFromBase(code[p])) {
                            step.m_nFlags |= i == 0 ? STEP_FIRST_FROM_BASE : STEP_SECOND_FROM_BASE;
                        }
                        operand = IdiomCellOffset(code + p + 2);
                        p += 8;
                    }
                }
                step.m_nCount = 5;
            }
            // p now stands on the operation. For a copy and a constant from pos 0 that is 14; the
            // copy down is then at 16, the move at 24 and the next instruction at 30.
            step.m_nOp = code[p];
            step.m_nFlags |= code[p + 1] == kIdiomFloatFloat ? STEP_FLOAT : 0;
            p += 2;
            step.m_nFlags |= IdiomFromBase(code[p]) ? STEP_STORE_TO_BASE : 0;
            step.m_nStore = IdiomCellOffset(code + p + 2);
            step.m_nMove = IdiomCellOffset(code + p + 10);
            step.m_nNext = p + 14;
            break;
        }
        case IDIOM_TEXT_APPEND: {
            // The text stays in the code: m_nTarget is its position, not a jump, and m_nSecond its
            // length. With 3 bytes of text and pos 0, the join is at 15, the copy down at 17 and
            // the next instruction at 31.
            const int length = static_cast<int16_t>((uint16_t(at[10]) << 8) | uint16_t(at[11]));
            const uint8_t* store = at + 14 + length;
            step.m_nFlags = static_cast<uint8_t>((IdiomFromBase(at[0]) ? STEP_FIRST_FROM_BASE : 0) |
                                                 (IdiomFromBase(store[0]) ? STEP_STORE_TO_BASE : 0));
            step.m_nFirst = IdiomCellOffset(at + 2);
            step.m_nSecond = length;
            step.m_nStore = IdiomCellOffset(store + 2);
            step.m_nTarget = pos + 12;
            step.m_nCount = 5;
            step.m_nNext = pos + 28 + length;
            break;
        }
        case IDIOM_STORE_POP:
            step.m_nFlags = IdiomFromBase(at[0]) ? STEP_STORE_TO_BASE : 0;
            step.m_nStore = IdiomCellOffset(at + 2);
            step.m_nMove = IdiomCellOffset(at + 10);
            step.m_nCount = 2;
            step.m_nNext = pos + 14;
            break;
        case IDIOM_STEP_JUMP:
            step.m_nFlags = at[0] >= 40 ? STEP_FIRST_FROM_BASE : 0;
            step.m_nOp = (at[0] == 36 || at[0] == 41) ? 1 : 0;
            step.m_nFirst = IdiomCellOffset(at + 2);
            step.m_nCount = 2;
            step.m_nTarget = IdiomTarget(pos + 6, at + 8);
            break;
        case IDIOM_JUMP:
        case IDIOM_CALL:
            step.m_nTarget = IdiomTarget(pos, at + 2);
            step.m_nNext = pos + 6;
            break;
        case IDIOM_JUMP_ZERO:
            step.m_nFlags = at[0] == 31 ? STEP_JUMP_IF_ZERO : 0;
            step.m_nTarget = IdiomTarget(pos, at + 2);
            step.m_nNext = pos + 6;
            break;
        case IDIOM_RESERVE:
            step.m_nOp = at[1];
            // A reserved cell of type 6 starts as 0x7F000000, the invalid object id; the other
            // types start at 0.
            step.m_nFirst = at[1] == 6 ? static_cast<int32_t>(0x7F000000) : 0;
            step.m_nNext = pos + 2;
            break;
        case IDIOM_CONSTANT:
            step.m_nOp = at[1];
            step.m_nFirst = IdiomRead32(at + 2);
            step.m_nNext = pos + 6;
            break;
        case IDIOM_OBJECT_CONSTANT:
            step.m_nFirst = IdiomRead32(at + 2);
            step.m_nNext = pos + 6;
            break;
        case IDIOM_PUSH_CELLS:
        case IDIOM_COPY_DOWN:
            step.m_nFlags = IdiomFromBase(at[0]) ? STEP_FIRST_FROM_BASE : 0;
            step.m_nFirst = IdiomCellOffset(at + 2);
            step.m_nSecond = IdiomCells(at + 6);
            step.m_nNext = pos + 8;
            break;
        case IDIOM_MOVE:
            step.m_nMove = IdiomCellOffset(at + 2);
            step.m_nNext = pos + 6;
            break;
        case IDIOM_INT_BINARY:
        case IDIOM_FLOAT_ARITHMETIC:
        case IDIOM_EQUAL:
            step.m_nOp = at[0];
            step.m_nNext = pos + 2;
            break;
        case IDIOM_COMPARE:
            step.m_nOp = at[0];
            step.m_nFlags = at[1] == kIdiomFloatFloat ? STEP_FLOAT : 0;
            step.m_nNext = pos + 2;
            break;
        case IDIOM_UNARY:
        case IDIOM_VECTOR:
            step.m_nOp = at[0];
            // These kinds keep the raw type byte in m_nFlags, so its bits are not the STEP_ flags
            // here.
            step.m_nFlags = at[1];
            step.m_nNext = pos + 2;
            break;
        case IDIOM_STEP:
            step.m_nFlags = at[0] >= 40 ? STEP_FIRST_FROM_BASE : 0;
            // m_nOp is 1 for the increments 36 and 41 and 0 for the decrements 35 and 40; Build
            // turns it into +1 or -1 when it joins the step with a branch.
            step.m_nOp = (at[0] == 36 || at[0] == 41) ? 1 : 0;
            step.m_nFirst = IdiomCellOffset(at + 2);
            step.m_nNext = pos + 6;
            break;
        case IDIOM_SAVE_BASE:
        case IDIOM_RESTORE_BASE:
        case IDIOM_JOIN:
            step.m_nNext = pos + 2;
            break;
        case IDIOM_TEXT_CONSTANT: {
            const int length = static_cast<int16_t>((uint16_t(at[2]) << 8) | uint16_t(at[3]));
            step.m_nSecond = length;
            step.m_nTarget = pos + 4;
            step.m_nNext = pos + 4 + (length > 0 ? length : 0);
            break;
        }
        case IDIOM_DESTRUCT:
            step.m_nFirst = IdiomCells(at + 2);
            step.m_nSecond = IdiomCells(at + 4);
            step.m_nStore = IdiomCells(at + 6);
            step.m_nNext = pos + 8;
            break;
        case IDIOM_COMMAND:
            step.m_nFirst = static_cast<uint16_t>((uint16_t(at[2]) << 8) | uint16_t(at[3]));
            step.m_nSecond = at[4];
            step.m_nNext = pos + 5;
            break;
        case IDIOM_STORE_STATE:
            // The type byte serves as a distance from this instruction: 16 at pos 200 gives 216,
            // the same place that Build reads on from. Opcode 44 adds two 32-bit operands; 28 has
            // none, so those fields are 0.
            step.m_nFirst = pos + at[1];
            step.m_nSecond = at[0] == 44 ? IdiomRead32(at + 2) : 0;
            step.m_nStore = at[0] == 44 ? IdiomRead32(at + 6) : 0;
            step.m_nNext = pos + (at[0] == 44 ? 10 : 2);
            break;
        default:  // IDIOM_RETURN
            break;
    }
    return step;
}


namespace {

// One push an operation can take its operand from: a copy of one or two
// cells to the top, or an int or float constant.
struct FoldPush {
    int length = 0;  // 0: not such a push
    int cells = 0;
    bool constant = false;
    bool fromBase = false;
    bool isFloat = false;
    int32_t value = 0;  // the cell offset or the constant
};

FoldPush ReadFoldPush(const uint8_t* code, int size, int pos) {
    FoldPush push;
    if (CVirtualMachineIdioms::InstructionLength(code, size, pos) == 0) {
        return push;
    }
    const uint8_t opcode = code[pos];
    const uint8_t type = code[pos + 1];
    if (opcode == 3 || opcode == 39) {
        const int cells = IdiomCells(code + pos + 6);
        if (cells == 1 || cells == 2) {
            push.length = 8;
            push.cells = cells;
            push.fromBase = opcode == 39;
            push.value = IdiomCellOffset(code + pos + 2);
        }
    } else if (opcode == 4 && (type == kIdiomInt || type == kIdiomFloat)) {
        push.length = 6;
        push.cells = 1;
        push.constant = true;
        push.isFloat = type == kIdiomFloat;
        push.value = IdiomRead32(code + pos + 2);
    }
    return push;
}

// The operation at pos as a folded step runs it, or OP_NONE.
uint8_t FoldOperation(const uint8_t* code, int size, int pos) {
    using I = CVirtualMachineIdioms;
    const uint8_t opcode = pos >= 0 && pos < size ? code[pos] : 0;
    switch (SingleMark(code, size, pos)) {
        case I::IDIOM_INT_BINARY:
            switch (opcode) {
                case 20: return I::OP_ADD;
                case 21: return I::OP_SUBTRACT;
                case 22: return I::OP_MULTIPLY;
                case 6: return I::OP_LOGICAL_AND;
                case 7: return I::OP_LOGICAL_OR;
                case 8: return I::OP_OR;
                case 9: return I::OP_XOR;
                case 10: return I::OP_AND;
                case 17: return I::OP_SHIFT_LEFT;
                case 18: return I::OP_SHIFT_RIGHT_TO_ZERO;
                case 19: return I::OP_SHIFT_RIGHT;
                case 23: return I::OP_DIVIDE;
                default: return I::OP_MODULO;  // 24
            }
        // The OP_ values have to follow the opcodes in order: opcode 22 becomes OP_FLOAT_ADD + 2.
        // The comparisons below rest on the same rule, counted from opcode 13.
        case I::IDIOM_FLOAT_ARITHMETIC: return static_cast<uint8_t>(I::OP_FLOAT_ADD + (opcode - 20));
        case I::IDIOM_COMPARE:
            return static_cast<uint8_t>((code[pos + 1] == kIdiomIntInt ? I::OP_GEQ : I::OP_FLOAT_GEQ) + (opcode - 13));
        case I::IDIOM_EQUAL: return opcode == 11 ? I::OP_EQUAL : I::OP_NOT_EQUAL;
        default: return I::OP_NONE;
    }
}

bool IsFloatResult(uint8_t operation) {
    using I = CVirtualMachineIdioms;
    return operation >= I::OP_FLOAT_ADD && operation <= I::OP_FLOAT_DIVIDE;
}

bool IsJumpZero(const uint8_t* code, int size, int pos) {
    return CVirtualMachineIdioms::InstructionLength(code, size, pos) > 0 && (code[pos] == 31 || code[pos] == 37);
}

// A copy down of one cell followed by a move of the stack pointer.
bool IsStoreMove(const uint8_t* code, int size, int pos) {
    // Looser than IsStorePop: the move may have any offset, even zero or upward, and the step
    // keeps it. The second length check covers the move, 8 bytes on, before its opcode is read.
    return CVirtualMachineIdioms::InstructionLength(code, size, pos) > 0 && (code[pos] == 1 || code[pos] == 38) &&
           IdiomCells(code + pos + 6) == 1 && CVirtualMachineIdioms::InstructionLength(code, size, pos + 8) > 0 &&
           code[pos + 8] == 27;
}

}  // namespace

namespace {

// One push of a push pair: a copy of one cell, or a constant of a plain
// type (an int or float constant, or a reserved cell).
struct PairPush {
    int length = 0;
    bool constant = false;
    bool fromBase = false;
    uint8_t type = 0;
    int32_t value = 0;
};

// Unlike ReadFoldPush this takes reserved cells as constants, with the value that Decode gives
// them, and leaves out copies of two cells. type stays 0 for a copied cell, since the code does
// not tell it.
PairPush ReadPairPush(const uint8_t* code, int size, int pos) {
    PairPush push;
    if (CVirtualMachineIdioms::InstructionLength(code, size, pos) == 0) {
        return push;
    }
    const uint8_t opcode = code[pos];
    const uint8_t type = code[pos + 1];
    if ((opcode == 3 || opcode == 39) && IdiomCells(code + pos + 6) == 1) {
        push.length = 8;
        push.fromBase = opcode == 39;
        push.value = IdiomCellOffset(code + pos + 2);
    } else if (opcode == 4 && (type == kIdiomInt || type == kIdiomFloat)) {
        push.length = 6;
        push.constant = true;
        push.type = type;
        push.value = IdiomRead32(code + pos + 2);
    } else if (opcode == 2 && type >= kIdiomInt && type <= 6) {
        push.length = 2;
        push.constant = true;
        push.type = type;
        push.value = type == 6 ? static_cast<int32_t>(0x7F000000) : 0;
    }
    return push;
}

}  // namespace

CVirtualMachineIdioms::Step CVirtualMachineIdioms::Fold(const uint8_t* code, int size, int pos) {
    Step step = FoldOwn(code, size, pos);
    if (step.m_nKind != IDIOM_NONE) {
        return step;
    }
    // Two pushes in a row, unless the second folds into what follows it.
    const PairPush first = ReadPairPush(code, size, pos);
    if (first.length == 0) {
        return step;
    }
    const PairPush second = ReadPairPush(code, size, pos + first.length);
    // In copy, copy, copy, add, the last three instructions make one fold. Pairing the first two
    // copies would break it up, so the first copy stays a single step and the fold starts at the
    // second.
    if (second.length == 0 || FoldOwn(code, size, pos + first.length).m_nKind != IDIOM_NONE) {
        return step;
    }
    step.m_nKind = static_cast<uint8_t>(int{IDIOM_PUSH_PAIR} + (first.constant ? (second.constant ? PAIR_KK : PAIR_KC)
                                                                          : (second.constant ? PAIR_CK : PAIR_CC)));
    step.m_nFlags = static_cast<uint8_t>((first.fromBase ? STEP_FIRST_FROM_BASE : 0) |
                                         (second.fromBase ? STEP_SECOND_FROM_BASE : 0));
    step.m_nFirst = first.value;
    step.m_nSecond = second.value;
    // m_nOp and m_nStore carry the types of the two cells here, not an opcode and an offset; 0
    // marks a copied cell.
    step.m_nOp = first.type;
    step.m_nStore = second.type;
    step.m_nCount = 2;
    step.m_nNext = pos + first.length + second.length;
    return step;
}

// Builds a step in three stages: the pushes before an operation, the operation itself, and what
// becomes of its result. shape records where the operands come from: SS both from the stack, PAIR
// one copy of two cells, SC or SK the first from the stack and the second pushed, and CC, CK, KC
// or KK both pushed, with C a copied cell and K a constant. p moves along the instructions and
// count counts them. A push without an operation after it may still become an assignment or a
// branch on a cell.
CVirtualMachineIdioms::Step CVirtualMachineIdioms::FoldOwn(const uint8_t* code, int size, int pos) {
    Step step{};
    step.m_nKind = IDIOM_NONE;
    step.m_nPos = pos;
    step.m_nOperation = OP_NONE;
    const FoldPush first = ReadFoldPush(code, size, pos);
    int p = pos;
    int count = 0;
    uint8_t shape = SHAPE_SS;
    // The operands taken from pushes.
    if (first.length > 0) {
        const FoldPush second = first.cells == 1 ? ReadFoldPush(code, size, pos + first.length) : FoldPush{};
        if (first.cells == 2 && FoldOperation(code, size, pos + first.length) != OP_NONE) {
            shape = SHAPE_PAIR;
            step.m_nFlags = first.fromBase ? STEP_FIRST_FROM_BASE : 0;
            step.m_nFirst = first.value;
            p += first.length;
            count = 1;
        } else if (second.length > 0 && second.cells == 1 &&
                   FoldOperation(code, size, pos + first.length + second.length) != OP_NONE) {
            shape = first.constant ? (second.constant ? SHAPE_KK : SHAPE_KC) : (second.constant ? SHAPE_CK : SHAPE_CC);
            step.m_nFold = static_cast<uint8_t>((first.isFloat ? FOLD_FIRST_FLOAT : 0) |
                                                (second.isFloat ? FOLD_SECOND_FLOAT : 0));
            step.m_nFlags = static_cast<uint8_t>(
                (first.constant ? STEP_FIRST_CONSTANT : 0) | (first.fromBase ? STEP_FIRST_FROM_BASE : 0) |
                (second.constant ? STEP_SECOND_CONSTANT : 0) | (second.fromBase ? STEP_SECOND_FROM_BASE : 0));
            step.m_nFirst = first.value;
            step.m_nSecond = second.value;
            p += first.length + second.length;
            count = 2;
        } else if (first.cells == 1 && FoldOperation(code, size, pos + first.length) != OP_NONE) {
            shape = first.constant ? SHAPE_SK : SHAPE_SC;
            // A lone push lands on top of the stack and so is the operation's second operand,
            // which is why its value and flags go into the second fields.
            step.m_nFold = first.isFloat ? FOLD_SECOND_FLOAT : 0;
            step.m_nFlags = static_cast<uint8_t>((first.constant ? STEP_SECOND_CONSTANT : 0) |
                                                 (first.fromBase ? STEP_SECOND_FROM_BASE : 0));
            step.m_nSecond = first.value;
            p += first.length;
            count = 1;
        } else if (first.cells == 1 && IsStoreMove(code, size, pos + first.length)) {
            // Push, copy down, move: one value goes to its place. With a constant at 20, q is 26
            // and the step ends at 40. m_nMove keeps the full offset of the move, the pushed cell
            // included.
            const int q = pos + first.length;
            step.m_nKind = IDIOM_ASSIGN;
            step.m_nFold = first.isFloat ? FOLD_FIRST_FLOAT : 0;
            step.m_nFlags = static_cast<uint8_t>((first.constant ? STEP_FIRST_CONSTANT : 0) |
                                                 (first.fromBase ? STEP_FIRST_FROM_BASE : 0) |
                                                 (IdiomFromBase(code[q]) ? STEP_STORE_TO_BASE : 0));
            step.m_nFirst = first.value;
            step.m_nStore = IdiomCellOffset(code + q + 2);
            step.m_nMove = IdiomCellOffset(code + q + 10);
            step.m_nCount = 3;
            step.m_nNext = q + 14;
            return step;
        } else if (first.cells == 1 && !first.constant && IsJumpZero(code, size, pos + first.length)) {
            const int q = pos + first.length;
            step.m_nKind = IDIOM_BRANCH_CELL;
            step.m_nFlags = static_cast<uint8_t>((first.fromBase ? STEP_FIRST_FROM_BASE : 0) |
                                                 (code[q] == 31 ? STEP_JUMP_IF_ZERO : 0));
            step.m_nFirst = first.value;
            step.m_nCount = 2;
            step.m_nTarget = IdiomTarget(q, code + q + 2);
            step.m_nNext = q + 6;
            return step;
        } else {
            return step;
        }
    } else if (IsStoreMove(code, size, pos)) {
        step.m_nKind = IDIOM_STORE_MOVE;
        step.m_nFlags = IdiomFromBase(code[pos]) ? STEP_STORE_TO_BASE : 0;
        step.m_nStore = IdiomCellOffset(code + pos + 2);
        step.m_nMove = IdiomCellOffset(code + pos + 10);
        step.m_nCount = 2;
        step.m_nNext = pos + 14;
        return step;
    }
    const uint8_t operation = FoldOperation(code, size, p);
    if (operation == OP_NONE) {
        return step;
    }
    step.m_nOperation = operation;
    step.m_nOp = code[p];
    p += 2;
    ++count;
    // Where the result goes.
    if (!IsFloatResult(operation) && IsJumpZero(code, size, p)) {
        // The kind is a base plus the shape, so each base needs a row of free numbers, one for
        // each shape; FallsThrough and Build test that range. A copy, a constant, a comparison and
        // a jump from pos 0 end at 22 with a count of 4.
        step.m_nKind = static_cast<uint8_t>(IDIOM_OPERATE_BRANCH + shape);
        step.m_nFlags |= code[p] == 31 ? STEP_JUMP_IF_ZERO : 0;
        step.m_nTarget = IdiomTarget(p, code + p + 2);
        step.m_nNext = p + 6;
        ++count;
    } else if (IsStoreMove(code, size, p)) {
        step.m_nKind = static_cast<uint8_t>(IDIOM_OPERATE_STORE + shape);
        step.m_nFlags |= IdiomFromBase(code[p]) ? STEP_STORE_TO_BASE : 0;
        step.m_nStore = IdiomCellOffset(code + p + 2);
        step.m_nMove = IdiomCellOffset(code + p + 10);
        step.m_nNext = p + 14;
        count += 2;
    } else if (shape != SHAPE_SS) {
        step.m_nKind = static_cast<uint8_t>(IDIOM_OPERATE + shape);
        step.m_nNext = p;
    } else {
        // A lone operation is a single step.
        return step;
    }
    step.m_nCount = static_cast<uint8_t>(count);
    return step;
}

// Compares the code's bytes and not its address, so the same script loaded anew finds its table
// again. Null, empty or overlong code gives null. A miss refills the tables in turn and in place,
// so after kTables further misses a pointer returned here leads to the steps of other code.
const CVirtualMachineIdioms::Table* CVirtualMachineIdioms::Find(const uint8_t* code, int size, bool fused) {
    if (code == nullptr || size <= 0 || size > kMaxMarkedCode) {
        return nullptr;
    }
    for (Table& table : m_lTables) {
        if (table.m_bFused == fused && table.m_lCode.size() == static_cast<size_t>(size) &&
            std::memcmp(table.m_lCode.data(), code, size) == 0) {
            return &table;
        }
    }
    Table& table = m_lTables[m_nNext];
    m_nNext = (m_nNext + 1) % kTables;
    ++m_nBuilt;
    Build(&table, code, size, fused);
    // Build clears m_lCode, so the key is stored after it; the other way round the table would not
    // be found again.
    table.m_lCode.assign(code, code + size);
    return &table;
}

// Returns false for code it does not take and true otherwise, even when no instruction got a step
// and the table stays empty. m_lCode is left empty either way, so a caller that wants the table
// found by its bytes has to set it, as Find does.
bool CVirtualMachineIdioms::Build(Table* out, const uint8_t* code, int size, bool fused) {
    Table& table = *out;
    table.m_lCode.clear();
    table.m_nIndexBase = 0;
    table.m_lIndex.clear();
    table.m_lSteps.clear();
    table.m_bThreaded = false;
    table.m_bFused = fused;
    if (code == nullptr || size <= 0 || size > kMaxMarkedCode) {
        return false;
    }
    // Steps only where instructions start as a run can reach them: from the
    // code's start and from every target a jump, call or store-state names,
    // each read on until a return or a jump leaves it. The steps a run takes
    // then lie next to each other, and the functions a script never calls
    // (the unused parts of its include files) cost nothing. A run that gets
    // anywhere else goes on through the general loop until it meets a step.
    std::vector<uint8_t> marks(static_cast<size_t>(size), IDIOM_NONE);
    int first = size;
    int last = -1;
    std::vector<int> roots = {0};
    while (!roots.empty()) {
        int pos = roots.back();
        roots.pop_back();
        // A position once marked is not read again, which ends the walk on loops in the code. The
        // same test drops roots outside the code, so a store-state target can be pushed unchecked.
        while (pos >= 0 && pos < size && marks[static_cast<size_t>(pos)] == IDIOM_NONE) {
            const int length = InstructionLength(code, size, pos);
            if (length == 0) {
                break;
            }
            const uint8_t mark = MarkAt(code, size, pos, fused);
            if (mark == IDIOM_NONE) {
                // Left to the general loop; read on past it once.
                marks[static_cast<size_t>(pos)] = kUnmarkedStart;
            } else {
                marks[static_cast<size_t>(pos)] = mark;
                first = pos < first ? pos : first;
                last = pos > last ? pos : last;
            }
            const uint8_t opcode = code[pos];
            if (opcode == 29 || opcode == 30 || opcode == 31 || opcode == 37) {
                const int64_t target = static_cast<int64_t>(pos) + IdiomRead32(code + pos + 2);
                if (target >= 0 && target < size) {
                    roots.push_back(static_cast<int>(target));
                }
            } else if (opcode == 28 || opcode == 44) {
                roots.push_back(pos + code[pos + 1]);
            }
            if (opcode == 29 || opcode == 32) {
                break;
            }
            // On by one instruction, not by the length of the fused step, so instructions inside a
            // fused sequence get steps of their own for a jump that lands there.
            pos += length;
        }
    }
    if (last < first) {
        return true;
    }
    // The index covers the span from the first to the last step and holds -1 where no step starts.
    // With steps at 20, 28 and 34 it has 15 entries, and entries 0, 8 and 14 hold 0, 1 and 2.
    table.m_nIndexBase = first;
    table.m_lIndex.assign(static_cast<size_t>(last - first + 1), -1);
    size_t steps = 0;
    for (int pos = first; pos <= last; ++pos) {
        const uint8_t mark = marks[static_cast<size_t>(pos)];
        steps += mark != IDIOM_NONE && mark != kUnmarkedStart ? 1 : 0;
    }
    table.m_lSteps.reserve(steps);
    for (int pos = first; pos <= last; ++pos) {
        const uint8_t mark = marks[static_cast<size_t>(pos)];
        if (mark != IDIOM_NONE && mark != kUnmarkedStart) {
            table.m_lIndex[static_cast<size_t>(pos - first)] = static_cast<int32_t>(table.m_lSteps.size());
            const bool folded = mark >= IDIOM_OPERATE && mark < IDIOM_TEXT_CONSTANT;
            table.m_lSteps.push_back(folded ? Fold(code, size, pos) : Decode(code, pos, mark));
        }
    }
    // Pointers into m_lSteps are taken now that the vector has its full length; adding a step
    // later could move the steps and leave the pointers behind. For the same reason a copied table
    // would still point into the original.
    for (Step& step : table.m_lSteps) {
        step.m_nNextStep = table.StepAt(step.m_nNext);
        step.m_nTargetStep = table.StepAt(step.m_nTarget);
        step.m_pNext = step.m_nNextStep >= 0 ? &table.m_lSteps[static_cast<size_t>(step.m_nNextStep)] : nullptr;
        step.m_pTarget = step.m_nTargetStep >= 0 ? &table.m_lSteps[static_cast<size_t>(step.m_nTargetStep)] : nullptr;
        step.m_pHandler = nullptr;
    }
    table.m_bThreaded = false;
    // A step falling through into a jump goes on at the jump's target: the
    // jump is counted with it, and its run ends there.
    for (Step& step : table.m_lSteps) {
        const Step* next = step.m_pNext;
        // The count has to fit a byte, hence the 255. Jumps do not fall through, so this pass
        // leaves their own fields alone, and one jump is skipped, not a chain of them. When the
        // target has no step, m_pNext becomes null and m_nNext still says where to go on.
        if (FallsThrough(step.m_nKind) && next != nullptr && next->m_nKind == IDIOM_JUMP && step.m_nCount < 255) {
            step.m_nNext = next->m_nTarget;
            step.m_nNextStep = next->m_nTargetStep;
            step.m_pNext = next->m_pTarget;
            step.m_nFold |= FOLD_JUMPED;
            ++step.m_nCount;
        }
    }
    // An increment or decrement in place going on to a compare-and-branch
    // (the step of a loop's counter and its test) is one step.
    for (Step& step : table.m_lSteps) {
        const Step* next = step.m_pNext;
        // The jumps are already joined, so a counter step that jumps back to a loop's test finds
        // the test as its m_pNext. The step and its jump count 2, a copy, constant, comparison and
        // branch 4, which makes 6 together.
        if (step.m_nKind != IDIOM_STEP || next == nullptr || next->m_nKind < IDIOM_OPERATE_BRANCH ||
            next->m_nKind >= IDIOM_OPERATE_BRANCH + int{SHAPES} || step.m_nCount + next->m_nCount > 255) {
            continue;
        }
        Step joined = *next;
        joined.m_nPos = step.m_nPos;
        joined.m_nCount = static_cast<uint8_t>(step.m_nCount + next->m_nCount);
        joined.m_nPrefix = step.m_nFirst;
        joined.m_nFold = static_cast<uint8_t>(next->m_nFold | FOLD_PREFIX | (step.m_nOp ? FOLD_PREFIX_INCREMENT : 0) |
                                              ((step.m_nFlags & STEP_FIRST_FROM_BASE) ? FOLD_PREFIX_FROM_BASE : 0));
        step = joined;
    }
    // A step falling through goes on to a later position: from the last
    // backwards, each run is known when its predecessor asks for it. The
    // flags the interpreter tests on every run are read into bytes of
    // their own.
    for (size_t i = table.m_lSteps.size(); i-- > 0;) {
        Step& step = table.m_lSteps[i];
        step.m_nPrefixDelta = !(step.m_nFold & FOLD_PREFIX) ? 0 : (step.m_nFold & FOLD_PREFIX_INCREMENT) ? 1 : -1;
        step.m_nBranchIfZero = (step.m_nFlags & STEP_JUMP_IF_ZERO) ? 1 : 0;
        // The float bits are set from constants alone, so for a copied cell this byte says
        // TYPE_INT whatever the cell holds.
        step.m_nFirstType = (step.m_nFold & FOLD_FIRST_FLOAT) ? CVirtualMachineStack::TYPE_FLOAT
                                                                : CVirtualMachineStack::TYPE_INT;
        step.m_nSecondType = (step.m_nFold & FOLD_SECOND_FLOAT) ? CVirtualMachineStack::TYPE_FLOAT
                                                                  : CVirtualMachineStack::TYPE_INT;
        step.m_nRun = step.m_nCount;
        // m_nRun adds up the instructions from here to the end of the straight line. With counts
        // of 2, 3 and then a branch of 4, the runs are 9, 7 and 4. A step joined with a jump ends
        // its run, since its next step may lie earlier in the table, where nothing is summed yet.
        if (FallsThrough(step.m_nKind) && !(step.m_nFold & FOLD_JUMPED) && step.m_nNextStep >= 0) {
            step.m_nRun += table.m_lSteps[static_cast<size_t>(step.m_nNextStep)].m_nRun;
        }
    }
    return true;
}

// Tells whether a step goes on at m_nNext with nothing to decide. A command is listed as not
// falling through although Decode gives it an m_nNext, so a run's count ends with it.
bool CVirtualMachineIdioms::FallsThrough(uint8_t kind) {
    switch (kind) {
        case IDIOM_COMPARE_JUMP:
        case IDIOM_STEP_JUMP:
        case IDIOM_BRANCH_CELL:
        case IDIOM_JUMP:
        case IDIOM_CALL:
        case IDIOM_RETURN:
        case IDIOM_JUMP_ZERO:
        case IDIOM_COMMAND:
        case IDIOM_NONE:
            return false;
        default:
            return kind < IDIOM_OPERATE_BRANCH || kind >= int{IDIOM_OPERATE_BRANCH} + int{SHAPES};
    }
}
