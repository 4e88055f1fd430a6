// The tail-and-wings, head, wield and head-and-wield wrappers: sub-models
// glued to the body, fan-out of textures and animations, wielded item
// models that belong to their items, dummies and the torch.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AnimWorld.h"
#include "CQVCAnimBaseHead.h"
#include "CQVCAnimBaseHeadWield.h"
#include "CQVCAnimBaseTW.h"
#include "CQVCAnimBaseWield.h"
#include "CQVCAnimItems.h"

namespace {

using animtest::AnimWorld;
using qeltest::RecordingModel;

// Client items as the wrappers see them: a main model, whether some
// creature has the item equipped, and its item type.
struct FakeItem {
    // Held by value, so the model belongs to the item. A wrapper may attach and detach it but must
    // not delete it.
    RecordingModel model;
    int equipped = 1;
    int type = 0;
};
// The hooks below capture nothing and find the items through this map. It holds plain pointers to
// members of the running fixture, so it must be emptied before the fixture goes.
std::map<uint64_t, FakeItem*>& Items() {
    static std::map<uint64_t, FakeItem*> items;
    return items;
}

class WieldTest : public ::testing::Test {
protected:
    // Row 0 gets a pause name and row 5 gets "attack", the animation that the fan-out tests ask
    // for by its plain row number.
    WieldTest() : m_world({{0, "pause1"}, {5, "attack"}}) {}
    void SetUp() override {
        m_saved = g_cQVCAnimItems;
        // Answers only for the main part, 255; an unknown id or another part gives null, so a
        // wrapper sees such an item as having no model.
        g_cQVCAnimItems.GetItemModel = [](uint64_t id, unsigned char part) -> COzmObject* {
            auto found = Items().find(id);
            return found != Items().end() && part == 255 ? &found->second->model : nullptr;
        };
        g_cQVCAnimItems.ItemExists = [](uint64_t id) { return Items().count(id) != 0 ? 1 : 0; };
        g_cQVCAnimItems.IsItemEquipped = [](uint64_t id) {
            auto found = Items().find(id);
            return found != Items().end() ? found->second->equipped : 0;
        };
        // An unknown id gives -1, which differs from the default type 0.
        g_cQVCAnimItems.GetItemType = [](uint64_t id) {
            auto found = Items().find(id);
            return found != Items().end() ? found->second->type : -1;
        };
        Items() = {{1, &m_cSword}, {2, &m_cTorch}, {3, &m_cPistol}};
        m_cTorch.type = CQVCAnimBaseWield::kTorchItemType;
    }
    // Runs after the test body, so wrappers local to a test are destroyed while the item hooks and
    // the map still work.
    void TearDown() override {
        Items().clear();
        g_cQVCAnimItems = m_saved;
    }

