#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The decoded form of byte code: a step for each instruction the interpreter
// runs from its decoded operands (pushes, copies, int, float and vector
// arithmetic, comparisons, jumps, calls, commands, texts, destructs). Any
// code is folded as well: an operation takes the operands its pushes would
// push straight from their cells or constants, and stores its result or
// branches on it in the same step; two pushes in a row, a copy into a
// variable and a branch on a copied cell are one step each; a step falling
// into a jump goes on at the jump's target, and a counter's step joins the
// test it goes on to. When fused, the short sequences of the fused idioms
// are steps too (a loop test, an int sum into a variable, a text append, a
// store of the top into a variable, a loop counter's step and the jump
// back). A mark only says that the instructions lie whole inside the code
// and have the right opcodes, types and fixed operands; the interpreter
// still checks the stack before using one, and leaves to its general loop
// whenever a check fails or the budget could end inside a run of steps.
// Steps sit where instructions start as the code is read from its start and
// from the targets it names, each read up to a return or a jump: code no run
// can reach gets none. A prepared script (CVirtualMachinePrepared)
// holds its own tables; for code run without one, the tables of the last
// few codes are kept here, found again by their bytes.
class CVirtualMachineIdioms {
public:
    enum : uint8_t {
        IDIOM_NONE = 0,
        // copy one cell to the top; int constant; int comparison; jump if
        // zero / not zero.
        IDIOM_COMPARE_JUMP = 1,
        // two int cells pushed (one copy of two cells, or two pushes of a
        // copied cell or an int constant); int add, subtract or multiply;
        // copy the top down one cell; move the stack pointer down. The same
        // with float cells and constants (STEP_FLOAT).
        IDIOM_ARITHMETIC = 2,
        // copy a text cell to the top; a text constant; join; copy the top
        // down one cell; move the stack pointer down one cell.
        IDIOM_TEXT_APPEND = 3,
        // copy the top down one cell; move the stack pointer down.
        IDIOM_STORE_POP = 4,
        // increment or decrement an int cell; jump.
        IDIOM_STEP_JUMP = 5,
        // Single instructions, decoded once: jump, call, return, reserve a
        // plain cell (the type in m_nOp, the value in m_nFirst), an int or
        // float constant (likewise), a copy of m_nSecond cells to the top,
        // a move of the stack pointer, a copy of m_nSecond cells down, int
        // arithmetic and logic (opcode in m_nOp), a comparison of ints or
        // floats (STEP_FLOAT), float arithmetic, an equality of plain cells,
        // a jump if zero / not zero (STEP_JUMP_IF_ZERO), an increment or
        // decrement in place, negate / complement / not (the opcode in
        // m_nOp, the type in m_nFlags), saving and restoring the base
        // pointer, an engine command (id in m_nFirst, arguments in
        // m_nSecond), a store-state (resume position in m_nFirst, slice
        // sizes in m_nSecond and m_nStore), and the object constant.
        IDIOM_FIRST_SINGLE = 16,
        IDIOM_JUMP = 16,
        IDIOM_CALL = 17,
        IDIOM_RETURN = 18,
        IDIOM_RESERVE = 19,
        IDIOM_CONSTANT = 20,
        IDIOM_PUSH_CELLS = 21,
        IDIOM_MOVE = 22,
        IDIOM_COPY_DOWN = 23,
        IDIOM_INT_BINARY = 24,
        IDIOM_COMPARE = 25,
        IDIOM_FLOAT_ARITHMETIC = 26,
        IDIOM_EQUAL = 27,
        IDIOM_JUMP_ZERO = 28,
        IDIOM_STEP = 29,
        IDIOM_UNARY = 30,
        IDIOM_SAVE_BASE = 31,
        IDIOM_RESTORE_BASE = 32,
        IDIOM_COMMAND = 33,
        IDIOM_STORE_STATE = 34,
        IDIOM_OBJECT_CONSTANT = 35,
        // Folded forms, made for any code whether fused or not: an
        // operation (int arithmetic and logic, float arithmetic, a
        // comparison, an equality of plain cells; see OP_*) that takes its
        // right operand, or both, straight from the instructions pushing
        // them (a copy of one cell, an int or float constant, or one copy
        // of two cells for both; the shape, SHAPE_*, is added to the kind),
        // and leaves its result pushed (OPERATE), copied down one cell with
        // the stack pointer then moved (OPERATE_STORE), or tested by the
        // jump if zero / not zero after it (OPERATE_BRANCH). ASSIGN: one
        // pushed cell or constant copied down, the stack pointer then moved.
        // BRANCH_CELL: a copied cell tested by the jump after it.
        // STORE_MOVE: the top copied down one cell, the stack pointer then
        // moved.
        IDIOM_OPERATE = 36,
        IDIOM_OPERATE_STORE = 44,
        IDIOM_OPERATE_BRANCH = 52,
        IDIOM_ASSIGN = 60,
        IDIOM_BRANCH_CELL = 61,
        IDIOM_STORE_MOVE = 62,
        // Two pushes in a row, each a copied cell or a constant (an int or
        // float constant, or a reserved plain cell; the constants' types in
        // m_nOp and m_nStore): PAIR_* is added to the kind.
        IDIOM_PUSH_PAIR = 63,
        // A text constant (its length in m_nSecond, its bytes at
        // m_nTarget); a join of two texts.
        IDIOM_TEXT_CONSTANT = 67,
        IDIOM_JOIN = 68,
        // Vector arithmetic: the opcode in m_nOp, the operand types in
        // m_nFlags (vector and vector, vector and float, float and vector).
        IDIOM_VECTOR = 69,
        // A destruct: cells in all in m_nFirst, skipped in m_nSecond, kept in
        // m_nStore.
        IDIOM_DESTRUCT = 70,
        IDIOM_LAST = 70,
    };
    enum : uint8_t {
        PAIR_CC = 0,
        PAIR_CK = 1,
        PAIR_KC = 2,
        PAIR_KK = 3,
    };
    // Where a folded operation's operands come from: S the stack, C a
    // copied cell, K a constant; PAIR one copy of two cells.
    enum : uint8_t {
        SHAPE_SS = 0,
        SHAPE_SC = 1,
        SHAPE_SK = 2,
        SHAPE_CC = 3,
        SHAPE_CK = 4,
        SHAPE_KC = 5,
        SHAPE_KK = 6,
        SHAPE_PAIR = 7,
        SHAPES = 8,
    };
    // The operation of a folded step, with the operand types it needs.
    enum : uint8_t {
        // Two ints, an int: add, subtract, multiply, and, or, bitwise or,
        // xor, bitwise and, shift left, shift right rounding toward zero,
        // shift right, divide, modulo.
        OP_ADD = 0, OP_SUBTRACT, OP_MULTIPLY, OP_LOGICAL_AND, OP_LOGICAL_OR, OP_OR, OP_XOR, OP_AND,
        OP_SHIFT_LEFT, OP_SHIFT_RIGHT_TO_ZERO, OP_SHIFT_RIGHT, OP_DIVIDE, OP_MODULO,
        // Two ints, 1 or 0: >=, >, <, <=.
        OP_GEQ, OP_GT, OP_LT, OP_LEQ,
        // Two floats, a float: add, subtract, multiply, divide.
        OP_FLOAT_ADD, OP_FLOAT_SUBTRACT, OP_FLOAT_MULTIPLY, OP_FLOAT_DIVIDE,
        // Two floats, 1 or 0.
        OP_FLOAT_GEQ, OP_FLOAT_GT, OP_FLOAT_LT, OP_FLOAT_LEQ,
        // An int, float or object on the right, any plain cell on the left.
        OP_EQUAL, OP_NOT_EQUAL,
        OP_NONE,
    };
    // Which operands are floats among a folded step's constants; JUMPED:
    // its next step is the target of a jump that followed it. PREFIX: a
    // compare-and-branch step that first increments (PREFIX_INCREMENT) or
    // decrements an int cell (m_nPrefix, from the base with
    // PREFIX_FROM_BASE), as an increment in place followed, or jumping
    // back to, the test does.
    enum : uint8_t {
        FOLD_PREFIX = 1,
        FOLD_PREFIX_INCREMENT = 2,
        FOLD_PREFIX_FROM_BASE = 4,
        FOLD_FIRST_FLOAT = 8,
        FOLD_SECOND_FLOAT = 16,
        FOLD_JUMPED = 32,
    };
    // Codes larger than this are run without marks (a table takes up to
    // about 50 bytes a code byte).
    static constexpr int kMaxMarkedCode = 128 * 1024;
    static constexpr int kTables = 8;

