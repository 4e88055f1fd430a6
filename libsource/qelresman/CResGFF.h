#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CQelLocString.h"
#include "CQelString.h"
#include "CRes.h"
#include "CResGFFField.h"
#include "CResList.h"
#include "CResStruct.h"
#include "Quaternion.h"
#include "Vector.h"

struct GffLabelKey;

// A label resolved once (CResGFF::GetLabel) for reads of many structs of one
// kind: reads through it skip looking the label up. It stays quick while the
// file it was made for stays loaded; on another file, or after a reload, the
// reads find the label by its bytes as reads by text do.
struct CResGFFLabel {
    uint64_t lo = 0;
    uint64_t hi = 0;
    uint32_t id = 0xFFFFFFFFu;
    uint32_t serial = 0;
};

class CQelFile;

// A generic structured file: a tree of structs whose fields are addressed by
// 16-character labels. Loaded (read-only, its blocks inside the loaded bytes),
// or writing (owned, growable blocks); the first write to a loaded file copies
// it. Every read takes a default and a found flag and checks each index and
// offset against the counts and sizes in the header. A load refuses a file
// whose blocks do not all lie within its bytes. Game thread only.
class CResGFF : public CRes {
public:
    static const char VERSION[5];

    CResGFF();
    // Binds to the resource manager's (name, type) and loads it at once;
    // test m_bLoaded afterwards. The file type must match its first four
    // characters.
    CResGFF(uint16_t resourceType, const char* fileType, const CResRef& name);
    ~CResGFF() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;
    // Gives up the loaded bytes (and the demand on them); frees nothing.
    void ReleaseResource();
    // Names the file in the warnings log with what a load of the bytes
    // refused in them (nothing when they load).
    void ReportRefusal(const uint8_t* data, uint32_t size) const;
    // The place in the bytes and the reason a load refuses them, in a
    // modder's words; 0 when it does not.
    int DescribeRefusal(const uint8_t* data, uint32_t size, std::string* place, std::string* reason) const;
    // Loads from bytes the caller keeps alive and unchanged while loaded; the
    // file type must equal the first four characters of fileType.
    int LoadGFFFromMemory(const char* fileType, const void* data, uint32_t size);

    int GetTopLevelStruct(CResStruct* out) const;
    const CResGFFStruct* GetStruct(const CResStruct* s) const;
    const CResGFFField* GetField(const CResStruct* s, uint32_t index) const;
    // Position within the struct of the first field of that label; 0xFFFFFFFF when none.
    uint32_t GetFieldByLabel(const CResStruct* s, const char* label) const;
    uint32_t GetFieldCount(const CResStruct* s) const;
    uint32_t GetElementType(const CResStruct* s) const;
    // By label, or by index when label is null; 0xFFFFFFFF when absent.
    uint32_t GetFieldType(const CResStruct* s, const char* label, uint32_t index) const;
    // The record's place in the file's field array; 0xFFFFFFFF for a record
    // not of this file.
    uint32_t GetFieldIndex(const CResGFFField* field) const;
    // The record's label, cut at 16 characters and terminated in out; 0
    // (out empty) when its label index lies past the labels.
    int GetFieldLabel(const CResGFFField* field, char out[17]) const;
    // The four-character file type and version of the header, terminated; 0
    // (both empty) while nothing is loaded or written.
    int GetFileTypeAndVersion(char type[5], char version[5]) const;
    const uint8_t* GetDataField(const CResGFFField* field, uint32_t& remaining) const;
    const uint8_t* GetDataLayoutList(const CResGFFField* field, uint32_t& remaining) const;
    int GetStructFromStruct(CResStruct* out, const CResStruct* parent, const char* label) const;
    int GetList(CResList* out, const CResStruct* parent, const char* label) const;
    uint32_t GetListCount(const CResList* list) const;
    int GetListElement(CResStruct* out, const CResList* list, uint32_t index) const;

