#include "CQVGuiControl.h"

CQVGuiControl::CQVGuiControl() : m_pParentPanel(nullptr) {}

CQVGuiControl::~CQVGuiControl() = default;
