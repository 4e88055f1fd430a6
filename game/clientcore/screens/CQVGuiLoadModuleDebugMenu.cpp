/*
 * Fills a list with the names of the modules it can find and turns a choice into a request to the
 * server. The constructor does the gathering once: ListModuleFiles collects two lists of file
 * names, MergeModuleNames folds them into one list of base names, and CreateOption makes a button
 * for each. Files added later don't appear in a menu already built. OnModulePicked reads the
 * module's name back from the button's text, so that text must stay the plain base name.
 */
#include "CQVGuiLoadModuleDebugMenu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVGuiButton.h"
#include "CQVGuiManager.h"
#include "DebugMenuList.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "QVScreenServices.h"

namespace {

constexpr uint16_t kTypeModuleFile = 2011;
constexpr uint16_t kTypeResourceImage = 3002;
constexpr int kEventModuleSelected = 45;

// The name without its extension (the last four characters when it has
// one of four).
CQelString ModuleBaseName(const CQelString& name) {
    const std::string text = name.CStr();
    const size_t dot = text.rfind('.');
    // The count includes the dot: "abc.mod" has 7 - 3 = 4 and becomes "abc", while "abc.json" has
    // 5 and stays whole. Only the last dot counts, so "a.b.rim" becomes "a.b".
    if (dot != std::string::npos && text.size() - dot == 4)
        return CQelString(text.substr(0, dot).c_str());
    return name;
}

// Needs the full file name, because the mark it looks for includes the extension; it has to run
// before ModuleBaseName.
int IsModuleHalf(const CQelString& name) {
    return std::strstr(name.CStr(), "_s.rim") != nullptr ? 1 : 0;
}

std::string LowerModuleName(const char* text) {
    std::string lower = text;
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Appends to out, so results of earlier folders stay; a failed listing adds nothing.
void ListAliasModules(const CQelString& folder, uint16_t type, std::vector<CQelString>* out) {
    CQelArrayList<CQelString> listed;
    if (g_pQelBase == nullptr || !g_pQelBase->GetDirectoryList(&listed, folder, type, 0, 1))
        return;
    for (int i = 0; i < listed.m_nCount; ++i)
        out->push_back(listed[i]);
}

void ListFolderModules(const std::string& folder, const char* extension, std::vector<CQelString>* out) {
    std::error_code error;
    std::vector<std::string> names;
    // With the error code passed, a folder that can't be opened gives an end iterator instead of
    // an exception, and the loop body never runs.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = LowerModuleName(entry.path().filename().string().c_str());
        // The size test comes first: it keeps size - 4 from wrapping round on short names and
        // drops a file called just ".mod".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0)
            names.push_back(name);
    }
    // Directory order is unspecified, and the merge can pair a module with its image only if both
    // lists reach the name together.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        out->push_back(CQelString(name.c_str()));
}

}  // namespace

CQVGuiLoadModuleDebugMenu::CQVGuiLoadModuleDebugMenu(CQVGuiManager* manager, CGuiInGame* gui)
    : CQVGuiPanel(manager), m_pGui(gui) {
    StartLoadFromLayout(CResRef("debug_p"), 1, 1);
    // The list must be set up before the options are made, because CreateOption reads its
    // m_pProtoItem.
    InitControl(m_cOptions, CQelString("LB_OPTIONS"), 1, 1);
    InitControl(m_cBuild, CQelString("LBL_BUILD"), 1, 1);
    StopLoadFromLayout();
    m_cBuild.SetText(CQelString("Build: ") + g_sBuildNumber);
    std::vector<CQelString> modules, images;
    ListModuleFiles(&modules, &images);
    std::vector<CQVGuiControl*> options;
    for (const CQelString& name : MergeModuleNames(modules, images))
        options.push_back(CreateOption(name, &CQVGuiLoadModuleDebugMenu::OnModulePicked));
    if (!options.empty())
        m_cOptions.AddControls(options.data(), static_cast<int>(options.size()), 1, 0, 0);
    m_cOptions.m_bLooping = 1;
    SetActiveControl(&m_cOptions);
    CenterPanel();
}

CQVGuiLoadModuleDebugMenu::~CQVGuiLoadModuleDebugMenu() = default;

// Both lists are filled from the places in the same order: override folders, then "MODULES:", then
// the live folders.
void CQVGuiLoadModuleDebugMenu::ListModuleFiles(std::vector<CQelString>* modules, std::vector<CQelString>* images) {
    if (g_cClientShellServices.GetOverridePath != nullptr) {
        // The loop has no limit of its own; it ends when the service answers null for an index.
        for (int i = 0;; ++i) {
            const char* path = g_cClientShellServices.GetOverridePath(i, false);
            if (path == nullptr)
                break;
            const std::string folder = std::string(path) + "/modules";
            ListFolderModules(folder, ".mod", modules);
            ListFolderModules(folder, ".rim", images);
        }
    }
    ListAliasModules(CQelString("MODULES:"), kTypeModuleFile, modules);
    ListAliasModules(CQelString("MODULES:"), kTypeResourceImage, images);
    for (int n = 1; n <= 6; ++n) {
        CQelString alias;
        alias.Format("live%d", n);
        // The base and its alias list are tested before the path is asked for, so a missing one
        // skips the folder. The alias is looked up as "live1" but listed as "live1:modules".
        if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr ||
            g_pQelBase->m_pcAliasList->GetAliasPath(alias, 0).CStr()[0] == '\0')
            continue;
        ListAliasModules(alias + CQelString(":modules"), kTypeModuleFile, modules);
        ListAliasModules(alias + CQelString(":modules"), kTypeResourceImage, images);
    }
}