    // The label's handle for the reads below that take one.
    CResGFFLabel GetLabel(const char* label) const;
    // Reads by a label handle: the same answers as by the label's text.
    uint8_t ReadFieldBYTE(const CResStruct* s, const CResGFFLabel& label, int& found, uint8_t def = 0) const;
    uint16_t ReadFieldWORD(const CResStruct* s, const CResGFFLabel& label, int& found, uint16_t def = 0) const;
    uint32_t ReadFieldDWORD(const CResStruct* s, const CResGFFLabel& label, int& found, uint32_t def = 0) const;
    int32_t ReadFieldINT(const CResStruct* s, const CResGFFLabel& label, int& found, int32_t def = 0) const;
    float ReadFieldFLOAT(const CResStruct* s, const CResGFFLabel& label, int& found, float def = 0.0f) const;
    std::string_view ReadFieldStringView(const CResStruct* s, const CResGFFLabel& label, int& found,
                                         std::string_view def = std::string_view()) const;
    Vector ReadFieldVector(const CResStruct* s, const CResGFFLabel& label, int& found,
                           const Vector& def = Vector()) const;

    uint8_t ReadFieldBYTE(const CResStruct* s, const char* label, int& found, uint8_t def = 0) const;
    char ReadFieldCHAR(const CResStruct* s, const char* label, int& found, char def = 0) const;
    uint16_t ReadFieldWORD(const CResStruct* s, const char* label, int& found, uint16_t def = 0) const;
    int16_t ReadFieldSHORT(const CResStruct* s, const char* label, int& found, int16_t def = 0) const;
    uint32_t ReadFieldDWORD(const CResStruct* s, const char* label, int& found, uint32_t def = 0) const;
    int32_t ReadFieldINT(const CResStruct* s, const char* label, int& found, int32_t def = 0) const;
    float ReadFieldFLOAT(const CResStruct* s, const char* label, int& found, float def = 0.0f) const;
    uint64_t ReadFieldDWORD64(const CResStruct* s, const char* label, int& found, uint64_t def = 0) const;
    CQelString ReadFieldCQelString(const CResStruct* s, const char* label, int& found,
                                   const CQelString& def = CQelString()) const;
    // The same text in place, without a copy: valid while the file stays
    // loaded and unchanged; not terminated. def when not found.
    std::string_view ReadFieldStringView(const CResStruct* s, const char* label, int& found,
                                         std::string_view def = std::string_view()) const;
    CResRef ReadFieldCResRef(const CResStruct* s, const char* label, int& found, const CResRef& def) const;
    CQelLocString ReadFieldCQelLocString(const CResStruct* s, const char* label, int& found,
                                         const CQelLocString& def = CQelLocString()) const;
    Quaternion ReadFieldQuaternion(const CResStruct* s, const char* label, int& found,
                                   const Quaternion& def = Quaternion()) const;
    Vector ReadFieldVector(const CResStruct* s, const char* label, int& found,
                           const Vector& def = Vector()) const;
    // Copies min(stored length, bufferSize) bytes and returns buffer; def when not found.
    // *storedLength, when given, receives the stored length (0 when not found).
    void* ReadFieldVOID(const CResStruct* s, void* buffer, uint32_t bufferSize, const char* label, int& found,
                        void* def = nullptr, uint32_t* storedLength = nullptr) const;

    // The version argument is not used: every file is written as VERSION.
    int CreateGFFFile(CResStruct* out, const char* fileType, const char* version);
    int InitializeForWriting();
    uint32_t AddStruct(uint32_t structType);
    // The record stays valid until the next field is added.
    CResGFFField* AddField(const CResStruct* s, const char* label, uint32_t fieldType);
    uint32_t AddLabel(const char* label);
    // Room for newLength bytes that continue the oldLength bytes at oldOffset
    // (0xFFFFFFFF and 0 for new data), grown in place when they end the block,
    // else moved to its end. Valid until the block grows again.
    uint8_t* AddDataField(uint32_t oldOffset, uint32_t oldLength, uint32_t newLength);
    uint8_t* AddDataLayoutField(uint32_t oldOffset, uint32_t oldLength, uint32_t newLength);
    uint8_t* AddDataLayoutList(uint32_t oldOffset, uint32_t oldLength, uint32_t newLength);

