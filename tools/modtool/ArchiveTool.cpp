/*
 * Lists, unpacks and packs game archives by driving the engine's own readers and writer, and turns
 * their refusals into messages that name the file and the place. The three public functions at the
 * end choose a path by the file's extension: encapsulated files, key files with their data
 * archives, or resource images. Within each path one function opens and checks the archive, and
 * the list and extract functions both start from it. The engine classes take alias names, so a
 * ModAliases object made at the start of each operation turns disk paths into them. Functions
 * return 1 for success and 0 with the error text set.
 */
#include "ArchiveTool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "CERFFile.h"
#include "CQelBase.h"
#include "CQelBaseResTypes.h"
#include "CQelKeyFile.h"
#include "CQelResFile.h"
#include "CQelResourceImageFile.h"
#include "ModFiles.h"
#include "ModValues.h"

namespace modtool {

namespace {

namespace fs = std::filesystem;

// The encapsulated kinds by extension, with the file type each must carry.
struct CapsuleKind {
    const char* extension;
    // Compared as exactly eight bytes in ReadCapsule, so each text must be eight characters long.
    const char* version;
};

const CapsuleKind kCapsuleKinds[] = {
    {"mod", "MOD V1.0"}, {"sav", "MOD V1.0"}, {"vqm", "MOD V1.0"}, {"erf", "ERF V1.0"}, {"hak", "HAK V1.0"},
};

// Null means that the path is not an encapsulated file. The public functions test for that before
// they call ReadCapsule or PackCapsule, which use the result without a test.
const CapsuleKind* KindOf(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    for (const CapsuleKind& kind : kCapsuleKinds) {
        if (extension == kind.extension) {
            return &kind;
        }
    }
    return nullptr;
}

std::string KeyText(const unsigned char name[16]) {
    // A name that fills all 16 bytes has no terminating zero, so the length is bounded by strnlen
    // instead of read as a C string.
    return std::string(reinterpret_cast<const char*>(name), strnlen(reinterpret_cast<const char*>(name), 16));
}

// A type without a known extension still gets a distinct file name: name "x" of type 9999 becomes
// "x.type9999". The result holds at least a dot, so callers may look at its first character.
std::string EntryName(const std::string& name, unsigned short type) {
    const char* extension = QelResTypeExtension(type);
    return extension[0] != 0 ? name + "." + extension : name + ".type" + std::to_string(type);
}

// Returns 0 in every case, so that the public functions can return its result directly as their
// failure.
int UnknownKind(const std::string& path, std::string* error) {
    *error = path + ": the tool reads archives ending in .mod, .sav, .vqm, .erf, .hak, .rim or .key";
    return 0;
}

// Reads the header, strings, keys and resource list; 0 with the reason.
int ReadCapsule(ModAliases& aliases, const std::string& path, CERFFile& erf, std::string* error) {
    // These bytes serve only for their count. The engine's reader reads the file again itself, and
    // its offsets are then checked against this size.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error)) {
        return 0;
    }
    const CQelString name = aliases.Name(path);
    erf.m_nArchiveType = kQelResTypeUnknown;
    if (bytes.size() < CERFFile::kHeaderSize || !erf.Read(name)) {
        *error = path + ": is " + std::to_string(bytes.size()) + " bytes long, shorter than the " +
                 std::to_string(CERFFile::kHeaderSize) + "-byte header of an archive";
        return 0;
    }
    const CapsuleKind* kind = KindOf(path);
    // The extension decides what the header must say: a .hak file has to begin with "HAK V1.0",
    // and the same bytes renamed to .erf are refused.
    if (std::memcmp(erf.m_aHeader, kind->version, 8) != 0) {
        *error = path + ": byte 0: the file type and version are \"" +
                 std::string(reinterpret_cast<const char*>(erf.m_aHeader), 8) + "\" where the game wants \"" +
                 kind->version + "\"";
        return 0;
    }
    // Comes after the type check, so the counts quoted in its message are taken from a header
    // already known to be of the right kind.
    if (!erf.ReadHeaderVariance(name)) {
        *error = path + ": the header counts " + std::to_string(erf.GetHeaderField(8)) + " strings and " +
                 std::to_string(erf.GetHeaderField(16)) + " resources, more than its " +
                 std::to_string(bytes.size()) +
                 " bytes hold (the file was cut short or its header is damaged)";
        return 0;
    }
    for (size_t i = 0; i < erf.m_lResources.size(); ++i) {
        const CERFRes& res = erf.m_lResources[i];
        // Summed in 64 bits because two 32-bit numbers can wrap: offset 0xFFFFFFF0 with size 0x20
        // would give 0x10 and seem to lie within the file.
        if (uint64_t{res.m_nOffset} + res.m_nSize > bytes.size()) {
            *error = path + ": resource " + std::to_string(i) + " (\"" + KeyText(erf.m_lKeys[i].m_aName) +
                     "\") lies at bytes " + std::to_string(res.m_nOffset) + " to " +
                     std::to_string(uint64_t{res.m_nOffset} + res.m_nSize) + ", past the end of the file (" +
                     std::to_string(bytes.size()) + " bytes): the file was cut short";
            return 0;
        }
    }
    return 1;
}

int ListCapsule(const std::string& path, std::string* listing, std::string* error) {
    ModAliases aliases;
    CERFFile erf;
    if (!ReadCapsule(aliases, path, erf, error)) {
        return 0;
    }
    // Keys and resources are parallel arrays: entry i of one describes entry i of the other.
    for (size_t i = 0; i < erf.m_lKeys.size(); ++i) {
        char line[128];
        std::snprintf(line, sizeof(line), "%-24s %5u %10u\n",
                      EntryName(KeyText(erf.m_lKeys[i].m_aName), erf.m_lKeys[i].m_nType).c_str(),
                      erf.m_lKeys[i].m_nType, erf.m_lResources[i].m_nSize);
        *listing += line;
    }
    return 1;
}

int ExtractCapsule(const std::string& path, const std::string& folder, std::string* error) {
    ModAliases aliases;
    CERFFile erf;
    if (!ReadCapsule(aliases, path, erf, error)) {
        return 0;
    }
    std::error_code code;
    fs::create_directories(folder, code);
    // The folder is tested by itself rather than through the error code of the creation, so one
    // that already existed is accepted.
    if (!fs::is_directory(folder, code)) {
        *error = "cannot make the folder " + folder;
        return 0;
    }
    erf.ExportFilesFromERF(aliases.Name(path), aliases.Name(folder, true), nullptr, nullptr, 0, 0);
    // The exporter passes over what it must not write; say which.
    for (size_t i = 0; i < erf.m_lKeys.size(); ++i) {
        const std::string name = EntryName(KeyText(erf.m_lKeys[i].m_aName), erf.m_lKeys[i].m_nType);
        if (!fs::exists(fs::path(folder) / name, code)) {
            *error = path + ": resource " + std::to_string(i) + " (\"" + name +
                     "\") was not written: its name is not a plain file name, or " + folder +
                     " cannot be written";
            return 0;
        }
    }
    return 1;
}

// Checks the whole folder before it creates the archive, so a file that does not fit is reported
// without touching an existing output. After that the writer's steps have a fixed order: create,
// version, header, string table, entry count, resources, finish.
int PackCapsule(const std::string& folder, const std::string& path, std::string* error) {
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        *error = "cannot pack " + folder + ": it is not a folder";
        return 0;
    }
    ModAliases aliases;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        // The first dot ends the resource's name and everything after it is the extension, so
        // "a.b.utc" has the extension "b.utc".
        const size_t dot = name.find('.');
        if (!entry.is_regular_file(code)) {
            *error = folder + "/" + name + ": an archive holds files only";
            return 0;
        }
        // The name has to fit the 16-byte name field of a key, and an empty one (".utc") would
        // name nothing. "chapter1.utc" has its dot at 8 and passes.
        if (dot == std::string::npos || dot == 0 || dot > 16) {
            *error = folder + "/" + name + ": a resource's name is 1 to 16 characters before its extension";
            return 0;
        }
        if (g_pQelBase->GetResTypeFromExtension(CQelString(name.c_str() + dot + 1)) == kQelResTypeUnknown) {
            *error = folder + "/" + name + ": the game knows no resource type of the extension \"" +
                     name.substr(dot + 1) + "\"";
            return 0;
        }
        names.push_back(name);
    }
    CERFFile erf;
    erf.m_nArchiveType = kQelResTypeUnknown;
    if (!erf.Create(aliases.Name(path))) {
        *error = "cannot write " + path;
        return 0;
    }
    // KindOf cannot give null here, because PackArchive has already refused paths of other kinds.
    erf.SetVersion(KindOf(path)->version);
    const CQelString from = aliases.Name(folder, true);
    // The number of entries is told to the writer before the first resource, which is why the
    // names are gathered first. A failure of one of these steps skips the later ones and is
    // reported after the loop.
    int ok =
        erf.WriteHeader() && erf.WriteStringTable() && erf.SetNumEntries(static_cast<unsigned>(names.size()));
    // A directory is read in no fixed order; sorting makes the same folder give the same order of
    // resources each time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (ok && !erf.WriteResource(from + CQelString(name.c_str()), nullptr)) {
            *error = folder + "/" + name + ": could not be read into the archive";
            return 0;
        }
    }
    if (!ok || !erf.Finish()) {
        *error = "cannot write " + path;
        return 0;
    }
    return 1;
}

