// Scene objects: unique names, the sorted registry, events, scale, scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "COzmScene.h"
#include "Gob.h"
#include "NewCOzmObject.h"
#include "SafePointer.h"
#include "SceneModelBuilder.h"
#include "WinRuntimeExtras.h"

using scenetest::ModelBuilder;

namespace {

// Returns the names in registry order, so one comparison checks both which objects exist and how
// they are sorted. It also needs a registry that was empty when the test began.
std::vector<std::string> RegistryNames() {
    std::vector<std::string> names;
    for (int i = 0; i < gobs().count; ++i)
        names.push_back(gobs()[i]->m_szName);
    return names;
}

bool RegistrySorted() {
    // Comparing neighbours is enough, as the order is transitive. Names equal apart from case may
    // stand in either order, and an empty registry counts as sorted.
    for (int i = 1; i < gobs().count; ++i)
        if (_stricmp(gobs()[i - 1]->m_szName, gobs()[i]->m_szName) > 0)
            return false;
    return true;
}

}  // namespace

TEST(SceneObjects, TakenNamesGetTheNextNumberIgnoringCase) {
    std::vector<std::unique_ptr<Gob>> made;
    // The last name differs only in case, so it counts as taken and receives the next number, 3,
    // but keeps its own capital.
    for (const char* name : {"door", "door", "door", "Door"})
        made.push_back(std::make_unique<Gob>(name));
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"door", "door1", "door2", "Door3"}));
    EXPECT_EQ(FindGob("DOOR1"), made[1].get());
    EXPECT_EQ(FindGob("door4"), nullptr);
    // A scene's name counts as taken too.
    COzmScene scene("mainscene");
    Gob object("MainScene");
    EXPECT_STREQ(object.GetName(), "MainScene1");
    // No name: empty, and never numbered.
    Gob a(nullptr), b(nullptr);
    EXPECT_STREQ(a.GetName(), "");
    EXPECT_STREQ(b.GetName(), "");
}

TEST(SceneObjects, LongNamesAreCutSoThatTheNumberFitsAndStayUnique) {
    const std::string longName(60, 'x');
    std::vector<std::unique_ptr<Gob>> made;
    // Twelve objects take the number up to 11, so both one-digit and two-digit endings are
    // covered.
    for (int i = 0; i < 12; ++i)
        made.push_back(std::make_unique<Gob>(longName.c_str()));
    std::vector<std::string> names;
    for (auto& gob : made) {
        ASSERT_LT(std::strlen(gob->GetName()), static_cast<size_t>(Gob::kNameBytes));
        names.push_back(gob->GetName());
    }
    // The full length is 35 characters. One digit leaves room for 34 letters and two digits for
    // 33, so the number replaces the end of the name instead of being cut off.
    EXPECT_EQ(names[0], std::string(35, 'x'));
    EXPECT_EQ(names[1], std::string(34, 'x') + "1");
    EXPECT_EQ(names[11], std::string(33, 'x') + "11");
    // std::unique drops only adjacent repeats, so the names must be sorted before it can prove
    // that all differ.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(FindGob(names[5].c_str()) != nullptr, true);
}

TEST(SceneObjects, RegistryStaysSortedUnderSeededCreateAndDestroy) {
    // A fixed seed repeats the same sequence each run, so a failure at a given step can be
    // reproduced.
    srand_wincompatible(87);
    // The mix tests the ignored case: '_' lies between the capitals and small letters in ASCII, so
    // its place depends on how case is folded.
    const char* stems[] = {"door", "Door", "_a", "zed", "B", "a", "placeable_light_with_a_very_long_name_indeed"};
    std::vector<std::unique_ptr<Gob>> live;
    for (int step = 0; step < 400; ++step) {
        const int roll = rand_wincompatible();
        // Creates in about two of three steps. An empty list forces a creation, which also keeps
        // the modulo by live.size() below from dividing by zero.
        if (live.empty() || roll % 3 != 0) {
            live.push_back(std::make_unique<Gob>(stems[roll % 7]));
        } else {
            live.erase(live.begin() + rand_wincompatible() % static_cast<int>(live.size()));
        }
        ASSERT_TRUE(RegistrySorted()) << "step " << step;
        ASSERT_EQ(gobs().count, static_cast<int>(live.size()));
    }
    for (auto& gob : live)
        EXPECT_EQ(FindGob(gob->GetName()) != nullptr, true) << gob->GetName();
    live.clear();
    EXPECT_EQ(gobs().count, 0);
}

