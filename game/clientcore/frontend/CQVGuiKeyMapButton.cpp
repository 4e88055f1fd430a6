/*
 * Draws one action row of the key-mapping screen with a key box beside it and holds that row's
 * pending key. SetDescription loads text, page and input classes from the key map and shows either
 * the live key or, once m_bChanged is set, m_nNewKey. UpdateEvent and ResetToDefault set a pending
 * key and call it again; PostChangeToEvent writes the key to the live event and the settings file.
 * Clicks go to the owner panel, which runs the capture.
 */
#include "CQVGuiKeyMapButton.h"

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiInGameOptKeyMappings.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelInput.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "CTwoDimArrays.h"
#include "QVScreenServices.h"

namespace {

const C2DA* KeyMapTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pKeymapTable
                                                                   : nullptr;
}

// A missing table or an entry that cannot be read gives 0, so callers cannot tell it from a stored
// 0.
int KeyMapCell(const CQelString& row, const char* column) {
    const C2DA* table = KeyMapTable();
    int value = 0;
    if (table == nullptr || !table->GetINTEntry(row, CQelString(column), &value)) {
        return 0;
    }
    return value;
}

CQelString KeyText(int key) {
    // The client's own text comes first; without a client, keys outside the keyboard range show as
    // no key.
    if (CClientQelAppInternal* client = QVScreenClient()) {
        return client->GetDisplayCharacterForKey(key);
    }
    if (key < CQelInput::KEYBOARD_START || key >= CQelInput::JOYSTICK_START || g_pQelInput == nullptr) {
        return QVScreenTalkText(CQVGuiKeyMapButton::kStrNoKey);
    }
    return g_pQelInput->GetDisplayCharacterForKey(key);
}

// The live event's slot of the row: the second control of a two-key
// event for the axis's first key, else the first control.
int32_t* EventSlot(CQelInputEventDesc* event, int type) {
    if (event == nullptr) {
        return nullptr;
    }
    if (type == CQVGuiKeyMapButton::TYPE_AXIS_A && event->Is2Button()) {
        return &static_cast<CQelInputeventDesc2ButtonAxis*>(event)->m_nControl2;
    }
    return &event->m_nControl;
}

}  // namespace

CQVGuiKeyMapButton::CQVGuiKeyMapButton(CQVGuiInGameOptKeyMappings* owner) : m_pOwnerPanel(owner) {
    SetOwner(owner);
    m_cKeyBox.SetOwner(this);
    m_cKeyBox.m_pParent = this;
    AddChildControl(&m_cKeyBox);
}

// An unknown type gives an empty key. Id 283 with TYPE_AXIS_A gives Action283A.
CQelString CQVGuiKeyMapButton::GetActionId(int id, int type) {
    CQelString key;
    if (type == TYPE_SINGLE) {
        key.Format("%s%d", "Action", id);
    } else if (type == TYPE_AXIS_A) {
        key.Format("%s%dA", "Action", id);
    } else if (type == TYPE_AXIS_B) {
        key.Format("%s%dB", "Action", id);
    }
    return key;
}

void CQVGuiKeyMapButton::SetDescription(const CQelString& rowKey) {
    m_sRowKey = rowKey;
    const int name = KeyMapCell(rowKey, "ActionStrRef");
    m_nToolTipStrRef = static_cast<uint32_t>(KeyMapCell(rowKey, "DescStrRef"));
    m_cKeyBox.m_nToolTipStrRef = m_nToolTipStrRef;
    m_nPage = KeyMapCell(rowKey, "Page");
    static const char* const kClassColumns[6] = {"ICPC",     "ICMiniGame", "ICPCGUI",
                                                 "ICDialog", "ICFreeLook", "ICMovie"};
    // The mask is built afresh since this runs again after key changes. A row with 1 under just
    // ICPC and ICDialog gets bits 0 and 3, so 1 + 8 = 9.
    m_nClassMask = 0;
    for (int bit = 0; bit < 6; ++bit) {
        if (KeyMapCell(rowKey, kClassColumns[bit]) == 1) {
            m_nClassMask |= 1 << bit;
        }
    }
    SetText(QVScreenTalkText(static_cast<uint32_t>(name)));
    CQelString keyText = QVScreenTalkText(kStrNoKey);
    CQelInputEventDesc* event = g_pQelInput != nullptr ? g_pQelInput->GetEvent(m_nActionId, -1) : nullptr;
    if (int32_t* slot = EventSlot(event, m_nType)) {
        int key = 0;
        // m_nBoundKey follows the live event just while the row is unchanged, so it stays the key
        // that new choices are compared with.
        if (m_bChanged) {
            key = m_nNewKey;
        } else {
            key = *slot;
            m_nBoundKey = key;
        }
        if (key != 0) {
            keyText = KeyText(key);
        }
    }
    m_cKeyBox.SetText(keyText);
}

void CQVGuiKeyMapButton::SetEvents() {
    using Fn = CQVGuiEventFn;
    AddEvent(kEventAccept, this, static_cast<Fn>(&CQVGuiKeyMapButton::onEventClicked));
    AddEvent(kEventEnter, this, static_cast<Fn>(&CQVGuiKeyMapButton::onControlEntered));
    AddEvent(kEventLeave, this, static_cast<Fn>(&CQVGuiKeyMapButton::onControlExit));
}

