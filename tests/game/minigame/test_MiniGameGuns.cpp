// Gun banks from the area file, the guns on the followers' parts, their
// firing and aiming behaviours, the bullets they spawn, and the guns'
// deaths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "COzmObject.h"
#include "CQVCMiniGameModels.h"
#include "CQVMGBehaviorBullet.h"
#include "CQVMGBehaviorFire.h"
#include "CQVMGBehaviorTrack.h"
#include "CQVMGTargettingGunBank.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "MiniGameWorld.h"
#include "Quaternion.h"
#include "SafePointer.h"

namespace minigametest {
namespace {

// Members are in the order the tests' brace lists use, so {1, "mg_gun", "mg_flash"} changes the
// bullet and keeps the other defaults. A new member belongs at the end.
struct GunRow {
    // 64 bits wide, so that it holds the full unsigned 32-bit range of ids as well as the negative
    // mark.
    int64_t bankId;  // below 0: no "BankID"
    const char* gun = "mg_gun";
    const char* bullet = "mg_bolt";
    uint32_t targetType = 2;
    float speed = 30.0f;
    float rate = 0.5f;
    bool aiming = false;
};

// A "Gun_Banks" list of the entries.
Fill GunBanks(const std::vector<GunRow>& guns) {
    return [=](CResGFF& gff, CResStruct& follower) {
        CResList list;
        gff.AddList(&list, &follower, "Gun_Banks");
        for (const GunRow& g : guns) {
            CResStruct entry;
            gff.AddListElement(&entry, &list, 0);
            if (g.bankId >= 0)
                gff.WriteFieldDWORD(&entry, static_cast<uint32_t>(g.bankId), "BankID");
            gff.WriteFieldCResRef(&entry, CResRef(g.gun), "Gun_Model");
            // These four fields are what tells an aiming bank from a plain one in the file. They
            // are left out, not written as 0, when the row does not aim.
            if (g.aiming) {
                gff.WriteFieldFLOAT(&entry, 100.0f, "Sensing_Radius");
                gff.WriteFieldFLOAT(&entry, 20.0f, "Horiz_Spread");
                gff.WriteFieldFLOAT(&entry, 20.0f, "Vert_Spread");
                gff.WriteFieldFLOAT(&entry, 1.0f, "Inaccuracy");
            }
            CResStruct bullet;
            gff.AddStructToStruct(&bullet, &entry, "Bullet", 0);
            gff.WriteFieldCResRef(&bullet, CResRef(g.bullet), "Bullet_Model");
            // Later tests count on these fixed values: the last fired bullet reports damage 7, and
            // a bullet is gone after 2 seconds of flight.
            gff.WriteFieldDWORD(&bullet, 7, "Damage");
            gff.WriteFieldFLOAT(&bullet, 2.0f, "Lifespan");
            gff.WriteFieldFLOAT(&bullet, g.rate, "Rate_Of_Fire");
            gff.WriteFieldFLOAT(&bullet, g.speed, "Speed");
            gff.WriteFieldDWORD(&bullet, g.targetType, "Target_Type");
        }
    };
}

TEST_F(MiniGameTest, GunBankIdsFillTheListUpToTheIdAndHugeIdsAreRefused) {
    // The count is the highest accepted id plus one, with null in the gaps: id 3 alone gives four
    // slots, of which 0 to 2 are empty. In the last case the skipped entries 0 and 1 leave such
    // gaps below id 2.
    const struct {
        std::vector<GunRow> guns;
        int count;
        std::vector<int> filled;
    } cases[] = {
        {{{3}}, 4, {3}},
        {{{1}, {1, "mg_gun", "mg_flash"}}, 2, {1}},  // a second entry of an id is ignored
        {{{256}, {0x80000000LL}, {0xFFFFFFFFLL}, {-1}}, 0, {}},
        {{{0, ""}, {1, "mg_gun", ""}, {2}}, 3, {2}},  // empty model names skip the entry
    };
    for (const auto& c : cases) {
        WriteArea(Game(1, nullptr, GunBanks(c.guns)));
        ASSERT_NE(LoadGame(), nullptr);
        CQVMiniPlayer* player = m_pGame->GetPlayer();
        EXPECT_EQ(player->GetGunBankCount(), c.count);
        for (int i = 0; i < player->GetGunBankCount(); ++i) {
            // Compares slot by slot, so a bank in the wrong slot fails even when the count is
            // right.
            const bool filled = std::find(c.filled.begin(), c.filled.end(), i) != c.filled.end();
            EXPECT_EQ(player->GetGunBank(i) != nullptr, filled) << i;
        }
    }
    // The loop leaves its last case loaded, where bank 2 is the one that was accepted.
    EXPECT_EQ(m_pGame->GetPlayer()->GetGunBank(2)->m_cBulletModel, CResRef("mg_bolt"));
}

TEST_F(MiniGameTest, TargetTypesWithRefusedBitsStayZero) {
    // Types made of the low four bits are kept whole, up to 15. 16 and 0x100 lie outside them and
    // leave the type at 0.
    const struct {
        int32_t type;
        int32_t kept;
    } table[] = {{16, 0}, {3, 3}, {5, 5}, {7, 7}, {15, 15}, {0x100, 0}, {1, 1}};
    for (const auto& row : table) {
        CQVMGBullet bullet;
        bullet.m_nTargetType = row.type;
        bullet.m_fSpeed = -1.0f;
        bullet.m_fLifeSpan = 0.0f;
        // The limits are applied while the bank copies the bullet in its constructor, so no
        // follower and no loaded game are needed.
        CQVMGGunBank bank(nullptr, CResRef("mg_bolt"), CResRef("mg_gun"), bullet);
        EXPECT_EQ(bank.m_cBullet.m_nTargetType, row.kept) << row.type;
        EXPECT_EQ(bank.m_cBullet.m_fSpeed, 0.0f) << "a negative speed is not taken";
    }
}

TEST_F(MiniGameTest, GunsGoOnTheNumberedPartsOfTheirBank) {
    // "mg_gunship" has four gun parts, but only two name an existing bank: "gunbank0-left" and
    // "Gunbank1-right". Each bank therefore ends up with one gun.
    WriteArea(Game(1, nullptr, GunBanks({{0}, {1}}), {"mg_gunship"}));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    // "gunbank-x" has no number and bank 7 does not exist.
    EXPECT_EQ(player->GetGunBank(0)->GetGunCount(), 1);
    EXPECT_EQ(player->GetGunBank(1)->GetGunCount(), 1) << "part names in any case";
    COzmObject* gun = OzmObjectOf(player->GetGunBank(0)->GetGun(0));
    ASSERT_NE(gun->GetBehavior(CQVMGBehaviorFire::kType), nullptr);
    EXPECT_EQ(static_cast<CQVMGBehaviorFire*>(gun->GetBehavior(-1))->m_fRateOfFire, 0.5f);
}

TEST_F(MiniGameTest, PlayerBulletsFlyAtBulletPlusPlayerSpeedAlongTheVehicle) {
    WriteArea(Game(1, nullptr, GunBanks({{0}}), {"mg_gunship"}));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    player->SetScriptName(CQVTrackFollower::SCRIPT_ONFIRE, CResRef("mg_onfire"));
    // Turns the vehicle away from its default, so that the comparison of orientations further down
    // cannot pass by both being untouched.
    OzmObjectOf(player->GetModel(0))->SetOrientation(Quaternion(zaxis, 0.5f));
    COzmObject* gun = OzmObjectOf(player->GetGunBank(0)->GetGun(0));
    player->Fire();
    player->Fire();  // cooling down: nothing more
    // Fire only starts the "fire" animation. The bullet comes from the "fire1" event 0.1 s into
    // it, which 0.2 s of animation passes.
    gun->Animate(0.2f);
    ASSERT_EQ(m_pGame->GetBulletCount(), 1);
    COzmObject* bullet = OzmObjectOf(m_pGame->GetBullet(0));
    auto* flight = static_cast<CQVMGBehaviorBullet*>(bullet->GetBehavior(CQVMGBehaviorBullet::kType));
    ASSERT_NE(flight, nullptr);
    // The bank's 30 plus the player's speed of 100. The sum goes into the bullet's own copy of the
    // settings, so the bank still holds 30 for the next shot.
    EXPECT_EQ(flight->m_cBullet.m_fSpeed, 130.0f);
    EXPECT_EQ(flight->m_nShooter, player->GetId());
    EXPECT_EQ(player->GetGunBank(0)->m_cBullet.m_fSpeed, 30.0f) << "the raise is for the shot only";
    EXPECT_EQ(bullet->GetOrientation(), OzmObjectOf(player->GetModel(0))->GetOrientation());
    // One run for two calls of Fire, since the second was refused while cooling down.
    EXPECT_EQ(CallersOf("mg_onfire").size(), 1u);
    EXPECT_EQ(player->m_cLastFiredBullet.m_nDamage, 7);
    // It flies straight along its own y axis and is gone after its life
    // span; the controller forgets it at its next hit test.
    const Vector start = bullet->GetPosition();
    bullet->Animate(0.5f);
    // 130 units per second for half a second is 65.
    EXPECT_NEAR(magnitude(bullet->GetPosition() - start), 65.0f, 1e-3f);
    // The raw pointer dangles once the bullet deletes itself, so its end is watched through a safe
    // pointer, which then reads null. 0.5 + 1.6 = 2.1 s is past the life span of 2.
    SafePointer<COzmObject> alive(bullet);
    bullet->Animate(1.6f);
    EXPECT_EQ(alive.Get(), nullptr);
    m_pGame->DoHitCheck();
    EXPECT_EQ(m_pGame->GetBulletCount(), 0);
}

TEST_F(MiniGameTest, ARateChangeMovesARunningCoolDown) {
    // These models come straight from the factory and belong to no game, so the test has to delete
    // them itself.
    COzmObject* ship = OzmObjectOf(QVMGModels().New("mg_gunship"));
    COzmObject* gun = OzmObjectOf(QVMGModels().New("mg_gun"));
    ASSERT_EQ(QVMGModels().SetGunBehavior(MiniGameModelOf(gun), MiniGameModelOf(ship), "gunbank0-left",
                                          nullptr, QVMGGunSettings()),
              1);
    auto* fire = static_cast<CQVMGBehaviorFire*>(gun->GetBehavior(CQVMGBehaviorFire::kType));
    ASSERT_NE(fire, nullptr);
    // The time already waited is kept when the rate changes. At 2.0 with 1.8 left, 0.2 has passed,
    // so the new 0.5 leaves 0.3; with 1.5 left, 0.5 has passed and nothing remains. A longer rate
    // adds: 0.3 + 1.5 = 1.8. A gun that is ready stays ready, and a cool-down above the old rate,
    // as 0.7 over 0.5, is left alone.
    const struct {
        float oldRate, coolDown, rate, expected;
    } table[] = {{2.0f, 1.8f, 0.5f, 0.3f}, {2.0f, 1.5f, 0.5f, 0.0f}, {2.0f, 0.5f, 0.5f, 0.0f},
                 {0.5f, 0.3f, 2.0f, 1.8f}, {2.0f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.7f, 2.0f, 0.7f}};
    for (const auto& row : table) {
        fire->m_fRateOfFire = row.oldRate;
        fire->m_fCoolDown = row.coolDown;
        fire->SetRateOfFire(row.rate);
        EXPECT_NEAR(fire->m_fCoolDown, row.expected, 1e-5f) << row.oldRate << " " << row.coolDown;
        EXPECT_EQ(fire->m_fRateOfFire, row.rate);
    }
    // Asked every frame at rate 0.5, the gun fires twice a second.
    fire->m_fRateOfFire = 0.5f;
    fire->m_fCoolDown = 0.0f;
    int shots = 0;
    for (int i = 0; i < 60; ++i) {
        // Fire gives 1 for a shot and 0 while cooling down, so the sum counts shots. The rate is
        // the number of seconds between shots, which makes 0.5 two per second.
        shots += fire->Fire();
        gun->Animate(1.0f / 60.0f);
    }
    EXPECT_EQ(shots, 2);
    // The gun is attached to the ship, so it goes first.
    delete gun;
    delete ship;
}

// An aiming gun on a part at the origin facing +y, and a target model.
struct AimRig {
    // Members are initialised in the order they are declared, so the three models exist before the
    // constructor body joins them.
    COzmObject* ship = OzmObjectOf(QVMGModels().New("mg_gunship"));
    COzmObject* gun = OzmObjectOf(QVMGModels().New("mg_gun"));
    COzmObject* target = OzmObjectOf(QVMGModels().New("mg_rock"));
    CQVMGBehaviorTrackAndFire* aim = nullptr;
    AimRig(float spread, float radius) {
        QVMGGunSettings aiming;
        aiming.m_bAiming = 1;
        QVMGModels().SetGunBehavior(MiniGameModelOf(gun), MiniGameModelOf(ship), "gunbank0-left",
                                    MiniGameModelOf(target), aiming);
        aim = static_cast<CQVMGBehaviorTrackAndFire*>(gun->GetBehavior(CQVMGBehaviorTrackAndFire::kType));
        aim->m_cParameters.m_fHorizontalSpread = spread;
        aim->m_cParameters.m_fVerticalSpread = spread;
        aim->m_cParameters.m_fSensingRadius = radius;
        // With a rate of 1, a shot shows up as a cool-down of exactly 1.
        aim->m_fRateOfFire = 1.0f;
    }
    // The gun goes before the models it is attached to and aims at. A test may delete the target
    // early if it sets the pointer to null, since deleting null does nothing.
    ~AimRig() {
        delete gun;
        delete target;
        delete ship;
    }
    // The target at the yaw (degrees, from +y towards -x), 5 units away.
    void Place(float yaw) {
        // A yaw of 30 puts the target at about (-2.5, 4.33, 0), and a negative yaw puts it on the
        // +x side.
        const float r = yaw * 3.14159265f / 180.0f;
        target->SetPosition(Vector(-5.0f * std::sin(r), 5.0f * std::cos(r), 0.0f));
    }
};

TEST_F(MiniGameTest, AnAimingGunTurnsWithinItsSpreadAndFiresOnlyWhenAimed) {
    // At 30 degrees the gun turns to its spread of 20 and holds fire, as it does not point at the
    // target. At 10 degrees it gets there and fires. In the last row the target, 5 units away, is
    // outside the radius of 4, so the gun does not turn at all.
    const struct {
        float yaw;
        float radius;
        float turned;
        int fires;
    } table[] = {{30.0f, 100.0f, 20.0f, 0}, {-30.0f, 100.0f, -20.0f, 0}, {10.0f, 100.0f, 10.0f, 1},
                 {10.0f, 4.0f, 0.0f, 0}};
    for (const auto& row : table) {
        // A new rig for each row, so that no turn or cool-down is left from the row before.
        AimRig rig(20.0f, row.radius);
        ASSERT_NE(rig.aim, nullptr);
        rig.Place(row.yaw);
        ASSERT_EQ(rig.aim->Control(0.1f), 1);
        EXPECT_NEAR(Yaw(rig.gun->GetOrientation()), row.turned, 1e-3f) << row.yaw;
        EXPECT_EQ(rig.aim->m_bAimed, row.fires) << row.yaw;
        EXPECT_EQ(rig.aim->m_fCoolDown, row.fires ? 1.0f : 0.0f) << row.yaw;
        bool firing = false;
        RunOf(rig.gun, "fire", &firing);
        EXPECT_EQ(firing, row.fires == 1) << row.yaw;
    }
    // A spread of -1 never aims: the angle is held at 1 degree against it.
    AimRig rig(-1.0f, 100.0f);
    rig.Place(10.0f);
    rig.aim->Control(0.1f);
    EXPECT_EQ(rig.aim->m_bAimed, 0);
    EXPECT_NEAR(Yaw(rig.gun->GetOrientation()), -1.0f, 1e-3f);
    // When the target goes, the gun drops its aiming behaviour.
    delete rig.target;
    // Keeps the rig's destructor from deleting the target a second time.
    rig.target = nullptr;
    // Control gives 0 to say that the behaviour is finished, and the gun then removes it. rig.aim
    // points to that behaviour and must not be used after this.
    EXPECT_EQ(rig.gun->GetBehavior(-1)->Control(0.1f), 0);
    EXPECT_EQ(rig.gun->GetBehavior(-1), nullptr);
}

TEST_F(MiniGameTest, EnemyShotsScatterAcrossTheLineOfFireWithinTheTargetRadius) {
    WriteArea(Game(1, Enemies({[](CResGFF& gff, CResStruct& e) {
                       WriteFollower(gff, e, {"mg_gunship"}, "mg_track");
                       GunRow g{0};
                       g.aiming = true;
                       GunBanks({g})(gff, e);
                   }}),
                   [](CResGFF& gff, CResStruct& p) { gff.WriteFieldFLOAT(&p, 2.0f, "Sphere_Radius"); }));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniEnemy* enemy = m_pGame->GetEnemy(0);
    ASSERT_NE(enemy, nullptr);
    auto* bank = static_cast<CQVMGTargettingGunBank*>(enemy->GetGunBank(0));
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->IsTargetting(), 1);
    COzmObject* gun = OzmObjectOf(bank->GetGun(0));
    auto* aim = static_cast<CQVMGBehaviorTrackAndFire*>(gun->GetBehavior(CQVMGBehaviorTrackAndFire::kType));
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->m_pTarget.Get(), OzmObjectOf(m_pGame->GetPlayer()->GetModel(0)));
    // The scatter radius comes from the player's "Sphere_Radius", not from the gun's own fields.
    EXPECT_EQ(aim->m_fTargetRadius, 2.0f);
    COzmObject* target = OzmObjectOf(m_pGame->GetPlayer()->GetModel(0));
    // Puts the target 20 units out, so that the line of fire has a clear length and direction.
    target->SetPosition(Vector(0.0f, 20.0f, 0.0f));
    int scattered = 0;
    // The scatter's direction is even: each quarter across the line (the
    // signs of x and z where the shot crosses the target's plane) gets its
    // share of the shots.
    int quarters[4] = {};
    const int shots = 200;
    for (int shot = 0; shot < shots; ++shot) {
        // Calls the animation event's callback directly, which passes by the cool-down and lets
        // 200 shots follow at once. Nothing animates the bullets or runs a hit test, so the count
        // grows by one with each shot.
        CQVMGGunBank::FireGunCallback(MiniGameModelOf(gun), "fire1", bank);
        ASSERT_EQ(m_pGame->GetBulletCount(), shot + 1);
        COzmObject* bullet = OzmObjectOf(m_pGame->GetBullet(shot));
        Vector muzzle;
        Quaternion unused;
        gun->GetPartPosition("bullethook1", muzzle, unused);
        const Vector line = target->GetPosition() - muzzle;
        const float distance = magnitude(line);
        const Vector heading = bullet->GetOrientation() * Vector(0.0f, 1.0f, 0.0f);
        // The cosine of the angle between heading and line. The miss distance below is the
        // distance times the tangent: at 20 units, a cosine of 0.8 would give 20 * 0.6 / 0.8 = 15.
        // The fmax keeps rounding just above 1 from putting a negative number under the root.
        const float along = dot(heading, line) / distance;
        // Needed before the division by along; a shot heading away would never cross the plane.
        ASSERT_GT(along, 0.0f);
        // Where the heading crosses the plane through the target across
        // the line: at most the target's radius away.
        const float across = distance * std::sqrt(std::fmax(0.0f, 1.0f - along * along)) / along;
        EXPECT_LE(across, 2.0f + 1e-3f);
        scattered += across > 0.01f;
        // Follows the heading for distance / along, which is where it meets the plane, and takes
        // the result relative to the target.
        const Vector crossing = muzzle + heading * (distance / along) - target->GetPosition();
        // The sign of x counts 1 and the sign of z counts 2, which gives an index from 0 to 3.
        ++quarters[(crossing.x > 0.0f ? 1 : 0) + (crossing.z > 0.0f ? 2 : 0)];
    }
    EXPECT_GT(scattered, shots / 2);
    // An even spread gives about 50 shots to a quarter. Asking for more than 20 leaves room for
    // chance but still catches a scatter that leans to one side.
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_GT(quarters[quarter], shots / 10) << "quarter " << quarter;
}

