// Projectile messages (major 34): power projectiles with the dummy target
// and weapon shots with their launch node and attack result.
#include <gtest/gtest.h>

#include <cmath>

#include "CGameObjectArray.h"
#include "CQVCArea.h"
#include "CQVCItem.h"
#include "CQVCProjectile.h"
#include "CQVCSpellCastVisual.h"
#include "KindsWorld.h"

namespace streamtest {
namespace {

using qeltest::ObjectStreamWriter;

constexpr uint64_t kShooter = 0x80000010;
constexpr uint64_t kTarget = 0x80000011;
// No test adds an object under this id. kNone below is different: it is the id for no object at
// all, as in a message aimed at a bare point.
constexpr uint64_t kUnknown = 0x80000099;
constexpr uint64_t kNone = CGameObjectArray::INVALIDOBJID;

// Power and Shot build the two message bodies and return what the handler reports. The objects
// that a message makes are then found by scanning the client-only ids.
class ProjectileTest : public KindsTest {
protected:
    void SetUp() override {
        KindsTest::SetUp();
        m_pShooter = AddCreature(kShooter, 0.0f, 0.0f);
        m_cClient.SetPlayerCreature(kShooter);
    }
    // Minor 1 from the shooter at the target.
    int Power(uint64_t target, uint8_t kind, uint32_t power, uint8_t type, const Vector& to = {3.0f, 4.0f, 0.0f}) {
        ObjectStreamWriter body;
        body.Id(kShooter);
        body.Id(target);
        body.Vector3(0.0f, 0.0f, 0.0f);
        body.Vector3(to.x, to.y, to.z);
        body.Dword(800);
        body.Byte(kind);
        body.Dword(0);
        body.Int(0);
        // The tail depends on the kind: 6 carries a power, 7 a power and a projectile type, and
        // the kind 5 used in these tests carries three single bytes.
        if (kind == 6 || kind == 7) {
            body.Dword(power);
            if (kind == 7) {
                body.Byte(type);
            }
        } else {
            body.Byte(0);
            body.Byte(0);
            body.Byte(0);
        }
        return Kinds(Frame(34, 1, body.m_bytes));
    }
    // Minor 2 from the shooter; cut drops that many bytes from the end.
    int Shot(uint64_t source, uint64_t target, uint8_t result, int32_t hand, uint8_t ammunition, size_t cut = 0) {
        ObjectStreamWriter body;
        body.Id(source);
        body.Id(target);
        body.Vector3(0.0f, 0.0f, 0.0f);
        body.Vector3(0.0f, 5.0f, 0.0f);
        body.Int(600);
        body.Byte(result);
        body.Int(hand);
        body.Byte(ammunition);
        body.Byte(1);
        body.Int(400);
        // A cut of 1 leaves the last integer a byte short. The cut must not exceed the body, as
        // the unsigned size would wrap.
        body.m_bytes.resize(body.m_bytes.size() - cut);
        return Kinds(Frame(34, 2, body.m_bytes));
    }
    // The client-only objects made since the start, oldest first.
    std::vector<CGameObject*> Internal() {
        std::vector<CGameObject*> found;
        // The scan ends at id 63. The creatures these tests add have ids from 0x80000000 up and so
        // stay out of the result.
        for (uint64_t id = 0; id < 64; ++id) {
            CGameObject* object = nullptr;
            if (App()->m_pGameObjectArray->GetGameObject(id, object) == CGameObjectArray::SUCCESS && object) {
                found.push_back(object);
            }
        }
        return found;
    }
    std::vector<CQVCProjectile*> Projectiles() {
        std::vector<CQVCProjectile*> found;
        for (CGameObject* object : Internal()) {
            // Dummy targets are creatures and are left out here.
            if (CQVCProjectile* p = object->AsQVCProjectile()) {
                found.push_back(p);
            }
        }
        return found;
    }

