#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CQVGuiPanel.h"

// The legal screen the intro shows after the logo movies: an image that
// fades in, stays for the display time and fades out when the image is set
// to the empty name. Its drawing and fades come with the front-end screens;
// until then it only counts the images it was given.
class CQVGuiLegalScreen : public CQVGuiPanel {
public:
    CQVGuiLegalScreen(CQVGuiManager* manager, uint32_t displayMs) : CQVGuiPanel(manager), m_nDisplayMs(displayMs) {}

    void SetImage(const CQelString& name) {
        if (name.CStr()[0] != '\0')
            ++s_nImagesShown;
        m_sImage = name;
    }
    const CQelString& GetImage() const { return m_sImage; }
    uint32_t GetDisplayTime() const { return m_nDisplayMs; }

    // Images shown by every legal screen of the run.
    static inline int s_nImagesShown = 0;

private:
    uint32_t m_nDisplayMs;
    CQelString m_sImage;
};
