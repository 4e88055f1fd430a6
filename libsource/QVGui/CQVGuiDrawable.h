#pragma once
// The visual parts of panels and controls: a border of corner, edge and fill
// textures, an image, a text and an editable text. Each draws inside the
// current GUI viewport through the 2D layer (CQVGuiLayer.h) and loads itself
// from a named sub-struct of a GUI layout. Border, image and text keep their
// settings in a parameter record linked back to the drawable, so a change
// through the record updates the renderer object at once. One shared pulse
// makes highlights throb. Game thread only.
#include <cstdint>

#include "CQVGuiObject.h"
#include "CQelArrayList.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

// The talk table's text for a reference; empty while no talk table is loaded.
CQelString GuiTalkText(uint32_t strRef);

class COzmCamera;
class COzmGUIImage;
class COzmGUIString;
class COzmObject;
class COzmScene;
class CQVGuiBorder;
class CQVGuiImage;
class CQVGuiText;

class CQVGuiDrawable {
public:
    CQVGuiDrawable() = default;
    virtual ~CQVGuiDrawable() = default;
    CQVGuiDrawable(const CQVGuiDrawable&) = delete;
    CQVGuiDrawable& operator=(const CQVGuiDrawable&) = delete;

    virtual void SetExtent(const CQVGuiExtent& extent) { m_cExtent = extent; }
    virtual int GetIdealHeight() { return m_cExtent.m_nHeight; }
    virtual void Draw(float dt) = 0;
    virtual void Load(CResGFF* gff, CResStruct& parent, const CQelString& label) = 0;
    const CQVGuiExtent& GetExtent() const { return m_cExtent; }

    // Advances the shared pulse: the alpha swings between 1.0 and 0.4,
    // 0.75 s each way, starting at 1.0 going down.
    static void UpdatePulsing(float dt);
    static constexpr float kPulsePeriod = 0.75f;
    static float m_fAlphaPulseTimer;
    static bool m_bAlphaPulsingUp;
    static float m_fPulsingAlpha;
    static const Vector NO_COLOURING;
    // The alpha a pulsing text is drawn with: the shared pulse narrowed to
    // kTextPulseFloor..1.0, so that a highlighted text throbs yet stays as
    // readable as a steady one (at 0.4 it would fade to about 2:1 against
    // its highlight; borders and images keep the whole swing).
    static constexpr float kTextPulseFloor = 0.85f;
    static float TextPulsingAlpha();

protected:
    CQVGuiExtent m_cExtent;
};

class CQVGuiBorderParams {
public:
    enum { kFillTile = 0, kFillCentre = 1, kFillStretch = 2, kFillStretchExtent = 3 };
    enum : uint8_t { kFillStyleMask = 0x03, kPulsing = 0x04, kPulseEdges = 0x08, kPulseFill = 0x10 };

    CQVGuiBorderParams() = default;
    CQVGuiBorderParams(const CQVGuiBorderParams&) = delete;
    // Copies every setting; the record keeps its own owner and reloads its
    // images.
    CQVGuiBorderParams& operator=(const CQVGuiBorderParams& other);

    // Links the record to border and reloads the three images.
    void SetBorder(CQVGuiBorder* border);
    // Stores the name when force is set or it differs, and remakes the
    // linked border's image (none for an empty name).
    void SetCornerImage(const CResRef& name, int force);
    void SetEdgeImage(const CResRef& name, int force);
    void SetFillImage(const CResRef& name, int force);
    void SetFillStyle(int style) { m_nFlags = static_cast<uint8_t>((m_nFlags & ~kFillStyleMask) | (style & 3)); }
    int GetFillStyle() const { return m_nFlags & kFillStyleMask; }
    void SetPulsingAlpha(int pulsing, int pulseEdges, int pulseFill);
    // The dimension; without one, the corner image's height when both the
    // corner and the edge image exist; else 0.
    int GetBorderDim() const;

    int32_t m_nDimension = 0;
    int32_t m_nInnerOffset = 0;
    int32_t m_nInnerOffsetY = 0;
    float m_fFillRotation = 0.0f;
    float m_fAlpha = 1.0f;
    Vector m_vColor{1.0f, 1.0f, 1.0f};
    uint8_t m_nFlags = 0;
    CResRef m_cCorner;
    CResRef m_cEdge;
    CResRef m_cFill;
    CQVGuiBorder* m_pOwner = nullptr;
};

