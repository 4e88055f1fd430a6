/*
 * Splits a server update body into records by reading it as the client would. Records carry no
 * length, so each function must consume exactly the bytes its kind and mask call for; one wrong
 * width shifts everything after it. Decode takes the letter and passes the rest to one function
 * per record type, which fills the UpdateRecord and notes chosen values as text entries. The
 * decoder supplies the skill count and the item-row lookups, and keeps the set of trapped triggers
 * from one body to the next. Mask bits are tested in stream order, not numeric order.
 */
#include "UpdateStreamDecoder.h"

#include "CQVMessage.h"

namespace qeltest {

namespace {

// The client's view of one body: reads with the shared codec, remembering
// whether anything ran short.
class Reader {
public:
    // The trap set gets its own reference because m_d is const, while Add has to insert into the
    // set.
    Reader(UpdateStreamDecoder& d, const uint8_t* body, uint32_t size) : m_d(d), m_traps(d.m_lTrapTriggers) {
        m_msg.SetReadMessage(body, size, 0, 0);
    }
    uint8_t Byte() { return m_msg.ReadBYTE(); }
    uint16_t Word() { return m_msg.ReadWORD(); }
    uint32_t Dword() { return m_msg.ReadDWORD(); }
    float Float() { return m_msg.ReadFLOAT(); }
    // Builds the id from eight bytes, lowest first, and keeps the low 31 bits, so 0x80000042 comes
    // out as 0x42. When the body is too short the pointer is null and the id is 0.
    uint64_t Id() {
        const uint8_t* p = m_msg.ReadVOIDPtr(8);
        uint64_t id = 0;
        for (int i = 0; p != nullptr && i < 8; ++i) {
            id |= static_cast<uint64_t>(p[i]) << (8 * i);
        }
        return id & 0x7FFFFFFF;
    }
    void Skip(uint32_t n) { m_msg.ReadVOIDPtr(n); }
    // Only the low byte of the leading flag decides the form. Nonzero means a byte and a DWORD
    // follow, 9 bytes in all; otherwise a string with its length in front follows, so five
    // characters take 4 + 4 + 5 = 13 bytes.
    void LocString() {
        if (Dword() & 0xFF) {
            Byte();
            Dword();
        } else {
            String();
        }
    }
    void String() { Skip(Dword()); }
    void Floats(int n) {
        for (int i = 0; i < n; ++i) {
            Float();
        }
    }
    // One byte for every model type, and two more for type 1, so the row lookup must agree with
    // the sender's base items.
    void ItemLook(uint32_t row) {
        int model = m_d.m_fnModelType(row);
        Byte();
        if (model == 1) {
            Skip(2);
        }
    }
    void ItemProperties(uint32_t row) {
        int type = m_d.m_fnItemType(row);
        // Only these item types carry the extra word in front of the name.
        if (type >= 31 && type <= 38) {
            Word();
        }
        LocString();
        Skip(4 * 3);  // identified, cost, stack
        m_nUsable = Dword();
        Skip(4);  // stolen
        // Each property takes 7 bytes, so two of them make 1 + 14 bytes before the fixed tail of
        // 10.
        uint8_t n = Byte();
        Skip(7u * n);
        Skip(10);
    }
    void Item() {
        uint32_t row = Dword();
        ItemLook(row);
        ItemProperties(row);
    }
    uint32_t Position() const { return m_msg.m_nReadPosition; }
    int Short() const { return m_msg.MessageReadOverflow(); }
    int More() const { return m_msg.MessageMoreDataToRead(); }

