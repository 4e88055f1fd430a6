/*
 * Connects the HUD's service table to plain data that a test can edit. InstallClient fills the
 * table with lambdas that look up the current Client at call time, so a changed field shows at the
 * HUD's next query. Requests go the other way into the Client's vectors, where a test reads them
 * back. SetUp puts the layout, the client and an 800 by 600 screen in place before a test calls
 * Build; TearDown detaches the HUD before it empties the table.
 */
#pragma once
// The HUD built on the demo data's layout in a GUI manager that draws into
// the recording layer, with a scripted client behind the HUD's services
// and an in-game GUI as its owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace hudtest {

// What the scripted client answers and what it was asked.
struct Client {
    // GetMember checks its index against this count and not against the array, so a test must keep
    // it at 3 or less.
    int partyCount = 1;
    CQVGuiHudMember members[3];
    uint64_t playerId = 0x80000001;
    int autoPaused = 0;
    int pausedByCombat = 0;
    int combatMode = 0;
    int autoLevelCompanions = 0;
    int partyTableCount = 1;
    int soloMode = 0;
    int hasPlayer = 1;
    CQVGuiHudPlayer player;
    std::vector<int> autoLevelUps;
    std::vector<int> changedTo;
    std::vector<uint64_t> resetMessages;
    CQVGuiMainInterface* hud = nullptr;
    // Objects on screen: anchor of object id 1 and 2.
    CQVGuiHudAnchor anchor;
};

// The static inside an inline function is one pointer for all source files that include this
// header. It is returned by reference so that InstallClient can assign to it.
inline Client*& CurrentClient() {
    static Client* client = nullptr;
    return client;
}

inline void InstallClient(Client* client) {
    CurrentClient() = client;
    CQVGuiMainInterfaceServices s;
    s.GetPartyCount = [] { return CurrentClient()->partyCount; };
    // With partyCount 1, member 0 is copied out, while member 1 gets 0 and leaves *out untouched.
    s.GetMember = [](int member, CQVGuiHudMember* out) {
        if (member < 0 || member >= CurrentClient()->partyCount)
            return 0;
        *out = CurrentClient()->members[member];
        return 1;
    };
    // Clearing the flag makes the next GetMember report that the level-up is done. The index is
    // used unchecked and must be 0 to 2.
    s.AutoLevelUp = [](int member) {
        CurrentClient()->autoLevelUps.push_back(member);
        CurrentClient()->members[member].m_bCanLevelUp = 0;
    };
    s.ClearLevelUpSound = [](int member) { CurrentClient()->members[member].m_bLevelUpSound = 0; };
    s.GetAutoLevelCompanions = [] { return CurrentClient()->autoLevelCompanions; };
    s.ChangeCharacter = [](int member) { CurrentClient()->changedTo.push_back(member); };
    s.GetPartyTableCount = [] { return CurrentClient()->partyTableCount; };
    s.GetSoloMode = [] { return CurrentClient()->soloMode; };
    s.GetPlayerCharacterId = [] { return CurrentClient()->playerId; };
    s.GetPlayer = [](CQVGuiHudPlayer* out) {
        if (!CurrentClient()->hasPlayer)
            return 0;
        *out = CurrentClient()->player;
        return 1;
    };
    s.GetAutoPaused = [] { return CurrentClient()->autoPaused; };
    s.GetPausedByCombat = [] { return CurrentClient()->pausedByCombat; };
    s.GetCombatMode = [] { return CurrentClient()->combatMode; };
    s.ResetPartyCombatMessage = [](uint64_t message) {
        CurrentClient()->resetMessages.push_back(message);
        // The party member data hands the message back to the HUD.
        if (CurrentClient()->hud != nullptr)
            CurrentClient()->hud->SetCombatMessage(message);
    };
    // The id becomes part of the text, 42 giving "gui42", so a test can tell which string was
    // asked for.
    s.GetGUIString = [](uint32_t id) { return CQelString(("gui" + std::to_string(id)).c_str()); };
    s.GetAnchor = [](uint64_t object, CQVGuiHudAnchor* out) {
        if (object != 1 && object != 2)
            return 0;
        *out = CurrentClient()->anchor;
        return 1;
    };
    // A null client restores the default table; the lambdas would otherwise stay installed and
    // dereference a null CurrentClient().
    g_cQVGuiMainInterfaceServices = client != nullptr ? s : CQVGuiMainInterfaceServices{};
}

inline CQVGuiHudMember Member(const char* first, int hp, int maxHp, int psi, int maxPsi) {
    CQVGuiHudMember m;
    m.m_bPresent = 1;
    m.m_szFirstName = first;
    m.m_szLastName = "Demo";
    m.m_nCurrentHitPoints = hp;
    m.m_nMaxHitPoints = maxHp;
    m.m_nCurrentPsi = psi;
    m.m_nMaxPsi = maxPsi;
    m.m_nLevel = 3;
    m.m_nExperienceToLevel = 3000;
    return m;
}

class Hud : public testing::Test {
protected:
    void SetUp() override {
        // Resize overwrites these globals, so they are saved first and TearDown can give later
        // tests the old size.
        m_nWidth = g_nScreenWidth;
        m_nHeight = g_nScreenHeight;
        m_source.Put("mipc28x6_p", demodata::DemoGuiLayoutBytes("mipc28x6_p"));
        m_client.members[0] = Member("Lead", 30, 40, 10, 20);
        InstallClient(&m_client);
        Resize(800, 600);
    }
    void TearDown() override {
        m_gui.SetMainInterface(nullptr);
        InstallClient(nullptr);
        g_nScreenWidth = m_nWidth;
        g_nScreenHeight = m_nHeight;
        g_scaleMipc = 0;
    }
    // The globals, the manager and the recording layer each hold the screen size; all three must
    // change together.
    void Resize(int width, int height) {
        g_nScreenWidth = static_cast<unsigned>(width);
        g_nScreenHeight = static_cast<unsigned>(height);
        m_man.SetSize(width, height);
        m_rec.m_nScreenWidth = width;
        m_rec.m_nScreenHeight = height;
    }
    // Builds the HUD the way the client does and shows it.
    CQVGuiMainInterface& Build() {
        auto* hud = new CQVGuiMainInterface(&m_man);
        hud->SetInGameGui(&m_gui);
        m_gui.SetMainInterface(hud);
        m_man.AddPanel(hud, 0, 0);
        m_client.hud = hud;
        return *hud;
    }
    // Null when no binding carries the tag, so a caller has to check before it dereferences.
    const CQVGuiMainInterface::Binding* Find(const CQVGuiMainInterface& hud, const char* tag) const {
        for (const auto& b : hud.GetBindings()) {
            if (b.m_sTag == tag)
                return &b;
        }
        return nullptr;
    }

    qeltest::GuiLayoutSource m_source;
    qeltest::GuiRecordingLayer m_rec;
    CQVGuiManager m_man;
    // Takes the address of m_man and so must be declared after it: members are built in this order
    // and destroyed in reverse.
    CGuiInGame m_gui{&m_man};
    Client m_client;
    unsigned m_nWidth = 0, m_nHeight = 0;
};

}  // namespace hudtest
