/*
 * Builds random names letter by letter from cumulative tables, with up to two earlier letters
 * choosing the run for the next one. MakeName draws a candidate from the loaded table, and
 * GetRandomName redraws it while IsFiltered objects. The overload taking a race and parts forms
 * the table names itself. A first and last name together go through MakeFullName, which loads the
 * tables in turn because only one can be held. A request for a name that fails returns an empty
 * string.
 */
#include "CQVNameGen.h"

#include <cctype>
#include <string>

#include "C2DA.h"
#include "WinRuntimeExtras.h"

namespace {

const uint16_t kRaceAnimal = 0xFFFF;
const uint32_t kPartMale = 1;
const uint32_t kPartFemale = 2;
const uint32_t kPartLast = 4;

float DrawUniform() {
    // A draw of 32767 gives exactly 1, which no run value of at most 1 exceeds; PickLetter then
    // returns -1, so its callers must handle a missing letter even with a good table.
    return static_cast<float>(rand_wincompatible()) / 32767.0f;
}

char LetterChar(int index) {
    if (index == 26) {
        return '\'';
    }
    if (index == 27) {
        return '-';
    }
    return static_cast<char>('a' + index);
}

}  // namespace

CQVNameGen::CQVNameGen() : m_bLoaded(0) {}

CQVNameGen::~CQVNameGen() {
    UnloadNameTable();
}

int CQVNameGen::LoadNameTable(const CQelString& name) {
    // A table still loaded gives its demand back first, so that demands
    // stay balanced when the binding changes.
    UnloadNameTable();
    SetResRef(CResRef(name), 0);
    if (m_pRes == nullptr || m_pRes->Demand() == nullptr) {
        return 0;
    }
    // The demand was granted but the table was not unpacked, so the demand is given back here.
    // m_bLoaded stays 0, which keeps UnloadNameTable from releasing it a second time.
    if (!m_pRes->m_bServiced) {
        m_pRes->Release();
        return 0;
    }
    m_bLoaded = 1;
    return 1;
}

void CQVNameGen::UnloadNameTable() {
    if (m_bLoaded) {
        // The flag stands for the one demand held, so repeated calls and the destructor release it
        // once at most.
        m_bLoaded = 0;
        m_pRes->Release();
    }
}

int CQVNameGen::PickLetter(const float* run, float u) const {
    for (int i = 0; i < m_pRes->m_nNumLetters; ++i) {
        // Runs are cumulative, so the first value above u wins: with 0.2, 0.2, 0.7 and u = 0.5 the
        // result is 2. Index 1 adds nothing to the run and can never be picked.
        if (run[i] > u) {
            return i;
        }
    }
    return -1;
}

// Letters are kept as table indices, so stepping back needs no reverse
// mapping of characters.
CQelString CQVNameGen::MakeName(uint8_t maximumLength) {
    const CResLTR& table = *m_pRes;
    std::vector<int> name;
    int failures = 0;
    int restarts = 0;
    while (restarts++ < kMaxRestarts) {
        name.clear();
        // A failed opening draw costs only a restart; dead ends after the third letter are counted
        // in failures, and the fifth one gives up.
        int a = PickLetter(table.SingleRun(CResLTR::kStart), DrawUniform());
        if (a < 0) {
            continue;
        }
        int b = PickLetter(table.DoubleRun(CResLTR::kStart, a), DrawUniform());
        if (b < 0) {
            continue;
        }
        int c = PickLetter(table.TripleRun(CResLTR::kStart, a, b), DrawUniform());
        if (c < 0) {
            continue;
        }
        name = {a, b, c};
        for (;;) {
            const int x = name[name.size() - 2];
            const int y = name.back();
            // u is drawn before s on every pass, whichever branch follows. Swapping them would
            // change the names a given random sequence produces.
            const float u = DrawUniform();
            const int s = rand_wincompatible();
            const int length = static_cast<int>(name.size());
            // s % 12 is at most 11, so a name of 11 letters always goes to the end run. Shorter
            // ones end by chance: at length 3, s = 20 gives 8 and grows the name, s = 14 gives 2
            // and ends it. With a maximum of 8, a name of 7 letters must take its end letter now,
            // making 8.
            if (length < s % 12 && (maximumLength == 0 || length != maximumLength - 1)) {
                int next = PickLetter(table.TripleRun(CResLTR::kMiddle, x, y), u);
                if (next >= 0) {
                    name.push_back(next);
                    continue;
                }
                // No middle letter follows this pair, so the last letter is dropped and drawn
                // again. The three opening letters are never dropped; a dead end there abandons
                // the whole name.
                if (length >= 4) {
                    name.pop_back();
                    continue;
                }
            } else {
                int next = PickLetter(table.TripleRun(CResLTR::kEnd, x, y), u);
                if (next >= 0) {
                    name.push_back(next);
                    std::string text;
                    for (int letter : name) {
                        text.push_back(LetterChar(letter));
                    }
                    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
                    return CQelString(text.c_str());
                }
            }
            break;
        }
        if (++failures > 4) {
            break;
        }
    }
    return CQelString();
}

