#include "CQVGuiPanel.h"

#include <algorithm>
#include <cstring>

#include "CQVGuiControl.h"
#include "CQVGuiLabel.h"
#include "CQVGuiLayer.h"
#include "CQVGuiManager.h"
#include "CResGFF.h"
#include "OzmGlobals.h"

int g_scaleMipc = 0;

namespace {

constexpr uint16_t kGuiResType = 2047;

int ToInt(double v) {
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// One horizontal coordinate corrected for the window's aspect ratio.
double MipcEdge(double x, double y, double w, double h, double k) {
    const double ratio = x / w;
    if (g_scaleMipc == 4 || (g_scaleMipc == 1 && y >= h / 2 && ratio >= 0.4375 && ratio <= 0.5625))
        return (x - w / 2) * k + w / 2;
    if (x < w / 2 || g_scaleMipc == 2)
        return x * k;
    return w - (w - x) * k;
}

}  // namespace

CQVGuiPanel::CQVGuiPanel(CQVGuiManager* manager) : m_pManager(manager) {}

CQVGuiPanel::~CQVGuiPanel() {
    CloseLayout();
    if (m_pManager == nullptr)
        return;
    // The screen's controls are gone by now: the manager forgets them
    // before the panel leaves its lists, so nothing reaches them.
    for (int i = 0; i < m_lControls.m_nCount; ++i)
        m_pManager->ForgetControl(m_lControls[i]);
    m_pActiveControl = nullptr;
    if (m_pManager->PanelExists(this))
        m_pManager->RemovePanel(this);
}

void CQVGuiPanel::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBorder.SetExtent(CQVGuiExtent(0, 0, extent.m_nWidth, extent.m_nHeight));
}

void CQVGuiPanel::GetScaleFactors(float* x, float* y) const {
    const float w = m_pManager != nullptr ? m_pManager->GetWidth() : static_cast<float>(g_nScreenWidth);
    const float h = m_pManager != nullptr ? m_pManager->GetHeight() : static_cast<float>(g_nScreenHeight);
    *x = w / kAuthorWidth;
    *y = h / kAuthorHeight;
}

void CQVGuiPanel::StartLoadFromLayout(const CResRef& name, int scalePosition, int scaleSize) {
    if (GetFlag(kLayoutOpen))
        return;
    CloseLayout();
    name.CopyToString(m_szLayoutName);
    m_pLayout = new CResGFF(kGuiResType, "GUI ", name);
    if (m_pLayout->m_bLoaded) {
        CResStruct top;
        m_pLayout->GetTopLevelStruct(&top);
        CQVGuiExtent extent = m_cExtent;
        extent.Load(m_pLayout, top);
        m_cExtent = extent;
        int found = 0;
        m_vColor = m_pLayout->ReadFieldVector(&top, "COLOR", found, Vector(-1.0f, -1.0f, -1.0f));
        CResStruct border;
        if (m_pLayout->GetStructFromStruct(&border, &top, "BORDER")) {
            m_cBorder.Load(m_pLayout, top, CQelString("BORDER"));
            m_cBorder.SetExtent(CQVGuiExtent(0, 0, m_cExtent.m_nWidth, m_cExtent.m_nHeight));
        } else {
            m_cBorder.m_cParams.SetFillImage(m_pLayout->ReadFieldCResRef(&top, "BACKGROUND", found, CResRef()), 0);
        }
        const float alpha = m_pLayout->ReadFieldFLOAT(&top, "ALPHA", found, 1.0f);
        m_fAlpha = alpha >= 1.0f ? 1.0f : alpha > 0.0f ? alpha : 0.0f;
        if (!m_pLayout->GetList(&m_cControlList, &top, "CONTROLS"))
            m_cControlList = CResList{};
    } else {
        // What could not be loaded is given back now; the list stays empty,
        // so InitControl finds nothing.
        delete m_pLayout;
        m_pLayout = nullptr;
    }
    SetFlag(kLayoutOpen, m_pLayout != nullptr);
    float sx = 1.0f, sy = 1.0f;
    GetScaleFactors(&sx, &sy);
    CQVGuiExtent scaled = m_cExtent;
    if (scaleSize) {
        scaled.m_nWidth = ToInt(static_cast<double>(scaled.m_nWidth) * sx);
        scaled.m_nHeight = ToInt(static_cast<double>(scaled.m_nHeight) * sy);
    }
    if (scalePosition) {
        scaled.m_nLeft = ToInt(static_cast<double>(scaled.m_nLeft) * sx);
        scaled.m_nTop = ToInt(static_cast<double>(scaled.m_nTop) * sy);
    }
    // The border is drawn inside the panel's viewport: it takes the panel's
    // size at (0, 0), not its position.
    SetExtent(scaled);
    SetFlag(kPositioned, 1);
}

