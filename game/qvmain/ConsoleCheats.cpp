/*
 * Implements the console's cheat commands as small handlers that look up the objects they need at
 * each call. The handlers check GetCheatsTurnedOn themselves, so registering them is harmless
 * while cheats are off, and a new handler has to make the same check. Handlers taking text parse
 * it with CheatNumber or CheatResourceName, which turn missing or unsuitable input into 0 or an
 * empty name. Most changes go straight to server objects such as the creature, its stats or the
 * party table, while others flip client options or send a message through the client.
 * InstallConsoleCheats ties the handlers to their command names.
 */
#include "ConsoleCheats.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CAppManager.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "ConsoleFunc.h"
#include "ConsoleServices.h"
#include "GetCheatsTurnedOn.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVGuiInGameMap.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQelString.h"
#include "CServerQelApp.h"
#include "QelNames.h"

namespace {

const int kMaxStatValue = 99;
const int kDefaultGiveCount = 99;
const int kMinCreditsGiven = 99;
const int kMaxAlignmentStep = 100;
const int kTopLevel = 20;
// The level at which addlevel stops for a creature whose GetIsTarn answers false.
const int kTopLevelWithoutPsi = 15;
const float kWhereAmISeconds = 10.0f;

CClientQelApp* CheatClient() {
    return g_pAppManager != nullptr ? g_pAppManager->m_pClient : nullptr;
}

CServerQelApp* CheatServer() {
    return g_pAppManager != nullptr ? g_pAppManager->m_pServer : nullptr;
}

// The server creature the local player controls; null without one.
CQVSCreature* CheatPlayerCreature() {
    CServerQelApp* server = CheatServer();
    return server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
}

// Null when any link is missing: the manager, the server, the creature or its stats.
CQVSCreatureStats* CheatPlayerStats() {
    CQVSCreature* creature = CheatPlayerCreature();
    return creature != nullptr ? creature->m_pStats : nullptr;
}

CQVPartyTable* CheatPartyTable() {
    CServerQelApp* server = CheatServer();
    return server != nullptr ? server->GetPartyTable() : nullptr;
}

CQVCArea* CheatClientArea() {
    CClientQelApp* client = CheatClient();
    CQVCModule* module = client != nullptr ? client->GetModule() : nullptr;
    return module != nullptr ? module->m_pArea : nullptr;
}

// The number of the command's text as "%d" reads it: leading blanks, a
// sign and digits; 0 when there is none, kept within the int range.
int CheatNumber(const char* text) {
    if (text == nullptr)
        return 0;
    // strtoll itself stops at the long long limits, so the clamp below also covers longer digit
    // strings. "5000000000" becomes 2147483647.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Limits a stat to 0 to 99: 150 becomes 99 and -5 becomes 0. A command given without a number
// therefore sets the stat to 0. The upper limit also makes the callers' casts to 8 bits lossless.
int CheatStatValue(int n) {
    return std::clamp(n, 0, kMaxStatValue);
}

// 99 for no number (0) or 100 and more; none for a negative number.
int CheatGiveCount(int n) {
    if (n < 0)
        return 0;
    if (n == 0 || n > kMaxStatValue)
        return kDefaultGiveCount;
    return n;
}

// The first word of the text (up to the first blank), taken into a string
// of its own; "" unless it is a resource name.
std::string CheatResourceName(const char* text) {
    if (text == nullptr)
        return std::string();
    const std::string line(text);
    // Without a blank, find returns npos and substr takes the whole text. Only the space character
    // ends the word, not a tab.
    const std::string word = line.substr(0, line.find(' '));
    return QelIsResourceName(word.c_str()) ? word : std::string();
}

// Makes one acquire call per item, so a count of 0 or less gives nothing. There is no cheat check
// here; callers must have made it.
void CheatGive(const char* templateName, int count) {
    CClientQelApp* client = CheatClient();
    if (client == nullptr)
        return;
    const CQelString name(templateName);
    for (int i = 0; i < count; ++i)
        client->CreatureAcquireItem(client->GetPlayerCreatureId(), name);
}

// With no number the player gets 99 items, with "5" five, and with "-3" none.
void CheatGiveCounted(const char* templateName, const char* text) {
    if (!GetCheatsTurnedOn())
        return;
    CheatGive(templateName, CheatGiveCount(CheatNumber(text)));
}

// The party table is only tested, not used: without one the command does nothing. The skill
// argument is passed to SetSkillRank as it stands.
void CheatSetSkill(uint8_t skill, const char* text) {
    if (!GetCheatsTurnedOn() || CheatPartyTable() == nullptr)
        return;
    if (CQVSCreatureStats* stats = CheatPlayerStats())
        stats->SetSkillRank(skill, static_cast<int8_t>(CheatStatValue(CheatNumber(text))));
}

// The setter comes in as a function pointer so that the checks and parsing are shared although the
// setters differ; SetCONBase, for one, takes a second argument. The lambdas passed in must stay
// without captures, or they no longer convert to this pointer type.
void CheatSetAbility(void (*set)(CQVSCreatureStats*, uint8_t), const char* text) {
    if (!GetCheatsTurnedOn() || CheatPartyTable() == nullptr)
        return;
    if (CQVSCreatureStats* stats = CheatPlayerStats())
        set(stats, static_cast<uint8_t>(CheatStatValue(CheatNumber(text))));
}

// Applies the step as given; the two callers have already limited it to -100 to 100.
void CheatModifyAlignment(int delta) {
    if (!GetCheatsTurnedOn())
        return;
    if (CQVSCreatureStats* stats = CheatPlayerStats())
        stats->ModifyAlignment(delta, 0);
}

// ---- The commands, in the order they register ----

void heal() {
    CClientQelApp* client = CheatClient();
    if (GetCheatsTurnedOn() && client != nullptr && client->GetQVCMessage() != nullptr)
        client->GetQVCMessage()->SendPlayerToServerCheat_Resurrect();
}

// The eight skill commands differ only in the skill number, 0 to 7, that they hand on.
void setcomputeruse(char* text) { CheatSetSkill(0, text); }
void setdemolitions(char* text) { CheatSetSkill(1, text); }
void setstealth(char* text) { CheatSetSkill(2, text); }
void setawareness(char* text) { CheatSetSkill(3, text); }
void setpersuade(char* text) { CheatSetSkill(4, text); }
void setrepair(char* text) { CheatSetSkill(5, text); }
void setsecurity(char* text) { CheatSetSkill(6, text); }
void settreatinjury(char* text) { CheatSetSkill(7, text); }

void setstrength(char* text) {
    CheatSetAbility([](CQVSCreatureStats* s, uint8_t v) { s->SetSTRBase(v); }, text);
}
void setdexterity(char* text) {
    CheatSetAbility([](CQVSCreatureStats* s, uint8_t v) { s->SetDEXBase(v); }, text);
}
void setconstitution(char* text) {
    CheatSetAbility([](CQVSCreatureStats* s, uint8_t v) { s->SetCONBase(v, 1); }, text);
}
void setintelligence(char* text) {
    CheatSetAbility([](CQVSCreatureStats* s, uint8_t v) { s->SetINTBase(v); }, text);
}
void setwisdom(char* text) {
    CheatSetAbility([](CQVSCreatureStats* s, uint8_t v) { s->SetWISBase(v); }, text);
}
void setcharisma(char* text) {
    CheatSetAbility([](CQVSCreatureStats* s, uint8_t v) { s->SetCHABase(v); }, text);
}

void addexp(char* text) {
    if (!GetCheatsTurnedOn())
        return;
    const int n = CheatNumber(text);
    CQVPartyTable* party = CheatPartyTable();
    // Zero, a negative number and missing text all stop here, so the command can only add
    // experience.
    if (party != nullptr && n > 0)
        party->DistributeExperience(n, 1);
}

// A toggle: entering the command a second time restores the earlier setting.
void turbo() {
    CClientQelApp* client = CheatClient();
    if (GetCheatsTurnedOn() && client != nullptr)
        client->GetClientOptions()->m_bTurbo = !client->GetClientOptions()->m_bTurbo;
}

void invulnerability() {
    CClientQelApp* client = CheatClient();
    if (GetCheatsTurnedOn() && client != nullptr && client->GetQVCMessage() != nullptr)
        client->GetQVCMessage()->SendPlayerToServerCheat_Invulnerability();
}

void restartminigame() {
    if (!GetCheatsTurnedOn())
        return;
    CQVCArea* area = CheatClientArea();
    // The area alone is not enough; without a running minigame there is nothing to restart.
    if (area != nullptr && area->m_pMiniGame != nullptr)
        area->RestartMiniGame();
}

void bright() {
    if (!GetCheatsTurnedOn())
        return;
    if (CQVCArea* area = CheatClientArea())
        area->ForceBrightSunAndMoon();
}

// Takes its number as an int, not as text. A negative number moves the other way: -30 here has the
// same effect as adddarkpath with 30.
void addlightpath(int n) {
    CheatModifyAlignment(std::clamp(n, -kMaxAlignmentStep, kMaxAlignmentStep));
}

// For example, 250 is clamped to 100 and applied as -100.
void adddarkpath(int n) {
    // Clamped before negating, so that the lowest int cannot overflow.
    CheatModifyAlignment(-std::clamp(n, -kMaxAlignmentStep, kMaxAlignmentStep));
}

// Flips a global flag, so unlike the other toggles it works without a client.
void revealmap() {
    if (GetCheatsTurnedOn())
        g_bShowFogOfWar = !g_bShowFogOfWar;
}

void givecredits(char* text) {
    const int n = CheatNumber(text);
    if (!GetCheatsTurnedOn())
        return;
    CQVSCreature* creature = CheatPlayerCreature();
    // A missing number reads as 0 and gives nothing here, whereas the counted item commands treat
    // it as 99.
    if (creature == nullptr || n < 1)
        return;
    // At least 99 credits; the sum stops at the largest count.
    const int64_t sum = static_cast<int64_t>(creature->GetGold()) + std::max(n, kMinCreditsGiven);
    // With 500 credits, asking for 10 gives 500 + 99 = 599 and asking for 1000 gives 1500. The sum
    // is made in 64 bits so that it can be capped before it is narrowed.
    creature->SetGold(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)));
}

