/*
 * Turns a GFF file into JSON text and back, with the aim that building a dump gives the same bytes
 * again. Dumping walks the structs from the top one and notes the file index of each struct and
 * field in the order in which the text shows them. Building first plans that same numbering from
 * the text, then applies the optional "order" member and replays the writes in file order through
 * the engine's writer. Both directions must number structs and fields alike: each before its
 * contents, in the order of the text. DumpGff tests its own result by building it, and tries once
 * more with the writer's packing step when the bytes differ.
 */
#include "GffJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "CQelLocString.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "ModJson.h"
#include "ModValues.h"
#include "Quaternion.h"
#include "Vector.h"

namespace modtool {

namespace {

// The type number that the top struct has to carry; Build refuses a dump whose top struct has
// another.
constexpr uint32_t kNoStructType = 0xFFFFFFFFu;
// Structs within structs a dump holds: each level takes three of the JSON
// reader's levels (the struct, its fields, a field).
constexpr int kGffMaxNesting = 60;

struct GffTypeName {
    uint32_t type;
    const char* name;
};

// Read in both directions, so a name changed here is also the name that a build expects, and dumps
// made with the old one are no longer accepted.
const GffTypeName kGffTypes[] = {
    {CRESGFF_FIELD_BYTE, "byte"},
    {CRESGFF_FIELD_CHAR, "char"},
    {CRESGFF_FIELD_WORD, "word"},
    {CRESGFF_FIELD_SHORT, "short"},
    {CRESGFF_FIELD_DWORD, "dword"},
    {CRESGFF_FIELD_INT, "int"},
    {CRESGFF_FIELD_DWORD64, "dword64"},
    {CRESGFF_FIELD_FLOAT, "float"},
    {CRESGFF_FIELD_CQELSTRING, "string"},
    {CRESGFF_FIELD_CRESREF, "resref"},
    {CRESGFF_FIELD_CQELLOCSTRING, "locstring"},
    {CRESGFF_FIELD_VOID, "void"},
    {CRESGFF_FIELD_STRUCT, "struct"},
    {CRESGFF_FIELD_LIST, "list"},
    {CRESGFF_FIELD_QUATERNION, "quaternion"},
    {CRESGFF_FIELD_VECTOR, "vector"},
};

const char* TypeName(uint32_t type) {
    for (const GffTypeName& t : kGffTypes) {
        if (t.type == type) {
            return t.name;
        }
    }
    return nullptr;
}

uint32_t TypeOfName(const std::string& name) {
    for (const GffTypeName& t : kGffTypes) {
        if (name == t.name) {
            return t.type;
        }
    }
    // Not the number of a type in the table, so PlanField can take it as "unknown name".
    return 0xFFFFFFFFu;
}

// The types whose value the field record itself holds (a struct field: the
// struct's index). Only these may repeat a label in a struct: the others
// are found by their label, and a second one could not be read or filled.
bool IsNumberOrStruct(uint32_t type) {
    // Relies on the types from byte to int having the lowest numbers and dword64 lying above int,
    // because a 64-bit value does not fit the record's 32-bit word.
    return type <= CRESGFF_FIELD_INT || type == CRESGFF_FIELD_FLOAT || type == CRESGFF_FIELD_STRUCT;
}

// "0-3,5,4": runs of numbers, as the dump writes the order.
std::string Ranges(const std::vector<uint32_t>& numbers) {
    // For 0,1,2,3,5,4 the first run grows to 3 and gives "0-3"; 5 is not followed by 6 and stands
    // alone, as does 4, so the text is "0-3,5,4". ParseRanges reads this form back.
    std::string out;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) {
            ++j;
        }
        // The longest run is a comma, two numbers of ten digits and a dash, 22 characters, so it
        // fits.
        char run[32];
        if (j == i) {
            std::snprintf(run, sizeof(run), "%s%u", out.empty() ? "" : ",", numbers[i]);
        } else {
            std::snprintf(run, sizeof(run), "%s%u-%u", out.empty() ? "" : ",", numbers[i], numbers[j]);
        }
        out += run;
        i = j + 1;
    }
    return out;
}

// True when the text order equals the file order, also for an empty list. The dump then leaves out
// "order", and FileOrder assumes the same numbering by itself.
bool IsIdentity(const std::vector<uint32_t>& numbers) {
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] != i) {
            return false;
        }
    }
    return true;
}

// ---- dump ------------------------------------------------------------------

class GffDumper {
public:
    // Keeps a reference only, so the GFF must outlive the dumper.
    explicit GffDumper(const CResGFF& gff) : m_gff(gff) {}

