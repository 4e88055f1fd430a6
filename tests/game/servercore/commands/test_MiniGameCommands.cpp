#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVCommandClientServices.h"
#include "CQVMGGunBank.h"
#include "CQVMGModels.h"
#include "CQVMGObstacle.h"
#include "CQVMGTargettingGunBank.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"

namespace {

using qeltest::CommandHarness;
using qeltest::ObjectArg;

// The service hooks read this on each call, so a test can simulate the absence of a running game
// by setting it to null after SetUp.
CQVMiniGame* g_pGame = nullptr;
CQVMiniGameObjectArray* g_pArray = nullptr;
// One entry per started card game, its five arguments joined by commas, so that one comparison
// checks both the number of calls and their values. SetUp empties it, since it outlives a single
// test.
std::vector<std::string> g_cardGames;

// A model standing in for the client's: it answers its model name, keeps
// where it stands and records the animations played on it.
struct StandInModel {
    std::string m_name;
    // Names in the order they were played. Removing an animation also lands here, because that
    // command reaches the model through PlayAnimation too.
    std::vector<std::string> played;
    // Flags of the latest call only. The start value -1 marks a model on which nothing has been
    // played yet, as 0 is a valid flag word.
    int lastFlags = -1;
    Vector m_vPosition;
    Quaternion m_qOrientation;
};

// The mini-game's models without a renderer: stand-ins, and references
// that read null once their stand-in is deleted.
class StandInModels : public CQVMGModels {
public:
    // The cast holds only for pointers that came from New, so a model made in another way must not
    // be mixed in while this class is installed.
    static StandInModel* Of(CQVMGModel* model) { return reinterpret_cast<StandInModel*>(model); }
    CQVMGModel* New(const char* name) override {
        return reinterpret_cast<CQVMGModel*>(
            new StandInModel{name, {}, -1, Vector(0.0f, 0.0f, 0.0f), Quaternion()});
    }
    void Delete(CQVMGModel* model) override {
        // Clears the references before the model is freed, so that a later RefModel gives null
        // instead of a dangling pointer. Several references may name the same model, hence the
        // walk over the whole list.
        for (CQVMGModel*& ref : m_lRefs) {
            ref = ref == model ? nullptr : ref;
        }
        delete Of(model);
    }
    CQVMGModelRef* NewRef(CQVMGModel* model) override {
        m_lRefs.push_back(model);
        // The size after the push is the place counted from 1: the first reference becomes 1, the
        // second 2. No valid reference is therefore a null pointer, which RefModel relies on. The
        // value is a number in pointer form and must not be dereferenced.
        return reinterpret_cast<CQVMGModelRef*>(m_lRefs.size());
    }
    void SetRef(CQVMGModelRef* ref, CQVMGModel* model) override { m_lRefs[Slot(ref)] = model; }
    CQVMGModel* RefModel(const CQVMGModelRef* ref) override {
        // A null reference has to be caught before Slot, which would turn 0 into a huge index by
        // subtracting 1.
        return ref != nullptr ? m_lRefs[Slot(ref)] : nullptr;
    }
    const char* ModelName(CQVMGModel* model) override { return Of(model)->m_name.c_str(); }
    Vector Position(CQVMGModel* model) override { return Of(model)->m_vPosition; }
    // No frames pass here, so the previous position equals the current one and the model appears
    // not to have moved.
    Vector PreviousPosition(CQVMGModel* model) override { return Of(model)->m_vPosition; }
    void SetPosition(CQVMGModel* model, const Vector& position) override {
        Of(model)->m_vPosition = position;
    }
    Quaternion Orientation(CQVMGModel* model) override { return Of(model)->m_qOrientation; }
    void SetOrientation(CQVMGModel* model, const Quaternion& turn) override {
        Of(model)->m_qOrientation = turn;
    }
    int PlayAnimation(CQVMGModel* model, const char* name, float, int flags) override {
        // A std::string cannot be built from a null pointer, so a null name is recorded as an
        // empty one.
        Of(model)->played.push_back(name != nullptr ? name : "");
        Of(model)->lastFlags = flags;
        return 1;
    }

private:
    // A reference is its place in the list, counted from 1.
    static size_t Slot(const CQVMGModelRef* ref) { return reinterpret_cast<size_t>(ref) - 1; }
    // Entries are set to null but not erased, because removing one would shift the places that
    // references already handed out stand for. Growth of the vector does no harm, as a reference
    // is an index and not an address.
    std::vector<CQVMGModel*> m_lRefs;
};

// Asks for the follower side first, since players and enemies carry a list of models, of which
// this takes the first. Anything else must be an obstacle with its single model.
StandInModel* ModelOf(CQVMiniGameObject* object) {
    CQVMGModel* model = object->AsFollower() != nullptr ? object->AsFollower()->GetModel(0)
                                                        : object->AsObstacle()->GetModel();
    return StandInModels::Of(model);
}

// A running mini-game in the client's object table: the player riding the
// track "Racer" (id 0) with a plain and an aiming gun bank, the enemy on
// "Drone" (1), the trigger enemy on "Gate" (2) and the obstacle "Rock" (3).
class MiniGameCommands : public ::testing::Test {
protected:
    void SetUp() override {
        g_pArray = &array;
        // The object table and the models are in place before the game is constructed, so that
        // whatever is created from here on can find them.
        g_cQVMiniGameServices.GetObjectArray = [] { return g_pArray; };
        SetQVMGModels(&models);
        game = new CQVMiniGame(nullptr);
        player = game->SetPlayer({CResRef("racer_body")}, {1}, CResRef("Racer"));
        // The order of these two calls fixes the bank numbers the tests use: 0 is the plain bank,
        // 1 the aiming one.
        player->AddGunBank(new CQVMGGunBank());
        player->AddGunBank(new CQVMGTargettingGunBank());
        drone = game->AddEnemy({CResRef("drone_model")}, {1}, CResRef("Drone"));
        // The trigger is added as an enemy and then flagged, which is why it counts as an enemy in
        // the tests.
        game->AddEnemy({CResRef("gate_model")}, {1}, CResRef("Gate"))->m_bTrigger = 1;
        game->AddObstacle(CResRef("Rock"), Vector(1.0f, 2.0f, 3.0f));
        g_pGame = game;
        g_cardGames.clear();
        CQVCommandClientServices& s = g_cQVCommandClientServices;
        s.GetMiniGame = [] { return g_pGame; };
        s.GetMGOArray = [] { return g_pArray; };
        // Writes the arguments down as the client would receive them, after the command has filled
        // in defaults and normalised the flag.
        s.StartDorvinGame = [](int deck, const CQelString& script, int wager, int flag, uint64_t object) {
            g_cardGames.push_back(std::to_string(deck) + "," + script.CStr() + "," + std::to_string(wager) + "," +
                                  std::to_string(flag) + "," + std::to_string(object));
        };
        // An arbitrary result that the last test expects to see passed through unchanged.
        s.GetDorvinResult = [] { return 3; };
    }
    void TearDown() override {
        delete game;
        g_cQVCommandClientServices = CQVCommandClientServices();
        g_cQVMiniGameServices = CQVMiniGameServices();
        SetQVMGModels(nullptr);
    }

