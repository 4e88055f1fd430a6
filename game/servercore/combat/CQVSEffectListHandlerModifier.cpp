// Handlers of the modifier (attack, damage, saving throw, ability, armour class, immunity, resistance and reduction) effects. Stand-ins until their rules are written.
#include "CQVSEffectListHandler.h"

QEL_EFFECT_APPLY_HANDLERS_MODIFIER(QEL_STAND_IN_APPLY)
QEL_EFFECT_REMOVE_HANDLERS_MODIFIER(QEL_STAND_IN_REMOVE)
