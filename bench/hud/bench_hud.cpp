// The HUD's frame: its update and draw on the demo layout with three party
// members, all thirteen status notices up and twenty floating texts (five
// over each of four objects), drawn into the recording layer with
// recording off, counting allocations in the steady frame; against the
// baseline of issuing the same image quads and strings straight into the
// layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "../PairTimer.h"
#include "AllocationCounter.h"
#include "CGuiInGame.h"
#include "COzmGUIImage.h"
#include "COzmGUIString.h"
#include "CQVGuiFloatyText.h"
#include "CQVGuiLayer.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

// Kept at file scope because the GetMember lambda captures nothing and can reach only static
// storage.
CQVGuiHudMember s_aBenchMembers[3];

// Builds a fresh service table and assigns it whole, so whatever was installed before is lost.
// Extra services such as the action lists or the map therefore have to be added after this call.
void InstallBenchClient() {
    const char* const names[3] = {"Lead", "Second", "Third"};
    for (int i = 0; i < 3; ++i) {
        CQVGuiHudMember& m = s_aBenchMembers[i];
        m.m_bPresent = 1;
        m.m_szFirstName = names[i];
        m.m_szLastName = "Demo";
        m.m_cPortrait = CResRef("hud_portrait");
        m.m_nCurrentHitPoints = 20 + i;
        m.m_nMaxHitPoints = 30;
        m.m_nCurrentPsi = 5;
        // The third member has a maximum of 0 while its current value stays 5, so the frame also
        // covers a member without this pool.
        m.m_nMaxPsi = i == 2 ? 0 : 10;
        m.m_nLevel = 4;
        m.m_nExperienceToLevel = 5000;
        m.m_nGoodEffects = 3 + i;
        m.m_nBadEffects = 2;
    }
    CQVGuiMainInterfaceServices s;
    s.GetPartyCount = [] { return 3; };
    s.GetMember = [](int member, CQVGuiHudMember* out) {
        // An index outside 0 to 2 returns 0 and leaves the output untouched.
        if (member < 0 || member > 2)
            return 0;
        *out = s_aBenchMembers[member];
        return 1;
    };
    s.GetPlayerCharacterId = [] { return uint64_t{0x80000001}; };
    s.GetPartyTableCount = [] { return 3; };
    s.GetPlayer = [](CQVGuiHudPlayer* out) {
        out->m_bStealthCapable = 1;
        out->m_bCanSwapWeapons = 1;
        return 1;
    };
    s.GetCombatMode = [] { return 1; };
    s.GetGUIString = [](uint32_t) { return CQelString("message"); };
    s.GetAnchor = [](uint64_t object, CQVGuiHudAnchor* out) {
        // Objects 0 to 3, the ones given floating texts, land at x = 150, 270, 390 and 510, and so
        // inside the 800 wide screen. Dividing by 800 gives the screen fraction, for example 270 /
        // 800 = 0.3375, and 300 of 600 gives the 0.5 below.
        out->m_fReticleX = 150.0f + static_cast<float>(object) * 120.0f;
        out->m_fReticleY = 300.0f;
        out->m_bHasModel = 1;
        out->m_bInFront = 1;
        out->m_fScreenX = out->m_fReticleX / 800.0f;
        out->m_fScreenY = 0.5f;
        return 1;
    };
    g_cQVGuiMainInterfaceServices = s;
}