void giveitem(char* text) {
    if (!GetCheatsTurnedOn())
        return;
    const std::string name = CheatResourceName(text);
    if (!name.empty())
        CheatGive(name.c_str(), 1);
}

// These four commands differ only in the fixed template name; the optional number is the item
// count.
void givemed(char* text) { CheatGiveCounted("g_i_medeqpmnt02", text); }
void giverepair(char* text) { CheatGiveCounted("g_i_amkrepeqp002", text); }
void givecomspikes(char* text) { CheatGiveCounted("g_i_progspike01", text); }
void givesecspikes(char* text) { CheatGiveCounted("g_i_secspike01", text); }

void givevornarmour() {
    if (GetCheatsTurnedOn())
        CheatGive("ptar_vornarmor", 1);
}

void warp(char* text) {
    if (!GetCheatsTurnedOn())
        return;
    CServerQelApp* server = CheatServer();
    const std::string name = CheatResourceName(text);
    if (server == nullptr || name.empty())
        return;
    // Only records the request: the module name first, then the flag that marks it pending. No
    // module is loaded within this command.
    server->SetMoveToModuleString(CQelString(name.c_str()));
    server->SetMoveToModulePending(1);
}

void infiniteuses() {
    CClientQelApp* client = CheatClient();
    if (GetCheatsTurnedOn() && client != nullptr)
        client->GetClientOptions()->m_bInfiniteUses = !client->GetClientOptions()->m_bInfiniteUses;
}

