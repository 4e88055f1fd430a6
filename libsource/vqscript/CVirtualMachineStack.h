#pragma once
#include <cstddef>
#include <cstdint>

class CQelString;
class CResGFF;
class CVirtualMachineInternal;
struct CResStruct;

// The typed value stack scripts compute on. Every cell has a type byte and a
// 64-bit value; the stack owns the strings and engine structures its cells
// point at. Engine structures are created, copied, compared, destroyed,
// saved and loaded only through the owning machine's command implementer.
class CVirtualMachineStack {
public:
    enum : uint8_t {
        TYPE_INT = 3,
        TYPE_FLOAT = 4,
        TYPE_STRING = 5,
        TYPE_OBJECT = 6,
        TYPE_STRUCTURE_FIRST = 16,
        TYPE_STRUCTURE_LAST = 25,
    };
    static constexpr uint32_t kInvalidObjectId = 0x7F000000;
    // Cells added at a time when a push finds the stack full.
    static constexpr int kGrowth = 256;
    // The most cells one slice of a situation can carry.
    static constexpr int kSliceLimit = 65536;
    // No stack grows or loads beyond both slices of a situation plus its
    // spare room: hostile byte code or saves cannot make it take more.
    static constexpr int kMaxCapacity = 2 * kSliceLimit + 16;
    // The longest text a script value may hold (the longest constant the
    // code can carry, plus one), and the bytes of text one run may make
    // (constants, joins, copies and command results), so that a hostile
    // script stops within bounded memory and time.
    static constexpr size_t kMaxTextLength = size_t{1} << 16;
    static constexpr size_t kTextBudget = size_t{16} << 20;

    CVirtualMachineStack();
    ~CVirtualMachineStack();
    CVirtualMachineStack(const CVirtualMachineStack&) = delete;
    CVirtualMachineStack& operator=(const CVirtualMachineStack&) = delete;

    static bool IsStructureType(int type) { return type >= TYPE_STRUCTURE_FIRST && type <= TYPE_STRUCTURE_LAST; }
    static bool IsCellType(int type) { return (type >= TYPE_INT && type <= TYPE_OBJECT) || IsStructureType(type); }

    // Pushes a cell of that type with its default value; 0 (nothing pushed)
    // for an unknown type, a structure type without an owning machine, or a
    // stack at its largest size.
    int AddToTopOfStack(int type);
    // Releases the cells from the top down to index n; nothing when n is
    // negative or not below the stack pointer.
    void SetStackPointer(int n) {
        if (n < 0 || n >= m_nStackPointer) {
            return;
        }
        for (int i = m_nStackPointer - 1; i >= n; --i) {
            if (!IsPlainType(m_pchStackTypes[i])) {
                ReleaseCell(i);
            }
        }
        m_nStackPointer = n;
    }
    int GetStackPointer() const { return m_nStackPointer; }
    // Releases every cell and frees the arrays.
    void ClearStack();
    // Deep-copies cell `from` into cell `to`; a `to` equal to the stack
    // pointer pushes a new top cell first. 0 (nothing changed) when either
    // index is negative, `from` is not in use, `to` lies above the stack
    // pointer, the stack has no owning machine, or the copy is a text the
    // run's text budget cannot take.
    int AssignLocationToLocation(int from, int to);
    // A new text of the first length bytes (at least one, none of them 0),
    // its array twice what it needs (up to the longest text's), as texts
    // pushed are most often joined to next.
    static CQelString* NewText(const char* bytes, size_t length);
    // Replaces the contents by a deep copy of slices of source: the cells
    // just below its base pointer and its top cells (byte counts; both below
    // 4 bytes take the whole stack).
    void CopyFromStack(const CVirtualMachineStack* source, int topBytes, int baseBytes);

    // 1 when written.
    int SaveStack(CResGFF* gff, CResStruct* s);
    // 1 when read; 0, with the stack left empty, for data that does not
    // describe a stack: counts out of range, missing cells, unknown types.
    int LoadStack(CResGFF* gff, CResStruct* s);

    // Cell access for the interpreter and the command implementers. Indices
    // are the caller's to check against the stack pointer.
    uint8_t GetType(int i) const { return m_pchStackTypes[i]; }
    int32_t GetInt(int i) const { return static_cast<int32_t>(m_pStackNodes[i]); }
    float GetFloat(int i) const;
    uint32_t GetObject(int i) const { return static_cast<uint32_t>(m_pStackNodes[i]); }
    CQelString* GetString(int i) const { return reinterpret_cast<CQelString*>(static_cast<uintptr_t>(m_pStackNodes[i])); }
    void* GetStructure(int i) const { return reinterpret_cast<void*>(static_cast<uintptr_t>(m_pStackNodes[i])); }
    uint64_t GetValue(int i) const { return m_pStackNodes[i]; }
    // Stores a plain value into a cell in use (no release of the old one).
    void SetValue(int i, uint64_t value) { m_pStackNodes[i] = value; }
    // Pushes a plain cell (int, float bits or object) / takes ownership of a
    // string or structure; 0 when the stack cannot grow (the string or
    // structure is then the caller's again).
    int PushValue(uint8_t type, uint64_t value) {
        if (m_nStackPointer >= m_nTotalSize && !Grow()) {
            return 0;
        }
        m_pchStackTypes[m_nStackPointer] = type;
        m_pStackNodes[m_nStackPointer] = value;
        ++m_nStackPointer;
        return 1;
    }
    // 1, with the run's text budget charged, when a text of that length may
    // be made; 0 (nothing charged) when it is too long or the budget is spent.
    int ChargeText(size_t length) {
        if (length > kMaxTextLength || length > m_nTextLeft) {
            return 0;
        }
        m_nTextLeft -= length;
        return 1;
    }
    // A new run starts with the whole text budget.
    void ResetTextBudget() { m_nTextLeft = kTextBudget; }
    // True when releasing or copying the cell involves no owned object.
    static bool IsPlainType(int type) { return type != TYPE_STRING && !IsStructureType(type); }
    static uint64_t FromPointer(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

    int m_nStackPointer;
    int m_nBasePointer;
    int m_nTotalSize;
    uint8_t* m_pchStackTypes;
    uint64_t* m_pStackNodes;
    CVirtualMachineInternal* m_pVMachine;
    // Bytes of text the current run may still make.
    size_t m_nTextLeft;

private:
    int Grow();
    // Frees the string or destroys the structure a cell owns.
    void ReleaseCell(int i);
    // The value a copy of cell i of source holds (deep for strings and
    // structures).
    uint64_t DuplicateValue(const CVirtualMachineStack* source, int i) const;
    int LoadCell(CResGFF* gff, CResStruct* element, int i);
    // Sets both arrays to exactly capacity cells; 0 when out of range.
    int Allocate(int capacity);
};
