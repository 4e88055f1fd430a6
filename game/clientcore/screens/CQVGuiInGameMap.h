#pragma once
// The area map screen, screen 6 of the top menu. Its controls and behaviour
// are not built yet: the panel loads its layout "map_p" and does nothing
// else.
#include "CQVGuiPanel.h"

// The area map's fog switch, program-wide: while it is set the map covers
// what the party has not explored and hides the notes there. 1 at start;
// the console's "revealmap" toggles it.
extern int g_bShowFogOfWar;

class CQVGuiInGameMap : public CQVGuiPanel {
public:
    explicit CQVGuiInGameMap(CQVGuiManager* manager);
    ~CQVGuiInGameMap() override;
};