    // Declared first so that it is built before the item models and destroyed after them.
    AnimWorld m_world;
    CQVCAnimItems m_saved;
    FakeItem m_cSword;
    FakeItem m_cTorch;
    FakeItem m_cPistol;
};

// The cast is unchecked. It holds for models made by the world's factory and for the item models
// above, which are both recording models.
RecordingModel* Rec(COzmObject* model) {
    return static_cast<RecordingModel*>(model);
}

TEST_F(WieldTest, TorchEquipsUnequipsAndCarriesItsSound) {
    CQVCAnimBaseWield wrapper;
    ASSERT_EQ(wrapper.LoadModel(CResRef("body"), 255), 1);
    // Hand code 0 is the left hand and 1 the right one; the hook name is passed separately and
    // does not choose the hand.
    ASSERT_EQ(wrapper.Wield(2, CQelString("lhand"), 0, 1.0f), 1);
    EXPECT_EQ(m_cTorch.model.m_pParent, wrapper.GetModel(255));
    EXPECT_EQ(m_cTorch.model.m_sParentPart, "lhand");
    ASSERT_FALSE(m_cTorch.model.m_vPlays.empty());
    EXPECT_EQ(m_cTorch.model.m_vPlays.back().name, "equip");
    EXPECT_EQ(m_cTorch.model.m_vPlays.back().flags, 3);
    // Part 251 gives the item in the left hand; the right hand's item is found under 247.
    EXPECT_EQ(wrapper.GetModel(251), &m_cTorch.model);
    // The sound follows the item held when UpdateSound is called, so the call has to be repeated
    // after a change of item, as is done at the end.
    wrapper.UpdateSound(1);
    EXPECT_NE(wrapper.GetTorchSound(), nullptr);
    EXPECT_STREQ(CQVCAnimBaseWield::kTorchSound, "al_cv_firetorch1");
    EXPECT_EQ(CQVCAnimBaseWield::kTorchSoundGroup, 6);
    EXPECT_EQ(CQVCAnimBaseWield::kTorchSoundVolume, 10);
    // Another item in the left hand: the torch plays "unequip" first.
    m_cTorch.equipped = 0;
    // The torch was marked as unequipped before this call, because a wrapper leaves the model of
    // an item that is still equipped attached.
    ASSERT_EQ(wrapper.Wield(3, CQelString("lhand"), 0, 1.0f), 1);
    EXPECT_EQ(m_cTorch.model.m_vPlays.back().name, "unequip");
    EXPECT_EQ(m_cTorch.model.m_pParent, nullptr);
    wrapper.UpdateSound(1);
    EXPECT_EQ(wrapper.GetTorchSound(), nullptr);
}

// A hand code of 2 is refused before anything changes: both hands keep 0x7F000000, the id that
// stands for no item, and the sword is not attached.
TEST_F(WieldTest, OtherHandCodesChangeNothing) {
    CQVCAnimBaseWield wrapper;
    wrapper.LoadModel(CResRef("body"), 255);
    EXPECT_EQ(wrapper.Wield(1, CQelString("rhand"), 2, 1.0f), 0);
    EXPECT_EQ(wrapper.m_oidRightItem, 0x7F000000u);
    EXPECT_EQ(wrapper.m_oidLeftItem, 0x7F000000u);
    EXPECT_EQ(m_cSword.model.m_pParent, nullptr);
}

TEST_F(WieldTest, ItemModelIsReleasedOnlyWhenItsItemIsUnequipped) {
    CQVCAnimBaseWield wrapper;
    wrapper.LoadModel(CResRef("body"), 255);
    wrapper.Wield(1, CQelString("rhand"), 1, 1.0f);
    ASSERT_EQ(m_cSword.model.m_pParent, wrapper.GetModel(255));
    // Still equipped (handed to another creature): left alone.
    wrapper.Wield(3, CQelString("rhand"), 1, 1.0f);
    // The model keeps its old parent although the hand now holds another item. Detaching it here
    // could take it away from a creature that has the item equipped.
    EXPECT_EQ(m_cSword.model.m_pParent, wrapper.GetModel(255));
    // Unequipped: detached and out of its scene.
    wrapper.Wield(1, CQelString("rhand"), 1, 1.0f);
    m_cSword.equipped = 0;
    // Taken after the attach, so that only scene changes made by the release are counted.
    const int sceneChanges = m_cSword.model.m_nSceneChanges;
    // Wielding the id for no item empties the hand, and the stored hook name is cleared with it.
    wrapper.Wield(0x7F000000, CQelString(), 1, 1.0f);
    EXPECT_EQ(m_cSword.model.m_pParent, nullptr);
    EXPECT_GT(m_cSword.model.m_nSceneChanges, sceneChanges);
    EXPECT_STREQ(wrapper.m_sRightHook.CStr(), "");
}

TEST_F(WieldTest, DummiesAreSwappedOnHideAndShow) {
    CQVCAnimBaseWield wrapper;
    wrapper.LoadModel(CResRef("body"), 255);
    wrapper.Wield(1, CQelString("rhand"), 1, 1.0f);
    wrapper.ShowWieldedItems();  // not hidden: nothing
    EXPECT_EQ(wrapper.m_pRightDummy, nullptr);
    wrapper.HideWieldedItems(CResRef("dummy_r"), CResRef("dummy_l"));
    // The sword is detached although it is still equipped: hiding does not follow the rule for
    // changing items.
    EXPECT_EQ(m_cSword.model.m_pParent, nullptr);
    ASSERT_NE(wrapper.m_pRightDummy, nullptr);
    EXPECT_EQ(Rec(wrapper.m_pRightDummy)->m_sObject, "dummyright");
    EXPECT_EQ(Rec(wrapper.m_pRightDummy)->m_sParentPart, "rhand");
    // The left hand holds no item but still gets its dummy, on the "lhand" hook.
    EXPECT_EQ(Rec(wrapper.m_pLeftDummy)->m_sParentPart, "lhand");
    int deleted = 0;
    COzmObject* right = wrapper.m_pRightDummy;
    Rec(right)->m_pDeleted = &deleted;
    // Asking for the same names again must keep the same dummy, which the pointer comparison
    // shows. A new name for the right one deletes the old model, so the saved pointer must not be
    // used after that.
    wrapper.HideWieldedItems(CResRef("dummy_r"), CResRef("dummy_l"));
    EXPECT_EQ(wrapper.m_pRightDummy, right);
    wrapper.HideWieldedItems(CResRef("dummy_r2"), CResRef("dummy_l"));
    EXPECT_EQ(deleted, 1);
    wrapper.ShowWieldedItems();
    EXPECT_EQ(wrapper.m_pRightDummy, nullptr);
    EXPECT_EQ(wrapper.m_pLeftDummy, nullptr);
    // Showing the items removes both dummies and attaches the sword again at the hook it had
    // before, so the hook name has to survive the hiding.
    EXPECT_EQ(m_cSword.model.m_pParent, wrapper.GetModel(255));
    EXPECT_EQ(m_cSword.model.m_sParentPart, "rhand");
    EXPECT_FALSE(wrapper.m_cRightDummyName.IsValid());
}

TEST_F(WieldTest, SubModelsFollowTheirBody) {
    CQVCAnimBaseTW tw;
    // The tail is loaded before the body and stays unattached until the body arrives. Loading in
    // this order must work, so LoadModel for the body has to pick up waiting sub-models.
    ASSERT_EQ(tw.LoadModel(CResRef("tail"), 253), 1);
    EXPECT_EQ(Rec(tw.GetModel(253))->m_pParent, nullptr);
    ASSERT_EQ(tw.LoadModel(CResRef("body"), 255), 1);
    EXPECT_EQ(Rec(tw.GetModel(253))->m_pParent, tw.GetModel(255));
    EXPECT_EQ(Rec(tw.GetModel(253))->m_sParentPart, "tail");
    // Part codes other than tail and wings go to the body.
    EXPECT_EQ(tw.ReplaceTexture(254, CResRef("a"), CResRef("b"), 0), 1);
    EXPECT_EQ(Rec(tw.GetModel(255))->m_vTextures.back(), "a>b");
    // There are no wings, so a texture change on them fails, but an environment map is accepted
    // and kept in the wings' memory.
    EXPECT_EQ(tw.ReplaceTexture(252, CResRef("a"), CResRef("b"), 0), 0);
    EXPECT_EQ(tw.SetEnvMap(252, 1, 1, CResRef("env")), 1);
    EXPECT_EQ(tw.m_cWingsMemory.m_cEnvMap, CResRef("env"));
    // An animation fans out to the tail, which plays "default" without it.
    tw.SetAnimation(5, 1.0f, 0, 0.0f);
    EXPECT_EQ(Rec(tw.GetModel(253))->m_vPlays.back().name, "default");
    EXPECT_EQ(Rec(tw.GetModel(255))->m_vPlays.back().name, "attack");

    CQVCAnimBaseHead head;
    head.LoadModel(CResRef("body"), 255);
    // With a body but no head, texture and environment map calls answer 0. The missing head is not
    // replaced by the body, unlike part 254 in the tail-and-wings wrapper.
    EXPECT_EQ(head.ReplaceTexture(254, CResRef("a"), CResRef("b"), 0), 0);
    EXPECT_EQ(head.SetEnvMap(1, 1, CResRef("env")), 0);
    ASSERT_EQ(head.LoadModel(CResRef("head"), 254), 1);
    EXPECT_EQ(Rec(head.GetModel(254))->m_sParentPart, "HEADHOOK");
    EXPECT_EQ(head.GetModel(253), nullptr);
}

TEST_F(WieldTest, HeadAndWieldRoutesItsParts) {
    CQVCAnimBaseHeadWield wrapper;
    EXPECT_EQ(wrapper.m_nKind, 3);
    ASSERT_EQ(wrapper.LoadModel(CResRef("wings"), 252), 1);
    ASSERT_EQ(wrapper.LoadModel(CResRef("body"), 255), 1);
    ASSERT_EQ(wrapper.LoadModel(CResRef("head"), 254), 1);
    // GetModel gives null for the wings although they are loaded, so the test has to look at the
    // field itself.
    EXPECT_EQ(wrapper.GetModel(252), nullptr);
    EXPECT_NE(wrapper.m_pWings, nullptr);
    EXPECT_NE(wrapper.GetModel(254), nullptr);
    wrapper.Wield(1, CQelString("rhand"), 1, 1.0f);
    EXPECT_EQ(wrapper.GetModel(247), &m_cSword.model);
    // The head is loaded, yet this call refuses it; only the body part is shown to be accepted.
    EXPECT_EQ(wrapper.SetAnimationOnSubObject(254, 5, 1.0f, 0, 0.0f), 0);
    // Wielding and loading may already have recorded plays, so the counts are taken first and must
    // not grow when only the body is animated.
    const size_t itemPlays = m_cSword.model.m_vPlays.size();
    const size_t wingPlays = Rec(wrapper.m_pWings)->m_vPlays.size();
    EXPECT_EQ(wrapper.SetAnimationOnSubObject(255, 5, 1.0f, 0, 0.0f), 1);
    EXPECT_EQ(Rec(wrapper.GetModel(255))->m_vPlays.back().name, "attack");
    EXPECT_EQ(m_cSword.model.m_vPlays.size(), itemPlays);
    EXPECT_EQ(Rec(wrapper.m_pWings)->m_vPlays.size(), wingPlays);
    // The full animation reaches the items, the wings, the body and the head.
    EXPECT_EQ(wrapper.SetAnimation(5, 1.0f, 0, 0.0f), 1);
    EXPECT_EQ(m_cSword.model.m_vPlays.back().name, "attack");
    EXPECT_EQ(Rec(wrapper.GetModel(254))->m_vPlays.back().name, "attack");
}

}  // namespace
