// The kind-0 wrapper's map from server animation ids to "Animations" rows:
// two fixed tables (creature type 1, every other owner) searched by id, and
// the rows that depend on the wielded weapons and the creature's flags.
#include <algorithm>
#include <iterator>

#include "CQVCAnimBase.h"

namespace {

// One fixed mapping. Because row is unsigned, a found row can never be confused with the -1 that
// Find returns for a missing id.
struct IdRow {
    uint16_t id;
    uint16_t row;
};

// Rows for creature type 1 that depend on the id alone. The table is searched before the switch in
// ServerToClientAnimation, so adding an id that has a case there, such as 10001, would make that
// case unreachable.
constexpr IdRow kCreatureRows[] = {
    {10000, 6},    {10005, 85},   {10006, 81},   {10007, 85},   {10008, 83},   {10009, 300},  {10011, 302},
    {10012, 301},  {10014, 303},  {10015, 62},   {10016, 64},   {10017, 63},   {10018, 65},   {10019, 67},
    {10021, 310},  {10022, 333},  {10023, 77},   {10028, 33},   {10029, 31},   {10030, 18},   {10032, 24},
    {10033, 24},   {10034, 16},   {10035, 19},   {10038, 25},   {10039, 27},   {10040, 26},   {10041, 29},
    {10042, 28},   {10044, 17},   {10052, 7},    {10053, 11},   {10054, 10},   {10055, 12},   {10056, 13},
    {10057, 14},   {10058, 15},   {10059, 40},   {10060, 41},   {10061, 70},   {10070, 37},   {10077, 303},
    {10092, 8},    {10093, 1},    {10109, 300},  {10117, 75},   {10118, 270},  {10120, 32},   {10121, 44},
    {10122, 53},   {10123, 54},   {10124, 74},   {10125, 43},   {10126, 68},   {10127, 38},   {10128, 47},
    {10129, 57},   {10130, 58},   {10131, 48},   {10132, 51},   {10133, 5},    {10134, 47},   {10135, 48},
    {10136, 38},   {10137, 76},   {10138, 78},   {10139, 79},   {10140, 52},   {10141, 51},   {10142, 346},
    {10145, 355},  {10147, 357},  {10149, 6},    {10150, 72},   {10151, 359},  {10152, 360},  {10154, 370},
    {10155, 371},  {10156, 375},  {10159, 34},   {10160, 35},   {10161, 71},   {10162, 69},   {10163, 384},
    {10164, 385},  {10165, 51},   {10219, 85},   {10220, 85},   {10221, 80},   {10222, 82},   {10223, 381},
    {10224, 382},  {10237, 23},   {10238, 23},   {10271, 383},  {10400, 84},   {10401, 115},  {10402, 84},
    {10403, 462},  {10404, 463},  {10405, 464},  {10406, 465},  {10407, 466},  {10408, 467},  {10409, 468},
    {10410, 469},  {10411, 470},  {10412, 471},  {10413, 472},  {10414, 461},  {10415, 459},  {10416, 460},
    {10417, 536},  {10418, 457},  {10419, 458},  {10424, 316},  {10425, 317},  {10426, 318},  {10427, 319},
    {10428, 320},  {10499, 557},  {10500, 558},  {10501, 560},  {10503, 561},  {10504, 562},  {10505, 563},
    {10506, 564},  {10507, 565},  {10508, 566},  {10509, 567},  {10510, 568},  {10511, 569},  {11000, 66},
    {11001, 537},  {11002, 538},
};

// The same lookup for every other creature type. Ids here may also have a case in the type 1
// switch, such as 10001 or 10302, because the two paths never meet.
constexpr IdRow kOtherRows[] = {
    {10000, 256}, {10001, 278}, {10002, 253}, {10003, 253}, {10006, 275}, {10008, 275}, {10009, 300},
    {10011, 302}, {10012, 301}, {10014, 280}, {10015, 379}, {10016, 379}, {10021, 310}, {10022, 333},
    {10023, 268}, {10028, 263}, {10030, 18},  {10038, 261}, {10039, 261}, {10040, 261}, {10041, 261},
    {10042, 261}, {10044, 260}, {10052, 257}, {10053, 258}, {10054, 259}, {10055, 256}, {10056, 256},
    {10057, 256}, {10058, 256}, {10074, 299}, {10077, 280}, {10084, 253}, {10092, 256}, {10093, 254},
    {10109, 300}, {10117, 266}, {10118, 270}, {10124, 74},  {10125, 43},  {10133, 253}, {10137, 267},
    {10138, 269}, {10142, 346}, {10147, 358}, {10148, 278}, {10149, 256}, {10150, 264}, {10152, 369},
    {10154, 372}, {10155, 18},  {10156, 275}, {10219, 272}, {10220, 272}, {10221, 274}, {10222, 274},
    {10223, 273}, {10224, 273}, {10302, 280}, {10400, 271}, {10401, 115}, {10402, 271}, {10416, 460},
    {11000, 380}, {11001, 537}, {11002, 538},
};

// Uses >= so that a repeated id fails as well as a misplaced one; a repeat would leave the second
// entry unreachable.
constexpr bool Sorted(const IdRow* rows, size_t count) {
    for (size_t i = 1; i < count; ++i) {
        if (rows[i - 1].id >= rows[i].id) {
            return false;
        }
    }
    return true;
}
// The binary search in Find relies on this order. Checking it while compiling turns a misplaced
// entry into a build error instead of an id that is silently not found.
static_assert(Sorted(kCreatureRows, std::size(kCreatureRows)), "creature rows must be sorted by id");
static_assert(Sorted(kOtherRows, std::size(kOtherRows)), "other rows must be sorted by id");

template <size_t N>
int Find(const IdRow (&rows)[N], uint16_t id) {
    // lower_bound gives the first entry whose id is not below the wanted one, so the end and the
    // id both need checking. Looking up 10013 in the creature table lands on 10014 and returns -1.
    const IdRow* at = std::lower_bound(rows, rows + N, id, [](const IdRow& r, uint16_t a) { return r.id < a; });
    return at != rows + N && at->id == id ? at->row : -1;
}

// Rows by wield class 1 to 9; 0 keeps the id.
using WieldRows = uint16_t[10];

// The wield < 10 test guards the array read. A class out of range and a zero entry both return the
// id unchanged, so zero cannot be used here to ask for row 0.
int ByWield(const WieldRows& rows, uint8_t wield, uint16_t id) {
    return wield < 10 && rows[wield] != 0 ? rows[wield] : id;
}

}  // namespace

