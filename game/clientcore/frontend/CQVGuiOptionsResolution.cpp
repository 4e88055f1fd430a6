/*
 * Lists the display's video modes as buttons and switches to the one picked. A button carries the
 * enumeration index of its mode as its user value, and the handler enumerates that index again
 * instead of keeping the mode itself. The constructor binds the controls before it fills the list,
 * and OK and the list rows share one handler. That handler pops three panels, this one among them,
 * whether or not the switch succeeded, so from there on it works through a local copy of the
 * manager pointer and the screen-size globals.
 */
#include "CQVGuiOptionsResolution.h"

#include <vector>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "COzmGUIDraw.h"
#include "COzmInternal.h"
#include "COzmaraInterface.h"
#include "CQVGuiManager.h"
#include "CQVGuiOptionsGraphics.h"
#include "CQVGuiOptionsMain.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "OzmGlobals.h"

unsigned g_nDesiredStretch_Mac = 0;

namespace {

// False both past the last mode and when no enumerator is installed, so a loop that counts up from
// 0 ends either way. Win32 wants dmSize filled in before the call, and the structure is cleared
// first so that no field of an earlier mode remains.
bool EnumMode(unsigned index, DEVMODEA* mode) {
    *mode = DEVMODEA{};
    mode->dmSize = 156;
    return COzmInternal::DisplayModes().Enum != nullptr &&
           COzmInternal::DisplayModes().Enum(nullptr, index, mode) != 0;
}

}  // namespace

CQVGuiOptionsResolution::CQVGuiOptionsResolution(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    StartLoadFromLayout(CResRef("optresolution_p"), 1, 1);
    Bind(m_cLabel, "LBL_RESOLUTION");
    Bind(m_cModes, "LB_RESOLUTIONS");
    Bind(m_cOk, "BTN_OK");
    Bind(m_cCancel, "BTN_CANCEL");
    StopLoadFromLayout();
    m_cModes.SetSelectOnLeftClick(1);
    // OK does not take focus, so the list stays the active control and keeps the selection that
    // OnResolutionChosen reads.
    m_cOk.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cOk.AddEvent(CQVGuiControl::kEventAccept, this,
                   static_cast<CQVGuiEventFn>(&CQVGuiOptionsResolution::OnResolutionChosen));
    OrvekAddButtonIcon(&m_cOk, 'a');
    SetUpBackButton(m_cCancel, 'b');
    BuildList();
    SetActiveControl(&m_cModes);
}

CQVGuiOptionsResolution::~CQVGuiOptionsResolution() = default;

// The tests run from cheap to specific, and text is left untouched when the answer is 0. With a
// supported size, 1920 x 1080 at 59 Hz is refused, while 2560 x 1440 at 30 Hz gives "2560 x 1440 @
// 30 Hz".
int CQVGuiOptionsResolution::ModeText(const DEVMODEA& mode, int within, unsigned desktopWidth,
                                      unsigned desktopHeight, CQelString* text) {
    const unsigned width = mode.dmPelsWidth, height = mode.dmPelsHeight, hz = mode.dmDisplayFrequency;
    if (mode.dmBitsPerPel != 32 || !within) {
        return 0;
    }
    // The desktop's own size is let through even when the renderer does not count it as supported.
    if (!COzmaraInterface::IsSupportedResolution(width, height) &&
        !(width == desktopWidth && height == desktopHeight)) {
        return 0;
    }
    // In Win32 a frequency of 0 or 1 means the hardware's default rate, so there is no number to
    // test or show; the text then tells a stretched mode from the others instead.
    if (hz > 1) {
        if (!(hz >= 60 || (width >= 2000 && hz >= 30))) {
            return 0;
        }
        text->Format("%d x %d @ %d Hz", static_cast<int>(width), static_cast<int>(height),
                     static_cast<int>(hz));
    } else {
        text->Format("%d x %d %s", static_cast<int>(width), static_cast<int>(height),
                     mode.dmDisplayFixedOutput == 1 ? "(stretched)" : "");
    }
    return 1;
}