    CQVCCreature* m_pShooter = nullptr;
};

TEST_F(ProjectileTest, AnUnknownTargetGetsADummyThatLivesForTheFlight) {
    EXPECT_EQ(Power(kUnknown, 5, 0, 0), 1);
    std::vector<CGameObject*> made = Internal();
    ASSERT_EQ(made.size(), 1u);
    CQVCCreature* dummy = made[0]->AsQVCCreature();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetAppearanceType(), 201);
    EXPECT_FLOAT_EQ(dummy->m_vPosition.x, 3.0f);
    EXPECT_FLOAT_EQ(dummy->m_vPosition.y, 4.0f);
    EXPECT_EQ(dummy->m_bServerDeleted, 1);
    // The hold is the flight time of 800 from the message plus 500, so it outlasts the flight.
    EXPECT_EQ(dummy->m_nFadeHold, 1300u);
    EXPECT_TRUE(Projectiles().empty());
    // A point target or a held one gets none.
    EXPECT_EQ(Power(kNone, 5, 0, 0), 1);
    AddCreature(kTarget, 3.0f, 4.0f);
    EXPECT_EQ(Power(kTarget, 5, 0, 0), 1);
    // This is still the dummy of the first message; the later two added none.
    EXPECT_EQ(Internal().size(), 1u);
}

TEST_F(ProjectileTest, PowerProjectilesFlyFromTheLaunchNode) {
    AddCreature(kTarget, 3.0f, 4.0f);
    // No projectile for a power without a record or without a projectile.
    EXPECT_EQ(Power(kTarget, 6, 3, 0), 1);
    // Both messages count as handled although nothing is launched.
    EXPECT_EQ(Power(kTarget, 6, 400, 0), 1);
    EXPECT_TRUE(Projectiles().empty());
    EXPECT_EQ(Power(kTarget, 6, 4, 0), 1);
    std::vector<CQVCProjectile*> one = Projectiles();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->m_nProjectileType, 1);
    // The message names kTarget and a start at height 0, but this projectile has no target object
    // and starts at the launch node, at height 1.
    EXPECT_EQ(one[0]->m_oidTarget, kNone);
    EXPECT_FLOAT_EQ(one[0]->m_vPosition.z, 1.0f);
    EXPECT_EQ(one[0]->m_nTravelMs, 800u);
    EXPECT_EQ(m_pShooter->m_pCastVisual->m_bStop, 1);
}

TEST_F(ProjectileTest, TypeFourLaunchesFiveAndTheFirstFacesItsFixedWay) {
    AddCreature(kTarget, 3.0f, 4.0f);
    EXPECT_EQ(Power(kTarget, 7, 4, 4), 1);
    std::vector<CQVCProjectile*> five = Projectiles();
    ASSERT_EQ(five.size(), 5u);
    // The first projectile flies halfway between the y and z axes, with 0.7071 in both. The other
    // four point at the target: (3, 4) divided by its length 5 is (0.6, 0.8).
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(five[0]->m_vOrientation.y, half, 1e-5f);
    EXPECT_NEAR(five[0]->m_vOrientation.z, half, 1e-5f);
    EXPECT_EQ(five[0]->m_oidTarget, kNone);
    for (size_t i = 1; i < five.size(); ++i) {
        EXPECT_NEAR(five[i]->m_vOrientation.x, 0.6f, 1e-5f);
        EXPECT_NEAR(five[i]->m_vOrientation.y, 0.8f, 1e-5f);
        EXPECT_EQ(five[i]->m_oidTarget, kTarget);
        EXPECT_EQ(five[i]->m_nProjectileType, 4);
    }
}

TEST_F(ProjectileTest, ShotsThatCannotBeShownCreateNothing) {
    // Each line has one cause of its own: ammunition 255, a shooter the client does not hold, and
    // a body one byte short.
    EXPECT_EQ(Shot(kShooter, kTarget, 1, 0, 255), 0);
    EXPECT_EQ(Shot(kUnknown, kTarget, 1, 0, 1), 0);
    EXPECT_EQ(Shot(kShooter, kTarget, 1, 0, 1, 1), 0);
    EXPECT_TRUE(Projectiles().empty());
}