    // Runs a command with the mini-game object of the id as the caller.
    qeltest::CommandCall AsCaller(uint32_t slot, const std::string& name) {
        // The lookup turns the name into the command id that this form of Call takes, so the name
        // has to be a known command. The call passes no arguments and marks the caller as valid.
        const qeltest::CommandSignature* s = qeltest::FindCommandSignature(name);
        return harness.Call(s->id, {}, 0, slot, 1);
    }

    CommandHarness harness;
    StandInModels models;
    CQVMiniGameObjectArray array;
    // TearDown deletes through this pointer and not through g_pGame, so a test may set the global
    // to null without losing the game.
    CQVMiniGame* game = nullptr;
    CQVMiniPlayer* player = nullptr;
    CQVMiniEnemy* drone = nullptr;
};

TEST_F(MiniGameCommands, ObjectsAreFoundBySlotKindAndNameIgnoringCase) {
    // Both the drone and the gate count, as a trigger is still an enemy.
    EXPECT_EQ(harness.CallInt("QVMG_GetEnemyCount", {}), 2);
    EXPECT_EQ(harness.CallInt("QVMG_GetObstacleCount", {}), 1);
    // The number given to QVMG_GetEnemy and QVMG_GetObstacle is a position among objects of that
    // kind, not an id: enemy 1 is the second enemy, the gate in slot 2, and obstacle 0 is the rock
    // in slot 3. A position outside the range, negative ones included, gives 255, as does a name
    // that merely begins like an existing one.
    const struct {
        const char* name;
        std::vector<qeltest::CommandArg> args;
        uint32_t slot;
    } lookups[] = {
        {"QVMG_GetObjectByName", {std::string("rACER")}, 0}, {"QVMG_GetObjectByName", {std::string("Rocks")}, 255},
        {"QVMG_GetPlayer", {}, 0},       {"QVMG_GetEnemy", {1}, 2},    {"QVMG_GetEnemy", {2}, 255},
        {"QVMG_GetEnemy", {-1}, 255},    {"QVMG_GetObstacle", {0}, 3}, {"QVMG_GetObstacle", {1}, 255},
    };
    for (const auto& l : lookups) {
        ASSERT_EQ(harness.Call(l.name, l.args).code, 0) << l.name;
        uint32_t slot = 0;
        ASSERT_TRUE(g_pVirtualMachine->StackPopObject(&slot));
        EXPECT_EQ(slot, l.slot) << l.name;
    }
    // follower, player, enemy, trigger, obstacle for slots 0 to 3 and 300.
    const struct {
        uint32_t slot;
        int kinds[5];
    } kinds[] = {{0, {1, 1, 0, 0, 0}}, {1, {1, 0, 1, 0, 0}}, {2, {1, 0, 1, 1, 1}}, {3, {0, 0, 0, 0, 1}},
                 {300, {0, 0, 0, 0, 0}}};
    const char* const names[5] = {"QVMG_IsFollower", "QVMG_IsPlayer", "QVMG_IsEnemy", "QVMG_IsTrigger",
                                  "QVMG_IsObstacle"};
    for (const auto& k : kinds) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(harness.CallInt(names[i], {ObjectArg{k.slot}}), k.kinds[i]) << names[i] << " " << k.slot;
        }
    }
    // The rock was added as "Rock" but its name reads back in lower case, so scripts should not
    // compare names by their original spelling.
    EXPECT_EQ(harness.CallString("QVMG_GetObjectName", {ObjectArg{3}}), "rock");
    EXPECT_EQ(harness.CallString("QVMG_GetObjectName", {ObjectArg{255}}), "");
}