namespace {

std::vector<std::string>* g_pEvents = nullptr;

// Has no null check on g_pEvents, so a test must set it before an event can fire. The data is read
// as a C string and must not be null, which is why each callback is registered with a tag.
void RecordEvent(COzmObject* object, const char* event, void* data) {
    g_pEvents->push_back(std::string(object->GetName()) + ":" + event + ":" + static_cast<const char*>(data));
}

class SceneObjectsRecordingScene : public COzmScene {
public:
    SceneObjectsRecordingScene() : COzmScene("recording") {}
    // Logs without calling COzmScene::ChildAdd, so the test sees only that the object announced
    // itself.
    void ChildAdd(Gob* gob) override { log.push_back(std::string("add ") + gob->GetName()); }
    void ChildRemove(Gob* gob) override { log.push_back(std::string("remove ") + gob->GetName()); }
    std::vector<std::string> log;
};

}  // namespace

// A callback hears an event while the object is nearer the camera than its
// range, and one that asks for it also while the object is in view.
TEST(SceneObjects, EventCallbacksHearNearOrInViewObjects) {
    std::vector<std::string> events;
    g_pEvents = &events;
    // The object is 50 away, so a range of 100 hears it and 10 doesn't. With range 10 it is heard
    // only if the callback asks for visible objects and the object is in view; either alone is not
    // enough.
    struct Case {
        float range;
        int alsoWhenVisible;
        bool inView;
        bool hears;
    } cases[] = {{100.0f, 0, false, true}, {10.0f, 0, true, false}, {10.0f, 1, true, true},
                 {100.0f, 1, false, true}, {10.0f, 1, false, false}};
    for (const Case& c : cases) {
        events.clear();
        char tag[] = "case";
        auto gob = std::make_unique<Gob>("g");
        gob->m_fCameraDistance = 50.0f;
        if (!c.inView)
            gob->DisableInViewVolume();
        const int handle = gob->RegisterCallBack(RecordEvent, "step", tag, c.range, c.alsoWhenVisible);
        gob->DoEvent("step", nullptr);
        EXPECT_EQ(events.size(), c.hears ? 1u : 0u) << c.range << " " << c.alsoWhenVisible << " " << c.inView;
        gob->DeregisterCallback(handle);
    }
    g_pEvents = nullptr;
}

