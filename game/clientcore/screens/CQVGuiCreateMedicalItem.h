#pragma once
// The lab station's screen ("chemical_p"): the workbench's creation and
// breakdown screen on chemicals, with the "ChemicalCreate" recipes in four
// categories (health, stimulants, mines, grenades) and only the items those
// recipes name offered for breakdown. Opened by a script for a character;
// a new screen for every opening. Game thread only.
#include "CQVGuiCreateItem.h"

class CQVGuiCreateMedicalItem : public CQVGuiCreateItem {
public:
    explicit CQVGuiCreateMedicalItem(CQVGuiManager* manager, uint64_t characterId = kNoObject);
    ~CQVGuiCreateMedicalItem() override;
};
