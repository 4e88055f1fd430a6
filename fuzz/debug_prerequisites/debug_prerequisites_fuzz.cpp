// The developer menu that grants powers and feats walks their prerequisite
// chains through the power table ("spells") and the feat table ("feat").
// Input: a power row and a feat row (a byte each), then the power table's
// 2DA text or binary form, "\n===\n", the feat table's. The rules read both;
// the menu lists the powers and feats and grants the two rows, with their
// prerequisites, to a creature with a class.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../common/FuzzInput.h"
#include "../common/FuzzScratch.h"
#include "../common/FuzzServerObjects.h"
#include "CQVGuiManager.h"
#include "CQVGuiPowersFeatsSkillsDebugMenu.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"

namespace {

const char kFolder[] = "fuzz_debug_prerequisites";

CQVGuiPowersFeatsSkillsDebugMenu* g_menu = nullptr;

void SetUp() {
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("PREREQFUZZ", qelfuzz::ScratchFolder(kFolder).c_str());
    // The menu is made once, as the in-game GUI makes it, without the GUI.
    g_menu = new CQVGuiPowersFeatsSkillsDebugMenu(new CQVGuiManager(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16)) {
        return 0;
    }
    if (g_menu == nullptr) {
        SetUp();
    }
    const char* cursor = reinterpret_cast<const char*>(data) + 2;
    const char* end = reinterpret_cast<const char*>(data) + size;
    const std::string powers = qelfuzz::NextPart(cursor, end);
    const std::string feats = qelfuzz::NextPart(cursor, end);
    const std::filesystem::path& folder = qelfuzz::ScratchFolder(kFolder);
    if (!qelfuzz::WriteBytes(folder / "spells.2da", powers.data(), powers.size()) ||
        !qelfuzz::WriteBytes(folder / "feat.2da", feats.data(), feats.size())) {
        std::abort();
    }
    qelfuzz::UseObjectTable();
    g_pQelResMan = new CQelResMan();
    g_pQelResMan->AddResourceDirectory("PREREQFUZZ:");
    g_pRules = new CQVRules();
    {
        CQVSCreature creature;
        CQVSCreatureStats* stats = creature.m_pStats;
        stats->m_nNumMultiClasses = 1;
        stats->m_ClassInfo[0].m_nClass = 0;
        stats->m_ClassInfo[0].m_nLevel = 3;
        g_menu->CreatePowersSubMenu();
        g_menu->CreateFeatsSubMenu();
        g_menu->AddPrerequisiteSpells(data[0], &creature);
        g_menu->AddPrerequisiteFeats(data[1], &creature);
        // Granted twice: what the creature has is not granted again.
        g_menu->AddPrerequisiteSpells(data[0], &creature);
        g_menu->AddPrerequisiteFeats(data[1], &creature);
        g_menu->CreateMainPowersFeatsSkillsMenu();
    }
    delete g_pRules;
    g_pRules = nullptr;
    delete g_pQelResMan;
    g_pQelResMan = nullptr;
    return 0;
}