void CQVGuiPanel::CloseLayout() {
    delete m_pLayout;
    m_pLayout = nullptr;
    m_cControlList = CResList{};
    m_cTagIndex.clear();
    m_bTagIndexBuilt = 0;
    SetFlag(kLayoutOpen, 0);
}

void CQVGuiPanel::StopLoadFromLayout() {
    if (GetFlag(kLayoutOpen))
        CloseLayout();
    ConnectControlMoves();
}

void CQVGuiPanel::BuildTagIndex() {
    m_bTagIndexBuilt = 1;
    if (m_pLayout == nullptr)
        return;
    const uint32_t count = m_pLayout->GetListCount(&m_cControlList);
    m_cTagIndex.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        int found = 0;
        if (m_pLayout->GetListElement(&element, &m_cControlList, i)) {
            const std::string_view tag = m_pLayout->ReadFieldStringView(&element, "TAG", found);
            if (found)
                m_cTagIndex.emplace(tag, i);  // the first element of a tag wins
        }
    }
}

void CQVGuiPanel::ConnectControlMoves() {
    for (int i = 0; i < m_lControls.m_nCount; ++i) {
        CQVGuiControl* control = m_lControls[i];
        CQVGuiNavigable* nav = control != nullptr ? control->AsNavigable() : nullptr;
        if (nav != nullptr)
            nav->ConnectMoves(&m_lControls[0], m_lControls.m_nCount);
    }
}

int CQVGuiPanel::InitNumberedControl(CQVGuiControl& control, const char* format, int number) {
    CQelString tag;
    tag.Format(format, number);
    InitControl(control, tag, 1, 1);
    return control.GetTag() == tag ? 0 : 1;
}

void CQVGuiPanel::InitControl(CQVGuiControl& control, const CQelString& tag, int addToPanel, int scale) {
    if (!m_bTagIndexBuilt)
        BuildTagIndex();
    control.SetOwner(this);
    auto found = m_cTagIndex.find(std::string_view(tag.CStr()));
    CResStruct element;
    if (found != m_cTagIndex.end() && m_pLayout->GetListElement(&element, &m_cControlList, found->second))
        control.LoadElement(m_pLayout, element, tag);
    CQVGuiExtent e = control.GetExtent();
    if (scale) {
        float sx = 1.0f, sy = 1.0f;
        if (m_pManager != nullptr)
            GetScaleFactors(&sx, &sy);
        e.m_nLeft = ToInt(static_cast<double>(e.m_nLeft) * sx);
        e.m_nWidth = ToInt(static_cast<double>(e.m_nWidth) * sx);
        e.m_nTop = ToInt(static_cast<double>(e.m_nTop) * sy);
        e.m_nHeight = ToInt(static_cast<double>(e.m_nHeight) * sy);
        const double w = m_pManager != nullptr ? m_pManager->GetWidth() : 0.0;
        const double h = m_pManager != nullptr ? m_pManager->GetHeight() : 0.0;
        if (g_scaleMipc != 0 && m_pManager != nullptr && w > 0.0 && h > 0.0) {
            const double k = (4.0 / 3.0) / (w / h);
            const double y = e.m_nTop;
            const double left = MipcEdge(e.m_nLeft, y, w, h, k);
            const double right = MipcEdge(static_cast<double>(e.m_nLeft) + e.m_nWidth, y, w, h, k);
            e.m_nLeft = ToInt(left);
            e.m_nWidth = ToInt(right - left);
        }
    }
    control.SetExtent(e);
    if (tag.Find("LBL_BAR") >= 0 && control.AsLabel() != nullptr)
        control.AsLabel()->SetBorderFillStyle(CQVGuiBorderParams::kFillStretch);
    const int id = control.GetId();
    if (!addToPanel || id < 0)
        return;
    if (id >= kMaxControlId)
        return;
    if (id < m_lControls.m_nCount) {
        m_lControls[id] = &control;
    } else {
        while (m_lControls.m_nCount < id)
            m_lControls.Add(nullptr);
        m_lControls.Add(&control);
    }
}

