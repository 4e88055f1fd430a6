#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiLayer.h"
#include "CQVGuiListBox.h"
#include "GuiFixture.h"
#include "GuiInputRecorder.h"

namespace {

using guitest::GuiTest;
using guitest::OnFn;
using guitest::Target;

// A row that counts its deletions.
class CountedRow : public CQVGuiButton {
public:
    explicit CountedRow(int* deleted) : m_pDeleted(deleted) {}
    ~CountedRow() override {
        if (m_pDeleted != nullptr)
            ++*m_pDeleted;
    }
    int* m_pDeleted;
};

class CountedRadio : public CQVGuiRadioButton {};

class ListBoxTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        m_rec.SetTexture("arw", 16, 16);
        m_panel.SetExtent(CQVGuiExtent(0, 0, 800, 600));
    }
    // A list whose inner area is (16, 0, 100, innerHeight): a 16-pixel bar
    // with 16-pixel arrows on the left, no border images.
    void Build(CQVGuiListBox& list, int innerHeight, int padding) {
        list.SetOwner(&m_panel);
        CQVGuiBorderParams border;
        list.Initialize(CQVGuiExtent(0, 0, 116, innerHeight), border, padding);
        CQVGuiExtent bar(0, 0, 16, 0);
        list.InitializeScrollBar(bar, border, CResRef("arw"), CResRef("thm"), 1);
    }
    // count rows of that height, owned by the list.
    void Fill(CQVGuiListBox& list, int count, int height, int radio = 0) {
        std::vector<CQVGuiControl*> rows;
        for (int i = 0; i < count; ++i) {
            CQVGuiButton* row = radio ? static_cast<CQVGuiButton*>(new CountedRadio()) : new CountedRow(&m_nDeleted);
            row->SetExtent(CQVGuiExtent(0, 0, 50, height));
            rows.push_back(row);
        }
        list.AddControls(rows.data(), count, 1, 0, 0);
    }
    std::vector<int> Tops(CQVGuiListBox& list) {
        std::vector<int> tops;
        for (int i = 0; i < list.GetNumControls(); ++i)
            tops.push_back(list.GetControl(i)->GetExtent().m_nTop);
        return tops;
    }
    // The mouse on the point of the panel (its corner is the screen's).
    void Mouse(int x, int y) { m_man.HandleMouseMove(x, y); }
    void Draw(CQVGuiListBox& list, float dt) {
        g_cQVGuiLayer.StartLayer();
        list.Draw(dt);
        g_cQVGuiLayer.StopLayer();
    }

    CQVGuiPanel m_panel{&m_man};
    qeltest::GuiInputRecorder m_input;
    int m_nDeleted = 0;
};

// Rows take the tallest item's height; the rows shown fill the inner
// height (the leftover spread over them, a pixel more for the first ones)
// with the padding around and between them; the bar's maximum counts the
// top positions and its visible value the rows shown.
TEST_F(ListBoxTest, EqualRowsLayout) {
    struct Case {
        int rows, height, inner, padding;
        int visible, barMax, barVisible;
        std::vector<int> tops, heights;
    };
    const std::vector<Case> cases = {
        {3, 20, 100, 0, 5, 1, 3, {0, 20, 40}, {20, 20, 20}},
        {12, 20, 100, 0, 5, 8, 5, {0, 20, 40, 60, 80, 100}, {20, 20, 20, 20, 20, 20}},
        {12, 20, 110, 0, 5, 8, 5, {0, 22, 44, 66, 88, 110}, {22, 22, 22, 22, 22, 20}},
        {12, 20, 103, 0, 5, 8, 5, {0, 21, 42, 63, 83, 103}, {21, 21, 21, 20, 20, 20}},
        {4, 20, 100, 4, 4, 1, 4, {4, 28, 52, 76}, {20, 20, 20, 20}},
    };
    for (const Case& c : cases) {
        CQVGuiListBox list;
        Build(list, c.inner, c.padding);
        Fill(list, c.rows, c.height);
        const std::string name = std::to_string(c.rows) + " rows, inner " + std::to_string(c.inner) + ", padding " +
                                 std::to_string(c.padding);
        EXPECT_EQ(list.GetInnerExtent(), CQVGuiExtent(16, 0, 100, c.inner)) << name;
        EXPECT_EQ(list.GetVisibleCount(), c.visible) << name;
        EXPECT_EQ(list.m_cScrollBar.GetMaxValue(), c.barMax) << name;
        EXPECT_EQ(list.m_cScrollBar.GetVisibleValue(), c.barVisible) << name;
        for (size_t i = 0; i < c.tops.size(); ++i) {
            const CQVGuiExtent& e = list.GetControl(static_cast<int>(i))->GetExtent();
            EXPECT_EQ(e, CQVGuiExtent(c.padding, c.tops[i], 100 - 2 * c.padding, c.heights[i])) << name << " row " << i;
        }
    }
}

