/*
 * Runs a small menu tree inside one list box and applies the picked grant directly to the server's
 * creature. Picking in the main menu rebuilds the list as a sub-list; picking there finds the
 * creature, grants, and ends in FinishGrant. Each list is built between BeginList and EndList,
 * with m_nMenuLevel telling Back where it stands. Powers are identified by a stored row, skills
 * and feats by their position in the list. Power and feat grants walk the prerequisites
 * recursively, with a visited list and a depth limit to end the walk.
 */
#include "CQVGuiPowersFeatsSkillsDebugMenu.h"

#include <algorithm>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVFeat.h"
#include "CQVGuiManager.h"
#include "DebugMenuList.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSkill.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQelBase.h"
#include "CResRef.h"
#include "CServerQelApp.h"

namespace {


// Null also when the rules or their spell array are not there, so callers need just one check.
const CQVSpell* PowerOf(int32_t power) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->GetSpell(power)
                                                                    : nullptr;
}

CQVGuiPowersFeatsSkillsDebugMenu* MenuOf(void* target) {
    return static_cast<CQVGuiPowersFeatsSkillsDebugMenu*>(target);
}

}  // namespace

CQVGuiPowersFeatsSkillsDebugMenu::CQVGuiPowersFeatsSkillsDebugMenu(CQVGuiManager* manager, CGuiInGame* gui)
    : CQVGuiPanel(manager), m_pGui(gui) {
    StartLoadFromLayout(CResRef("debug_p"), 1, 1);
    InitControl(m_cList, CQelString("LB_OPTIONS"), 1, 1);
    InitControl(m_cBuild, CQelString("LBL_BUILD"), 1, 1);
    StopLoadFromLayout();
    m_cBuild.SetText(CQelString("Build: ") + g_sBuildNumber);
    CreateMainPowersFeatsSkillsMenu();
    SetActiveControl(&m_cList);
    CenterPanel();
}

int CQVGuiPowersFeatsSkillsDebugMenu::HandleInputEvent(int event, int pressed) {
    if (pressed) {
        if (debugmenu::IsBackEvent(event)) {
            Back();
            // The pressed back event is used up here, whether it changed the list or hid the
            // panel.
            return 1;
        }
        debugmenu::PlayMoveSound(m_pManager, event);
    }
    return CQVGuiPanel::HandleInputEvent(event, pressed);
}

CQVGuiButton* CQVGuiPowersFeatsSkillsDebugMenu::CreateOption(const CQelString& text, CQVGuiCallback handler) {
    return debugmenu::AddOption(m_cList, m_lOptions, this, text, handler);
}

// Empties both the list box and the collected options before new ones are made; EndList must
// follow to put the new options into the box.
void CQVGuiPowersFeatsSkillsDebugMenu::BeginList(int level) {
    m_cList.ClearItems();
    m_lOptions.SetSize(0);
    m_nMenuLevel = level;
}

void CQVGuiPowersFeatsSkillsDebugMenu::EndList() {
    debugmenu::FillList(m_cList, m_lOptions);
    SetActiveControl(&m_cList);
}

void CQVGuiPowersFeatsSkillsDebugMenu::CreateMainPowersFeatsSkillsMenu() {
    BeginList(kMainMenu);
    CreateOption(CQelString("Add Power"), OnAddPowerPicked);
    CreateOption(CQelString("Add Skill"), OnAddSkillPicked);
    CreateOption(CQelString("Add Feat"), OnAddFeatPicked);
    EndList();
}

void CQVGuiPowersFeatsSkillsDebugMenu::CreatePowersSubMenu() {
    BeginList(kPowers);
    const CQVSpellArray* powers = g_pRules != nullptr ? g_pRules->m_pSpellArray : nullptr;
    for (int32_t row = 0; powers != nullptr && row < powers->m_nNumSpells; ++row) {
        const CQVSpell* power = powers->GetSpell(row);
        // Rows left out here make list positions differ from table rows, which is why the row is
        // stored as the option's user value. If row 0 is skipped, row 1 sits at position 0 but
        // still carries 1.
        if (power == nullptr || power->m_nUserType != 1 || power->m_nName == 0)
            continue;
        CreateOption(CQelString("Add ") + power->GetSpellNameText(), OnPowerPicked)->SetUserValue(row);
    }
    EndList();
}

