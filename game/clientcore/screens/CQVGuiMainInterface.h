#pragma once
// The HUD: the panel that stays on screen during ordinary play. It shows
// the party portraits with their bars and marks, the action bar and the
// target action menu, the minimap group, the combat message line, the
// status notices, floating texts over objects, the screen buttons and the
// pause, solo, stealth and weapon-swap buttons. The in-game GUI creates one
// when a module starts and forwards combat messages, floating texts,
// notices and targets to it. Layout "mipc28x6_p". Game thread only.
#include <cstdint>
#include <vector>

#include "CGuiInGame.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiMainInterfaceAction.h"
#include "CQVGuiMainInterfaceChar.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiMainInterfaceStatus.h"
#include "CQVGuiPanel.h"
#include "CQVGuiTargetActionMenu.h"
#include "CQelArrayList.h"

class COzmGUIImage;
class CQVGuiFloatyText;

class CQVGuiMainInterface : public CQVGuiPanel, public CGuiInGameHud {
public:
    // The controller quick menu: a column of eight icons with captions over
    // a backdrop (map, party, solo mode, stealth, quick save, free look,
    // weapon swap, help), pushed modal by the pad's event 42. It pauses the
    // game while it is up unless it was paused already.
    class CQVGamepadMenuIos : public CQVGuiPanel {
    public:
        static constexpr int kItems = 8;
        static constexpr int kPortraits = 3;
        enum { kItemMap, kItemParty, kItemSolo, kItemStealth, kItemSave, kItemFreeLook, kItemWeapons, kItemHelp };

        CQVGamepadMenuIos(CQVGuiManager* manager, CQVGuiMainInterface* hud);
        void Update(float dt) override;
        int HandleInputEvent(int event, int value) override;
        // Pauses (remembering whether it was paused), selects the first item
        // and shows the party's portraits.
        void InitGamepadMenu();
        // Places the backdrop, icons, portraits and captions for the GUI's
        // size; the first call also sets their images and adds them.
        void LayoutGamepadMenu(int first);
        void UpdateStealth();
        // Lifts the pause it set, back to the play input class, removed.
        void CloseMenu();

        int32_t m_nSelected = -1;
        int32_t m_nPartyPosition = 0;
        int32_t m_nLastMember = 0;
        int32_t m_bPausedAtOpening = 0;
        CQVGuiMainInterface* m_pHud;
        int32_t m_bStealthCapable = 0;
        CQVGuiButton m_cBackdrop;
        CQVGuiButton m_aItems[kItems];
        CQVGuiButton m_aCaptions[kItems];
        CQVGuiButton m_aPortraits[kPortraits];
        CQVGuiButton m_aFrames[kPortraits];
    };
    // The help overlay: the controller picture over the whole width, modal;
    // accept, cancel and event 46 close it.
    class CQVGuiHelpPanel : public CQVGuiPanel {
    public:
        CQVGuiHelpPanel(CQVGuiManager* manager, CQVGuiMainInterface* hud);
        int HandleInputEvent(int event, int value) override;
        static void OnPictureEvent(void* target, CQVGuiControl* control);

        CQVGuiMainInterface* m_pHud;
        CQVGuiButton m_cPicture;
    };

    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr int kSlots = 4;
    static constexpr int kColumns = 7;
    static constexpr int kScreenButtons = 8;
    static constexpr uint32_t kDefaultMessage = 111303;
    static constexpr uint32_t kDebilitatedMessage = 47915;
    static constexpr uint32_t kToolTipMessageRef = 48972;
    static constexpr float kTimedMessageSeconds = 2.5f;
    // The HUD flag: the action queue is shown.
    enum : uint8_t { kQueueShown = 0x02 };

    // One InitControl of the construction: its tag, the g_scaleMipc mode
    // it was bound with and whether the layout had it.
    struct Binding {
        CQelString m_sTag;
        int m_nMode;
        int m_bFound;
    };

    explicit CQVGuiMainInterface(CQVGuiManager* manager);
    ~CQVGuiMainInterface() override;

    // The in-game GUI that owns the HUD (its screens, tutorial windows,
    // status sounds and party item use).
    void SetInGameGui(CGuiInGame* gui) { m_pInGameGui = gui; }
    CGuiInGame* GetInGameGui() const { return m_pInGameGui; }

