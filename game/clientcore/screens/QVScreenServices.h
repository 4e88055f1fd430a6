#pragma once
// What the in-game screens read of the client: the client serving the GUI
// (CClientQelAppInternal::GetGuiHost), its in-game GUI, its GUI strings and
// the talk table's token expansion. Without a client each answers
// neutrally. Game thread only.
#include <cstdint>

#include "CQelString.h"

class CClientQelAppInternal;
class CGuiInGame;
class CGameObject;

CClientQelAppInternal* QVScreenClient();
CGuiInGame* QVScreenInGameGui();
// The client's GUI text of a reference, tokens expanded; the talk table's
// text without a client.
CQelString QVScreenGuiString(uint32_t stringRef);
// The talk table's text of a reference with its tokens expanded now (not
// kept: its custom tokens change between calls).
CQelString QVScreenTalkText(uint32_t stringRef);
// Expands the talk-table tokens of text in place for the speaker (none
// for null).
void QVScreenParse(CQelString& text, CGameObject* speaker = nullptr);
// The current area's mini-game type plus 1; 0 without one.
int QVScreenMiniGamePlayingType();
// The racing mini-game (type 1) is playing.
int QVScreenRacing();
// The frame's time on the client's pause timer, which runs while the game
// is paused (when the frame time the GUI gets is 0); 0 without a client or
// for a step back.
float QVScreenPauseFrameSeconds();
