// The server-to-player handler whose reader comes with the debug
// information panels. Until then it takes its body unread and accepts it,
// so that the frame changes nothing.
#include "CQVCMessage.h"

int CQVCMessage::HandleServerToPlayerDebugInfo() {
    return SkipBody(1);
}
