/*
 * Turns a talk table into JSON text and JSON text back into a talk table. DumpTlk loads the file
 * as raw bytes and opens it again through CTlkFile, walks the entry records into a JsonValue tree
 * and writes that out. It then feeds its own text to BuildTlk and compares the result with the raw
 * bytes. BuildTlk parses the text, checks the top-level members, passes each array item through
 * EntryOf and leaves the layout of the bytes to WriteTlk. UsualFlags links the two directions: a
 * dump leaves out flags equal to its value, so the writer has to arrive at the same value.
 */
#include "TlkJson.h"

#include <cstdio>
#include <cstring>

#include "CTlkFile.h"
#include "ModFiles.h"
#include "ModJson.h"
#include "ModValues.h"
#include "TlkWriter.h"

namespace modtool {

namespace {

// The flags the writer gives an entry: text, sound named, sound length.
uint32_t UsualFlags(const qeltest::TlkEntry& e) {
    // The text bit is set even for an empty text. An entry with a sound and a length of 0 gives 1
    // | 2 = 3, and a length other than 0 brings that to 7.
    return 1u | (e.sound.empty() ? 0u : 2u) | (e.soundLength != 0.0f ? 4u : 0u);
}

// Returns 0, the failure value of the callers here, so that they can report and leave in one
// statement.
int Fail(const JsonValue& at, const std::string& what, std::string* error) {
    // The fixed words take 16 characters and two ints at most 11 each, so 38 and the terminator
    // fit in 48.
    char place[48];
    std::snprintf(place, sizeof(place), "line %d, column %d: ", at.GetLine(), at.GetColumn());
    *error = place + what;
    return 0;
}

int EntryOf(const JsonValue& v, qeltest::TlkEntry* out, std::string* error) {
    const JsonValue* text = v.Find("text");
    if (v.GetKind() != JsonValue::kObject || text == nullptr || text->GetKind() != JsonValue::kString) {
        return Fail(v,
                    "an entry is {\"text\": \"...\"} with \"sound\", \"sound_length\" and \"flags\" where it "
                    "has them",
                    error);
    }
    out->text = text->GetText();
    if (const JsonValue* sound = v.Find("sound")) {
        // 16 is the width of the sound field in a record, which the dump reads from bytes 4 to 19.
        if (sound->GetKind() != JsonValue::kString || sound->GetText().size() > 16) {
            return Fail(*sound, "a sound is a resource name of up to 16 characters", error);
        }
        out->sound = sound->GetText();
    }
    if (const JsonValue* length = v.Find("sound_length")) {
        std::string what;
        // FloatOf says what is wrong with the number, and Fail puts the line and column in front.
        if (!FloatOf(*length, &out->soundLength, &what)) {
            return Fail(*length, what, error);
        }
    }
    if (const JsonValue* flags = v.Find("flags")) {
        uint64_t value = 0;
        if (!flags->ToUInt64(0xFFFFFFFFu, &value)) {
            return Fail(*flags, "flags are a whole number from 0 to 4294967295", error);
        }
        // The bound of 4294967295 given to ToUInt64 means the cast to a signed 64-bit value cannot
        // change the number.
        out->flags = static_cast<int64_t>(value);
    }
    return 1;
}

}  // namespace

int DumpTlk(const std::string& path, std::string* json, std::string* error, std::string* notExact) {
    // Cleared before anything can fail, so after a return of 1 an empty string means that the
    // rebuilt bytes matched.
    notExact->clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error)) {
        return 0;
    }
    if (ExtensionOf(path) != "tlk") {
        *error = path + ": a talk table's name ends in .tlk";
        return 0;
    }
    ModAliases aliases;
    std::string name = aliases.Name(path).CStr();
    // Open is given the name without its extension. The test for "tlk" above is what makes four
    // the right number of characters to drop.
    name.resize(name.size() - 4);
    CTlkFile file;
    if (file.Open(CQelString(name.c_str())) != 1) {
        *error = path + ": byte 0: not a talk table (it must begin \"TLK \" and hold the 20-byte header)";
        return 0;
    }
    const uint32_t counted = Little32(bytes.data() + 12);
    // The reader lowers its count to the entries that fit, so without this comparison a file cut
    // short would give a shorter dump and no error.
    if (counted != file.m_nStringCount) {
        *error = path + ": byte 12: the header counts " + std::to_string(counted) + " entries, but only " +
                 std::to_string(file.m_nStringCount) + " fit in its " + std::to_string(bytes.size()) +
                 " bytes (the file was cut short)";
        return 0;
    }
    JsonValue root = JsonValue::Object();
    root.Add("tlk", JsonValue::String(std::string(file.m_sFileVersion, 4)));
    root.Add("language", JsonValue::Unsigned(file.m_nLanguageID));
    // Nothing more is added to root after this, so the reference stays good through the loop.
    JsonValue& entries = root.Add("entries", JsonValue::Array());
    for (uint32_t i = 0; i < file.m_nStringCount; ++i) {
        // The index is widened before the multiplication so that the product cannot wrap at 32
        // bits. With the 20-byte header and 40-byte records, entry 2 starts at 20 + 2 * 40 = 100.
        const uint64_t at = CTlkFile::kHeaderSize + uint64_t{i} * file.m_nEntrySize;
        // Sized for the longest record and zeroed, so a shorter one leaves zeros at its end. The
        // copy below needs an entry size of at most 40.
        unsigned char entry[40] = {};
        const unsigned char* stored = file.Bytes(at, file.m_nEntrySize);
        if (stored == nullptr) {
            *error =
                path + ": byte " + std::to_string(at) + ": entry " + std::to_string(i) + " cannot be read";
            return 0;
        }
        std::memcpy(entry, stored, file.m_nEntrySize);
        qeltest::TlkEntry e;
        // A name that fills all 16 bytes has no terminator, so the scan is bounded by the field's
        // width.
        e.sound = std::string(reinterpret_cast<const char*>(entry + 4),
                              strnlen(reinterpret_cast<const char*>(entry + 4), 16));
        // The length is kept as raw bits as well as a float. The test further down uses the bits,
        // so a stored -0.0 is still written out, though it compares equal to 0.
        uint32_t lengthBits = file.m_nEntrySize == 40 ? Little32(entry + 36) : 0;
        std::memcpy(&e.soundLength, &lengthBits, sizeof(lengthBits));
        const uint64_t textAt = uint64_t{file.m_nStringEntriesOffset} + Little32(entry + 28);
        const uint32_t textLength = Little32(entry + 32);
        // An entry with no text never asks for bytes, so its stored offset is not checked.
        const unsigned char* text = textLength > 0 ? file.Bytes(textAt, textLength) : nullptr;
        if (textLength > 0 && text == nullptr) {
            *error = path + ": byte " + std::to_string(at + 28) + ": the text of entry " + std::to_string(i) +
                     " (" + std::to_string(textLength) + " bytes at byte " + std::to_string(textAt) +
                     ") does not lie within the file";
            return 0;
        }
        e.text =
            textLength > 0 ? std::string(reinterpret_cast<const char*>(text), textLength) : std::string();
        JsonValue& one = entries.Add(JsonValue::Object());
        one.Add("ref", JsonValue::Unsigned(i));
        one.Add("text", JsonValue::String(e.text));
        if (!e.sound.empty()) {
            one.Add("sound", JsonValue::String(e.sound));
        }
        if (lengthBits != 0) {
            one.Add("sound_length", FloatJson(e.soundLength));
        }
        // Flags are written just where they differ from what the entry's other fields imply, which
        // keeps ordinary entries short.
        if (Little32(entry) != UsualFlags(e)) {
            one.Add("flags", JsonValue::Unsigned(Little32(entry)));
        }
    }
    *json = WriteJson(root);
    // A failed or differing rebuild does not fail the dump; it fills notExact and the JSON is
    // still handed back. Bytes 20 to 27 of a record are not read above, so what they hold cannot
    // reach the JSON, and this comparison is where that shows.
    std::string rebuilt;
    std::string buildError;
    if (!BuildTlk(*json, &rebuilt, &buildError)) {
        *notExact = "a build of the dump fails: " + buildError;
    } else if (rebuilt != std::string(bytes.begin(), bytes.end())) {
        *notExact =
            "a build of the dump gives other bytes (the texts are not stored in entry order, or an entry "
            "has a volume or pitch)";
    }
    return 1;
}