TEST_F(MiniGameCommands, GunBankSettersKeepTheOldValueForRefusedOnes) {
    const ObjectArg racer{0};
    // The value 0x2 is accepted and the next two are refused; reading 0x2 at the end proves that
    // neither replaced it.
    harness.CallVoid("QVMG_SetGunBankTargetType", {racer, 0, 0x2});
    harness.CallVoid("QVMG_SetGunBankTargetType", {racer, 0, 0x10});
    harness.CallVoid("QVMG_SetGunBankTargetType", {racer, 0, 0x10000001});
    EXPECT_EQ(harness.CallInt("QVMG_GetGunBankTargetType", {racer, 0}), 0x2);
    harness.CallVoid("QVMG_SetGunBankSpeed", {racer, 0, 12.0f});
    harness.CallVoid("QVMG_SetGunBankSpeed", {racer, 0, -1.0f});
    harness.CallVoid("QVMG_SetGunBankLifespan", {racer, 0, 3.0f});
    // A lifespan of exactly 0 is refused as well, not just negative ones, so 3 must survive.
    harness.CallVoid("QVMG_SetGunBankLifespan", {racer, 0, 0.0f});
    harness.CallVoid("QVMG_SetGunBankRateOfFire", {racer, 0, 4.0f});
    harness.CallVoid("QVMG_SetGunBankRateOfFire", {racer, 0, -4.0f});
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetGunBankSpeed", {racer, 0}), 12.0f);
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetGunBankLifespan", {racer, 0}), 3.0f);
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetGunBankRateOfFire", {racer, 0}), 4.0f);
    harness.CallVoid("QVMG_SetGunBankDamage", {racer, 0, 9});
    // Stored in lower case as "bolt". The next name holds a path, is refused, and leaves this one
    // in place.
    harness.CallVoid("QVMG_SetGunBankBulletModel", {racer, 0, std::string("Bolt")});
    harness.CallVoid("QVMG_SetGunBankBulletModel", {racer, 0, std::string("../bolt")});
    EXPECT_EQ(harness.CallInt("QVMG_GetGunBankDamage", {racer, 0}), 9);
    EXPECT_EQ(harness.CallString("QVMG_GetGunBankBulletModel", {racer, 0}), "bolt");
    // Aiming values live only on an aiming gun bank.
    harness.CallVoid("QVMG_SetTargettingGunBankInaccuracy", {racer, 0, 0.5f});
    // The same value went to plain bank 0 just before, where it is dropped: bank 0 reads 0 and
    // bank 1 reads 0.5.
    harness.CallVoid("QVMG_SetTargettingGunBankInaccuracy", {racer, 1, 0.5f});
    // The two spreads follow different rules: a horizontal -1 is stored, while a vertical -0.5 is
    // refused and leaves 0. Sharing one range check between them would break one of the
    // expectations below.
    harness.CallVoid("QVMG_SetTargettingGunBankHorizontalSpread", {racer, 1, -1.0f});
    harness.CallVoid("QVMG_SetTargettingGunBankVerticalSpread", {racer, 1, -0.5f});
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetTargettingGunBankInaccuracy", {racer, 0}), 0.0f);
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetTargettingGunBankInaccuracy", {racer, 1}), 0.5f);
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetTargettingGunBankHorizontalSpread", {racer, 1}), -1.0f);
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetTargettingGunBankVerticalSpread", {racer, 1}), 0.0f);
    EXPECT_EQ(harness.CallInt("QVMG_GetGunBankIsTargetting", {racer, 1}), 1);
    // A gun bank past the count, or an obstacle, reads zeros.
    EXPECT_EQ(harness.CallInt("QVMG_GetGunBankDamage", {racer, 2}), 0);
    EXPECT_EQ(harness.CallInt("QVMG_GetFollowerGunBankCount", {ObjectArg{3}}), 0);
    EXPECT_EQ(harness.CallInt("QVMG_GetFollowerGunBankCount", {racer}), 2);
}