TEST_F(MiniGameTest, DyingGunsGoAfterTheCallbackAndTheirBankWithTheLast) {
    WriteArea(Game(1, nullptr, GunBanks({{0}, {1}}), {"mg_gunship"}));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMiniPlayer* player = m_pGame->GetPlayer();
    CQVMGGunBank* bank = player->GetGunBank(0);
    // A safe pointer, because the gun is deleted later in this test and has to be seen to go.
    SafePointer<COzmObject> gun(OzmObjectOf(bank->GetGun(0)));
    bank->Die();
    ASSERT_EQ(bank->GetGunCount(), 1) << "the gun plays its death first";
    // "die" lasts 0.25 s, so 0.3 s runs past its end and brings the callback.
    gun.Get()->Animate(0.3f);
    gun.Get()->Animate(0.3f);
    EXPECT_NE(gun.Get(), nullptr) << "not deleted inside its own callback";
    EXPECT_EQ(player->GetGunBank(0), nullptr) << "the bank left the list with its last gun";
    EXPECT_NE(player->GetGunBank(1), nullptr);
    // A step of 0 moves nothing, but it does delete the guns that were set aside.
    m_pGame->Update(0.0f);
    EXPECT_EQ(gun.Get(), nullptr);
}

TEST_F(MiniGameTest, ADeadFollowersGunsFinishDyingAfterItAndOrGoWithTheGame) {
    // The first pass lets the gun finish its death under the running game. The second ends the
    // game while the gun is still dying, and the game then has to delete it.
    for (int gameEndsFirst = 0; gameEndsFirst < 2; ++gameEndsFirst) {
        WriteArea(Game(1, Enemies({[](CResGFF& gff, CResStruct& e) {
                           WriteFollower(gff, e, {"mg_gunship"}, "mg_track");
                           GunRow g{0};
                           g.aiming = true;
                           GunRow plain{1};  // an enemy's bank without the aiming fields is skipped
                           GunBanks({g, plain})(gff, e);
                       }})));
        ASSERT_NE(LoadGame(), nullptr);
        CQVMiniEnemy* enemy = m_pGame->GetEnemy(0);
        // Two entries were written, but the plain one with id 1 is skipped, so the list ends at
        // bank 0.
        ASSERT_EQ(enemy->GetGunBankCount(), 1);
        SafePointer<COzmObject> gun(OzmObjectOf(enemy->GetGunBank(0)->GetGun(0)));
        // The ship has no "die": it goes at once, its guns play theirs.
        enemy->AdjustHitPoints(-200);
        EXPECT_EQ(enemy->GetModelCount(), 0);
        EXPECT_EQ(gun.Get()->GetBehavior(CQVMGBehaviorTrackAndFire::kType), nullptr) << "it stops aiming";
        m_pGame->Update(0.0f);
        EXPECT_EQ(m_pGame->GetEnemyCount(), 0);
        ASSERT_NE(gun.Get(), nullptr) << "the follower went; its guns still die";
        if (!gameEndsFirst) {
            gun.Get()->Animate(0.3f);
            gun.Get()->Animate(0.3f);
            m_pGame->Update(0.0f);
            EXPECT_EQ(gun.Get(), nullptr);
        }
        // After the first pass the gun is already gone; in the second this delete is what removes
        // it. The pointer is cleared because LoadGame and TearDown delete it too.
        delete m_pGame;
        m_pGame = nullptr;
        EXPECT_EQ(gun.Get(), nullptr);
    }
}

