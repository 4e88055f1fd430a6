#include "CQVGuiTargetActionMenu.h"

#include "CQVGuiMainInterface.h"

void CQVGuiTargetActionMenu::Initialize(CQVGuiPanel* owner) {
    if (owner == nullptr)
        return;
    CQVGuiMainInterface* hud = dynamic_cast<CQVGuiMainInterface*>(owner);
    const char* const tags[4] = {"LBL_NAME", "LBL_NAMEBG", "LBL_HEALTHBG", "PB_HEALTH"};
    CQVGuiControl* const controls[4] = {&m_cName, &m_cNameBackground, &m_cHealthBackground, &m_cHealth};
    for (int i = 0; i < 4; ++i) {
        if (hud != nullptr)
            hud->BindControl(*controls[i], tags[i], 0, 1);
        else
            owner->InitControl(*controls[i], CQelString(tags[i]), 0, 1);
    }
    for (int i = 0; i < kColumns; ++i)
        m_aColumns[i].Initialize(owner, "TARGET", i, 0, 1);
}

CQVGuiControl* CQVGuiTargetActionMenu::HitCheckMouse(int x, int y) {
    if (!m_bShown)
        return nullptr;
    for (int i = kColumns - 1; i >= 0; --i) {
        for (CQVGuiButton* b : {&m_aColumns[i].m_cDownArrow, &m_aColumns[i].m_cUpArrow, &m_aColumns[i].m_cIcon,
                                &m_aColumns[i].m_cMainButton}) {
            if (CQVGuiControl* hit = b->HitCheckMouse(x, y))
                return hit;
        }
    }
    return nullptr;
}

void CQVGuiTargetActionMenu::Draw(float dt) {
    if (!m_bShown)
        return;
    m_cNameBackground.Draw(dt);
    m_cName.Draw(dt);
    m_cHealthBackground.Draw(dt);
    m_cHealth.Draw(dt);
    for (CQVGuiMainInterfaceAction& column : m_aColumns) {
        column.m_cMainButton.Draw(dt);
        column.m_cIcon.Draw(dt);
        column.m_cUpArrow.Draw(dt);
        column.m_cDownArrow.Draw(dt);
    }
}

void CQVGuiTargetActionMenu::ResetFont() {
    m_cName.ReSetFont();
    m_cNameBackground.ReSetFont();
    m_cHealthBackground.ReSetFont();
}

void CQVGuiTargetActionMenu::StepTimers(float dt) {
    for (float* timer : {&m_fMessageTimer, &m_fHoldTimer}) {
        if (*timer == -1.0f)
            continue;
        *timer -= dt;
        if (*timer <= 0.0f)
            *timer = -1.0f;
    }
}