TEST_F(MiniGameCommands, PlayerAndGameValuesRoundTrip) {
    harness.CallVoid("QVMG_SetPlayerTunnelInfinite", {Vector(0.0f, 1.0f, 0.0f)});
    harness.CallVoid("QVMG_SetPlayerOrigin", {Vector(1.0f, 2.0f, 3.0f)});
    EXPECT_EQ(harness.CallVector("QVMG_GetPlayerOrigin", {}).y, 2.0f);
    // No offset is set by this test, so the 3 comes from the origin given above: setting the
    // origin moves the offset along with it.
    EXPECT_EQ(harness.CallVector("QVMG_GetPlayerOffset", {}).z, 3.0f);
    EXPECT_EQ(harness.CallVector("QVMG_GetPlayerTunnelInfinite", {}).y, 1.0f);
    harness.CallVoid("QVMG_SetPlayerTunnelNeg", {Vector(-4.0f, 0.0f, 0.0f)});
    EXPECT_EQ(harness.CallVector("QVMG_GetPlayerTunnelNeg", {}).x, -4.0f);
    harness.CallVoid("QVMG_SetPlayerMaxSpeed", {30.0f});
    harness.CallVoid("QVMG_SetPlayerAccelerationPerSecond", {5.0f});
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetPlayerMaxSpeed", {}), 30.0f);
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetPlayerAccelerationPerSecond", {}), 5.0f);
    // The far distance comes first and the near one second, so 50 is read back as far and 0.5 as
    // near.
    harness.CallVoid("QVMG_SetCameraClipping", {50.0f, 0.5f});
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetCameraNearClip", {}), 0.5f);
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetCameraFarClip", {}), 50.0f);
    // Read before anything sets it, so 60 is the starting value of a new game.
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetLateralAccelPerSec", {}), 60.0f);
    // No player creature on the server: a dexterity modifier of 0.
    harness.CallVoid("QVMG_SetLateralAccelPerSec", {20.0f});
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetLateralAccelPerSec", {}), 20.0f);
    // The force is split by axis: x gives 7 for the lateral acceleration and for the velocity in
    // physics entry 1, and z gives 2 for the jump speed.
    harness.CallVoid("QVMG_PlayerApplyForce", {Vector(7.0f, 9.0f, 2.0f)});
    EXPECT_FLOAT_EQ(game->m_fLateralAccel, 7.0f);
    EXPECT_FLOAT_EQ(game->m_aPhysics[1].m_vVelocity.x, 7.0f);
    EXPECT_FLOAT_EQ(game->m_fJumpSpeed, 2.0f);
    game->SetUpgradeLevel(5, 3);
    EXPECT_EQ(harness.CallInt("QVMG_GetSkimmerUpgrade", {5}), 3);
    EXPECT_EQ(harness.CallInt("QVMG_GetSkimmerUpgrade", {6}), 0);
    // The command treats the kinds differently. The drone stays and the enemy count remains 2,
    // while the rock is taken out and the obstacle count drops from 1 to 0.
    harness.CallVoid("QVMG_DestroyMiniGameObject", {ObjectArg{1}});
    harness.CallVoid("QVMG_DestroyMiniGameObject", {ObjectArg{3}});
    EXPECT_EQ(game->GetEnemyCount(), 2);
    EXPECT_EQ(game->GetObstacleCount(), 0);
    // The obstacle leaves the game, not the object table.
    EXPECT_NE(array.GetMiniGameObject(3, CQVMiniGameObjectArray::KIND_ANY), nullptr);
    // The rock's model survives too, since the position is read from it: z is still the 3 it was
    // placed at. The command accepts an obstacle although its name speaks of followers.
    EXPECT_EQ(harness.CallVector("QVMG_GetFollowerPosition", {ObjectArg{3}}).z, 3.0f);
}