// Scrolled to top index 3, rows above stand at the row pitch above the
// first shown one; a layout with no rows or rows of no height keeps a bar
// of maximum 1.
TEST_F(ListBoxTest, ScrolledRowsAndEmptyLists) {
    CQVGuiListBox list;
    Build(list, 100, 0);
    EXPECT_EQ(list.m_cScrollBar.GetMaxValue(), 1);
    Fill(list, 12, 20);
    list.SetSelectedControl(7, 0);
    EXPECT_EQ(list.GetTopIndex(), 3);
    EXPECT_EQ(list.m_cScrollBar.GetCurValue(), 3);
    EXPECT_EQ(Tops(list), (std::vector<int>{-60, -40, -20, 0, 20, 40, 60, 80, 100, 120, 140, 160}));
    Fill(list, 3, 0);
    EXPECT_EQ(list.m_cScrollBar.GetMaxValue(), 1);
    EXPECT_EQ(list.m_cScrollBar.GetVisibleValue(), 1);
}

// A label taller than the list scrolls one text line (16 pixels) per step
// and ends at line position P with its end showing; paging moves by the
// whole lines visible.
TEST_F(ListBoxTest, OversizedLabelScrollsByLines) {
    CQVGuiListBox list;
    Build(list, 50, 0);
    CQVGuiLabel* label = new CQVGuiLabel();
    CQVGuiBorderParams border;
    label->Initialize(CQVGuiExtent(0, 0, 100, 100),
                      CQVGuiTextParams(CQelString("long"), CResRef("fnt_d16x16"), Vector(1, 1, 1), 9, 1.0f), border,
                      1.0f);
    ASSERT_EQ(label->m_cText.GetFontHeight(), 16);
    CQVGuiControl* items[] = {label};
    list.AddControls(items, 1, 1, 0, 0);
    ASSERT_EQ(list.IsOversized(), 1);
    EXPECT_FLOAT_EQ(list.m_fLinesVisible, 50.0f / 16.0f);
    ASSERT_EQ(list.GetLineCount(), 5);
    list.SetSelectedControl(0, 0);
    std::vector<int> tops;
    for (int i = 0; i < 5; ++i) {
        tops.push_back(label->GetExtent().m_nTop);
        list.HandleInputEvent(50, 1);
    }
    tops.push_back(label->GetExtent().m_nTop);
    EXPECT_EQ(tops, (std::vector<int>{0, -16, -32, -48, -50, -50}));
    list.HandleInputEvent(49, 1);
    EXPECT_EQ(label->GetExtent().m_nTop, -48);
    list.HandleInputEvent(509, 1);
    EXPECT_EQ(list.m_nLinePosition, 1);
    list.HandleInputEvent(510, 1);
    EXPECT_EQ(list.m_nLinePosition, 4);
    list.HandleInputEvent(510, 1);
    EXPECT_EQ(list.m_nLinePosition, 5);
}

