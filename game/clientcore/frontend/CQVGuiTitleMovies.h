#pragma once
// The title menu's movie gallery ("titlemovie_p"): the movies of the
// "Movies" table that are always shown or that the player has seen, in the
// table's "Order", each played again when picked. Back restores the menu
// music. Game thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class C2DA;
class CQVGuiManager;

class CQVGuiTitleMovies : public CQVGuiPanel {
public:
    static constexpr unsigned short kTypeMovie = 2063;
    static constexpr int kRowHeight = 56;

    struct Movie {
        CQelString name;     // resource name
        uint32_t title = 0;  // talk-table string; 0: the name shows
        int order = 0;
    };

    explicit CQVGuiTitleMovies(CQVGuiManager* manager);
    ~CQVGuiTitleMovies() override;

    int HandleInputEvent(int event, int value) override;
    void OnMoviePicked(CQVGuiControl* control);
    void OnBackPicked(CQVGuiControl* control);
    void PopulateMovies();

    // The listed movies of the movie files found (names with their
    // extension, in the order found): each name once (letter case
    // ignored), only those always shown or seen, sorted by "Order" with
    // ties in the order found. A file without a row reads the table's
    // defaults.
    static std::vector<Movie> ListMovies(const std::vector<CQelString>& files, const C2DA* table,
                                         const std::function<int(const CQelString&)>& seen);
    // The movie files of every movie folder: the override folders', then
    // "MOVIES:", then each live folder's.
    static std::vector<CQelString> FindMovieFiles();
    // The "Movies" table: the rules' when they loaded it, else read here.
    const C2DA* MoviesTable();

    const std::vector<Movie>& GetMovies() const { return m_lMovies; }
    int GetTableRows() const { return m_nTableRows; }

    CQVGuiListBox m_cMovies;
    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cBack;
    CQVGuiLabel m_aBars[3];
    CQVGuiLabel m_cUnlocked;
    CQVGuiLabel m_cUnlockedValue;

private:
    std::vector<Movie> m_lMovies;
    int m_nTableRows = 0;
    std::unique_ptr<C2DA> m_pOwnTable;
};
