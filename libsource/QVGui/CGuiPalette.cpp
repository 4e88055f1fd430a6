/*
 * Defines the shared highlight colour once for every file including the header.
 */
#include "CGuiPalette.h"

const Vector CGuiPalette::COLOR_NEW_HIGHLIGHT(0.7f, 0.7f, 0.6f);
