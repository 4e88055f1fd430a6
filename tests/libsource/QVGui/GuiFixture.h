/*
 * Sets up a GUI manager for each test and puts back the global state it touches. SetUp saves the
 * screen size before Resize changes it, and TearDown restores that size and resets the host calls
 * and alpha pulse. A fixture that overrides either has to call the base version.
 */
#pragma once
// A GUI manager at 800 x 600 drawing into the recording layer, with
// layouts served by name, and a target that records the callbacks it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace guitest {

struct Call {
    CQVGuiControl* control;
    int event;
    int value;
};

class Target : public CQVGuiObject {
public:
    // Copies the event and its value during the callback, since the control is asked only for its
    // last ones.
    void On(CQVGuiControl* control) {
        calls.push_back({control, control->GetLastEventId(), control->GetLastEventValue()});
    }
    void Other(CQVGuiControl* control) { others.push_back(control); }
    std::vector<Call> calls;
    std::vector<CQVGuiControl*> others;
};

// The cast drops the class from the type, so the result may only be called on a Target.
inline CQVGuiEventFn OnFn() {
    return static_cast<CQVGuiEventFn>(&Target::On);
}

class GuiTest : public testing::Test {
protected:
    void SetUp() override {
        m_nWidth = g_nScreenWidth;
        m_nHeight = g_nScreenHeight;
        Resize(800, 600);
    }
    void TearDown() override {
        g_nScreenWidth = m_nWidth;
        g_nScreenHeight = m_nHeight;
        g_scaleMipc = 0;
        QVGuiInstallHostCalls(nullptr);
        CQVGuiDrawable::m_fAlphaPulseTimer = CQVGuiDrawable::kPulsePeriod;
        CQVGuiDrawable::m_bAlphaPulsingUp = false;
        CQVGuiDrawable::m_fPulsingAlpha = 1.0f;
    }
    // Globals, manager and recorder must agree on the size, so change it only through here.
    void Resize(int width, int height) {
        g_nScreenWidth = static_cast<unsigned>(width);
        g_nScreenHeight = static_cast<unsigned>(height);
        m_man.SetSize(width, height);
        m_rec.m_nScreenWidth = width;
        m_rec.m_nScreenHeight = height;
    }

    qeltest::GuiLayoutSource m_source;
    qeltest::GuiRecordingLayer m_rec;
    CQVGuiManager m_man;
    unsigned m_nWidth = 0, m_nHeight = 0;
};

}  // namespace guitest
