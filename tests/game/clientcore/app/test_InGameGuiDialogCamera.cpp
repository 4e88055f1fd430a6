// Conversation cameras and animations: the animated camera's names, the
// area's placeable cameras, the shot kinds with their corrections and
// close-up ranges, the turning of speaker and listener, the participants'
// animations, stunt models, and the computer panels, over a started client
// with a module camera and the demo data's conversation layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmScene.h"
#include "CQVBehaviorCamera.h"
#include "CQVBehaviorCameraDialog.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCModule.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiDialogComputer.h"
#include "CQVGuiDialogComputerCamera.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSDialogServices.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "Camera.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"
#include "PVXPerformanceCounter.h"
#include "ServerWorld.h"
#include "TwoDAWriter.h"

namespace {

using clientframetest::ClientFrameWorld;

// An id that stands for no object. The tests use it as an absent listener, as an id that no lock
// list takes, and as one that may still play dialog animations.
const uint64_t kCamNone = 0x7F000000;

// A client creature that records the animations it is given.
class AnimatedTwin : public CQVCCreature {
public:
    // The override does not call the base, so it writes m_nCurrentAnimation itself; code that asks
    // what the creature is playing then gets the last number set here.
    int SetAnimation(uint16_t animation, int, int dialog) override {
        set.push_back(animation);
        m_nCurrentAnimation = animation;
        (void)dialog;
        return 1;
    }
    // Queued with the number of entries already waiting.
    void AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData*, int) override {
        // Nothing is really queued, because the base is not called. A recorded count of 0
        // therefore means that the real queue was empty at the moment of the call.
        queued.push_back({animation, GetFireForgetQueueCount()});
    }
    void AnimateFireAndForget() override { ++played; }
    std::vector<uint16_t> set;
    std::vector<std::pair<uint16_t, int>> queued;
    int played = 0;
};

// Angle in degrees between two unit vectors. It has no sign, so a test for the side of a turn has
// to compare against an expected heading. The clamp keeps a dot product such as 1.0000001 from
// making acos return NaN.
float Degrees(const Vector& a, const Vector& b) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    return std::acos(std::max(-1.0f, std::min(1.0f, dot))) * 57.2958f;
}

// Unit vector in the ground plane, turned counterclockwise from +y as seen from +z: 0 gives (0, 1,
// 0) and 90 gives (-1, 0, 0).
Vector Heading(float degreesFromY) {
    const float r = degreesFromY / 57.2958f;
    return Vector(-std::sin(r), std::cos(r), 0.0f);
}

