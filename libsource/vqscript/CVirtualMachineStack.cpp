/*
 * Holds a script machine's values in two parallel arrays, one of type bytes and one of 64-bit
 * values, that are always resized together. A value is either the data itself or a pointer to a
 * string or structure the cell owns; the type byte decides which, so it must be right whenever a
 * cell is released or copied. Pushes, cell copies, slice copies and loads fill the arrays, with
 * ReleaseCell ending ownership and DuplicateValue making the second owned object a copy needs.
 * Structure cells depend on m_pVMachine, whose implementer does the work on them.
 */
#include "CVirtualMachineStack.h"

#include <cstring>

#include "CQelString.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CVirtualMachineCmdImplementer.h"
#include "CVirtualMachineInternal.h"

namespace {

// Gives null without a machine, so callers test one pointer for both cases.
CVirtualMachineCmdImplementer* Implementer(const CVirtualMachineInternal* machine) {
    return machine != nullptr ? machine->GetCommandImplementer() : nullptr;
}

}  // namespace

CVirtualMachineStack::CVirtualMachineStack()
    : m_nStackPointer(0),
      m_nBasePointer(0),
      m_nTotalSize(0),
      m_pchStackTypes(nullptr),
      m_pStackNodes(nullptr),
      m_pVMachine(nullptr),
      m_nTextLeft(kTextBudget) {}

CVirtualMachineStack::~CVirtualMachineStack() {
    ClearStack();
}

