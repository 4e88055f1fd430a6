/*
 * Runs the shared creation and breakdown screen under the kLabStation rules.
 */
#include "CQVGuiCreateMedicalItem.h"

CQVGuiCreateMedicalItem::CQVGuiCreateMedicalItem(CQVGuiManager* manager, uint64_t characterId)
    : CQVGuiCreateItem(manager, characterId, kLabStation) {}

CQVGuiCreateMedicalItem::~CQVGuiCreateMedicalItem() = default;