// Fixture with a server world, a client with its GUI started from the demo layouts, and a
// hand-built module that has an area, a scene and a camera but no conversation camera yet. Tests
// that need that camera call InitializeShotCamera or go through a dialog entry.
class InGameGuiDialogCamera : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<qeltest::ServerWorld>("DLGCAM", qeltest::SurfaceMaterialRows{});
        source = std::make_unique<qeltest::GuiLayoutSource>();
        // The layouts go into the source before the GUI is initialized further down, since the
        // panels are built from them.
        for (const demodata::DemoGuiLayout& layout : demodata::DemoGuiLayouts())
            ASSERT_TRUE(source->Put(layout.name, layout.write()));
        world = std::make_unique<ClientFrameWorld>();
        // Set after the client world is built, so that whatever its constructor leaves here, the
        // server that Twin's creatures belong to is the one in use.
        CServerQelAppInternal::s_pInternal = server->Internal();
        world->EnsureGui();
        Man()->SetSize(1280, 720);
        Gui()->InitializeGlobal();
        ASSERT_EQ(Gui()->Initialize(), 1);
        CGuiInGame::InstallDialogServices();
        module = new CQVCModule();
        module->m_pArea = new CQVCArea();
        module->m_pArea->m_pScene = new COzmScene("area");
        camera = new Camera("camera");
        module->m_pCamera = camera->AsCOzmObject();
        // The flag gives the camera to the module. The fixture deletes the module alone and keeps
        // its own camera pointer just for access.
        module->m_bOwnsCamera = 1;
        App()->m_pModule = module;
        // These column indexes are static and outlive a test, while DialogAnimationRows overwrites
        // them. TearDown restores them by position, so the order here must match its indexes 0 to
        // 3.
        savedColumns = {
            CTwoDimArrays::COL2DA_DIALOGANIMATIONS_DIALOG, CTwoDimArrays::COL2DA_DIALOGANIMATIONS_FIREFORGET,
            CTwoDimArrays::COL2DA_DIALOGANIMATIONS_LOOPING, CTwoDimArrays::COL2DA_DIALOGANIMATIONS_OVERLAY};
        // The service table is global too; the shot kind test puts its own functions into this
        // entry.
        savedModded = g_cServerQelAppServices.IsGameModded;
        Gui()->SetGlobalDialogState(1);
    }
    void TearDown() override {
        // Closing comes first, while the module, its camera and the client world that the dialog
        // works with still exist.
        Gui()->CloseDialog();
        // The client lets go of the module before it is deleted, so it holds no dangling pointer
        // during the rest of the teardown.
        App()->m_pModule = nullptr;
        // Unloading the area fades out a conversation's ambient track.
        RunTheClock();
        delete module;
        CTwoDimArrays::COL2DA_DIALOGANIMATIONS_DIALOG = savedColumns[0];
        CTwoDimArrays::COL2DA_DIALOGANIMATIONS_FIREFORGET = savedColumns[1];
        CTwoDimArrays::COL2DA_DIALOGANIMATIONS_LOOPING = savedColumns[2];
        CTwoDimArrays::COL2DA_DIALOGANIMATIONS_OVERLAY = savedColumns[3];
        g_cServerQelAppServices.IsGameModded = savedModded;
        // App() reaches the client through world, so the party has to be cleared before world is
        // reset.
        App()->m_pParty->ClearParty();
        // The reverse of the order in SetUp: the client goes before the layouts and the server it
        // was started with.
        world.reset();
        source.reset();
        server.reset();
    }
    CClientQelAppInternal* App() { return world->App(); }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    // A sound fade waits out its time on the high-resolution clock, which the
    // frame world holds still: a clock that jumps a second a read ends the
    // wait at once.
    static void RunTheClock() {
        // Static, so that the lambda needs no capture and can be passed as a plain function, and
        // so that a second call continues from the time reached instead of going back.
        static uint64_t s_nClockUs = 0;
        // The second argument is the rate in ticks per second: a step of 1000000 at 1000000 ticks
        // per second is one second for each read.
        PVX::SetPerformanceCounterSource([] { return s_nClockUs += 1000000; }, 1000000);
    }
    CQVGuiManager* Man() { return App()->m_pGuiManager; }
    // Gives null as long as the module's camera has no conversation behavior. The cast relies on
    // QV_CAMERA_DIALOG being the kind asked for, so the two must be changed together.
    CQVBehaviorCameraDialog* Behavior() {
        COzmBehavior* b = module->CameraBehavior(QV_CAMERA_DIALOG);
        return b != nullptr ? static_cast<CQVBehaviorCameraDialog*>(b) : nullptr;
    }
    // A client twin of a new server creature (healthy); its client id.
    template <class T = CQVCCreature>
    uint64_t Twin(T** out = nullptr, CQVSCreature** serverOut = nullptr) {
        CQVSCreature* s = new CQVSCreature();
        // Hit points above zero keep the creature able to play dialog animations; the test for
        // downed creatures lowers them to 0 through serverOut.
        s->m_nCurrentHitPoints = 10;
        T* twin = new T();
        if (out != nullptr)
            *out = twin;
        if (serverOut != nullptr)
            *serverOut = s;
        // The twin enters under the client form of the server creature's id. That shared id is how
        // client code finds the server object behind a twin, so tests must use the id returned
        // here.
        return world->Enter(twin, ServerToClientObjectId(s->m_idSelf));
    }
    // "DialogAnimations": row 0 (10000) nothing, row 1 (10001) looping,
    // row 2 (10002) fire-and-forget with a close-up range, row 3 (10003)
    // fire-and-forget with range 0, row 4 (10004) a looping overlay.
    void DialogAnimationRows() {
        // A number from 10000 up selects a row by its distance from 10000, so 10002 reads row 2.
        // The cell "****" is the 2DA format's mark for no value.
        qeltest::TwoDATable table;
        table.columns = {"Dialog", "FireForget", "Looping", "Overlay", "CU_PB_Range"};
        table.rowLabels = {"0", "1", "2", "3", "4"};
        table.cells = {{"0", "0", "0", "0", "****"},
                       {"1", "0", "1", "0", "0.5"},
                       {"1", "1", "0", "0", "0.75"},
                       {"1", "1", "0", "0", "0.0005"},
                       {"1", "0", "1", "1", "****"}};
        // The text is kept in a fixture member, so the buffer handed to the loader lives as long
        // as the test does.
        tableBytes = qeltest::WriteTwoDAText(table);
        CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
        // The rules' arrays own the table. The old one is deleted because its pointer is
        // overwritten next.
        delete arrays->m_pDialogAnimationsTable;
        arrays->m_pDialogAnimationsTable = new C2DA();
        arrays->m_pDialogAnimationsTable->Load2DArrayFromMemory(tableBytes.data(),
                                                                static_cast<uint32_t>(tableBytes.size()));
        C2DA* t = arrays->m_pDialogAnimationsTable;
        // The cached indexes belong to the table that was just replaced, so they are looked up
        // again by name; otherwise a flag could be read from the wrong column.
        CTwoDimArrays::COL2DA_DIALOGANIMATIONS_DIALOG = t->GetColumnIndex(CQelString("Dialog"));
        CTwoDimArrays::COL2DA_DIALOGANIMATIONS_FIREFORGET = t->GetColumnIndex(CQelString("FireForget"));
        CTwoDimArrays::COL2DA_DIALOGANIMATIONS_LOOPING = t->GetColumnIndex(CQelString("Looping"));
        CTwoDimArrays::COL2DA_DIALOGANIMATIONS_OVERLAY = t->GetColumnIndex(CQelString("Overlay"));
    }
    // Moves the conversation on by one line. The current pair has to be saved as the previous one
    // before it is overwritten, or the change of speaker would be lost.
    void Speakers(uint64_t speaker, uint64_t listener) {
        Gui()->m_oidPrevDialogSpeaker = Gui()->m_oidDialogSpeaker;
        Gui()->m_oidPrevDialogListener = Gui()->m_oidDialogListener;
        Gui()->m_oidDialogSpeaker = speaker;
        Gui()->m_oidDialogListener = listener;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    qeltest::GuiRecordingLayer layer;
    std::unique_ptr<qeltest::ServerWorld> server;
    std::unique_ptr<qeltest::GuiLayoutSource> source;
    std::unique_ptr<ClientFrameWorld> world;
    CQVCModule* module = nullptr;
    // Not owned here: it points at the camera that was handed to the module, and is valid until
    // TearDown deletes the module.
    Camera* camera = nullptr;
    std::vector<int32_t> savedColumns;
    int (*savedModded)() = nullptr;
    std::string tableBytes;
};

