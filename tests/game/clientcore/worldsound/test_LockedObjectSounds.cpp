// The notice of a locked door the player tried: the "Locked" sound of the
// door's kind plays at the door, raised to the height of its lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVCCMessageData.h"
#include "CQVCDoor.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"
#include "WorldSoundWorld.h"

namespace {

using worldsoundtest::WorldSoundWorld;

// The number under which TryLocked() sends its feedback message.
constexpr uint16_t kLockedNotice = 13;

// Watches where sounds are placed and not which file is loaded. The world has a single sound, so
// one "pos3d" line is enough to know that the locked sound played.
class LockedObjectSoundTest : public ::testing::Test {
protected:
    LockedObjectSoundTest() {
        m_world.AddFile("prioritygroups.2da",
                        qeltest::WriteTwoDAText(qeltest::NumberedTable(
                            {"Priority", "Volume_PC", "MaxPlaying", "Interrupt", "MaxVolumeDist_PC",
                             "MinVolumeDist_PC", "PlaybackVariance"},
                            qeltest::DefaultGroupRows())));
        m_world.AddSound("s_locked", 100);
        m_world.StartEngine();
        g_pQelSound->SetListenerPosition(Vector(0.0f, 0.0f, 0.0f));
        // Sound kind 1 has a locked sound, kind 0 none.
        m_world.SetTable(
            &CTwoDimArrays::m_pPlaceableSoundsTable,
            qeltest::NumberedTable({"Opened", "Locked"}, {{"****", "****"}, {"****", "s_locked"}}));
        // The SoundAppType column of both door tables is a row of the placeable sounds above. Door
        // type 1 and generic row 0 lead to kind 1 with its sound; the other rows lead to the
        // silent kind 0.
        m_world.SetTable(&CTwoDimArrays::m_pDoorTypesTable,
                         qeltest::NumberedTable({"Label", "SoundAppType"},
                                                {{"none", "0"}, {"iron", "1"}, {"cloth", "0"}}));
        m_world.SetTable(&CTwoDimArrays::m_pGenericDoorsTable,
                         qeltest::NumberedTable({"Label", "SoundAppType"}, {{"wood", "1"}, {"cloth", "0"}}));
        // Setup may leave lines in the record, and the first case counts every line it finds.
        m_world.Audio()->Clear();
    }

    // The places of the sounds started since the last call.
    std::vector<std::string> Placed() {
        std::vector<std::string> lines = m_world.Audio()->Lines("pos3d ");
        m_world.Audio()->Clear();
        return lines;
    }

    // Sends the notice the way the game receives it, with the door's id as object 0 of the
    // payload. The sound is placed by looking the door up through that id, so the door must have
    // entered the world first. The payload is handed over with the message and not touched here
    // again.
    void TryLocked(CQVCObject* object) {
        CQVCCMessageData* data = new CQVCCMessageData();
        data->SetObjectID(0, object->m_idSelf);
        m_world.m_cApp.AddFeedbackMessage(kLockedNotice, data, CQelString(""));
    }

    WorldSoundWorld m_world;
};

TEST_F(LockedObjectSoundTest, ALockedDoorPlaysItsKindsLockedSound) {
    CQVCDoor* door = new CQVCDoor();
    m_world.Enter(door, 0x40);
    door->m_vPosition = Vector(2.0f, 3.0f, 0.0f);
    struct Case {
        const char* name;
        uint16_t doorType;
        uint8_t generic;
        bool sounds;
    };
    // A door type other than 0 decides by itself; type 0 leaves the choice to the generic row. In
    // the first two cases the generic row would give the opposite answer, so reading the wrong
    // table fails: type 1 sounds although generic row 1 is silent, and type 2 is silent although
    // generic row 0 has a sound.
    const Case cases[] = {
        {"a door type with the locked sound", 1, 1, true},
        {"a door type without one", 2, 0, false},
        {"the generic row with the locked sound", 0, 0, true},
        {"the generic row without one", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        door->m_nAppearance = c.doorType;
        door->m_nGenericType = c.generic;
        TryLocked(door);
        const std::vector<std::string> placed = Placed();
        // Stops the test on a wrong count, because placed[0] below may only be read when there is
        // an entry.
        ASSERT_EQ(placed.size(), c.sounds ? 1u : 0u);
        // 1.5 above the door; the audio API takes the height negated.
        if (c.sounds) {
            EXPECT_NE(placed[0].find(" 2.000 3.000 -1.500"), std::string::npos) << placed[0];
        }
    }
}

}  // namespace