void whereami() {
    if (!GetCheatsTurnedOn())
        return;
    CQVSCreature* creature = CheatPlayerCreature();
    // PostString is tested because this handler calls the table entry directly, without the null
    // check on text that the console's own Post makes.
    if (creature == nullptr || g_ConsoleServices.PostString == nullptr)
        return;
    // The server cannot be null here, since the creature was found through it. A missing module
    // only drops the first line; the position is still shown.
    CQVSModule* module = CheatServer()->GetModule();
    if (module != nullptr) {
        const std::string text = std::string("Module: ") + module->m_sModuleName.CStr();
        g_ConsoleServices.PostString(text.c_str(), 3, 3, kWhereAmISeconds);
    }
    // Large enough for the widest finite floats: each takes at most 43 characters with sign, 39
    // digits, point and two decimals, so the text needs about 146 bytes.
    char position[160];
    std::snprintf(position, sizeof(position), "Position: (%3.2f, %3.2f, %3.2f)",
                  static_cast<double>(creature->m_vPosition.x), static_cast<double>(creature->m_vPosition.y),
                  static_cast<double>(creature->m_vPosition.z));
    g_ConsoleServices.PostString(position, 3, 4, kWhereAmISeconds);
}

void addlevel() {
    if (!GetCheatsTurnedOn())
        return;
    CServerQelApp* server = CheatServer();
    CQVPartyTable* party = CheatPartyTable();
    auto* player = static_cast<CQVSPlayer*>(server->GetClientObjectByPlayerId(0, 1));
    CQVSCreature* creature = player != nullptr ? player->GetCreature() : nullptr;
    if (party == nullptr || creature == nullptr || creature->m_pStats == nullptr)
        return;
    CQVSCreatureStats* stats = creature->m_pStats;
    const int level = stats->GetLevel(0);
    // Level 20 stops every creature, and level 15 already stops one whose GetIsTarn answers false.
    // At level 17, for example, only a creature answering true goes on.
    if (level >= kTopLevel || (level >= kTopLevelWithoutPsi && !stats->GetIsTarn()))
        return;
    // The level is not set directly: the experience goes through the party table, by the same call
    // that addexp uses.
    party->DistributeExperience(stats->GetExpNeededForLevelUp(), 1);
}