// ---- key files -------------------------------------------------------------

struct KeyListing {
    // In the order of the key file, because a key's id refers to a data archive by its index here.
    std::vector<std::string> archives;
    struct Key {
        std::string name;
        unsigned short type;
        // The upper 12 bits are the index of the data archive and the lower 14 bits the entry
        // within it: 0x00200005 is entry 5 of archive 2.
        unsigned id;
    };
    std::vector<Key> keys;
};

// Fills out with the archive names and the keys of a key file. The path must end in the four
// characters of ".key", which the callers' check of the extension provides.
int ReadKeyFile(ModAliases& aliases, const std::string& path, KeyListing* out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error)) {
        return 0;
    }
    std::string name = aliases.Name(path).CStr();
    name.resize(name.size() - 4);  // the reader adds ".key"
    // The reader refuses a key file of no archive and no key, which the
    // game takes as an empty one.
    const unsigned char* b = bytes.data();
    // Bytes 8 to 15 hold the number of archives and of keys. When both are zero the listing stays
    // empty and the call succeeds, without asking the reader.
    if (bytes.size() >= CQelKeyFile::kHeaderSize && std::memcmp(b, "KEY V1  ", 8) == 0 &&
        std::all_of(b + 8, b + 16, [](unsigned char c) { return c == 0; })) {
        return 1;
    }
    CQelKeyFile key;
    if (!key.Open(CQelString(name.c_str()))) {
        *error = path +
                 ": the game's key-file reader refuses it: it is not \"KEY V1  \", or its archive or key "
                 "table does not lie within its " +
                 std::to_string(bytes.size()) + " bytes";
        return 0;
    }
    for (unsigned i = 0; i < key.m_nArchiveCount; ++i) {
        unsigned size = 0;
        unsigned short location = 0;
        CQelString fileName;
        if (!key.GetArchive(i, size, location, fileName)) {
            *error = path + ": data archive " + std::to_string(i) + ": its name does not lie within the file";
            return 0;
        }
        out->archives.push_back(fileName.CStr());
    }
    unsigned char keyName[16];
    unsigned short type = 0;
    unsigned id = 0;
    // ReadKey ends the loop both after the last key and at one that it cannot read; the comparison
    // with the header's count below tells the two apart.
    while (key.ReadKey(keyName, type, id)) {
        out->keys.push_back({KeyText(keyName), type, id});
    }
    if (out->keys.size() != key.m_nKeyCount) {
        *error = path + ": key " + std::to_string(out->keys.size()) + " of " +
                 std::to_string(key.m_nKeyCount) + " does not lie within the file (it was cut short)";
        return 0;
    }
    return 1;
}