class CQVGuiBorder : public CQVGuiDrawable {
public:
    CQVGuiBorder();
    ~CQVGuiBorder() override;

    void Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& params);
    // The area inside the border where a control's text lies.
    CQVGuiExtent GetInnerExtent() const;
    void Draw(float dt) override;
    void Load(CResGFF* gff, CResStruct& parent, const CQelString& label) override;

    CQVGuiBorderParams m_cParams;
    COzmGUIImage* m_pCorner = nullptr;
    COzmGUIImage* m_pEdge = nullptr;
    COzmGUIImage* m_pFill = nullptr;

private:
    // The corners, edges and fill (pulsing: with the shared pulse).
    void DrawParts(bool pulsing, uint8_t flags);
    void DrawFill(const CQVGuiExtent& area, float alpha);
};

class CQVGuiImageParams {
public:
    enum : uint16_t { kPulsing = 0x0001, kOwnSize = 0x0002 };

    CQVGuiImageParams() = default;
    CQVGuiImageParams(const CResRef& texture, int drawStyle, int flip, float rotation, int alignment, float alpha,
                      const Vector& colour);
    CQVGuiImageParams(const CQVGuiImageParams&) = delete;
    // Copies every setting; the record keeps its own owner.
    CQVGuiImageParams& operator=(const CQVGuiImageParams& other);

    void SetImage(const CResRef& name, int force);
    void SetAlignment(int alignment);
    void SetDrawStyle(int style);
    void SetFlip(int flip) { m_nFlags = static_cast<uint16_t>((m_nFlags & ~0x3C) | ((flip & 0x0F) << 2)); }
    void SetPulsing(int on) { m_nFlags = static_cast<uint16_t>(on ? m_nFlags | kPulsing : m_nFlags & ~kPulsing); }
    int GetAlignment() const { return (m_nFlags >> 6) & 0x3F; }
    int GetDrawStyle() const { return (m_nFlags & kOwnSize) != 0 ? 1 : 0; }
    int GetFlip() const { return (m_nFlags >> 2) & 0x0F; }
    void SetImageObject(CQVGuiImage* image);

    CResRef m_cTexture;
    float m_fRotation = 0.0f;
    float m_fAlpha = 1.0f;
    Vector m_vColor{1.0f, 1.0f, 1.0f};
    uint16_t m_nFlags = 18 << 6;
    CQVGuiImage* m_pOwner = nullptr;
};

class CQVGuiImage : public CQVGuiDrawable {
public:
    CQVGuiImage();
    ~CQVGuiImage() override;

    void Initialize(const CQVGuiExtent& extent, const CQVGuiImageParams& params);
    void SetExtent(const CQVGuiExtent& extent) override;
    // The texture's width and height; 0 and 0 without one.
    void GetImageExtent(int* width, int* height) const;
    void Draw(float dt) override;
    void Load(CResGFF* gff, CResStruct& parent, const CQelString& label) override;
    // Places the draw rectangle in the extent by draw style and alignment.
    void UpdateDrawRect();

    CQVGuiExtent m_cDrawRect;
    COzmGUIImage* m_pImage = nullptr;
    CQVGuiImageParams m_cParams;
};

class CQVGuiTextParams {
public:
    static constexpr uint32_t kNoStrRef = 0xFFFFFFFF;
    // A base font name of up to 16 characters, the size letter and the
    // terminator.
    static constexpr int kFontBuffer = 18;
    enum : uint8_t { kAlignmentMask = 0x3F, kPulsing = 0x40 };

    CQVGuiTextParams();
    CQVGuiTextParams(const CQelString& text, const CResRef& font, const Vector& colour, int alignment, float alpha);
    CQVGuiTextParams(const CQVGuiTextParams&) = delete;
    // Copies every setting; the record keeps its own owner.
    CQVGuiTextParams& operator=(const CQVGuiTextParams& other);