void CQVGuiPowersFeatsSkillsDebugMenu::CreateSkillsSubMenu() {
    BeginList(kSkills);
    // No skill is skipped, so the position in the list is the skill number that OnSkillPicked
    // reads back.
    for (int skill = 0; g_pRules != nullptr && g_pRules->m_lstSkills != nullptr && skill < g_pRules->m_nNumSkills;
         ++skill)
        CreateOption(CQelString("Add ") + g_pRules->m_lstSkills[skill].GetNameText(), OnSkillPicked);
    EndList();
}

void CQVGuiPowersFeatsSkillsDebugMenu::CreateFeatsSubMenu() {
    BeginList(kFeats);
    for (int i = 0; g_pRules != nullptr && g_pRules->m_pnValidFeats != nullptr && i < g_pRules->m_nNumValidFeats;
         ++i) {
        const CQVFeat* feat = g_pRules->GetFeat(g_pRules->m_pnValidFeats[i]);
        // A feat without a record still gets an option, which keeps positions equal to indexes
        // into m_pnValidFeats. Picking it grants nothing.
        CreateOption(CQelString("Add ") + (feat != nullptr ? feat->GetNameText() : CQelString()), OnFeatPicked);
    }
    EndList();
}

void CQVGuiPowersFeatsSkillsDebugMenu::Back() {
    // From a sub-list just the contents change and the panel stays up.
    if (m_nMenuLevel != kMainMenu) {
        CreateMainPowersFeatsSkillsMenu();
        return;
    }
    if (m_pGui != nullptr) {
        m_pGui->HidePowersFeatsSkillsDebugMenu();
        m_pGui->ShowDebugMenu();
    }
}

CQVSCreature* CQVGuiPowersFeatsSkillsDebugMenu::PlayerCreature() {
    CServerQelApp* server = CClientQelAppInternal::Server();
    // The creature comes from the server application, so a grant changes the game's own state and
    // not a client copy.
    return server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
}

void CQVGuiPowersFeatsSkillsDebugMenu::FinishGrant() {
    // Rebuilding the main list here means the panel opens at the top level next time. It also
    // deletes the picked option, so handlers must not touch their control after this call.
    CreateMainPowersFeatsSkillsMenu();
    if (m_pGui != nullptr)
        m_pGui->HidePowersFeatsSkillsDebugMenu();
}

void CQVGuiPowersFeatsSkillsDebugMenu::OnAddPowerPicked(void* target, CQVGuiControl* control) {
    if (control->IsActivated())
        MenuOf(target)->CreatePowersSubMenu();
}

void CQVGuiPowersFeatsSkillsDebugMenu::OnAddSkillPicked(void* target, CQVGuiControl* control) {
    if (control->IsActivated())
        MenuOf(target)->CreateSkillsSubMenu();
}

void CQVGuiPowersFeatsSkillsDebugMenu::OnAddFeatPicked(void* target, CQVGuiControl* control) {
    if (control->IsActivated())
        MenuOf(target)->CreateFeatsSubMenu();
}

// The option is read before the list is rebuilt, which deletes it.
void CQVGuiPowersFeatsSkillsDebugMenu::OnPowerPicked(void* target, CQVGuiControl* control) {
    if (!control->IsActivated())
        return;
    CQVGuiPowersFeatsSkillsDebugMenu* menu = MenuOf(target);
    const int32_t power = static_cast<int32_t>(control->GetUserValue());
    CQVSCreature* creature = PlayerCreature();
    // An unknown power or a missing creature grants nothing, yet the menu still resets and hides.
    if (PowerOf(power) != nullptr && creature != nullptr)
        menu->AddPrerequisiteSpells(static_cast<uint32_t>(power), creature);
    menu->FinishGrant();
}

void CQVGuiPowersFeatsSkillsDebugMenu::OnFeatPicked(void* target, CQVGuiControl* control) {
    if (!control->IsActivated())
        return;
    CQVGuiPowersFeatsSkillsDebugMenu* menu = MenuOf(target);
    const int position = control->GetId();
    CQVSCreature* creature = PlayerCreature();
    // The position is checked against the current feat list before it is used as an index.
    if (position >= 0 && g_pRules != nullptr && g_pRules->m_pnValidFeats != nullptr &&
        position < g_pRules->m_nNumValidFeats && creature != nullptr) {
        const uint16_t feat = g_pRules->m_pnValidFeats[position];
        if (g_pRules->GetFeat(feat) != nullptr)
            menu->AddPrerequisiteFeats(feat, creature);
    }
    menu->FinishGrant();
}

