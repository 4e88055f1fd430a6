#include "CLYT.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// Longest word kept from a layout line; longer words are cut.
const size_t kMaxWord = 32;

// Walks the layout text line by line. Lines end with CR LF; a bare LF or CR
// is taken as a line end as well. The text ends at its size or at the first
// zero byte, whichever comes first.
class LineCursor {
public:
    LineCursor(const char* text, uint32_t size) : m_text(text, size) {
        size_t zero = m_text.find('\0');
        if (zero != std::string_view::npos) {
            m_text = m_text.substr(0, zero);
        }
    }
    bool More() const { return m_pos < m_text.size(); }
    std::string_view Line() {
        size_t end = m_text.find_first_of("\r\n", m_pos);
        if (end == std::string_view::npos) {
            end = m_text.size();
        }
        std::string_view line = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        if (m_pos < m_text.size() && m_text[m_pos] == '\r') {
            ++m_pos;
        }
        if (m_pos < m_text.size() && m_text[m_pos] == '\n') {
            ++m_pos;
        }
        return line;
    }
    // Lines left from here; bounds every count taken from the text.
    int32_t LinesLeft() const {
        LineCursor copy = *this;
        int32_t lines = 0;
        while (copy.More()) {
            copy.Line();
            ++lines;
        }
        return lines;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// Reads the fields of one line in order, as a scanf format would: each read
// skips leading blanks, and once one fails the rest fail too, leaving their
// targets unchanged.
class FieldReader {
public:
    explicit FieldReader(std::string_view line) : m_line(line) {}

    bool Word(std::string_view& out) {
        if (!Begin()) {
            return false;
        }
        size_t end = m_pos;
        while (end < m_line.size() && !IsBlank(m_line[end])) {
            ++end;
        }
        out = m_line.substr(m_pos, std::min(end - m_pos, kMaxWord));
        m_pos = end;
        return true;
    }
    template <typename T>
    bool Number(T& out) {
        if (!Begin()) {
            return false;
        }
        const char* first = m_line.data() + m_pos;
        const char* last = m_line.data() + m_line.size();
        if (*first == '+' && first + 1 < last && *(first + 1) != '-') {
            ++first;
        }
        T value{};
        std::from_chars_result r = std::from_chars(first, last, value);
        if (r.ec != std::errc()) {
            m_failed = true;
            return false;
        }
        out = value;
        m_pos = static_cast<size_t>(r.ptr - m_line.data());
        return true;
    }
    bool Position(Vector& out) { return Number(out.x) && Number(out.y) && Number(out.z); }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
    bool Begin() {
        while (!m_failed && m_pos < m_line.size() && IsBlank(m_line[m_pos])) {
            ++m_pos;
        }
        if (m_pos >= m_line.size()) {
            m_failed = true;
        }
        return !m_failed;
    }

    std::string_view m_line;
    size_t m_pos = 0;
    bool m_failed = false;
};

CResRef NameOf(std::string_view word) {
    char text[kMaxWord + 1] = {};
    word.copy(text, kMaxWord);
    return CResRef(text);
}

// A section's count line ("word count"), cut to the lines that follow it.
int32_t SectionCount(std::string_view header, const LineCursor& cursor) {
    FieldReader fields(header);
    std::string_view word;
    int32_t count = 0;
    if (fields.Word(word)) {
        fields.Number(count);
    }
    return std::clamp(count, 0, cursor.LinesLeft());
}

// Lines of a name and a position (rooms, tracks, obstacles).
void ReadPlaces(LineCursor& cursor, std::string_view header, int32_t& count, std::vector<CResRef>& names,
                std::vector<Vector>& positions) {
    count = SectionCount(header, cursor);
    names.assign(static_cast<size_t>(count), CResRef());
    positions.assign(static_cast<size_t>(count), Vector());
    for (int32_t i = 0; i < count; ++i) {
        FieldReader fields(cursor.Line());
        std::string_view word;
        if (fields.Word(word)) {
            names[static_cast<size_t>(i)] = NameOf(word);
            fields.Position(positions[static_cast<size_t>(i)]);
        }
    }
}

void ReadDoorHook(std::string_view line, CLYT::DoorHook& hook) {
    FieldReader fields(line);
    std::string_view first;
    std::string_view second;
    if (!fields.Word(first)) {
        return;
    }
    hook.m_sFirst = CQelString(first.data(), static_cast<int>(first.size()));
    if (!fields.Word(second)) {
        return;
    }
    hook.m_sSecond = CQelString(second.data(), static_cast<int>(second.size()));
    if (fields.Number(hook.m_nValue) && fields.Position(hook.m_vPosition)) {
        for (float& q : hook.m_fOrientation) {
            if (!fields.Number(q)) {
                break;
            }
        }
    }
}

// The next line, or false at the end of the text or at "donelayout".
bool NextSection(LineCursor& cursor, std::string_view& header) {
    if (!cursor.More()) {
        return false;
    }
    header = cursor.Line();
    return header != "donelayout";
}

}  // namespace

CLYT::CLYT() : m_bLoaded(0), m_nRoomCount(0), m_nTrackCount(0), m_nObstacleCount(0), m_nDoorHookCount(0) {}

CLYT::~CLYT() {
    UnloadLayout();
}

int CLYT::LoadLayout(CQelString name) {
    return LoadLayout(CResRef(name));
}

int CLYT::LoadLayout(const CResRef& name) {
    UnloadLayout();
    SetResRef(name, 0);
    if (m_pRes == nullptr || m_pRes->Demand() == nullptr) {
        return 0;
    }
    ParseLayout(static_cast<const char*>(m_pRes->GetLYTDataPtr()), m_pRes->GetLYTSize());
    m_bLoaded = 1;
    return 1;
}

int CLYT::UnloadLayout() {
    if (!m_bLoaded) {
        return 0;
    }
    m_bLoaded = 0;
    return static_cast<int>(m_pRes->Release());
}

void CLYT::Clear() {
    m_nRoomCount = m_nTrackCount = m_nObstacleCount = m_nDoorHookCount = 0;
    m_pRoomNames.clear();
    m_pTrackNames.clear();
    m_pObstacleNames.clear();
    m_pRoomPositions.clear();
    m_pTrackPositions.clear();
    m_pObstaclePositions.clear();
    m_pDoorHooks.clear();
}

void CLYT::ParseLayout(const char* text, uint32_t size) {
    Clear();
    if (text == nullptr) {
        return;
    }
    LineCursor cursor(text, size);
    bool begun = false;
    while (!begun && cursor.More()) {
        begun = cursor.Line() == "beginlayout";
    }
    std::string_view header;
    if (!begun || !cursor.More()) {
        return;
    }
    ReadPlaces(cursor, cursor.Line(), m_nRoomCount, m_pRoomNames, m_pRoomPositions);
    if (!NextSection(cursor, header)) {
        return;
    }
    ReadPlaces(cursor, header, m_nTrackCount, m_pTrackNames, m_pTrackPositions);
    if (!NextSection(cursor, header)) {
        return;
    }
    ReadPlaces(cursor, header, m_nObstacleCount, m_pObstacleNames, m_pObstaclePositions);
    if (!NextSection(cursor, header)) {
        return;
    }
    m_nDoorHookCount = SectionCount(header, cursor);
    m_pDoorHooks.assign(static_cast<size_t>(m_nDoorHookCount), DoorHook());
    for (DoorHook& hook : m_pDoorHooks) {
        ReadDoorHook(cursor.Line(), hook);
    }
}