TEST_F(MiniGameCommands, FailedPopsOfTheLenientCommandsReturnZero) {
    // The upgrade query still pushes its level 0; the others push nothing.
    for (const char* name : {"QVMG_GetSkimmerUpgrade", "QVMG_DestroyMiniGameObject", "QVMG_SetJumpSpeed",
                             "QVMG_PlayerApplyForce"}) {
        // A leftover value from the previous round would satisfy the pop and also spoil the height
        // check.
        harness.ClearStack();
        // Claims one argument but pushes none, which makes the command's first pop fail.
        EXPECT_EQ(harness.Call(name, {}, 1).code, 0) << name;
        EXPECT_EQ(harness.Height(), std::string(name) == "QVMG_GetSkimmerUpgrade" ? 1 : 0) << name;
    }
    harness.ClearStack();
    EXPECT_FLOAT_EQ(game->m_fJumpSpeed, 0.0f);
    // The gun bank setters are strict: the same kind of failed pop ends with an error code instead
    // of 0.
    EXPECT_EQ(harness.Call("QVMG_SetGunBankSpeed", {}, 3).code, -2001);
    // Without a running mini-game the getters give zeros and 255.
    g_pGame = nullptr;
    EXPECT_EQ(harness.CallInt("QVMG_GetEnemyCount", {}), 0);
    EXPECT_FLOAT_EQ(harness.CallFloat("QVMG_GetPlayerSpeed", {}), 0.0f);
    EXPECT_EQ(harness.CallVector("QVMG_GetPlayerOffset", {}).x, 0.0f);
}