    enum : uint8_t {
        STEP_FIRST_FROM_BASE = 1,
        STEP_SECOND_FROM_BASE = 2,
        STEP_STORE_TO_BASE = 4,
        STEP_FIRST_CONSTANT = 8,
        STEP_SECOND_CONSTANT = 16,
        STEP_PAIR_COPY = 32,
        STEP_JUMP_IF_ZERO = 64,
        STEP_FLOAT = 128,
    };
    // A marked place decoded: its operands read once. Cell offsets are
    // in cells, relative to the stack pointer unless the flag says base.
    struct Step {
        uint8_t m_nKind;
        uint8_t m_nOp;      // the comparison or arithmetic opcode; 1 increment, 0 decrement
        uint8_t m_nFlags;   // STEP_*
        uint8_t m_nCount;   // instructions it stands for
        uint8_t m_nFold;    // FOLD_*
        uint8_t m_nOperation;  // OP_* of a folded operation
        // What a prefixed step adds to its cell (1 or -1; 0 without a
        // prefix), and 1 when a branch is taken on zero (STEP_JUMP_IF_ZERO).
        int8_t m_nPrefixDelta;
        uint8_t m_nBranchIfZero;
        int32_t m_nFirst;   // the first copy's offset, or the constant pushed
        int32_t m_nSecond;  // the second copy's offset or constant; the constant compared; the text's length
        int32_t m_nStore;   // the copy down's offset
        int32_t m_nMove;    // the stack pointer's move
        int32_t m_nNext;    // the position after it
        int32_t m_nTarget;  // the jump's target (-2 outside the int range); the text's position
        // The steps at m_nNext and m_nTarget, or -1.
        int32_t m_nNextStep;
        int32_t m_nTargetStep;
        // Where the step starts, and the instructions from it to the end of
        // its straight run: the steps that fall through into the next one
        // charge the budget once for the whole run when it is entered.
        int32_t m_nPos;
        int32_t m_nRun;
        // The cell a prefixed step increments or decrements.
        int32_t m_nPrefix;
        // The cell types of a folded step's constant operands (int or float
        // as FOLD_FIRST_FLOAT and FOLD_SECOND_FLOAT say).
        uint8_t m_nFirstType;
        uint8_t m_nSecondType;
        // The steps at m_nNext and m_nTarget, or null; and the interpreter's code for the
        // kind, set by the interpreter the first time it runs the table.
        const Step* m_pNext;
        const Step* m_pTarget;
        mutable const void* m_pHandler;
    };
    // Whether a step of that kind always goes on to the step after it.
    static bool FallsThrough(uint8_t kind);
    struct Table {
        // The bytes the table was built for (kept only by the memo of
        // Find, which compares them).
        std::vector<uint8_t> m_lCode;
        // Whether the sequences are marked, or only single instructions.
        bool m_bFused = true;
        // For each code byte from m_nIndexBase to the last step's, the index
        // of its step, or -1.
        int32_t m_nIndexBase = 0;
        std::vector<int32_t> m_lIndex;
        std::vector<Step> m_lSteps;
        // Set once the interpreter has filled in the steps' handlers.
        mutable bool m_bThreaded = false;
        // The index of the step at pos, or -1.
        int32_t StepAt(int64_t pos) const {
            const uint64_t at = static_cast<uint64_t>(pos - m_nIndexBase);
            return at < m_lIndex.size() ? m_lIndex[static_cast<size_t>(at)] : -1;
        }
        // Bytes the table takes, roughly.
        size_t Footprint() const {
            return m_lCode.capacity() + m_lIndex.capacity() * sizeof(int32_t) +
                   m_lSteps.capacity() * sizeof(Step);
        }
    };