// Up and down at the ends: nothing without looping (no sound, the key
// keeps repeating); with looping the other end is selected, the move
// sound plays and the key repeat of the event is cleared.
TEST_F(ListBoxTest, SelectionAtTheEnds) {
    struct Case {
        bool looping;
        int start, event, want;
        bool cleared;
    };
    const Case cases[] = {
        {false, 2, 50, 2, false}, {true, 2, 50, 0, true}, {false, 0, 49, 0, false}, {true, 0, 49, 2, true},
        {false, 1, 50, 2, false}, {true, 1, 62, 2, false}, {false, 1, 61, 0, false}, {false, -1, 50, 0, false},
    };
    for (const Case& c : cases) {
        CQVGuiListBox list;
        Build(list, 100, 0);
        Fill(list, 3, 20);
        list.m_bLooping = c.looping ? 1 : 0;
        list.m_nMoveSound = 7;
        list.SetSelectedControl(c.start, 0);
        m_man.m_nLastGuiSound = -1;
        m_man.HandleInputEvent(c.event, 0);  // the event being handled
        m_input.Lines().clear();
        list.HandleInputEvent(c.event, 1);
        const std::string name = std::string(c.looping ? "looping " : "") + std::to_string(c.event) + " from " +
                                 std::to_string(c.start);
        EXPECT_EQ(list.GetSelectedIndex(), c.want) << name;
        EXPECT_EQ(m_man.m_nLastGuiSound, c.want != c.start ? 7 : -1) << name;
        const std::vector<std::string> cleared = {"ClearEventRepeat " + std::to_string(c.event)};
        EXPECT_EQ(m_input.Lines(), c.cleared ? cleared : std::vector<std::string>()) << name;
        ASSERT_NE(list.GetSelectedControl(), nullptr);
        EXPECT_EQ(list.GetSelectedControl()->IsActive(), 1) << "the selected row is highlighted";
    }
}

// The wheel scrolls without moving the selection and clears
// keep-selection-visible, so a later layout stays where the wheel left
// it; a new selection brings it back into view.
TEST_F(ListBoxTest, WheelLeavesTheSelection) {
    CQVGuiListBox list;
    Build(list, 100, 0);
    Fill(list, 12, 20);
    list.SetSelectedControl(1, 0);
    for (int i = 0; i < 3; ++i)
        list.HandleInputEvent(501, 1);
    EXPECT_EQ(list.GetTopIndex(), 3);
    EXPECT_EQ(list.m_bKeepSelectionVisible, 0u);
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    list.OrganizeControls();
    EXPECT_EQ(list.GetTopIndex(), 3);
    for (int i = 0; i < 10; ++i)
        list.HandleInputEvent(501, 1);
    EXPECT_EQ(list.GetTopIndex(), 7) << "held at the bar's last top position";
    EXPECT_EQ(list.m_cScrollBar.GetCurValue(), 7);
    list.HandleInputEvent(509, 1);
    EXPECT_EQ(list.GetTopIndex(), 2);
    list.HandleInputEvent(500, 1);
    EXPECT_EQ(list.GetTopIndex(), 1);
    list.HandleInputEvent(510, 1);
    EXPECT_EQ(list.GetTopIndex(), 6);
    list.SetSelectedControl(0, 0);
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_EQ(list.m_bKeepSelectionVisible, 1u);
}

// Hovering selects only in lists that neither select on a press nor hold
// radio rows.
TEST_F(ListBoxTest, HoverSelects) {
    struct Case {
        bool selectOnClick, radio;
        int want;
    };
    for (const Case& c : {Case{false, false, 1}, Case{true, false, -1}, Case{false, true, -1}}) {
        CQVGuiListBox list;
        Build(list, 100, 0);
        Fill(list, 3, 20, c.radio);
        list.SetSelectOnLeftClick(c.selectOnClick);
        Mouse(50, 30);  // row 1
        list.HandleMouseMove();
        EXPECT_EQ(list.GetSelectedIndex(), c.want) << c.selectOnClick << c.radio;
        Mouse(8, 50);  // the bar selects nothing
        list.HandleMouseMove();
        EXPECT_EQ(list.m_pHoveredControl, &list.m_cScrollBar);
        EXPECT_EQ(list.GetSelectedIndex(), c.want);
    }
}

