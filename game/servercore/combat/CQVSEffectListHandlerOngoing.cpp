// Handlers of the ongoing, movement and presentation effects. Stand-ins until their rules are written.
#include "CQVSEffectListHandler.h"

QEL_EFFECT_APPLY_HANDLERS_ONGOING(QEL_STAND_IN_APPLY)
QEL_EFFECT_REMOVE_HANDLERS_ONGOING(QEL_STAND_IN_REMOVE)
