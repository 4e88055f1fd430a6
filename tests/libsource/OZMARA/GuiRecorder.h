/*
 * Turns the calls of 2D GUI drawing into strings that a test can compare. GuiTest::SetUp copies
 * the GL tables and screen state, fixes a 640 x 480 screen and calls Install, whose recorders
 * format their arguments with Num and CapName and append to Lines(). That shared log is read back
 * through Since, Count and Only. Font text lives in Texts() and reaches the code under test
 * through OzmGetResource. TearDown flushes the GUI, then puts the copies back, so a derived test
 * that overrides either method has to call it.
 */
#pragma once
// The 2D GUI layer over the texture cache's fakes, with every GL call the
// layer makes written as one text line ("Viewport 10 410 100 50",
// "Color 255 0 0 127", "Vertex 0.1 0.5 0" ...). Fonts are served as
// texture parameter text by name; the fixed test font "testfont" has 25
// pixel glyphs on a 16 x 16 grid with 6.25 pixels of spacing to the right
// and below, so a letter advances 31 whole pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BackEndFixture.h"
#include "COzmGUIDraw.h"
#include "COzmGUIImage.h"
#include "COzmGUIString.h"
#include "GLRender.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLGui.h"
#include "OzmGlobals.h"
#include "OzmResource.h"
#include "TextureCacheFixture.h"

#include <GL/gl.h>

namespace guitest {

// A function rather than a member, because the recorders are lambdas without captures and can only
// reach state of static storage. SetUp empties it for each test.
inline std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

inline std::map<std::string, std::string>& Texts() {
    static std::map<std::string, std::string> texts;
    return texts;
}

// Six significant digits keep float noise out of the compared text. Values under 5e-7 in size
// become 0.0, so -1e-9 gives "0", and a negative zero does not print as "-0".
inline std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", std::fabs(v) < 5e-7 ? 0.0 : v);
    return text;
}

inline void Add(std::string line) {
    Lines().push_back(std::move(line));
}

// Serves capabilities, primitive modes and matrix modes alike, as the values listed do not
// collide. A value without a case is written as its decimal number, so GL_TRIANGLES comes out as
// "4".
inline std::string CapName(unsigned cap) {
    switch (cap) {
    case GL_LIGHTING:
        return "LIGHTING";
    case GL_DEPTH_TEST:
        return "DEPTH_TEST";
    case GL_BLEND:
        return "BLEND";
    case GL_TEXTURE_2D:
        return "TEXTURE_2D";
    case 0x806F:
        return "TEXTURE_3D";
    case GL_QUADS:
        return "QUADS";
    case GL_LINE_LOOP:
        return "LINE_LOOP";
    case GL_PROJECTION:
        return "PROJECTION";
    case GL_MODELVIEW:
        return "MODELVIEW";
    default:
        return Num(cap);
    }
}

// The parameter text of a font of glyphs cell x cell pixels wide at
// glyph scale 1 on a 16 x 16 grid, with chars entries.
inline std::string FontText(int chars = 256) {
    // A glyph cell is a sixteenth of texturewidth 4, so 0.25 wide, the same as fontheight.
    std::string text = "numchars " + std::to_string(chars) +
                       "\nfontheight 0.25\nbaselineheight 0.2\ntexturewidth 4\nspacingR 0.0625\nspacingB 0.0625\n";
    std::string ul = "upperleftcoords " + std::to_string(chars) + "\n";
    std::string lr = "lowerrightcoords " + std::to_string(chars) + "\n";
    for (int c = 0; c < chars; ++c) {
        // The column is c % 16 and the row c / 16 in whole numbers, with v running down from 1 at
        // the top. Character 17 sits in column 1, row 1: upper left 0.0625 0.9375, lower right
        // 0.125 0.875. More than 256 entries would run below v = 0.
        const double u = (c % 16) / 16.0, v = 1.0 - (c / 16) / 16.0;
        ul += Num(u) + " " + Num(v) + " 0\n";
        lr += Num(u + 0.0625) + " " + Num(v - 0.0625) + " 0\n";
    }
    return text + ul + lr;
}

class GuiTest : public qeltest::TextureCacheTest {
protected:
    void SetUp() override {
        // The base goes first: it saves g_OzmGl and installs the texture entries, some of which
        // Install then replaces.
        TextureCacheTest::SetUp();
        ResetBackEnd();
        Lines().clear();
        Texts().clear();
        // These copies have to be taken before Install overwrites the tables, or TearDown would
        // restore the recorders.
        m_data = g_OzmGlData;
        m_backEnd = g_OzmGlBackEnd;
        m_gui = g_OzmGlGui;
        m_assets = g_OzmGlAssets;
        m_width = g_nScreenWidth;
        m_height = g_nScreenHeight;
        m_scale = s_currentResolutionTextScalar;
        g_nScreenWidth = 640;
        g_nScreenHeight = 480;
        GetResolutionTextScalar();
        OzmGetResource = [](char* name, char* extension, int* size) -> void* {
            // Only ".txi" requests for a name in Texts() succeed. The result points into the
            // stored string without a copy, which is why the release callback does nothing and why
            // an entry must not change while its text is in use.
            auto it = Texts().find(name);
            if (std::string(extension) != ".txi" || it == Texts().end())
                return nullptr;
            *size = static_cast<int>(it->second.size());
            return const_cast<char*>(it->second.data());
        };
        OzmReleaseResource = [](void*, int) {};
        Texts()["testfont"] = FontText();
        Install();
    }
    void TearDown() override {
        // Flushed while the recorders are still installed, so GL calls made here end in Lines()
        // and not in the restored tables. The static GUI state below outlives a test object and is
        // reset by hand.
        COzmGUIImage::FlushBuffer(1.0f);
        COzmGUIImage::cm_nGUITID = 0;
        COzmGUIImage::cm_pMaterial = nullptr;
        COzmGUIImage::cm_bIsVTC = false;
        COzmGUIImage::cm_fAlpha = 1.0f;
        COzmGUIDraw::cm_nCurrentViewport = -1;
        OzmSetControllerQueries(nullptr, nullptr);
        g_bTextureRefsGotRefreshed = false;
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        g_OzmGlData = m_data;
        g_OzmGlBackEnd = m_backEnd;
        g_OzmGlGui = m_gui;
        g_OzmGlAssets = m_assets;
        g_nScreenWidth = m_width;
        g_nScreenHeight = m_height;
        s_currentResolutionTextScalar = m_scale;
        // Releases the texture handles through the fake GL entries, then restores g_OzmGl as a
        // whole.
        TextureCacheTest::TearDown();
        ResetBackEnd();
    }