    // Writes one struct with its fields and, through Field, whatever lies below it. The first
    // failure ends the whole dump, which is why the depth is lowered only on success.
    int Struct(const CResStruct& s, JsonValue* out) {
        if (m_nDepth >= kGffMaxNesting) {
            return Fail(s, nullptr,
                        "lies deeper than " + std::to_string(kGffMaxNesting) +
                            " structs within structs, more than a dump can hold");
        }
        // Also ends a loop of structs that name each other. The builder makes one struct in the
        // file for each one in the text, so a shared struct could not be written back as shared.
        if (!m_seen.insert(s.m_nStructIndex).second) {
            return Fail(s, nullptr, "is reached a second time; a file of the game holds each struct once");
        }
        // Noted before the fields are visited, so a parent precedes its children. Plan numbers the
        // structs in the same way, and entry i here is the file index of the struct that Plan
        // numbers i.
        m_aStructOrder.push_back(s.m_nStructIndex);
        *out = JsonValue::Object();
        out->Add("type", JsonValue::Unsigned(m_gff.GetElementType(&s)));
        JsonValue& fields = out->Add("fields", JsonValue::Array());
        const uint32_t count = m_gff.GetFieldCount(&s);
        ++m_nDepth;
        for (uint32_t i = 0; i < count; ++i) {
            JsonValue field;
            if (!Field(s, i, &field)) {
                return 0;
            }
            fields.Add(std::move(field));
        }
        --m_nDepth;
        return 1;
    }

    const std::vector<uint32_t>& StructOrder() const { return m_aStructOrder; }
    const std::vector<uint32_t>& FieldOrder() const { return m_aFieldOrder; }
    const std::string& Error() const { return m_sError; }

private:
    // Returns 0 in every case, so callers can return it directly. Without a label the message
    // reads on from the struct's number ("struct 5 is reached a second time"), so what must then
    // start with a verb.
    int Fail(const CResStruct& s, const char* label, const std::string& what) {
        char place[96];
        if (label != nullptr) {
            std::snprintf(place, sizeof(place), "struct %u, field \"%s\": ", s.m_nStructIndex, label);
        } else {
            std::snprintf(place, sizeof(place), "struct %u ", s.m_nStructIndex);
        }
        m_sError = std::string(place) + what;
        return 0;
    }

    int Field(const CResStruct& s, uint32_t i, JsonValue* out) {
        const CResGFFField* field = m_gff.GetField(&s, i);
        // Sixteen characters and the terminating zero.
        char label[17];
        if (field == nullptr || !m_gff.GetFieldLabel(field, label)) {
            char what[96];
            std::snprintf(what, sizeof(what), "has a field %u whose record or label lies outside the file",
                          i);
            return Fail(s, nullptr, what);
        }
        const char* typeName = TypeName(field->m_nType);
        if (typeName == nullptr) {
            char what[64];
            std::snprintf(what, sizeof(what), "has type %u, which the game does not know", field->m_nType);
            return Fail(s, label, what);
        }
        // GetFieldByLabel finds the first field of that label. When it is not this one, a read by
        // label would give the first field's data, so only the types read from their own record
        // may go on.
        const bool first = m_gff.GetFieldByLabel(&s, label) == i;
        if (!first && !IsNumberOrStruct(field->m_nType)) {
            return Fail(s, label, "comes twice in the struct, and its data is not a number or a struct");
        }
        // Noted before the value is read, because the value may hold structs with fields of their
        // own. PlanField numbers a field before its contents in the same way.
        m_aFieldOrder.push_back(m_gff.GetFieldIndex(field));
        *out = JsonValue::Object();
        out->Add("label", JsonValue::String(label));
        out->Add("type", JsonValue::String(typeName));
        JsonValue value;
        // Numbers and structs are taken from the record itself, which stays right for a repeated
        // label; the other types go through the reads by label.
        if (IsNumberOrStruct(field->m_nType) ? !RecordValue(s, label, *field, &value)
                                             : !Value(s, label, field->m_nType, &value)) {
            return 0;
        }
        out->Add("value", std::move(value));
        return 1;
    }

    // The record's word as the typed reads take it.
    int RecordValue(const CResStruct& s, const char* label, const CResGFFField& field, JsonValue* out) {
        // A smaller type uses only the low bits of the word, and the cast decides the sign: 0xFF
        // is 255 as a byte and -1 as a char.
        const uint32_t word = field.m_nDataOrDataOffset;
        switch (field.m_nType) {
            case CRESGFF_FIELD_BYTE:
                *out = JsonValue::Unsigned(static_cast<uint8_t>(word));
                return 1;
            case CRESGFF_FIELD_CHAR:
                *out = JsonValue::Integer(static_cast<int8_t>(word));
                return 1;
            case CRESGFF_FIELD_WORD:
                *out = JsonValue::Unsigned(static_cast<uint16_t>(word));
                return 1;
            case CRESGFF_FIELD_SHORT:
                *out = JsonValue::Integer(static_cast<int16_t>(word));
                return 1;
            case CRESGFF_FIELD_DWORD:
                *out = JsonValue::Unsigned(word);
                return 1;
            case CRESGFF_FIELD_INT:
                *out = JsonValue::Integer(static_cast<int32_t>(word));
                return 1;
            case CRESGFF_FIELD_FLOAT: {
                // The word holds the float's bits, not a number to convert: 0x3F800000 is 1.0.
                float f = 0;
                std::memcpy(&f, &word, sizeof(f));
                *out = FloatJson(f);
                return 1;
            }
        }
        // Reached for a struct field, the one type let in by IsNumberOrStruct that the switch does
        // not handle. Its word is the index of the child struct.
        CResStruct child;
        child.m_nStructIndex = word;
        if (m_gff.GetStruct(&child) == nullptr) {
            return Fail(s, label, "names a struct that lies outside the file");
        }
        return Struct(child, out);
    }