void CQVGuiPanel::AddControl(CQVGuiControl* control) {
    if (control == nullptr || m_lControls.Contains(control))
        return;
    m_lControls.Add(control);
    control->SetOwner(this);
}

CQVGuiControl* CQVGuiPanel::GetControl(int index) const {
    return index >= 0 && index < m_lControls.m_nCount ? m_lControls[index] : nullptr;
}

void CQVGuiPanel::BringControlToFront(CQVGuiControl* control) {
    if (control == nullptr || !m_lControls.Contains(control))
        return;
    m_lControls.Remove(control);
    m_lControls.Add(control);
}

void CQVGuiPanel::SendControlToBack(CQVGuiControl* control) {
    if (control == nullptr || !m_lControls.Contains(control))
        return;
    m_lControls.Remove(control);
    m_lControls.Insert(control, 0);
}

void CQVGuiPanel::SetVisible(int visible) {
    SetFlag(kVisible, visible);
    if (m_pManager != nullptr)
        m_pManager->DetermineNeedToDraw();
}

void CQVGuiPanel::SetBackground(const CResRef& texture) {
    m_cBorder.m_cParams.SetFillImage(texture, 0);
}

void CQVGuiPanel::CenterPanel() {
    const int w = m_pManager != nullptr ? m_pManager->GetWidth() : static_cast<int>(g_nScreenWidth);
    const int h = m_pManager != nullptr ? m_pManager->GetHeight() : static_cast<int>(g_nScreenHeight);
    m_cExtent.m_nLeft = static_cast<int>((int64_t{w} - m_cExtent.m_nWidth) / 2);
    m_cExtent.m_nTop = static_cast<int>((int64_t{h} - m_cExtent.m_nHeight) / 2);
    m_cBorder.SetExtent(CQVGuiExtent(0, 0, m_cExtent.m_nWidth, m_cExtent.m_nHeight));
    SetFlag(kPositioned, 1);
}

void CQVGuiPanel::GetExtentAccountingForPanelOffset(CQVGuiExtent* out) const {
    *out = m_cExtent;
    if (GetFlag(kFullScreen) || m_pManager == nullptr)
        return;
    if (GetFlag(kCentreHorizontally))
        out->m_nLeft += (m_pManager->GetWidth() - 640) / 2;
    if (GetFlag(kCentreVertically))
        out->m_nTop += (m_pManager->GetHeight() - 480) / 2;
}

void CQVGuiPanel::GetLocalMouseCoords(int* x, int* y) const {
    const int mx = m_pManager != nullptr ? m_pManager->m_nMouseX : 0;
    const int my = m_pManager != nullptr ? m_pManager->m_nMouseY : 0;
    if (GetFlag(kPositioned)) {
        CQVGuiExtent e;
        GetExtentAccountingForPanelOffset(&e);
        *x = mx - e.m_nLeft;
        *y = my - e.m_nTop;
    } else {
        *x = mx - (static_cast<int>(g_nScreenWidth) - 640) / 2 - m_cExtent.m_nLeft;
        *y = my - (static_cast<int>(g_nScreenHeight) - 480) / 2 - m_cExtent.m_nTop;
    }
}

CQVGuiControl* CQVGuiPanel::HitCheckMouse(int x, int y) {
    CQVGuiExtent e = m_cExtent;
    if (GetFlag(kPositioned)) {
        GetExtentAccountingForPanelOffset(&e);
    } else {
        x -= (static_cast<int>(g_nScreenWidth) - 640) / 2;
        y -= (static_cast<int>(g_nScreenHeight) - 480) / 2;
    }
    if (!e.Contains(x, y))
        return nullptr;
    for (int i = m_lControls.m_nCount - 1; i >= 0; --i) {
        CQVGuiControl* control = m_lControls[i];
        if (control == nullptr)
            continue;
        if (CQVGuiControl* hit = control->HitCheckMouse(x - e.m_nLeft, y - e.m_nTop))
            return hit;
    }
    return nullptr;
}