TEST_F(ProjectileTest, ShotsFollowTheirAttackResult) {
    struct Case {
        uint8_t result;
        uint8_t type;
        uint64_t target;
        const char* node;
        uint8_t impact;
    };
    // Result 4 flies at no object and has impact mode 0. Results 8, 9 and 10 give the types 14, 15
    // and 16 and aim at another node than 2 and 4 do.
    const Case cases[] = {{2, 1, kTarget, "impact", 1},      {4, 1, kNone, "impact", 0},
                          {8, 14, kTarget, "impact_bolt", 1}, {9, 15, kTarget, "impact_bolt", 1},
                          {10, 16, kTarget, "impact_bolt", 1}};
    CQVCCreature* target = AddCreature(kTarget, 0.0f, 5.0f);
    target->m_nAppearanceType = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.result));
        EXPECT_EQ(Shot(kShooter, kTarget, c.result, 5, 1), 1);
        // The shots of earlier cases are still in the table; the newest comes last in the scan.
        CQVCProjectile* shot = Projectiles().back();
        EXPECT_EQ(shot->m_nProjectileType, c.type);
        EXPECT_EQ(shot->m_oidTarget, c.target);
        EXPECT_EQ(shot->m_sTargetNode, CQelString(c.node));
        EXPECT_EQ(shot->m_nImpactMode, c.impact);
        EXPECT_EQ(shot->m_nLingerMs, 0u);
        EXPECT_EQ(shot->m_nOrientationMode, 2);
        EXPECT_EQ(shot->m_cImpactSound, CResRef("hit1"));
        EXPECT_EQ(shot->GetModel(255, 1), ModelNamed("bolt1"));
        // Result 10 is a reflection: its second leg lasts 400, the last integer of the message,
        // and leads back to the shooter.
        if (c.result == 10) {
            EXPECT_FLOAT_EQ(shot->m_fShieldRadius, 2.0f);
            EXPECT_EQ(shot->m_nSecondLegMs, 400);
            EXPECT_EQ(shot->m_oidReturnObject, kShooter);
        }
    }
    // A reflection at no creature has no shield.
    EXPECT_EQ(Shot(kShooter, kUnknown, 10, 5, 1), 1);
    EXPECT_FLOAT_EQ(Projectiles().back()->m_fShieldRadius, 0.0f);
}

TEST_F(ProjectileTest, ShotsLeaveFromTheWeaponsHookOrTheOrigin) {
    ObjectStreamWriter script;
    script.ItemRecord(0x80000060, 0, 1);
    EXPECT_EQ(Kinds(Frame(5, 8, script.m_bytes)), 1);
    CQVCItem* gun = m_cClient.GetItemByGameObjectID(0x80000060);
    ASSERT_NE(gun, nullptr);
    LitModel* model = ModelNamed("item_0");
    ASSERT_NE(model, nullptr);
    // The hook lies away from the origin, so the two starts can be told apart: hand 0 gives x 1
    // and z 3, while hands 1 and 7 give 0 for both.
    model->m_mParts["bullethook"] = Vector(1.0f, 2.0f, 3.0f);
    m_pShooter->EquipToInventorySlot(0x10, gun, 0);
    struct Case {
        int32_t hand;
        float x, z;
    };
    for (const Case& c : {Case{0, 1.0f, 3.0f}, Case{1, 0.0f, 0.0f}, Case{7, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.hand);
        EXPECT_EQ(Shot(kShooter, kTarget, 4, c.hand, 1), 1);
        CQVCProjectile* shot = Projectiles().back();
        EXPECT_FLOAT_EQ(shot->m_vPosition.x, c.x);
        EXPECT_FLOAT_EQ(shot->m_vPosition.z, c.z);
    }
}

}  // namespace
}  // namespace streamtest
