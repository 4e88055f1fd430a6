// Handlers of the damage, healing, death and resurrection effects. Stand-ins until their rules are written.
#include "CQVSEffectListHandler.h"

QEL_EFFECT_APPLY_HANDLERS_DAMAGE(QEL_STAND_IN_APPLY)
QEL_EFFECT_REMOVE_HANDLERS_DAMAGE(QEL_STAND_IN_REMOVE)