    // Each read reports through found whether its data lay within the file, and the single test at
    // the end turns a miss into the error. A list returns by itself because its errors come from
    // deeper down and already name their place.
    int Value(const CResStruct& s, const char* label, uint32_t type, JsonValue* out) {
        int found = 0;
        switch (type) {
            case CRESGFF_FIELD_DWORD64:
                *out = JsonValue::Unsigned(m_gff.ReadFieldDWORD64(&s, label, found));
                break;
            case CRESGFF_FIELD_CQELSTRING:
                *out = JsonValue::String(std::string(m_gff.ReadFieldStringView(&s, label, found)));
                break;
            case CRESGFF_FIELD_CRESREF: {
                const CResRef ref = m_gff.ReadFieldCResRef(&s, label, found, CResRef());
                *out = JsonValue::String(std::string(ref.GetResRef(), ref.GetLength()));
                break;
            }
            case CRESGFF_FIELD_CQELLOCSTRING:
                found = LocString(s, label, out);
                break;
            case CRESGFF_FIELD_VOID:
                found = Bytes(s, label, out);
                break;
            case CRESGFF_FIELD_QUATERNION: {
                // Written as w, x, y, z; WriteValue takes the four numbers in this order.
                const Quaternion q = m_gff.ReadFieldQuaternion(&s, label, found);
                *out = FloatsJson({q.w, q.x, q.y, q.z});
                break;
            }
            case CRESGFF_FIELD_VECTOR: {
                const Vector v = m_gff.ReadFieldVector(&s, label, found);
                *out = FloatsJson({v.x, v.y, v.z});
                break;
            }
            case CRESGFF_FIELD_LIST:
                return List(s, label, out);
        }
        return found ? 1 : Fail(s, label, "has data that lies outside the file or runs past its end");
    }

    int LocString(const CResStruct& s, const char* label, JsonValue* out) {
        int found = 0;
        const CQelLocString text = m_gff.ReadFieldCQelLocString(&s, label, found);
        *out = JsonValue::Object();
        out->Add("strref", JsonValue::Unsigned(text.m_dwStrRef));
        JsonValue& strings = out->Add("strings", JsonValue::Array());
        for (int i = 0; i < text.GetStringCount(); ++i) {
            int language = 0;
            unsigned char gender = 0;
            CQelString entry;
            text.GetString(static_cast<unsigned>(i), &language, &entry, &gender);
            JsonValue& one = strings.Add(JsonValue::Object());
            one.Add("language", JsonValue::Integer(language));
            one.Add("gender", JsonValue::Integer(gender));
            // The length is passed along, so the text is not cut at a zero character within it.
            one.Add("text", JsonValue::String(std::string(entry.CStr(), text.GetStringLength(i))));
        }
        return found;
    }

    int Bytes(const CResStruct& s, const char* label, JsonValue* out) {
        int found = 0;
        uint32_t length = 0;
        uint8_t probe = 0;
        // This first read takes at most one byte and serves to learn whether the field is there
        // and how long it is; the second fetches the data into a buffer of that length. An empty
        // field needs no second read and becomes an empty string.
        m_gff.ReadFieldVOID(&s, &probe, 1, label, found, nullptr, &length);
        if (!found) {
            return 0;
        }
        // The length was checked against the bytes the file holds.
        std::vector<uint8_t> bytes(length);
        if (length > 0) {
            m_gff.ReadFieldVOID(&s, bytes.data(), length, label, found);
        }
        *out = JsonValue::String(HexOf(bytes));
        return found;
    }

    int List(const CResStruct& s, const char* label, JsonValue* out) {
        CResList list;
        if (!m_gff.GetList(&list, &s, label)) {
            return Fail(s, label, "is a list whose entries lie outside the file");
        }
        *out = JsonValue::Array();
        const uint32_t count = m_gff.GetListCount(&list);
        for (uint32_t k = 0; k < count; ++k) {
            CResStruct element;
            // Elements go through Struct like any other, so the limit of depth and the check for
            // repeated structs hold for lists too.
            if (!m_gff.GetListElement(&element, &list, k)) {
                return Fail(s, label, "is a list naming a struct that lies outside the file");
            }
            JsonValue value;
            if (!Struct(element, &value)) {
                return 0;
            }
            out->Add(std::move(value));
        }
        return 1;
    }

    const CResGFF& m_gff;
    // File indices of the structs visited so far.
    std::unordered_set<uint32_t> m_seen;
    // The number of structs now open above the one to be visited, 0 at the top.
    int m_nDepth = 0;
    // By position in the text, the file index of each struct; m_aFieldOrder holds the same for the
    // fields.
    std::vector<uint32_t> m_aStructOrder;
    std::vector<uint32_t> m_aFieldOrder;
    std::string m_sError;
};

// ---- build -----------------------------------------------------------------

struct PlannedStruct {
    uint32_t type;
    int holder;  // the field (in the order of the text) of the struct or list holding it; -1 for the top
};

struct PlannedField {
    // The index in m_aStructs of the struct that has this field.
    int owner;
    std::string label;
    uint32_t type;
    // Points into the parsed JSON tree, so the tree must stay unchanged and alive until Build
    // returns.
    const JsonValue* value;
    std::vector<int> children;  // the struct of a struct field, the elements of a list
};

