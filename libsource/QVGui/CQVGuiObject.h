#pragma once
// The root of the GUI's panels and controls, and the rectangle they share.
#include <cstdint>

class CResGFF;
struct CResStruct;
class CQVGuiControl;
class CQVGuiListBox;
class CQVGuiPanel;
class COzmGUIImage;
class CResRef;

// A picture a control or panel draws besides its borders and texts (an
// item's or an ability's icon, a map): the name it asks for and the image
// that draws it, null until first drawn.
struct CQVGuiPicture {
    const CResRef* name = nullptr;
    COzmGUIImage* image = nullptr;
};

// A rectangle in pixels: left, top, width, height (y grows downwards).
class CQVGuiExtent {
public:
    CQVGuiExtent() = default;
    CQVGuiExtent(int left, int top, int width, int height)
        : m_nLeft(left), m_nTop(top), m_nWidth(width), m_nHeight(height) {}

    // Reads the "EXTENT" struct of parent; 0, with the extent unchanged,
    // when there is none.
    int Load(CResGFF* gff, CResStruct& parent);
    // The overlap of a and b; its width or height may be negative.
    static CQVGuiExtent Intersection(const CQVGuiExtent& a, const CQVGuiExtent& b);
    // The smallest rectangle holding both.
    static CQVGuiExtent Union(const CQVGuiExtent& a, const CQVGuiExtent& b);
    // Both edges count as inside.
    bool Contains(int x, int y) const {
        return x >= m_nLeft && int64_t{x} <= int64_t{m_nLeft} + m_nWidth && y >= m_nTop &&
               int64_t{y} <= int64_t{m_nTop} + m_nHeight;
    }
    bool operator==(const CQVGuiExtent& o) const {
        return m_nLeft == o.m_nLeft && m_nTop == o.m_nTop && m_nWidth == o.m_nWidth && m_nHeight == o.m_nHeight;
    }

    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
};

class CQVGuiObject {
public:
    CQVGuiObject() = default;
    virtual ~CQVGuiObject() = default;
    CQVGuiObject(const CQVGuiObject&) = delete;
    CQVGuiObject& operator=(const CQVGuiObject&) = delete;

    virtual void SetExtent(const CQVGuiExtent& extent) { m_cExtent = extent; }
    virtual void SetActiveControl(CQVGuiControl*, int) {}
    virtual void HandleMouseOver(int) {}
    // Non-zero when the movement was used.
    virtual int HandleMouseCapturedMovement(int, int) { return 0; }
    virtual void HandleLoseMouseFocus() {}
    virtual void HandleLMouseDown() {}
    virtual void HandleLMouseUp() {}
    virtual void HandleRMouseDown() {}
    virtual void HandleRMouseUp() {}
    virtual CQVGuiPanel* AsQVGuiPanel() { return nullptr; }
    virtual CQVGuiListBox* AsQVGuiListBox() { return nullptr; }
    virtual CQVGuiControl* AsQVGuiControl() { return nullptr; }
    // The pictures drawn besides the borders and texts, at most max of them
    // into out; the count given.
    virtual int GetPictures(CQVGuiPicture* /*out*/, int /*max*/) { return 0; }

    const CQVGuiExtent& GetExtent() const { return m_cExtent; }

protected:
    CQVGuiExtent m_cExtent;
};