TEST_F(MiniGameCommands, FollowerHitPointsSoundsAndTheCallersEvents) {
    const ObjectArg enemy{1};
    // The caller's records: nothing yet gives -1, 255 and "".
    for (const char* name : {"QVMG_GetLastBulletHitDamage", "QVMG_GetLastBulletFiredTarget"}) {
        ASSERT_EQ(AsCaller(1, name).code, 0);
        int value = 0;
        ASSERT_TRUE(g_pVirtualMachine->StackPopInteger(&value));
        EXPECT_EQ(value, -1) << name;
    }
    // The prefix "custom_" marks events meant for scripts and is cut off, leaving "boom". The
    // footstep that follows has no such prefix and must not overwrite the recorded event.
    CQVTrackFollower::AnimationEvent(drone->GetModel(0), "custom_boom", drone);
    CQVTrackFollower::AnimationEvent(drone->GetModel(0), "footstep", drone);
    CQVMGBullet bullet;
    bullet.m_nDamage = 6;
    bullet.m_nTargetType = 2;
    // The 0 is the shooter's id, which is the player's slot, and is what QVMG_GetLastBulletShooter
    // must return below.
    drone->RecordBulletHit(bullet, 0, "wing", Vector(0.0f, 0.0f, 0.0f));
    const struct {
        const char* name;
        std::string expected;
    } strings[] = {{"QVMG_GetLastEvent", "boom"}, {"QVMG_GetLastEventModelName", "drone_model"},
                   {"QVMG_GetLastBulletHitPart", "wing"}};
    for (const auto& s : strings) {
        ASSERT_EQ(AsCaller(1, s.name).code, 0);
        CQelString value;
        ASSERT_TRUE(g_pVirtualMachine->StackPopString(&value));
        EXPECT_EQ(std::string(value.CStr()), s.expected) << s.name;
    }
    ASSERT_EQ(AsCaller(1, "QVMG_GetLastBulletShooter").code, 0);
    // Starts at 255 so that the expected 0 can only come from the pop.
    uint32_t shooter = 255;
    ASSERT_TRUE(g_pVirtualMachine->StackPopObject(&shooter));
    EXPECT_EQ(shooter, 0u);
    EXPECT_EQ(AsCaller(1, "QVMG_GetLastBulletHitDamage").code, 0);
    int damage = 0;
    ASSERT_TRUE(g_pVirtualMachine->StackPopInteger(&damage));
    EXPECT_EQ(damage, 6);

    harness.CallVoid("QVMG_SetFollowerMaxHitPoints", {enemy, 10});
    harness.CallVoid("QVMG_SetFollowerHitPoints", {enemy, 8});
    // 8 + 5 would be 13, but the maximum of 10 caps it.
    harness.CallVoid("QVMG_AdjustFollowerHitPoints", {enemy, 5});
    EXPECT_EQ(harness.CallInt("QVMG_GetFollowerHitPoints", {enemy}), 10);
    harness.CallVoid("QVMG_AdjustFollowerHitPoints", {enemy, -4});
    EXPECT_EQ(drone->GetHitPoints(), 6);
    // Compares the drone's whole record, so an extra animation from any of the calls above would
    // fail here as well.
    EXPECT_EQ(ModelOf(drone)->played, (std::vector<std::string>{"damage", "Ready_01"}));
    // The default reaction applies the last change once more.
    ASSERT_EQ(AsCaller(1, "QVMG_OnDamage").code, 0);
    // The -4 is applied to the 6 left before, giving 2, and it remains the recorded change
    // afterwards.
    EXPECT_EQ(drone->GetHitPoints(), 2);
    EXPECT_EQ(AsCaller(1, "QVMG_GetLastHPChange").code, 0);
    int change = 0;
    ASSERT_TRUE(g_pVirtualMachine->StackPopInteger(&change));
    EXPECT_EQ(change, -4);
    // Sound records 0 and 1 exist; others read 0 and change nothing.
    harness.CallVoid("QVMG_SetSoundVolume", {enemy, 1, 70});
    harness.CallVoid("QVMG_SetSoundVolume", {enemy, 2, 70});
    harness.CallVoid("QVMG_SetSoundFrequency", {enemy, -1, 70});
    EXPECT_EQ(harness.CallInt("QVMG_GetSoundVolume", {enemy, 1}), 70);
    EXPECT_EQ(harness.CallInt("QVMG_GetSoundVolume", {enemy, 2}), 0);
    EXPECT_EQ(harness.CallInt("QVMG_GetSoundFrequency", {enemy, -1}), 0);
    // From the 2 points left, -9 goes below zero, so the drone starts dying and no longer counts
    // as an enemy; only the gate remains.
    harness.CallVoid("QVMG_AdjustFollowerHitPoints", {enemy, -9});
    EXPECT_TRUE(drone->IsDying());
    EXPECT_EQ(game->GetEnemyCount(), 1);
}