TEST_F(MiniGameTest, SetGunModelReplacesEveryGunWithTheSameSettings) {
    WriteArea(Game(1, nullptr, GunBanks({{0}}), {"mg_gunship"}));
    ASSERT_NE(LoadGame(), nullptr);
    CQVMGGunBank* bank = m_pGame->GetPlayer()->GetGunBank(0);
    // Differs from the 0.5 in the area file, so the new gun has to take the bank's current rate
    // and not the loaded one.
    bank->SetRateOfFire(0.25f);
    SafePointer<COzmObject> old(OzmObjectOf(bank->GetGun(0)));
    bank->SetGunModel(CResRef("mg_flash"));
    ASSERT_EQ(bank->GetGunCount(), 1);
    COzmObject* gun = OzmObjectOf(bank->GetGun(0));
    // The replaced gun lives until the next Update, so both exist here and comparing their
    // addresses means something.
    EXPECT_NE(gun, old.Get());
    EXPECT_STREQ(gun->GetModelName(), "mg_flash");
    auto* fire = static_cast<CQVMGBehaviorFire*>(gun->GetBehavior(CQVMGBehaviorFire::kType));
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->m_fRateOfFire, 0.25f);
    m_pGame->Update(0.0f);
    EXPECT_EQ(old.Get(), nullptr);
}

}  // namespace
}  // namespace minigametest
