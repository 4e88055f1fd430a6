// The GUI toolkit's hot paths. A 150-control screen built from its layout
// (against the baseline of reading the same fields of every control straight
// from the file), 40 bordered buttons drawn into the recording layer with
// recording off, counting allocations (against the baseline of issuing the
// same quads and strings directly), the GUI manager drawing 12 panels of 300
// controls in all (against the same baseline) and its hit test through them
// (against a plain scan of the same rectangles), and a full layout of a
// 64-row list box (against the baseline of giving each row its two extents
// and asking its height directly).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>
#include <string>

#include "../PairTimer.h"
#include "AllocationCounter.h"
#include "COzmGUIImage.h"
#include "COzmGUIString.h"
#include "CQVGuiButton.h"
#include "CQVGuiLayer.h"
#include "CQVGuiListBox.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CResGFF.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

constexpr int kBuildControls = 150;
constexpr int kDrawButtons = 40;
constexpr int kListRows = 64;
// 12 panels of 25 buttons make the 300 controls of the two manager benchmarks.
constexpr int kManagerPanels = 12;
constexpr int kPanelButtons = 25;

// panelFill: the fill style of the panel's own border (0 tiled, 2 one
// stretched image, as full-screen backgrounds are).
std::string ButtonLayout(int count, int panelFill = 0) {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [count, panelFill](CResGFF& gff, CResStruct& top,
                                                                        CResList& controls) {
        qeltest::WriteGuiBorder(gff, top, "BORDER", "crn", "edg", "fil", panelFill);
        for (int i = 0; i < count; ++i) {
            CResStruct c;
            const std::string tag = "BTN_" + std::to_string(i);
            // Buttons fill a grid of 8 columns, 100 apart, with rows 30 apart: button 11 sits in
            // column 3 of row 1, at left 300, top 30. Button 149 falls in row 18 and ends at 540 +
            // 24 = 564, so even the largest layout stays inside the 600-high panel.
            qeltest::AddGuiControl(gff, controls, &c, tag.c_str(), i, {(i % 8) * 100, (i / 8) * 30, 90, 24});
            qeltest::WriteGuiBorder(gff, c, "BORDER", "crn", "edg", "fil");
            qeltest::WriteGuiBorder(gff, c, "HILIGHT", "crn", "edg", "fil", 2);
            qeltest::WriteGuiText(gff, c, "fnt_d16x16", "Button", 0xFFFFFFFF, 18);
            // The neighbour ids are 8 away for the rows and 1 away for the columns. They are not
            // clamped: button 0 names -8 and -1, which no control has.
            qeltest::WriteGuiMoveTo(gff, c, i - 8, i - 1, i + 8, i + 1);
        }
    });
}

// A panel that holds its N buttons by value, so they are destroyed with it, before the panel base.
// Build binds button i to the layout control tagged tags[i], so the layout needs at least N
// controls with the tags that ButtonLayout writes.
template <int N>
class Screen : public CQVGuiPanel {
public:
    explicit Screen(CQVGuiManager* manager) : CQVGuiPanel(manager) {}
    void Build(const char* layout, const std::array<CQelString, N>& tags) {
        // The InitControl calls depend on the layout opened here and must stay between the start
        // and stop calls.
        StartLoadFromLayout(CResRef(layout), 1, 1);
        for (int i = 0; i < N; ++i)
            InitControl(buttons[i], tags[i], 1, 1);
        StopLoadFromLayout();
    }
    std::array<CQVGuiButton, N> buttons;
};

// Built once ahead of the timed loops, so that making tag strings does not count as build time.
// The format must match the tags in ButtonLayout.
template <int N>
std::array<CQelString, N> Tags() {
    std::array<CQelString, N> tags;
    for (int i = 0; i < N; ++i)
        tags[i] = CQelString(("BTN_" + std::to_string(i)).c_str());
    return tags;
}

// The surroundings each benchmark needs: a layout source, a drawing layer and a manager for an 800
// by 600 screen. Declare it first in a benchmark, so that panels and controls made after it are
// destroyed while the manager and layer still exist.
struct World {
    World() {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        manager.SetSize(800, 600);
        layer.m_bRecord = false;
        // These names are the border images that ButtonLayout writes. The sizes matter because a
        // tiled border needs more quads the smaller its images are.
        layer.SetTexture("crn", 8, 8);
        layer.SetTexture("edg", 8, 8);
        layer.SetTexture("fil", 16, 16);
    }
    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    CQVGuiManager manager;
};

