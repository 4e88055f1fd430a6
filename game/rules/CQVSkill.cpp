/*
 * Gives a skill its defaults before the table load overwrites them, and turns its two string
 * references into text on request.
 */
#include "CQVSkill.h"

#include "TlkText.h"

CQVSkill::CQVSkill()
    : m_nNameStrref(-1),
      m_nDescriptionStrref(-1),
      m_nCategory(0),
      m_nMaxCR(0),
      m_nKeyAbility(0),
      m_nFlags(FLAG_ALL_CLASSES_CAN_USE | FLAG_NPC_CAN_USE | FLAG_AUTOMECH_CAN_USE) {}

CQelString CQVSkill::GetNameText() const {
    return TlkText(m_nNameStrref);
}

CQelString CQVSkill::GetDescriptionText() const {
    return TlkText(m_nDescriptionStrref);
}
