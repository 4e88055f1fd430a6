#pragma once

// A localised custom string by index, or null when it is absent. The table
// comes with the in-game screens; until then every string is absent.
const char* GetLocalizedCustomString(int index);
