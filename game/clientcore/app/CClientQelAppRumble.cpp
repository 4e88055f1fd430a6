// Rumble patterns chosen by rule-table rows and cut off by distance.
#include <cstdio>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CQVCCreature.h"
#include "CQVRules.h"
#include "CQVSObject.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"

void CClientQelApp::LookUpAndPerformRumbleWithCutOff(int row, int table, const Vector& position) {
    CTwoDimArrays* arrays = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    C2DA* rows = arrays == nullptr ? nullptr
                 : table == 1      ? arrays->m_pVisualEffectTable
                                   : arrays->m_pFootstepSoundsTable;
    if (rows == nullptr) {
        return;
    }
    char label[16];
    std::snprintf(label, sizeof(label), "%d", row);
    int pattern = 0;
    const int read = table == 1 ? rows->GetINTEntry(CQelString(label), CQelString("RumblePattern"), &pattern)
                                : rows->GetINTEntry(row, CQelString("RumblePattern"), &pattern);
    CQVCCreature* player = GetPlayerCreature();
    if (!read || player == nullptr) {
        return;
    }
    float cutOff = 10.0f;
    const int readCutOff = table == 1 ? rows->GetFLOATEntry(CQelString(label), CQelString("RumbleCutOff"), &cutOff)
                                      : rows->GetFLOATEntry(row, CQelString("RumbleCutOff"), &cutOff);
    if (!readCutOff) {
        cutOff = 10.0f;
    }
    Vector reference = player->m_vPosition;
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    if (calls.GetGlobalDialogState != nullptr && calls.GetGlobalDialogState() != 0 && g_pQelSound != nullptr) {
        g_pQelSound->GetListenerPosition(reference);
    }
    if (magnitude(position - reference) <= cutOff) {
        PlayRumblePattern(pattern);
    }
}