// Sets up the HUD, runs it until it is steady, counts what one frame issues, and then times that
// frame in turn with a baseline replaying the same counts.
void BM_HudFrame(benchmark::State& state) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    qeltest::GuiLayoutSource source;
    // The layout is registered under its name before the HUD is constructed, so that it is there
    // when the HUD asks for it.
    source.Put("mipc28x6_p", demodata::DemoGuiLayoutBytes("mipc28x6_p"));
    qeltest::GuiRecordingLayer layer;
    layer.m_bRecord = false;
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    InstallBenchClient();
    CGuiInGame gui(&manager);
    auto* hud = new CQVGuiMainInterface(&manager);
    // The HUD and the in-game GUI are linked in both directions before the panel is added and any
    // text is created through the GUI.
    hud->SetInGameGui(&gui);
    gui.SetMainInterface(hud);
    manager.AddPanel(hud, 0, 0);
    for (int type = 0; type < CQVGuiMainInterfaceStatus::kTypes; ++type)
        hud->ShowFlashingStatus(type);
    for (int object = 0; object < 4; ++object) {
        for (int line = 0; line < 5; ++line)
            gui.AddFloatyText(static_cast<uint64_t>(object), CQelString("-12"), CGuiInGame::COLOR_RED, 1000.0f);
    }
    const float dt = 1.0f / 60.0f;
    // Refills the notice timers and the remaining time of the texts before Update takes dt off.
    // Without this they would run out after enough iterations and later frames would have less to
    // draw than the one that was counted.
    auto frame = [&] {
        for (CQVGuiMainInterfaceStatus& notice : hud->m_aNotices)
            notice.m_fTimer = CQVGuiMainInterfaceStatus::kShowSeconds;
        for (int i = 0; i < hud->GetFloatyTextCount(); ++i)
            hud->GetFloatyText(i)->m_fRemaining = hud->GetFloatyText(i)->m_fDuration;
        hud->Update(dt);
        hud->Draw(dt);
    };
    // Two unmeasured frames let storage that grows on first use reach its size, so the counted
    // frame and the timed ones are steady.
    frame();
    frame();
    // The layer's counters keep running, so the cost of one frame is the difference between the
    // values before and after it.
    const long quads0 = layer.m_nQuads, strings0 = layer.m_nStrings, viewports0 = layer.m_nViewports;
    frame();
    const long quads = layer.m_nQuads - quads0;
    const long strings = layer.m_nStrings - strings0;
    const long viewports = layer.m_nViewports - viewports0;
    // The baseline: the same quads, strings and viewports straight into the
    // layer.
    COzmGUIImage* image = g_cQVGuiLayer.NewImage(const_cast<char*>("hud_icon"));
    COzmGUIString* text = g_cQVGuiLayer.NewString(const_cast<char*>("-12"), const_cast<char*>("fnt_d16x16a"),
                                                  Vector(1, 1, 1), 1.0f);
    const Vector white(1, 1, 1);
    // Replays the counts, not the picture: the viewports are opened and closed empty, then the
    // quads and strings follow. The x position wraps at the screen width, so quad 805 is drawn at
    // x = 5.
    auto baseline = [&] {
        for (long v = 0; v < viewports; ++v) {
            g_cQVGuiLayer.StartLayer();
            g_cQVGuiLayer.SetupViewport(0, 0, 800, 600, white, false, 1.0f);
            g_cQVGuiLayer.CloseViewport();
            g_cQVGuiLayer.StopLayer();
        }
        for (long q = 0; q < quads; ++q)
            image->Draw(static_cast<int>(q % 800), 0, 8, 8, 0, 0.0f, white, 1.0f);
        for (long s = 0; s < strings; ++s)
            text->Draw(1.0f);
    };
    qelbench::PairTimer timer;
    const bool counting = qeltest::AllocationCounting();
    const size_t before = qeltest::AllocationCount();
    for (auto _ : state) {
        // Ours runs the frame and returns its time in seconds. Just that value is passed to
        // SetIterationTime, so the baseline's time does not enter the benchmark's own figure.
        const double seconds = timer.Ours(frame);
        timer.Baseline(baseline);
        state.SetIterationTime(seconds);
    }
    const size_t allocations = qeltest::AllocationCount() - before;
    timer.Report(state);
    // A value of -1 means not measured, either because allocation counting is off or because no
    // iteration ran. The same test prevents a division by zero.
    state.counters["allocations_per_frame"] =
        counting && state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                                           : -1.0;
    state.counters["quads_per_frame"] = static_cast<double>(quads);
    state.counters["strings_per_frame"] = static_cast<double>(strings);
    state.counters["floaty_texts"] = hud->GetFloatyTextCount();
    delete image;
    delete text;
    // Unhooks the HUD and puts the global service table back to its defaults, so that the next
    // benchmark does not start with these callbacks installed.
    gui.SetMainInterface(nullptr);
    g_cQVGuiMainInterfaceServices = CQVGuiMainInterfaceServices{};
}
BENCHMARK(BM_HudFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The action bar's entries: five per personal column, four per target
// column, filled the way the client does but into the list's storage, so
// that a steady frame allocates nothing.
std::vector<CQVGuiInterfaceAction> s_aBenchEntries[10];

// Appends to the list, so a caller that wants a refill first sets m_nCount to 0. An empty list
// without capacity grows through Add; on the next fill the same slots are overwritten in place.
// The slots between the count and the capacity must already hold usable entries, because they are
// assigned to and not constructed.
void FillInPlace(const std::vector<CQVGuiInterfaceAction>& from, CQelArrayList<CQVGuiInterfaceAction>& list) {
    for (const CQVGuiInterfaceAction& a : from) {
        if (list.m_nCount >= list.m_nCapacity) {
            list.Add(a);
            continue;
        }
        // The index is the old count and the count is raised before the access. With a count of 2
        // this writes element 2 and leaves the count at 3.
        CQVGuiInterfaceAction& e = list[list.m_nCount++];
        // Assigning a string may allocate, so the text is left alone when it already matches, as
        // it does on a repeated fill with the same entries.
        if (e.m_sText != a.m_sText)
            e.m_sText = a.m_sText;
        // The remaining fields are copied unconditionally, since a reused slot still holds the
        // entry of an earlier fill. A field added to the entry type has to be added here as well.
        e.m_nActionId = a.m_nActionId;
        e.m_pCallback = a.m_pCallback;
        e.m_oidTarget = a.m_oidTarget;
        e.m_cIcon = a.m_cIcon;
        e.m_nFlags = a.m_nFlags;
        e.m_nCount = a.m_nCount;
        e.m_bRevert = a.m_bRevert;
    }
}

// Call after InstallBenchClient, which would otherwise overwrite these services. Lists 0 to 6 are
// the personal columns and 7 to 9 the target columns, so there are 7 * 5 + 3 * 4 = 47 entries.
void InstallBenchActions() {
    for (int column = 0; column < 10; ++column) {
        // The library may call a benchmark function several times while it settles the iteration
        // count, and without clearing the static lists would grow with each call.
        s_aBenchEntries[column].clear();
        const int n = column < 7 ? 5 : 4;
        for (int i = 0; i < n; ++i) {
            CQVGuiInterfaceAction a;
            a.m_sText = "Bench action";
            // The id encodes column and position: entry 3 of column 2 gets 203, the id
            // BM_PopulateMenus selects.
            a.m_nActionId = static_cast<uint32_t>(column * 100 + i);
            a.m_oidTarget = 1;
            a.m_cIcon = CResRef("hud_icon");
            a.m_nCount = i + 1;
            s_aBenchEntries[column].push_back(a);
        }
    }
    CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    s.GetPersonalActions = [](int column, CQelArrayList<CQVGuiInterfaceAction>& list) {
        FillInPlace(s_aBenchEntries[column], list);
    };
    // Object 1 is the one target these services know. The kind is -1 for any other id, and the
    // view and info callbacks below return 0 for it without writing.
    s.GetTargetKind = [](uint64_t target) { return target == 1 ? 3 : -1; };
    s.GetTargetActions = [](uint64_t, int column, CQelArrayList<CQVGuiInterfaceAction>& list) {
        // Target columns 0 to 2 map to lists 7 to 9, so column must not exceed 2.
        FillInPlace(s_aBenchEntries[7 + column], list);
    };
    s.GetObjectView = [](uint64_t object, CQVGuiHudObjectView* out) {
        if (object != 1)
            return 0;
        out->m_nType = 5;
        out->m_nMenuKind = 1;
        out->m_fMenuX = 400.0f;
        out->m_fMenuY = 160.0f;
        return 1;
    };
    s.GetTargetInfo = [](uint64_t object, CQVGuiHudTargetInfo* out) {
        if (object != 1)
            return 0;
        // Compared before assigning for the same reason as in FillInPlace: an unchanged name must
        // not cost an allocation in a steady frame.
        if (out->m_sName != "Raider")
            out->m_sName = "Raider";
        out->m_bHasServerObject = 1;
        out->m_nCurrentHitPoints = 7;
        out->m_nMaxHitPoints = 12;
        return 1;
    };
}

// The HUD's PopulateMenus of a frame (seven personal lists, the target
// menu's three, columns, name line, place and description) against the
// baseline of the client's filling alone.
void BM_PopulateMenus(benchmark::State& state) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    qeltest::GuiLayoutSource source;
    source.Put("mipc28x6_p", demodata::DemoGuiLayoutBytes("mipc28x6_p"));
    qeltest::GuiRecordingLayer layer;
    layer.m_bRecord = false;
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    InstallBenchClient();
    InstallBenchActions();
    CGuiInGame gui(&manager);
    auto* hud = new CQVGuiMainInterface(&manager);
    hud->SetInGameGui(&gui);
    gui.SetMainInterface(hud);
    manager.AddPanel(hud, 0, 0);
    hud->SetTarget(1, 0);
    // Selects entry 3 of column 2, an id that InstallBenchActions really puts in that list.
    hud->m_aSelectedActionIds[2] = 203;
    // The first calls grow the HUD's lists through Add, so the timed calls find enough capacity
    // and fill in place.
    hud->PopulateMenus(0);
    hud->PopulateMenus(0);
    CQelArrayList<CQVGuiInterfaceAction> scratch[10];
    auto baseline = [&] {
        for (int column = 0; column < 10; ++column) {
            // Resetting the count alone keeps the storage, which is what lets FillInPlace reuse
            // the slots.
            scratch[column].m_nCount = 0;
            FillInPlace(s_aBenchEntries[column], scratch[column]);
        }
        benchmark::DoNotOptimize(scratch[9].m_nCount);
    };
    // One untimed run grows the scratch lists, so the baseline is as warm as the HUD's own lists.
    baseline();
    qelbench::PairTimer timer;
    const bool counting = qeltest::AllocationCounting();
    size_t allocations = 0;
    for (auto _ : state) {
        // Sampled right around the timed call, so allocations made by the baseline stay out of the
        // sum.
        const size_t before = qeltest::AllocationCount();
        const double seconds = timer.Ours([&] { hud->PopulateMenus(0); });
        allocations += qeltest::AllocationCount() - before;
        timer.Baseline(baseline);
        state.SetIterationTime(seconds);
    }
    timer.Report(state);
    state.counters["allocations_per_frame"] =
        counting && state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                                           : -1.0;
    state.counters["target_shown"] = hud->m_cTargetMenu.IsShown();
    gui.SetMainInterface(nullptr);
    g_cQVGuiMainInterfaceServices = CQVGuiMainInterfaceServices{};
}
BENCHMARK(BM_PopulateMenus)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The minimap's fog over the 89 x 45 points of an 88 x 44 grid, all of it
// unexplored and in view, against the baseline of the same quads issued
// straight into the buffer with one flush.
void BM_FogOfWar(benchmark::State& state) {
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    qeltest::GuiLayoutSource source;
    source.Put("mipc28x6_p", demodata::DemoGuiLayoutBytes("mipc28x6_p"));
    qeltest::GuiRecordingLayer layer;
    layer.m_bRecord = false;
    CQVGuiManager manager;
    manager.SetSize(800, 600);
    InstallBenchClient();
    // One bit per point: 89 * 45 = 4005 bits fill 125 words and 5 bits of another, hence the + 1
    // and 126 words. Static storage lets the lambda below use it without a capture and keeps the
    // pointer it hands out valid.
    static std::vector<uint32_t> words(89 * 45 / 32 + 1, 0u);
    g_cQVGuiMainInterfaceServices.GetMap = [](CQVGuiHudMap* out) {
        out->m_bHasData = 1;
        out->m_bHasLeader = 1;
        out->m_fLeaderX = 294.0f;
        out->m_fLeaderY = 147.0f;
        out->m_szModule = "demo";
        out->m_pExplored = words.data();
        out->m_nWords = static_cast<int32_t>(words.size());
        out->m_nGridWidth = 88;
        out->m_nGridHeight = 44;
        return 1;
    };
    CGuiInGame gui(&manager);
    auto* hud = new CQVGuiMainInterface(&manager);
    hud->SetInGameGui(&gui);
    gui.SetMainInterface(hud);
    // The map is drawn once before its width and height are read for the extent and before the fog
    // is drawn on its own.
    hud->DrawMap(0.0f);
    const CQVGuiExtent map(0, 0, hud->m_nMapWidth, hud->m_nMapHeight);
    hud->UpdateAndDrawFogOfWar(map);
    const int quads = hud->m_nFogQuads;
    // Recording is switched on for a single pass to count the flushes. The log is cleared before,
    // so earlier calls are not counted, and recording is off again before timing, so its cost is
    // not measured.
    layer.m_bRecord = true;
    layer.Clear();
    hud->UpdateAndDrawFogOfWar(map);
    const size_t flushes = layer.Only("Flush").size();
    layer.Clear();
    layer.m_bRecord = false;
    COzmGUIImage* image = g_cQVGuiLayer.NewImage(const_cast<char*>("blackdot"));
    const Vector none(-1.0f, -1.0f, -1.0f);
    auto baseline = [&] {
        // Walks the quads row by row over 89 columns: quad 100 falls in column 11 of row 1, at x =
        // 11 / 89 and y = 1 / 45.
        for (int q = 0; q < quads; ++q)
            image->DrawBuffered(static_cast<float>(q % 89) / 89.0f, static_cast<float>(q / 89) / 45.0f, 0.04f, 0.08f,
                                0, 0.0f, none, 1.0f);
        g_cQVGuiLayer.FlushBuffer(1.0f);
    };
    qelbench::PairTimer timer;
    const bool counting = qeltest::AllocationCounting();
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = qeltest::AllocationCount();
        const double seconds = timer.Ours([&] { hud->UpdateAndDrawFogOfWar(map); });
        allocations += qeltest::AllocationCount() - before;
        timer.Baseline(baseline);
        state.SetIterationTime(seconds);
    }
    timer.Report(state);
    state.counters["fog_quads"] = quads;
    state.counters["flushes"] = static_cast<double>(flushes);
    state.counters["allocations_per_frame"] =
        counting && state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations())
                                           : -1.0;
    delete image;
    // The service table is reset here too, which drops the map callback along with the rest.
    gui.SetMainInterface(nullptr);
    g_cQVGuiMainInterfaceServices = CQVGuiMainInterfaceServices{};
}
BENCHMARK(BM_FogOfWar)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