    // Literal text; the string reference becomes none.
    void SetText(const CQelString& text);
    // Unless it is none, the text becomes the talk table's text for it.
    void SetStrRef(uint32_t strRef);
    void SetAlignment(int alignment);
    // Loads the font into the renderer string when the name is valid.
    void SetFont(const CResRef& font);
    // The base name (cut to 16 characters); the font in use follows it.
    void SetBaseFont(const CResRef& font);
    // Selects the font for the current resolution again.
    void ReSetFont();
    void SetColor(const Vector& colour);
    void SetDefaultColor(const Vector& colour);
    void RestoreDefaultColor() { SetColor(m_vDefaultColor); }
    void SetPulsing(int on) { m_nFlags = static_cast<uint8_t>(on ? m_nFlags | kPulsing : m_nFlags & ~kPulsing); }
    int GetAlignment() const { return m_nFlags & kAlignmentMask; }
    const char* GetBaseFont() const { return m_szBaseFont; }
    void SetTextObject(CQVGuiText* text);

    CQelString m_sText;
    uint32_t m_nStrRef = kNoStrRef;
    CResRef m_cFont;
    Vector m_vColor{1.0f, 1.0f, 1.0f};
    float m_fAlpha = 1.0f;
    Vector m_vDefaultColor{1.0f, 1.0f, 1.0f};
    uint8_t m_nFlags = 9;
    char m_szBaseFont[kFontBuffer] = {};
    CQVGuiText* m_pOwner = nullptr;

private:
    // The base font with the size letter, when it differs from the font in use.
    void SetFontRename();
    void Rewrap();
};

class CQVGuiText : public CQVGuiDrawable {
public:
    CQVGuiText();
    ~CQVGuiText() override;

    void Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& params, float alpha);
    void SetExtent(const CQVGuiExtent& extent) override;
    // The heights below stop at kMostIdealHeight, far past any screen, so
    // that the controls laying a text out may add borders and rows to them.
    static constexpr int kMostIdealHeight = 1 << 20;
    int GetIdealHeight() override;
    int GetFontHeight();
    // The smallest width, in steps of 10, that keeps the text to as many
    // lines as at the ideal-width base, plus 10; and that height.
    void GetIdealWidthAndHeight(int* width, int* height);
    void Draw(float dt) override;
    void Load(CResGFF* gff, CResStruct& parent, const CQelString& label) override;
    // Makes the renderer string anew from the record.
    void RemakeString(float alpha);

    COzmGUIString* m_pString = nullptr;
    CQVGuiTextParams m_cParams;
    int32_t m_nIdealWidthBase = 400;
};

class CQVGuiEditText : public CQVGuiText {
public:
    void SetText(const CQelString& value);
    void AddNewChar(const char* chars);
    void RemoveLastChar();
    void SetCaretVisible(int visible);
    const CQelString& GetValue() const { return m_sValue; }

    int16_t m_nMaxLength = -1;
    int m_bCaretVisible = 0;
    CQelString m_sValue;

private:
    void ShowValue();
};

// A small 3D scene drawn into a viewport of its own: an owned renderer
// scene ("scene"), camera ("camera") and models.
class CQVGuiScene : public CQVGuiDrawable {
public:
    CQVGuiScene();
    ~CQVGuiScene() override;

    // A model made from the model name and added with attaching; null when
    // it cannot be made.
    COzmObject* AddModel(const CQelString& name, int index);
    // Takes the object: inserted at index (appended outside the models),
    // attached to the scene with attach; 0 for a null object.
    int AddModel(COzmObject* object, int index, int attach);
    // Takes the model out (deleting it with destroy); nothing outside.
    void RemoveModel(int index, int destroy);
    COzmObject* GetModel(int index) const {
        return index >= 0 && index < m_lstModels.m_nCount ? m_lstModels[index] : nullptr;
    }
    int GetModelCount() const { return m_lstModels.m_nCount; }
    void Draw(float dt) override;
    // Scenes are set up in code.
    void Load(CResGFF*, CResStruct&, const CQelString&) override {}

    COzmScene* m_pScene = nullptr;
    COzmCamera* m_pCamera = nullptr;
    CQelArrayList<COzmObject*> m_lstModels;
    Vector m_vClearColor{-1.0f, -1.0f, -1.0f};
};