    int WriteFieldBYTE(const CResStruct* s, uint8_t value, const char* label);
    int WriteFieldCHAR(const CResStruct* s, char value, const char* label);
    int WriteFieldWORD(const CResStruct* s, uint16_t value, const char* label);
    int WriteFieldSHORT(const CResStruct* s, int16_t value, const char* label);
    int WriteFieldDWORD(const CResStruct* s, uint32_t value, const char* label);
    int WriteFieldINT(const CResStruct* s, int32_t value, const char* label);
    int WriteFieldFLOAT(const CResStruct* s, float value, const char* label);
    int WriteFieldDWORD64(const CResStruct* s, uint64_t value, const char* label);
    int WriteFieldCQelString(const CResStruct* s, const CQelString& value, const char* label);
    int WriteFieldCResRef(const CResStruct* s, const CResRef& value, const char* label);
    int WriteFieldCQelLocString(const CResStruct* s, const CQelLocString& value, const char* label);
    int WriteFieldVOID(const CResStruct* s, const void* data, uint32_t length, const char* label);
    int WriteFieldQuaternion(const CResStruct* s, const Quaternion& value, const char* label);
    int WriteFieldVector(const CResStruct* s, const Vector& value, const char* label);

    int AddStructToStruct(CResStruct* out, const CResStruct* parent, const char* label, uint32_t structType);
    int AddList(CResList* out, const CResStruct* parent, const char* label);
    int AddListElement(CResStruct* out, const CResList* list, uint32_t structType);

    // Closes the gaps in the two index blocks when the waste is above both thresholds.
    void Pack(uint32_t percentThreshold, uint32_t byteThreshold);
    uint32_t GetTotalSize() const;
    // Writes the file at the file's position; totalSize receives its size.
    int WriteGFFData(CQelFile* file, uint32_t& totalSize);
    // The same file image appended to out.
    int WriteGFFData(std::vector<uint8_t>& out, uint32_t& totalSize);
    int WriteGFFFile(const CQelString& path, uint16_t resourceType);