// Holding the down arrow scrolls at the press, 0.5 s later and then every
// 0.1 s while the mouse stays on the arrow.
TEST_F(ListBoxTest, ArrowRepeat) {
    CQVGuiListBox list;
    Build(list, 100, 0);
    Fill(list, 40, 20);
    Mouse(8, 92);
    list.HandleLMouseDown();
    EXPECT_EQ(list.GetTopIndex(), 1);
    EXPECT_EQ(m_man.GetCapturedObject(), &list);
    struct Step {
        float dt;
        int top;
    };
    const Step steps[] = {{0.45f, 1}, {0.1f, 2}, {0.1f, 3}, {0.04f, 3}, {0.02f, 4}, {0.3f, 7}};
    int i = 0;
    for (const Step& s : steps) {
        Draw(list, s.dt);
        EXPECT_EQ(list.GetTopIndex(), s.top) << "step " << i++;
    }
    Mouse(50, 50);
    Draw(list, 0.5f);
    EXPECT_EQ(list.GetTopIndex(), 7) << "off the arrow";
    list.HandleLMouseUp();
    Mouse(8, 92);
    Draw(list, 0.5f);
    EXPECT_EQ(list.GetTopIndex(), 7) << "released";
    EXPECT_EQ(m_man.GetCapturedObject(), nullptr);
}

// A list that does not select on press activates a row pressed and
// released over it; one that selects on press activates on a double
// click. Both tell their screen of every row press (504).
TEST_F(ListBoxTest, PressAndRelease) {
    for (bool selectOnClick : {false, true}) {
        CQVGuiListBox list;
        Build(list, 100, 0);
        Fill(list, 3, 20);
        list.SetSelectOnLeftClick(selectOnClick);
        Target target;
        for (int event : {39, 504, 505})
            list.AddEvent(event, &target, OnFn());
        m_man.SetControlUnderMouse(&list);
        Mouse(50, 30);
        list.HandleLMouseDown();
        EXPECT_EQ(list.GetSelectedIndex(), selectOnClick ? 1 : -1);
        list.HandleLMouseUp();
        std::vector<int> events;
        for (const guitest::Call& call : target.calls)
            events.push_back(call.event);
        EXPECT_EQ(events, (selectOnClick ? std::vector<int>{504} : std::vector<int>{504, 39}));
        target.calls.clear();
        // Pressed on one row, released on another: no activation.
        list.HandleLMouseDown();
        Mouse(50, 50);
        list.HandleLMouseUp();
        EXPECT_EQ(target.calls.size(), 1u);
        target.calls.clear();
        m_man.SetControlUnderMouse(&list);
        m_man.SetDoubleClick(1);
        list.HandleLMouseDown();
        list.HandleLMouseUp();
        m_man.SetDoubleClick(0);
        events.clear();
        for (const guitest::Call& call : target.calls)
            events.push_back(call.event);
        EXPECT_EQ(events, (std::vector<int>{505, 504, 39})) << selectOnClick;
        m_man.SetControlUnderMouse(nullptr);
    }
}

// Dragging the thumb moves the top index by the share of the thumb's
// travel; a thumb that fills its track does not move.
TEST_F(ListBoxTest, ThumbDrag) {
    CQVGuiListBox list;
    Build(list, 100, 0);
    Fill(list, 12, 20);  // bar maximum 8: track 68, thumb 26, travel 42
    ASSERT_EQ(list.m_cScrollBar.GetThumbExtent(), CQVGuiExtent(0, 16, 16, 26));
    Mouse(8, 20);
    list.HandleLMouseDown();
    ASSERT_EQ(list.m_nPressedPart, CQVGuiScrollBar::kPartThumb);
    struct Step {
        int y, top;
    };
    for (const Step& s : {Step{41, 4}, Step{62, 7}, Step{200, 7}, Step{-100, 0}, Step{32, 2}}) {
        EXPECT_EQ(list.HandleMouseCapturedMovement(8, s.y), 1);
        EXPECT_EQ(list.GetTopIndex(), s.top) << "y " << s.y;
    }
    list.HandleLMouseUp();

    CQVGuiListBox full;
    Build(full, 100, 0);
    Fill(full, 3, 20);
    Mouse(8, 50);
    full.HandleLMouseDown();
    ASSERT_EQ(full.m_nPressedPart, CQVGuiScrollBar::kPartThumb);
    EXPECT_EQ(full.HandleMouseCapturedMovement(8, 90), 1);
    EXPECT_EQ(full.GetTopIndex(), 0);
    full.HandleLMouseUp();
}