// Baseline: every field the screen's controls read, read straight from the
// loaded layout in one pass.
long ReadFields(const char* name) {
    CResGFF gff(2047, "GUI ", CResRef(name));
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    CResList controls;
    gff.GetList(&controls, &top, "CONTROLS");
    long sum = 0;
    const uint32_t count = gff.GetListCount(&controls);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct c, s;
        gff.GetListElement(&c, &controls, i);
        int found = 0;
        // Everything read goes into the sum, which gives the compiler a result it cannot drop. The
        // found flag is overwritten by each read and not examined; a missing field just adds its
        // default.
        sum += static_cast<long>(gff.ReadFieldStringView(&c, "TAG", found).size());
        sum += gff.ReadFieldINT(&c, "ID", found, -1);
        // Each struct is asked for the same nine integers plus CORNER and TEXT, whether or not it
        // has them, so a control with all five structs costs 5 * 11 = 55 field reads besides its
        // TAG and ID.
        for (const char* label : {"EXTENT", "MOVETO", "BORDER", "HILIGHT", "TEXT"}) {
            if (!gff.GetStructFromStruct(&s, &c, label))
                continue;
            for (const char* field : {"LEFT", "TOP", "WIDTH", "HEIGHT", "UP", "DOWN", "FILLSTYLE", "DIMENSION",
                                      "ALIGNMENT"})
                sum += gff.ReadFieldINT(&s, field, found, 0);
            sum += gff.ReadFieldCResRef(&s, "CORNER", found, CResRef()).IsValid();
            sum += static_cast<long>(gff.ReadFieldStringView(&s, "TEXT", found).size());
        }
    }
    return sum;
}

// The baseline of one panel's frame: the layer driven by hand with `quads`
// buffered image quads, then an image and a text for each of `buttons`.
void BaselinePanel(COzmGUIImage* image, COzmGUIString* text, long quads, int buttons) {
    const Vector white(1.0f, 1.0f, 1.0f);
    g_cQVGuiLayer.StartLayer();
    g_cQVGuiLayer.SetupViewport(0, 0, 800, 600, white, false, 1.0f);
    // The remainder keeps the left edge within 0 to 799, however many quads are asked for.
    for (long q = 0; q < quads; ++q)
        image->DrawBuffered(static_cast<int>(q % 800), 0, 8, 8, 0, 0.0f, white, 1.0f);
    for (int b = 0; b < buttons; ++b) {
        image->Draw(b, 0, 16, 16, 0, 0.0f, white, 1.0f);
        text->Draw(1.0f);
    }
    g_cQVGuiLayer.CloseViewport();
    g_cQVGuiLayer.StopLayer();
}

