#pragma once
// The font registry: fonts by index, each holding a reference to its font
// texture. Game thread only.
#include "List.h"
#include "SafePointer.h"

class COzmTexture;

class COzmFont {
public:
    // Joins the registry at its end with a reference to the named texture.
    explicit COzmFont(char* textureName);
    // Releases the texture and leaves the registry; the fonts after it
    // move down one place.
    ~COzmFont();
    COzmFont(const COzmFont&) = delete;
    COzmFont& operator=(const COzmFont&) = delete;

    int m_nIndex;
    SafePointer<COzmTexture> m_pTexture;

    static List<COzmFont*> s_LoadedFontList;
};

// Deletes every registered font, last first.
void OzmDeleteAllFonts();
