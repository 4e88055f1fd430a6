#pragma once

#include <cstdint>

class CGuiInGame;
class CQelString;

// What the conversation calls read of the client application, which sits
// above this library; the application sets them at its start.
struct ClientDialogApp {
    int (*CanSendDialog)() = nullptr;
    int (*GetLanguage)() = nullptr;
    // The client party's member in the slot as a client id; 0x7F000000.
    uint64_t (*GetPartyCharacter)(int slot) = nullptr;
    const char* (*GetOverridePath)(int k) = nullptr;
    // The in-game GUI's calls that need the client's own code: the no-click
    // window on world time and the bark bubble.
    void (*MarkNoClickEvent)(uint32_t spanMs) = nullptr;
    void (*ShowBarkBubble)(uint64_t clientId, const CQelString& text, const CQelString& sound) = nullptr;
};

// Hands the conversation runner its calls into the client: the in-game GUI,
// the client's objects and its sound. Installed with the link between the
// client's twins and the server.
void InstallClientDialogServices();
// Empty calls answer as for an absent client.
void SetClientDialogApp(const ClientDialogApp& app);
// The client's frame step of the running conversation: the owner the GUI
// records advances, and its conversation is deleted once it has ended.
void UpdateClientConversation(CGuiInGame* gui);
