// Server-to-player handlers that keep the client's quest journal, world
// journal and map pins current. A body that runs short changes nothing; one
// with bytes left over is applied and answered 0.
#include "CClientQelApp.h"
#include "CQVCArea.h"
#include "CQVCJournal.h"
#include "CQVCMapPin.h"
#include "CQVCMessage.h"

namespace {

// Sets the low twelve bits. ReadQuestRecord uses it in place of a record's own mask when the
// record carries the full set of fields.
constexpr uint16_t kFieldMask = 0x0FFF;

}  // namespace

// Turns one text of the message into a localized string under the client's language, or language 0
// without an application. The text is read in both cases, so the read position does not depend on
// the application.
CQelLocString CQVCMessage::ReadJournalText() {
    CQelLocString text;
    text.AddString(App() != nullptr ? App()->GetClientLanguage() : 0, ReadCQelLocStringClient(), 0);
    return text;
}

// Reads the fields named by the mask in a fixed order, which is the order they have in the
// message. A field whose bit is clear keeps what the entry held before. On 0 the entry may be half
// filled and must not be applied.
int CQVCMessage::ReadJournalFields(SJournalEntry& entry, uint16_t mask) {
    if (mask & SJournalEntry::UPDATE_NAME) {
        entry.m_sName = ReadJournalText();
    }
    if (mask & SJournalEntry::UPDATE_TEXT) {
        entry.m_sText = ReadJournalText();
    }
    if (mask & SJournalEntry::UPDATE_DATE) {
        entry.m_nDate = ReadDWORD();
    }
    if (mask & SJournalEntry::UPDATE_TIME) {
        entry.m_nTime = ReadDWORD();
    }
    if (mask & SJournalEntry::UPDATE_STATE) {
        entry.m_nState = ReadINT();
    }
    if (mask & SJournalEntry::UPDATE_PRIORITY) {
        entry.m_nPriority = static_cast<int32_t>(ReadDWORD());
    }
    if (mask & SJournalEntry::UPDATE_PICTURE) {
        entry.m_nPicture = ReadWORD();
    }
    if (mask & SJournalEntry::UPDATE_END) {
        // Only the end bit is replaced; the other flags of the entry survive. The old bit is
        // cleared first, so a false value can take it away.
        entry.m_nFlags = static_cast<uint8_t>((entry.m_nFlags & ~SJournalEntry::FLAG_END) |
                                              (ReadBOOL() ? SJournalEntry::FLAG_END : 0));
    }
    if (mask & SJournalEntry::UPDATE_PLOT_INDEX) {
        entry.m_nPlotIndex = ReadINT();
    }
    if (mask & SJournalEntry::UPDATE_PLANET) {
        entry.m_nPlanet = ReadINT();
    }
    if (mask & SJournalEntry::UPDATE_EXPERIENCE) {
        entry.m_nExperience = ReadINT();
    }
    return !MessageReadOverflow();
}

// Null without an application. The handlers read and check their whole body either way, so a
// missing journal does not change their answer.
CQVCJournal* CQVCMessage::QuestJournal() {
    return App() != nullptr ? App()->GetQuestJournal() : nullptr;
}

CQVCWorldJournal* CQVCMessage::WorldJournal() {
    return App() != nullptr ? App()->GetWorldJournal() : nullptr;
}

int CQVCMessage::HandleServerToPlayerJournalMessage_AddWorld() {
    if (MessageReadOverflow()) {
        return 0;
    }
    // Each value goes into a local of its own, because C++ does not fix the order in which call
    // arguments are evaluated and the reads have to follow the message.
    const int32_t id = ReadINT();
    const CQelString first = ReadCQelString();
    const CQelString second = ReadCQelString();
    const uint32_t date = ReadDWORD();
    const uint32_t time = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (CQVCWorldJournal* journal = WorldJournal()) {
        // The signed id is stored as unsigned, so -1 becomes 0xFFFFFFFF. The delete handler makes
        // the same cast, and the two have to stay alike for an entry to be found again.
        journal->AddEntry(static_cast<uint32_t>(id), first, second, date, time);
    }
    return !MessageReadUnderflow();
}

// Entries added here are given by numbers instead of texts, and have their own delete handler that
// takes a single such number.
int CQVCMessage::HandleServerToPlayerJournalMessage_AddWorldStrref() {
    if (MessageReadOverflow()) {
        return 0;
    }
    const uint32_t first = ReadDWORD();
    const uint32_t second = ReadDWORD();
    const uint32_t date = ReadDWORD();
    const uint32_t time = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (CQVCWorldJournal* journal = WorldJournal()) {
        journal->AddEntryStrRef(first, second, date, time);
    }
    return !MessageReadUnderflow();
}

