// Loads the input as a GFF of its own file type, reads the fields of the
// reachable structs by label with the read of their own type and of another
// type (and, where there is one, the read by the label's handle, which must
// agree), then amends the file, writes it and loads the result again. Each
// lookup by label scans the struct, so the walk is capped by a budget.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CResGFF.h"
#include "CResRef.h"

namespace {

// Holds references to the parsed file and to the raw bytes it came from, and owns neither. A field
// gives only the index of its label, so Visit takes the label's text from the raw bytes through
// Label and then looks the field up again by that text with Read.
struct Walk {
    const CResGFF& gff;
    const uint8_t* data;
    size_t size;
    // Shared by the whole recursion: a struct, a field and a list element each cost one. The
    // limits on depth and on 64 entries would not be enough alone, since 64 fields with 64
    // elements each multiply at every level.
    int budget = 2000;  // lookups; a file may reference a struct many times

    // Little-endian read. Past the end it gives 0, so a file too short for its header has a label
    // count of 0 and Label refuses every index.
    uint32_t Word(size_t at) const {
        return at + 4 <= size
                   ? data[at] | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t(data[at + 3]) << 24
                   : 0;
    }

    bool Label(uint32_t index, char out[17]) const {
        // The sum is made in 64 bits: an offset of 0xFFFFFFF0 with index 1 gives 0x100000000,
        // which fails the size test, where 32 bits would wrap to 0 and pass it.
        uint64_t at = uint64_t(Word(24)) + 16ull * index;
        if (index >= Word(28) || at + 16 > size) {
            return false;
        }
        // A label that fills all 16 bytes has no terminator of its own, hence the seventeenth
        // byte.
        std::memcpy(out, data + at, 16);
        out[16] = 0;
        return true;
    }

    // A read by the label's handle gives what the read by its text gave. The
    // flags are taken by reference: they are read after both reads set them.
    template <typename T>
    static void Same(const int& found, const T& value, const int& foundByHandle, const T& byHandle) {
        // When neither read finds the field, the returned values are not compared.
        if (found != foundByHandle || (found && !(value == byHandle))) {
            std::abort();
        }
    }

    // Floats are compared as bit patterns, because a NaN from the file is not equal to itself and
    // would look like a mismatch.
    static uint32_t Bits(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    }

    // The type picks the reader and need not be the field's own, so found may well stay false.
    // Cases without a read by handle only have to survive the call.
    void Read(const CResStruct& s, const char* label, uint32_t type) const {
        const CResGFFLabel handle = gff.GetLabel(label);
        int byHandle = 0;
        int found = 0;
        uint8_t buffer[64];
        switch (type) {
            case CRESGFF_FIELD_BYTE:
                Same(found, gff.ReadFieldBYTE(&s, label, found), byHandle, gff.ReadFieldBYTE(&s, handle, byHandle));
                break;
            case CRESGFF_FIELD_CHAR:
                gff.ReadFieldCHAR(&s, label, found);
                break;
            case CRESGFF_FIELD_WORD:
                Same(found, gff.ReadFieldWORD(&s, label, found), byHandle, gff.ReadFieldWORD(&s, handle, byHandle));
                break;
            case CRESGFF_FIELD_SHORT:
                gff.ReadFieldSHORT(&s, label, found);
                break;
            case CRESGFF_FIELD_DWORD:
                Same(found, gff.ReadFieldDWORD(&s, label, found), byHandle, gff.ReadFieldDWORD(&s, handle, byHandle));
                break;
            case CRESGFF_FIELD_INT:
                Same(found, gff.ReadFieldINT(&s, label, found), byHandle, gff.ReadFieldINT(&s, handle, byHandle));
                break;
            case CRESGFF_FIELD_DWORD64:
                gff.ReadFieldDWORD64(&s, label, found);
                break;
            case CRESGFF_FIELD_FLOAT:
                Same(found, Bits(gff.ReadFieldFLOAT(&s, label, found)), byHandle,
                     Bits(gff.ReadFieldFLOAT(&s, handle, byHandle)));
                break;
            case CRESGFF_FIELD_CQELSTRING:
                gff.ReadFieldCQelString(&s, label, found);
                // This read sets found anew, so the comparison concerns the two string view reads
                // and not the CQelString read above.
                Same(found, gff.ReadFieldStringView(&s, label, found), byHandle,
                     gff.ReadFieldStringView(&s, handle, byHandle));
                break;
            case CRESGFF_FIELD_CRESREF:
                gff.ReadFieldCResRef(&s, label, found, CResRef());
                break;
            case CRESGFF_FIELD_CQELLOCSTRING:
                gff.ReadFieldCQelLocString(&s, label, found);
                break;
            case CRESGFF_FIELD_VOID:
                gff.ReadFieldVOID(&s, buffer, sizeof(buffer), label, found);
                break;
            case CRESGFF_FIELD_QUATERNION:
                gff.ReadFieldQuaternion(&s, label, found);
                break;
            // Takes vectors and also every type number without a case above, as the number comes
            // straight from the file.
            default: {
                const Vector a = gff.ReadFieldVector(&s, label, found);
                const Vector b = gff.ReadFieldVector(&s, handle, byHandle);
                // Folds three components into one word. Multiplying by an odd number loses no bits
                // modulo 2^32, so a difference in a single component always shows, though
                // differences in several could cancel out.
                Same(found, Bits(a.x) ^ Bits(a.y) * 3 ^ Bits(a.z) * 7, byHandle, Bits(b.x) ^ Bits(b.y) * 3 ^ Bits(b.z) * 7);
                break;
            }
        }
    }