TEST_F(MiniGameCommands, AnimationFlagsFollowTheScriptsSwitches) {
    StandInModel* rock = ModelOf(array.GetMiniGameObject(3, 0));
    harness.CallVoid("QVMG_PlayAnimation", {ObjectArg{3}, std::string("spin"), 0, 1, 1});
    // The three switches 0, 1, 1 give 41 in total. The next call expects 0, which shows that the
    // flags are built afresh for each call.
    EXPECT_EQ(rock->lastFlags, 1 | 8 | 32);
    harness.CallVoid("QVMG_PlayAnimation", {ObjectArg{3}, std::string("spin"), 1, 0, 0});
    EXPECT_EQ(rock->lastFlags, 0);
    harness.CallVoid("QVMG_PlayAnimation", {ObjectArg{3}, std::string(""), 0, 0, 0});
    EXPECT_EQ(rock->lastFlags, 2);
    harness.CallVoid("QVMG_RemoveAnimation", {ObjectArg{3}, std::string("spin")});
    // Removal is a play request with flag 128, so the name also shows up as the last one played.
    EXPECT_EQ(rock->lastFlags, 128);
    EXPECT_EQ(rock->played.back(), "spin");
}

TEST_F(MiniGameCommands, CardGameStartsWithItsDefaultsAndReportsItsResult) {
    // The count of 3 leaves out the flag and the object, which then become 0 and 2130706432, that
    // is 0x7F000000, the id for no object.
    harness.CallVoid("PlayDorvin", {2, std::string("end_cards"), 50}, 3);
    // Any nonzero flag is passed on as 1, so the 7 is logged as 1, and the object id 0x40 as 64.
    harness.CallVoid("PlayDorvin", {2, std::string("end_cards"), 50, 7, ObjectArg{0x40}});
    EXPECT_EQ(g_cardGames, (std::vector<std::string>{"2,end_cards,50,0,2130706432", "2,end_cards,50,1,64"}));
    EXPECT_EQ(harness.CallInt("GetLastDorvinResult", {}), 3);
}

}  // namespace