// Walks both lists with one index each. With modules "a.mod", "c.mod" and images "a.rim",
// "a_s.rim", "b.rim", the first pass adds "a" and moves both indices on, the half is skipped, "b"
// sorts before "c" and is added, and "c" comes last once the images are used up.
std::vector<CQelString> CQVGuiLoadModuleDebugMenu::MergeModuleNames(const std::vector<CQelString>& modules,
                                                                    const std::vector<CQelString>& images) {
    // Each step takes from a list that still has names, so the merge ends
    // whatever the names sort like.
    std::vector<CQelString> merged;
    size_t m = 0, r = 0;
    for (;;) {
        // Halves are skipped before the end tests, so a list with only halves left counts as used
        // up and the indexing below stays in range.
        while (m < modules.size() && IsModuleHalf(modules[m]))
            ++m;
        while (r < images.size() && IsModuleHalf(images[r]))
            ++r;
        if (m == modules.size() && r == images.size())
            break;
        if (m == modules.size()) {
            merged.push_back(ModuleBaseName(images[r++]));
            continue;
        }
        if (r == images.size()) {
            merged.push_back(ModuleBaseName(modules[m++]));
            continue;
        }
        const CQelString module = ModuleBaseName(modules[m]);
        const CQelString image = ModuleBaseName(images[r]);
        // Order ignores letter case, and a tie goes to the image.
        if (LowerModuleName(image.CStr()) <= LowerModuleName(module.CStr())) {
            merged.push_back(image);
            ++r;
            // The module is passed over only when the names match exactly, letter case included.
            if (std::strcmp(image.CStr(), module.CStr()) == 0)
                ++m;
        } else {
            merged.push_back(module);
            ++m;
        }
    }
    return merged;
}

// Returns a new button that the caller must take over; the constructor hands it to the list. If
// the list has no prototype button, the option gets only its text and events.
CQVGuiButton* CQVGuiLoadModuleDebugMenu::CreateOption(const CQelString& text, CQVGuiCallback callback) {
    auto* option = new CQVGuiButton();
    CQVGuiButton* model = m_cOptions.m_pProtoItem != nullptr ? m_cOptions.m_pProtoItem->AsButton() : nullptr;
    if (model != nullptr) {
        CQVGuiExtent extent = model->GetExtent();
        option->Initialize(extent, model);
    }
    option->SetText(text);
    // The menu passed here is the target that OnModulePicked casts back, so it must be a
    // CQVGuiLoadModuleDebugMenu.
    option->AddEvent(CQVGuiControl::kEventAccept, this, callback);
    option->AddEvent(kEventModuleSelected, this, callback);
    return option;
}

int CQVGuiLoadModuleDebugMenu::HandleInputEvent(int event, int pressed) {
    if (pressed) {
        // A back event ends here, whereas a move only adds its sound and still goes on to the
        // panel.
        if (debugmenu::IsBackEvent(event)) {
            Back();
            return 1;
        }
        if ((event == CQVGuiControl::kEventUp || event == CQVGuiControl::kEventDown ||
             event == CQVGuiControl::kEventStickUp || event == CQVGuiControl::kEventStickDown) &&
            m_pManager != nullptr)
            m_pManager->PlayGuiSound(1);
    }
    return CQVGuiPanel::HandleInputEvent(event, pressed);
}

void CQVGuiLoadModuleDebugMenu::OnModulePicked(void* target, CQVGuiControl* option) {
    auto* menu = static_cast<CQVGuiLoadModuleDebugMenu*>(target);
    CQVGuiButton* button = option != nullptr ? option->AsButton() : nullptr;
    if (button == nullptr || option->GetLastEventValue() == 0)
        return;
    // The name is copied before the menu is hidden, so it doesn't depend on the button afterwards.
    const CQelString name = button->GetText();
    menu->Back();
    if (CServerQelApp* server = CClientQelAppInternal::Server()) {
        // The name is set before the pending flag, so the flag is never raised with an earlier
        // name. Without a server the menu just closes.
        server->SetMoveToModuleString(name);
        server->SetMoveToModulePending(1);
    }
}

void CQVGuiLoadModuleDebugMenu::Back() {
    if (CGuiInGame* gui = m_pGui != nullptr ? m_pGui : QVScreenInGameGui())
        gui->HideLoadModuleDebugMenu();
}