void CQVGuiPowersFeatsSkillsDebugMenu::OnSkillPicked(void* target, CQVGuiControl* control) {
    if (!control->IsActivated())
        return;
    CQVGuiPowersFeatsSkillsDebugMenu* menu = MenuOf(target);
    const int position = control->GetId();
    CQVSCreature* creature = PlayerCreature();
    // GrantSkill takes the number as a uint8_t; a position above 255 would wrap to a different
    // skill.
    if (position >= 0 && position <= 255 && creature != nullptr)
        GrantSkill(static_cast<uint8_t>(position), creature);
    menu->FinishGrant();
}

void CQVGuiPowersFeatsSkillsDebugMenu::GrantSkill(uint8_t skill, CQVSCreature* creature) {
    if (creature == nullptr || creature->m_pStats == nullptr)
        return;
    // Level 10 gives rank 13. Level 125 would give 128, which the cap brings down to 127, the
    // largest value the int8_t below can hold.
    const int rank = std::min(static_cast<int>(creature->m_pStats->GetLevel(0)) + 3, kMaxSkillRank);
    creature->m_pStats->SetSkillRank(skill, static_cast<int8_t>(rank));
}

void CQVGuiPowersFeatsSkillsDebugMenu::AddPrerequisiteSpells(uint32_t power, CQVSCreature* creature) {
    // Larger values would turn negative in the cast to int32_t.
    if (creature == nullptr || creature->m_pStats == nullptr || power > 0x7FFFFFFFu)
        return;
    // One visited list serves the whole walk, so a power reached by two paths is handled once.
    std::vector<int32_t> visited;
    AddSpell(static_cast<int32_t>(power), creature, visited, 0);
}

void CQVGuiPowersFeatsSkillsDebugMenu::AddSpell(int32_t power, CQVSCreature* creature, std::vector<int32_t>& visited,
                                                int depth) {
    const CQVSpell* record = PowerOf(power);
    // The picked power has depth 0, so depth 32 is still handled and 33 is dropped.
    if (record == nullptr || depth > kMaxPrerequisiteDepth ||
        std::find(visited.begin(), visited.end(), power) != visited.end())
        return;
    // Marked before the recursion, so a loop ends: if A needs B and B needs A, the second visit to
    // A returns at once, then B is added and after it A.
    visited.push_back(power);
    CQVSCreatureStats* stats = creature->m_pStats;
    for (int32_t prerequisite : record->m_nPrerequisites) {
        // The first -1 ends the prerequisites; entries after it are not read.
        if (prerequisite == -1)
            break;
        // A prerequisite the creature already has is passed over together with its own
        // prerequisites.
        if (!stats->HasSpell(0, prerequisite, 0))
            AddSpell(prerequisite, creature, visited, depth + 1);
    }
    // Known powers belong to the last class; a creature without one has
    // nowhere to keep the power.
    const int lastClass = static_cast<int>(stats->m_nNumMultiClasses) - 1;
    // Two classes give index 1; none gives -1 and ends here. The prerequisites met the same check
    // in their own calls, so they were not added either.
    if (lastClass < 0 || lastClass >= CQVSCreatureStats::kMaxClasses)
        return;
    stats->AddKnownSpell(static_cast<uint8_t>(lastClass), power);
}

void CQVGuiPowersFeatsSkillsDebugMenu::AddPrerequisiteFeats(uint16_t feat, CQVSCreature* creature) {
    if (creature == nullptr || creature->m_pStats == nullptr)
        return;
    std::vector<uint16_t> visited;
    AddFeat(feat, creature, visited, 0);
}

void CQVGuiPowersFeatsSkillsDebugMenu::AddFeat(uint16_t feat, CQVSCreature* creature, std::vector<uint16_t>& visited,
                                               int depth) {
    const CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    // The same guards as in AddSpell: unknown feat, too deep, or already visited.
    if (record == nullptr || depth > kMaxPrerequisiteDepth ||
        std::find(visited.begin(), visited.end(), feat) != visited.end())
        return;
    visited.push_back(feat);
    CQVSCreatureStats* stats = creature->m_pStats;
    for (uint16_t prerequisite : record->m_nRequiredFeats) {
        // NO_FEAT skips just its own slot, so a requirement in a later slot still counts, unlike
        // the -1 that ends a power's list.
        if (prerequisite != CQVFeat::NO_FEAT && !stats->HasFeat(prerequisite))
            AddFeat(prerequisite, creature, visited, depth + 1);
    }
    // Reached after the recursion, so the required feats are in place before the feat that needs
    // them.
    stats->AddFeat(feat);
}
