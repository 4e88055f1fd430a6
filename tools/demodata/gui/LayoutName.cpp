// The name screen: the name's edit box under the titles, and the random,
// back and accept buttons, over the left column of character generation
// (its statistics on the right stay in view); and the name generator's letter tables for the
// player's race (human first names of each gender and last names).
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "DemoGuiScreens.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"
#include "LtrWriter.h"

namespace demodata {

std::string WriteNameLayout() {
    // Below the figure's view (which ends at 480), which stays in sight,
    // and left of the path panels under the statistics. The sub-title
    // says what a name may hold: the characters of the game's code page
    // (Western European letters, digits and signs, which the font draws;
    // typing leaves out what the code page lacks) and the 18 the edit box
    // takes.
    return qeltest::GuiLayoutBytes({20, 484, 390, 112}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        DemoButton(gff, controls, "END_BTN", 0, {264, 76, 116, 32}, "Accept");
        for (const auto& [tag, id, left, width, text] :
             {std::tuple{"MAIN_TITLE_LBL", 1, 10, 120, "Name"}, std::tuple{"SUB_TITLE_LBL", 2, 140, 240, "Up to 18, Western script"}}) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, tag, id, {left, 4, width, 24});
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", text);
        }
        DemoButton(gff, controls, "BTN_RANDOM", 3, {137, 76, 116, 32}, "Random");
        DemoButton(gff, controls, "BTN_BACK", 4, {10, 76, 116, 32}, "Back");
        CResStruct edit;
        qeltest::AddGuiControl(gff, controls, &edit, "NAME_BOX_EDIT", 5, {10, 34, 370, 36});
        qeltest::WriteGuiBorder(gff, edit, "BORDER", "", "", "uibit_fill_2bt", 2);
        qeltest::WriteGuiText(gff, edit, "fnt_d16x16", "");
        qeltest::WriteGuiMoveTo(gff, edit, -1, -1, -1, -1);
    });
}

