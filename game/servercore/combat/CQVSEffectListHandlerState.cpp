// Handlers of the state, control and marker effects. Stand-ins until their rules are written.
#include "CQVSEffectListHandler.h"

QEL_EFFECT_APPLY_HANDLERS_STATE(QEL_STAND_IN_APPLY)
QEL_EFFECT_REMOVE_HANDLERS_STATE(QEL_STAND_IN_REMOVE)