int CQVCMessage::HandleServerToPlayerJournalMessage_DeleteWorld() {
    if (MessageReadOverflow()) {
        return 0;
    }
    const int32_t id = ReadINT();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (CQVCWorldJournal* journal = WorldJournal()) {
        journal->DeleteEntry(static_cast<uint32_t>(id));
    }
    return !MessageReadUnderflow();
}

int CQVCMessage::HandleServerToPlayerJournalMessage_DeleteWorldStrref() {
    if (MessageReadOverflow()) {
        return 0;
    }
    const uint32_t ref = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (CQVCWorldJournal* journal = WorldJournal()) {
        journal->DeleteEntryStrRef(ref);
    }
    return !MessageReadUnderflow();
}

int CQVCMessage::HandleServerToPlayerJournalMessage_DeleteWorldAll() {
    if (MessageReadOverflow()) {
        return 0;
    }
    // The value is not used, but the byte has to be there: without it the body has run short and
    // the journal is not cleared.
    ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (CQVCWorldJournal* journal = WorldJournal()) {
        journal->DeleteAllEntries();
    }
    return !MessageReadUnderflow();
}

// Reads one complete quest entry. The tag comes after the time here, whereas the records of a full
// update start with it, so ReadJournalFields cannot read this body.
int CQVCMessage::HandleServerToPlayerJournalMessage_AddQuest() {
    if (MessageReadOverflow()) {
        return 0;
    }
    SJournalEntry entry;
    entry.m_sName = ReadJournalText();
    entry.m_sText = ReadJournalText();
    entry.m_nDate = ReadDWORD();
    entry.m_nTime = ReadDWORD();
    entry.m_sTag = ReadCQelString();
    entry.m_nState = ReadINT();
    entry.m_nPriority = static_cast<int32_t>(ReadDWORD());
    entry.m_nPicture = ReadWORD();
    const int end = ReadBOOL();
    entry.m_nPlotIndex = ReadINT();
    entry.m_nPlanet = ReadINT();
    entry.m_nExperience = ReadINT();
    if (MessageReadOverflow()) {
        return 0;
    }
    // The flags are built from nothing: a single added quest is marked as changed, and the end bit
    // follows the value read above.
    entry.m_nFlags = static_cast<uint8_t>(SJournalEntry::FLAG_CHANGED | (end ? SJournalEntry::FLAG_END : 0));
    if (CQVCJournal* journal = QuestJournal()) {
        journal->Add(entry, SJournalEntry::UPDATE_ALL);
    }
    return !MessageReadUnderflow();
}

int CQVCMessage::HandleServerToPlayerJournalMessage_RemoveQuest() {
    if (MessageReadOverflow()) {
        return 0;
    }
    const CQelString tag = ReadCQelString();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (CQVCJournal* journal = QuestJournal()) {
        journal->Remove(tag);
    }
    return !MessageReadUnderflow();
}

int CQVCMessage::HandleServerToPlayerJournalMessage_SetQuestPicture() {
    if (MessageReadOverflow()) {
        return 0;
    }
    const CQelString tag = ReadCQelString();
    // Read as a full integer here, while the quest records carry the picture as a word.
    const int32_t picture = ReadINT();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (CQVCJournal* journal = QuestJournal()) {
        journal->SetJournalPicture(tag, picture);
    }
    return !MessageReadUnderflow();
}

// Applies a batch of quest records. With a journal present, each way out calls
// CallFullUpdateComplete, also for an empty or short body, so a new early return has to make that
// call as well.
int CQVCMessage::HandleServerToPlayerJournalMessage_FullQuestUpdate() {
    CQVCJournal* journal = QuestJournal();
    const int present = !MessageReadOverflow() ? ReadBOOL() : 0;
    if (MessageReadOverflow()) {
        if (journal != nullptr) {
            journal->CallFullUpdateComplete();
        }
        return 0;
    }
    if (present == 0) {
        if (journal != nullptr) {
            journal->CallFullUpdateComplete();
        }
        return !MessageReadUnderflow();
    }
    if (journal != nullptr) {
        // Sorting is off for the whole batch. The loop below leaves by break and not by return, so
        // that EnableSort is reached even when a record fails.
        journal->DisableSort();
    }
    const int replaceAll = ReadBOOL();
    // The journal is cleared only when the flag was really read, so a body that ends here does not
    // wipe it.
    if (replaceAll == 1 && !MessageReadOverflow() && journal != nullptr) {
        journal->ClearAll();
    }
    const int32_t count = ReadINT();
    // Each record is checked before it is applied; the first one that runs
    // past the body ends the update, so a count larger than the body holds
    // stops at the body's end.
    SJournalEntry entry;
    // A zero or negative count runs no pass at all. The one entry serves each record in turn, so a
    // partial record leaves earlier values in the fields it does not name.
    for (int32_t i = 0; i < count && !MessageReadOverflow(); ++i) {
        if (!ReadQuestRecord(entry, replaceAll, journal)) {
            break;
        }
    }
    if (journal != nullptr) {
        journal->EnableSort();
        journal->CallFullUpdateComplete();
    }
    return ReadExactly();
}

