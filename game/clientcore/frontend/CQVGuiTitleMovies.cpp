/*
 * Builds the movie gallery from the movie files on disk and replays the one the player picks. The
 * constructor wires the layout's controls and calls PopulateMovies, which sends the output of
 * FindMovieFiles through ListMovies into m_lMovies and makes one list row per entry. A row carries
 * only its index into m_lMovies as user value, so the rows and that vector have to be rebuilt
 * together. OnMoviePicked turns the index back into a resource name for PlayMovie. The back button
 * and the back events end in HandleInputEvent, which restarts the menu music and marks the panel
 * for deletion.
 */
#include "CQVGuiTitleMovies.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "COzmGUIDraw.h"
#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"
#include "QelNames.h"

namespace {

constexpr int kMoviesEventActivate = 45;
constexpr int kMovieLiveFolders = 6;
constexpr size_t kMovieExtensionLength = 4;  // ".bik"

std::string MovieLower(const char* text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The ".bik" files of a real folder, in the order the listing gives them.
void ListRealMovieFiles(const std::string& folder, std::vector<CQelString>* out) {
    // With the error code overload a folder that is missing or can't be opened yields an empty
    // loop instead of an exception, so an override path without a movies folder adds nothing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = MovieLower(entry.path().filename().string().c_str());
        // The size test comes first so that size() - 4 can't wrap below zero, and it also drops a
        // file called just ".bik". Names are compared in lower case, so "INTRO.BIK" is pushed as
        // "intro.bik".
        if (name.size() > kMovieExtensionLength && name.compare(name.size() - 4, 4, ".bik") == 0 &&
            entry.is_regular_file(error)) {
            out->push_back(CQelString(name.c_str()));
        }
    }
}

// Here the type number picks the movies, not the name's ending. A missing base object or a failed
// listing leaves out as it was, so the folders searched earlier keep their entries.
void ListAliasMovieFiles(const CQelString& folder, std::vector<CQelString>* out) {
    CQelArrayList<CQelString> listed;
    if (g_pQelBase == nullptr ||
        !g_pQelBase->GetDirectoryList(&listed, folder, CQVGuiTitleMovies::kTypeMovie, 0, 0))
        return;
    for (int i = 0; i < listed.m_nCount; ++i)
        out->push_back(listed[i]);
}

}  // namespace

CQVGuiTitleMovies::CQVGuiTitleMovies(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("titlemovie_p"), 1, 1);
    InitControl(m_cMovies, CQelString("LB_MOVIES"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    const char* const bars[3] = {"LBL_BAR1", "LBL_BAR2", "LBL_BAR3"};
    for (int i = 0; i < 3; ++i)
        InitControl(m_aBars[i], CQelString(bars[i]), 1, 1);
    InitControl(m_cUnlocked, CQelString("LBL_UNLOCKED"), 1, 1);
    InitControl(m_cUnlockedValue, CQelString("LBL_UNLOCKED_VALUE"), 1, 1);
    StopLoadFromLayout();
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiTitleMovies::OnBackPicked));
    m_cBack.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cUnlocked.SetVisible(1);
    m_cUnlockedValue.SetVisible(1);
    if (CQVGuiButton* proto =
            m_cMovies.m_pProtoItem != nullptr ? m_cMovies.m_pProtoItem->AsButton() : nullptr) {
        proto->m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
        proto->m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
        proto->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_TEXT);
        proto->m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
    }
    PopulateMovies();
    SetActiveControl(&m_cMovies);
    OrvekAddButtonIcon(&m_cBack, 'b');
}

CQVGuiTitleMovies::~CQVGuiTitleMovies() {
    m_cMovies.ClearItems();
}

const C2DA* CQVGuiTitleMovies::MoviesTable() {
    if (g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr &&
        g_pRules->m_p2DArrays->m_pMoviesTable != nullptr && g_pRules->m_p2DArrays->m_pMoviesTable->IsLoaded())
        return g_pRules->m_p2DArrays->m_pMoviesTable;
    // The own table is created once and kept even when loading fails, so a missing table isn't
    // read again on later calls; the IsLoaded test below then returns null each time.
    if (m_pOwnTable == nullptr) {
        m_pOwnTable = std::make_unique<C2DA>(CResRef("Movies"), 0);
        m_pOwnTable->Load2DArray();
    }
    return m_pOwnTable->IsLoaded() ? m_pOwnTable.get() : nullptr;
}

// Only bare file names are collected, so the same name may appear several times; ListMovies drops
// the repeats. The folder order still shows in the gallery, as it settles ties in "Order".
std::vector<CQelString> CQVGuiTitleMovies::FindMovieFiles() {
    std::vector<CQelString> files;
    if (g_cClientShellServices.GetOverridePath != nullptr) {
        for (int i = 0;; ++i) {
            const char* path = g_cClientShellServices.GetOverridePath(i, false);
            if (path == nullptr)
                break;
            ListRealMovieFiles(std::string(path) + "/movies", &files);
        }
    }
    ListAliasMovieFiles(CQelString("MOVIES:"), &files);
    for (int i = 1; i <= kMovieLiveFolders; ++i) {
        CQelString alias;
        alias.Format("live%d", i);
        if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr ||
            g_pQelBase->m_pcAliasList->GetAliasPath(alias, 0).CStr()[0] == '\0')
            continue;
        ListAliasMovieFiles(alias + CQelString(":movies"), &files);
    }
    return files;
}

