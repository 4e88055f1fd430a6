#include "CQVGuiPanel.h"

CQVGuiPanel::CQVGuiPanel(CQVGuiManager* manager) : m_pManager(manager) {}

CQVGuiPanel::~CQVGuiPanel() = default;
