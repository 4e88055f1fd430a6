/*
 * Builds the option rows of developer menus and tells a menu which events leave it or move through
 * it. A menu calls AddOption once per row to gather the options in an array, then hands the whole
 * array to FillList.
 */
#include "DebugMenuList.h"

#include "CQVGuiButton.h"
#include "CQVGuiListBox.h"
#include "CQVGuiManager.h"

namespace debugmenu {
namespace {

constexpr int kEventSelected = 45;
constexpr int kEventAltBack = 46;
// The keyboard's menu key (Escape by default), which leaves every screen.
constexpr int kEventMenuKey = 223;
constexpr int kListSound = 1;

}  // namespace

CQVGuiButton* AddOption(const CQVGuiListBox& list, CQelArrayList<CQVGuiControl*>& options, void* target,
                        const CQelString& text, CQVGuiCallback handler) {
    CQVGuiButton* option = new CQVGuiButton();
    CQVGuiButton* model = list.m_pProtoItem != nullptr ? list.m_pProtoItem->AsButton() : nullptr;
    // Without a prototype item, or with one that is no button, the option keeps the look and
    // extent its constructor gave it.
    if (model != nullptr) {
        CQVGuiExtent extent = model->GetExtent();
        option->Initialize(extent, model);
    }
    option->SetText(text);
    option->AddEvent(CQVGuiControl::kEventAccept, target, handler);
    option->AddEvent(kEventSelected, target, handler);
    options.Add(option);
    return option;
}

void FillList(CQVGuiListBox& list, CQelArrayList<CQVGuiControl*>& options) {
    list.AddControls(options, 1, 0, 0);
    // The list owns the options by now, so the emptied array cannot hand the same pointers over a
    // second time.
    options.SetSize(0);
    list.SetSelectedControl(0, 0);
}

int IsBackEvent(int event) {
    return event == CQVGuiControl::kEventBack || event == kEventAltBack || event == kEventMenuKey ? 1 : 0;
}

void PlayMoveSound(CQVGuiManager* manager, int event) {
    const bool move = event == CQVGuiControl::kEventUp || event == CQVGuiControl::kEventStickUp ||
                      event == CQVGuiControl::kEventDown || event == CQVGuiControl::kEventStickDown;
    if (move && manager != nullptr)
        manager->PlayGuiSound(kListSound);
}

}  // namespace debugmenu