TEST(SceneObjects, EventsRunLastRegisteredFirstAndDestructionSendsDying) {
    std::vector<std::string> events;
    g_pEvents = &events;
    char one[] = "one", two[] = "two", call[] = "call";
    auto gob = std::make_unique<Gob>("g");
    // An empty event name hears every event. The filter ignores case, so UPDATESCENES below
    // receives UpdateScenes.
    gob->RegisterCallBack(RecordEvent, "", one, 9999.0f, 0);
    const int handle = gob->RegisterCallBack(RecordEvent, "propagatecolorshift", two, 9999.0f, 0);
    gob->RegisterCallBack(RecordEvent, "UPDATESCENES", two, 9999.0f, 0);
    gob->DoEvent("propagatecolorshift", call);
    // Data given to DoEvent replaces the registered tags, so both entries end in "call". The order
    // of the callbacks shows only in the UpdateScenes lines, where two comes before one.
    EXPECT_EQ(events, (std::vector<std::string>{"g:propagatecolorshift:call", "g:propagatecolorshift:call"}));
    events.clear();
    gob->DeregisterCallback(handle);
    gob->SetColorShifting(Vector(1, 0, 0), 0.5f, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"g:propagatecolorshift:one"}));
    EXPECT_EQ(gob->m_fAlpha, 0.5f);

    events.clear();
    SceneObjectsRecordingScene scene;
    gob->AttachToScene(&scene);
    gob->AttachToScene(&scene);  // the same scene: nothing
    gob->SetScene(nullptr);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"add g", "remove g"}));
    EXPECT_EQ(events, (std::vector<std::string>{"g:UpdateScenes:two", "g:UpdateScenes:one", "g:UpdateScenes:two",
                                                "g:UpdateScenes:one"}));

    events.clear();
    SafePointer<COzmObject> watch(gob.get());
    // Destruction sends Dying, which only the catch-all callback hears, and clears the
    // SafePointer.
    gob.reset();
    EXPECT_EQ(watch.Get(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"g:Dying:one"}));
    g_pEvents = nullptr;
}

TEST(SceneObjects, ScaleKeepsTheInheritedFactorAndReachesAttachments) {
    ModelBuilder builder("scaled");
    builder.Dummy("root");
    Gob* parent = NewCOzmObject("scaled", "parent", nullptr, nullptr);
    Gob* child = NewCOzmObject("scaled", "child", nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    // The base scale is still 1, so the inherited factor is 3. Setting 2 gives 3 * 2 = 6, and the
    // attached child with base 0.5 follows with 6 * 0.5 = 3.
    parent->m_fObjectScale = 3.0f;  // 3 inherited from its own parent
    child->SetObjectScale(0.5f, true);
    parent->m_pAttachments.Add(child);
    EXPECT_EQ(parent->SetObjectScale(2.0f, true), 1);
    EXPECT_EQ(parent->m_fObjectScale, 6.0f);
    EXPECT_EQ(parent->m_fBaseScale, 2.0f);
    EXPECT_EQ(child->m_fObjectScale, 3.0f);
    EXPECT_EQ(child->m_fBaseScale, 0.5f);
    // Without a model the scale is refused: the call returns 0 and the value stays 1.
    Gob bare("bare");
    EXPECT_EQ(bare.SetObjectScale(2.0f, true), 0);
    EXPECT_EQ(bare.m_fObjectScale, 1.0f);
    delete child;
    delete parent;
    // The builder is still alive here, so it is the last object's deletion that removes the model.
    EXPECT_EQ(BinaryFindModel("scaled"), nullptr);
}

TEST(SceneObjects, AddInAnimationNamesMustBePlainNames) {
    ModelBuilder builder("addbase");
    builder.Dummy("root");
    ModelBuilder extra("addextra");
    extra.Dummy("root");
    // With no name given, the object takes its model's name.
    Gob* gob = NewCOzmObject("addbase", nullptr, nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    EXPECT_STREQ(gob->GetName(), "addbase");
    EXPECT_STREQ(gob->GetModelName(), "addbase");
    // Separators, a drive colon, dots and an empty name are all refused with 0, so a name can't
    // lead out of the model folder.
    for (const char* bad : {"../../etc/passwd", "a/b", "C:\\x", "name.with.dots", ""})
        EXPECT_EQ(gob->LoadAddInAnimations(bad), 0) << bad;
    EXPECT_EQ(gob->m_pAddInModel, nullptr);
    EXPECT_EQ(gob->LoadAddInAnimations("addextra"), 1);
    EXPECT_EQ(extra.m_pModel->m_nRefCount, 1);
    gob->RemoveAddInAnimations();
    // The object held the only reference, so removing the animations frees the model;
    // extra.m_pModel must not be used after this.
    EXPECT_EQ(BinaryFindModel("addextra"), nullptr);
    delete gob;
}