// Returns 0 only when the body runs short, which ends the batch. A removal is a complete record
// and returns 1.
int CQVCMessage::ReadQuestRecord(SJournalEntry& entry, int replaceAll, CQVCJournal* journal) {
    const uint16_t mask = ReadWORD();
    const CQelString tag = ReadCQelString();
    if (MessageReadOverflow()) {
        return 0;
    }
    entry.m_sTag = tag;
    // A removal consists of mask and tag only, so no fields may be read for it.
    if (mask & SJournalEntry::UPDATE_REMOVED) {
        if (journal != nullptr) {
            journal->Remove(tag);
        }
        return 1;
    }
    // A record is partial only if it has no bit of UPDATE_ALL and the update does not replace the
    // journal. Otherwise the fields under kFieldMask are read, whatever the record's own mask
    // says.
    const int partial = !(mask & SJournalEntry::UPDATE_ALL) && replaceAll == 0;
    if (!ReadJournalFields(entry, partial ? mask : kFieldMask)) {
        return 0;
    }
    // Both branches write the changed bit, because the reused entry may still carry it from the
    // record before.
    if (mask & SJournalEntry::UPDATE_LOADING) {
        entry.m_nFlags &= static_cast<uint8_t>(~SJournalEntry::FLAG_CHANGED);
    } else {
        entry.m_nFlags |= SJournalEntry::FLAG_CHANGED;
    }
    if (journal != nullptr) {
        // The journal gets the record's own mask, also where kFieldMask was used for reading.
        journal->Add(entry, mask);
    }
    return 1;
}

// Does not touch the journal itself: the name and the two flags go to the application.
int CQVCMessage::HandleServerToPlayerJournalMessage_Updated() {
    if (MessageReadOverflow()) {
        return 0;
    }
    const CQelString name = ReadCQelLocStringClient();
    const int updated = ReadBOOL();
    const int completed = ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (App() != nullptr) {
        App()->JournalUpdated(updated, completed, name);
    }
    return !MessageReadUnderflow();
}

int CQVCMessage::HandleServerToPlayerMapPinEnabled() {
    if (MessageReadOverflow()) {
        return 0;
    }
    const uint64_t id = ReadOBJECTIDClient();
    const int enabled = ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    CQVCArea* area = CurrentArea();
    // Only the low 32 bits of the id are looked up, so 0x100000005 would find pin 5. An id without
    // a pin is no failure.
    if (CQVCMapPin* pin = area != nullptr ? area->GetMapPin(id & 0xFFFFFFFFu, 0) : nullptr) {
        pin->m_bEnabled = enabled;
    }
    return !MessageReadUnderflow();
}

int CQVCMessage::HandleServerToPlayerMapPinReferenceNumber() {
    if (MessageReadOverflow()) {
        return 0;
    }
    const Vector position = ReadVector();
    const CQelString note = ReadCQelString();
    const uint32_t number = ReadDWORD();
    // Checked before the pin is made, so a body that fails the check adds nothing. The
    // neighbouring handlers apply first and look for left-over bytes afterwards.
    if (!ReadExactly()) {
        return 0;
    }
    CQVCArea* area = CurrentArea();
    if (area == nullptr) {
        return 1;
    }
    auto* pin = new CQVCMapPin();
    pin->SetPosition(position);
    pin->m_sNote = note;
    pin->m_oidPin = number;
    pin->m_bReferenceNumber = 1;
    pin->m_bEnabled = 1;
    // The pin is handed to the area and not freed here. Its number serves as its id, so its fields
    // are filled in before it is added.
    area->AddMapPin(pin);
    return 1;
}
