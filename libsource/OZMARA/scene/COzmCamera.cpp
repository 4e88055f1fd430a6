#include "COzmCamera.h"

#include <cstring>

#include "QelNumbers.h"

Vector COzmCamera::MouseDir(float, float) {
    return Vector(0.0f, 1.0f, 0.0f);
}

Vector COzmCamera::MapToScreen(const Vector&, bool) {
    return Vector(0.0f, 0.0f, 0.0f);
}

COzmBehavior* COzmCamera::GetBehavior(int) {
    return nullptr;
}

void COzmCamera::BehaviorMessage(const char* text) {
    if (text == nullptr)
        return;
    struct Command {
        const char* word;
        float* value;
    };
    const Command commands[] = {{"yaw ", &m_fYaw}, {"dist ", &m_fDist}, {"pitch ", &m_fPitch}};
    for (const Command& c : commands) {
        const size_t n = std::strlen(c.word);
        if (std::strncmp(text, c.word, n) == 0) {
            *c.value = QelParseFloat(text + n);
            return;
        }
    }
}

int COzmCamera::HitCheck(int, int, Vector*, CHitInfo* info) {
    if (info != nullptr)
        info->ClearOutput();
    return 0;
}