class GffBuilder {
public:
    // Works in steps that build on each other: check the file type, plan structs and fields,
    // settle their places in the file, replay the writes, then write the bytes out. The plan is
    // appended to and never cleared, so one object serves for one build.
    int Build(const JsonValue& root, std::vector<uint8_t>* out) {
        const JsonValue* fileType = root.Find("gff");
        if (root.GetKind() != JsonValue::kObject || fileType == nullptr ||
            fileType->GetKind() != JsonValue::kString || fileType->GetText().size() != 4) {
            return Fail(root, "a GFF dump is an object whose \"gff\" member is the four-character file type");
        }
        const JsonValue* top = root.Find("struct");
        if (top == nullptr || !Plan(*top, -1, 0)) {
            // Plan has set a message of its own when it failed; the general one is for a text
            // without "struct".
            return m_sError.empty() ? Fail(root, "a GFF dump has a \"struct\" member, the top struct") : 0;
        }
        if (m_aStructs[0].type != kNoStructType) {
            return Fail(*top, "the top struct's type is always 4294967295");
        }
        if (!FileOrder(root)) {
            return 0;
        }
        CResGFF gff;
        CResStruct made;
        // Creates the top struct as well, which is why Replay starts counting at one struct made.
        if (!gff.CreateGFFFile(&made, fileType->GetText().c_str(), CResGFF::VERSION)) {
            return Fail(*fileType, "the writer refused the file type");
        }
        if (!Replay(gff)) {
            return 0;
        }
        const JsonValue* pack = root.Find("pack");
        // DumpGff adds this member when the bytes match only after the writer's packing step. It
        // must run after the last field is written and before the data is written out.
        if (pack != nullptr && pack->GetText() == "1") {
            gff.Pack(0, 0);
        }
        uint32_t size = 0;
        out->clear();
        if (!gff.WriteGFFData(*out, size)) {
            return Fail(root, "the writer could not write the file");
        }
        return 1;
    }

    const std::string& Error() const { return m_sError; }

private:
    int Fail(const JsonValue& at, const std::string& what) {
        // Keeps the first message, which belongs to the place nearest the fault; a caller further
        // up that fails in turn does not replace it.
        if (m_sError.empty()) {
            char place[48];
            std::snprintf(place, sizeof(place), "line %d, column %d: ", at.GetLine(), at.GetColumn());
            m_sError = place + what;
        }
        return 0;
    }

    // Checks one struct of the text and appends it and all that lies in it to the plan, without
    // writing anything. The depth is passed on by PlanField, one more for each struct inside a
    // struct or list.
    int Plan(const JsonValue& s, int holder, int depth) {
        const JsonValue* type = s.Find("type");
        const JsonValue* fields = s.Find("fields");
        uint64_t typeValue = 0;
        if (type == nullptr || !type->ToUInt64(0xFFFFFFFFu, &typeValue) || fields == nullptr ||
            fields->GetKind() != JsonValue::kArray) {
            return Fail(s, "a struct is {\"type\": 0 to 4294967295, \"fields\": [...]}");
        }
        if (depth > kJsonMaxDepth) {
            return Fail(s, "structs nested too deeply");
        }
        // The number is given before the fields are planned, so structs are counted in the order
        // in which they open in the text, as GffDumper notes them.
        const int id = static_cast<int>(m_aStructs.size());
        m_aStructs.push_back({static_cast<uint32_t>(typeValue), holder});
        std::unordered_set<std::string> labels;
        for (const JsonValue& f : fields->GetItems()) {
            // The position is kept instead of a reference, because planning the field may add
            // others and move the vector's contents.
            const size_t at = m_aFields.size();
            if (!PlanField(f, id, depth)) {
                return 0;
            }
            const PlannedField& made = m_aFields[at];
            // The same rule as in GffDumper::Field: a number or a struct may repeat a label, while
            // data found by label may not. The earlier fields' labels are in the set by then, so
            // the message points at the later one.
            if (!labels.insert(made.label).second && !IsNumberOrStruct(made.type)) {
                return Fail(*f.Find("label"),
                            "the label \"" + made.label +
                                "\" comes twice in this struct; the game reads only the first");
            }
        }
        return 1;
    }