// The numbers fall into blocks that start at 1000, 1200, 1400 and 1600, with the suffixes none,
// "w", "l" and "wl". Within a block, offset 27 gives 028 but offset 28 jumps to 039, and offset 38
// gives 039 as well. Offset 127 is the last with a name, so 1128 and 1728 have none.
TEST(DialogCameraNames, AnimationNumbersNameTheCameraAnimations) {
    const std::vector<std::pair<uint16_t, const char*>> cases = {
        {1000, "cut001"},   {1027, "cut028"},  {1028, "cut039"},  {1038, "cut039"},   {1127, "cut128"},
        {1128, "none"},     {1200, "cut001w"}, {1428, "cut039l"}, {1627, "cut028wl"}, {1628, "cut039wl"},
        {1727, "cut128wl"}, {1728, "none"},    {999, "none"},     {10098, "none"},
    };
    for (const auto& [number, name] : cases)
        EXPECT_STREQ(CGuiInGame::GetCameraAnimationName(number).CStr(), name) << number;
}

// The turn of a participant whose head follows the other: beyond the head
// arc the body takes the angle less arc + 1, towards the other's side.
TEST(DialogCameraFacing, TheBodyTurnsWhatTheHeadCannot) {
    struct Case {
        float otherAt;  // degrees from the facing, towards -x positive
        float arc;
        // For 100 degrees and an arc of 40 the body turns 100 - 41 = 59, and for 170 with an arc
        // of 60 it turns 109. At 30 degrees the head manages alone and the body stays. A negative
        // angle gives a negative turn.
        float wantTurn;  // signed, towards -x positive
    } cases[] = {
        {100.0f, 40.0f, 59.0f},
        {-100.0f, 40.0f, -59.0f},
        {30.0f, 40.0f, 0.0f},
        {170.0f, 60.0f, 109.0f},
    };
    for (const Case& c : cases) {
        const Vector facing = Heading(0.0f);
        const Vector result = CGuiInGame::DialogHeadTurnFacing(facing, Heading(c.otherAt), c.arc);
        // The result is compared with the expected heading, so a turn to the wrong side fails: -59
        // in place of 59 would be 118 degrees off. The tolerance allows for acos near 1, where a
        // single float step already makes about 0.02 degrees.
        EXPECT_NEAR(Degrees(result, Heading(c.wantTurn)), 0.0f, 0.1f) << c.otherAt << " " << c.arc;
    }
}

