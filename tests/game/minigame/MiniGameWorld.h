#pragma once
// A mini-game over real renderer objects: test-written binary models served
// to the renderer by name ("mg_track": a root with a "modelhook" that its
// one-second "track" animation carries from the origin to (10, 0, 0);
// "mg_ship": a vehicle with "Ready_01", "damage" and "die"; "mg_pod": a
// vehicle without "die"; "mg_rock": an obstacle with "ready";
// "mg_hookless": a track without "modelhook"), the client's object table, a
// script machine that records every script it is asked to run, recorded
// one-shot sounds and story globals, and area files written as GFF.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CResGFF.h"
#include "CVirtualMachine.h"
#include "TempDir.h"
#include "WorkingFolder.h"

class COzmObject;

namespace minigametest {

struct ScriptRun {
    std::string name;
    uint32_t caller;
};

struct SoundPlayed {
    std::string name;
    int group;
    int volume;  // -1 for a positional sound
};

// Records the scripts it is asked to run; runs nothing.
class RecordingMachine : public CVirtualMachine {
public:
    int RunScript(const CQelString& name, uint32_t caller, int) override;
    std::vector<ScriptRun> m_lRuns;
    // Called after each recorded run (a script's effect).
    std::function<void(const ScriptRun&)> m_fnOnRun;
};

class MiniGameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The area file's GFF with the top struct filled.
    void WriteArea(const std::function<void(CResGFF&, CResStruct&)>& fill);
    // A game loaded from the area file; null when Load refuses it.
    CQVMiniGame* LoadGame();
    // Runs of the named script, in order, with their callers.
    std::vector<uint32_t> CallersOf(const std::string& script) const;
    struct AnimRunView {
        int flags;
        float speed;
    };
    // The flags and speed of the animation's run on the object; found 0
    // when it does not play.
    static AnimRunView RunOf(COzmObject* object, const char* animation, bool* found);

    qeltest::TempDir m_cDir;
    qeltest::WorkingFolder m_cFolder;
    CQVMiniGameObjectArray m_cTable;
    RecordingMachine m_cMachine;
    CVirtualMachine* m_pOldMachine = nullptr;
    std::string m_sArea;
    CResGFF m_cAreaFile;
    CQVMiniGame* m_pGame = nullptr;

    static MiniGameTest* s_pCurrent;
    std::vector<SoundPlayed> m_lSounds;
    std::vector<std::pair<std::string, int>> m_lGlobals;
};

// Area-file writers: a follower struct's "Models" list and "Track".
void WriteFollower(CResGFF& gff, CResStruct& follower, const std::vector<std::string>& models,
                   const std::string& track);
void WriteScripts(CResGFF& gff, CResStruct& owner, const std::vector<std::pair<const char*, const char*>>& scripts);

using Fill = std::function<void(CResGFF&, CResStruct&)>;

// A "MiniGame" struct of the type with a player riding the models on the
// track (with the camera hook "mg_ship" in the turret game, unless told
// otherwise); more fills the rest of the game, player the player's struct.
Fill Game(uint32_t type, const Fill& more = nullptr, const Fill& player = nullptr,
          const std::vector<std::string>& models = {"mg_ship"}, const std::string& track = "mg_track",
          const std::string& camera = "mg_ship");
// An "Enemies" list entry per fill.
Fill Enemies(const std::vector<Fill>& enemies);

}  // namespace minigametest