    int PlanField(const JsonValue& f, int owner, int depth) {
        const JsonValue* label = f.Find("label");
        const JsonValue* type = f.Find("type");
        const JsonValue* value = f.Find("value");
        if (label == nullptr || label->GetKind() != JsonValue::kString || type == nullptr ||
            type->GetKind() != JsonValue::kString || value == nullptr) {
            return Fail(f, "a field is {\"label\": \"...\", \"type\": \"...\", \"value\": ...}");
        }
        // The writer is given the label as a C string, so a zero character within it would shorten
        // it unnoticed.
        if (label->GetText().empty() || label->GetText().size() > 16 ||
            label->GetText().find('\0') != std::string::npos) {
            return Fail(*label, "a label is 1 to 16 characters");
        }
        const uint32_t fieldType = TypeOfName(type->GetText());
        if (fieldType == 0xFFFFFFFFu) {
            return Fail(*type, "unknown field type \"" + type->GetText() +
                                   "\" (byte, char, word, short, dword, int, dword64, float, string, resref, "
                                   "locstring, void, struct, list, quaternion, vector)");
        }
        // Used as an index below, since the calls of Plan can make m_aFields grow and would leave
        // a reference dangling.
        const int id = static_cast<int>(m_aFields.size());
        m_aFields.push_back({owner, label->GetText(), fieldType, value, {}});
        if (fieldType == CRESGFF_FIELD_STRUCT) {
            // Plan gives its struct the next free number, which is the present size, so the child
            // can be noted before it is planned.
            m_aFields[id].children.push_back(static_cast<int>(m_aStructs.size()));
            return Plan(*value, id, depth + 1);
        }
        if (fieldType == CRESGFF_FIELD_LIST) {
            if (value->GetKind() != JsonValue::kArray) {
                return Fail(*value, "a list's value is an array of structs");
            }
            for (const JsonValue& element : value->GetItems()) {
                // Taken anew for each element, because an element may hold structs itself. With
                // one struct planned so far and two elements, the first of which holds a struct,
                // the children are 1 and 3, and the inner struct is 2.
                m_aFields[id].children.push_back(static_cast<int>(m_aStructs.size()));
                if (!Plan(element, id, depth + 1)) {
                    return 0;
                }
            }
        }
        return 1;
    }

    // "order" gives, for the structs and the fields in the order of the
    // text, their places in the file; without it they are the same.
    int FileOrder(const JsonValue& root) {
        // Fills both tables from the number in the text to the index in the file.
        m_aStructAt.resize(m_aStructs.size());
        m_aFieldAt.resize(m_aFields.size());
        const JsonValue* order = root.Find("order");
        std::vector<uint32_t> structs;
        std::vector<uint32_t> fields;
        if (order == nullptr) {
            for (size_t i = 0; i < m_aStructs.size(); ++i) {
                structs.push_back(static_cast<uint32_t>(i));
            }
            for (size_t i = 0; i < m_aFields.size(); ++i) {
                fields.push_back(static_cast<uint32_t>(i));
            }
        } else if (!Permutation(*order, "structs", m_aStructs.size(), &structs) ||
                   !Permutation(*order, "fields", m_aFields.size(), &fields)) {
            return 0;
        }
        // There is at least the top struct in the plan, so the first entry exists. The top struct
        // is made together with the file and cannot take another place.
        if (structs[0] != 0) {
            return Fail(*order, "the top struct is struct 0 of the file");
        }
        for (size_t i = 0; i < structs.size(); ++i) {
            m_aStructAt[i] = static_cast<int>(structs[i]);
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            m_aFieldAt[i] = static_cast<int>(fields[i]);
        }
        return 1;
    }

    // Reads one member of "order" and makes sure that it is a true permutation, because Replay
    // inverts it and would leave gaps or overwrite places otherwise.
    int Permutation(const JsonValue& order, const char* name, size_t count, std::vector<uint32_t>* out) {
        const JsonValue* ranges = order.Find(name);
        if (ranges == nullptr || ranges->GetKind() != JsonValue::kString) {
            return Fail(order, std::string("\"order\" lists the file's ") + name + " as runs (\"0-3,5,4\")");
        }
        char what[200];
        std::snprintf(
            what, sizeof(what),
            "\"order\" does not list each of the %zu %s once: the file's fields were added or removed "
            "since the dump; remove \"order\" to write them in the order they stand here",
            count, name);
        // The text may be empty when there is nothing to order, since count is then 0 as well.
        if (!ParseRanges(ranges->GetText(), count, out) || out->size() != count) {
            return Fail(*ranges, what);
        }
        std::vector<char> seen(count, 0);
        for (uint32_t n : *out) {
            // With exactly count numbers, each below count, the absence of a repeat proves that
            // each occurs. For a count of 6, "0-3,5,4" passes and "0-3,3,4" fails at the second 3.
            if (seen[n]) {
                return Fail(*ranges, what);
            }
            seen[n] = 1;
        }
        return 1;
    }

    // Numbers below count only; no more than count of them.
    static int ParseRanges(const std::string& text, size_t count, std::vector<uint32_t>* out) {
        const char* p = text.c_str();
        while (*p != 0) {
            char* end = nullptr;
            const unsigned long first = std::strtoul(p, &end, 10);
            // No digits, or a number beyond the last index. This bound is also what lets
            // Permutation use the numbers as indices.
            if (end == p || first >= count) {
                return 0;
            }
            unsigned long last = first;
            p = end;
            if (*p == '-') {
                last = std::strtoul(p + 1, &end, 10);
                if (end == p + 1 || last >= count || last < first) {
                    return 0;
                }
                p = end;
            }
            // Checked before the run is written out, so overlapping runs cannot make the list
            // longer than count.
            if (out->size() + (last - first + 1) > count) {
                return 0;
            }
            for (unsigned long n = first; n <= last; ++n) {
                out->push_back(static_cast<uint32_t>(n));
            }
            if (*p == ',') {
                ++p;
            } else if (*p != 0) {
                return 0;
            }
        }
        return 1;
    }