int CQVNameGen::IsFiltered(const CQelString& name) const {
    C2DA filter{CResRef("NameFilter")};
    int found = 0;
    // When the filter table cannot be loaded, no name is rejected.
    if (filter.Load2DArray()) {
        for (int row = 0; row < filter.GetNumRows() && !found; ++row) {
            CQelString entry;
            filter.GetCQelStringEntry(row, CQelString("Name"), &entry);
            found = name.CompareNoCase(entry) != 0 ? 1 : 0;
        }
        filter.Unload2DArray();
    }
    return found;
}

CQelString CQVNameGen::GetRandomName(uint8_t maximumLength) {
    if (!m_bLoaded) {
        return CQelString();
    }
    // A filtered name is replaced by a new one without a maximum length.
    for (int attempt = 0; attempt <= kMaxFilterRetries; ++attempt) {
        CQelString name = MakeName(attempt == 0 ? maximumLength : 0);
        // An empty name means MakeName gave up, so it is returned at once instead of being
        // redrawn.
        if (name.CStr()[0] == 0 || !IsFiltered(name)) {
            return name;
        }
    }
    return CQelString();
}

CQelString CQVNameGen::MakeFromTable(const CQelString& table, uint8_t maximumLength) {
    if (!LoadNameTable(table)) {
        return CQelString();
    }
    CQelString name = GetRandomName(maximumLength);
    UnloadNameTable();
    return name;
}

CQelString CQVNameGen::MakeFullName(const CQelString& first, const CQelString& last, uint8_t maximumLength) {
    if (maximumLength == 0) {
        // Both names are drawn, whichever of them comes back empty.
        CQelString firstName = MakeFromTable(first, 0);
        CQelString lastName = MakeFromTable(last, 0);
        if (firstName.CStr()[0] == 0 || lastName.CStr()[0] == 0) {
            return CQelString();
        }
        return firstName + CQelString(" ") + lastName;
    }
    // Lengths 1 and 2 leave no room to split; they give no name.
    const int third = maximumLength / 3;
    if (third == 0) {
        return CQelString();
    }
    // With a maximum of 20, third is 6, start falls in 6..11 and f runs up to 12, so f = 8 leaves
    // 12 for the last name. When every split from f0 upward fails, f0 drops by one and the walk
    // repeats, reloading both tables for each attempt.
    const int firstLimit = 2 * maximumLength / 3;
    const int start = rand_wincompatible() % third + third;
    for (int f0 = start; f0 >= 1; --f0) {
        // Every attempt gives the last name the rest of the budget, so
        // that the pair never runs past it.
        for (int f = f0; f < firstLimit; ++f) {
            const uint8_t lastLength = static_cast<uint8_t>(maximumLength - f);
            CQelString firstName = MakeFromTable(first, static_cast<uint8_t>(f));
            CQelString lastName = MakeFromTable(last, lastLength);
            if (firstName.CStr()[0] != 0 && lastName.CStr()[0] != 0) {
                return firstName + CQelString(" ") + lastName;
            }
        }
    }
    return CQelString();
}

CQelString CQVNameGen::GetRandomName(uint16_t race, uint32_t parts, uint8_t maximumLength) {
    static const char* const kPrefixes[] = {"dwarf", "elf", "gnome", "halfling", nullptr, "halforc", "human"};
    CQelString prefix;
    if (race == 4) {
        // Race 4 has no prefix of its own and borrows one of two at random, which is why its entry
        // in kPrefixes is null and never read.
        prefix = (rand_wincompatible() & 1) ? "elf" : "human";
    } else if (race < 7) {
        prefix = kPrefixes[race];
    } else if (race == kRaceAnimal) {
        // No animal tables are formed: the name is always empty.
        UnloadNameTable();
        return CQelString();
    } else {
        return CQelString();
    }
    // Exactly one part needs a single table: race 0 with part 1 loads "dwarfm". That table stays
    // loaded after the call.
    if (parts == kPartLast || parts == kPartFemale || parts == kPartMale) {
        const char* suffix = parts == kPartLast ? "l" : (parts == kPartFemale ? "f" : "m");
        if (!LoadNameTable(prefix + CQelString(suffix))) {
            return CQelString();
        }
        return GetRandomName(maximumLength);
    }
    if ((parts & kPartMale) && (parts & kPartFemale)) {
        return CQelString();
    }
    if (!(parts & (kPartMale | kPartFemale)) || !(parts & kPartLast)) {
        return CQelString();
    }
    // MakeFullName can return before loading anything, for a limit of 1 or 2; without this call
    // the earlier table would then stay loaded.
    UnloadNameTable();
    CQelString first = prefix + CQelString((parts & kPartMale) ? "m" : "f");
    CQelString last = prefix + CQelString("l");
    return MakeFullName(first, last, maximumLength);
}
