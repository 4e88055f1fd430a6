#include <cstring>

#include "COzmTextureBasic.h"
#include "OzmGLExt.h"
#include "OzmResource.h"
#include "TextureController.h"

namespace {

char* SkipBlanks(char* line) {
    while (*line == ' ' || *line == '\t')
        ++line;
    return line;
}

}  // namespace

void COzmTextureBasic::Init(char* name) {
    if (m_bTxiLoaded) {
        // The kept copy, one line (up to and with its line feed) at a time;
        // a line longer than the buffer is cut.
        constexpr int kLineBytes = 8192;
        char line[kLineBytes];
        int at = 0;
        while (m_pTxiData != nullptr && at < m_nTxiSize) {
            int end = at;
            while (end < m_nTxiSize && m_pTxiData[end] != '\n')
                ++end;
            if (end < m_nTxiSize)
                ++end;
            const int length = end - at < kLineBytes - 1 ? end - at : kLineBytes - 1;
            std::memcpy(line, m_pTxiData + at, static_cast<size_t>(length));
            line[length] = '\0';
            ParseField(SkipBlanks(line));
            at = end;
        }
    } else {
        if (m_pFontInfo == nullptr)
            m_pFontInfo = new COzmFontInfo;
        int size = 0;
        OpenResource* stream = OzmResGet(name, ".txi", &size, true);
        if (stream != nullptr) {
            const int length = size < 0 ? ~size : size;
            if (length != 0) {
                if (stream->m_pFile == nullptr && stream->m_pCursor != nullptr && stream->m_nRemaining > 0)
                    SetTxiData(const_cast<unsigned char*>(stream->m_pCursor),
                               length < stream->m_nRemaining ? length : stream->m_nRemaining);
                while (char* line = OzmResGetNextLine(stream))
                    ParseField(SkipBlanks(line));
            }
            OzmResFree(stream, size);
            if (m_pFontInfo != nullptr && m_pFontInfo->upperleftcoords.count == 0) {
                delete m_pFontInfo;
                m_pFontInfo = nullptr;
            }
        } else {
            delete m_pFontInfo;
            m_pFontInfo = nullptr;
        }
        m_bTxiLoaded = true;
    }
    if (!OzmCubeMapAvailable())
        m_bCube = false;
}

// The texture, font and controller keywords come with the parameter-text
// issue; until then a line reaches only the controller.
void COzmTextureBasic::ParseField(char* line) {
    if (line == nullptr)
        return;
    if (m_pController != nullptr)
        m_pController->ParseField(line);
    if (m_nDownSampleMin > 0)
        m_nDownSampleLevel = m_nDownSampleMin;
}