    // The writes in the order of the file's field array; a struct is made
    // when its first field, or a struct after it, is due.
    int Replay(CResGFF& gff) {
        // These tables go by the number in the text. The top struct's handle stays as constructed,
        // so a fresh CResStruct has to stand for struct 0.
        m_aHandle.assign(m_aStructs.size(), CResStruct());
        m_aList.assign(m_aFields.size(), CResList());
        m_aListMade.assign(m_aFields.size(), 0);
        m_aNextElement.assign(m_aFields.size(), 0);
        m_nMade = 1;
        std::vector<int> fieldInFile(m_aFields.size());
        for (size_t i = 0; i < m_aFields.size(); ++i) {
            // Turns the table round: m_aFieldAt gives the place for a field of the text, this the
            // field for a place. The loop below can then walk the file's field array from its
            // start.
            fieldInFile[m_aFieldAt[i]] = static_cast<int>(i);
        }
        std::vector<int> structInFile(m_aStructs.size());
        for (size_t i = 0; i < m_aStructs.size(); ++i) {
            structInFile[m_aStructAt[i]] = static_cast<int>(i);
        }
        m_aStructInFile = structInFile;
        for (int f : fieldInFile) {
            // A field can be written only into a struct that exists, so structs are made up to its
            // owner first. Say the top struct has a list L, whose one element has field A, and
            // then field B, and the file's order is L, B, A. L and B are written with the top
            // struct alone, and the element is made when A is due.
            if (!MakeStructsTo(gff, m_aStructAt[m_aFields[f].owner]) || !WriteField(gff, f)) {
                return 0;
            }
        }
        // Makes the structs that no field asked for, such as list elements without fields at the
        // end of the file.
        return MakeStructsTo(gff, static_cast<int>(m_aStructs.size()) - 1);
    }

    // Makes structs in file order until the one at file index last exists. Only list elements are
    // made here; the struct of a struct field comes into being together with its field, in
    // WriteField.
    int MakeStructsTo(CResGFF& gff, int last) {
        while (m_nMade <= last) {
            const int id = m_aStructInFile[m_nMade];
            const PlannedStruct& s = m_aStructs[id];
            const PlannedField* holder = s.holder >= 0 ? &m_aFields[s.holder] : nullptr;
            // The writer adds elements at the end of a list, so the next struct of the file must
            // be the next element of a list already written. Anything else means that the order
            // cannot be replayed: a list not yet written, elements out of turn, or a struct whose
            // own field is still to come.
            if (holder == nullptr || holder->type != CRESGFF_FIELD_LIST || !m_aListMade[s.holder] ||
                m_aNextElement[s.holder] >= holder->children.size() ||
                holder->children[m_aNextElement[s.holder]] != id) {
                // Stands in for a position when there is no holding field to point at.
                static const JsonValue kNowhere;
                return Fail(holder != nullptr ? *holder->value : kNowhere,
                            "\"order\" puts a struct before the field that holds it");
            }
            CResStruct element;
            // The index that the writer gave is compared with the planned one, because the rest of
            // the replay counts on both numberings staying equal.
            if (!gff.AddListElement(&element, &m_aList[s.holder], s.type) ||
                element.m_nStructIndex != static_cast<uint32_t>(m_nMade)) {
                return Fail(*holder->value, "the writer refused a list element");
            }
            ++m_aNextElement[s.holder];
            m_aHandle[id] = element;
            ++m_nMade;
        }
        return 1;
    }

    // Writes field f of the plan; its owner must have been made before. Structs and lists change
    // the replay's state as well, while the other types are just written.
    int WriteField(CResGFF& gff, int f) {
        const PlannedField& field = m_aFields[f];
        const CResStruct* s = &m_aHandle[field.owner];
        const char* label = field.label.c_str();
        const JsonValue& v = *field.value;
        if (field.type == CRESGFF_FIELD_STRUCT) {
            const int child = field.children[0];
            // Structs that stand before the child in the file come first, so that the child
            // receives its planned index when the field is added.
            if (!MakeStructsTo(gff, m_aStructAt[child] - 1)) {
                return 0;
            }
            if (m_nMade != m_aStructAt[child]) {
                return Fail(v, "\"order\" puts this struct before the field that holds it");
            }
            if (!gff.AddStructToStruct(&m_aHandle[child], s, label, m_aStructs[child].type)) {
                return Fail(v, "the writer refused the struct");
            }
            ++m_nMade;
            return 1;
        }
        if (field.type == CRESGFF_FIELD_LIST) {
            // From now on MakeStructsTo may add this list's elements; the list itself starts
            // empty.
            m_aListMade[f] = 1;
            return gff.AddList(&m_aList[f], s, label) ? 1 : Fail(v, "the writer refused the list");
        }
        std::string what;
        if (!WriteValue(gff, s, label, field.type, v, &what)) {
            return Fail(v, "field \"" + field.label + "\": " + what);
        }
        return 1;
    }