namespace {

// The generator's 28 letters: a to z, the apostrophe and the hyphen.
constexpr size_t kLtrLetters = 28;

// Counts of the letter that follows each context, made cumulative runs.
void Cumulate(const std::vector<float>& counts, std::vector<float>& run) {
    run.assign(counts.size(), 0.0f);
    for (size_t at = 0; at < counts.size(); at += kLtrLetters) {
        float total = 0.0f;
        for (size_t i = 0; i < kLtrLetters; ++i)
            total += counts[at + i];
        float sum = 0.0f;
        for (size_t i = 0; i < kLtrLetters && total > 0.0f; ++i) {
            sum += counts[at + i];
            run[at + i] = sum / total;
        }
    }
}

// Whether the letter is a vowel ("y" both a vowel and a consonant).
bool Vowel(size_t letter) {
    return letter == 0 || letter == 4 || letter == 8 || letter == 14 || letter == 20 || letter == 24;
}

bool Consonant(size_t letter) {
    return letter < 26 && (!Vowel(letter) || letter == 24);
}

// A context of two letters no sample goes on from (in the middle, or to
// the last letter) takes what follows its second letter anywhere in that
// place (else any letter of that place), but for a letter that would make
// three consonants or three vowels in a row: a name the runs begin then
// goes on and ends.
void FillFromLastLetter(std::vector<float>& triples) {
    const size_t n = kLtrLetters;
    std::vector<float> byLast(n * n, 0.0f), any(n, 0.0f);
    for (size_t x = 0; x < n; ++x)
        for (size_t y = 0; y < n; ++y)
            for (size_t i = 0; i < n; ++i) {
                byLast[y * n + i] += triples[(x * n + y) * n + i];
                any[i] += triples[(x * n + y) * n + i];
            }
    for (size_t x = 0; x < n; ++x)
        for (size_t y = 0; y < n; ++y) {
            float* run = &triples[(x * n + y) * n];
            if (std::accumulate(run, run + n, 0.0f) > 0.0f)
                continue;
            // What follows the second letter, else any letter of the place.
            for (const float* from : {&byLast[y * n], any.data()}) {
                for (size_t i = 0; i < n; ++i) {
                    const bool three =
                        (Consonant(x) && Consonant(y) && Consonant(i)) || (Vowel(x) && Vowel(y) && Vowel(i));
                    run[i] = three ? 0.0f : from[i];
                }
                if (std::accumulate(run, run + n, 0.0f) > 0.0f)
                    break;
            }
        }
}

// The letter tables of the sample names (lower case, four letters or
// more): the start runs give a name's first three letters, the middle runs
// each letter after them but the last, the end runs the last, each after
// two letters as the samples have it, so that the names drawn sound like
// them.
qeltest::LtrTable LtrOfNames(const std::vector<const char*>& names) {
    const size_t n = kLtrLetters;
    std::vector<float> single(n, 0.0f), pairs(n * n, 0.0f), starts(n * n * n, 0.0f);
    std::vector<float> middles(n * n * n, 0.0f), ends(n * n * n, 0.0f);
    for (const char* name : names) {
        const std::string word(name);
        std::vector<size_t> l;
        for (char c : word)
            l.push_back(static_cast<size_t>(c - 'a'));
        const size_t last = l.size() - 1;
        single[l[0]] += 1.0f;
        pairs[l[0] * n + l[1]] += 1.0f;
        starts[(l[0] * n + l[1]) * n + l[2]] += 1.0f;
        for (size_t k = 3; k < last; ++k)
            middles[(l[k - 2] * n + l[k - 1]) * n + l[k]] += 1.0f;
        ends[(l[last - 2] * n + l[last - 1]) * n + l[last]] += 1.0f;
    }
    FillFromLastLetter(middles);
    FillFromLastLetter(ends);
    qeltest::LtrTable table = qeltest::MakeEvenLtr(static_cast<uint8_t>(n));
    // Only the start runs pick a name's first letters, only the end runs its
    // last; the tables' other runs are never read.
    Cumulate(single, table.single[0]);
    Cumulate(pairs, table.pairs[0]);
    Cumulate(starts, table.triples[0]);
    Cumulate(middles, table.triples[1]);
    Cumulate(ends, table.triples[2]);
    return table;
}

}  // namespace

std::vector<DemoModuleFile> NameGeneratorFiles() {
    // Names of the demo's own making, of open syllables, so that the names
    // drawn from them can be said.
    static const std::vector<const char*> kMale = {
        "talen", "soral", "kiran", "tomas", "ravel", "corin", "joran", "darel", "galen", "isran",
        "karel", "mosen", "neral", "perin", "rosan", "teren", "varen", "yaren", "zorel", "arlen",
        "belar", "davan", "edris", "falon", "haron", "lorin", "maro",  "seban", "toren", "vidor"};
    static const std::vector<const char*> kFemale = {
        "maren", "dalia", "orena",  "elena",  "nadia", "mira",   "selia", "brenna", "fenra",  "halia",
        "jessa", "lorna", "olina",  "quilla", "sabel", "ulana",  "wenda", "cerin",  "tamira", "liana",
        "rosa",  "vela",  "nerisa", "kalia",  "imara", "serena", "adela", "petra",  "lenora", "daria"};
    static const std::vector<const char*> kLast = {
        "varrow", "kestel", "daran",  "morrow", "halden",   "tallis", "brannor", "selmar",
        "corvan", "ostrel", "feldar", "marrek", "lindor",   "trevan", "hollis",  "garran",
        "pellan", "derrin", "vostel", "annar",  "bellamar", "toland", "rivers",  "ambel",
        "caldor", "norden", "sallow", "wendel", "harlan",   "merrin"};
    return {{"override/humanm.ltr", qeltest::WriteLtr(LtrOfNames(kMale))},
            {"override/humanf.ltr", qeltest::WriteLtr(LtrOfNames(kFemale))},
            {"override/humanl.ltr", qeltest::WriteLtr(LtrOfNames(kLast))}};
}

}  // namespace demodata
