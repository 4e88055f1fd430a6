#pragma once
// GUI text strings: a text with a bitmap font, a colour, a bounding
// rectangle, an alignment and a cursor index. A string wraps itself into
// lines (without GL) and draws its glyphs as textured quads in the 2D
// layer. Fonts are textures with font metrics; at higher screen widths
// the string draws with double- or triple-size alternates of its font,
// and with the button-icon variants when the controller shows them. Game
// thread only.
#include "COzmGUIDraw.h"
#include "List.h"
#include "SafePointer.h"
#include "Vector.h"

class COzmTexture;
struct COzmFontInfo;

class COzmGUIString : public COzmGUIDraw {
public:
    static constexpr unsigned char kAlignLeft = 1, kAlignCentre = 2, kAlignRight = 4;
    static constexpr unsigned char kAlignTop = 8, kAlignMiddle = 16, kAlignBottom = 32;
    static constexpr int kMaxLines = 100;

    void Draw() override = 0;
    virtual Vector GetColor() = 0;
    virtual void SetColor(Vector const& colour) = 0;
    virtual short GetStringSize() = 0;
    virtual void SetStringSize(short size) = 0;
    virtual void SetString(char* text) = 0;
    virtual void SetAlignment(unsigned char alignment) = 0;
    virtual unsigned char GetAlignment() = 0;
    virtual void SetAlignmentVertical(unsigned char alignment) = 0;
    virtual unsigned char GetAlignmentVertical() = 0;
    virtual void SetAlignmentHorizontal(unsigned char alignment) = 0;
    virtual unsigned char GetAlignmentHorizontal() = 0;
    virtual void SetCursorIndex(short index) = 0;
    virtual short GetCursorIndex() = 0;
    virtual void DisableCursor() = 0;
    virtual char* GetFontTexture() = 0;
    virtual void SetFontTexture(char* name) = 0;
    virtual int GetFontPixelHeight() = 0;
    virtual void WrapStrings(int width) = 0;
    virtual int GetIdealPixelHeight(int width) = 0;
    virtual int GetNumLines() = 0;
    virtual void GetPositionBoundingRect(int& x, int& y) = 0;
    virtual void SetPositionBoundingRect(int x, int y) = 0;
    virtual void GetPositionBoundingRect(float& x, float& y) = 0;
    virtual void SetPositionBoundingRect(float x, float y) = 0;
    virtual void GetSizeBoundingRect(int& w, int& h) = 0;
    virtual void SetSizeBoundingRect(int w, int h) = 0;
    virtual void GetSizeBoundingRect(float& w, float& h) = 0;
    virtual void SetSizeBoundingRect(float w, float h) = 0;
    virtual void DrawBoundingRect(Vector colour, float alpha) = 0;
    virtual void Draw(float alpha) = 0;
};

class COzmGUIStringInternal : public COzmGUIString {
public:
    COzmGUIStringInternal(char* text, char* font, Vector const& colour, float size);
    ~COzmGUIStringInternal() override;
    COzmGUIStringInternal(const COzmGUIStringInternal&) = delete;
    COzmGUIStringInternal& operator=(const COzmGUIStringInternal&) = delete;

    void Draw() override;
    Vector GetColor() override { return m_vColor; }
    void SetColor(Vector const& colour) override { m_vColor = colour; }
    short GetStringSize() override;
    // A negative size is refused.
    void SetStringSize(short size) override;
    void SetString(char* text) override;
    void SetAlignment(unsigned char alignment) override { m_nAlignment = alignment; }
    unsigned char GetAlignment() override { return m_nAlignment; }
    void SetAlignmentVertical(unsigned char alignment) override;
    unsigned char GetAlignmentVertical() override { return m_nAlignment & 0x38; }
    void SetAlignmentHorizontal(unsigned char alignment) override;
    unsigned char GetAlignmentHorizontal() override { return m_nAlignment & 7; }
    void SetCursorIndex(short index) override { m_nCursorIndex = index; }
    short GetCursorIndex() override { return m_nCursorIndex; }
    void DisableCursor() override { m_nCursorIndex = -1; }
    char* GetFontTexture() override;
    void SetFontTexture(char* name) override;
    int GetFontPixelHeight() override;
    // Breaks the text into lines no wider than width pixels (-1: the
    // rectangle's width).
    void WrapStrings(int width) override;
    int GetIdealPixelHeight(int width) override;
    int GetNumLines() override { return m_lLineLengths.count; }
    void GetPositionBoundingRect(int& x, int& y) override;
    void SetPositionBoundingRect(int x, int y) override;
    void GetPositionBoundingRect(float& x, float& y) override;
    void SetPositionBoundingRect(float x, float y) override;
    void GetSizeBoundingRect(int& w, int& h) override;
    void SetSizeBoundingRect(int w, int h) override;
    void GetSizeBoundingRect(float& w, float& h) override;
    void SetSizeBoundingRect(float w, float h) override;
    void DrawBoundingRect(Vector colour, float alpha) override;
    void Draw(float alpha) override;

    // The base font's metrics, or null.
    COzmFontInfo* FontInfo();
    // The texture the next Draw binds (alternates and button icons
    // applied), or null without a font.
    COzmTexture* ChooseFont();

    int m_nX = 0, m_nY = 0;
    int m_nWidth = 0, m_nHeight = 0;
    char* m_pText = nullptr;
    SafePointer<COzmTexture> m_pFont;
    SafePointer<COzmTexture> m_pFontDouble;
    SafePointer<COzmTexture> m_pFontTriple;
    SafePointer<COzmTexture> m_pButtonFont;
    SafePointer<COzmTexture> m_pButtonFontDouble;
    SafePointer<COzmTexture> m_pButtonFontTriple;
    Vector m_vColor;
    List<int> m_lLineWidths;
    List<int> m_lLineLengths;
    float m_fGlyphScale = 1.0f;
    short m_nCursorIndex = -1;
    unsigned char m_nAlignment = kAlignLeft | kAlignTop;
    float m_fTextScale = 1.0f;

private:
    void LoadFonts(char* name);
    void ReleaseFonts();
    void FollowTextScale();
    // Bytes the text buffer holds, with its terminator.
    int m_nCapacity = 0;
};

// A new string with a copy of text, the font (and its alternates), the
// colour, and glyphs at size times the current text scale.
COzmGUIString* NewCOzmGUIString(char* text, char* font, Vector const& colour, float size);

// The client's controller queries, installed at its service start: a game
// pad is in use, and the pad shows PlayStation-style button icons. Unset,
// both answer false.
typedef bool (*OzmControllerQuery)();
void OzmSetControllerQueries(OzmControllerQuery joystickConnected, OzmControllerQuery psButtonIcons);
extern OzmControllerQuery g_pfnOzmJoystickConnected;
extern OzmControllerQuery g_pfnOzmPsButtonIcons;
bool OzmIsJoystickConnected();
bool OzmIsPsButtonIcons();