    // Checks the JSON value against the field's type and writes it. The && forms stop before the
    // write when the check fails, with the reason already in what.
    static int WriteValue(CResGFF& gff, const CResStruct* s, const char* label, uint32_t type,
                          const JsonValue& v, std::string* what) {
        int64_t n = 0;
        uint64_t u = 0;
        switch (type) {
            case CRESGFF_FIELD_BYTE:
                // The range check precedes the cast, so the cast to the smaller type loses
                // nothing: 256 is refused here instead of being written as 0.
                return IntIn(v, 0, 255, &n, what) && gff.WriteFieldBYTE(s, static_cast<uint8_t>(n), label);
            case CRESGFF_FIELD_CHAR:
                return IntIn(v, -128, 127, &n, what) && gff.WriteFieldCHAR(s, static_cast<char>(n), label);
            case CRESGFF_FIELD_WORD:
                return IntIn(v, 0, 65535, &n, what) && gff.WriteFieldWORD(s, static_cast<uint16_t>(n), label);
            case CRESGFF_FIELD_SHORT:
                return IntIn(v, -32768, 32767, &n, what) &&
                       gff.WriteFieldSHORT(s, static_cast<int16_t>(n), label);
            case CRESGFF_FIELD_DWORD:
                return IntIn(v, 0, 4294967295ll, &n, what) &&
                       gff.WriteFieldDWORD(s, static_cast<uint32_t>(n), label);
            case CRESGFF_FIELD_INT:
                return IntIn(v, INT32_MIN, INT32_MAX, &n, what) &&
                       gff.WriteFieldINT(s, static_cast<int32_t>(n), label);
            case CRESGFF_FIELD_DWORD64:
                // Has its own path because a signed 64-bit number, as IntIn uses, ends at
                // 9223372036854775807.
                if (!v.ToUInt64(UINT64_MAX, &u)) {
                    *what = "a dword64 holds a whole number from 0 to 18446744073709551615";
                    return 0;
                }
                return gff.WriteFieldDWORD64(s, u, label);
            case CRESGFF_FIELD_FLOAT: {
                float f = 0;
                return FloatOf(v, &f, what) && gff.WriteFieldFLOAT(s, f, label);
            }
            case CRESGFF_FIELD_CQELSTRING:
                if (v.GetKind() != JsonValue::kString) {
                    *what = "a string's value is a text in quotes";
                    return 0;
                }
                // Passed with its size, so a zero character within the text does not end it on the
                // way in.
                return gff.WriteFieldCQelString(
                    s, CQelString(v.GetText().data(), static_cast<int>(v.GetText().size())), label);
            case CRESGFF_FIELD_CRESREF:
                // The name goes on as a C string, which would end at a zero character, and its 16
                // characters are the limit of a resource name. An empty name is accepted.
                if (v.GetKind() != JsonValue::kString || v.GetText().size() > 16 ||
                    v.GetText().find('\0') != std::string::npos) {
                    *what = "a resref is a resource name of up to 16 characters in quotes";
                    return 0;
                }
                return gff.WriteFieldCResRef(s, CResRef(v.GetText().c_str()), label);
            case CRESGFF_FIELD_CQELLOCSTRING: {
                CQelLocString text;
                return LocStringOf(v, &text, what) && gff.WriteFieldCQelLocString(s, text, label);
            }
            case CRESGFF_FIELD_VOID: {
                std::vector<uint8_t> bytes;
                if (v.GetKind() != JsonValue::kString || !BytesOfHex(v.GetText(), &bytes)) {
                    *what = "a void's value is its bytes in hexadecimal, two digits a byte";
                    return 0;
                }
                return gff.WriteFieldVOID(s, bytes.data(), static_cast<uint32_t>(bytes.size()), label);
            }
            case CRESGFF_FIELD_QUATERNION: {
                float q[4] = {};
                // The order w, x, y, z is that of the dump; exchanging two of them would still
                // build but turn the rotation.
                return FloatsOf(v, 4, q, what) &&
                       gff.WriteFieldQuaternion(s, Quaternion(q[0], q[1], q[2], q[3]), label);
            }
            case CRESGFF_FIELD_VECTOR: {
                float p[3] = {};
                return FloatsOf(v, 3, p, what) && gff.WriteFieldVector(s, Vector(p[0], p[1], p[2]), label);
            }
        }
        *what = "the field type cannot be written";
        return 0;
    }

    static int IntIn(const JsonValue& v, int64_t minimum, int64_t maximum, int64_t* out, std::string* what) {
        if (!v.ToInt64(minimum, maximum, out)) {
            *what = "a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                    " was due";
            return 0;
        }
        return 1;
    }

    // Takes an array of exactly count numbers. On a bad element the earlier ones are already in
    // out, so callers use it only after a 1.
    static int FloatsOf(const JsonValue& v, size_t count, float* out, std::string* what) {
        if (v.GetKind() != JsonValue::kArray || v.GetItems().size() != count) {
            *what = "an array of " + std::to_string(count) + " numbers was due";
            return 0;
        }
        for (size_t i = 0; i < count; ++i) {
            if (!FloatOf(v.GetItems()[i], &out[i], what)) {
                return 0;
            }
        }
        return 1;
    }