std::vector<CQVGuiTitleMovies::Movie> CQVGuiTitleMovies::ListMovies(
    const std::vector<CQelString>& files, const C2DA* table,
    const std::function<int(const CQelString&)>& seen) {
    std::vector<Movie> listed;
    std::vector<std::string> taken;
    for (const CQelString& file : files) {
        const std::string lower = MovieLower(file.CStr());
        if (lower.size() <= kMovieExtensionLength ||
            std::find(taken.begin(), taken.end(), lower) != taken.end())
            continue;
        // The name is entered before the later tests, in lower case and with its extension, so
        // "Intro.bik" found after "intro.bik" is skipped even when the first one was rejected.
        taken.push_back(lower);
        std::string text = file.CStr();
        // Cuts the last four characters whatever they are, so "intro.bik" becomes "intro". The
        // length test above guarantees that at least one character is left.
        text.resize(text.size() - kMovieExtensionLength);
        const CQelString name(text.c_str());
        // Only a resource name can be played by name.
        if (!QelIsResourceName(name))
            continue;
        // Preset to 0, so without a table a movie is untitled, has order 0 and is listed only when
        // seen returns nonzero.
        int always = 0, title = 0, order = 0;
        if (table != nullptr) {
            table->GetINTEntry(name, CQelString("AlwaysShow"), &always);
            table->GetINTEntry(name, CQelString("StrrefName"), &title);
            table->GetINTEntry(name, CQelString("Order"), &order);
        }
        if (always != 1 && (!seen || !seen(name)))
            continue;
        Movie movie{name, static_cast<uint32_t>(title), order};
        // Inserts before the first entry with a greater order, which keeps the list sorted and
        // ties in the order found. Orders 5, 2, 5, 3 arriving in turn give 2, 3, 5, 5, the second
        // 5 after the first.
        auto at =
            std::find_if(listed.begin(), listed.end(), [order](const Movie& m) { return m.order > order; });
        listed.insert(at, movie);
    }
    return listed;
}

void CQVGuiTitleMovies::PopulateMovies() {
    m_cMovies.ClearItems();
    const C2DA* table = MoviesTable();
    CClientQelAppInternal* client = QVScreenClient();
    m_lMovies = ListMovies(FindMovieFiles(), table, [client](const CQelString& name) {
        return client != nullptr ? client->m_cOptions.GetMovieShown(name) : 0;
    });
    m_nTableRows = table != nullptr ? table->GetNumRows() : 0;
    CQVGuiButton* model = m_cMovies.m_pProtoItem != nullptr ? m_cMovies.m_pProtoItem->AsButton() : nullptr;
    const int height = static_cast<int>(kRowHeight * GetResolutionTextScalar());
    std::vector<CQVGuiControl*> rows;
    for (size_t i = 0; i < m_lMovies.size(); ++i) {
        const Movie& movie = m_lMovies[i];
        auto* row = new CQVGuiButton();
        if (model != nullptr) {
            CQVGuiExtent extent = model->GetExtent();
            extent.m_nHeight = height;
            row->Initialize(extent, model);
        }
        row->SetText(movie.title != 0 ? QVScreenTalkText(movie.title) : movie.name);
        row->SetUserValue(static_cast<intptr_t>(i));
        row->AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiTitleMovies::OnMoviePicked));
        row->AddEvent(kMoviesEventActivate, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiTitleMovies::OnMoviePicked));
        rows.push_back(row);
    }
    CQelString count;
    count.Format("%d / %d", static_cast<int>(m_lMovies.size()), m_nTableRows);
    m_cUnlockedValue.SetText(count);
    if (!rows.empty())
        m_cMovies.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
}

void CQVGuiTitleMovies::OnBackPicked(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() != 0)
        HandleInputEvent(CQVGuiControl::kEventBack, 1);
}

// Runs for both the press and the release of a row; only a nonzero event value plays. A null
// control is refused here, unlike in OnBackPicked, because the row index comes from it.
void CQVGuiTitleMovies::OnMoviePicked(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const intptr_t index = control->GetUserValue();
    CClientQelAppInternal* client = QVScreenClient();
    if (client == nullptr || index < 0 || index >= static_cast<intptr_t>(m_lMovies.size()))
        return;
    // The name is copied: the movie's frames may run this panel's code.
    const CQelString name = m_lMovies[static_cast<size_t>(index)].name;
    int result = 0;
    if (CClientQelApp* app = client->m_cOptions.m_pOwner)
        app->PlayMovie(name, result, 1, 1, 0);
    else
        client->PlayMovie(name, result, 0);
}

int CQVGuiTitleMovies::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == 46) {
            if (CClientQelAppInternal* client = QVScreenClient()) {
                client->m_bStartMenuMusicOnMovieEnd = 1;
                client->StartMenuMusic(0, CQelSound::CMAX_VOLUME, 2);
            }
            if (m_pManager != nullptr) {
                // Popping is tied to the test below: another modal panel opened over this one must
                // not be closed in its place.
                m_pManager->PlayGuiSound(0);
                if (m_pManager->GetTopModalPanel() == this)
                    m_pManager->PopModalPanel();
            }
            // Deletion is only marked here, as the base class handler below still runs on this
            // object.
            MarkForDeletion(0);
        }
        if (event == kMoviesEventActivate && m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