int CQVCAnimBase::FixedCreatureRow(uint16_t animation) {
    return Find(kCreatureRows, animation);
}

int CQVCAnimBase::FixedOtherRow(uint16_t animation) {
    return Find(kOtherRows, animation);
}

// Tries the fixed table for the creature type first, then the cases that depend on wield class,
// feats and flags, and returns the id itself when nothing matches. It only reads the wrapper's
// state, so the same id can give another row after that state changes.
int CQVCAnimBase::ServerToClientAnimation(uint16_t animation) {
    const uint8_t w = m_nWeaponWieldClass;
    const bool unarmed = m_bUnarmedFeat != 0;
    const bool powered = m_nPoweredWeapons != 0;
    const bool sword7or9 = w == 7 || w == 9;
    if (m_nCreatureType != 1) {
        const int fixed = FixedOtherRow(animation);
        if (fixed >= 0) {
            return fixed;
        }
        switch (animation) {
            case 10004:
            case 10094:
                return m_bRunLooksAwful ? 253 : 255;
            case 10246: {
                // Wield class 8 has no entry, so it returns 10246 itself; the type 1 table below
                // has 373 in that place, and 534 with the unarmed feat.
                static constexpr WieldRows rows = {0, 91, 132, 173, 214, 222, 236, 244, 0, 244};
                return ByWield(rows, w, animation);
            }
            default:
                return animation;
        }
    }
    const int fixed = FixedCreatureRow(animation);
    if (fixed >= 0) {
        return fixed;
    }
    switch (animation) {
        case 10001:
        case 10148: {
            static constexpr WieldRows rows = {0, 92, 133, 174, 215, 223, 237, 245, 249, 245};
            // The feat is tested before the table because class 8 has a row of its own: 535 with
            // the feat, 249 without it.
            return w == 8 && unarmed ? 535 : ByWield(rows, w, animation);
        }
        case 10246: {
            static constexpr WieldRows rows = {0, 91, 132, 173, 214, 222, 236, 244, 373, 244};
            return w == 8 && unarmed ? 534 : ByWield(rows, w, animation);
        }
        case 10158: {
            // Matches the rows of 10246 for classes 2 to 7 and 9, but classes 1 and 8 keep the id.
            static constexpr WieldRows rows = {0, 0, 132, 173, 214, 222, 236, 244, 0, 244};
            return ByWield(rows, w, animation);
        }
        case 10157: {
            // Here classes 7 and 9 get different rows, 475 and 476, while the other wield tables
            // of this function give them the same one.
            static constexpr WieldRows rows = {0, 0, 377, 378, 376, 473, 474, 475, 0, 476};
            return ByWield(rows, w, animation);
        }
        case 10302: {
            static constexpr WieldRows rows = {0, 0, 124, 206, 165, 220, 234, 242, 280, 242};
            return w == 8 && unarmed ? 526 : ByWield(rows, w, animation);
        }
        case 10300:
        case 10301: {
            const bool first = animation == 10300;
            // The class range keeps w - 2 inside the three columns. With a glowblade, class 3 and
            // id 10301 read glow[1][1], which is 151; any other class goes on to the tests below.
            if (m_bGlowbladeWielded && w >= 2 && w <= 4) {
                static constexpr uint16_t glow[2][3] = {{109, 150, 191}, {110, 151, 192}};
                return glow[first ? 0 : 1][w - 2];
            }
            if (w == 8 && unarmed) {
                return first ? 492 : 493;
            }
            return 455;
        }
        case 10429: {
            static constexpr WieldRows rows = {0, 0, 389, 390, 391, 0, 0, 0, 0, 0};
            return ByWield(rows, w, animation);
        }
        case 10002:
        case 10003:
            if (sword7or9) {
                return 340;
            }
            // Powered weapons change the row only for classes 2 to 4, so class 3 gives rows[1],
            // which is 341.
            if (powered && w >= 2 && w <= 4) {
                static constexpr uint16_t rows[3] = {338, 341, 339};
                return rows[w - 2];
            }
            // Row 0 is a real answer here, unlike a zero in a WieldRows table, which means that
            // the id is kept.
            return 0;
        case 10004:
            // Tested before the weapons, so the flag wins whatever is wielded.
            if (m_bRunLooksAwful) {
                return 0;
            }
            if (sword7or9) {
                return 342;
            }
            if (powered && w >= 2 && w <= 4) {
                static constexpr uint16_t rows[3] = {345, 343, 3};
                return rows[w - 2];
            }
            return 2;
        case 10094:
            return m_bRunLooksAwful ? 1 : 4;
        default:
            return animation;
    }
}