    // Passed the header checks; callers test it after loading.
    int m_bLoaded;

private:
    // A label of a read: its text, or a handle (text null).
    struct LabelArg {
        const char* text;
        const CResGFFLabel* handle;
        LabelArg(const char* t) : text(t), handle(nullptr) {}
        LabelArg(const CResGFFLabel& h) : text(nullptr), handle(&h) {}
    };
    const CResGFFField* FindField(const CResStruct* s, LabelArg label, uint32_t type) const;
    // FindField, the quick way first for a handle.
    const CResGFFField* FindTypedField(const CResStruct* s, LabelArg label, uint32_t type) const;
    const CResGFFField* FindFieldByHandle(const CResGFFStruct* st, const CResGFFLabel& label) const;
    // Defined in CResGFFQuickRead.h.
    inline const CResGFFField* QuickFieldByHandle(const CResStruct* s, const CResGFFLabel& label) const;
    inline const CResGFFField* ReadyFieldByHandle(const CResStruct* s, const CResGFFLabel& label) const;
    // The reads by handle when ReadyFieldByHandle cannot tell.
    uint32_t SearchSmall(const CResStruct* s, const CResGFFLabel& label, uint32_t type, int& found,
                         uint32_t def) const;
    const uint8_t* SearchData(const CResStruct* s, const CResGFFLabel& label, uint32_t type, uint32_t minimum,
                              uint32_t& remaining) const;
    inline uint32_t ReadyOrSearchSmall(const CResStruct* s, const CResGFFLabel& label, uint32_t type,
                                       int& found, uint32_t def) const;
    std::string_view SearchStringView(const CResStruct* s, const CResGFFLabel& label, int& found,
                                      std::string_view def) const;
    Vector SearchVector(const CResStruct* s, const CResGFFLabel& label, int& found, const Vector& def) const;
    // The field's data when it is of type and at least minimum bytes of it
    // lie within the block.
    const uint8_t* DataOfField(const CResGFFField* field, uint32_t type, uint32_t minimum,
                               uint32_t& remaining) const;
    // The field at position of a struct whose run was checked when it carries
    // label id and no field before it does; else null.
    const CResGFFField* FirstFieldWithIdAt(const CResGFFStruct* st, uint32_t position, uint32_t id) const;
    const uint8_t* FindData(const CResStruct* s, LabelArg label, uint32_t type, uint32_t minimum,
                            uint32_t& remaining) const;
    int ReadSmall(const CResStruct* s, LabelArg label, uint32_t type, uint32_t& value) const;
    static std::string_view StringViewOf(const uint8_t* data, uint32_t remaining, int& found,
                                         std::string_view def);
    static Vector VectorOf(const uint8_t* data, int& found, const Vector& def);
    const CResGFFField* FindListField(const CResList* list, uint32_t& remaining, const uint8_t*& entry) const;
    const CResGFFField* ListFieldAtPosition(const CResList* list) const;
    uint32_t PositionOfField(const CResGFFStruct* st, const CResGFFField* field) const;
    int LoadData(const uint8_t* data, uint32_t size);
    // Copies the struct and field records out of the file into owned arrays.
    void DecodeRecords(const uint8_t* data, const CResGFFHeader& h);
    uint8_t* ReserveBlock(uint8_t*& block, uint32_t& used, uint32_t& room, uint32_t step, uint32_t* waste,
                          uint32_t oldOffset, uint32_t oldLength, uint32_t newLength);
    uint8_t* AddFieldData(const CResStruct* s, const char* label, uint32_t type, uint32_t length);
    int WriteSmall(const CResStruct* s, const char* label, uint32_t type, uint32_t value);
    void PackFieldIndices();
    void PackListIndices();
    void AssignOffsets(uint32_t& totalSize);
    // Hands the file image to put piece by piece; 0 at the first piece put refuses.
    int EmitFile(void* context, int (*put)(void* context, const uint8_t* bytes, uint32_t size));
    CResGFFStruct* MutableStruct(const CResStruct* s);
    // The index-th field index of a struct whose field-index run was checked.
    uint32_t FieldIndexAt(const CResGFFStruct* st, uint32_t index) const;
    int RunInBlock(const CResGFFStruct* st) const;
    void PrepareWrite();
    void TrackFields();
    void FreeOwned();
    void Forget();
    // Label ids: every label index maps to the first label index of the same
    // 16 bytes, and a hash of the label bytes finds that id, so a field is
    // matched by one integer compare.
    void BuildLabelIds();
    void AddLabelId(uint32_t index);
    void EnterLabelId(uint32_t index, const GffLabelKey& key, uint32_t id);
    uint32_t FindLabelId(const GffLabelKey& key) const;
    uint32_t FieldLabelId(const CResGFFStruct* st, uint32_t position) const;
    void InsertLabelSlot(const GffLabelKey& key, uint32_t id);
    void SizeLabelSlots(size_t labels);
    // The position of the first field of label id in a struct whose run was
    // checked, or kNone.
    uint32_t FindPosition(const CResGFFStruct* st, uint32_t id) const;
    uint32_t FindHintedPosition(const CResGFFStruct* st, const GffLabelKey& key, uint32_t* fieldIndex) const;
    // The same for a label id.
    uint32_t FindHintedPosition(const CResGFFStruct* st, uint32_t id, uint32_t* fieldIndex) const;
    uint32_t FieldWithLabelAt(const CResGFFStruct* st, uint32_t position, uint32_t id) const;
    uint32_t FieldWithLabelAt(const CResGFFStruct* st, uint32_t position, const GffLabelKey& key) const;
    // Whether some struct holds two fields of one label (m_bRepeatedLabels).
    void CheckRepeatedLabels();
    // Marks the struct of a loaded file ready when a read by handle may
    // trust it (see kLabelsReady), or repeated when it holds a label twice;
    // 1 when it marked it ready.
    int LearnReadyStruct(const CResStruct* s) const;
    // Whether the struct holds two fields of one label.
    int StructRepeatsLabel(const CResGFFStruct* st) const;
    // A search in the struct must start at its first field to find the first
    // of a repeated label: a loaded file learns it per struct when first
    // searched, a file being written keeps it for the whole file.
    int SearchFromFirst(const CResGFFStruct* st) const;
    // A loaded file's wide structs each get a table from label id to the
    // position of its first field, so that reading their fields in any order
    // costs the same.
    void BuildPositionTables();
    uint32_t FindWidePosition(const CResGFFStruct* st, uint32_t id) const;

