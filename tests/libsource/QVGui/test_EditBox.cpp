#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVGui3DSceneView.h"
#include "CQVGuiEditbox.h"
#include "CQVGuiLayer.h"
#include "GuiFixture.h"
#include "GuiInputRecorder.h"
#include "RecordingScene.h"

namespace {

using guitest::GuiTest;
using guitest::OnFn;
using guitest::Target;

// A panel that records the events it is handed.
class EventPanel : public CQVGuiPanel {
public:
    explicit EventPanel(CQVGuiManager* manager) : CQVGuiPanel(manager) {
        SetExtent(CQVGuiExtent(0, 0, 800, 600));
    }
    int HandleInputEvent(int event, int value) override {
        events.push_back(event * 10 + value);
        return 1;
    }
    std::vector<int> events;
};

class EditBoxTest : public GuiTest {
protected:
    void MakeBox(CQVGuiEditbox& box) {
        box.Initialize(CQVGuiExtent(10, 10, 200, 20),
                       CQVGuiTextParams(CQelString(""), CResRef("fnt_d16x16"), Vector(1, 1, 1), 9, 1.0f),
                       CQVGuiBorderParams());
        box.SetOwner(&m_panel);
    }
    void Type(CQVGuiEditbox& box, const std::string& keys) {
        for (char c : keys)
            box.HandleKeyPress(static_cast<unsigned char>(c));
    }

    qeltest::GuiInputRecorder m_input;
    EventPanel m_panel{&m_man};
};

// Typed characters are appended, except the path and separator characters
// and control codes; backspace and delete take the last one off; the
// maximum length drops what comes past it.
TEST_F(EditBoxTest, TypedText) {
    struct Case {
        std::string keys;
        int maxLength;
        std::string value;
    };
    const Case cases[] = {
        {"a/b_c", -1, "abc"},         {"a\\b", -1, "ab"},     {"ab\bc", -1, "ac"},
        {std::string("ab\x7F") + "c", -1, "ac"}, {"\x01\x1Fz", -1, "z"}, {"abcdef", 3, "abc"},
        {"\b\b", -1, ""},             {"Mel 2", -1, "Mel 2"},
    };
    for (const Case& c : cases) {
        CQVGuiEditbox box;
        MakeBox(box);
        box.m_cText.m_nMaxLength = static_cast<int16_t>(c.maxLength);
        Type(box, c.keys);
        EXPECT_EQ(std::string(box.GetValue().CStr()), c.value) << c.keys;
        box.HandleKeyPress(300);
        EXPECT_EQ(std::string(box.GetValue().CStr()), c.value) << "no one-character form";
    }
}

// Return and escape go to the parent panel as accept (39) and back (40),
// whether or not the box has callbacks; the arrow codes become the box's
// own direction events.
TEST_F(EditBoxTest, KeysBecomeEvents) {
    CQVGuiEditbox box;
    MakeBox(box);
    for (int key : {13, 10, 27})
        box.HandleKeyPress(key);
    EXPECT_EQ(m_panel.events, (std::vector<int>{391, 391, 401}));
    Target target;
    for (int event : {47, 48, 49, 50})
        box.AddEvent(event, &target, OnFn());
    for (int key : {28, 29, 30, 31})
        box.HandleKeyPress(key);
    std::vector<int> events;
    for (const guitest::Call& call : target.calls)
        events.push_back(call.event);
    EXPECT_EQ(events, (std::vector<int>{47, 49, 48, 50}));
    EXPECT_EQ(m_panel.events.size(), 3u);
    EXPECT_EQ(std::string(box.GetValue().CStr()), "");

    // A box in no panel keeps return to itself.
    CQVGuiEditbox loose;
    loose.HandleKeyPress(13);
    EXPECT_EQ(m_panel.events.size(), 3u);
}

// A press focuses the box: text mode on, the manager's keyboard focus and
// the caret; losing focus reverses each. A second box taking focus takes
// it from the first. A disabled box ignores presses and is not
// selectable.
TEST_F(EditBoxTest, FocusAndPresses) {
    CQVGuiEditbox box, other;
    MakeBox(box);
    MakeBox(other);
    Type(box, "ab");
    box.HandleLMouseDown();
    EXPECT_EQ(m_input.Lines(), (std::vector<std::string>{"KeyboardModeOn"}));
    EXPECT_EQ(m_man.GetKeyboardFocusControl(), &box);
    EXPECT_EQ(m_man.GetCapturedObject(), &box);
    EXPECT_STREQ(box.m_cText.m_cParams.m_sText.CStr(), "ab_");
    EXPECT_EQ(box.IsActive(), 1);
    box.HandleLMouseUp();
    EXPECT_EQ(m_man.GetCapturedObject(), nullptr);
    EXPECT_EQ(m_man.GetKeyboardFocusControl(), &box);

    other.SetFocus();
    EXPECT_EQ(m_input.Lines(), (std::vector<std::string>{"KeyboardModeOn", "KeyboardModeOff", "KeyboardModeOn"}));
    EXPECT_EQ(m_man.GetKeyboardFocusControl(), &other);
    EXPECT_STREQ(box.m_cText.m_cParams.m_sText.CStr(), "ab");
    box.HandleFocusChange(0);
    EXPECT_EQ(m_man.GetKeyboardFocusControl(), &other) << "a box without the focus leaves the other's";
    EXPECT_EQ(m_input.Lines().size(), 3u);
    other.HandleFocusChange(0);
    EXPECT_EQ(m_man.GetKeyboardFocusControl(), nullptr);

    m_input.Lines().clear();
    box.SetEnabled(0);
    EXPECT_EQ(box.GetIsSelectable(), 0);
    EXPECT_EQ(box.m_cText.m_cParams.m_vColor.x, CQVGuiManager::DISABLED_TEXT.x);
    box.HandleLMouseDown();
    EXPECT_TRUE(m_input.Lines().empty());
    EXPECT_EQ(m_man.GetKeyboardFocusControl(), nullptr);
    EXPECT_EQ(m_man.GetCapturedObject(), nullptr);
    box.SetEnabled(1);
    EXPECT_EQ(box.GetIsSelectable(), 1);
    EXPECT_EQ(box.m_cText.m_cParams.m_vColor.x, 1.0f);
}

// The 3D view animates its scene by the frame time and has the camera
// render it in a viewport on the view's extent; the scene and camera go
// with the view.
TEST_F(EditBoxTest, SceneViewDrawsThroughItsScene) {
    std::vector<std::string> log;
    {
        CQVGui3DSceneView view;
        delete view.m_cScene.m_pCamera;
        delete view.m_cScene.m_pScene;
        view.m_cScene.m_pScene = new qeltest::RecordingScene(&log);
        view.m_cScene.m_pCamera = new qeltest::RecordingCamera(&log);
        view.SetExtent(CQVGuiExtent(20, 30, 200, 150));
        EXPECT_EQ(view.GetExtent(), CQVGuiExtent(20, 30, 200, 150));
        EXPECT_EQ(view.m_cScene.GetExtent(), CQVGuiExtent(20, 30, 200, 150));
        m_rec.Clear();
        g_cQVGuiLayer.StartLayer();
        view.Draw(0.25f);
        g_cQVGuiLayer.StopLayer();
        EXPECT_EQ(log, (std::vector<std::string>{"Animate 0.250000", "RenderScene"}));
        EXPECT_EQ(m_rec.Lines(),
                  (std::vector<std::string>{"Viewport 20 30 200 150 fill -1 -1 -1 alpha 1", "Close"}));
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"~Camera", "~Scene"}));
}

}  // namespace
