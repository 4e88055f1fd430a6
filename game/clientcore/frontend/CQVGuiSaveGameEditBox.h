#pragma once
// The edit box of the save name panel: Enter and Escape are the panel's OK
// and cancel; a name holds at most 16 characters and none that would make
// its save folder leave the saves folder. Game thread only.
#include "CQVGuiEditbox.h"

class CQVGuiSaveGameEditBox : public CQVGuiEditbox {
public:
    static constexpr int kMaxNameLength = 16;
    // A character a save name may hold: printable, and none of the path
    // and wildcard characters / \ : * ? " < > |.
    static int IsNameCharacter(int code);
    int HandleKeyPress(int key) override;
};