float CVirtualMachineStack::GetFloat(int i) const {
    // The low 32 bits are the float's own bit pattern, so they are copied and not converted: 1.0f
    // is held as 0x3F800000, which a numeric cast would turn into 1065353216.
    const uint32_t bits = static_cast<uint32_t>(m_pStackNodes[i]);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Moves the cells in use into new arrays, owned pointers included, without copying what they point
// at. The capacity must not be below m_nStackPointer or the copies would overrun: Grow only goes
// up, and the other callers clear the stack first.
int CVirtualMachineStack::Allocate(int capacity) {
    if (capacity < 0 || capacity > kMaxCapacity) {
        return 0;
    }
    uint8_t* types = capacity > 0 ? new uint8_t[capacity] : nullptr;
    uint64_t* values = capacity > 0 ? new uint64_t[capacity] : nullptr;
    if (m_nStackPointer > 0) {
        std::memcpy(types, m_pchStackTypes, static_cast<size_t>(m_nStackPointer));
        std::memcpy(values, m_pStackNodes, static_cast<size_t>(m_nStackPointer) * sizeof(uint64_t));
    }
    delete[] m_pchStackTypes;
    delete[] m_pStackNodes;
    m_pchStackTypes = types;
    m_pStackNodes = values;
    m_nTotalSize = capacity;
    return 1;
}

// From an empty stack the sizes run 0, 256, 512 and on to 131072; the last step is cut to the
// limit of 131088.
int CVirtualMachineStack::Grow() {
    if (m_nTotalSize >= kMaxCapacity) {
        return 0;
    }
    int capacity = m_nTotalSize + kGrowth;
    if (capacity > kMaxCapacity) {
        capacity = kMaxCapacity;
    }
    return Allocate(capacity);
}

int CVirtualMachineStack::AddToTopOfStack(int type) {
    switch (type) {
        case TYPE_INT:
        case TYPE_FLOAT:
        case TYPE_STRING:
            return PushValue(static_cast<uint8_t>(type), 0);
        // Only objects need a default other than 0; for strings and structures 0 is a null
        // pointer, a cell that owns nothing yet.
        case TYPE_OBJECT:
            return PushValue(TYPE_OBJECT, kInvalidObjectId);
        default:
            if (IsStructureType(type) && m_pVMachine != nullptr) {
                return PushValue(static_cast<uint8_t>(type), 0);
            }
            return 0;
    }
}

// Zeroes the value but keeps the type byte, so a second release of the same cell finds a null
// pointer and frees nothing.
void CVirtualMachineStack::ReleaseCell(int i) {
    const uint8_t type = m_pchStackTypes[i];
    if (type == TYPE_STRING) {
        delete GetString(i);
    } else if (IsStructureType(type)) {
        void* structure = GetStructure(i);
        CVirtualMachineCmdImplementer* implementer = Implementer(m_pVMachine);
        if (structure != nullptr && implementer != nullptr) {
            implementer->DestroyGameDefinedStructure(type - TYPE_STRUCTURE_FIRST, structure);
        }
    }
    m_pStackNodes[i] = 0;
}

void CVirtualMachineStack::ClearStack() {
    // Cells go before the arrays, because their types and pointers are read from there. The owning
    // machine and the remaining text budget are left as they were.
    for (int i = m_nStackPointer - 1; i >= 0; --i) {
        ReleaseCell(i);
    }
    m_nStackPointer = 0;
    m_nBasePointer = 0;
    m_nTotalSize = 0;
    delete[] m_pchStackTypes;
    delete[] m_pStackNodes;
    m_pchStackTypes = nullptr;
    m_pStackNodes = nullptr;
}

uint64_t CVirtualMachineStack::DuplicateValue(const CVirtualMachineStack* source, int i) const {
    const uint8_t type = source->m_pchStackTypes[i];
    if (type == TYPE_STRING) {
        const CQelString* text = source->GetString(i);
        return text != nullptr ? FromPointer(new CQelString(*text)) : 0;
    }
    if (IsStructureType(type)) {
        // This stack's implementer makes the copy, not the source's, so a stack without a machine
        // receives null structures.
        CVirtualMachineCmdImplementer* implementer = Implementer(m_pVMachine);
        if (implementer == nullptr) {
            return 0;
        }
        return FromPointer(implementer->CopyGameDefinedStructure(type - TYPE_STRUCTURE_FIRST, source->GetStructure(i)));
    }
    return source->m_pStackNodes[i];
}

int CVirtualMachineStack::AssignLocationToLocation(int from, int to) {
    if (from < 0 || to < 0 || m_pVMachine == nullptr || from >= m_nStackPointer || to > m_nStackPointer) {
        return 0;
    }
    if (from == to) {
        return 1;
    }
    // A copied text counts against the run's text budget.
    const CQelString* text = m_pchStackTypes[from] == TYPE_STRING ? GetString(from) : nullptr;
    const size_t length = text != nullptr ? std::strlen(text->CStr()) : 0;
    // Charged before any cell is touched, so a refused text leaves both cells as they were.
    if (m_pchStackTypes[from] == TYPE_STRING && !ChargeText(length)) {
        return 0;
    }
    const bool pushed = to == m_nStackPointer;
    // The push may move the arrays, but text points at the string object itself and stays valid.
    if (pushed && !AddToTopOfStack(m_pchStackTypes[from])) {
        return 0;
    }
    // The old value must be released while its type byte still describes it, so the new type is
    // written last. After a push the cell holds just a default and nothing is freed.
    ReleaseCell(to);
    // A text pushed is most often joined to next: its copy gets room to grow.
    m_pStackNodes[to] =
        pushed && length > 0 ? FromPointer(NewText(text->m_pText, length)) : DuplicateValue(this, from);
    m_pchStackTypes[to] = m_pchStackTypes[from];
    return 1;
}

CQelString* CVirtualMachineStack::NewText(const char* bytes, size_t length) {
    constexpr size_t kLongest = kMaxTextLength + 1;
    const size_t needed = length + 1;
    // Room includes the closing 0. A length of 10 needs 11 bytes and gets 22; a length of 40000
    // needs 40001, and as twice that passes 65537, it gets 65537.
    const size_t capacity = needed * 2 <= kLongest ? needed * 2 : (needed > kLongest ? needed : kLongest);
    auto* copy = new CQelString();
    copy->m_pText = new char[capacity];
    std::memcpy(copy->m_pText, bytes, length);
    copy->m_pText[length] = 0;
    copy->m_nCapacity = static_cast<uint32_t>(capacity);
    return copy;
}

void CVirtualMachineStack::CopyFromStack(const CVirtualMachineStack* source, int topBytes, int baseBytes) {
    ClearStack();
    if (source == nullptr) {
        return;
    }
    // A cell counts as 4 bytes here, although its value takes 8 in memory: 12 bytes mean 3 cells.
    int base = baseBytes >> 2;
    int top = topBytes >> 2;
    if (base == 0 && top == 0) {
        base = source->m_nBasePointer;
        top = source->m_nStackPointer - source->m_nBasePointer;
    }
    auto clamp = [](int value, int high) { return value < 0 ? 0 : (value > high ? high : value); };
    base = clamp(clamp(base, kSliceLimit), source->m_nBasePointer);
    // Neither slice reaches outside the source's cells in use.
    base = clamp(base, source->m_nStackPointer);
    top = clamp(clamp(top, kSliceLimit), source->m_nStackPointer);
    if (base == 0 && top == 0) {
        return;
    }
    // Both slices are at most kSliceLimit, so the sum with its 16 spare cells stays within
    // kMaxCapacity.
    if (!Allocate(base + top + 16)) {
        return;
    }
    // With a source of 10 cells, base pointer 4, 8 base bytes and 12 top bytes, the slices start
    // at 2 and 7: cells 2, 3, 7, 8 and 9 are copied, and the new base pointer is 2.
    const int baseStart = (source->m_nBasePointer > source->m_nStackPointer ? source->m_nStackPointer
                                                                            : source->m_nBasePointer) - base;
    const int topStart = source->m_nStackPointer - top;
    for (int i = 0; i < base + top; ++i) {
        const int from = i < base ? baseStart + i : topStart + (i - base);
        m_pchStackTypes[i] = source->m_pchStackTypes[from];
        m_pStackNodes[i] = DuplicateValue(source, from);
        // Raised cell by cell, so the pointer covers exactly the cells already filled.
        m_nStackPointer = i + 1;
    }
    m_nBasePointer = base;
}

int CVirtualMachineStack::SaveStack(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldINT(s, m_nBasePointer, "BasePointer");
    gff->WriteFieldINT(s, m_nStackPointer, "StackPointer");
    gff->WriteFieldINT(s, m_nTotalSize, "TotalSize");
    // Without arrays there are no cells to list; LoadStack likewise stops before the list when the
    // size is 0.
    if (m_nTotalSize <= 0) {
        return 1;
    }
    CResList list;
    if (!gff->AddList(&list, s, "Stack")) {
        return 0;
    }
    CVirtualMachineCmdImplementer* implementer = Implementer(m_pVMachine);
    for (int i = 0; i < m_nStackPointer; ++i) {
        CResStruct element;
        if (!gff->AddListElement(&element, &list, static_cast<uint32_t>(i))) {
            return 0;
        }
        const uint8_t type = m_pchStackTypes[i];
        gff->WriteFieldCHAR(&element, static_cast<char>(type), "Type");
        switch (type) {
            case TYPE_INT:
                gff->WriteFieldINT(&element, GetInt(i), "Value");
                break;
            case TYPE_FLOAT:
                gff->WriteFieldFLOAT(&element, GetFloat(i), "Value");
                break;
            case TYPE_STRING: {
                const CQelString* text = GetString(i);
                // A string cell may still hold its null default, which is saved as an empty text.
                gff->WriteFieldCQelString(&element, text != nullptr ? *text : CQelString(""), "Value");
                break;
            }
            case TYPE_OBJECT:
                gff->WriteFieldDWORD(&element, GetObject(i), "Value");
                break;
            default:
                if (implementer != nullptr) {
                    implementer->SaveGameDefinedStructure(type - TYPE_STRUCTURE_FIRST, GetStructure(i), gff, &element);
                }
                break;
        }
    }
    return 1;
}

int CVirtualMachineStack::LoadCell(CResGFF* gff, CResStruct* element, int i) {
    int found = 0;
    // A plain char may be signed, so the byte is made unsigned before it is compared with the type
    // range.
    const int type = static_cast<uint8_t>(gff->ReadFieldCHAR(element, "Type", found));
    // Unknown type bytes would reach the structure loader as negative or
    // meaningless numbers: refused here.
    if (!found || !IsCellType(type)) {
        return 0;
    }
    uint64_t value = 0;
    switch (type) {
        case TYPE_INT:
            // Going through uint32_t keeps the upper half clear: -1 is held as 0x00000000FFFFFFFF,
            // and GetInt reads it back as -1.
            value = static_cast<uint32_t>(gff->ReadFieldINT(element, "Value", found));
            break;
        case TYPE_FLOAT: {
            const float f = gff->ReadFieldFLOAT(element, "Value", found);
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            value = bits;
            break;
        }
        case TYPE_STRING:
            value = FromPointer(new CQelString(gff->ReadFieldCQelString(element, "Value", found, CQelString(""))));
            break;
        case TYPE_OBJECT:
            value = gff->ReadFieldDWORD(element, "Value", found);
            break;
        default: {
            CVirtualMachineCmdImplementer* implementer = Implementer(m_pVMachine);
            if (implementer == nullptr) {
                return 0;
            }
            void* structure = nullptr;
            implementer->LoadGameDefinedStructure(type - TYPE_STRUCTURE_FIRST, &structure, gff, element);
            value = FromPointer(structure);
            break;
        }
    }
    m_pchStackTypes[i] = static_cast<uint8_t>(type);
    m_pStackNodes[i] = value;
    // Counting the cell at once lets ClearStack release it if a later one fails to load.
    m_nStackPointer = i + 1;
    return 1;
}

int CVirtualMachineStack::LoadStack(CResGFF* gff, CResStruct* s) {
    ClearStack();
    int found = 0;
    const int base = gff->ReadFieldINT(s, "BasePointer", found);
    const int pointer = gff->ReadFieldINT(s, "StackPointer", found);
    const int capacity = gff->ReadFieldINT(s, "TotalSize", found);
    // Keeps 0 <= base <= pointer <= capacity <= kMaxCapacity, so the cell loop cannot write past
    // the arrays.
    if (pointer < 0 || base < 0 || base > pointer || capacity < pointer || capacity > kMaxCapacity) {
        return 0;
    }
    // The checks above force pointer and base to 0 as well, which is the state ClearStack left.
    if (capacity == 0) {
        return 1;
    }
    CResList list;
    // An empty stack needs no list, and elements beyond the stack pointer are ignored.
    if (pointer > 0 && (!gff->GetList(&list, s, "Stack") || gff->GetListCount(&list) < static_cast<uint32_t>(pointer))) {
        return 0;
    }
    if (!Allocate(capacity)) {
        return 0;
    }
    for (int i = 0; i < pointer; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, static_cast<uint32_t>(i)) || !LoadCell(gff, &element, i)) {
            ClearStack();
            return 0;
        }
    }
    m_nBasePointer = base;
    return 1;
}
