#pragma once
// The area map's fog switch, program-wide: while it is set the map covers
// what the party has not explored and hides the notes there. 1 at start;
// the console's "revealmap" toggles it. The map screen itself comes with
// the in-game screens.
extern int g_bShowFogOfWar;