// Items of their own heights: laid out down from the top item; selecting
// below the last one shown anchors it at the bottom.
TEST_F(ListBoxTest, UnequalHeights) {
    CQVGuiListBox list;
    Build(list, 100, 0);
    std::vector<CQVGuiControl*> rows;
    for (int h : {30, 50, 20, 40}) {
        CQVGuiButton* row = new CQVGuiButton();
        row->SetExtent(CQVGuiExtent(0, 0, 50, h));
        rows.push_back(row);
    }
    list.AddControls(rows.data(), 4, 1, 0, 1);
    EXPECT_EQ(Tops(list), (std::vector<int>{0, 30, 80, 100}));
    EXPECT_EQ(list.m_nLastIndex, 2);
    list.SetSelectedControl(3, 0);
    EXPECT_EQ(Tops(list), (std::vector<int>{-40, -10, 40, 60}));
    EXPECT_EQ(list.GetTopIndex(), 2);
    EXPECT_EQ(list.m_nLastIndex, 3);
    EXPECT_EQ(list.m_cScrollBar.GetVisibleValue(), 2);
    list.SetSelectedControl(0, 0);
    EXPECT_EQ(Tops(list), (std::vector<int>{0, 30, 80, 100}));
}

// An owning list deletes its items once, also when a control was handed
// in twice; a list that does not own them gives them back their extents.
// Past 32,767 items an owning list frees what it cannot index.
TEST_F(ListBoxTest, ItemOwnership) {
    CQVGuiListBox list;
    Build(list, 100, 0);
    CountedRow* a = new CountedRow(&m_nDeleted);
    CountedRow* b = new CountedRow(&m_nDeleted);
    CQVGuiControl* twice[] = {a, a, nullptr, b, a};
    list.AddControls(twice, 5, 1, 0, 0);
    ASSERT_EQ(list.GetNumControls(), 2);
    EXPECT_EQ(a->GetId(), 0);
    EXPECT_EQ(b->GetId(), 1);
    EXPECT_EQ(a->GetOwner(), &list);
    CountedRow kept(&m_nDeleted);
    kept.SetExtent(CQVGuiExtent(3, 4, 50, 20));
    CQVGuiControl* borrowed[] = {&kept};
    list.AddControls(borrowed, 1, 0, 1, 0);
    EXPECT_EQ(m_nDeleted, 2) << "the first items went under the flags they came with";
    EXPECT_NE(kept.GetExtent(), CQVGuiExtent(3, 4, 50, 20));
    list.ClearItems();
    EXPECT_EQ(m_nDeleted, 2);
    EXPECT_EQ(kept.GetExtent(), CQVGuiExtent(3, 4, 50, 20));
    EXPECT_EQ(kept.GetOwner(), nullptr);
    EXPECT_EQ(list.GetSelectedIndex(), -1);

    int many = 0;
    std::vector<CQVGuiControl*> rows;
    for (int i = 0; i <= CQVGuiListBox::kMaxItems; ++i) {
        rows.push_back(new CountedRow(&many));
        rows.back()->SetExtent(CQVGuiExtent(0, 0, 50, 20));
    }
    list.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
    EXPECT_EQ(list.GetNumControls(), CQVGuiListBox::kMaxItems);
    EXPECT_EQ(many, 1);
    list.SetSelectedControl(CQVGuiListBox::kMaxItems - 1, 0);
    EXPECT_EQ(list.GetSelectedIndex(), CQVGuiListBox::kMaxItems - 1);
    EXPECT_EQ(list.GetTopIndex(), CQVGuiListBox::kMaxItems - 5);
    list.ClearItems();
    EXPECT_EQ(many, CQVGuiListBox::kMaxItems + 1);
}