    // The table of that code, or null (empty or too large code), for code
    // that comes without a prepared form: the last few codes run are kept
    // and found again by their bytes. Valid until a call builds another.
    const Table* Find(const uint8_t* code, int size, bool fused = true);
    // Counts the tables built: a table found stays valid while this stays.
    int TablesBuilt() const { return m_nBuilt; }
    // Builds the table of the code into table (the code not kept); false,
    // with the table empty, for empty or too large code.
    static bool Build(Table* table, const uint8_t* code, int size, bool fused);

    // The length of the instruction at pos as the interpreter reads it; 0
    // when it is invalid or does not lie whole inside the code.
    static int InstructionLength(const uint8_t* code, int size, int pos);
    // Fills marks (size bytes) for the code: sequences (when fused) and
    // single instructions.
    static void Mark(const uint8_t* code, int size, uint8_t* marks, bool fused = true);
    // The mark of the one instruction at pos.
    static uint8_t MarkAt(const uint8_t* code, int size, int pos, bool fused);
    // The step of the mark at pos.
    static Step Decode(const uint8_t* code, int pos, uint8_t mark);
    // The folded step starting at pos, or IDIOM_NONE in its kind.
    static Step Fold(const uint8_t* code, int size, int pos);

private:
    // While a table is built: an instruction reached that no step stands for.
    static constexpr uint8_t kUnmarkedStart = 0xFF;
    // The same without push pairs.
    static Step FoldOwn(const uint8_t* code, int size, int pos);

public:

private:
    Table m_lTables[kTables];
    int m_nNext = 0;
    int m_nBuilt = 0;
};