    static void Install() {
        // Entries of g_OzmGl are replaced one by one, so GenTextures and DeleteTextures of the
        // texture cache fixture keep working.
        g_OzmGl.Enable = [](unsigned cap) { Add("Enable " + CapName(cap)); };
        g_OzmGl.Disable = [](unsigned cap) { Add("Disable " + CapName(cap)); };
        // Factors are written as decimal numbers: GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA reads
        // "BlendFunc 770 771".
        g_OzmGl.BlendFunc = [](unsigned s, unsigned d) { Add("BlendFunc " + Num(s) + " " + Num(d)); };
        g_OzmGl.Viewport = [](int x, int y, int w, int h) {
            Add("Viewport " + Num(x) + " " + Num(y) + " " + Num(w) + " " + Num(h));
        };
        g_OzmGl.Clear = [](unsigned mask) { Add("Clear " + Num(mask)); };
        g_OzmGl.Begin = [](unsigned mode) { Add("Begin " + CapName(mode)); };
        g_OzmGl.End = [] { Add("End"); };
        g_OzmGl.Color4f = [](float r, float g, float b, float a) {
            Add("Color4f " + Num(r) + " " + Num(g) + " " + Num(b) + " " + Num(a));
        };
        // Replaces the recorder of the base, so binds in these tests appear in Lines() and not in
        // Record().binds. The target is dropped.
        g_OzmGl.BindTexture = [](unsigned, unsigned name) { Add("Bind " + Num(name)); };
        OzmGlDataApi& d = g_OzmGlData;
        // Clears the table first, so entries without a recorder are at their defaults and not left
        // from earlier code.
        d = OzmGlDataApi{};
        d.Color4ubv = [](const unsigned char* c) {
            Add("Color " + Num(c[0]) + " " + Num(c[1]) + " " + Num(c[2]) + " " + Num(c[3]));
        };
        d.TexCoord2f = [](float s, float t) { Add("TexCoord " + Num(s) + " " + Num(t)); };
        d.Vertex3fv = [](const float* v) { Add("Vertex " + Num(v[0]) + " " + Num(v[1]) + " " + Num(v[2])); };
        d.PushMatrix = [] { Add("PushMatrix"); };
        d.PopMatrix = [] { Add("PopMatrix"); };
        OzmGlBackEndApi& b = g_OzmGlBackEnd;
        b = OzmGlBackEndApi{};
        // Answers the viewport query with the screen size SetUp chose. For other names the
        // caller's values stay untouched.
        b.GetIntegerv = [](unsigned name, int* values) {
            if (name == GL_VIEWPORT) {
                values[0] = 0, values[1] = 0, values[2] = 640, values[3] = 480;
            }
        };
        b.MatrixMode = [](unsigned mode) { Add("MatrixMode " + CapName(mode)); };
        b.LoadIdentity = [] { Add("LoadIdentity"); };
        b.Translatef = [](float x, float y, float z) { Add("Translate " + Num(x) + " " + Num(y) + " " + Num(z)); };
        b.Rotatef = [](float a, float x, float y, float z) {
            Add("Rotate " + Num(a) + " " + Num(x) + " " + Num(y) + " " + Num(z));
        };
        g_OzmGlGui.Ortho = [](double l, double r, double bo, double t, double n, double f) {
            Add("Ortho " + Num(l) + " " + Num(r) + " " + Num(bo) + " " + Num(t) + " " + Num(n) + " " + Num(f));
        };
        // No recorder is set here, so calls through this table leave no line in the log.
        g_OzmGlAssets = OzmGlAssetsApi{};
    }

    // The recorded lines from the first that starts with prefix (all when
    // empty), and the count of lines starting with prefix.
    static std::vector<std::string> Since(size_t from) {
        // The argument is an index into Lines(), usually its size noted before a call, and must
        // not exceed the current size.
        return std::vector<std::string>(Lines().begin() + static_cast<long>(from), Lines().end());
    }
    // Matches by plain text, so "Color" also counts "Color4f" lines, while "Color " with the space
    // does not. An empty prefix counts the whole log.
    static int Count(const std::string& prefix) {
        int n = 0;
        for (const std::string& line : Lines())
            n += line.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    // Same matching as Count, with the lines kept in the order they were recorded.
    static std::vector<std::string> Only(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : Lines())
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }

    // Opens the layer over a 640 x 480 view and forgets its calls.
    static void OpenLayer() {
        OzmGUIStartLayer();
        Lines().clear();
    }

    // What SetUp found, for TearDown to put back. g_OzmGl is missing here because the base class
    // keeps it in m_gl.
    OzmGlDataApi m_data{};
    OzmGlBackEndApi m_backEnd{};
    OzmGlGuiApi m_gui{};
    OzmGlAssetsApi m_assets{};
    unsigned m_width = 0, m_height = 0;
    float m_scale = 1.0f;
};

}  // namespace guitest