int ListKeyFile(const std::string& path, std::string* listing, std::string* error) {
    ModAliases aliases;
    KeyListing keys;
    if (!ReadKeyFile(aliases, path, &keys, error)) {
        return 0;
    }
    for (const KeyListing::Key& k : keys.keys) {
        const unsigned archive = k.id >> 20;
        char line[256];
        // A key whose archive index is out of range is still listed, with a note in place of the
        // archive name, whereas ExtractKeyFile stops at such a key.
        std::snprintf(line, sizeof(line), "%-24s %5u %s #%u\n", EntryName(k.name, k.type).c_str(), k.type,
                      archive < keys.archives.size() ? keys.archives[archive].c_str() : "(no such archive)",
                      k.id & 0x3FFF);
        *listing += line;
    }
    return 1;
}

// A data archive's name as the key gives it ("data\\models.qif"), below the
// key file's folder, without its extension, in the alias form.
CQelString DataArchiveName(ModAliases& aliases, const std::string& keyPath, const std::string& archive) {
    std::string name = aliases.Name((fs::path(keyPath).parent_path() / "x").string()).CStr();
    name.resize(name.size() - 1);
    const size_t dot = archive.rfind('.');
    name += dot == std::string::npos ? archive : archive.substr(0, dot);
    return CQelString(name.c_str());
}

