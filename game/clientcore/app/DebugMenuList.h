#pragma once
// What the developer menus' option lists share: their options and the
// events that move through and leave them.
#include "CQVGuiControl.h"
#include "CQelString.h"

class CQVGuiButton;
class CQVGuiListBox;
class CQVGuiManager;

namespace debugmenu {

// Appends to the options an option with the look of the list's prototype
// item that calls the handler (with the target) when it is accepted or
// selected; the option.
CQVGuiButton* AddOption(const CQVGuiListBox& list, CQelArrayList<CQVGuiControl*>& options, void* target,
                        const CQelString& text, CQVGuiCallback handler);
// Hands the options to the list (which then owns them), selects the first
// and empties options.
void FillList(CQVGuiListBox& list, CQelArrayList<CQVGuiControl*>& options);
// 1 for the events that leave a menu: the pad's back buttons and the
// keyboard's menu key, so that a player without a pad can leave it too.
int IsBackEvent(int event);
// A move up or down the list plays the list sound.
void PlayMoveSound(CQVGuiManager* manager, int event);

}  // namespace debugmenu
