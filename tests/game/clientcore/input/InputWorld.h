#pragma once
// A client over a started server: client twins linked to server twins, the
// input layer over SDL's offscreen video driver, a GUI manager on an 800 x
// 600 screen and the party's leader as the player creature.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVCCreature.h"
#include "CQVSCreature.h"
#include "FolderServerTest.h"
#include "TwinWorld.h"

namespace inputtest {

constexpr uint64_t kNone = 0x7F000000;

class InputTest : public qeltest::FolderServerTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    CClientQelAppInternal* Client() { return &m_world->m_cApp; }
    // A creature twin linked to a new server creature at the position;
    // hostile or friendly toward the player.
    CQVCCreature* NewCreature(float x, float y, int hostile);
    // The leader: a friendly creature at the origin in party slot 0, the
    // player creature.
    CQVCCreature* MakeLeader();
    // A key of the keyboard pressed or let go (SDL scan code).
    static void Key(SDL_Scancode scancode, bool down);

    std::unique_ptr<twintest::TwinWorld> m_world;
    unsigned m_nSavedWidth = 0;
    unsigned m_nSavedHeight = 0;
};

}  // namespace inputtest
