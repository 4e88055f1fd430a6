// Filling the messages screen: the three history lists given 64 lines each
// (the feedback, conversation and combat histories at their limit), on the
// demo data's layout, drawn nowhere. Baseline: rows made from the same
// prototypes given the same texts, colours and two extents each, and
// handed to the same lists, by hand. The screen must fill in under 2 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "../PairTimer.h"
#include "CGuiInGame.h"
#include "CQVGuiInGameMessages.h"
#include "CQVGuiManager.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

constexpr int kLines = CQVGuiInGameMessages::kRows;

struct MessagesWorld {
    MessagesWorld() {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        manager.SetSize(800, 600);
        layer.m_bRecord = false;
        source.Put("messages_p", demodata::DemoGuiLayoutBytes("messages_p"));
    }
    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    CQVGuiManager manager;
};

void BaselineFill(CQVGuiListBox& list, CQVGuiLabelHilight* rows, const std::vector<CQelString>& texts) {
    CQVGuiControl* controls[kLines];
    const int width = list.GetExtent().m_nWidth - 2 * list.m_cBorder.m_cParams.GetBorderDim();
    for (int i = 0; i < kLines; ++i) {
        CQVGuiLabelHilight& row = rows[i];
        row.SetText(texts[i]);
        row.m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_TEXT);
        row.SetExtent(CQVGuiExtent(0, 0, width, 100));
        row.SetExtent(CQVGuiExtent(0, 0, width, row.m_cText.GetIdealHeight()));
        controls[i] = &row;
    }
    list.AddControls(controls, kLines, 0, 0, 1);
    list.SetSelectedControl(kLines - 1, 0);
}

void BM_MessagesFill3x64(benchmark::State& state) {
    MessagesWorld world;
    CQVGuiInGameMessages messages(&world.manager);
    std::vector<CGuiInGameMessage> feedback, combat;
    std::vector<CGuiInGameDialogMessage> dialog;
    std::vector<CQelString> texts;
    for (int i = 0; i < kLines; ++i) {
        CQelString text;
        text.Format("Line %d of the history: the party gains 25 experience and a little wisdom.", i);
        texts.push_back(text);
        feedback.push_back(CGuiInGameMessage{text, 0, static_cast<uint8_t>(i % 5 == 0 ? 1 : 0)});
        combat.push_back(CGuiInGameMessage{text, 0, 0});
        dialog.push_back(CGuiInGameDialogMessage{text, CQelString(i % 2 ? "Ada" : "")});
    }
    std::vector<CQVGuiLabelHilight> rows(3 * kLines);
    CQVGuiListBox* lists[3] = {&messages.m_cFeedbackList, &messages.m_cDialogList, &messages.m_cCombatList};
    // The baseline's rows are made from the lists' prototypes, as the
    // screen's are.
    for (int l = 0; l < 3; ++l) {
        CQVGuiLabelHilight* proto = lists[l]->m_pProtoItem->AsLabelHilight();
        for (int i = 0; i < kLines; ++i)
            rows[l * kLines + i].Initialize(proto->GetExtent(), proto);
    }
    qelbench::PairTimer timer;
    for (auto _ : state) {
        const double seconds = timer.Ours([&] {
            messages.AddMessages(feedback.data(), kLines);
            messages.AddDialogMessages(dialog.data(), kLines);
            messages.AddCombatMessages(combat.data(), kLines);
        });
        timer.Baseline([&] {
            for (int l = 0; l < 3; ++l)
                BaselineFill(*lists[l], rows.data() + l * kLines, texts);
        });
        state.SetIterationTime(seconds);
    }
    // The screen's own rows again, so the lists let go of the baseline's.
    messages.AddMessages(feedback.data(), kLines);
    messages.AddDialogMessages(dialog.data(), kLines);
    messages.AddCombatMessages(combat.data(), kLines);
    timer.Report(state);
    state.counters["rows"] = messages.m_cFeedbackList.GetNumControls() +
                             messages.m_cDialogList.GetNumControls() +
                             messages.m_cCombatList.GetNumControls();
}
BENCHMARK(BM_MessagesFill3x64)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
