/*
 * Keeps each font's index equal to its place in the list: the constructor takes the count before
 * adding itself, and the destructor renumbers later fonts before leaving.
 */
#include "COzmFont.h"

#include "COzmTexture.h"

List<COzmFont*> COzmFont::s_LoadedFontList;

COzmFont::COzmFont(char* textureName) : m_nIndex(s_LoadedFontList.count) {
    m_pTexture.Set(OzmTextureGetReference(textureName, nullptr));
    s_LoadedFontList.Add(this);
}

COzmFont::~COzmFont() {
    COzmTexture* texture = m_pTexture.Get();
    m_pTexture.Set(nullptr);
    OzmTextureRelease(texture);
    for (int i = m_nIndex + 1; i < s_LoadedFontList.count; ++i)
        --s_LoadedFontList[i]->m_nIndex;
    s_LoadedFontList.Remove(this);
}

void OzmDeleteAllFonts() {
    // Each delete shrinks the list through the destructor, which ends the loop; taking the last
    // font leaves none to renumber.
    while (COzmFont::s_LoadedFontList.count > 0)
        delete COzmFont::s_LoadedFontList[COzmFont::s_LoadedFontList.count - 1];
}
