#pragma once
// What the developer menus' option lists share: their options and the
// events that move through and leave them.
#include "CQVGuiControl.h"
#include "CQelString.h"

class CQVGuiButton;
class CQVGuiListBox;
class CQVGuiManager;

namespace debugmenu {

// Adds to the list an option that calls the handler (with the target) when
// it is accepted or selected; the option.
CQVGuiButton* AddOption(CQVGuiListBox& list, void* target, const CQelString& text, CQVGuiCallback handler);
// 1 for the events that leave a menu.
int IsBackEvent(int event);
// A move up or down the list plays the list sound.
void PlayMoveSound(CQVGuiManager* manager, int event);

}  // namespace debugmenu