    // ---- Panel ----
    void Draw(float dt) override;
    void Update(float dt) override;
    int HandleInputEvent(int event, int value) override;
    CQVGuiControl* HitCheckMouse(int x, int y) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;
    void ResetFont() override;

    // ---- What the in-game GUI forwards ----
    CQVGuiPanel* GetHudPanel() override { return this; }
    void SetTarget(uint64_t id, int) override;
    void SetCombatMessage(uint64_t id) override;
    void AddFloatyText(uint64_t object, const CQelString& text, const Vector& colour, float seconds) override;
    void ShowFlashingStatus(int type) override;
    void ShowHudMessage(uint32_t id, float seconds) override;
    void DisplayToolTipMessage() override;
    void RemoveToolTipMessage() override;
    void ResetPartyMemberItemUse() override;
    uint8_t GetInterfaceOffset() const { return m_nInterfaceOffset; }

    // ---- HUD operations ----
    void RemoveFloatyText(CQVGuiFloatyText* text);
    void UpdatePortraits();
    void UpdateGameMenu();
    void ShowActionQueue(int shown);
    // The player's queued actions as up to four icons.
    void UpdateActionQueue();
    // The icon (and its fallback) of a queue node with the round action
    // (null: none); an empty icon when there is none.
    void GetActionIcon(const CQVGuiHudQueue::Node& node, const CQVGuiHudQueue::Round* action, CResRef& icon,
                       CResRef& fallback) const;
    void ShowActionIcon(int& count, const CResRef& icon, const CResRef& fallback, int busy, int force);
    // The reticle or edge arrow on the target, and the hover reticle.
    void UpdateIndicator(float dt);
    void UpdateStickyTarget();
    // The minimap: the map image centred on the party leader, the fog of
    // war and the camera arrow.
    void DrawMap(float dt);
    void InitializeMap();
    void UpdateAndDrawFogOfWar(const CQVGuiExtent& map);

    // ---- Action bar ----
    // Refills the seven personal lists, the target menu and the columns.
    void PopulateMenus(int) override;
    void DoPersonalAction(int column, int = 0) override;
    void DoTargetAction(int column, int = 0) override;
    void SelectNextPersonalAction(int column) override;
    void SelectPrevPersonalAction(int column);
    // The index of the entry a column shows in its list; 0 when none is
    // selected or it is not found.
    int GetActiveActionIdx(int column) const;
    // The list of column 0 to 8 with its count and selected id; null when
    // empty or for a negative column.
    const CQelArrayList<CQVGuiInterfaceAction>* GetActionsFromActionIndex(int column, int* count,
                                                                          int32_t* selectedId) const;
    void UpdateActionDescription();
    void SetActionDescription(const CQelString& text);
    void RevertActionBarStates() override;
    // What the in-game GUI forwards of the client's action keys.
    int HandleActionInput(int event, int value) override { return HandleInputEvent(event, value); }
    void SelectNextTargetAction(int column) override { m_cTargetMenu.SelectNextAction(column); }
    void ClearActionSelection() override { ClearControllerSelection(); }
    int GetTargetActionCount() const override;
    int IsTargetActionMenuControl(const void* control) const override {
        return m_cTargetMenu.IsTargetActionMenuControl(static_cast<const CQVGuiControl*>(control));
    }
    // Shared by the action bar and the target menu.
    static const CQVGuiInterfaceAction* FindShownEntry(const CQelArrayList<CQVGuiInterfaceAction>& list,
                                                       int32_t selectedId);
    static void ShowColumn(CQVGuiMainInterfaceAction& column, const CQelArrayList<CQVGuiInterfaceAction>& list,
                           int32_t selectedId, int disabled);
    // Steps the selected id to the next or previous entry; 0 when the list
    // holds fewer than two entries.
    static int StepSelection(const CQelArrayList<CQVGuiInterfaceAction>& list, int32_t* selectedId, int forward);
    // The GUI string of a refusal reason 1 to 6; 0 for others.
    static uint32_t RefusalMessage(int reason);
    // The entry's name, with " (n)" for a count above 1.
    static void EntryText(const CQVGuiInterfaceAction& entry, CQelString& out);
    // The controller selection's column (0 to 8), or null.
    CQVGuiMainInterfaceAction* SelectableColumn(int column);
    void ClearControllerSelection();
    void ClearAllActions();
    void ClearOneAction() override;
    // The weapon-swap button's action, from the owner's key handling.
    void SwapWeapons() override { OnSwapWeaponsPressed(nullptr); }
    void OnCombatYButton();
    void SetupPauseGuiExtent(CQVGuiExtent& extent);
    void QueueActiveAction() {}
    void StartRotation() {}
    // The status sound of a notice (CGuiInGame::UpdateStatus(101, 0)).
    void PlayStatusSound();
    // Binds a control from the open layout with the current g_scaleMipc
    // and records the binding.
    void BindControl(CQVGuiControl& control, const char* tag, int add, int scale);