// Entries are gathered in a TlkFile first, and out is assigned after the last one has passed, so a
// failure leaves it as it was.
int BuildTlk(const std::string& json, std::string* out, std::string* error) {
    JsonValue root;
    if (!ParseJson(json, &root, error)) {
        return 0;
    }
    const JsonValue* version = root.Find("tlk");
    const JsonValue* language = root.Find("language");
    const JsonValue* entries = root.Find("entries");
    uint64_t languageId = 0;
    // The null tests stand before each use of a member, and ToUInt64 fills languageId as part of
    // the condition. The version may be any string of four characters.
    if (version == nullptr || version->GetKind() != JsonValue::kString || version->GetText().size() != 4 ||
        language == nullptr || !language->ToUInt64(0xFFFFFFFFu, &languageId) || entries == nullptr ||
        entries->GetKind() != JsonValue::kArray) {
        return Fail(root,
                    "a talk-table dump is {\"tlk\": \"V3.0\", \"language\": 0 or more, \"entries\": [...]}",
                    error);
    }
    qeltest::TlkFile file;
    file.version = version->GetText();
    file.language = static_cast<uint32_t>(languageId);
    for (const JsonValue& v : entries->GetItems()) {
        const JsonValue* ref = v.Find("ref");
        uint64_t refValue = 0;
        // "ref" may be left out, and the position in the array then gives the number. Where it is
        // present it must equal the count of entries so far: after two entries the next must say
        // 2.
        if (ref != nullptr && (!ref->ToUInt64(0xFFFFFFFFu, &refValue) || refValue != file.entries.size())) {
            return Fail(*ref,
                        "entry " + std::to_string(file.entries.size()) +
                            " stands here: the entries are listed in order of their reference, none left out",
                        error);
        }
        qeltest::TlkEntry e;
        if (!EntryOf(v, &e, error)) {
            return 0;
        }
        file.entries.push_back(std::move(e));
    }
    *out = qeltest::WriteTlk(file);
    return 1;
}

}  // namespace modtool