void BM_BuildPanel150(benchmark::State& state) {
    World world;
    world.source.Put("bench150_p", ButtonLayout(kBuildControls));
    const auto tags = Tags<kBuildControls>();
    qelbench::PairTimer timer;
    for (auto _ : state) {
        // The screen lives inside the lambda, so its construction, loading and destruction are all
        // timed. The returned seconds go to SetIterationTime, since the benchmark is registered
        // with manual time; the baseline's time stays out of that figure.
        const double seconds = timer.Ours([&] {
            Screen<kBuildControls> screen(&world.manager);
            screen.Build("bench150_p", tags);
            benchmark::DoNotOptimize(screen.GetControlCount());
        });
        timer.Baseline([&] { benchmark::DoNotOptimize(ReadFields("bench150_p")); });
        state.SetIterationTime(seconds);
    }
    timer.Report(state);
}
BENCHMARK(BM_BuildPanel150)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DrawButtons40(benchmark::State& state) {
    World world;
    world.source.Put("bench40_p", ButtonLayout(kDrawButtons));
    Screen<kDrawButtons> screen(&world.manager);
    screen.Build("bench40_p", Tags<kDrawButtons>());
    // The active control is set before the quads are counted, so that the count and the timed
    // frames draw the same state.
    screen.SetActiveControl(&screen.buttons[3]);
    // The baseline issues the same quads and strings as one button draws,
    // straight into the layer.
    COzmGUIImage* image = g_cQVGuiLayer.NewImage(const_cast<char*>("crn"));
    COzmGUIString* text = g_cQVGuiLayer.NewString(const_cast<char*>("Button"), const_cast<char*>("fnt"),
                                                  Vector(1, 1, 1), 1.0f);
    // This untimed draw supplies the quad count for the baseline. It also keeps any allocation
    // made only by a first draw out of the per-frame figure.
    screen.Draw(0.0f);
    const long quadsPerFrame = world.layer.m_nQuads;
    qelbench::PairTimer timer;
    long allocations = 0;
    for (auto _ : state) {
        const long before = static_cast<long>(qeltest::AllocationCount());
        const double seconds = timer.Ours([&] {
            CQVGuiDrawable::UpdatePulsing(0.016f);
            screen.Draw(0.016f);
        });
        // The difference is taken before the baseline runs, so the baseline's allocations are not
        // charged to the screen.
        allocations += static_cast<long>(qeltest::AllocationCount()) - before;
        timer.Baseline([&] { BaselinePanel(image, text, quadsPerFrame - kDrawButtons, kDrawButtons); });
        state.SetIterationTime(seconds);
    }
    timer.Report(state);
    state.counters["allocations_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
    state.counters["quads_per_frame"] = static_cast<double>(quadsPerFrame);
    // Both objects came from the layer but belong to this function, and are deleted while the
    // layer in world still exists.
    delete image;
    delete text;
}
BENCHMARK(BM_DrawButtons40)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ManagerDraw12Panels300Controls(benchmark::State& state) {
    World world;
    world.source.Put("bench25_p", ButtonLayout(kPanelButtons, 2));
    const auto tags = Tags<kPanelButtons>();
    // The manager is given raw pointers to the panels. Holding each screen through a unique_ptr
    // keeps its address fixed while the vector grows.
    std::vector<std::unique_ptr<Screen<kPanelButtons>>> screens;
    for (int i = 0; i < kManagerPanels; ++i) {
        screens.push_back(std::make_unique<Screen<kPanelButtons>>(&world.manager));
        screens.back()->Build("bench25_p", tags);
        world.manager.AddPanel(screens.back().get(), 0, 0);
    }
    screens[0]->SetActiveControl(&screens[0]->buttons[3]);
    COzmGUIImage* image = g_cQVGuiLayer.NewImage(const_cast<char*>("crn"));
    COzmGUIString* text = g_cQVGuiLayer.NewString(const_cast<char*>("Button"), const_cast<char*>("fnt"),
                                                  Vector(1, 1, 1), 1.0f);
    // The first draw is a warm-up. The counter is then cleared, so that the second draw alone
    // gives the quads of a settled frame.
    world.manager.Draw(0.016f);
    world.layer.m_nQuads = 0;
    world.manager.Draw(0.016f);
    const long quadsPerFrame = world.layer.m_nQuads;
    const int controls = kManagerPanels * kPanelButtons;
    qelbench::PairTimer timer;
    long allocations = 0;
    for (auto _ : state) {
        const long before = static_cast<long>(qeltest::AllocationCount());
        const double seconds = timer.Ours([&] { world.manager.Draw(0.016f); });
        allocations += static_cast<long>(qeltest::AllocationCount()) - before;
        timer.Baseline([&] {
            // The frame's quads are shared evenly and the division drops the remainder: 1210 quads
            // would give 100 a panel, 75 buffered and 25 from the buttons, so 1200 in all.
            for (int p = 0; p < kManagerPanels; ++p)
                BaselinePanel(image, text, quadsPerFrame / kManagerPanels - kPanelButtons, kPanelButtons);
        });
        state.SetIterationTime(seconds);
    }
    timer.Report(state);
    state.counters["allocations_per_frame"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
    state.counters["controls"] = controls;
    state.counters["quads_per_frame"] = static_cast<double>(quadsPerFrame);
    // The screens are destroyed before the manager, so they are taken out first and it keeps no
    // pointer to a dead panel.
    for (auto& screen : screens)
        world.manager.RemovePanel(screen.get());
    delete image;
    delete text;
}
BENCHMARK(BM_ManagerDraw12Panels300Controls)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The worst case: a point below every control, so each panel asks each of
// its controls.
void BM_ManagerHitTest300(benchmark::State& state) {
    World world;
    world.source.Put("bench25_p", ButtonLayout(kPanelButtons, 2));
    const auto tags = Tags<kPanelButtons>();
    std::vector<std::unique_ptr<Screen<kPanelButtons>>> screens;
    std::vector<CQVGuiExtent> rects;
    for (int i = 0; i < kManagerPanels; ++i) {
        screens.push_back(std::make_unique<Screen<kPanelButtons>>(&world.manager));
        screens.back()->Build("bench25_p", tags);
        world.manager.AddPanel(screens.back().get(), 0, 0);
        for (auto& button : screens.back()->buttons)
            rects.push_back(button.GetExtent());
    }
    qelbench::PairTimer timer;
    long found = 0;
    for (auto _ : state) {
        const double seconds = timer.Ours([&] {
            CQVGuiControl* control = nullptr;
            // With 25 buttons the last row is row 3, which ends at 90 + 24 = 114. The point at 590
            // is far below it, yet inside the 600-high panel.
            found += world.manager.HitCheckMouse(400, 590, nullptr, &control);
            benchmark::DoNotOptimize(control);
        });
        timer.Baseline([&] {
            for (const CQVGuiExtent& e : rects)
                found += e.Contains(400, 590) ? 1 : 0;
            benchmark::DoNotOptimize(found);
        });
        state.SetIterationTime(seconds);
    }
    timer.Report(state);
    state.counters["found"] = static_cast<double>(found);
    for (auto& screen : screens)
        world.manager.RemovePanel(screen.get());
}
BENCHMARK(BM_ManagerHitTest300)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ListLayout64(benchmark::State& state) {
    World world;
    world.layer.SetTexture("arw", 16, 16);
    world.layer.SetTexture("thm", 16, 16);
    CQVGuiPanel panel(&world.manager);
    panel.SetExtent(CQVGuiExtent(0, 0, 800, 600));
    CQVGuiListBox list;
    list.SetOwner(&panel);
    CQVGuiBorderParams border;
    border.SetCornerImage(CResRef("crn"), 0);
    border.SetEdgeImage(CResRef("edg"), 0);
    border.SetFillImage(CResRef("fil"), 0);
    list.Initialize(CQVGuiExtent(100, 50, 420, 500), border, 2);
    CQVGuiExtent bar(0, 0, 16, 0);
    list.InitializeScrollBar(bar, CQVGuiBorderParams(), CResRef("arw"), CResRef("thm"), 1);
    std::array<CQVGuiControl*, kListRows> rows{};
    std::array<CQVGuiExtent, kListRows> saved{};
    const CQVGuiTextParams text(CQelString("A row of the list"), CResRef("fnt_d16x16"), Vector(1, 1, 1), 18, 1.0f);
    for (int i = 0; i < kListRows; ++i) {
        CQVGuiButton* row = new CQVGuiButton();
        row->Initialize(CQVGuiExtent(0, 0, 380, 24), text, border, border);
        rows[i] = row;
        // Saved before the list takes the rows, as AddControls may move and resize them. The
        // baseline needs both this extent and the placed one.
        saved[i] = row->GetExtent();
    }
    list.AddControls(rows.data(), kListRows, 1, 0, 0);
    // 64 rows of 24 need 1536 pixels and the list is 500 high, so about 20 fit at once and row 40
    // lies beyond the first page. The top_index counter shows where the list ended up.
    list.SetSelectedControl(40, 0);
    std::array<CQVGuiExtent, kListRows> placed{};
    for (int i = 0; i < kListRows; ++i)
        placed[i] = rows[i]->GetExtent();
    qelbench::PairTimer timer;
    for (auto _ : state) {
        // Setting the extent the list already has runs its layout without changing the geometry,
        // so each iteration does the same work.
        const double seconds = timer.Ours([&] { list.SetExtent(list.GetExtent()); });
        timer.Baseline([&] {
            int tallest = 0;
            for (int i = 0; i < kListRows; ++i) {
                rows[i]->SetExtent(saved[i]);
                tallest = std::max(tallest, rows[i]->GetIdealHeight());
            }
            // Putting the placed extents back completes the two per row, and leaves the rows where
            // the list had them for the next timed layout.
            for (int i = 0; i < kListRows; ++i)
                rows[i]->SetExtent(placed[i]);
            benchmark::DoNotOptimize(tallest);
        });
        state.SetIterationTime(seconds);
    }
    timer.Report(state);
    state.counters["top_index"] = list.GetTopIndex();
}
BENCHMARK(BM_ListLayout64)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
