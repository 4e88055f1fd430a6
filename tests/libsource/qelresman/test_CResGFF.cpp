/*
 * Exercises CResGFF by writing typed fields, nested structs and lists into memory, then reading
 * them back both from the object that wrote them and from a second object loaded with the
 * serialised bytes. WriteEveryType and ExpectEveryType are the shared pair for content, FileOf
 * yields the bytes, and Get32 and Put32 inspect or patch them at fixed header and record offsets.
 * Many tests aim at label lookup, which has to answer the first field of a repeated label whatever
 * was asked before. A top-level CResStruct handle filled by one object is often reused on another,
 * which works because its struct index is 0. One test goes through files on disk and the global
 * resource manager, and the last checks a hash on its own.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <functional>
#include <initializer_list>
#include <vector>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResGFFFieldIDHash.h"
#include "CResRef.h"
#include "TempDir.h"

namespace {

using ResGFFBytes = std::vector<uint8_t>;

// Assembles a little-endian word, so the bytes 0A 00 00 00 give 10 on any host. The top byte is
// widened to uint32_t before its shift because a byte of 0x80 or more, promoted to int, does not
// fit an int once shifted by 24. There is no bounds check: at + 3 must lie inside the vector.
uint32_t Get32(const ResGFFBytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Overwrites four bytes in place, lowest first, and never grows the vector, so at + 3 must already
// exist. 0x7FFFFFFF is stored as FF FF FF 7F. It is the inverse of Get32, which lets a patch read
// a word, change it and store it back.
void Put32(ResGFFBytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Takes a non-const object because writing may change it, so tests also use it to check that an
// object still works after being written. The size reported through total has to equal the
// vector's length. Both checks are EXPECTs, so a failed write still returns whatever bytes there
// are.
ResGFFBytes FileOf(CResGFF& gff) {
    ResGFFBytes out;
    uint32_t total = 0;
    EXPECT_EQ(gff.WriteGFFData(out, total), 1);
    EXPECT_EQ(total, out.size());
    return out;
}

// The two labels sit on either side of the 16-byte limit: the first fills a stored label exactly
// and leaves no room for a terminating zero, the second is one character too long and loses its
// final "e".
const char kLabel16[] = "SixteenCharLabel";
const char kLabel17[] = "SeventeenCharLabe";
// Starts with a zero and holds bytes above 0x7F, so treating the data as text would cut it short
// at once.
const uint8_t kBlob[] = {0, 1, 2, 0xFF, 0x80};

// Every field type, in the top-level struct of a "UTC " file.
void WriteEveryType(CResGFF& gff, CResStruct& top) {
    // An ASSERT in a helper returns from the helper only; the calling test carries on with a
    // half-filled object and fails later. The version passed here is V2.0, yet the round-trip test
    // expects V3.2 in the header.
    ASSERT_EQ(gff.CreateGFFFile(&top, "UTC ", "V2.0"), 1);
    // The small integers are chosen so that a mix-up of signedness shows: 200 is above the signed
    // byte range, 65000 is above the signed 16-bit range, and -5 and -30000 cannot be held
    // unsigned.
    EXPECT_EQ(gff.WriteFieldBYTE(&top, 200, "Byte"), 1);
    EXPECT_EQ(gff.WriteFieldCHAR(&top, -5, "Char"), 1);
    EXPECT_EQ(gff.WriteFieldWORD(&top, 65000, "Word"), 1);
    EXPECT_EQ(gff.WriteFieldSHORT(&top, -30000, "Short"), 1);
    EXPECT_EQ(gff.WriteFieldDWORD(&top, 0xDEADBEEF, kLabel16), 1);
    EXPECT_EQ(gff.WriteFieldINT(&top, -123456, kLabel17), 1);
    // All eight bytes of this value differ, so swapped halves or a lost upper word would be
    // noticed on reading.
    EXPECT_EQ(gff.WriteFieldDWORD64(&top, 0x0123456789ABCDEFull, "Dword64"), 1);
    EXPECT_EQ(gff.WriteFieldFLOAT(&top, 1.5f, "Float"), 1);
    EXPECT_EQ(gff.WriteFieldCQelString(&top, CQelString("Hello"), "String"), 1);
    // An empty string is a stored field, not a missing one; the matching read passes a non-empty
    // default to tell the two apart.
    EXPECT_EQ(gff.WriteFieldCQelString(&top, CQelString(), "Empty"), 1);
    // Mixed case goes in and "door1" is expected back, so this field also covers the lowering of
    // resource names.
    EXPECT_EQ(gff.WriteFieldCResRef(&top, CResRef(reinterpret_cast<const unsigned char*>("DoOr1"), 5), "Ref"),
              1);
    CQelLocString loc;
    loc.m_dwStrRef = 1234;
    loc.AddString(0, "zero", 0);
    // The second string differs from the first in both language (3) and gender (1), so the reader
    // can tell whether the pair was packed and unpacked correctly.
    loc.AddString(3, "three female", 1);
    EXPECT_EQ(gff.WriteFieldCQelLocString(&top, loc, "Loc"), 1);
    EXPECT_EQ(gff.WriteFieldVOID(&top, kBlob, sizeof(kBlob), "Void"), 1);
    EXPECT_EQ(gff.WriteFieldQuaternion(&top, Quaternion(0.5f, 0.1f, 0.2f, 0.3f), "Orient"), 1);
    EXPECT_EQ(gff.WriteFieldVector(&top, Vector(1.0f, -2.0f, 3.25f), "Pos"), 1);
    CResStruct nested;
    // The nested struct's handle is filled here and is needed before any field can be written into
    // it. Its type, 7, differs from the list elements' types so that a mixed-up struct is visible.
    ASSERT_EQ(gff.AddStructToStruct(&nested, &top, "Nested", 7), 1);
    EXPECT_EQ(gff.WriteFieldINT(&nested, 42, "Inner"), 1);
    CResList list;
    ASSERT_EQ(gff.AddList(&list, &top, "Items"), 1);
    for (int i = 0; i < 3; ++i) {
        CResStruct element;
        // The elements get types 10, 11 and 12 while their "Index" fields hold 0, 1 and 2, so the
        // order is checked both through the struct record and through a field.
        ASSERT_EQ(gff.AddListElement(&element, &list, 10 + i), 1);
        EXPECT_EQ(gff.WriteFieldBYTE(&element, static_cast<uint8_t>(i), "Index"), 1);
    }
}

// Mirrors WriteEveryType value for value: a change to one needs the same change in the other. The
// const parameter shows that reads do not need a writable object, and the same checks serve an
// object being written, one loaded from memory and one loaded through the resource manager.
void ExpectEveryType(const CResGFF& gff) {
    CResStruct top;
    ASSERT_EQ(gff.GetTopLevelStruct(&top), 1);
    // Index 0 for the top struct is the fact other tests lean on when they build a handle as
    // CResStruct{0} or carry one over from another object.
    EXPECT_EQ(top.m_nStructIndex, 0u);
    // The top struct was given no type by the caller; it reports all bits set.
    EXPECT_EQ(gff.GetElementType(&top), 0xFFFFFFFFu);
    int found = 0;
    EXPECT_EQ(gff.ReadFieldBYTE(&top, "Byte", found), 200);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(gff.ReadFieldCHAR(&top, "Char", found), -5);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(gff.ReadFieldWORD(&top, "Word", found), 65000);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(gff.ReadFieldSHORT(&top, "Short", found), -30000);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(gff.ReadFieldDWORD(&top, kLabel16, found), 0xDEADBEEFu);
    EXPECT_EQ(found, 1);
    // A 17-character label is kept as its first 16 characters.
    EXPECT_EQ(gff.ReadFieldINT(&top, kLabel17, found), -123456);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(gff.ReadFieldINT(&top, "SeventeenCharLab", found), -123456);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(gff.ReadFieldDWORD64(&top, "Dword64", found), 0x0123456789ABCDEFull);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(gff.ReadFieldFLOAT(&top, "Float", found), 1.5f);
    EXPECT_EQ(found, 1);
    EXPECT_STREQ(gff.ReadFieldCQelString(&top, "String", found).CStr(), "Hello");
    EXPECT_EQ(found, 1);
    // The default must not come back: a stored string of length 0 sets found to 1 and reads as "".
    EXPECT_STREQ(gff.ReadFieldCQelString(&top, "Empty", found, CQelString("default")).CStr(), "");
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(gff.ReadFieldCResRef(&top, "Ref", found, CResRef("default")) == "door1");
    EXPECT_EQ(found, 1);
    CQelLocString loc = gff.ReadFieldCQelLocString(&top, "Loc", found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(loc.m_dwStrRef, 1234u);
    ASSERT_EQ(loc.GetStringCount(), 2);
    // The outputs start at values the stored string does not have, so a GetString that left them
    // untouched would fail the checks below.
    int language = -1;
    unsigned char gender = 9;
    CQelString text;
    // Index 1 is the string added second, language 3 and gender 1; the count of 2 has been
    // asserted first so that this index exists.
    ASSERT_EQ(loc.GetString(1u, &language, &text, &gender), 1);
    EXPECT_EQ(language, 3);
    EXPECT_EQ(gender, 1);
    EXPECT_STREQ(text.CStr(), "three female");
    // The buffer is larger than the five stored bytes, so the read succeeds with room to spare.
    // Success is reported by returning the caller's own buffer pointer, not a new one.
    uint8_t blob[8] = {};
    EXPECT_EQ(gff.ReadFieldVOID(&top, blob, sizeof(blob), "Void", found), blob);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(std::memcmp(blob, kBlob, sizeof(kBlob)), 0);
    EXPECT_EQ(gff.ReadFieldQuaternion(&top, "Orient", found), Quaternion(0.5f, 0.1f, 0.2f, 0.3f));
    EXPECT_EQ(found, 1);
    Vector pos = gff.ReadFieldVector(&top, "Pos", found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_EQ(pos.y, -2.0f);
    EXPECT_EQ(pos.z, 3.25f);
    CResStruct nested;
    ASSERT_EQ(gff.GetStructFromStruct(&nested, &top, "Nested"), 1);
    EXPECT_EQ(gff.GetElementType(&nested), 7u);
    EXPECT_EQ(gff.ReadFieldINT(&nested, "Inner", found), 42);
    EXPECT_EQ(found, 1);
    CResList list;
    ASSERT_EQ(gff.GetList(&list, &top, "Items"), 1);
    ASSERT_EQ(gff.GetListCount(&list), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // The loop reads the type from the struct record and the value from the field: element 2
        // must report type 12 and Index 2.
        CResStruct element;
        ASSERT_EQ(gff.GetListElement(&element, &list, i), 1);
        EXPECT_EQ(gff.GetElementType(&element), 10 + i);
        EXPECT_EQ(gff.ReadFieldBYTE(&element, "Index", found), i);
    }
    // With three elements the last index is 2, so index 3 is the first that must be refused.
    CResStruct past;
    EXPECT_EQ(gff.GetListElement(&past, &list, 3), 0);
}

// Reads the content before it is serialised, then after loading, and finally writes the loaded
// object out again. The last comparison is byte for byte, so the order of structs, fields, labels
// and data blocks must survive a load, not only their meaning.
TEST(CResGFF, EveryFieldTypeRoundTripsAndRewritesToTheSameBytes) {
    CResGFF writer;
    CResStruct top;
    WriteEveryType(writer, top);
    ExpectEveryType(writer);
    ResGFFBytes file = FileOf(writer);
    EXPECT_EQ(std::memcmp(file.data(), "UTC V3.2", 8), 0);

    CResGFF reader;
    ASSERT_EQ(reader.LoadGFFFromMemory("UTC ", file.data(), static_cast<uint32_t>(file.size())), 1);
    EXPECT_EQ(reader.m_bLoaded, 1);
    ExpectEveryType(reader);
    EXPECT_EQ(FileOf(reader), file);
}

TEST(CResGFF, LabelsAreStoredAsSixteenBytes) {
    CResGFF gff;
    CResStruct top;
    WriteEveryType(gff, top);
    ResGFFBytes file = FileOf(gff);
    // Header word 24 is the offset of the label block and word 28 the number of labels in it.
    uint32_t labels = Get32(file, 24), count = Get32(file, 28);
    bool saw16 = false, saw17 = false;
    for (uint32_t i = 0; i < count; ++i) {
        // Labels are fixed records of 16 bytes, so label i starts at 16 * i; label 2 lies 32 bytes
        // into the block.
        const char* label = reinterpret_cast<const char*>(&file[labels + 16 * i]);
        // Compared with memcmp over 16 bytes because a label that fills its record has no
        // terminating zero to stop at. For the 17-character text the same compare covers only
        // "SeventeenCharLab".
        saw16 |= std::memcmp(label, kLabel16, 16) == 0;
        saw17 |= std::memcmp(label, kLabel17, 16) == 0;
    }
    EXPECT_TRUE(saw16);
    EXPECT_TRUE(saw17);
}

// A label is matched by its first 16 bytes up to its zero, wherever its text
// lies: here at the very end of a readable page followed by an unreadable
// one, and at every length, including bytes with the high bit set and bytes
// just above zero.
TEST(CResGFF, LabelsOfEveryLengthAreFoundWhereverTheirTextLies) {
    std::vector<std::string> labels;
    // Each of these labels is a prefix of the next, so a match has to take in where the label
    // ends: "abc" must not answer for "abcd".
    for (size_t n = 1; n <= 16; ++n) {
        labels.push_back(std::string("abcdefghijklmnop").substr(0, n));
    }
    // The literal is split because "\x80B" would be read as one hex escape that swallows the B.
    labels.push_back(std::string("A\x80" "B"));
    labels.push_back(std::string("\x01\x01\x01\x01\x01\x01\x01\x01\x01"));
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "TST ", "V3.2");
    for (size_t i = 0; i < labels.size(); ++i) {
        // The value names the label: 100 + i, so a hit on the wrong label returns a recognisably
        // different number.
        ASSERT_EQ(gff.WriteFieldINT(&top, static_cast<int32_t>(100 + i), labels[i].c_str()), 1);
    }
    ResGFFBytes file = FileOf(gff);
    CResGFF loaded;
    ASSERT_EQ(loaded.LoadGFFFromMemory("TST ", file.data(), static_cast<uint32_t>(file.size())), 1);

    long page = sysconf(_SC_PAGESIZE);
    // Two neighbouring pages are mapped and the second is then made unreadable, so a lookup that
    // loads even one byte beyond a text placed at the end of the first page faults instead of
    // passing unnoticed.
    void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* pageEnd = static_cast<char*>(map) + page;
    ASSERT_EQ(mprotect(pageEnd, page, PROT_NONE), 0);
    // The top struct's index is 0, so the handle can be built directly instead of being asked from
    // the loaded file.
    CResStruct root{0};
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        // The second probe adds three characters. "abc" becomes "abcXYZ", which is not stored and
        // must be absent, while a full 16-character label ignores the tail and is still found.
        std::string probe[2] = {labels[i], labels[i] + "XYZ"};
        for (int withTail = 0; withTail < 2; ++withTail) {
            // Longer than 16 bytes, a label is its first 16.
            int expectFound = withTail == 0 || labels[i].size() == 16;
            const std::string& text = probe[withTail];
            // Places the text so that its terminating zero is the last readable byte: "abc" takes
            // 4 bytes and starts at pageEnd - 4.
            char* atEnd = pageEnd - (text.size() + 1);
            std::memcpy(atEnd, text.c_str(), text.size() + 1);
            int found = 0;
            int32_t value = loaded.ReadFieldINT(&root, atEnd, found, -1);
            EXPECT_EQ(found, expectFound);
            EXPECT_EQ(value, expectFound ? static_cast<int32_t>(100 + i) : -1);
            // The same text is asked again from an ordinary buffer and must give the same answer,
            // so the result does not depend on where the text lies. The longest probe is 19
            // characters and its zero, which fits in 32.
            char aligned[32] = {};
            std::memcpy(aligned, text.c_str(), text.size() + 1);
            EXPECT_EQ(loaded.ReadFieldINT(&root, aligned, found, -1), value);
        }
    }
    // The length covers both pages, the readable one and the protected one.
    munmap(map, 2 * page);
}

// Pins the byte layout of the two variable-length types. A string has a four-byte length in front
// and a resource name a one-byte length, so the field data block holds 4 + 0 + 1 + 5 = 10 bytes.
TEST(CResGFF, EmptyStringAndResourceNameLayout) {
    CResGFF gff;
    CResStruct top;
    ASSERT_EQ(gff.CreateGFFFile(&top, "GIT ", "V3.2"), 1);
    ASSERT_EQ(gff.WriteFieldCQelString(&top, CQelString(""), "S"), 1);
    ASSERT_EQ(gff.WriteFieldCResRef(&top, CResRef(reinterpret_cast<const unsigned char*>("DoOr1"), 5), "R"),
              1);
    ResGFFBytes file = FileOf(gff);
    ASSERT_EQ(Get32(file, 36), 10u);  // string length 0, then 5 and "door1"
    const uint8_t* data = &file[Get32(file, 32)];
    EXPECT_EQ(Get32(file, Get32(file, 32)), 0u);
    // The empty string's four length bytes occupy data[0] to data[3], so the name's length byte is
    // data[4] and its text starts at data[5].
    EXPECT_EQ(data[4], 5);
    EXPECT_EQ(std::memcmp(data + 5, "door1", 5), 0);
}

// Covers the two meanings of m_nDataOrDataOffset. With one field it holds that field's index and
// the field indices block stays empty; with two or more it is an offset into that block, where the
// struct's indices are listed. The second write has to turn the first form into the second.
TEST(CResGFF, OneFieldStructThenTwoFieldStruct) {
    CResGFF gff;
    CResStruct top;
    ASSERT_EQ(gff.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    ASSERT_EQ(gff.WriteFieldWORD(&top, 11, "First"), 1);
    const CResGFFStruct* st = gff.GetStruct(&top);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->m_nFieldCount, 1u);
    EXPECT_EQ(st->m_nDataOrDataOffset, 0u);  // the field's own index
    ResGFFBytes one = FileOf(gff);
    // Word 44 is the byte size of the field indices block: nothing for a single field, and 8 after
    // the second write, being two indices of four bytes, 0 and 1.
    EXPECT_EQ(Get32(one, 44), 0u);

    ASSERT_EQ(gff.WriteFieldWORD(&top, 22, "Second"), 1);
    // The struct record is looked up again after the write, so the test does not rely on the
    // earlier pointer still being valid.
    st = gff.GetStruct(&top);
    EXPECT_EQ(st->m_nFieldCount, 2u);
    ResGFFBytes two = FileOf(gff);
    EXPECT_EQ(Get32(two, 44), 8u);
    EXPECT_EQ(Get32(two, Get32(two, 40)), 0u);
    EXPECT_EQ(Get32(two, Get32(two, 40) + 4), 1u);

    // Both snapshots are loaded, so each of the two layouts is also read back. The file with one
    // field has no "Second", so the read gives the default 99 and found 0; the other gives 22 and
    // 1.
    for (const ResGFFBytes* file : {&one, &two}) {
        CResGFF reader;
        ASSERT_EQ(reader.LoadGFFFromMemory("GVT ", file->data(), static_cast<uint32_t>(file->size())), 1);
        int found = 0;
        EXPECT_EQ(reader.ReadFieldWORD(&top, "First", found), 11);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(reader.ReadFieldWORD(&top, "Second", found, 99), file == &one ? 99 : 22);
        EXPECT_EQ(found, file == &one ? 0 : 1);
    }
}

// Shows that a read never converts: a WORD read of a BYTE gives the default although the value
// would fit, and so does a DWORD read of an INT, although both take four bytes. Missing and null
// labels end the same way, with the default returned and found set to 0.
TEST(CResGFF, ReadOfAnotherTypeGivesTheDefault) {
    CResGFF gff;
    CResStruct top;
    WriteEveryType(gff, top);
    int found = 1;
    // The lambda does the read with the flag passed to it and returns whether the default came
    // back, so reads of different types fit one table.
    struct Case {
        const char* label;
        std::function<bool(int&)> readsDefault;
    };
    const Case cases[] = {
        {"Byte", [&](int& f) { return gff.ReadFieldWORD(&top, "Byte", f, 7) == 7; }},
        {"Int as Dword", [&](int& f) { return gff.ReadFieldDWORD(&top, kLabel17, f, 7) == 7; }},
        {"Dword as Int", [&](int& f) { return gff.ReadFieldINT(&top, kLabel16, f, 7) == 7; }},
        {"Float as Dword", [&](int& f) { return gff.ReadFieldDWORD(&top, "Float", f, 7) == 7; }},
        {"String as ResRef-size VOID",
         [&](int& f) {
             // The default is nullptr and the buffer is not, so the returned pointer alone tells
             // whether the read was refused.
             uint8_t b[4];
             return gff.ReadFieldVOID(&top, b, 4, "String", f, nullptr) == nullptr;
         }},
        {"Vector as Quaternion",
         [&](int& f) { return gff.ReadFieldQuaternion(&top, "Pos", f, Quaternion(9, 9, 9, 9)).w == 9; }},
        {"Missing label", [&](int& f) { return gff.ReadFieldBYTE(&top, "Nope", f, 7) == 7; }},
        {"Null label", [&](int& f) { return gff.ReadFieldBYTE(&top, nullptr, f, 7) == 7; }},
        {"VOID into null buffer",
         [&](int& f) { return gff.ReadFieldVOID(&top, nullptr, 4, "Void", f, nullptr) == nullptr; }},
    };
    for (const Case& c : cases) {
        // Set to 1 before each case so that the 0 checked below can come only from the read
        // itself.
        found = 1;
        EXPECT_TRUE(c.readsDefault(found)) << c.label;
        EXPECT_EQ(found, 0) << c.label;
    }
}

// Writing a label a second time appends another field and leaves the first alone: the count is 2,
// and lookups answer position 0 with value 1.
TEST(CResGFF, TwoFieldsOfOneLabelReadTheFirst) {
    CResGFF gff;
    CResStruct top;
    ASSERT_EQ(gff.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    gff.WriteFieldINT(&top, 1, "Dup");
    gff.WriteFieldINT(&top, 2, "Dup");
    int found = 0;
    EXPECT_EQ(gff.ReadFieldINT(&top, "Dup", found), 1);
    EXPECT_EQ(gff.GetFieldByLabel(&top, "Dup"), 0u);
    EXPECT_EQ(gff.GetFieldCount(&top), 2u);
}

TEST(CResGFF, VersionIsAlwaysWrittenAsV32AndOtherVersionsAndTypesAreRefused) {
    CResGFF gff;
    CResStruct top;
    ASSERT_EQ(gff.CreateGFFFile(&top, "IFO ", "V2.0"), 1);
    gff.WriteFieldBYTE(&top, 1, "B");
    ResGFFBytes file = FileOf(gff);
    EXPECT_EQ(std::memcmp(file.data() + 4, "V3.2", 4), 0);
    // The type is what the caller asks for when loading and the version is patched into the file's
    // bytes 4 to 7, so each row makes one side disagree while the rest of the file stays valid.
    struct Case {
        const char* type;
        const char* version;
        int loads;
    };
    // Only the exact pair loads. V2.0 is refused here even though CreateGFFFile accepted it as an
    // argument, and "ifo " shows that the type is compared with case.
    const Case cases[] = {{"IFO ", "V3.2", 1},
                          {"IFO ", "V2.0", 0},
                          {"IFO ", "V3.3", 0},
                          {"ARE ", "V3.2", 0},
                          {"ifo ", "V3.2", 0}};
    for (const Case& c : cases) {
        // Each row patches its own copy, so one row's version does not carry over to the next.
        ResGFFBytes patched = file;
        std::memcpy(patched.data() + 4, c.version, 4);
        CResGFF reader;
        EXPECT_EQ(reader.LoadGFFFromMemory(c.type, patched.data(), static_cast<uint32_t>(patched.size())),
                  c.loads)
            << c.type << c.version;
        EXPECT_EQ(reader.m_bLoaded, c.loads);
    }
    CResStruct unused;
    // A type must be four characters long; "AB" is refused with 0.
    EXPECT_EQ(gff.CreateGFFFile(&unused, "AB", "V3.2"), 0);
}

// Each case damages a copy of one good file. Damage to the header or the total length has to be
// refused by the load; damage deeper inside is let through by the load and has to show up as an
// absent field, null pointer or bounded count when the damaged part is read.
TEST(CResGFF, HostileFilesAreRefusedOrReadAsAbsent) {
    CResGFF gff;
    CResStruct top;
    WriteEveryType(gff, top);
    const ResGFFBytes good = FileOf(gff);
    const uint32_t size = static_cast<uint32_t>(good.size());
    // Offsets in the field array of the first field ("Byte") and of the locstring data.
    auto fieldRecord = [&](const ResGFFBytes& b, const char* label) -> size_t {
        // Finds a field's 12-byte record by loading the bytes and subtracting field pointers,
        // which counts records: a field 11 records after "Byte" lies at the field array's offset
        // plus 132. The bytes must still load at this point, which is why the patches call this
        // before they change anything.
        CResGFF r;
        r.LoadGFFFromMemory("UTC ", b.data(), static_cast<uint32_t>(b.size()));
        return Get32(b, 16) + 12 * (r.GetField(&top, r.GetFieldByLabel(&top, label)) - r.GetField(&top, 0));
    };
    // loads is the expected result of the load and of nothing else; stillSafe is then asked of the
    // reader in every case, also after a refused load.
    struct Case {
        const char* name;
        std::function<void(ResGFFBytes&)> patch;
        int loads;
        std::function<bool(const CResGFF&)> stillSafe;
    };
    // Used by the cases that the load refuses, where there is nothing left to read.
    auto none = [](const CResGFF&) { return true; };
    // The header takes 56 bytes, so 55 is one short. Several values are picked to defeat 32-bit
    // arithmetic: 0x40000000 structs of 12 bytes make 0x300000000, whose low 32 bits are 0, so a
    // size computed in 32 bits would seem to fit, and an offset of 0xFFFFFFF0 wraps to a small
    // number once 16 or more is added. An offset of size - 4 leaves 4 bytes where one struct
    // record needs 12.
    const Case cases[] = {
        {"truncated header", [](ResGFFBytes& b) { b.resize(55); }, 0, none},
        {"truncated body", [](ResGFFBytes& b) { b.resize(b.size() - 1); }, 0, none},
        {"struct block past end", [&](ResGFFBytes& b) { Put32(b, 8, size - 4); }, 0, none},
        {"huge struct count", [](ResGFFBytes& b) { Put32(b, 12, 0x40000000); }, 0, none},
        {"huge field count", [](ResGFFBytes& b) { Put32(b, 20, 0xFFFFFFFF); }, 0, none},
        {"label block past end", [&](ResGFFBytes& b) { Put32(b, 24, size); }, 0, none},
        {"field data past end", [](ResGFFBytes& b) { Put32(b, 36, 0x7FFFFFFF); }, 0, none},
        {"field indices offset wraps", [](ResGFFBytes& b) { Put32(b, 40, 0xFFFFFFF0); }, 0, none},
        {"list indices past end", [&](ResGFFBytes& b) { Put32(b, 52, Get32(b, 52) + 1); }, 0, none},
        {"locstring total mismatch",
         [&](ResGFFBytes& b) {
             // Word 8 of a field record is the field's offset within the field data block, whose
             // own start is header word 32. Their sum is where the locstring begins, with its
             // total size in the first four bytes.
             size_t data = Get32(b, 32) + Get32(b, fieldRecord(b, "Loc") + 8);
             Put32(b, data, Get32(b, data) + 1);
         },
         1,
         [&](const CResGFF& r) {
             int found = 1;
             r.ReadFieldCQelLocString(&top, "Loc", found);
             return found == 0;
         }},
        {"locstring substring count huge",
         [&](ResGFFBytes& b) {
             size_t data = Get32(b, 32) + Get32(b, fieldRecord(b, "Loc") + 8);
             // The substring count follows the total size and the string reference, four bytes
             // each, so it stands 8 bytes in.
             Put32(b, data + 8, 0xFFFFFFFF);
         },
         1,
         [&](const CResGFF& r) {
             int found = 1;
             r.ReadFieldCQelLocString(&top, "Loc", found);
             return found == 0;
         }},
        {"string length past block",
         [&](ResGFFBytes& b) { Put32(b, Get32(b, 32) + Get32(b, fieldRecord(b, "String") + 8), 0xFFFFFFF0); },
         1,
         [&](const CResGFF& r) {
             // found starts at 1 here and in the neighbouring cases, so a read that failed without
             // reporting it would not pass.
             int found = 1;
             r.ReadFieldCQelString(&top, "String", found);
             return found == 0;
         }},
        {"data offset past block", [&](ResGFFBytes& b) { Put32(b, fieldRecord(b, "Pos") + 8, 0xFFFFFFFF); },
         1,
         [&](const CResGFF& r) {
             int found = 1;
             r.ReadFieldVector(&top, "Pos", found);
             return found == 0;
         }},
        {"struct run past field indices", [](ResGFFBytes& b) { Put32(b, 60, 0x7FFFFFFF); }, 1,
         [&](const CResGFF& r) {
             // The patch hits byte 60: the structs start right after the 56-byte header, and the
             // second word of a struct record is its offset into the field indices. With that
             // offset out of range neither access by position nor by label may yield a field.
             return r.GetField(&top, 0) == nullptr && r.GetFieldByLabel(&top, "Byte") == 0xFFFFFFFF;
         }},
        {"huge struct field count", [](ResGFFBytes& b) { Put32(b, 64, 0xFFFFFFFF); }, 1,
         [&](const CResGFF& r) { return r.GetFieldByLabel(&top, "Byte") == 0xFFFFFFFF; }},
        {"label index huge", [&](ResGFFBytes& b) { Put32(b, fieldRecord(b, "Byte") + 4, 0xFFFFFFFF); }, 1,
         [&](const CResGFF& r) {
             int found = 1;
             r.ReadFieldBYTE(&top, "Byte", found);
             return found == 0;
         }},
        {"list count huge",
         [&](ResGFFBytes& b) { Put32(b, Get32(b, 48) + Get32(b, fieldRecord(b, "Items") + 8), 0xFFFFFFFF); },
         1,
         [&](const CResGFF& r) {
             // The list itself can still be opened. Element 5 does not exist among the three
             // written, and the reported count must be bounded by what the file can hold instead
             // of echoing 0xFFFFFFFF, so a caller's loop over it ends.
             CResList list;
             CResStruct element;
             return r.GetList(&list, &top, "Items") == 1 && r.GetListElement(&element, &list, 5) == 0 &&
                    r.GetListCount(&list) < 1000;
         }},
        {"list element struct index out of range",
         [&](ResGFFBytes& b) { Put32(b, Get32(b, 48) + Get32(b, fieldRecord(b, "Items") + 8) + 4, 999); }, 1,
         [&](const CResGFF& r) {
             // The patch skips the list's four-byte count and replaces the first struct index by
             // 999. Only that element is refused; the next one in the same list still opens.
             CResList list;
             CResStruct element;
             return r.GetList(&list, &top, "Items") == 1 && r.GetListElement(&element, &list, 0) == 0 &&
                    r.GetListElement(&element, &list, 1) == 1;
         }},
    };
    for (const Case& c : cases) {
        // The good bytes are copied for each case, since patches may resize the vector as well as
        // overwrite it.
        ResGFFBytes hostile = good;
        c.patch(hostile);
        CResGFF reader;
        EXPECT_EQ(reader.LoadGFFFromMemory("UTC ", hostile.data(), static_cast<uint32_t>(hostile.size())),
                  c.loads)
            << c.name;
        EXPECT_TRUE(c.stillSafe(reader)) << c.name;
    }
}

// Alternate additions to two lists of one struct: each addition to the list
// that is not last in the block moves its entry to the end.
void WriteAlternatingLists(CResGFF& gff, int perList, int padding) {
    CResStruct top;
    ASSERT_EQ(gff.CreateGFFFile(&top, "GIT ", "V3.2"), 1);
    // Padding makes the file large without touching the lists, which lowers the share of the file
    // that the moved lists leave unused.
    if (padding > 0) {
        std::vector<uint8_t> pad(padding, 0xAB);
        gff.WriteFieldVOID(&top, pad.data(), static_cast<uint32_t>(pad.size()), "Pad");
    }
    // Both lists are created before any element is added, so each list has the other's additions
    // landing after it.
    CResList a, b;
    ASSERT_EQ(gff.AddList(&a, &top, "ListA"), 1);
    ASSERT_EQ(gff.AddList(&b, &top, "ListB"), 1);
    for (int i = 0; i < perList; ++i) {
        for (CResList* list : {&a, &b}) {
            CResStruct element;
            ASSERT_EQ(gff.AddListElement(&element, list, i), 1);
            // The sign tells the lists apart: element 5 holds 5 in ListA and -5 in ListB.
            gff.WriteFieldINT(&element, list == &a ? i : -i, "V");
        }
    }
}

// Walks both lists together and needs each element at its own index, so it catches entries that
// were lost, reordered or swapped between the lists when the block was moved or packed.
void ExpectAlternatingLists(const CResGFF& gff, int perList) {
    CResStruct top{0};
    CResList a, b;
    ASSERT_EQ(gff.GetList(&a, &top, "ListA"), 1);
    ASSERT_EQ(gff.GetList(&b, &top, "ListB"), 1);
    ASSERT_EQ(gff.GetListCount(&a), static_cast<uint32_t>(perList));
    ASSERT_EQ(gff.GetListCount(&b), static_cast<uint32_t>(perList));
    for (int i = 0; i < perList; ++i) {
        CResStruct ea, eb;
        int found = 0;
        ASSERT_EQ(gff.GetListElement(&ea, &a, i), 1);
        ASSERT_EQ(gff.GetListElement(&eb, &b, i), 1);
        EXPECT_EQ(gff.ReadFieldINT(&ea, "V", found), i);
        EXPECT_EQ(gff.ReadFieldINT(&eb, "V", found), -i);
    }
}

// Packing depends on the share of waste, not its amount. If each addition moves its list whole,
// the block grows to 8 bytes for the empty lists plus 2 * (4 + 4k) for k from 1 to 20, which is
// 1848. Of these 168 are in use, leaving 1680: a large part of a small file, but about 0.4 % of
// one padded with 400000 bytes.
TEST(CResGFF, AlternatingListsArePackedOnlyAtOnePercentWaste) {
    const int kPerList = 20;
    struct Case {
        const char* name;
        int padding;
        bool packs;
    };
    const Case cases[] = {{"waste far above 1 %", 0, true}, {"waste below 1 %", 400000, false}};
    for (const Case& c : cases) {
        CResGFF gff;
        WriteAlternatingLists(gff, kPerList, c.padding);
        uint32_t before = gff.GetTotalSize();
        gff.Pack(0, 0);
        uint32_t after = gff.GetTotalSize();
        // The bytes the two lists need once packed: a four-byte count and twenty four-byte indices
        // each, 2 * (4 + 80) = 168.
        const uint32_t live = 2 * (4 + 4 * kPerList);
        if (c.packs) {
            EXPECT_LT(after, before) << c.name;
        } else {
            EXPECT_EQ(after, before) << c.name;
        }
        ResGFFBytes file = FileOf(gff);
        // Word 52 is the size of the list indices block. It equals the live size only when the
        // waste was removed; in the padded case it must differ even after FileOf, so writing does
        // not pack below the threshold either.
        EXPECT_EQ(Get32(file, 52) == live, c.packs) << c.name;
        if (c.packs) {
            // Entries contiguous in field order: ListA at 0, ListB right after.
            EXPECT_EQ(Get32(file, Get32(file, 48)), static_cast<uint32_t>(kPerList));
            // Half of the live size, 84, is the length of one packed list and therefore the offset
            // of the second.
            EXPECT_EQ(Get32(file, Get32(file, 48) + live / 2), static_cast<uint32_t>(kPerList));
        }
        CResGFF reader;
        ASSERT_EQ(reader.LoadGFFFromMemory("GIT ", file.data(), static_cast<uint32_t>(file.size())), 1);
        ExpectAlternatingLists(reader, kPerList);
        // Writing goes on after a pack or a write.
        CResStruct top{0};
        CResList a;
        ASSERT_EQ(gff.GetList(&a, &top, "ListA"), 1);
        CResStruct extra;
        ASSERT_EQ(gff.AddListElement(&extra, &a, 99), 1);
        gff.WriteFieldINT(&extra, 1000, "V");
        ASSERT_EQ(gff.GetListCount(&a), static_cast<uint32_t>(kPerList + 1));
        CResStruct last;
        int found = 0;
        // The extra element was appended after indices 0 to 19, so it is number 20, and the first
        // element is then read to show that the append left the old entries in place.
        ASSERT_EQ(gff.GetListElement(&last, &a, kPerList), 1);
        EXPECT_EQ(gff.ReadFieldINT(&last, "V", found), 1000);
        ASSERT_EQ(gff.GetListElement(&last, &a, 0), 1);
        EXPECT_EQ(gff.ReadFieldINT(&last, "V", found), 0);
    }
}

// A loaded object accepts writes, and from then on it holds its own copy: the source bytes are
// wiped before packing and writing, and the old content must still come out along with the added
// field and list element.
TEST(CResGFF, LoadedFileCanBeAmendedAndWrittenAgain) {
    CResGFF writer;
    CResStruct top;
    WriteEveryType(writer, top);
    ResGFFBytes file = FileOf(writer);
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("UTC ", file.data(), static_cast<uint32_t>(file.size())), 1);
    // The handle came from the writer; it names struct 0, which is the top struct here too.
    ASSERT_EQ(gff.WriteFieldINT(&top, 77, "Added"), 1);
    CResList list;
    ASSERT_EQ(gff.GetList(&list, &top, "Items"), 1);
    CResStruct element;
    ASSERT_EQ(gff.AddListElement(&element, &list, 13), 1);
    gff.WriteFieldBYTE(&element, 3, "Index");
    std::fill(file.begin(), file.end(), 0);  // the amended object no longer reads the loaded bytes
    gff.Pack(0, 0);
    ResGFFBytes amended = FileOf(gff);
    CResGFF reader;
    ASSERT_EQ(reader.LoadGFFFromMemory("UTC ", amended.data(), static_cast<uint32_t>(amended.size())), 1);
    int found = 0;
    EXPECT_EQ(reader.ReadFieldINT(&top, "Added", found), 77);
    EXPECT_EQ(reader.ReadFieldCQelString(&top, "String", found).CStr(), CQelString("Hello"));
    ASSERT_EQ(reader.GetList(&list, &top, "Items"), 1);
    // Three elements from the original file and one added after loading.
    ASSERT_EQ(reader.GetListCount(&list), 4u);
    ASSERT_EQ(reader.GetListElement(&element, &list, 3), 1);
    EXPECT_EQ(reader.ReadFieldBYTE(&element, "Index", found), 3);
}

// Label lookups stay right across the change from loaded to writing mode:
// new labels, new fields of known labels, and a second field of a label a
// struct already has (the first still answers, wherever the last search ended).
TEST(CResGFF, AmendedFileAnswersLabelLookupsForNewFields) {
    CResGFF writer;
    CResStruct top;
    WriteEveryType(writer, top);
    ResGFFBytes file = FileOf(writer);
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("UTC ", file.data(), static_cast<uint32_t>(file.size())), 1);
    int found = 0;
    // Asked before the label exists, so the miss must not be remembered once the label is written
    // below.
    EXPECT_EQ(gff.GetFieldByLabel(&top, "Fresh"), 0xFFFFFFFFu);
    // New fields are appended, so the count before the write is the position the new field takes.
    uint32_t count = gff.GetFieldCount(&top);
    ASSERT_EQ(gff.WriteFieldINT(&top, 5, "Fresh"), 1);
    EXPECT_EQ(gff.GetFieldByLabel(&top, "Fresh"), count);
    EXPECT_EQ(gff.ReadFieldINT(&top, "Fresh", found), 5);
    EXPECT_EQ(found, 1);
    CResStruct child;
    ASSERT_EQ(gff.AddStructToStruct(&child, &top, "Child", 9), 1);
    // The child now uses labels that the top struct also has. The reads below must keep the two
    // structs apart: 5 and "Hello" in the top, 6 and "text" in the child.
    ASSERT_EQ(gff.WriteFieldINT(&child, 6, "Fresh"), 1);
    ASSERT_EQ(gff.WriteFieldCQelString(&child, CQelString("text"), "String"), 1);
    EXPECT_EQ(gff.ReadFieldINT(&child, "Fresh", found), 6);
    EXPECT_EQ(gff.ReadFieldStringView(&child, "String", found), "text");
    EXPECT_EQ(gff.ReadFieldCQelString(&top, "String", found).CStr(), CQelString("Hello"));
    // A second "Fresh" with value 7 is appended; lookups must go on answering the earlier one,
    // with value 5 at position count.
    ASSERT_EQ(gff.WriteFieldINT(&top, 7, "Fresh"), 1);
    EXPECT_EQ(gff.ReadFieldINT(&top, "Fresh", found), 5);
    EXPECT_EQ(gff.GetFieldByLabel(&top, "Fresh"), count);
    ResGFFBytes amended = FileOf(gff);
    CResGFF reader;
    ASSERT_EQ(reader.LoadGFFFromMemory("UTC ", amended.data(), static_cast<uint32_t>(amended.size())), 1);
    EXPECT_EQ(reader.ReadFieldINT(&top, "Fresh", found), 5);
    ASSERT_EQ(reader.GetStructFromStruct(&child, &top, "Child"), 1);
    EXPECT_EQ(reader.ReadFieldINT(&child, "Fresh", found), 6);
    EXPECT_EQ(reader.ReadFieldINT(&top, "Fresh", found), 5);
}

// A loaded file whose struct holds one label twice, and whose label block
// holds one label's bytes twice, reads the first field of those bytes in any
// order of reads.
TEST(CResGFF, RepeatedLabelsInALoadedFileReadTheFirstInAnyOrder) {
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    writer.WriteFieldINT(&top, 1, "A");
    writer.WriteFieldINT(&top, 2, "B");
    writer.WriteFieldINT(&top, 3, "C");
    writer.WriteFieldINT(&top, 4, "A");
    ResGFFBytes file = FileOf(writer);
    int found = 0;
    {
        CResGFF gff;
        ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", file.data(), static_cast<uint32_t>(file.size())), 1);
        // "C" is at position 2 and the second "A" at position 3. A search that simply went on from
        // the last hit would meet the 4 before the 1, so reading "A" next is the order that
        // matters.
        EXPECT_EQ(gff.ReadFieldINT(&top, "C", found), 3);
        EXPECT_EQ(gff.ReadFieldINT(&top, "A", found), 1);
        EXPECT_EQ(gff.ReadFieldINT(&top, "B", found), 2);
        EXPECT_EQ(gff.ReadFieldINT(&top, "A", found), 1);
    }
    // Label 2 ("C") rewritten as "A": the third field now also reads as "A".
    uint32_t labelOffset = Get32(file, 24);
    // The stored "C" is followed by zeros, so replacing its first bytes is enough to make the
    // 16-byte record identical to that of "A".
    std::memcpy(&file[labelOffset + 2 * 16], "A\0\0", 3);
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", file.data(), static_cast<uint32_t>(file.size())), 1);
    // After "B" at position 1, the next field now also reads as "A" and holds 3; the right answer
    // is still 1 at position 0.
    EXPECT_EQ(gff.ReadFieldINT(&top, "B", found), 2);
    EXPECT_EQ(gff.ReadFieldINT(&top, "A", found), 1);
    // No record holds "C" any more, so the field at position 2 can be reached only under its new
    // label.
    EXPECT_EQ(gff.GetFieldByLabel(&top, "C"), 0xFFFFFFFFu);
    EXPECT_EQ(gff.ReadFieldINT(&top, "A", found), 1);
}

// A field written into a loaded file takes the last label of its bytes when
// the label block holds them more than once, and a new label's own index
// otherwise, however many labels lie after the first of those bytes.
TEST(CResGFF, WritesTakeTheLastLabelOfTheirBytes) {
    // Works on label indices instead of values, since two labels of the same bytes cannot be told
    // apart by reading. After the patch the block is A, B, A, D, E at 0 to 4.
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    for (const char* label : {"A", "B", "C", "D", "E"}) {
        writer.WriteFieldINT(&top, 1, label);
    }
    ResGFFBytes file = FileOf(writer);
    // Label 2 ("C") rewritten as "A": the block holds "A" at 0 and at 2.
    std::memcpy(&file[Get32(file, 24) + 2 * 16], "A\0\0", 3);
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", file.data(), static_cast<uint32_t>(file.size())), 1);
    struct Case {
        const char* label;
        uint32_t labelIndex;
    };
    // The first struct added brings the label "Kid" (5), so "F" is the 7th.
    for (const Case& c : {Case{"A", 2}, Case{"B", 1}, Case{"E", 4}, Case{"F", 6}, Case{"F", 6}, Case{"D", 3}}) {
        CResStruct child;
        // Each case gets a fresh child, so its field is the child's first and GetField(&child, 0)
        // returns it. The label "Kid" is added by the first round only and reused later, which is
        // why "F" gets index 6 in both of its rounds.
        ASSERT_EQ(gff.AddStructToStruct(&child, &top, "Kid", 0), 1) << c.label;
        gff.WriteFieldINT(&child, 7, c.label);
        const CResGFFField* field = gff.GetField(&child, 0);
        ASSERT_NE(field, nullptr) << c.label;
        EXPECT_EQ(field->m_nLabelIndex, c.labelIndex) << c.label;
    }
}

// A read that follows the one before it in stored order starts its search
// where that one ended: in a struct holding a label twice it must still find
// the first, beside structs that hold each label once, also once the loaded
// file is amended.
TEST(CResGFF, InOrderReadsFindTheFirstOfARepeatedLabel) {
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    CResStruct kid;
    ASSERT_EQ(writer.AddStructToStruct(&kid, &top, "Kid", 1), 1);
    writer.WriteFieldINT(&top, 10, "A");
    writer.WriteFieldINT(&top, 20, "B");
    // The kid's fields are X, Y, X with values 1, 2 and 9, while the top struct holds each of its
    // labels once; the two must not influence each other's searches.
    writer.WriteFieldINT(&kid, 1, "X");
    writer.WriteFieldINT(&kid, 2, "Y");
    writer.WriteFieldINT(&kid, 9, "X");
    ResGFFBytes file = FileOf(writer);
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", file.data(), static_cast<uint32_t>(file.size())), 1);
    // Run twice, on the loaded object and after a write, with reads that go forward and backward
    // in both structs.
    auto readAll = [&](const char* when) {
        int found = 0;
        CResStruct inner;
        ASSERT_EQ(gff.GetStructFromStruct(&inner, &top, "Kid"), 1) << when;
        EXPECT_EQ(gff.ReadFieldINT(&top, "A", found), 10) << when;
        EXPECT_EQ(gff.ReadFieldINT(&top, "B", found), 20) << when;
        // Reading "Y" leaves the search at position 1 with an "X" right behind it at position 2.
        // The following read must return 1 from position 0, not 9.
        EXPECT_EQ(gff.ReadFieldINT(&inner, "Y", found), 2) << when;
        EXPECT_EQ(gff.ReadFieldINT(&inner, "X", found), 1) << when;
        EXPECT_EQ(gff.GetFieldByLabel(&inner, "Y"), 1u) << when;
        EXPECT_EQ(gff.GetFieldByLabel(&inner, "X"), 0u) << when;
        EXPECT_EQ(gff.ReadFieldINT(&top, "B", found), 20) << when;
        EXPECT_EQ(gff.ReadFieldINT(&top, "A", found), 10) << when;
    };
    readAll("loaded");
    // The write gives the top struct another field and moves the object from loaded to writing
    // mode, after which the same answers are expected.
    ASSERT_EQ(gff.WriteFieldINT(&top, 30, "C"), 1);
    readAll("amended");
}

// The top struct's fields in order: a list of that many elements, or an
// INT when elements is negative.
struct TopField {
    const char* label;
    int elements;
};

// The position of a field in the top struct is its place in the given sequence, which is what the
// list handle tests depend on. The elements are empty structs; only their number counts.
ResGFFBytes FileWithTopFields(std::initializer_list<TopField> fields) {
    CResGFF writer;
    CResStruct top;
    writer.CreateGFFFile(&top, "GVT ", "V3.2");
    for (const TopField& f : fields) {
        // A negative count asks for a plain INT under the label; 0 still gives a list, an empty
        // one.
        if (f.elements < 0) {
            writer.WriteFieldINT(&top, 7, f.label);
            continue;
        }
        CResList list;
        writer.AddList(&list, &top, f.label);
        for (int e = 0; e < f.elements; ++e) {
            CResStruct element;
            writer.AddListElement(&element, &list, 1);
        }
    }
    return FileOf(writer);
}

// The file with its stored label from renamed to to, as a file written
// elsewhere may hold one label for two fields of a struct.
ResGFFBytes WithLabelRenamed(ResGFFBytes file, const char* from, const char* to) {
    // Works on a copy taken by value and replaces every stored label equal to from. The file's
    // size and offsets stay as they were because a label record has a fixed size.
    const uint32_t offset = Get32(file, 24);
    const uint32_t count = Get32(file, 28);
    for (uint32_t i = 0; i < count; ++i) {
        char* stored = reinterpret_cast<char*>(&file[offset + 16 * i]);
        // Compared with a limit of 16, as a label that fills its record has no terminator.
        if (std::strncmp(stored, from, 16) == 0) {
            // The record is cleared first so that nothing of a longer old label remains behind a
            // shorter new one. The new label may have at most 16 characters.
            std::memset(stored, 0, 16);
            std::memcpy(stored, to, std::strlen(to));
        }
    }
    return file;
}

// A list handle remembers where its field was found; used on another file,
// or with its label changed, it still names the list its label finds there:
// the first of a repeated label, nothing when that first is no list.
TEST(CResGFF, ListHandleFindsItsListByLabelWhereverItWasFound) {
    struct Case {
        const char* what;
        ResGFFBytes file;
        const char* label;
        uint32_t count;
    };
    // The handle's list stood at position 1, and each file puts something misleading there:
    // another list, an INT with the same label, a later list with the same label, or the list the
    // handle used to name. The INT case expects 0 elements because the first field of the label
    // decides, even though a real list follows it.
    const Case cases[] = {
        {"another list where it was", FileWithTopFields({{"Items", 3}, {"Other", 1}}), "Items", 3},
        {"an INT of its label where it was",
         WithLabelRenamed(FileWithTopFields({{"Other", 1}, {"Items", -1}, {"Third", 2}}), "Third", "Items"), "Items",
         0},
        {"a later list of its label where it was",
         WithLabelRenamed(FileWithTopFields({{"Items", 1}, {"Other", 4}}), "Other", "Items"), "Items", 1},
        {"its label changed", FileWithTopFields({{"X", -1}, {"Items", 2}, {"Other", 5}}), "Other", 5},
    };
    // Found at position 1 of the top struct.
    ResGFFBytes first = FileWithTopFields({{"X", -1}, {"Items", 2}});
    CResGFF source;
    ASSERT_EQ(source.LoadGFFFromMemory("GVT ", first.data(), static_cast<uint32_t>(first.size())), 1);
    CResStruct top{0};
    CResList found;
    ASSERT_EQ(source.GetList(&found, &top, "Items"), 1);
    ASSERT_EQ(source.GetListCount(&found), 2u);
    for (const Case& c : cases) {
        CResGFF gff;
        ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", c.file.data(), static_cast<uint32_t>(c.file.size())), 1) << c.what;
        // Copying the handle keeps where its field was found, and only its label is rewritten, so
        // position and label can disagree.
        CResList list = found;
        std::memset(list.m_pLabel, 0, sizeof(list.m_pLabel));
        std::memcpy(list.m_pLabel, c.label, std::strlen(c.label));
        EXPECT_EQ(gff.GetListCount(&list), c.count) << c.what;
        CResStruct element;
        // For a count of 0 the index wraps to 0xFFFFFFFF, which is refused as well; otherwise it
        // is the last valid index, and the next check asks for the one after it.
        EXPECT_EQ(gff.GetListElement(&element, &list, c.count - 1), c.count != 0 ? 1 : 0) << c.what;
        EXPECT_EQ(gff.GetListElement(&element, &list, c.count), 0) << c.what;
        CResList again;
        EXPECT_EQ(gff.GetList(&again, &top, c.label), c.count != 0 ? 1 : 0) << c.what;
    }
}

// Lists walked element by element, with field reads between, find their own
// elements: two lists of one owner taken in turn, a list of the same label
// at another place in another owner, and an owner holding a list's label
// twice, whose first list is the one read.
TEST(CResGFF, ListsWalkedInTurnFindTheirOwnElements) {
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    CResStruct kid;
    CResStruct twin;
    ASSERT_EQ(writer.AddStructToStruct(&kid, &top, "Kid", 1), 1);
    ASSERT_EQ(writer.AddStructToStruct(&twin, &top, "Twin", 2), 1);
    writer.WriteFieldINT(&kid, 0, "Pad");
    // Each list's elements hold V = base + index.
    auto addList = [&](const CResStruct& owner, const char* label, int base) {
        CResList list;
        ASSERT_EQ(writer.AddList(&list, &owner, label), 1) << label;
        for (int i = 0; i < 3; ++i) {
            CResStruct element;
            ASSERT_EQ(writer.AddListElement(&element, &list, 7), 1) << label;
            writer.WriteFieldINT(&element, base + i, "V");
            writer.WriteFieldINT(&element, -1, "L");
        }
    };
    addList(top, "L", 100);
    addList(top, "M", 200);
    addList(kid, "L", 300);
    addList(twin, "L", 400);
    addList(twin, "N", 500);
    ResGFFBytes file = FileOf(writer);
    // The label "N" rewritten as "L": the twin holds "L" twice.
    const uint32_t labelOffset = Get32(file, 24);
    const uint32_t labelCount = Get32(file, 28);
    uint32_t n = 0;
    // Looks for the record by its first two bytes, the letter and the zero after it, and so does
    // not match a longer label that merely begins with N.
    while (n < labelCount && std::memcmp(&file[labelOffset + 16 * n], "N\0", 2) != 0) {
        ++n;
    }
    ASSERT_LT(n, labelCount);
    // Both labels are one letter long, so changing a single byte makes the twin's second list,
    // with base 500, read as a repeat of its first, with base 400.
    file[labelOffset + 16 * n] = 'L';
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", file.data(), static_cast<uint32_t>(file.size())), 1);
    CResStruct loadedKid;
    CResStruct loadedTwin;
    ASSERT_EQ(gff.GetStructFromStruct(&loadedKid, &top, "Kid"), 1);
    ASSERT_EQ(gff.GetStructFromStruct(&loadedTwin, &top, "Twin"), 1);
    struct Walk {
        const CResStruct* owner;
        const char* label;
        int base;
    };
    // The lists labelled "L" stand at position 2 in the top struct, 1 in the kid and 0 in the
    // twin, so a position remembered from one owner is wrong for the others.
    const Walk walks[] = {{&top, "L", 100}, {&top, "M", 200}, {&loadedKid, "L", 300}, {&loadedTwin, "L", 400}};
    CResList lists[4];
    for (int w = 0; w < 4; ++w) {
        ASSERT_EQ(gff.GetList(&lists[w], walks[w].owner, walks[w].label), 1) << w;
        ASSERT_EQ(gff.GetListCount(&lists[w]), 3u) << w;
    }
    for (int i = 0; i < 3; ++i) {
        // Each list is visited twice per index and no visit follows one to the same list, so each
        // step has to find its list again after another was used.
        for (int w : {0, 1, 2, 0, 3, 2, 3, 1}) {
            CResStruct element;
            ASSERT_EQ(gff.GetListElement(&element, &lists[w], uint32_t(i)), 1) << w << " " << i;
            int found = 0;
            EXPECT_EQ(gff.ReadFieldINT(&element, "L", found), -1) << w << " " << i;
            EXPECT_EQ(gff.ReadFieldINT(&element, "V", found), walks[w].base + i) << w << " " << i;
        }
    }
}

// A read through a label handle answers as the read by the label's text:
// in the file the handle was made for, in another file whose labels stand
// elsewhere, in the first file reloaded with other bytes and after a write;
// for labels present, absent, of another type and repeated in a struct.
TEST(CResGFF, LabelHandlesReadAsTheirTexts) {
    // Builds a list of three elements with INT values base + 10 * e, rising by one per label. With
    // labels A, B, C, A and base 100, element 1 holds 110, 111, 112 and 113. The label sequence
    // decides where each label stands in the file.
    auto make = [](const std::vector<const char*>& labels, int base) {
        CResGFF writer;
        CResStruct top;
        writer.CreateGFFFile(&top, "GVT ", "V3.2");
        CResList list;
        writer.AddList(&list, &top, "List");
        for (int e = 0; e < 3; ++e) {
            CResStruct element;
            writer.AddListElement(&element, &list, 0);
            int value = base + 10 * e;
            for (const char* label : labels) {
                writer.WriteFieldINT(&element, value++, label);
            }
            writer.WriteFieldFLOAT(&element, 0.5f * e, "F");
            writer.WriteFieldCQelString(&element, CQelString("text"), "S");
            writer.WriteFieldVector(&element, Vector(1, 2, 3.0f + e), "V");
        }
        return FileOf(writer);
    };
    const ResGFFBytes first = make({"A", "B", "C", "A"}, 100);
    const ResGFFBytes second = make({"C", "Z", "B"}, 500);
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", first.data(), static_cast<uint32_t>(first.size())), 1);
    // Besides labels of the elements, the set has "List", which only the top struct uses,
    // "Nothing", which is in neither file, and a text longer than a stored label.
    const char* const texts[] = {"A", "B", "C", "Z", "F", "S", "V", "List", "Nothing", "A_longer_label_than_16"};
    std::vector<CResGFFLabel> handles;
    for (const char* text : texts) {
        // The handles are made once, from the first file, and are not renewed when the object is
        // reloaded or written; that is what the later comparisons rely on.
        handles.push_back(gff.GetLabel(text));
    }
    auto compare = [&](const char* when) {
        CResStruct top{0};
        CResList list;
        ASSERT_EQ(gff.GetList(&list, &top, "List"), 1) << when;
        for (uint32_t e = 0; e < gff.GetListCount(&list); ++e) {
            CResStruct element;
            ASSERT_EQ(gff.GetListElement(&element, &list, e), 1) << when;
            // Reverse order, then in order, so that the search hints play.
            for (int pass = 0; pass < 2; ++pass) {
                for (size_t k = 0; k < handles.size(); ++k) {
                    const size_t i = pass == 0 ? handles.size() - 1 - k : k;
                    // Both flags start equal and are compared after each pair of reads, so the
                    // handle must agree with the text on absence as well as on value.
                    int foundText = -1;
                    int foundHandle = -1;
                    EXPECT_EQ(gff.ReadFieldINT(&element, handles[i], foundHandle, -7),
                              gff.ReadFieldINT(&element, texts[i], foundText, -7))
                        << when << " " << texts[i];
                    EXPECT_EQ(foundHandle, foundText) << when << " " << texts[i];
                    EXPECT_EQ(gff.ReadFieldFLOAT(&element, handles[i], foundHandle, -1.0f),
                              gff.ReadFieldFLOAT(&element, texts[i], foundText, -1.0f))
                        << when << " " << texts[i];
                    EXPECT_EQ(foundHandle, foundText) << when << " " << texts[i];
                    EXPECT_EQ(gff.ReadFieldStringView(&element, handles[i], foundHandle, "none"),
                              gff.ReadFieldStringView(&element, texts[i], foundText, "none"))
                        << when << " " << texts[i];
                    EXPECT_EQ(gff.ReadFieldVector(&element, handles[i], foundHandle).z,
                              gff.ReadFieldVector(&element, texts[i], foundText).z)
                        << when << " " << texts[i];
                    EXPECT_EQ(foundHandle, foundText) << when << " " << texts[i];
                }
            }
        }
    };
    compare("own file");
    int found = 0;
    CResStruct top{0};
    CResList list;
    ASSERT_EQ(gff.GetList(&list, &top, "List"), 1);
    CResStruct element;
    ASSERT_EQ(gff.GetListElement(&element, &list, 1), 1);
    EXPECT_EQ(gff.ReadFieldINT(&element, handles[0], found), 110) << "the first of a repeated label";
    CResGFF other;
    ASSERT_EQ(other.LoadGFFFromMemory("GVT ", second.data(), static_cast<uint32_t>(second.size())), 1);
    // The element's handle came from the first file but fits here, because make adds its structs
    // in the same order. Element 1 of the second file holds C, Z, B as 510, 511, 512.
    EXPECT_EQ(other.ReadFieldINT(&element, handles[1], found), 512) << "another file's B";
    EXPECT_EQ(found, 1);
    // The same object now holds other bytes, in which the labels stand at other indices than when
    // the handles were made.
    ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", second.data(), static_cast<uint32_t>(second.size())), 1);
    compare("reloaded");
    // This write changes the object to writing mode; the handles made before it are then compared
    // once more.
    ASSERT_EQ(gff.WriteFieldINT(&element, 9, "Q"), 1);
    compare("written");
    // A handle that was never made from a text matches no field: the default comes back and found
    // is 0.
    const CResGFFLabel none;
    EXPECT_EQ(gff.ReadFieldINT(&element, none, found, -3), -3);
    EXPECT_EQ(found, 0);
}

// Reads by handle of a damaged file answer as the reads by text: a struct
// whose run names a field past the field array, whose field's label repeats
// an earlier label's bytes or label index, or whose field's data lies past
// its block. Every label is read in stored order, in reverse and rotated (a
// label asked right after the field before its repeat), so the quick reads
// see structs the first reads learnt.
TEST(CResGFF, LabelHandlesOfADamagedFileReadAsTheirTexts) {
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    CResList list;
    writer.AddList(&list, &top, "List");
    for (int e = 0; e < 2; ++e) {
        CResStruct element;
        writer.AddListElement(&element, &list, 0);
        // Five fields of four types per element, so most damage below has neighbours that stay
        // readable, and a wrong hit usually has another type or value.
        writer.WriteFieldINT(&element, 10 + e, "A");
        writer.WriteFieldFLOAT(&element, 0.5f + e, "B");
        writer.WriteFieldCQelString(&element, CQelString("text"), "C");
        writer.WriteFieldVector(&element, Vector(1, 2, 3.0f + e), "D");
        writer.WriteFieldINT(&element, 20 + e, "E");
    }
    const ResGFFBytes clean = FileOf(writer);
    const uint32_t fieldOffset = Get32(clean, 16);
    const uint32_t fieldCount = Get32(clean, 20);
    const uint32_t labelOffset = Get32(clean, 24);
    const uint32_t labelCount = Get32(clean, 28);
    // Gives the index of the label record with this text in the undamaged file, or 0xFFFFFFFF if
    // there is none. The damage functions work from these clean positions, so they do not depend
    // on the bytes being changed.
    auto labelIndexOf = [&](const char* text) {
        for (uint32_t i = 0; i < labelCount; ++i) {
            if (std::strncmp(reinterpret_cast<const char*>(&clean[labelOffset + 16 * i]), text, 16) == 0) {
                return i;
            }
        }
        return 0xFFFFFFFFu;
    };
    // The first element's field of that label (the first list element's
    // fields follow the top's one field).
    auto fieldOf = [&](const char* text) {
        // Scans the field array in stored order for the first record whose label index, at byte 4
        // of 12, is the wanted one, and returns the record's offset in the file. The second
        // element's record with the same label comes later and stays undamaged.
        for (uint32_t f = 0; f < fieldCount; ++f) {
            if (Get32(clean, fieldOffset + 12 * f + 4) == labelIndexOf(text)) {
                return fieldOffset + 12 * f;
            }
        }
        return 0xFFFFFFFFu;
    };
    // Finds where the first element's field indices begin: skip one 12-byte struct record, the top
    // struct, then take the second word of the next as an offset into the field indices block.
    // Adding 4 to the result addresses the element's second index, the one for "B".
    auto firstRun = [&] { return Get32(clean, 40) + Get32(clean, Get32(clean, 8) + 12 + 4); };
    struct Case {
        const char* name;
        std::function<void(ResGFFBytes&)> damage;
    };
    // Some damage reaches one element and some both: a changed label record is shared by every
    // field that uses it, while a changed field record or index belongs to the first element
    // alone. In each case the file still loads.
    const Case cases[] = {
        {"undamaged", [](ResGFFBytes&) {}},
        {"a field far past the field array", [&](ResGFFBytes& b) { Put32(b, firstRun() + 4, 0xFFFFFFF0u); }},
        {"a label repeating the bytes of an earlier one",
         [&](ResGFFBytes& b) { b[labelOffset + 16 * labelIndexOf("C")] = 'A'; }},
        {"a label index repeated", [&](ResGFFBytes& b) { Put32(b, fieldOf("E") + 4, labelIndexOf("A")); }},
        {"a label index past the labels",
         [&](ResGFFBytes& b) { Put32(b, fieldOf("B") + 4, labelCount + 3); }},
        {"data past its block", [&](ResGFFBytes& b) { Put32(b, fieldOf("D") + 8, 0xFFFFFFF0u); }},
    };
    const char* const texts[] = {"A", "B", "C", "D", "E", "Z"};
    for (const Case& c : cases) {
        ResGFFBytes file = clean;
        c.damage(file);
        CResGFF gff;
        ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", file.data(), static_cast<uint32_t>(file.size())), 1)
            << c.name;
        std::vector<CResGFFLabel> handles;
        for (const char* text : texts) {
            handles.push_back(gff.GetLabel(text));
        }
        CResList loaded;
        ASSERT_EQ(gff.GetList(&loaded, &top, "List"), 1) << c.name;
        // Six passes over three orders, so each order runs once while structs are first met and
        // once more when they are already known.
        for (int pass = 0; pass < 6; ++pass) {
            for (uint32_t e = 0; e < gff.GetListCount(&loaded); ++e) {
                CResStruct element;
                ASSERT_EQ(gff.GetListElement(&element, &loaded, e), 1) << c.name;
                const size_t n = handles.size();
                for (size_t k = 0; k < n; ++k) {
                    // With six labels the rotated order starts D, E, Z, A, B, C. In the reverse
                    // order "A" is asked right after "B", so when "C" has been damaged to read as
                    // "A", the field following the last hit carries the wanted label but is not
                    // the first to do so.
                    const size_t orders[3] = {k, n - 1 - k, (k + 3) % n};
                    const size_t i = orders[pass % 3];
                    const std::string where = std::string(c.name) + ", " + texts[i] + ", pass " +
                                              std::to_string(pass) + ", element " + std::to_string(e);
                    // Both flags start at the same value, so the later comparisons also cover
                    // whether each read reported its outcome.
                    int byHandle = -1;
                    int byText = -1;
                    if (i == 0) {
                        // No damage touches the first field, the first of "A".
                        EXPECT_EQ(gff.ReadFieldINT(&element, handles[i], byHandle, -7), int(10 + e)) << where;
                    }
                    EXPECT_EQ(gff.ReadFieldINT(&element, handles[i], byHandle, -7),
                              gff.ReadFieldINT(&element, texts[i], byText, -7))
                        << where;
                    EXPECT_EQ(byHandle, byText) << where;
                    EXPECT_EQ(gff.ReadFieldFLOAT(&element, handles[i], byHandle, -1.0f),
                              gff.ReadFieldFLOAT(&element, texts[i], byText, -1.0f))
                        << where;
                    EXPECT_EQ(byHandle, byText) << where;
                    EXPECT_EQ(gff.ReadFieldStringView(&element, handles[i], byHandle, "none"),
                              gff.ReadFieldStringView(&element, texts[i], byText, "none"))
                        << where;
                    EXPECT_EQ(byHandle, byText) << where;
                    EXPECT_EQ(gff.ReadFieldVector(&element, handles[i], byHandle).z,
                              gff.ReadFieldVector(&element, texts[i], byText).z)
                        << where;
                    EXPECT_EQ(byHandle, byText) << where;
                }
            }
        }
    }
}

// Fields written into a loaded file: a label the struct already holds makes
// it hold the label twice, and the struct's reads in stored order still find
// the first; a label only another struct holds, or none, does not.
TEST(CResGFF, LoadedFileAmendedReadsTheFirstOfARepeatedLabel) {
    struct Case {
        const char* name;
        const char* label;  // written to the kid after the load
        int repeats;        // the kid then holds "X" twice
    };
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    writer.WriteFieldINT(&top, 100, "T");
    CResStruct kid;
    ASSERT_EQ(writer.AddStructToStruct(&kid, &top, "Kid", 1), 1);
    writer.WriteFieldINT(&kid, 1, "X");
    writer.WriteFieldINT(&kid, 2, "Y");
    const ResGFFBytes file = FileOf(writer);
    // The kid has X at 0 and Y at 1, so the new field lands at 2. A fresh load per case keeps one
    // case's write from being seen by the next.
    for (const Case& c : {Case{"held by the kid", "X", 1}, Case{"held by the top", "T", 0}, Case{"new", "N", 0}}) {
        CResGFF gff;
        ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", file.data(), static_cast<uint32_t>(file.size())), 1) << c.name;
        CResStruct inner;
        ASSERT_EQ(gff.GetStructFromStruct(&inner, &top, "Kid"), 1) << c.name;
        ASSERT_EQ(gff.WriteFieldINT(&inner, 9, c.label), 1) << c.name;
        int found = 0;
        EXPECT_EQ(gff.ReadFieldINT(&inner, "X", found), 1) << c.name;
        EXPECT_EQ(gff.ReadFieldINT(&inner, "Y", found), 2) << c.name;
        // Asked right after "Y", when the next field in stored order is the one just written; in
        // the first case that is an "X" holding 9.
        EXPECT_EQ(gff.ReadFieldINT(&inner, "X", found), 1) << c.name;
        EXPECT_EQ(gff.GetFieldByLabel(&inner, "X"), 0u) << c.name;
        // A repeated label answers its first position, 0. Otherwise the new field is the only one
        // of its label in the kid, at position 2, even where the top struct has the same label.
        EXPECT_EQ(gff.GetFieldByLabel(&inner, c.label), c.repeats ? 0u : 2u) << c.name;
        EXPECT_EQ(gff.ReadFieldINT(&top, "T", found), 100) << c.name;
    }
}

// A file being written reads the first of a label its struct holds twice,
// whether the label was new to the file or already used by another struct,
// and reads a label used once per struct from each struct.
TEST(CResGFF, WrittenFileReadsTheFirstOfARepeatedLabel) {
    struct Case {
        const char* name;
        bool usedElsewhere;  // "X" written to the top struct before the kid's
        bool repeated;       // the kid holds "X" twice
    };
    // The file is never loaded here; the reads go to the object doing the writing. The three rows
    // separate a label that repeats within one struct from one that is merely shared between
    // structs.
    for (const Case& c : {Case{"new, repeated", false, true}, Case{"used, repeated", true, true},
                          Case{"used, once", true, false}}) {
        CResGFF writer;
        CResStruct top;
        ASSERT_EQ(writer.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
        if (c.usedElsewhere) {
            writer.WriteFieldINT(&top, 100, "X");
        }
        CResStruct kid;
        ASSERT_EQ(writer.AddStructToStruct(&kid, &top, "Kid", 1), 1);
        writer.WriteFieldINT(&kid, 1, "X");
        writer.WriteFieldINT(&kid, 2, "Y");
        if (c.repeated) {
            writer.WriteFieldINT(&kid, 9, "X");
        }
        // Written to the top struct after the kid's fields, so the last write before the reads
        // concerns another struct.
        writer.WriteFieldINT(&top, 200, "Z");
        int found = 0;
        EXPECT_EQ(writer.ReadFieldINT(&kid, "Y", found), 2) << c.name;
        EXPECT_EQ(writer.ReadFieldINT(&kid, "X", found), 1) << c.name;
        EXPECT_EQ(writer.GetFieldByLabel(&kid, "X"), 0u) << c.name;
        if (c.usedElsewhere) {
            EXPECT_EQ(writer.ReadFieldINT(&top, "X", found), 100) << c.name;
        }
        EXPECT_EQ(writer.ReadFieldINT(&top, "Z", found), 200) << c.name;
    }
}

// Asking again for the field found last, or for the one after it, answers
// that field: elements added to two lists of one struct in turn land in
// their own list, in the file being written and in the file loaded from it.
TEST(CResGFF, AskingAgainForTheLastFieldFoundAnswersIt) {
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, "UTC ", "V3.2"), 1);
    CResList first;
    CResList second;
    writer.WriteFieldINT(&top, 1, "A");
    ASSERT_EQ(writer.AddList(&first, &top, "First"), 1);
    writer.WriteFieldINT(&top, 2, "B");
    ASSERT_EQ(writer.AddList(&second, &top, "Second"), 1);
    writer.WriteFieldINT(&top, 3, "C");
    for (int e = 0; e < 6; ++e) {
        CResStruct element;
        // Elements 2 and 5 go to the second list and 0, 1, 3 and 4 to the first, so additions both
        // repeat a list and switch between the two.
        CResList* list = e % 3 == 2 ? &second : &first;
        ASSERT_EQ(writer.AddListElement(&element, list, 0), 1);
        writer.WriteFieldINT(&element, e, "Value");
    }
    // Expects the top struct's fields in the order A, First, B, Second, C, and is applied to the
    // object being written and to the loaded one alike.
    auto check = [](CResGFF& gff, const CResStruct& owner, const char* when) {
        int found = 0;
        const struct {
            const char* label;
            std::vector<int> values;
        } lists[] = {{"First", {0, 1, 3, 4}}, {"Second", {2, 5}}};
        for (const auto& expected : lists) {
            CResList list;
            ASSERT_EQ(gff.GetList(&list, &owner, expected.label), 1) << when;
            ASSERT_EQ(gff.GetListCount(&list), expected.values.size()) << when << expected.label;
            for (uint32_t i = 0; i < expected.values.size(); ++i) {
                CResStruct element;
                ASSERT_EQ(gff.GetListElement(&element, &list, i), 1) << when;
                EXPECT_EQ(gff.ReadFieldINT(&element, "Value", found), expected.values[i]) << when << expected.label;
            }
        }
        // The sequence asks for the same label twice, goes backward and jumps ahead. The expected
        // value follows from the letter: "C" gives 2 + 1 = 3.
        for (const char* label : {"C", "C", "B", "B", "A", "C", "A"}) {
            EXPECT_EQ(gff.ReadFieldINT(&owner, label, found), label[0] - 'A' + 1) << when << label;
        }
        // Asked twice on purpose: the second call follows a hit on the same field and must again
        // give 3, and the miss after it must not answer the last field found.
        EXPECT_EQ(gff.GetFieldByLabel(&owner, "Second"), 3u) << when;
        EXPECT_EQ(gff.GetFieldByLabel(&owner, "Second"), 3u) << when;
        EXPECT_EQ(gff.GetFieldByLabel(&owner, "Missing"), 0xFFFFFFFFu) << when;
    };
    check(writer, top, "written");
    ResGFFBytes file = FileOf(writer);
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("UTC ", file.data(), static_cast<uint32_t>(file.size())), 1);
    CResStruct loadedTop;
    ASSERT_EQ(gff.GetTopLevelStruct(&loadedTop), 1);
    check(gff, loadedTop, "loaded");
}

// A struct wide enough for a position table answers every label in reverse
// and scattered order, the first of a repeated label, nothing for an absent
// one; the same once amended, and in a narrow struct beside it.
TEST(CResGFF, WideStructAnswersEveryLabelInAnyOrder) {
    constexpr int kWidth = 200;
    CResGFF writer;
    CResStruct top;
    ASSERT_EQ(writer.CreateGFFFile(&top, "GVT ", "V3.2"), 1);
    CResStruct narrow;
    ASSERT_EQ(writer.AddStructToStruct(&narrow, &top, "Narrow", 3), 1);
    // Shares the label "W7" with the wide struct, which holds 7 under it, so an answer taken from
    // the wrong struct shows at once.
    ASSERT_EQ(writer.WriteFieldINT(&narrow, -1, "W7"), 1);
    for (int f = 0; f < kWidth; ++f) {
        ASSERT_EQ(writer.WriteFieldINT(&top, f, ("W" + std::to_string(f)).c_str()), 1);
    }
    // The second "W5" is the last field, at position 201, far from the first one at 6.
    ASSERT_EQ(writer.WriteFieldINT(&top, 1000, "W5"), 1);
    ResGFFBytes file = FileOf(writer);
    CResGFF gff;
    ASSERT_EQ(gff.LoadGFFFromMemory("GVT ", file.data(), static_cast<uint32_t>(file.size())), 1);
    auto readAll = [&](const char* when) {
        int found = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 0; k < kWidth; ++k) {
                // The first pass runs backward. The second steps by 37, which has no common factor
                // with 200, so it visits every number once in scattered order: 0, 37, 74, 111,
                // 148, 185, 22 and so on.
                const int f = pass == 0 ? kWidth - 1 - k : (k * 37) % kWidth;
                EXPECT_EQ(gff.ReadFieldINT(&top, ("W" + std::to_string(f)).c_str(), found), f) << when << " " << f;
                EXPECT_EQ(found, 1);
            }
        }
        // "Narrow" takes position 0, so W5 stands at 6.
        EXPECT_EQ(gff.GetFieldByLabel(&top, "W5"), 6u) << when;
        EXPECT_EQ(gff.GetFieldByLabel(&top, "Missing"), 0xFFFFFFFFu) << when;
        EXPECT_EQ(gff.ReadFieldINT(&top, "W9999", found, 42), 42) << when;
        EXPECT_EQ(found, 0);
        CResStruct inner;
        ASSERT_EQ(gff.GetStructFromStruct(&inner, &top, "Narrow"), 1);
        EXPECT_EQ(gff.ReadFieldINT(&inner, "W7", found), -1) << when;
        // "W8" exists in the wide struct only; the narrow one must report it as absent.
        EXPECT_EQ(gff.GetFieldByLabel(&inner, "W8"), 0xFFFFFFFFu) << when;
    };
    readAll("loaded");
    ASSERT_EQ(gff.WriteFieldINT(&top, 77, "Fresh"), 1);
    readAll("amended");
    int found = 0;
    EXPECT_EQ(gff.ReadFieldINT(&top, "Fresh", found), 77);
}

TEST(CResGFF, FileWrittenToADirectoryLoadsBackThroughTheResourceManager) {
    const unsigned short kTypeUTC = 2027;
    qeltest::IsolatedEnvironment env;
    qeltest::TempDir data;
    CQelBase base;
    // The two global pointers refer to locals of this test, so both are set back to null before it
    // returns.
    g_pQelBase = &base;
    base.m_pcAliasList->Add("GFFTEST", data.Path().c_str());
    CResGFF writer;
    CResStruct top;
    WriteEveryType(writer, top);
    ASSERT_EQ(writer.WriteGFFFile("GFFTEST:every", kTypeUTC), 1);
    // A second file with the same content, used below to ask for a resource under the wrong type.
    ASSERT_EQ(writer.WriteGFFFile("GFFTEST:other", kTypeUTC), 1);
    {
        CQelResMan resman;
        g_pQelResMan = &resman;
        ASSERT_EQ(resman.AddResourceDirectory("GFFTEST:"), 1);
        {
            // Asked for as "Every" although the file was written as "every": the name is matched
            // without regard to case. The inner blocks end these objects before the directory is
            // removed from the manager.
            CResGFF gff(kTypeUTC, "UTC ", CResRef("Every"));
            ASSERT_EQ(gff.m_bLoaded, 1);
            ExpectEveryType(gff);
            // Amending releases the resource and works on a copy.
            ASSERT_EQ(gff.WriteFieldINT(&top, 5, "Amended"), 1);
            ASSERT_EQ(gff.WriteGFFFile("GFFTEST:amended", kTypeUTC), 1);
            // The file exists and loads as "UTC ", so only the mismatch with the requested type
            // leaves m_bLoaded at 0; the missing resource below ends the same way.
            CResGFF wrongType(kTypeUTC, "UTI ", CResRef("other"));
            EXPECT_EQ(wrongType.m_bLoaded, 0);
            CResGFF missing(kTypeUTC, "UTC ", CResRef("missing"));
            EXPECT_EQ(missing.m_bLoaded, 0);
        }
        ASSERT_EQ(resman.AddResourceDirectory("GFFTEST:"), 1);  // lists the new file
        {
            CResGFF amended(kTypeUTC, "UTC ", CResRef("amended"));
            ASSERT_EQ(amended.m_bLoaded, 1);
            // The file written after amending must hold all of the original content as well as the
            // added field.
            ExpectEveryType(amended);
            int found = 0;
            EXPECT_EQ(amended.ReadFieldINT(&top, "Amended", found), 5);
        }
        // The manager leaves its sources to their owners.
        EXPECT_EQ(resman.RemoveResourceDirectory("GFFTEST:"), 1);
    }
    g_pQelResMan = nullptr;
    g_pQelBase = nullptr;
}

TEST(CResGFF, FieldIDHashIsUninvertedCrc32) {
    // Has to run before the first call to Hash.
    CResGFFFieldIDHash::Initialize();
    struct Case {
        const char* text;
        uint32_t max;
        uint32_t hash;
    };
    // The CRC starts at 0 and is not inverted at the end, so a single "a" gives the plain table
    // entry for byte 0x61, 0x3AB551CE, where the usual CRC-32 gives 0xE8B7BE43. The second number
    // is an upper limit: "abcd" with 2 hashes "ab" alone, while "StringTokens" with 100 stops at
    // its terminating zero.
    const Case cases[] = {{"a", 16, 0x3AB551CE},
                          {"StringTokens", 100, 0x9026BE2E},
                          {"abcd", 2, 0xDF5A5A92},
                          {"", 16, 0},
                          {"CUSTOM", 6, 0xB4BE70BE}};
    for (const Case& c : cases) {
        EXPECT_EQ(CResGFFFieldIDHash::Hash(c.text, c.max), c.hash) << c.text;
    }
}

}  // namespace
