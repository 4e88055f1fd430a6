#pragma once
// The title menu ("mainmenu8x6_p"), shown while no game is played: new
// game (class selection), load (the save and load screen), the movie and
// music galleries, the options, quit; a hidden warp button opens a list of
// every module, one of which starts at once. The buttons answer only after
// the menu was drawn five times. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGui3DSceneView.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVGuiManager;

class CQVGuiMainMenu : public CQVGuiPanel {
public:
    enum { MODE_NORMAL = 1, MODE_MODULES = 2 };
    // Draws before the buttons answer.
    static constexpr int kDrawsBeforeReady = 5;
    // Space a game needs in 16 KiB units, with and without the autosave
    // folder already made.
    static constexpr uint64_t kSpaceWithAutosave = 3202;
    static constexpr uint64_t kSpaceWithoutAutosave = 4802;
    static constexpr uint32_t kStrLowSpace = 48737;
    // The background choice that shows the player's likeness, and the
    // platform achievement the menu reports when it is shown.
    static constexpr int kBackgroundWithLikeness = 4;
    static constexpr int kAchievementLikenessBackground = 52;
    // Where a new game starts.
    static const char* const kNewGameModule;

    explicit CQVGuiMainMenu(CQVGuiManager* manager = nullptr);
    ~CQVGuiMainMenu() override;

    // Loads the layout and controls (again after a screen-size change).
    virtual void LoadFromLayout(CQVGuiManager* manager);
    void Draw(float seconds) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;

    void OnNewGamePicked(CQVGuiControl* control);
    void OnLoadSaveGame(CQVGuiControl* control);
    void OnMoviesPicked(CQVGuiControl* control);
    void OnMusicPicked(CQVGuiControl* control);
    void OnOptionsPicked(CQVGuiControl* control);
    void OnWarpButtonPressed(CQVGuiControl* control);
    void OnQuitButtonPressed(CQVGuiControl* control);
    void OnEnterButton(CQVGuiControl* control);
    void OnExitButton(CQVGuiControl* control);
    void OnModulePicked(CQVGuiControl* control);
    // The warp action: the module list in place of the buttons.
    void OnLoadGamePicked();
    void PopulateModules();
    void DeleteModuleList();

    // The module names of two name-sorted lists (lower case, without the
    // extension): each once, "_s" halves left out, names longer than a
    // resource name left out; the ".rim" list wins ties.
    static std::vector<CQelString> MergeModuleNames(const std::vector<CQelString>& rims,
                                                    const std::vector<CQelString>& mods);
    // Free space for a game: 1 when enough (or unknown). need gets the units
    // needed, shortfall the units missing.
    static int HasSpaceForAGame(uint64_t* need, uint64_t* shortfall);

    int IsReady() const { return m_bReady; }
    int GetMode() const { return m_nMode; }
    const std::vector<CQelString>& GetModuleNames() const { return m_lModuleNames; }

    CQVGuiListBox m_cModules;
    CQVGuiButton m_cExitButton;
    CQVGuiButton m_cWarpButton;
    CQVGui3DSceneView m_cView;
    CQVGuiButton m_cNewGameButton;
    CQVGuiButton m_cLoadGameButton;
    CQVGuiButton m_cMoviesButton;
    CQVGuiButton m_cMusicButton;
    CQVGuiButton m_cOptionsButton;
    CQVGuiLabel m_cNewContent;
    CQVGuiLabel m_cGameLogo;
    CQVGuiLabel m_cMenuBackground;

private:
    int ButtonsLive() const;
    // The client forgets the menu: another screen took over.
    void HandOver();
    void SetMenuShown(int shown);

    int32_t m_nMode = MODE_NORMAL;
    int32_t m_bReady = 0;
    int32_t m_nDraws = 0;
    int32_t m_bMainMenuImage = 0;
    std::vector<CQelString> m_lModuleNames;
};