    void Visit(const CResStruct& s, int depth) {
        // The depth limit stops a struct that contains itself from exhausting the stack. Once the
        // budget is below zero, each pending call returns at once.
        if (--budget < 0 || depth > 32) {
            return;
        }
        uint32_t count = gff.GetFieldCount(&s);
        for (uint32_t i = 0; i < count && i < 64 && budget > 0; ++i, --budget) {
            const CResGFFField* field = gff.GetField(&s, i);
            char label[17];
            if (field == nullptr || !Label(field->m_nLabelIndex, label)) {
                continue;
            }
            Read(s, label, field->m_nType);
            // Reads the field as the next type number, wrapping so that 17 becomes 0 and the
            // result stays within 0 to 17.
            Read(s, label, (field->m_nType + 1) % 18);
            CResStruct child;
            // The struct and list lookups are tried on each labelled field whatever its type, and
            // their return values decide whether to descend.
            if (gff.GetStructFromStruct(&child, &s, label)) {
                Visit(child, depth + 1);
            }
            CResList list;
            if (gff.GetList(&list, &s, label)) {
                uint32_t n = gff.GetListCount(&list);
                for (uint32_t j = 0; j < n && j < 64 && budget > 0; ++j, --budget) {
                    if (gff.GetListElement(&child, &list, j)) {
                        Visit(child, depth + 1);
                    }
                }
            }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first four bytes are needed for the type below; the upper limit is 16384 bytes.
    if (size < 4 || size > (1u << 14)) {
        return 0;
    }
    // The fifth byte stays zero and terminates the four copied from the input.
    char type[5] = {};
    std::memcpy(type, data, 4);
    CResGFF gff;
    if (!gff.LoadGFFFromMemory(type, data, static_cast<uint32_t>(size))) {
        return 0;
    }
    Walk walk{gff, data, size};
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    // Must run before the writes below: Walk takes labels from the input bytes, which know nothing
    // of labels added to gff later.
    walk.Visit(top, 0);

    gff.WriteFieldINT(&top, 1, "FuzzAdded");
    CResList list;
    if (gff.GetList(&list, &top, "ListA")) {
        CResStruct element;
        gff.AddListElement(&element, &list, 1);
    }
    gff.Pack(0, 0);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    if (!gff.WriteGFFData(bytes, total) || total != bytes.size()) {
        std::abort();
    }
    CResGFF again;
    // A failed first load merely ends the run, as the input is arbitrary. These bytes come from
    // the writer itself, so failing to load them is an error.
    if (!again.LoadGFFFromMemory(type, bytes.data(), total)) {
        std::abort();
    }
    return 0;
}
