#pragma once
// A recording 2D layer for the GUI's tests and benchmarks: while one
// exists, the GUI draws into it instead of the renderer. Each viewport,
// image quad and string drawn becomes one text line:
//   "Viewport x y w h fill r g b alpha a" (and "Close" when it closes),
//   "Image tex x y w h flip f rot r colour r g b alpha a" (drawn at once),
//   "Quad tex ..." (buffered, same fields), "Flush",
//   "String 'text' font f rect x y w h align a alpha a".
// Textures have the sizes given with SetTexture (0 x 0 otherwise). Strings
// measure with a fixed font: 8 pixels a character, 16 pixels a line,
// wrapped at spaces. With recording off only the counts go up, and
// nothing is allocated while drawing.
#include <map>
#include <string>
#include <vector>

#include "CQVGuiLayer.h"

namespace qeltest {

class GuiRecordingLayer {
public:
    static constexpr int kGlyphWidth = 8;
    static constexpr int kLineHeight = 16;

    GuiRecordingLayer();
    ~GuiRecordingLayer();
    GuiRecordingLayer(const GuiRecordingLayer&) = delete;
    GuiRecordingLayer& operator=(const GuiRecordingLayer&) = delete;

    void SetTexture(const std::string& name, int width, int height) { m_textures[name] = {width, height}; }
    std::vector<std::string>& Lines() { return m_lines; }
    // The lines that start with prefix.
    std::vector<std::string> Only(const std::string& prefix) const;
    void Clear() { m_lines.clear(); }

    bool m_bRecord = true;
    long m_nViewports = 0;
    long m_nQuads = 0;
    long m_nStrings = 0;
    // Viewports refused: off screen, empty, or outside the layer.
    long m_nRefused = 0;
    int m_nScreenWidth = 800;
    int m_nScreenHeight = 600;
    // Metrics every string of the layer answers instead of its own, as an
    // outside font's can be: the font's pixel height and, when not -1, the
    // ideal height of any text.
    int m_nFontPixelHeight = kLineHeight;
    int m_nIdealPixelHeight = -1;

    static GuiRecordingLayer* Current();
    void Add(std::string line);
    std::pair<int, int> TextureSize(const std::string& name) const;
    int m_nDepth = -1;

private:
    std::map<std::string, std::pair<int, int>> m_textures;
    std::vector<std::string> m_lines;
};

}  // namespace qeltest
