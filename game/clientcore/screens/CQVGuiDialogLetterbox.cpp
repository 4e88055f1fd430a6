#include "CQVGuiDialogLetterbox.h"


CQVGuiDialogLetterbox::CQVGuiDialogLetterbox(CQVGuiManager* manager) : CQVGuiPanel(manager) {
}

CQVGuiDialogLetterbox::~CQVGuiDialogLetterbox() = default;