void CQVGuiKeyMapButton::ShowChanged() {
    const Vector& colour = m_bChanged ? CGuiInGame::COLOR_NEW_BONUS : CGuiInGame::COLOR_NEW_GREEN;
    m_cBorder.m_cParams.m_vColor = colour;
    m_cHilight.m_cParams.m_vColor = colour;
}

int CQVGuiKeyMapButton::UpdateEvent(int key) {
    const int result = m_pOwnerPanel != nullptr
                           ? m_pOwnerPanel->UpdateEvent(m_nActionId, m_nType, key, m_nClassMask)
                           : CQVGuiInGameOptKeyMappings::RESULT_TAKEN;
    if (result != CQVGuiInGameOptKeyMappings::RESULT_TAKEN) {
        return result;
    }
    // Picking the bound key again clears the mark: with bound key 30, pressing 30 leaves nothing
    // to post. Both fields must be set before SetDescription reads them.
    m_bChanged = key != m_nBoundKey;
    m_nNewKey = key;
    SetDescription(m_sRowKey);
    ShowChanged();
    return CQVGuiInGameOptKeyMappings::RESULT_TAKEN;
}

void CQVGuiKeyMapButton::ResetToDefault() {
    const C2DA* table = KeyMapTable();
    int key = 0;
    // The default key comes from the Language0 column; without an entry the row keeps its present
    // key.
    if (table == nullptr || !table->GetINTEntry(m_sRowKey, CQelString("Language0"), &key)) {
        return;
    }
    m_bChanged = key != m_nBoundKey;
    m_nNewKey = key;
    SetDescription(m_sRowKey);
    ShowChanged();
}

// Changes the live event and the saved setting separately, so the settings entry is written even
// if the event is not found. The key goes out as a decimal number under the row key.
void CQVGuiKeyMapButton::PostChangeToEvent() {
    CQelInputEventDesc* event = g_pQelInput != nullptr ? g_pQelInput->GetEvent(m_nActionId, -1) : nullptr;
    if (int32_t* slot = EventSlot(event, m_nType)) {
        *slot = m_nNewKey;
    }
    if (g_pQelBase != nullptr && g_pQelBase->m_pcIni != nullptr) {
        CQelString value;
        value.Format("%d", m_nNewKey);
        g_pQelBase->m_pcIni->WriteIniEntry(value, CQelString(CClientOptions::kSettingsFile),
                                           CQelString("Keymapping"), m_sRowKey);
    }
}

void CQVGuiKeyMapButton::SetEditing(int on) {
    if (on) {
        m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
        m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 1);
        return;
    }
    // Restores the colour that tells changed from unchanged rows, which the highlight had
    // replaced.
    ShowChanged();
    m_cHilight.m_cParams.SetPulsingAlpha(0, 0, 0);
}

// Splits the width between the row and its key box: rowWidth + kKeyBoxGap + kKeyBoxWidth adds up
// to the full width, which m_cExtent keeps.
void CQVGuiKeyMapButton::SetExtent(const CQVGuiExtent& extent) {
    const int rowWidth = extent.m_nWidth - (kKeyBoxWidth + kKeyBoxGap);
    const CQVGuiExtent row(extent.m_nLeft, extent.m_nTop, rowWidth, extent.m_nHeight);
    m_cBorder.SetExtent(row);
    m_cHilight.SetExtent(row);
    m_cText.SetExtent(CQVGuiExtent::Intersection(m_cBorder.GetInnerExtent(), m_cHilight.GetInnerExtent()));
    m_cKeyBox.SetExtent(
        CQVGuiExtent(extent.m_nLeft + rowWidth + kKeyBoxGap, extent.m_nTop, kKeyBoxWidth, extent.m_nHeight));
    m_cExtent = extent;
}

void CQVGuiKeyMapButton::Draw(float dt) {
    CQVGuiButton::Draw(dt);
    m_cKeyBox.Draw(dt);
}

CQVGuiControl* CQVGuiKeyMapButton::HitCheckMouse(int x, int y) {
    if (CQVGuiControl* hit = CQVGuiButton::HitCheckMouse(x, y)) {
        return hit;
    }
    // A hit on the key box counts as a hit on the row, so clicks there reach the row's own
    // handlers.
    return m_cKeyBox.HitCheckMouse(x, y) != nullptr ? this : nullptr;
}

void CQVGuiKeyMapButton::onEventClicked(CQVGuiControl* control) {
    if (m_bFixed || (control != nullptr && control->GetLastEventValue() == 0) || m_pOwnerPanel == nullptr) {
        return;
    }
    m_pOwnerPanel->SetCaptureEvent(this);
}

void CQVGuiKeyMapButton::onControlEntered(CQVGuiControl*) {
    if (m_pOwnerPanel != nullptr) {
        m_pOwnerPanel->SetCaptureEvent(nullptr);
    }
}

// Leaving a row does not stop its capture; that happens on entering a row, on Esc, on a taken key
// or on closing.
void CQVGuiKeyMapButton::onControlExit(CQVGuiControl*) {}