int ExtractKeyFile(const std::string& path, const std::string& folder, std::string* error) {
    ModAliases aliases;
    KeyListing keys;
    if (!ReadKeyFile(aliases, path, &keys, error)) {
        return 0;
    }
    std::error_code code;
    fs::create_directories(folder, code);
    // One slot for each listed archive, null until the first key that needs it. Each archive is
    // thus opened once, however many keys point into it, and unused archives may be absent.
    std::vector<std::unique_ptr<CQelResFile>> open(keys.archives.size());
    for (const KeyListing::Key& k : keys.keys) {
        const unsigned archive = k.id >> 20;
        const std::string name = EntryName(k.name, k.type);
        // Has to come before the id's upper bits are used as an index into open and keys.archives.
        if (archive >= keys.archives.size()) {
            *error = path + ": key \"" + name + "\" names data archive " + std::to_string(archive) +
                     ", which the key file does not list";
            return 0;
        }
        if (open[archive] == nullptr) {
            open[archive].reset(new CQelResFile());
            open[archive]->Initialize();
            open[archive]->m_sName = DataArchiveName(aliases, path, keys.archives[archive]);
            // The reference taken here keeps the archive open while its entries are read. The
            // m_bOpen test catches an archive that still did not open although the count rose.
            if (!open[archive]->LoadHeader(0) || open[archive]->AddRefCount() <= 0 ||
                !open[archive]->m_bOpen) {
                *error =
                    keys.archives[archive] + " (named by " + path +
                    "): the game's data-archive reader refuses it: it is missing, not \"QIFF\", or its table "
                    "or an entry's data lies outside the file";
                return 0;
            }
        }
        CQelResFile& data = *open[archive];
        const uint32_t size = data.GetResourceSize(k.id);
        std::vector<uint8_t> bytes(size);
        // Here a size of zero counts as a missing entry, unlike in ExtractImage, which writes an
        // empty file for it.
        if (size == 0 || data.ReadResource(k.id, bytes.data(), size, 0) != size) {
            *error = keys.archives[archive] + ": entry " + std::to_string(k.id & 0x3FFF) + " (\"" + name +
                     "\") is not in the archive or cannot be read";
            return 0;
        }
        // The name comes from the key file and is joined to the folder, so a separator or a
        // leading dot could lead elsewhere. An empty resource name is refused too, since EntryName
        // then gives only ".ext".
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.') {
            *error = path + ": key \"" + name + "\" is not a plain file name";
            return 0;
        }
        if (!WriteWholeFile((fs::path(folder) / name).string(), bytes, error)) {
            return 0;
        }
    }
    // Gives back the reference taken when each archive was opened; slots that no key used are
    // still null.
    for (auto& data : open) {
        if (data != nullptr) {
            data->DeleteRefCount();
        }
    }
    return 1;
}

// ---- resource images -------------------------------------------------------

struct ImageEntry {
    std::string name;
    unsigned short type;
    // Only the low 20 bits of the number in the file, the form in which the image's size and read
    // calls are given it.
    uint32_t id;
};

