/*
 * Gives screens the client's state and texts, fetching the client anew on each call instead of
 * keeping a pointer. Without a client, a GUI text comes from the talk table and passes through
 * QVScreenParse, which prefers the game's talk table to the plain one.
 */
#include "QVScreenServices.h"

#include "CClientQelAppInternal.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiHostCalls.h"
#include "CQVTlkTable.h"
#include "CTlkTable.h"
#include "CWorldTimer.h"

CClientQelAppInternal* QVScreenClient() {
    return CClientQelAppInternal::GetGuiHost();
}

CGuiInGame* QVScreenInGameGui() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_pInGameGui : nullptr;
}

CQelString QVScreenGuiString(uint32_t stringRef) {
    if (CClientQelAppInternal* client = QVScreenClient())
        return client->GetGUIString(stringRef);
    CQelString text = GuiTalkText(stringRef);
    QVScreenParse(text);
    return text;
}

CQelString QVScreenTalkText(uint32_t stringRef) {
    CQelString text = g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(stringRef) : CQelString();
    QVScreenParse(text);
    return text;
}

void QVScreenParse(CQelString& text, CGameObject* speaker) {
    if (g_pQVTlkTable != nullptr) {
        // The table has one current object for all its users, so it is swapped for the speaker and
        // put back afterwards. A null speaker clears it for this call.
        CGameObject* saved = g_pQVTlkTable->m_pCurrentObject;
        g_pQVTlkTable->m_pCurrentObject = speaker;
        g_pQVTlkTable->ParseStr(text);
        g_pQVTlkTable->m_pCurrentObject = saved;
    } else if (g_pTlkTable != nullptr) {
        g_pTlkTable->ParseStr(text);
    }
}

int QVScreenMiniGamePlayingType() {
    return g_cQVGuiHostCalls.GetMiniGamePlayingType != nullptr ? g_cQVGuiHostCalls.GetMiniGamePlayingType()
                                                               : 0;
}

int QVScreenRacing() {
    return QVScreenMiniGamePlayingType() == 2 ? 1 : 0;
}

float QVScreenPauseFrameSeconds() {
    CClientQelAppInternal* client = QVScreenClient();
    const CWorldTimer* timer = client != nullptr ? client->m_pPauseTimer : nullptr;
    // Read as signed, so a step back turns negative and ends as 0; 20000 microseconds give 0.02
    // seconds.
    const int32_t us = timer != nullptr ? static_cast<int32_t>(timer->GetSnapshotTimeDifference()) : 0;
    return us > 0 ? static_cast<float>(us) / 1000000.0f : 0.0f;
}