    // ---- Control handlers ----
    void OnMenuButtonPressed(CQVGuiControl* control);
    void OnClearOneButtonPressed(CQVGuiControl* control);
    void OnClearAllButtonPressed(CQVGuiControl* control);
    void OnPauseButtonPressed(CQVGuiControl* control);
    void OnSoloButtonPressed(CQVGuiControl* control);
    void OnStealthButtonPressed(CQVGuiControl* control);
    void OnSwapWeaponsPressed(CQVGuiControl* control);
    void OnCharacterClicked(CQVGuiControl* control);
    void OnCharacterRightClicked(CQVGuiControl*) {}
    void OnCharacterEntered(CQVGuiControl* control);
    void OnCharacterExited(CQVGuiControl* control);
    void OnCancelPartyItemSelect(CQVGuiControl* control);
    void OnActionUpArrowPressed(CQVGuiControl* control);
    void OnActionDownArrowPressed(CQVGuiControl* control);
    void OnTargetUpArrowPressed(CQVGuiControl* control);
    void OnTargetDownArrowPressed(CQVGuiControl* control);
    void OnDefaultActionFocus(CQVGuiControl* control);
    void OnTargetActionFocus(CQVGuiControl* control);
    void OnDefaultActionLeft(CQVGuiControl* control);
    void OnPersonalActionExit(CQVGuiControl* control);

    // ---- Diagnostics ----
    const std::vector<Binding>& GetBindings() const { return m_lBindings; }
    int GetUnfoundTagCount() const;
    int GetFloatyTextCount() const { return m_lFloatyTexts.m_nCount; }
    CQVGuiFloatyText* GetFloatyText(int index) const { return m_lFloatyTexts[index]; }