    static int LocStringOf(const JsonValue& v, CQelLocString* out, std::string* what) {
        const JsonValue* strref = v.Find("strref");
        const JsonValue* strings = v.Find("strings");
        uint64_t ref = 0;
        if (strref == nullptr || !strref->ToUInt64(0xFFFFFFFFu, &ref) || strings == nullptr ||
            strings->GetKind() != JsonValue::kArray) {
            *what = "a locstring is {\"strref\": 0 to 4294967295, \"strings\": [...]}";
            return 0;
        }
        out->m_dwStrRef = static_cast<uint32_t>(ref);
        for (const JsonValue& one : strings->GetItems()) {
            const JsonValue* language = one.Find("language");
            const JsonValue* gender = one.Find("gender");
            const JsonValue* text = one.Find("text");
            int64_t l = 0;
            int64_t g = 0;
            // A GFF string id is the language times two plus the gender. The limit keeps that
            // within an int: 1073741823 * 2 + 1 is 2147483647.
            if (language == nullptr || !language->ToInt64(0, INT32_MAX / 2, &l) || gender == nullptr ||
                !gender->ToInt64(0, 1, &g) || text == nullptr || text->GetKind() != JsonValue::kString) {
                *what =
                    "a locstring's string is {\"language\": 0 or more, \"gender\": 0 or 1, \"text\": "
                    "\"...\"}";
                return 0;
            }
            out->AddString(static_cast<int>(l),
                           CQelString(text->GetText().data(), static_cast<int>(text->GetText().size())),
                           static_cast<unsigned char>(g));
        }
        return 1;
    }

    // In the order of the text; the index is the struct's number throughout the plan.
    std::vector<PlannedStruct> m_aStructs;
    std::vector<PlannedField> m_aFields;
    std::vector<int> m_aStructAt;  // by struct of the text, its index in the file
    std::vector<int> m_aFieldAt;
    // The reverse of m_aStructAt: by index in the file, the struct of the text.
    std::vector<int> m_aStructInFile;
    std::vector<CResStruct> m_aHandle;
    std::vector<CResList> m_aList;
    std::vector<char> m_aListMade;
    // By field, how many of a list's elements have been added, and so which child must come next.
    std::vector<size_t> m_aNextElement;
    // The number of structs made so far, and at the same time the file index that the next one
    // will get.
    int m_nMade = 0;
    std::string m_sError;
};

// Where two byte strings first differ.
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // When one string is the start of the other, the result is the length of the shorter one.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return i;
}

}  // namespace

// Returns 1 with a usable dump even when a build of it would not give the same bytes; notExact
// then says why, and is empty otherwise. A return of 0 means that there is no dump, with the
// reason in error.
int DumpGff(const std::vector<uint8_t>& bytes, std::string* json, std::string* error, std::string* notExact) {
    notExact->clear();
    if (bytes.size() < 4) {
        *error = "is " + std::to_string(bytes.size()) + " bytes long, too short for a GFF file";
        return 0;
    }
    // The file's own first four bytes are handed to the reader as the type it should find, so the
    // dump is not tied to one kind of GFF.
    const std::string fileType(reinterpret_cast<const char*>(bytes.data()), 4);
    CResGFF gff;
    if (!gff.LoadGFFFromMemory(fileType.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        *error =
            "the game's GFF reader refuses it: its header is not a GFF header, or a block it names does "
            "not lie within its " +
            std::to_string(bytes.size()) + " bytes";
        return 0;
    }
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    GffDumper dumper(gff);
    JsonValue root = JsonValue::Object();
    root.Add("gff", JsonValue::String(fileType));
    JsonValue s;
    if (!dumper.Struct(top, &s)) {
        *error = dumper.Error();
        return 0;
    }
    root.Add("struct", std::move(s));
    // Left out when it would say nothing, because a text with "order" refuses added or removed
    // fields until that member is taken out.
    if (!IsIdentity(dumper.StructOrder()) || !IsIdentity(dumper.FieldOrder())) {
        JsonValue& order = root.Add("order", JsonValue::Object());
        order.Add("structs", JsonValue::String(Ranges(dumper.StructOrder())));
        order.Add("fields", JsonValue::String(Ranges(dumper.FieldOrder())));
    }
    *json = WriteJson(root);
    std::vector<uint8_t> rebuilt;
    std::string buildError;
    // The proof that the dump is exact is a real build from the text, compared byte by byte, so it
    // covers the JSON writing and reading as well.
    if (BuildGff(*json, &rebuilt, &buildError) && rebuilt == bytes) {
        return 1;
    }
    // The second attempt has the same content with the packing step asked for. Its text replaces
    // the first only when the bytes match; otherwise the caller keeps the dump without "pack".
    root.Add("pack", JsonValue::Integer(1));
    const std::string packed = WriteJson(root);
    std::vector<uint8_t> rebuiltPacked;
    if (BuildGff(packed, &rebuiltPacked, &buildError) && rebuiltPacked == bytes) {
        *json = packed;
        return 1;
    }
    if (!buildError.empty()) {
        *notExact = "a build of the dump fails: " + buildError;
    } else {
        *notExact = "a build of the dump gives other bytes from byte " +
                    std::to_string(FirstDifference(rebuilt, bytes)) +
                    " on (the file was not written as the game's writer writes)";
    }
    return 1;
}

// The tree root is made before the builder and lives until the return, as the builder's plan
// points into it. Errors give the place in the text, either from the JSON reader or from the
// builder.
int BuildGff(const std::string& json, std::vector<uint8_t>* out, std::string* error) {
    JsonValue root;
    if (!ParseJson(json, &root, error)) {
        return 0;
    }
    GffBuilder builder;
    if (!builder.Build(root, out)) {
        *error = builder.Error();
        return 0;
    }
    return 1;
}

}  // namespace modtool