void CQVGuiOptionsResolution::BuildList() {
    unsigned desktopWidth = 0, desktopHeight = 0;
    COzmaraInterface::GetDesktopResolution(&desktopWidth, &desktopHeight);
    std::vector<CQVGuiControl*> entries;
    std::vector<CQelString> texts;
    int preselected = -1;
    CQVGuiButton* prototype = m_cModes.m_pProtoItem != nullptr ? m_cModes.m_pProtoItem->AsButton() : nullptr;
    DEVMODEA mode;
    for (unsigned index = 0; EnumMode(index, &mode); ++index) {
        CQelString text;
        const int within = COzmaraInterface::IsWithinDesktopResolution(mode.dmPelsWidth, mode.dmPelsHeight);
        if (!ModeText(mode, within, desktopWidth, desktopHeight, &text)) {
            continue;
        }
        // Modes that differ in a field the text does not show come out with the same text. The
        // first one enumerated is kept, and with it its index.
        bool duplicate = false;
        for (const CQelString& shown : texts) {
            duplicate = duplicate || shown == text;
        }
        if (duplicate) {
            continue;
        }
        auto* entry = new CQVGuiButton;
        CQVGuiExtent extent = prototype != nullptr ? prototype->GetExtent() : CQVGuiExtent(0, 0, 200, 24);
        // The height alone follows the text size: a row 24 high with a scalar of 1.5 becomes 36,
        // any fraction being cut off.
        extent.m_nHeight = static_cast<int>(static_cast<float>(extent.m_nHeight) * GetResolutionTextScalar());
        entry->Initialize(extent, prototype);
        entry->SetText(text);
        // This is the index in the enumeration, not the row. Skipped modes make the two differ,
        // and the handler needs the former.
        entry->SetUserValue(static_cast<intptr_t>(index));
        entry->AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiOptionsResolution::OnResolutionChosen));
        const bool current =
            mode.dmPelsWidth == g_nScreenWidth && mode.dmPelsHeight == g_nScreenHeight &&
            (mode.dmDisplayFrequency > 1 ? mode.dmDisplayFrequency == g_nDesiredFullScreenRefreshRate
                                         : mode.dmDisplayFixedOutput == g_nDesiredStretch_Mac);
        if (current) {
            // Taken before the push, the size of entries is the row this button is about to get.
            preselected = static_cast<int>(entries.size());
        }
        entries.push_back(entry);
        texts.push_back(text);
    }
    m_cModes.AddControls(entries.data(), static_cast<int>(entries.size()), 1, 0, 0);
    if (preselected >= 0) {
        m_cModes.SetSelectedControl(preselected, 0);
    }
}

void CQVGuiOptionsResolution::OnResolutionChosen(CQVGuiControl* control) {
    if (!Pressed(control) || m_pManager == nullptr) {
        return;
    }
    CQVGuiControl* selected = m_cModes.GetSelectedControl();
    if (selected == nullptr) {
        return;
    }
    const unsigned index = static_cast<unsigned>(selected->GetUserValue());
    DEVMODEA mode;
    if (EnumMode(index, &mode)) {
        // Set before SetVideoMode, which is handed no more than the index, so that both values are
        // in place while it runs.
        g_nDesiredFullScreenRefreshRate = mode.dmDisplayFrequency;
        g_nDesiredStretch_Mac = mode.dmDisplayFixedOutput;
    }
    CClientQelAppInternal* client = Client();
    if (client != nullptr && client->SetVideoMode(index, 0) && g_pQelBase != nullptr &&
        g_pQelBase->m_pcIni != nullptr) {
        const struct {
            const char* key;
            // The size written is what the screen globals hold after the switch, not the fields of
            // the enumerated mode.
            unsigned value;
        } keys[] = {{"Width", g_nScreenWidth},
                    {"Height", g_nScreenHeight},
                    {"RefreshRate", g_nDesiredFullScreenRefreshRate},
                    {"Stretched", g_nDesiredStretch_Mac}};
        CQelString values[4];
        CQelIniEntry entries[4];
        for (int i = 0; i < 4; ++i) {
            values[i].Format("%d", static_cast<int>(keys[i].value));
            entries[i] = CQelIniEntry{"Graphics Options", keys[i].key, values[i]};
        }
        g_pQelBase->m_pcIni->WriteIniEntries(CQelString(CClientOptions::kSettingsFile), entries, 4);
    }
    CQVGuiManager* manager = m_pManager;
    // This list, the graphics screen and the options menu go; fresh ones
    // laid out for the new size take their place.
    for (int i = 0; i < 3; ++i) {
        // Fewer than three open panels do no harm: a null from the pop is passed over.
        if (CQVGuiPanel* popped = manager->PopModalPanel()) {
            popped->MarkForDeletion(0);
        }
    }
    manager->AddPanel(new CQVGuiOptionsMain(manager), 3, 1);
    manager->AddPanel(new CQVGuiOptionsGraphics(manager, 0), 3, 1);
    manager->ReloadPanels(static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
    manager->ReloadToolTipPanel();
}

// A back event with a nonzero value closes the screen and is used up here; what remains goes to
// CQVGuiPanel.
int CQVGuiOptionsResolution::HandleInputEvent(int event, int value) {
    if (value != 0 && (event == CQVGuiControl::kEventBack || event == kEventSecondBack)) {
        Sound(0);
        CloseScreen();
        return 1;
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
