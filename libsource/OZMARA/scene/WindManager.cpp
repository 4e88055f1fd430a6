#include "WindManager.h"

void WindManager::RegisterWindyEmitter(PartEmitter* emitter) {
    for (int i = 0; i < m_pWindyEmitters.count; ++i)
        if (m_pWindyEmitters[i] == emitter)
            return;
    m_pWindyEmitters.Add(emitter);
}
