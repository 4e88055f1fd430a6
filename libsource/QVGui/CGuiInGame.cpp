#include "CGuiInGame.h"

CGuiInGame::CGuiInGame(CQVGuiManager* manager) : m_pManager(manager) {}

CGuiInGame::~CGuiInGame() = default;