void dancedancetolvak() {
    GetCheatsTurnedOn();
}

}  // namespace

// The function-local static is built once, so calling this again registers nothing twice. A
// handler may take no argument, a char* or an int, as the entries below show.
void InstallConsoleCheats() {
    // Registered at the first call, in this order, for the program's life.
    static ConsoleFunc commands[] = {
        {"heal", heal},
        {"setcomputeruse", setcomputeruse},
        {"setdemolitions", setdemolitions},
        {"setstealth", setstealth},
        {"setawareness", setawareness},
        {"setpersuade", setpersuade},
        {"setrepair", setrepair},
        {"setsecurity", setsecurity},
        {"settreatinjury", settreatinjury},
        {"setstrength", setstrength},
        {"setdexterity", setdexterity},
        {"setconstitution", setconstitution},
        {"setintelligence", setintelligence},
        {"setwisdom", setwisdom},
        {"setcharisma", setcharisma},
        {"addexp", addexp},
        {"turbo", turbo},
        {"invulnerability", invulnerability},
        {"restartminigame", restartminigame},
        {"bright", bright},
        {"addlightpath", addlightpath},
        {"adddarkpath", adddarkpath},
        {"revealmap", revealmap},
        {"givecredits", givecredits},
        {"giveitem", giveitem},
        {"givemed", givemed},
        {"giverepair", giverepair},
        {"givecomspikes", givecomspikes},
        {"givesecspikes", givesecspikes},
        {"givevornarmour", givevornarmour},
        {"warp", warp},
        {"infiniteuses", infiniteuses},
        {"whereami", whereami},
        {"addlevel", addlevel},
        {"dancedancetolvak", dancedancetolvak},
    };
    (void)commands;
}