    // Growth steps, also the room of a new file.
    uint32_t m_nStructStep;
    uint32_t m_nFieldStep;
    uint32_t m_nLabelStep;
    uint32_t m_nFieldDataStep;
    uint32_t m_nFieldIndicesStep;
    uint32_t m_nListIndicesStep;
    // Owned in every state: the header, and, unless read in place, the
    // struct and field records, which a load decodes from the file.
    CResGFFHeader* m_pHeader;
    CResGFFStruct* m_pStruct;
    uint32_t m_nStructRoom;
    CResGFFField* m_pField;
    uint32_t m_nFieldRoom;
    // Labels (16 bytes each) and the three byte blocks: inside the loaded bytes
    // in resource mode, else owned.
    uint8_t* m_pLabel;
    uint32_t m_nLabelRoom;
    uint8_t* m_pFieldData;
    uint32_t m_nFieldDataRoom;
    uint8_t* m_pFieldIndices;
    uint32_t m_nFieldIndicesRoom;
    uint32_t m_nFieldIndicesWaste;
    uint8_t* m_pListIndices;
    uint32_t m_nListIndicesRoom;
    uint32_t m_nListIndicesWaste;
    char m_pExpectedType[4];
    int m_bResourceMode;
    int m_bDemanded;

    std::vector<uint32_t> m_aLabelId;
    // How many of the first labels have their own index as id (none of them
    // repeats the bytes of one before it): a field's label index below this
    // is its label id, read without a look in m_aLabelId.
    uint32_t m_nIndexIds = 0;
    // The label id of a field's label index; kNone past the labels.
    uint32_t LabelIdOf(uint32_t labelIndex) const {
        if (labelIndex < m_nIndexIds) {
            return labelIndex;
        }
        return labelIndex < m_aLabelId.size() ? m_aLabelId[labelIndex] : 0xFFFFFFFFu;
    }
    // Names the label ids: changed whenever they are built afresh or
    // forgotten, so a handle made under other ids is not trusted.
    uint32_t m_nLabelSerial = 0;
    // Of each id (a label's index where its bytes first appear), the index
    // of the last label of those bytes; one entry per label.
    std::vector<uint32_t> m_aLabelLast;
    // Open-addressed table of label ids with their keys (id kNone when
    // empty), a power of two in size.
    struct LabelSlot {
        uint64_t lo;
        uint64_t hi;
        uint32_t id;
    };
    std::vector<LabelSlot> m_aLabelSlot;
    uint32_t m_nLabelSlotMask = 0;
    uint32_t m_nLabelSlotShift = 64;
    int m_bRepeatedLabels;
    // Files being written: every field so far was loaded or added by
    // AddField while m_nTrackedFields equals the field count (kNone
    // otherwise), and m_aLabelIdUsed marks the label ids those fields used.
    // A field whose
    // label id is unmarked cannot repeat a label of its struct, so AddField
    // skips its look through the struct's fields.
    uint32_t m_nTrackedFields = 0xFFFFFFFFu;
    std::vector<uint8_t> m_aLabelIdUsed;
    // Loaded files: per struct, unchecked, unique, repeated labels or ready.
    std::unique_ptr<std::atomic<uint8_t>[]> m_pStructLabels;
    // The structs of m_pStructLabels: all of a loaded file's, none while
    // writing.
    uint32_t m_nReadyStructs = 0;
    // The position tables: per wide struct (by index) the first slot and the
    // mask of its power-of-two run in m_aPositionSlot; a slot holds a label
    // id (kNone when empty) and its first position.
    struct PositionTable {
        uint32_t first;
        uint32_t mask;
    };
    struct PositionSlot {
        uint32_t id;
        uint32_t position;
    };
    std::unordered_map<uint32_t, PositionTable> m_mPositionTable;
    std::vector<PositionSlot> m_aPositionSlot;
    // The struct and field records lie in the loaded bytes (a little-endian
    // host and aligned blocks) rather than in owned arrays.
    int m_bRecordsInPlace;
    // Where the next label search starts: one past the last field found.
    // Readers commonly ask for the fields in their stored order.
    mutable std::atomic<uint32_t> m_nSearchHint;
};