// Opens the image through the game's reader and reads its entry table as
// the game's key table does (name, type, id); 0 with the reason.
int OpenImage(ModAliases& aliases, const std::string& path, CQelResourceImageFile& image,
              std::vector<ImageEntry>* entries, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes, error)) {
        return 0;
    }
    std::string name = aliases.Name(path).CStr();
    // Both callers come through the check for the extension "rim", so four characters can be cut
    // off.
    name.resize(name.size() - 4);  // the reader adds ".rim"
    image.Initialize();
    image.m_sName = CQelString(name.c_str());
    if (!image.OpenFile()) {
        *error = path +
                 ": the game's resource-image reader refuses it: it is shorter than its 20-byte header, or "
                 "its entry table does not lie within its " +
                 std::to_string(bytes.size()) + " bytes";
        return 0;
    }
    for (uint32_t i = 0; i < image.m_nEntryCount; ++i) {
        const unsigned char* e =
            image.m_pImage + image.m_nTableOffset + i * CQelResourceImageFile::kEntrySize;
        // An entry starts with a 16-byte name, followed by the type at 16 and the id at 20. The
        // type is read as 32 bits and cut to 16; the mask drops the id's upper 12 bits, so
        // 0x00300007 becomes 7.
        entries->push_back(
            {KeyText(e), static_cast<unsigned short>(Little32(e + 16)), Little32(e + 20) & 0xFFFFF});
    }
    return 1;
}

// The size is asked from the image for each entry, because OpenImage takes over only name, type
// and id.
int ListImage(const std::string& path, std::string* listing, std::string* error) {
    ModAliases aliases;
    CQelResourceImageFile image;
    std::vector<ImageEntry> entries;
    if (!OpenImage(aliases, path, image, &entries, error)) {
        return 0;
    }
    for (const ImageEntry& e : entries) {
        char line[128];
        std::snprintf(line, sizeof(line), "%-24s %5u %10u\n", EntryName(e.name, e.type).c_str(), e.type,
                      image.GetResourceSize(e.id));
        *listing += line;
    }
    return 1;
}

int ExtractImage(const std::string& path, const std::string& folder, std::string* error) {
    ModAliases aliases;
    CQelResourceImageFile image;
    std::vector<ImageEntry> entries;
    if (!OpenImage(aliases, path, image, &entries, error)) {
        return 0;
    }
    std::error_code code;
    fs::create_directories(folder, code);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = EntryName(entries[i].name, entries[i].type);
        // Tested before the data is read or written, so an entry whose name would lead out of the
        // folder writes nothing. Entries before it have been written by then.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.') {
            *error = path + ": entry " + std::to_string(i) + " (\"" + name + "\") is not a plain file name";
            return 0;
        }
        const uint32_t size = image.GetResourceSize(entries[i].id);
        std::vector<uint8_t> bytes(size);
        // An empty resource skips the read, for there is nothing to fetch, and still gets its
        // empty file.
        if (size > 0 && image.ReadResource(entries[i].id, bytes.data(), size, 0) != size) {
            *error = path + ": entry " + std::to_string(i) + " (\"" + name +
                     "\"): its data does not lie within the file";
            return 0;
        }
        if (!WriteWholeFile((fs::path(folder) / name).string(), bytes, error)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace

// Key files and images are recognised first; what remains must be an encapsulated kind, so
// ListCapsule can rely on KindOf finding one.
int ListArchive(const std::string& path, std::string* listing, std::string* error) {
    if (ExtensionOf(path) == "key") {
        return ListKeyFile(path, listing, error);
    }
    if (ExtensionOf(path) == "rim") {
        return ListImage(path, listing, error);
    }
    return KindOf(path) != nullptr ? ListCapsule(path, listing, error) : UnknownKind(path, error);
}

// Makes the same choice of path as ListArchive, so an extension added to one has to be added to
// the other.
int ExtractArchive(const std::string& path, const std::string& folder, std::string* error) {
    if (ExtensionOf(path) == "key") {
        return ExtractKeyFile(path, folder, error);
    }
    if (ExtensionOf(path) == "rim") {
        return ExtractImage(path, folder, error);
    }
    return KindOf(path) != nullptr ? ExtractCapsule(path, folder, error) : UnknownKind(path, error);
}

int PackArchive(const std::string& folder, const std::string& path, std::string* error) {
    // This test also refuses .key and .rim, which can be listed and unpacked but have no entry in
    // the table of encapsulated kinds.
    if (KindOf(path) == nullptr) {
        *error = path + ": the tool packs archives ending in .mod, .sav, .vqm, .erf or .hak";
        return 0;
    }
    return PackCapsule(folder, path, error);
}

}  // namespace modtool