    uint64_t m_oidTarget = kNoObject;
    uint64_t m_oidLastPlayerCharacter = kNoObject;
    float m_fActionMessageTimer = -1.0f;
    uint64_t m_nActionMessage = 0;
    CQelArrayList<CQVGuiInterfaceAction> m_aPersonalLists[kColumns];
    CQVGuiTargetActionMenu m_cTargetMenu;
    int32_t m_aSelectedActionIds[kColumns];
    int32_t m_nFocusedColumn = 0;
    float m_fHudScaleX = 1.0f;
    float m_fHudScaleY = 1.0f;
    CQVGuiLabel m_cMoulding1;
    CQVGuiLabel m_cMoulding3;
    CQVGuiMainInterfaceChar m_aSlots[kSlots];
    CQVGuiLabel m_cIndicator;
    CQVGuiLabel m_cHoverReticle;
    uint64_t m_oidHover = kNoObject;
    float m_fReticlePulse = -1.0f;
    CQelArrayList<CQVGuiFloatyText*> m_lFloatyTexts;
    CQVGuiLabel m_cMapBorder;
    CQVGuiLabel m_cMap;
    CQVGuiLabel m_cMapArrow;
    CQVGuiExtent m_cMapView;
    int32_t m_nMapWidth = 0;
    int32_t m_nMapHeight = 0;
    CQVGuiButton m_cMinimapButton;
    CQVGuiLabel m_aQueueIcons[4];
    CQVGuiLabel m_cCombatBackground2;
    CQVGuiLabel m_cCombatBackground3;
    CQVGuiButton m_cClearOne;
    CQVGuiButton m_cClearOne2;
    CQVGuiButton m_cClearAll;
    CQVGuiLabel m_cCombatMessage;
    CQVGuiLabel m_cCombatMessageBackground;
    CQVGuiLabel m_cToolTipMessage;
    int32_t m_bToolTipMessageShown = 0;
    float m_fCombatMessageFadeSpan = kTimedMessageSeconds;
    float m_fCombatMessageTimer = -1.0f;
    uint64_t m_nCombatMessageId = kDefaultMessage;
    CQVGuiMainInterfaceAction m_aColumns[kColumns];
    CQVGuiLabel m_cActionDescription;
    CQVGuiLabel m_cActionDescriptionBackground;
    int32_t m_nDescriptionBottom = 0;
    uint8_t m_nInterfaceOffset = 0;
    uint8_t m_nHudFlags = 0;
    CQVGuiMainInterfaceStatus m_aNotices[CQVGuiMainInterfaceStatus::kTypes];
    CQVGuiButton m_aScreenButtons[kScreenButtons];
    CQVGuiLabel m_cMenuBackground;
    CQVGuiLabel m_cArrowMargin;
    CQVGuiButtonToggle m_cPause;
    CQVGuiButtonToggle m_cSolo;
    CQVGuiButtonToggle m_cStealth;
    CQVGuiButton m_cSwapWeapons;
    COzmGUIImage* m_pFogImage = nullptr;
    CQVGamepadMenuIos* m_pQuickMenu = nullptr;
    CQVGuiHelpPanel* m_pHelpPanel = nullptr;
    // ---- Quick menu and help overlay ----
    // Opens the quick menu: not while the map is about to open, a
    // conversation runs or the menu is up.
    void PopupGamepadMenu();
    // Opens help page (0 to 3; higher pages need client option bit 0x2):
    // floating shows the picture for 5 seconds on the HUD, else the modal
    // overlay, pausing the game and switching to the GUI input class.
    void PopHelpGui(int page, int floating);
    void AddHelpPanel(int page, int floating);
    // Closes the overlay and the floating picture, restores the input class
    // and lifts the pause help set.
    void HideHelp(CQVGuiControl* control);
    // The picture's name for the pad family and the language.
    static CQelString HelpPictureName();
    // The floating help picture (a HUD control, hidden until used).
    CQVGuiButton m_cFloatingHelp;
    // Party item use: the member chosen and the item live in the in-game
    // GUI (m_bChoosingPartyMember, m_nChosenPartyMember, m_oidItemToUse),
    // where the client creature reads them; the button and the message are
    // the HUD's.
    CQVGuiButton m_cPartyItemButton;
    float m_fPartyItemMessageTimer = 0.0f;
    int32_t m_nPartyItemMessage = 0;
    int32_t m_nPersonalColumnScrolled = 0;
    // The map screen opens when this steps from 1 to 0 (the quick menu
    // sets it).
    int32_t m_nDeferredMapOpen = 0;

    // Map view state of the last draw: the map label's image was set.
    int32_t m_bMapInitialized = 0;
    // The number of fog quads of the last draw.
    int32_t m_nFogQuads = 0;
    // What the last fog was drawn from, and its dots.
    std::vector<uint32_t> m_aFogKey;
    int32_t m_nFogKeyQuads = 0;

private:
    void ArrowPressed(CQVGuiControl* control, int target, int forward);
    void BuildPartyItemButton();
    void UpdatePartyItemUse(float dt);
    void ApplyCombatMessageText();
    int ScreenIndexOf(const CQVGuiControl* control) const;
    // The party member a slot stands for (slot 1 to 3).
    int MemberOfSlot(int slot) const;

    CGuiInGame* m_pInGameGui = nullptr;
    std::vector<Binding> m_lBindings;
    // The party-item text's inputs when it was last made: member slot,
    // usable, message id; -2 for none yet.
    int32_t m_nPartyItemTextKey = -2;
    CQelString m_sScratch;
    CQelString m_sDescription;
    CQVGuiHudQueue m_cQueue;
    CQVGuiHudMap m_cMapState;
};

// The column under the controller selection: 0 to 5 personal, 6 to 8
// target, -1 none.
extern int32_t g_nIosActionSelected;

// The help overlay's state: seconds left for the floating picture (-1
// none), the page last asked for, the show-all flag, the input class and
// the pause from before the help.
extern float s_helpPanelDisplayTime;
extern int32_t s_helpCount;
extern int32_t s_showAllHelp;
extern int32_t m_oldGui;
extern int32_t m_bWasHelpPaused;
