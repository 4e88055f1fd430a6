/*
 * Tests what the mouse points at, which cursor and actions that gives, and what a click does. The
 * fixture puts a scripted camera into a module and replaces the door request with a counter, so a
 * hit check or a door action can be observed without a scene or a network. Most tests name the
 * object under the mouse through HandleMouseOver, and the last one lets HitCheckUnderMouse find it
 * through the camera. Clicks are a button down followed by a button up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientShellServices.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "CQVCDoor.h"
#include "CQVCModule.h"
#include "CQVCPlaceable.h"
#include "CQVCWorldObjectServices.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CServerQelAppInternal.h"
#include "CQVSPlaceable.h"
#include "CTwoDimArrays.h"
#include "InputWorld.h"
#include "TwoDAWriter.h"

namespace inputtest {
namespace {

// A camera whose hit check finds the first of its models in line that the
// query does not ignore.
class LineCamera : public COzmObject, public COzmCamera {
public:
    using COzmObject::HitCheck;
    COzmCamera* AsCOzmCamera() override { return this; }
    COzmObject* AsCOzmObject() override { return this; }
    Vector GetPosition() override { return Vector(0.0f, -5.0f, 2.0f); }
    // The screen position is not used: the answer depends only on m_vLine and on the ignore list
    // in info. A hit stores the model and a fixed point and returns 2, while an empty or fully
    // ignored line returns 0 and leaves both untouched.
    int HitCheck(int, int, Vector* hit, CHitInfo* info) override {
        ++m_nChecks;
        for (COzmObject* model : m_vLine) {
            bool ignored = false;
            for (int i = 0; i < info->m_pIgnoreList.count; ++i)
                ignored |= info->m_pIgnoreList[i] == model;
            if (ignored)
                continue;
            info->m_pHitObject.Set(model);
            if (hit != nullptr)
                *hit = Vector(1.0f, 1.0f, 0.0f);
            return 2;
        }
        return 0;
    }
    // Nearest first. The camera does not own the models.
    std::vector<COzmObject*> m_vLine;
    int m_nChecks = 0;
};

// Counts door requests. It is a static because the replaced service is a lambda without captures.
int s_nDoorRequests = 0;

class MouseTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The whole service table is saved before one entry is replaced, and TearDown puts it
        // back.
        m_saved = g_cQVCWorldObjectServices;
        s_nDoorRequests = 0;
        g_cQVCWorldObjectServices.SendChangeDoorState = [](uint64_t, uint16_t) {
            ++s_nDoorRequests;
            return 1;
        };
        m_pModule = new CQVCModule();
        // The module only borrows the camera, which is a member of the fixture.
        m_pModule->m_pCamera = &m_camera;
        Client()->m_pModule = m_pModule;
    }
    void TearDown() override {
        // The client lets go of the module before it is deleted, and the module lets go of the
        // camera so that its destruction cannot reach it. The base TearDown comes last because
        // Client() needs the world that it destroys.
        Client()->m_pModule = nullptr;
        m_pModule->m_pCamera = nullptr;
        delete m_pModule;
        g_cQVCWorldObjectServices = m_saved;
        InputTest::TearDown();
    }
    // Only the client side is made here. The twin enters under the next id from 0x4000 upwards,
    // without a server door behind it.
    CQVCDoor* NewDoor() {
        CQVCDoor* door = new CQVCDoor();
        m_world->Enter(door, m_nextServerId++);
        return door;
    }
    // A placeable twin of a new server placeable, static or not.
    CQVCPlaceable* NewPlaceable(int appearance, int isStatic) {
        // The static flag is set on the server object and the appearance on the twin.
        CQVSPlaceable* server = new CQVSPlaceable();
        server->m_bStatic = isStatic;
        CQVCPlaceable* twin = new CQVCPlaceable();
        m_world->Enter(twin, server->m_idSelf);
        twin->m_nAppearance = appearance;
        return twin;
    }
    // The twin's model answers hit checks for the twin.
    COzmObject* Model(CQVCObject* twin, int type) {
        COzmObject* model = twin->GetModel(255, 1);
        // The link back from model to twin is what turns a hit on a model into a game object. The
        // tests pass type 9 for placeables and 10 for doors.
        model->SetExternalData(twin);
        model->SetExternalDataType(type);
        return model;
    }
    int Cursor() { return Client()->m_pGuiManager->m_nSoftwareCursor; }

    CQVCWorldObjectServices m_saved;
    CQVCModule* m_pModule = nullptr;
    LineCamera m_camera;
    uint64_t m_nextServerId = 0x4000;
};

TEST_F(MouseTest, CursorShowsTheTargetsActionAndSelectableObjects) {
    MakeLeader();
    CQVCDoor* door = NewDoor();
    CQVCCreature* other = NewCreature(2.0f, 0.0f, 0);
    // Run with empty lists, so the passive selection holds nothing but the two entries added next.
    Client()->SelectFromNearest(1, CQelArrayList<uint64_t>(), CQelArrayList<uint64_t>(), 0.0f);
    Client()->m_aPassiveSelection.Add(CNearestStruct{door->m_idSelf, 1, 0});
    Client()->m_aPassiveSelection.Add(CNearestStruct{other->m_idSelf, 1, 0});
    Client()->SetLastTarget(door->m_idSelf, 0);
    Client()->m_pInGameGui->SetMainInterfaceTarget(door->m_idSelf, 0);
    // The door is both the last target and the one shown, so it gets the cursor of its action, 23.
    // The creature is merely selectable and gets 45, and with nothing under the mouse the cursor
    // is 1.
    Client()->HandleMouseOver(door->m_idSelf, Vector(), 0);
    EXPECT_EQ(Cursor(), 23);
    Client()->HandleMouseOver(other->m_idSelf, Vector(), 0);
    EXPECT_EQ(Cursor(), 45);
    Client()->HandleMouseOver(kNone, Vector(), 0);
    EXPECT_EQ(Cursor(), 1);
    // A locked door offers bash second.
    door->m_bLocked = 1;
    Client()->GetDefaultActions();
    ASSERT_EQ(Client()->m_aDefaultActions.m_nCount, 2);
    EXPECT_EQ(Client()->m_aDefaultActions[1].m_nActionId, 1013u);
    // A static door has no action.
    door->m_bStatic = 1;
    Client()->GetDefaultActions();
    EXPECT_EQ(Client()->m_aDefaultActions.m_nCount, 0);
}

// The door counter tells selecting and acting apart: it stays at 0 after the first click, goes to
// 1 with the second and is still 1 after the click on the other door.
TEST_F(MouseTest, FirstClickSelectsAndTheSecondActsOnce) {
    MakeLeader();
    CQVCDoor* door = NewDoor();
    CQVCDoor* other = NewDoor();
    Client()->HandleMouseOver(door->m_idSelf, Vector(), 0);
    Client()->PerformLButtonDownAction(0);
    Client()->PerformLButtonUpAction();
    EXPECT_EQ(Client()->GetLastTarget(), door->m_idSelf);
    EXPECT_EQ(s_nDoorRequests, 0);
    // Set by hand, because no SelectFromNearest runs between the clicks to show the new target.
    Client()->m_pInGameGui->SetMainInterfaceTarget(door->m_idSelf, 0);
    Client()->HandleMouseOver(door->m_idSelf, Vector(), 0);
    Client()->PerformLButtonDownAction(0);
    Client()->PerformLButtonUpAction();
    EXPECT_EQ(s_nDoorRequests, 1);
    EXPECT_EQ(Client()->m_pGuiManager->m_nLastGuiSound, 6);
    // The click that acted disarmed the selection: a click elsewhere
    // selects again without acting.
    Client()->HandleMouseOver(other->m_idSelf, Vector(), 0);
    Client()->PerformLButtonDownAction(0);
    Client()->PerformLButtonUpAction();
    EXPECT_EQ(Client()->GetLastTarget(), other->m_idSelf);
    EXPECT_EQ(s_nDoorRequests, 1);
}

TEST_F(MouseTest, RestrictModeOffersNoAttackAndNoBash) {
    CQVCCreature* leader = MakeLeader();
    CQVCCreature* enemy = NewCreature(3.0f, 0.0f, 1);
    CQVCDoor* door = NewDoor();
    door->m_bLocked = 1;
    CQVSArea* area = new CQVSArea();
    uint64_t areaId = area->m_idSelf;
    ASSERT_EQ(App()->m_pGameObjectArray->AddInternalObject(areaId, area, 0), CGameObjectArray::SUCCESS);
    // The id used for registering is written back, so the area carries the id it can be found
    // under.
    area->m_idSelf = areaId;
    leader->GetServerCreature()->SetArea(area);
    enemy->GetServerCreature()->SetArea(area);
    auto actions = [this](CQVCObject* target) {
        Client()->m_pInGameGui->SetMainInterfaceTarget(target->m_idSelf, 0);
        Client()->GetDefaultActions();
        std::vector<uint32_t> ids;
        for (int i = 0; i < Client()->m_aDefaultActions.m_nCount; ++i)
            ids.push_back(Client()->m_aDefaultActions[i].m_nActionId);
        return ids;
    };
    // The mode is changed on the same area between the calls, and each call works out the actions
    // anew. With 1 the enemy loses 1003 and the locked door keeps 1010 but loses 1013.
    area->m_nRestrictMode = 1;
    EXPECT_EQ(actions(enemy), std::vector<uint32_t>{});
    EXPECT_EQ(actions(door), std::vector<uint32_t>{1010});
    area->m_nRestrictMode = 0;
    EXPECT_EQ(actions(enemy), std::vector<uint32_t>{1003});
    EXPECT_EQ(actions(door), (std::vector<uint32_t>{1010, 1013}));
}

TEST_F(MouseTest, ShowingAfterAHideWaitsHalfASecondForSomeReasons) {
    Client()->HideMouse(0x40);
    EXPECT_EQ(Client()->m_pGuiManager->GetSoftwareMouseScene(), nullptr);
    Client()->ShowMouse(0x40);
    // No reason is left, yet the cursor stays hidden until the delay has run out.
    EXPECT_EQ(Client()->m_nMouseHideReasons, 0u);
    EXPECT_EQ(Client()->m_pGuiManager->GetSoftwareMouseScene(), nullptr);
    EXPECT_FLOAT_EQ(Client()->m_fMouseShowDelay, 0.5f);
    // Ends the wait by hand. ShowMouse(0) takes away no reason and only makes the client decide
    // again.
    Client()->m_fMouseShowDelay = 0.0f;
    Client()->ShowMouse(0);
    EXPECT_NE(Client()->m_pGuiManager->GetSoftwareMouseScene(), nullptr);
    // Reason 0x10 shows at once; another reason still held keeps it hidden.
    Client()->HideMouse(0x10 | 0x1);
    // Of the reasons 0x11 this leaves 0x1, so the cursor may not appear yet.
    Client()->ShowMouse(0x10);
    EXPECT_EQ(Client()->m_pGuiManager->GetSoftwareMouseScene(), nullptr);
    Client()->ShowMouse(0x1);
    EXPECT_NE(Client()->m_pGuiManager->GetSoftwareMouseScene(), nullptr);
}

TEST_F(MouseTest, SeeThroughStaticPlaceableInFrontOfADoorSelectsTheDoor) {
    qeltest::TwoDATable t;
    t.columns = {"IgnoreStaticHitcheck", "UseSearch"};
    t.rowLabels = {"0", "1"};
    // Appearance 0 lets the hit check through and appearance 1 does not. NewPlaceable's first
    // argument picks the row.
    t.cells = {{"1", "0"}, {"0", "0"}};
    const std::string table = qeltest::WriteTwoDAText(t);
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    delete arrays->m_pPlaceablesTable;
    arrays->m_pPlaceablesTable = new C2DA();
    arrays->m_pPlaceablesTable->Load2DArrayFromMemory(table.data(), static_cast<uint32_t>(table.size()));
    MakeLeader();
    CQVCPlaceable* glass = NewPlaceable(0, 1);
    CQVCDoor* door = NewDoor();
    m_camera.m_vLine = {Model(glass, 9), Model(door, 10)};
    Vector hit;
    // This takes two checks: the first finds the glass, which is then ignored, and the second
    // finds the door.
    EXPECT_EQ(Client()->HitCheckUnderMouse(&hit), door);
    // A static placeable that does not let the check through hides what
    // is behind it.
    CQVCPlaceable* wall = NewPlaceable(1, 1);
    m_camera.m_vLine = {Model(wall, 9), Model(door, 10)};
    EXPECT_EQ(Client()->HitCheckUnderMouse(&hit), nullptr);
    // A row of see-through placeables ends the search after a bounded
    // number of checks.
    std::vector<COzmObject*> line;
    // Twelve placeables put the door in thirteenth place. Every check gets past one of them, so
    // the limit of 8 is reached first and the result is null.
    for (int i = 0; i < 12; ++i)
        line.push_back(Model(NewPlaceable(0, 1), 9));
    line.push_back(Model(door, 10));
    m_camera.m_vLine = line;
    // The earlier searches have counted too, so the counter starts again for this one.
    m_camera.m_nChecks = 0;
    EXPECT_EQ(Client()->HitCheckUnderMouse(&hit), nullptr);
    EXPECT_EQ(m_camera.m_nChecks, 8);
}

}  // namespace
}  // namespace inputtest
