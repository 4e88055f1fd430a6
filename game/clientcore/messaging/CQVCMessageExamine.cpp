// The examine messages: the server describes an object the player examined.
#include "CClientQelApp.h"
#include "CGuiInGame.h"
#include "CQVCMessage.h"

namespace {

constexpr uint8_t kExamineItem = 2;
constexpr uint8_t kExamineCreature = 3;
constexpr uint8_t kExaminePlaceable = 4;
constexpr uint8_t kExamineDoor = 6;
constexpr uint64_t kExamineNoObject = 0x7F000000;

}  // namespace

int CQVCMessage::HandleServerToPlayerExamineGui(uint8_t minor) {
    if (minor != kExamineItem && minor != kExamineCreature && minor != kExaminePlaceable && minor != kExamineDoor)
        return 0;
    const uint64_t object = ReadOBJECTIDClient();
    // An item the server could not find comes as the invalid id alone.
    if (object == kExamineNoObject || (object & 0x7FFFFFFF) == kExamineNoObject)
        return ReadExactly();
    CQelString description;
    if (minor == kExamineItem) {
        ReadBOOL();  // identified
        ReadBOOL();  // usable by the examiner
        description = ReadCQelLocStringClient();
    } else {
        description = ReadCQelLocStringClient();
    }
    if (MessageReadOverflow())
        return 0;
    CGuiInGame* gui = App() != nullptr ? App()->GetInGameGui() : nullptr;
    if (gui != nullptr && description.CStr()[0] != '\0')
        gui->ShowExamineBox(description, 0);
    return 1;
}