    const UpdateStreamDecoder& m_d;
    std::set<uint64_t>& m_traps;
    uint32_t m_nUsable = 0;  // of the last item read
    CQVMessage m_msg;
};

void SlotEntry(Reader& r, UpdateRecord& rec) {
    char letter = static_cast<char>(r.Byte());
    r.Id();
    uint32_t slot = r.Dword();
    // These two slots carry one more DWORD, whatever the letter.
    if (slot == 0x10 || slot == 0x20) {
        r.Dword();
    }
    if (letter == 'A') {
        r.Item();
    }
    // The slot is written in decimal: an added item in slot 0x10 gives "A16".
    rec.m_lEntries.push_back(std::string(1, letter) + std::to_string(slot));
}

// Reads the fields the 16-bit mask announces. The two names come first although their bit is
// 0x400, and the slot list comes last.
void Appearance(Reader& r, UpdateRecord& rec) {
    rec.m_nKind = r.Byte();
    rec.m_nId = r.Id();
    uint16_t mask = r.Word();
    rec.m_nMask = mask;
    if (mask & 0x400) {
        r.LocString();
        r.LocString();
    }
    if (mask & 0x1) r.Word();
    if (mask & 0x2) r.Byte();
    if (mask & 0x4) r.Byte();
    if (mask & 0x80) r.Byte();
    if (mask & 0x4000) r.Dword();
    if (mask & 0x8000) r.Byte();
    if (mask & 0x800) r.Byte();
    if (mask & 0x1000) r.Byte();
    for (uint32_t bit : {0x8u, 0x10u, 0x20u, 0x40u}) {
        if (mask & bit) r.Byte();
    }
    if (mask & 0x2000) r.Word();
    if (mask == 0xFFFF || (mask & 0x200)) {
        uint8_t n = r.Byte();
        // The count comes from the body itself, so the loop also stops once a read has run short,
        // instead of adding entries made of nothing. The other entry loops do the same.
        for (uint8_t i = 0; i < n && !r.Short(); ++i) {
            SlotEntry(r, rec);
        }
    }
}

// Reads the body of a newly added object, laid out by its kind. A kind not listed consumes nothing
// more, so the byte after the id is then taken as the next record's letter.
void Add(Reader& r, UpdateRecord& rec) {
    rec.m_nKind = r.Byte();
    rec.m_nId = r.Id();
    switch (rec.m_nKind) {
        case 5:
            r.Byte();
            r.Floats(6);
            r.Word();
            break;
        case 6:
            r.Item();
            rec.m_lEntries.push_back("usable " + std::to_string(r.m_nUsable));
            break;
        case 7: {
            r.LocString();
            uint32_t trap = r.Dword();
            if (trap) {
                // Remembered beyond this record, because a later Update of this trigger has a
                // different length when it is trapped.
                r.m_traps.insert(rec.m_nId);
            }
            r.Dword();
            r.Byte();
            if (trap) {
                r.Dword();
                r.Byte();
            }
            r.Float();
            r.LocString();
            // A count of corner triples: 4 of them take 48 bytes.
            uint8_t n = r.Byte();
            r.Floats(3 * n);
            break;
        }
        case 9:
            r.LocString();
            // Pushed once the name has been read. Kind 9 sends the name before the look and kind
            // 10 the look before the name, and the entries show that order.
            rec.m_lEntries.push_back("name");
            r.Dword();
            r.Skip(4 + 2 + 4 * 8);
            rec.m_lEntries.push_back("look");
            break;
        case 10:
            r.Dword();
            if (r.Byte() == 0) {
                r.Byte();
            }
            rec.m_lEntries.push_back("look");
            r.LocString();
            rec.m_lEntries.push_back("name");
            r.Dword();
            r.Word();
            r.Skip(4 * 5);
            r.LocString();
            break;
        case 11:
            r.Dword();
            r.Id();
            break;
        default:
            break;
    }
}

// Reads the changed fields of a known object. The first part is shared by all kinds, the rest
// belongs to kind 5 alone, and bit 0x4 governs a piece in each.
void Update(Reader& r, UpdateRecord& rec) {
    rec.m_nKind = r.Byte();
    rec.m_nId = r.Id();
    const uint32_t mask = r.Dword();
    rec.m_nMask = mask;
    const bool creature = rec.m_nKind == 5;
    if (mask & 0x1) r.Floats(3);
    if (mask & 0x2) {
        r.Floats(3);
        if (creature && r.Byte()) {
            r.Id();
        }
    }
    if (mask & 0x20) {
        // The two highest values of the word mean that 16 bytes follow, so the field takes 2 or 18
        // bytes.
        if (r.Word() >= 0xFFFE) {
            r.Skip(16);
        }
    }
    uint16_t animation = 0;
    if (mask & 0x4) {
        r.Float();
        animation = r.Word();
        if (creature && (animation == 10009 || animation == 10109)) {
            uint8_t n = r.Byte();
            // Each entry adds up to 28 bytes, so two take 56.
            r.Skip(n * (8u + 2 + 2 + 2 + 1 + 2 + 2 + 4 + 4 + 1));
        } else if (creature && ((animation >= 10015 && animation <= 10020) || animation == 10061 ||
                                animation == 10401 || animation == 11000)) {
            const uint32_t power = r.Dword();
            const uint64_t castingItem = r.Id();
            rec.m_lEntries.push_back("cast " + std::to_string(power) + " " + std::to_string(castingItem));
            // Of the animations let in above, 10015, 10016 and 11000 end after the power and the
            // item. The others add a target, which is three floats after a 2 and an id otherwise,
            // and then a DWORD.
            if ((animation >= 10017 && animation <= 10020) || animation == 10061 || animation == 10401) {
                if (r.Byte() == 2) {
                    r.Floats(3);
                } else {
                    r.Id();
                }
                r.Dword();
            }
        }
    }
    if (mask & 0x8) {
        uint16_t n = r.Word();
        for (uint16_t i = 0; i < n && !r.Short(); ++i) {
            char letter = static_cast<char>(r.Byte());
            uint16_t effect = r.Word();
            // Effects with these numbers carry an id and a byte as well, making an entry 12 bytes
            // instead of 3. The numbers are all different, so the extra part is read at most once.
            const uint16_t beams[] = {2026, 2027, 2028, 2029, 2037, 2038, 2049, 2050, 2051,
                                      2052, 2053, 2061, 2065, 2066, 2068, 2069, 4037, 6000};
            for (uint16_t b : beams) {
                if (b == effect) {
                    r.Id();
                    r.Byte();
                }
            }
            rec.m_lEntries.push_back(std::string(1, letter) + std::to_string(effect));
        }
    }
    if (mask & 0x10) {
        // Rests on what Add stored, so the bodies of one stream have to be decoded in order by the
        // same decoder.
        const bool trap = r.m_traps.count(rec.m_nId) != 0;
        r.Skip(rec.m_nKind == 7 ? (trap ? 4 : 0) : rec.m_nKind == 9 || rec.m_nKind == 10 ? 16 : 0);
    }
    // Other kinds end here. Higher bits in their mask stay visible in m_nMask but consume nothing.
    if (!creature) {
        return;
    }
    if (mask & 0x4) {
        r.Byte();
        uint16_t n = r.Word();
        // A count of 0 ends the piece after the word. With 2 points and a nonzero flag, 4 + 4 + 24
        // bytes follow.
        if (n != 0) {
            if (r.Dword()) {
                r.Float();
            }
            r.Floats(3 * n);
        }
    }
    if (mask & 0x40) {
        r.Word();
        // Kept until the end of the piece, because the id it calls for comes after the combat
        // state.
        uint8_t state = r.Byte();
        r.Word();
        r.Byte();  // reputation
        const uint8_t stealth = r.Byte();
        const uint32_t companion = r.Dword();
        rec.m_lEntries.push_back("stealth " + std::to_string(stealth) + " " + std::to_string(companion));
        r.Dword();  // combat state
        if (state == 2) {
            r.Id();
        }
    }
    if (mask & 0x100) r.Floats(2);
    if (mask & 0x40000) r.Id();
    if (mask & 0x200) r.Skip(8);
    if (mask & 0x400) r.Skip(8);
    if (mask & 0x80000) r.Skip(8);
    if (mask & 0x10000) {
        r.LocString();
        r.LocString();
    }
    if (mask & 0x4000) {
        r.Skip(16);
        if (r.Dword()) {
            r.Id();
            r.LocString();
            r.LocString();
        }
        r.Skip(8);
    }
    if (mask & 0x8000) r.Skip(12);
    if (mask & 0x20000) r.Byte();
    if (mask & 0x800) r.Byte();
    if (mask & 0x1000) {
        r.Word();
        r.String();
        r.Skip(2 + 2 + 2 + 4);
        r.String();
        r.Dword();
        uint8_t n = r.Byte();
        r.Skip(2u * n);
    }
}

// The tail depends on the kind: 16 bytes for 5, 12 for 9, 4 for 6, and for 7 a single byte, which
// is noted as the entry. Other kinds end after the id.
void Delete(Reader& r, UpdateRecord& rec) {
    rec.m_nKind = r.Byte();
    rec.m_nId = r.Id();
    const uint8_t k = rec.m_nKind;
    if (k == 5 || k == 6 || k == 9) r.Dword();
    if (k == 5 || k == 9) r.Skip(8);
    if (k == 5) r.Dword();
    if (k == 7) rec.m_lEntries.push_back(std::to_string(r.Byte()));
}

// The race and good-evil conditions of one combat modifier, as "r-" (any
// race) or "r<race>", then "g-" or "g<value>".
std::string Conditions(Reader& r) {
    // The byte is present only after a nonzero flag. Flag 1, race 6, flag 0 take 9 bytes and give
    // "r6g-".
    std::string race = r.Dword() ? "r" + std::to_string(r.Byte()) : "r-";
    std::string side = r.Dword() ? "g" + std::to_string(r.Byte()) : "g-";
    return race + side;
}

// The character sheet: entries "offhand" when the off-hand fields came,
// one conditions entry per modifier, "s<skill>:<rank>:<usable>" per skill
// and "feats <n> <bonus n>".
void Sheet(Reader& r, UpdateRecord& rec, int skills) {
    rec.m_nId = r.Id();
    uint32_t mask = r.Dword();
    rec.m_nMask = mask;
    if (mask & 0x1) r.Skip(19);
    for (uint32_t bit : {0x2u, 0x4u, 0x8u}) {
        if (mask & bit) r.Byte();
    }
    if (mask & 0x10) r.Dword();
    if (mask & 0x20) {
        r.Byte();
        r.Dword();
    }
    if (mask & 0x40) {
        r.Skip(10);
        if (r.Dword()) {
            rec.m_lEntries.push_back("offhand");
            r.Skip(4);
        }
        uint8_t attacks = r.Byte();
        // An attack modifier has 2 bytes before its conditions and a damage modifier 3. Both add
        // the same kind of entry, attacks first.
        for (uint8_t i = 0; i < attacks && !r.Short(); ++i) {
            r.Skip(2);
            rec.m_lEntries.push_back(Conditions(r));
        }
        uint8_t damages = r.Byte();
        for (uint8_t i = 0; i < damages && !r.Short(); ++i) {
            r.Skip(3);
            rec.m_lEntries.push_back(Conditions(r));
        }
    }
    if (mask & 0x400) r.Word();
    if (mask & 0x80) {
        uint32_t changed = r.Dword();
        // The change mask has 32 bits, so skills from 32 on cannot appear, and the shift stays
        // within the width of the type. With mask 0x5, skills 0 and 2 follow at 5 bytes each.
        for (int i = 0; i < skills && i < 32; ++i) {
            if (changed & (1u << i)) {
                // The rank is signed: byte 0xFF reads as -1, as in "s2:-1:1".
                int rank = static_cast<int8_t>(r.Byte());
                uint32_t usable = r.Dword();
                rec.m_lEntries.push_back("s" + std::to_string(i) + ":" + std::to_string(rank) + ":" +
                                         std::to_string(usable));
            }
        }
    }
    if (mask & 0x200) {
        uint16_t feats = r.Word();
        r.Skip(2u * feats);
        uint16_t bonus = r.Word();
        r.Skip(2u * bonus);
        rec.m_lEntries.push_back("feats " + std::to_string(feats) + " " + std::to_string(bonus));
    }
}

// Reads the player's own state. There is no kind byte here, so m_nKind keeps its initial value.
void Player(Reader& r, UpdateRecord& rec, int skills) {
    rec.m_nId = r.Id();
    const uint32_t mask = r.Dword();
    rec.m_nMask = mask;
    if (mask & 0x1) {
        r.Skip(2 + 4 * 4);
        uint32_t canLevel = r.Dword();
        r.Dword();
        // Only the value 1 brings the level-up block, which holds one byte per skill. A skill
        // count that differs from the sender's would shift the rest of the body.
        if (canLevel == 1) {
            r.Word();
            r.Skip(static_cast<uint32_t>(skills));
            r.Skip(2);
        }
    }
    if (mask & 0x2) r.Word();
    if (mask & 0x8) r.Word();
    // Kept as raw bytes. When bit 0x20 is set too, this byte stands first and the eight others
    // follow it.
    if (mask & 0x80) rec.m_lRawTail.push_back(r.Byte());
    if (mask & 0x10) {
        // Two lists in turn, each with its removals before its additions. Nothing in the entries
        // marks where the second list begins.
        for (int slot = 0; slot < 2; ++slot) {
            uint16_t removed = r.Word();
            for (uint16_t i = 0; i < removed && !r.Short(); ++i) rec.m_lEntries.push_back("-" + std::to_string(r.Dword()));
            uint16_t added = r.Word();
            for (uint16_t i = 0; i < added && !r.Short(); ++i) rec.m_lEntries.push_back("+" + std::to_string(r.Dword()));
        }
    }
    if (mask & 0x20) {
        for (int i = 0; i < 8; ++i) rec.m_lRawTail.push_back(r.Byte());
    }
    if (mask & 0x40) {
        uint8_t n = r.Byte();
        r.Skip(4u * n);
    }
    if (mask & 0x4) {
        uint16_t n = r.Word();
        for (uint16_t i = 0; i < n && !r.Short(); ++i) {
            const char kind = static_cast<char>(r.Byte());
            rec.m_lEntries.push_back("feat " + std::string(1, kind) + std::to_string(r.Word()));
        }
        uint16_t uses = r.Word();
        for (uint16_t i = 0; i < uses && !r.Short(); ++i) {
            const uint16_t feat = r.Word();
            rec.m_lEntries.push_back("uses " + std::to_string(feat) + "=" + std::to_string(r.Byte()));
        }
    }
    if (mask & 0x100) {
        uint8_t n = r.Byte();
        rec.m_lEntries.push_back("Q" + std::to_string(n));
        for (uint8_t i = 0; i < n && !r.Short(); ++i) {
            char kind = static_cast<char>(r.Byte());
            uint16_t action = r.Word();
            r.Word();
            // Only 'A' entries have a payload, shaped by the action: 0 and 2 take a position
            // without an id, 12 an id and a position, 4 and 19 an id, a position and a DWORD (24
            // bytes), and the rest just an id.
            if (kind == 'A') {
                if (action != 0 && action != 2) r.Id();
                if (action == 0 || action == 2 || action == 4 || action == 12 || action == 19) r.Floats(3);
                if (action == 4 || action == 19) r.Dword();
            }
        }
    }
    if (mask & 0x2000) {
        uint32_t gone = r.Dword();
        r.Skip(8u * gone);
        uint32_t changed = r.Dword();
        r.Skip(20u * changed);
    }
    if (mask & 0x800) {
        if (r.Dword()) r.Skip(15);
    }
    if (mask & 0x8000) r.Skip(2u * static_cast<uint32_t>(skills));
    if (mask & 0x10000) {
        if (r.Word() >= 0xFFFE) r.Skip(16);
    }
    if (mask & 0x200) r.Skip(8);
    if (mask & 0x20000) r.Skip(8);
    if (mask & 0x4000) {
        uint16_t n = r.Word();
        for (uint16_t i = 0; i < n && !r.Short(); ++i) {
            // An 'S' entry is 3 bytes long, any other 10.
            if (r.Byte() == 'S') {
                r.Word();
            } else {
                r.Skip(2 + 4 + 1 + 2);
            }
        }
    }
}

// 'G' with its kind letter: equipment slot 'I', container 'C' (an added
// item with its grid column and row) and carried 'R' items, character
// sheet 'S'.
void Panel(Reader& r, UpdateRecord& rec, int skills) {
    rec.m_nKind = r.Byte();
    if (rec.m_nKind == 'S') {
        Sheet(r, rec, skills);
        return;
    }
    char action = static_cast<char>(r.Byte());
    rec.m_lEntries.push_back(std::string(1, action));
    if (rec.m_nKind == 'I') {
        // For equipment the slot goes into m_nMask, and an id follows only when an item is added.
        rec.m_nMask = r.Dword();
        if (action == 'A') {
            rec.m_nId = r.Id();
            r.Item();
        }
        return;
    }
    if (rec.m_nKind == 'C' && action == 'A') {
        // The item's column and row in the container's grid.
        const uint8_t column = r.Byte();
        const uint8_t row = r.Byte();
        rec.m_lEntries.push_back(std::to_string(column) + "," + std::to_string(row));
    }
    rec.m_nId = r.Id();
    if (action == 'A') {
        r.Item();
    } else if (action == 'U') {
        uint32_t stack = r.Dword();
        uint32_t cost = r.Dword();
        rec.m_lEntries.push_back(std::to_string(stack) + "/" + std::to_string(cost));
    }
}

}  // namespace

// Appends one UpdateRecord per record to out, without clearing it, and returns 1. On failure it
// returns 0 with m_sError set, and the records read so far stay in out.
int UpdateStreamDecoder::Decode(const uint8_t* body, uint32_t size, std::vector<UpdateRecord>& out) {
    Reader r(*this, body, size);
    while (r.More() && !r.Short()) {
        UpdateRecord rec;
        rec.m_nOffset = r.Position();
        rec.m_cLetter = static_cast<char>(r.Byte());
        switch (rec.m_cLetter) {
            case 'A':
                Add(r, rec);
                break;
            case 'U':
                Update(r, rec);
                break;
            case 'P':
                Appearance(r, rec);
                break;
            case 'D':
                Delete(r, rec);
                break;
            case 'I':
                Player(r, rec, m_nSkills);
                break;
            case 'G':
                Panel(r, rec, m_nSkills);
                break;
            case 'W':
                rec.m_nKind = r.Byte();
                rec.m_nMask = r.Byte();
                break;
            // Without a length there is no way to step over an unknown record, so decoding ends
            // here.
            default:
                m_sError = std::string("unknown record ") + rec.m_cLetter;
                return 0;
        }
        // The size includes the letter, so a 'W' record counts 3 bytes.
        rec.m_nSize = r.Position() - rec.m_nOffset;
        out.push_back(rec);
    }
    // Checked after the loop, since a record cut short at the end of the body has already been
    // appended like a whole one.
    if (r.Short()) {
        m_sError = "a record ran past the end";
        return 0;
    }
    return 1;
}

}  // namespace qeltest