// A list with no inner height, rows taller than it, and a thumb with no
// travel: every input and a draw go through without a division by zero.
TEST_F(ListBoxTest, NoInnerHeight) {
    for (int unequal : {0, 1}) {
        CQVGuiListBox list;
        Build(list, 0, 0);
        std::vector<CQVGuiControl*> rows;
        for (int i = 0; i < 3; ++i) {
            CQVGuiButton* row = new CQVGuiButton();
            row->SetExtent(CQVGuiExtent(0, 0, 50, 20));
            rows.push_back(row);
        }
        list.AddControls(rows.data(), 3, 1, 0, unequal);
        list.SetSelectedControl(0, 0);
        for (int event : {49, 50, 500, 501, 507, 508, 509, 510, 61, 62})
            list.HandleInputEvent(event, 1);
        Mouse(8, 0);
        list.HandleLMouseDown();
        list.m_nPressedPart = CQVGuiScrollBar::kPartThumb;
        list.HandleMouseCapturedMovement(8, 40);
        Draw(list, 0.1f);
        list.HandleLMouseUp();
        EXPECT_EQ(list.GetLineCount(), 1);
    }
}

// Layout "LEFTSCROLLBAR" missing puts the bar on the left; the prototype
// item is made by its control type and is not an item.
TEST_F(ListBoxTest, LoadsFromLayout) {
    m_source.Put("list_p", qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&,
                                                                       CResList& controls) {
        for (int right : {-1, 0}) {
            CResStruct c;
            qeltest::AddGuiControl(gff, controls, &c, right < 0 ? "LB_LEFT" : "LB_RIGHT", right < 0 ? 0 : 1,
                                   {100, 50, 216, 100});
            if (right == 0)
                gff.WriteFieldBYTE(&c, 0, "LEFTSCROLLBAR");
            gff.WriteFieldINT(&c, 2, "PADDING");
            gff.WriteFieldBYTE(&c, 1, "LOOPING");
            CResStruct bar;
            gff.AddStructToStruct(&bar, &c, "SCROLLBAR", 0);
            qeltest::WriteGuiExtent(gff, bar, {0, 0, 16, 100});
            CResStruct dir;
            gff.AddStructToStruct(&dir, &bar, "DIR", 0);
            gff.WriteFieldCResRef(&dir, CResRef("arw"), "IMAGE");
            CResStruct proto;
            gff.AddStructToStruct(&proto, &c, "PROTOITEM", 0);
            gff.WriteFieldINT(&proto, 6, "CONTROLTYPE");
            qeltest::WriteGuiExtent(gff, proto, {0, 0, 200, 24});
            qeltest::WriteGuiText(gff, proto, "fnt_d16x16", "row");
        }
    }));
    class Screen : public CQVGuiPanel {
    public:
        explicit Screen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
            StartLoadFromLayout(CResRef("list_p"), 1, 1);
            InitControl(left, CQelString("LB_LEFT"), 1, 1);
            InitControl(right, CQelString("LB_RIGHT"), 1, 1);
            StopLoadFromLayout();
        }
        CQVGuiListBox left, right;
    };
    Screen screen(&m_man);
    EXPECT_EQ(screen.left.m_cScrollBar.GetExtent(), CQVGuiExtent(100, 50, 16, 100));
    EXPECT_EQ(screen.right.m_cScrollBar.GetExtent(), CQVGuiExtent(300, 50, 16, 100));
    EXPECT_EQ(screen.left.GetInnerExtent(), CQVGuiExtent(116, 50, 200, 100));
    EXPECT_EQ(screen.left.m_nPadding, 2);
    EXPECT_EQ(screen.left.m_bLooping, 1u);
    ASSERT_NE(screen.left.m_pProtoItem, nullptr);
    EXPECT_NE(screen.left.m_pProtoItem->AsButton(), nullptr);
    EXPECT_EQ(screen.left.m_pProtoItem->GetExtent(), CQVGuiExtent(0, 0, 200, 24));
    EXPECT_EQ(screen.left.GetNumControls(), 0);
}

}  // namespace