// The area's cameras through the calls the server's area loader and saver
// use; a negative index or count, and one past the count, are refused.
TEST_F(InGameGuiDialogCamera, PlaceableCamerasAreKeptWithinTheirCount) {
    const CQVSAreaServices& area = g_cQVSAreaServices;
    // The entries are function pointers. The assertion ends the test here if the client has not
    // installed its own, instead of calling through null.
    ASSERT_NE(area.InitializePlaceableCameras, nullptr);
    area.InitializePlaceableCameras(2);
    // After the id, position and orientation come pitch, height, field of view and microphone
    // range. The values all differ, so the checks below would notice two of them being swapped.
    area.SetPlaceableCamera(0, 11, Vector(1, 2, 3), Quaternion(), 5.0f, 1.5f, 40.0f, 3.0f);
    area.SetPlaceableCamera(1, 12, Vector(4, 5, 6), Quaternion(), 0.0f, 0.0f, 55.0f, 0.0f);
    // With two cameras the valid indexes are 0 and 1. The ids 99 and 98 must not land anywhere,
    // and the count must stay 2.
    area.SetPlaceableCamera(-1, 99, Vector(), Quaternion(), 0.0f, 0.0f, 1.0f, 0.0f);
    area.SetPlaceableCamera(2, 98, Vector(), Quaternion(), 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(CQVSArea::s_cSaveCalls.GetPlaceableCameraCount(), 2);
    CQVSArea::SavedCamera saved;
    ASSERT_EQ(CQVSArea::s_cSaveCalls.GetPlaceableCamera(0, &saved), 1);
    EXPECT_EQ(saved.m_nId, 11);
    EXPECT_EQ(saved.m_vPosition, Vector(1, 2, 3));
    EXPECT_EQ(saved.m_fPitch, 5.0f);
    EXPECT_EQ(saved.m_fHeight, 1.5f);
    EXPECT_EQ(saved.m_fFieldOfView, 40.0f);
    EXPECT_EQ(saved.m_fMicRange, 3.0f);
    for (int index : {-1, 2})
        EXPECT_EQ(CQVSArea::s_cSaveCalls.GetPlaceableCamera(index, &saved), 0) << index;
    // The two bad counts are treated differently: 71 is refused with 0 and leaves the cameras
    // alone, while -3 is accepted with 1 and empties the list.
    EXPECT_EQ(Gui()->InitializePlaceableCameras(71), 0);
    EXPECT_EQ(Gui()->m_nPlaceableCameraCount, 2) << "too many cameras keep the old count";
    EXPECT_EQ(Gui()->InitializePlaceableCameras(-3), 1);
    EXPECT_EQ(Gui()->m_nPlaceableCameraCount, 0) << "a negative count is no camera";
    // With a count of 0 even index 0 is out of range, so the record filled earlier can no longer
    // be reached.
    EXPECT_EQ(Gui()->GetPlaceableCamera(0), nullptr);
}

TEST_F(InGameGuiDialogCamera, ShotKindsSetTheConversationCamera) {
    const uint64_t guard = Twin();
    const uint64_t hero = Twin();
    ASSERT_NE(g_cQVCCreatureServices.IsShotCameraActive, nullptr);
    // The module has a camera, but it does not count as a shot camera until InitializeShotCamera
    // has given it the conversation behavior.
    EXPECT_EQ(g_cQVCCreatureServices.IsShotCameraActive(), 0);
    Gui()->InitializeShotCamera();
    ASSERT_NE(Behavior(), nullptr);
    EXPECT_EQ(g_cQVCCreatureServices.IsShotCameraActive(), 1);
    Gui()->InitializePlaceableCameras(1);
    // The height is kept apart from the position and added when the shot is set: z 3 and height 2
    // give the expected 5 below.
    Gui()->SetPlaceableCamera(0, 4, Vector(1, 2, 3), YawPitchRoll(30.0f, 0.0f, 0.0f), 10.0f, 2.0f, 45.0f,
                              6.0f);

    // Shot 5 at the start of a conversation changes neither camera nor
    // video effect, and the shot argument is still kept.
    Speakers(guard, hero);
    // Shot kind 3 and effect 7 are marks that the call with shot 5 must leave as they are,
    // although it also passes effect -1.
    Behavior()->m_nShotKind = 3;
    App()->m_nVideoEffect = 7;
    Gui()->UpdateShotCamera(5, 4, 0.0f, 0.0f, 33, -1);
    EXPECT_EQ(Behavior()->m_nShotKind, 3);
    EXPECT_EQ(App()->m_nVideoEffect, 7);
    EXPECT_EQ(Gui()->m_nLastShotArgument, 33u);

    // Shot 6: the camera of the id, raised by its height, pitched; an id
    // without a record is the origin with 55 degrees.
    struct Case {
        // The third row shows a correction for camera 4: position and yaw are replaced, while
        // pitch, field of view and microphone range still come from the record. The fourth row has
        // the same correction switched on, but a modded game ignores it.
        int32_t id;
        int correction, modded;
        Vector position;
        float yaw, pitch, fov, mic;
    } cases[] = {
        {4, 0, 0, Vector(1, 2, 5), 30.0f, 10.0f, 45.0f, 6.0f},
        {9, 0, 0, Vector(0, 0, 0), 0.0f, 0.0f, 55.0f, 0.0f},
        {4, 1, 0, Vector(3, -4, 5.5f), 140.0f, 10.0f, 45.0f, 6.0f},
        {4, 1, 1, Vector(1, 2, 5), 30.0f, 10.0f, 45.0f, 6.0f},
    };
    for (const Case& c : cases) {
        Gui()->m_bCameraCorrection = c.correction;
        // Static, because a lambda with a capture could not become the plain function pointer that
        // the service table holds. It is assigned anew for each case.
        static int modded;
        modded = c.modded;
        g_cServerQelAppServices.IsGameModded = [] { return modded; };
        // Cleared before the call, so that the flag found set below comes from this case and not
        // from the one before.
        Gui()->ClearComputerShot();
        Gui()->UpdateShotCamera(6, c.id, 0.0f, 0.0f, 0, -1);
        EXPECT_EQ(Behavior()->m_nShotKind, 6);
        EXPECT_NEAR(Behavior()->m_vShotPosition.x, c.position.x, 1e-4f) << c.id << c.correction << c.modded;
        EXPECT_NEAR(Behavior()->m_vShotPosition.y, c.position.y, 1e-4f);
        EXPECT_NEAR(Behavior()->m_vShotPosition.z, c.position.z, 1e-4f);
        // Yaw can come out negative. Adding 360 and taking the remainder brings it into 0 to 360,
        // so -30 would be compared as 330.
        const float yaw = std::fmod(Yaw(Behavior()->m_qShotOrientation) + 360.0f, 360.0f);
        EXPECT_NEAR(yaw, c.yaw, 0.05f) << c.id << c.correction << c.modded;
        EXPECT_NEAR(Pitch(Behavior()->m_qShotOrientation), c.pitch, 0.05f);
        // Row order matters here: id 9 comes after id 4, so 55 degrees and a microphone range of 0
        // also show that the previous camera's values do not linger.
        EXPECT_EQ(camera->GetViewAngle(), c.fov);
        EXPECT_EQ(Gui()->m_bComputerShotActive, 1);
        EXPECT_EQ(Gui()->m_fDialogMicRange, c.mic);
    }
    // The effect was still 7 after shot 5; the -1 passed with shot 6 is what turned it into -2.
    EXPECT_EQ(App()->m_nVideoEffect, -2) << "effect -1 switches the effects off";

    // The correction values of a listed pair of appearances and shot.
    CQVCCreature* speaker = nullptr;
    CQVCCreature* listener = nullptr;
    const uint64_t s = Twin(&speaker);
    const uint64_t l = Twin(&listener);
    // The correction depends on who speaks and who listens as well as on the shot: 290 speaking to
    // 289 is corrected in shot 2 but not in shot 3.
    speaker->m_nAppearanceType = 290;
    listener->m_nAppearanceType = 289;
    Speakers(s, l);
    Gui()->m_bCameraCorrection = 1;
    // The last case left its function reporting a modded game, which would suppress the
    // correction, so it is replaced by one that returns 0.
    g_cServerQelAppServices.IsGameModded = [] { return 0; };
    Gui()->UpdateShotCamera(2, 0, 0.0f, 0.0f, 0, -1);
    EXPECT_EQ(Behavior()->m_fCorrectionFocus, 0.8f);
    EXPECT_EQ(Behavior()->m_fCorrectionDistance, 0.6f);
    EXPECT_EQ(Behavior()->m_fCorrectionYaw, 120.0f);
    // The same pair in shot 3 must bring the yaw back to 0, so a correction does not carry over
    // from one shot to the next.
    Gui()->UpdateShotCamera(3, 0, 0.0f, 0.0f, 0, -1);
    EXPECT_EQ(Behavior()->m_fCorrectionYaw, 0.0f) << "another shot of the pair is not corrected";
    Gui()->m_bCameraCorrection = 0;

    // Without the conversation camera only the shot argument is kept.
    module->m_pCamera->SetBehavior(nullptr);
    // Effect 3 is passed but the video effect stays at -2: without the behavior the call does
    // nothing beyond storing 77.
    Gui()->UpdateShotCamera(2, 0, 0.0f, 0.0f, 77, 3);
    EXPECT_EQ(Gui()->m_nLastShotArgument, 77u);
    EXPECT_EQ(App()->m_nVideoEffect, -2);
}

// The frame centres the scene and picks the room from the player's
// creature, or during a shot from the camera (ahead: 5 units along its
// view).
TEST_F(InGameGuiDialogCamera, TheDialogCameraPositionFollowsTheShot) {
    CQVCCreature* player = nullptr;
    // The position is looked up through this id, so the twin has to be registered as the player's
    // creature first.
    App()->m_oidPlayerCreature = Twin(&player);
    player->m_vPosition = Vector(7, 8, 0);
    camera->SetPosition(Vector(1, 2, 3));
    camera->SetOrientation(YawPitchRoll(0.0f, 90.0f, 0.0f));
    // Without a shot the creature's own position comes back unchanged, even though the argument
    // asks for the point ahead.
    EXPECT_EQ(Gui()->GetDialogCameraPosition(1), Vector(7, 8, 0));
    Gui()->InitializeShotCamera();
    const Vector at = Gui()->GetDialogCameraPosition(0);
    EXPECT_EQ(at, camera->GetPosition());
    const Quaternion q = camera->GetOrientation();
    // The camera looks along its own -z axis. This is that axis turned by q, the negated third
    // column of the rotation matrix; with no rotation it is (0, 0, -1).
    const Vector view(-2.0f * (q.w * q.y + q.x * q.z), -2.0f * (q.y * q.z - q.w * q.x),
                      -(1.0f - 2.0f * (q.x * q.x + q.y * q.y)));
    const Vector ahead = Gui()->GetDialogCameraPosition(1);
    EXPECT_NEAR(ahead.x, at.x + 5.0f * view.x, 1e-4f);
    EXPECT_NEAR(ahead.y, at.y + 5.0f * view.y, 1e-4f);
    EXPECT_NEAR(ahead.z, at.z + 5.0f * view.z, 1e-4f);
    // The length is checked without using the view formula: the point ahead must lie 5 units away
    // whatever the direction.
    EXPECT_NEAR(std::sqrt((ahead.x - at.x) * (ahead.x - at.x) + (ahead.y - at.y) * (ahead.y - at.y) +
                          (ahead.z - at.z) * (ahead.z - at.z)),
                5.0f, 1e-4f);
}

// Close-ups keep their range from one to the next unless the speaker's
// animation gives a range of 0; appearance 565 adds a quarter.
TEST_F(InGameGuiDialogCamera, CloseUpRangesComeFromTheSpeakersAnimation) {
    DialogAnimationRows();
    CQVCCreature* speakerTwin = nullptr;
    const uint64_t speaker = Twin(&speakerTwin);
    const uint64_t listener = Twin();
    Gui()->InitializeShotCamera();
    Speakers(speaker, listener);
    // The steps build on each other through the remembered range, so their order is part of the
    // test. Step two expects 0.75 only because step one stored it, and step five needs a nonzero
    // memory from step four to show that it is cleared.
    struct Step {
        uint32_t shot;
        uint16_t animation;  // 0: the speaker is not listed
        uint16_t appearance;
        // Row 3 holds 0.0005 but 0 is expected, and the tolerance of 0.00001 tells the two apart:
        // so small a range counts as zero. The quarter for appearance 565 goes into the memory
        // too, so 0.5 is remembered as 0.75.
        float wantRange, wantMemory;
    } steps[] = {
        {1, 10002, 0, 0.75f, 0.75f},    // a fire-and-forget row's range
        {1, 0, 0, 0.75f, 0.75f},        // neither kind: the range is kept
        {1, 10003, 0, 0.0f, 0.0f},      // a range of 0: cleared
        {1, 10001, 565, 0.75f, 0.75f},  // 0.5 + 0.25 for appearance 565
        {2, 10002, 0, 0.0f, 0.0f},      // another kind clears the memory
    };
    for (const Step& step : steps) {
        speakerTwin->m_nAppearanceType = step.appearance;
        if (step.animation != 0) {
            // Ids and animations are parallel arrays; the count says how many entries of both are
            // read.
            const uint64_t ids[] = {speaker};
            const uint16_t anims[] = {step.animation};
            Gui()->SetDialogAnimationData(1, ids, anims);
        } else {
            // A count of 0 empties the list from the step before, so the speaker has no animation;
            // the null arrays are then not needed.
            Gui()->SetDialogAnimationData(0, nullptr, nullptr);
        }
        Gui()->UpdateShotCamera(step.shot, 0, 0.0f, 0.0f, 0, -1);
        EXPECT_NEAR(Behavior()->m_fExtraDistance, step.wantRange, 1e-5f) << step.animation;
        EXPECT_NEAR(Gui()->m_fCameraRangeMemory, step.wantMemory, 1e-5f) << step.animation;
    }
}

// Participants turn to face each other, unless locked or unable to walk.
TEST_F(InGameGuiDialogCamera, SpeakerAndListenerTurnUnlessLockedOrRooted) {
    CQVCCreature* a = nullptr;
    CQVCCreature* b = nullptr;
    const uint64_t speaker = Twin(&a);
    const uint64_t listener = Twin(&b);
    // The speaker stands 5 units along +y from the listener, so facing each other means (0, 1, 0)
    // for the listener and (0, -1, 0) for the speaker.
    a->m_vPosition = Vector(0, 5, 0);
    b->m_vPosition = Vector(0, 0, 0);
    Speakers(speaker, listener);
    struct Case {
        float walkRate;
        int lockListener;
        bool listenerTurns;
    } cases[] = {{1.0f, 0, true}, {0.0f, 0, false}, {1.0f, 1, false}};
    for (const Case& c : cases) {
        // Both start along +x, at right angles to either goal. Resetting them for each case keeps
        // a turn made in the case before from passing as a new one.
        a->m_vOrientation = Vector(1, 0, 0);
        b->m_vOrientation = Vector(1, 0, 0);
        a->m_fWalkRate = c.walkRate;
        b->m_fWalkRate = c.walkRate;
        Gui()->SetLockObjectOrientationInDialog(listener, c.lockListener ? 1 : 0);
        // Shot kind 0 is enough to turn the participants, and no InitializeShotCamera was needed:
        // the turning does not depend on the conversation camera.
        Gui()->UpdateShotCamera(0, 0, 0.0f, 0.0f, 0, -1);
        // Without a head that can look, the listener faces the speaker and
        // the speaker the listener.
        EXPECT_EQ(b->m_vOrientation == Vector(0, 1, 0), c.listenerTurns) << c.walkRate << c.lockListener;
        // The speaker is never locked, so it still turns in the third case, where the listener is
        // held; a lock concerns its own object and not the pair.
        EXPECT_EQ(a->m_vOrientation == Vector(0, -1, 0), c.walkRate > 0.0f) << c.walkRate << c.lockListener;
    }
    Gui()->SetLockObjectOrientationInDialog(listener, 0);
    EXPECT_EQ(Gui()->GetCanOrientInDialog(kCamNone), 0);
    EXPECT_EQ(Gui()->GetCanHeadFollowInDialog(listener), 1);
    // Head following has a lock of its own, apart from the one for the body's orientation that was
    // just removed.
    Gui()->SetLockHeadFollowInDialog(listener, 1);
    EXPECT_EQ(Gui()->GetCanHeadFollowInDialog(listener), 0);
    Gui()->CloseDialog();
    EXPECT_EQ(Gui()->GetCanHeadFollowInDialog(listener), 0) << "closing keeps the locks";
    // 1 adds a client object once, at the front; any other value removes it;
    // an id that is no client object is not listed.
    Gui()->SetLockObjectOrientationInDialog(listener, 1);
    // The listener went in first, so the speaker now stands before it. Adding the listener again
    // neither duplicates it nor moves it to the front, and the two unknown ids are dropped, which
    // leaves speaker, listener.
    Gui()->SetLockObjectOrientationInDialog(speaker, 1);
    Gui()->SetLockObjectOrientationInDialog(listener, 1);
    Gui()->SetLockObjectOrientationInDialog(kCamNone, 1);
    Gui()->SetLockObjectOrientationInDialog(speaker | 0x4000u, 1);
    ASSERT_EQ(Gui()->m_lstOrientationLocks.size(), 2u);
    EXPECT_EQ(Gui()->m_lstOrientationLocks[0], speaker);
    // The value 2 removes just as 0 does, so callers must pass exactly 1 to lock.
    Gui()->SetLockObjectOrientationInDialog(speaker, 2);
    EXPECT_EQ(Gui()->m_lstOrientationLocks.size(), 1u);
    EXPECT_EQ(Gui()->GetCanOrientInDialog(speaker), 1);
}

TEST_F(InGameGuiDialogCamera, AnimationKindsComeFromTheTablesOrTheRanges) {
    DialogAnimationRows();
    // Below 10000 the number's range decides, so 1005 is fire-and-forget, 1500 loops and 1800 is
    // neither. From 10000 the table decides, and 10009, past its five rows, is no kind at all.
    // 10001 loops but is not a stunt animation, so the stunt test does not follow the table.
    struct Case {
        uint16_t animation;
        int fireForget, looping, overlay, stunt;
    } cases[] = {
        {1005, 1, 0, 0, 0},  {1500, 0, 1, 0, 1},  {1800, 0, 0, 0, 0},  {10001, 0, 1, 0, 0},
        {10002, 1, 0, 0, 0}, {10004, 0, 1, 1, 0}, {10000, 0, 0, 0, 0}, {10009, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gui()->IsFireForgetDialogAnimation(c.animation), c.fireForget) << c.animation;
        EXPECT_EQ(Gui()->IsLoopingDialogAnimation(c.animation), c.looping) << c.animation;
        EXPECT_EQ(Gui()->IsOverlayDialogAnimation(c.animation), c.overlay) << c.animation;
        EXPECT_EQ(CGuiInGame::IsLoopingDialogStuntAnimation(c.animation), c.stunt) << c.animation;
    }
}

// From one line to the next: a kept animation is not restarted, a leaver
// goes back to rest, speaker and listener without animations talk and
// listen; a fire-and-forget of 1000..1327 replaces the queue.
TEST_F(InGameGuiDialogCamera, ParticipantsAnimateFromLineToLine) {
    DialogAnimationRows();
    AnimatedTwin* a = nullptr;
    AnimatedTwin* b = nullptr;
    AnimatedTwin* c = nullptr;
    const uint64_t first = Twin(&a);
    const uint64_t second = Twin(&b);
    const uint64_t third = Twin(&c);
    for (AnimatedTwin* twin : {a, b, c}) {
        // Each twin starts at rest, and whatever was recorded while it entered the world is
        // dropped, so the lists show just what the dialog calls set.
        twin->m_nCurrentAnimation = 10000;
        twin->set.clear();
    }
    Speakers(first, second);
    {
        // The first line lists the speaker and a bystander. The listener is left out on purpose,
        // so it gets the default listening animation 10030.
        const uint64_t ids[] = {first, third};
        const uint16_t anims[] = {10001, 1005};
        Gui()->SetDialogAnimationData(2, ids, anims);
        // SetDialogAnimationData stores the participants and SetDialogAnimations starts them, so
        // the data has to be set first for every line.
        Gui()->SetDialogAnimations();
    }
    EXPECT_EQ(a->set, (std::vector<uint16_t>{10001})) << "a looping row starts";
    EXPECT_EQ(b->set, (std::vector<uint16_t>{10030})) << "the listener listens";
    ASSERT_EQ(c->queued.size(), 1u) << "1005 is fire-and-forget";
    EXPECT_EQ(c->queued[0], (std::pair<uint16_t, int>{1005, 0})) << "queued alone";
    EXPECT_EQ(c->played, 1) << "and played at once";
    // The records of the first line are cleared, but the twins' current animations are kept, since
    // the second line is judged against them.
    a->set.clear();
    b->set.clear();
    c->set.clear();
    {
        // The third creature is no longer listed and counts as a leaver; the first is listed again
        // with the animation it already plays.
        const uint64_t ids[] = {first};
        const uint16_t anims[] = {10001};
        Gui()->SetDialogAnimationData(1, ids, anims);
        Gui()->SetDialogAnimations();
    }
    EXPECT_TRUE(a->set.empty()) << "the same animation is not restarted";
    EXPECT_EQ(c->set, (std::vector<uint16_t>{10000})) << "the leaver goes back to rest";
    EXPECT_EQ(Gui()->IsAnimationPlayingInDialog(), 1);
    Gui()->SetDialogAnimationData(0, nullptr, nullptr);
    EXPECT_EQ(Gui()->IsAnimationPlayingInDialog(), 1) << "no participants";
}

TEST_F(InGameGuiDialogCamera, DownedOrDeadCreaturesPlayNoDialogAnimation) {
    CQVSCreature* downServer = nullptr;
    const uint64_t down = Twin<CQVCCreature>(nullptr, &downServer);
    const uint64_t fine = Twin();
    // An id for no object is allowed to animate, whereas the id at the end, with its top bit set
    // and no server object behind it, is refused.
    EXPECT_EQ(Gui()->CanPlayDialogAnimations(kCamNone), 1);
    EXPECT_EQ(Gui()->CanPlayDialogAnimations(fine), 1);
    // Both conditions are set before the check: a party member at 0 hit points is unconscious.
    downServer->m_bPartyMember = 1;
    downServer->m_nCurrentHitPoints = 0;
    EXPECT_EQ(Gui()->CanPlayDialogAnimations(down), 0) << "an unconscious party member";
    downServer->m_bPartyMember = 0;
    EXPECT_EQ(Gui()->CanPlayDialogAnimations(0x80000000u | 0x7777), 0) << "no server object";
}

// A stunt participant without a main model: no camera model, no ambient
// track; without stunts both load.
TEST_F(InGameGuiDialogCamera, StuntModelsNeedTheParticipantsMainModel) {
    // A plain twin is given no model in this test, which is exactly the case that makes
    // HandleDialogModels fail.
    const uint64_t bare = Twin();
    const uint64_t ids[] = {bare};
    const CResRef models[] = {CResRef("stunt01")};
    // A failed stunt participant stops the whole call: it returns 0 before the camera model or the
    // ambient track is loaded.
    EXPECT_EQ(Gui()->HandleDialogModels(1, ids, models, CResRef("camcam"), CResRef("amb01")), 0);
    EXPECT_EQ(Gui()->m_bCameraModelLoaded, 0);
    EXPECT_EQ(Gui()->m_pDialogAmbientTrack, nullptr);
    // Closes the failed attempt first, so that the flags checked next come from the second call.
    Gui()->CloseDialog();
    EXPECT_EQ(Gui()->HandleDialogModels(0, nullptr, nullptr, CResRef("camcam"), CResRef("amb01")), 1);
    EXPECT_EQ(Gui()->m_bCameraModelLoaded, 1);
    EXPECT_NE(Gui()->m_pDialogAmbientTrack, nullptr);
    EXPECT_EQ(Gui()->SetAnimatedCamera(999, 40.0f), 0) << "outside 1000..1727";
    // Accepted once a camera model is loaded; the number must also lie in the range that has
    // camera animations.
    EXPECT_EQ(Gui()->SetAnimatedCamera(1010, 40.0f), 1);
    EXPECT_EQ(Gui()->m_nCameraAnimation, 1010);
    // Closing has to undo all three parts: the loaded model, the animation number and the active
    // flag. A later conversation would otherwise start with this one's camera.
    Gui()->CloseDialog();
    EXPECT_EQ(Gui()->m_bCameraModelLoaded, 0);
    EXPECT_EQ(Gui()->m_nCameraAnimation, CGuiInGame::kNoCameraAnimation);
    EXPECT_EQ(Gui()->m_bAnimatedCameraActive, 0);
}

// Leaving the area stops a conversation's ambient track with it.
TEST_F(InGameGuiDialogCamera, UnloadingTheAreaStopsTheConversationAmbientTrack) {
    ASSERT_EQ(Gui()->HandleDialogModels(0, nullptr, nullptr, CResRef(), CResRef("amb01")), 1);
    ASSERT_NE(Gui()->m_pDialogAmbientTrack, nullptr);
    // Has to come before the unload: stopping the track waits for its fade, and with the clock
    // held still that wait would not end.
    RunTheClock();
    module->m_pArea->UnloadArea();
    EXPECT_EQ(Gui()->m_pDialogAmbientTrack, nullptr);
}

TEST_F(InGameGuiDialogCamera, ComputerPanelBackgroundNameFollowsTheScreen) {
    // Conversation type 1 brings up the computer panels; their pointers are read after this call.
    Gui()->SetConversationType(1, 0);
    CQVGuiDialogComputer* panel = Gui()->m_pDialogComputer;
    ASSERT_NE(panel, nullptr);
    // Every control of the layout is bound.
    EXPECT_STREQ(panel->m_cComputerSkillRank.GetTag().CStr(), "LBL_COMP_SKILL_VAL");
    EXPECT_STREQ(panel->m_cRepairSkillRank.GetTag().CStr(), "LBL_REP_SKILL_VAL");
    EXPECT_STREQ(panel->m_cSpikesCount.GetTag().CStr(), "LBL_COMP_SPIKES_VAL");
    EXPECT_STREQ(panel->m_cRepairPartsCount.GetTag().CStr(), "LBL_REP_UNITS_VAL");
    // The array counts from 0 and the layout's tags from 1, so index 9 is the tenth bar.
    EXPECT_STREQ(panel->m_aBars[9].GetTag().CStr(), "LBL_BAR10");
    // The screen size is global and shared with other tests, so it is saved here and put back
    // after the loop.
    const unsigned savedW = g_nScreenWidth;
    const unsigned savedH = g_nScreenHeight;
    // Width and height decide together: 1280x1024 borrows the 1280x960 picture, but 1280x720 falls
    // back to 800x600 although its width matches. Sizes without a picture of their own, such as
    // 1024x600, use that fallback too.
    const struct {
        unsigned w, h;
        const char* name;
    } cases[] = {{1280, 1024, "1280x960back0"},  {1280, 960, "1280x960back0"}, {1024, 768, "1024x768back0"},
                 {1600, 1200, "1600x1200back0"}, {1280, 720, "800x600back0"},  {1024, 600, "800x600back0"}};
    for (const auto& c : cases) {
        g_nScreenWidth = c.w;
        g_nScreenHeight = c.h;
        EXPECT_STREQ(panel->GetFullScreenBG().CStr(), c.name) << c.w << "x" << c.h;
    }
    g_nScreenWidth = savedW;
    g_nScreenHeight = savedH;
}

// A placeable-camera line of a computer conversation shows the camera's
// view in place of the panel; effects -2 and 10 hide the live-feed
// message; the next entry puts the panel back.
TEST_F(InGameGuiDialogCamera, ComputerCameraViewTakesThePanelsPlace) {
    Gui()->SetConversationType(1, 0);
    CQVGuiDialogComputer* panel = Gui()->m_pDialogComputer;
    CQVGuiDialogComputerCamera* view = Gui()->m_pDialogComputerCamera;
    ASSERT_TRUE(panel != nullptr && view != nullptr);
    EXPECT_STREQ(view->m_cLiveFeed.GetTag().CStr(), "LBL_RETURN");
    const uint64_t terminal = Twin();
    const uint64_t hero = Twin();
    // The braces give the fields not assigned below their default values; the same entry is then
    // changed and sent again for each later line.
    CQVSDialogEntryShow entry{};
    entry.owner = terminal;
    entry.speaker = terminal;
    entry.listener = kCamNone;
    entry.otherParty = hero;
    entry.text = CQelString("Access granted.");
    entry.videoEffect = -1;
    Gui()->HandleDialogEntry(entry);
    EXPECT_TRUE(Man()->PanelExists(panel));
    EXPECT_FALSE(Man()->PanelExists(view)) << "no placeable cameras: no view";

    // Now camera id 2 exists, so the same conversation can switch to the view.
    Gui()->InitializePlaceableCameras(1);
    Gui()->SetPlaceableCamera(0, 2, Vector(1, 1, 1), Quaternion(), 0.0f, 0.0f, 55.0f, 0.0f);
    // The first pass replaces the panel with the view; the later ones start with the view already
    // up and must keep it there. Effects -1 and 5 show the live-feed message, -2 and 10 hide it,
    // so it has to be set anew for each line.
    for (int32_t effect : {-1, 5, -2, 10}) {
        // The entry's camera angle reaches the camera as the shot kind, which is why 6 is found in
        // m_nShotKind below.
        entry.cameraAngle = 6;
        entry.cameraId = 2;
        entry.videoEffect = effect;
        Gui()->HandleDialogEntry(entry);
        EXPECT_TRUE(Man()->PanelExists(view)) << effect;
        EXPECT_FALSE(Man()->PanelExists(panel)) << effect;
        EXPECT_EQ(view->m_cLiveFeed.IsVisible() != 0, effect != -2 && effect != 10) << effect;
        EXPECT_EQ(Gui()->m_bComputerShotActive, 1);
        // The test never called InitializeShotCamera itself, so handling the conversation must
        // have set up the behavior.
        ASSERT_NE(Behavior(), nullptr);
        EXPECT_EQ(Behavior()->m_nShotKind, 6);
    }
    // The camera id stays 2 from the loop, so the angle of 0 alone ends the view, brings back the
    // panel and clears the computer shot.
    entry.cameraAngle = 0;
    entry.videoEffect = -1;
    Gui()->HandleDialogEntry(entry);
    EXPECT_FALSE(Man()->PanelExists(view));
    EXPECT_TRUE(Man()->PanelExists(panel));
    EXPECT_EQ(Gui()->m_bComputerShotActive, 0);
}

}  // namespace
