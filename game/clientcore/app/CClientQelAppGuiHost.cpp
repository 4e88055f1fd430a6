#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CQVGuiHostCalls.h"
#include "CQVRules.h"
#include "CQelInput.h"
#include "CQelInputEventDesc.h"
#include "CTwoDimArrays.h"

namespace {

CClientQelAppInternal* s_pGuiHost = nullptr;

int BoundKeyCode(uint32_t action, int* key) {
    if (g_pQelInput == nullptr || s_pGuiHost == nullptr)
        return 0;
    const CQelInputEventDesc* desc = g_pQelInput->GetEvent(static_cast<int32_t>(action), s_pGuiHost->GetInputClass());
    if (desc == nullptr)
        return 0;
    *key = desc->m_nControl;
    return 1;
}

int BindableKeyName(int row, uint32_t* strRef) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pBindableKeyTable
                                                                          : nullptr;
    int value = 0;
    if (table == nullptr || !table->GetINTEntry(row, CQelString("KeyNameStrRef"), &value))
        return 0;
    *strRef = static_cast<uint32_t>(value);
    return 1;
}

int FontSizeOption() {
    return s_pGuiHost != nullptr ? s_pGuiHost->m_cOptions.m_nFontSize : 0;
}

}  // namespace

void CClientQelAppInternal::InstallGuiHostCalls() {
    s_pGuiHost = this;
    CQVGuiHostCalls calls{};
    calls.GetBoundKeyCode = BoundKeyCode;
    calls.GetBindableKeyName = BindableKeyName;
    calls.GetFontSizeOption = FontSizeOption;
    QVGuiInstallHostCalls(&calls);
}

void CClientQelAppInternal::UninstallGuiHostCalls() {
    QVGuiInstallHostCalls(nullptr);
    s_pGuiHost = nullptr;
}
