#pragma once
// The supplementary string tables: plain-text files beside the game data
// that supply texts the talk table lacks, one block of lines per language
// (0 English, 1 French, 2 Italian, 3 German, 4 Spanish). Line k of block L
// is entry L x (strings per language) + k. Two tables live for the whole
// process, each read at its first use: "override/custom.txt" (11 strings a
// language) and "override/gamepad.txt" (8). Game thread only.
#include <cstddef>

#include "CQelArrayList.h"
#include "CQelString.h"

// The lines of one file in file order.
class OrvekLocalizedStringsImpl {
public:
    // Bytes a line is read with: a longer line becomes several entries.
    static constexpr int kLineBuffer = 512;

    // Reads the file; one that cannot be opened leaves the table empty.
    OrvekLocalizedStringsImpl(const char* path, bool convert);
    OrvekLocalizedStringsImpl() = default;
    // Appends the lines of a file's bytes, as the constructor does.
    void ReadBytes(const char* data, size_t size, bool convert);
    int GetCount() const { return m_lStrings.m_nCount; }
    // The entry's text; null past the end.
    const char* GetEntry(int index) const;

private:
    void AddLine(const char* line, size_t length, bool convert);

    CQelArrayList<CQelString> m_lStrings;
};

class OrvekLocalizedStrings {
public:
    OrvekLocalizedStrings(const char* path, bool convert);
    ~OrvekLocalizedStrings();
    OrvekLocalizedStrings(const OrvekLocalizedStrings&) = delete;
    OrvekLocalizedStrings& operator=(const OrvekLocalizedStrings&) = delete;

    // The entry index + stringsPerLanguage x the game's language; "" when
    // the file lacks it.
    const char* GetString(int index, int stringsPerLanguage) const;
    const char* GetString(int index, int stringsPerLanguage, int language) const;
    OrvekLocalizedStringsImpl* GetImpl() const { return m_pImpl; }

private:
    OrvekLocalizedStringsImpl* m_pImpl;
};

// The language block of a localisation folder name: "rench" 1, "talian" 2,
// "erman" 3, "panish" 4, anything else (null too) 0.
int OrvekLanguageFromFolder(const char* folder);
// The block of the game's language (the application shell's folder name).
int OrvekCurrentLanguage();

// The strings of the two files; never null (empty when missing).
const char* GetLocalizedCustomString(int index);
const char* GetLocalizedGamepadString(int index);