void CQVGuiPanel::Draw(float dt) {
    const CQVGuiExtent& e = m_cExtent;
    const int64_t w = m_pManager != nullptr ? m_pManager->GetWidth() : g_nScreenWidth;
    const int64_t h = m_pManager != nullptr ? m_pManager->GetHeight() : g_nScreenHeight;
    if (!GetFlag(kDrawn) || e.m_nLeft < 0 || e.m_nTop < 0 || e.m_nWidth < 1 || e.m_nHeight < 1 ||
        int64_t{e.m_nLeft} + e.m_nWidth > w || int64_t{e.m_nTop} + e.m_nHeight > h)
        return;
    CQVGuiExtent at;
    GetExtentAccountingForPanelOffset(&at);
    g_cQVGuiLayer.StartLayer();
    if (g_cQVGuiLayer.SetupViewport(at.m_nLeft, at.m_nTop, at.m_nWidth, at.m_nHeight, m_vColor, false, m_fAlpha)) {
        m_cBorder.Draw(dt);
        for (int i = 0; i < m_lControls.m_nCount; ++i) {
            CQVGuiControl* control = m_lControls[i];
            if (control != nullptr && control->IsVisible())
                control->Draw(dt);
        }
        g_cQVGuiLayer.CloseViewport();
    }
    g_cQVGuiLayer.StopLayer();
}

int CQVGuiPanel::HandleInputEvent(int event, int value) {
    return m_pActiveControl != nullptr ? m_pActiveControl->HandleInputEvent(event, value) : 0;
}

void CQVGuiPanel::SetActiveControl(CQVGuiControl* control, int playSound) {
    if (control == m_pActiveControl)
        return;
    if (m_pActiveControl != nullptr)
        m_pActiveControl->HandleInputEvent(CQVGuiControl::kEventLeave, 1);
    m_pActiveControl = control;
    if (control != nullptr)
        control->HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    if (playSound && m_pManager != nullptr && control != nullptr)
        m_pManager->PlayGuiSound(control->m_nSelectSound);
}

void CQVGuiPanel::OnPanelAdded() {
    ResetFont();
    if (m_pManager == nullptr)
        return;
    m_pManager->UpdateMouseOverControl();
    CQVGuiControl* under = m_pManager->GetControlUnderMouse();
    if (under == nullptr || under->GetParentPanel() != this || !under->IsEnabled())
        return;
    under->HandleMouseOver(1);
    if (m_pActiveControl != nullptr && m_pActiveControl != under && under->AsButton() != nullptr &&
        under->GetFlag(CQVGuiControl::kTakesFocus))
        m_pActiveControl->HandleInputEvent(CQVGuiControl::kEventLeave, 1);
}

void CQVGuiPanel::OnPanelRemoved() {
    if (m_pManager == nullptr)
        return;
    m_pManager->RemoveToolTip();
    if (m_pActiveControl != nullptr && m_pManager->GetKeyboardFocusControl() == m_pActiveControl)
        m_pActiveControl->HandleFocusChange(0);
    CQVGuiControl* under = m_pManager->GetControlUnderMouse();
    if (under != nullptr && under->GetParentPanel() == this) {
        m_pManager->SetControlUnderMouse(nullptr);
        under->HandleMouseOver(0);
    }
}

void CQVGuiPanel::ResetFont() {
    if (!m_bResetFont)
        return;
    for (int i = 0; i < m_lControls.m_nCount; ++i)
        if (m_lControls[i] != nullptr)
            m_lControls[i]->ReSetFont();
}

CQelString CQVGuiPanel::GetFullScreenBG() {
    static const char* const kKinds[] = {"back", "store", "dorvin", "map", "comp"};
    const unsigned h = g_nScreenHeight;
    const char* size = h >= 1200 ? "1600x1200" : h >= 1024 ? "1280x1024" : h >= 960 ? "1280x960"
                                                : h >= 768  ? "1024x768"
                                                            : "800x600";
    // Only kinds 0 to 4 exist; any other is the plain background.
    const int kind = m_nFullScreenBG < 5 ? m_nFullScreenBG : 0;
    CQelString name;
    name.Format("%s%s", size, kKinds[kind]);
    return name;
}

void CQVGuiPanel::MarkForRemoval(int holdPastUpdate) {
    if ((m_nFlags & (kDeletePending | kRemovePending)) == kDeletePending) {
        SetFlag(kHoldPastUpdate, holdPastUpdate);
        return;
    }
    SetFlag(kDeletePending, 0);
    SetFlag(kRemovePending, 1);
    SetFlag(kHoldPastUpdate, holdPastUpdate);
}

void CQVGuiPanel::MarkForDeletion(int holdPastUpdate) {
    SetFlag(kRemovePending, 0);
    SetFlag(kDeletePending, 1);
    SetFlag(kHoldPastUpdate, holdPastUpdate);
}
