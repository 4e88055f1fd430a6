#pragma once
// The galaxy map ("galaxymap_p"): the party picks its next destination among
// up to 16 planets. The planets' buttons, names, texts and models come from
// the planetary table ("Planetary"); which planets show, which may be
// travelled to and which one is selected is the party table's. Accepting a
// selectable planet other than the one selected at opening runs the travel
// script "k_sup_galaxymap". Game thread only.
#include <cstdint>

#include "CQVGui3DSceneView.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CResRef.h"

class CQVPartyTable;

class CQVGuiInGameGalaxyMap : public CQVGuiPanel {
public:
    static constexpr int kPlanets = 16;
    static constexpr uint32_t kAlreadyThereText = 125629;

    struct Planet {
        uint64_t m_nName = 0;
        uint64_t m_nDescription = 0;
        CResRef m_cModel;
    };

    explicit CQVGuiInGameGalaxyMap(CQVGuiManager* manager);
    ~CQVGuiInGameGalaxyMap() override;

    void Draw(float dt) override;
    int HandleInputEvent(int event, int pressed) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    void OnPlanetClicked(CQVGuiControl* button);
    void PrevPlanet();
    void NextPlanet();
    // Shows the planet's name, text and model (animated on request);
    // nothing for -1 or the planet already shown.
    void DisplayPlanet(int planet, int animate);

    CQVGuiButton m_aPlanetButtons[kPlanets];
    CQVGuiLabel m_cPlanetName;
    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cBar1;
    CQVGuiLabel m_cBar2;
    CQVGuiButton m_cAccept;
    CQVGuiButton m_cBack;
    CQVGui3DSceneView m_cGalaxyView;
    CQVGui3DSceneView m_cPlanetView;
    Planet m_aPlanets[kPlanets];
    int32_t m_nDisplayedPlanet = -1;
    int32_t m_nPlanetAtOpening = -1;
    // Travel scripts run and the last notice shown, for diagnostics.
    int m_nTravelScriptsRun = 0;
    uint32_t m_nLastNotice = 0;

private:
    static CQVPartyTable* PartyTable();
    int Selected() const;
    void SetPlanetButtonActive(int planet, int active);
    void StepPlanet(int step);
    void ShowNotice(uint32_t stringRef);
};
