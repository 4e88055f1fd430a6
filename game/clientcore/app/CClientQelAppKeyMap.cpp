// The input layer's event descriptions: the built-in pad, mouse and GUI
// navigation events, then the game's key-mapped actions and two-key axes
// from the key-map table and the user's "Keymapping" settings. Default keys
// used are written back so the settings file names every binding.
#include <cstdlib>
#include <utility>
#include <vector>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelInput.h"
#include "CTwoDimArrays.h"

namespace {

// Rebuilds the input layer's event list in one call to SetEventDescriptions: old descriptions are
// cleared, the fixed kBuiltIn rows are added, then keyboard events are created from the key-map
// table. BindingKey settles a key, with the user's setting outranking the table's default for the
// client language, and defaults put to use collect in DefaultKeys until a single write. Classes,
// repeat and scaling are attached in later loops, to those events that were really created.
// Without a table the fixed events still stand.
constexpr int kFirstAction = 200;
constexpr int kLastAction = 269;
// Axis ids lie above the action ids, and the built-in ids end at 187, so the three groups do not
// collide and EventExists in the closing loops cannot hit a built-in event.
constexpr int kFirstAxis = 280;
constexpr int kLastAxis = 286;
constexpr int kNoControl = CQelInput::CONTROL_NONE;
// Serves both as the upper limit for a table default and, being eight set bits, as the mask for a
// user's key.
constexpr int kMaxKeyCode = 255;
const char* const kSection = "Keymapping";

// One row of kBuiltIn, holding the arguments for the CreateNewEvent, AddEvent, SetEventRepeatable
// and ScaleEvent calls that SetEventDescriptions makes from it.
struct BuiltInEvent {
    int id;
    int kind;
    int device;
    int control;
    // A row that fills all five places needs no -1, as event 80 shows: the reading loop is bounded
    // by the array and skips negative entries.
    int classes[5];  // -1 ends
    int repeatWait;  // 0: no repeat
    int repeatRate;
    int scaled;
};

constexpr int K = CQelInput::INPUTDEVICE_KEYBOARD;
constexpr int M = CQelInput::INPUTDEVICE_MOUSE;
constexpr int P = CQelInput::INPUTDEVICE_JOYSTICKSTART;

// One control may feed several events that differ by class: JOYSTICK_YAXIS drives event 7 in class
// 0, event 4 in class 4 and the repeating event 51 in classes 2 and 3.
const BuiltInEvent kBuiltIn[] = {
    {181, 1, K, CQelInput::KEYBOARD_RETURN, {2, 3, 4, -1, -1}, 0, 0, 0},
    {182, 1, K, CQelInput::KEYBOARD_UP_ARROW, {2, 3, -1, -1, -1}, 0, 0, 0},
    {183, 1, K, CQelInput::KEYBOARD_DOWN_ARROW, {2, 3, -1, -1, -1}, 0, 0, 0},
    {184, 1, K, CQelInput::KEYBOARD_LEFT_ARROW, {2, 3, -1, -1, -1}, 0, 0, 0},
    {185, 1, K, CQelInput::KEYBOARD_RIGHT_ARROW, {2, 3, -1, -1, -1}, 0, 0, 0},
    {187, 1, K, CQelInput::KEYBOARD_NUMPADENTER, {2, 3, -1, -1, -1}, 0, 0, 0},
    {80, 1, K, CQelInput::KEYBOARD_PRINTSCREEN, {0, 2, 3, 4, 1}, 0, 0, 0},
    {7, 3, P, CQelInput::JOYSTICK_YAXIS, {0, -1, -1, -1, -1}, 0, 0, 1},
    {4, 1, P, CQelInput::JOYSTICK_YAXIS, {4, -1, -1, -1, -1}, 0, 0, 0},
    {8, 3, P, CQelInput::JOYSTICK_XAXIS, {0, -1, -1, -1, -1}, 0, 0, 1},
    {3, 1, P, CQelInput::JOYSTICK_XAXIS, {4, -1, -1, -1, -1}, 0, 0, 0},
    {12, 3, P, CQelInput::JOYSTICK_SLIDER0, {0, 4, -1, -1, -1}, 0, 0, 1},
    {13, 3, P, CQelInput::JOYSTICK_SLIDER1, {0, 4, -1, -1, -1}, 0, 0, 1},
    {11, 1, P, CQelInput::JOYSTICK_BUTTON6, {0, 4, -1, -1, -1}, 0, 0, 0},
    {1, 1, P, CQelInput::JOYSTICK_BUTTON9, {0, 4, -1, -1, -1}, 0, 0, 0},
    {51, 1, P, CQelInput::JOYSTICK_YAXIS, {2, 3, -1, -1, -1}, 500, 20, 0},
    {52, 1, P, CQelInput::JOYSTICK_XAXIS, {2, 3, -1, -1, -1}, 500, 20, 0},
    {55, 1, P, CQelInput::JOYSTICK_RYAXIS, {2, 3, -1, -1, -1}, 250, 20, 0},
    {56, 1, P, CQelInput::JOYSTICK_RXAXIS, {2, 3, -1, -1, -1}, 500, 20, 0},
    {23, 3, M, CQelInput::MOUSE_XAXIS, {1, -1, -1, -1, -1}, 0, 0, 0},
    {24, 3, M, CQelInput::MOUSE_YAXIS, {1, -1, -1, -1, -1}, 0, 0, 0},
    {25, 1, M, CQelInput::MOUSE_BUTTON0, {1, -1, -1, -1, -1}, 0, 0, 0},
    {26, 1, M, CQelInput::MOUSE_BUTTON1, {1, -1, -1, -1, -1}, 0, 0, 0},
    {65, 3, M, CQelInput::MOUSE_XAXIS, {2, 0, 3, 4, -1}, 0, 0, 0},
    {66, 3, M, CQelInput::MOUSE_YAXIS, {2, 0, 3, 4, -1}, 0, 0, 0},
    {67, 1, M, CQelInput::MOUSE_BUTTON0, {0, 2, 3, 4, -1}, 0, 0, 0},
    {68, 1, M, CQelInput::MOUSE_BUTTON1, {0, 2, 3, 4, -1}, 0, 0, 0},
    {69, 1, M, CQelInput::MOUSE_BUTTON2, {2, 4, 0, -1, -1}, 0, 0, 0},
    {70, 1, M, CQelInput::MOUSE_ZAXIS, {2, 0, 3, 4, -1}, 0, 0, 0},
};

// The position in this array is the class number handed to AddEvent, so "ICPC" is 0 and "ICMovie"
// is 5; reordering the names would rebind events to other classes.
const char* const kClassColumns[6] = {"ICPC", "ICMiniGame", "ICPCGUI", "ICDialog", "ICFreeLook", "ICMovie"};

// Gives "Action200" for 200 with an empty suffix and "Action280A" for 280 with "A". The same text
// is the table's row label and the entry name in the settings file.
CQelString RowLabel(int id, const char* suffix) {
    CQelString label;
    label.Format("Action%d%s", id, suffix);
    return label;
}

// Callers preset the output and test the result before they trust it, so a missing cell acts like
// the preset value.
int ReadCell(const C2DA* table, int row, const char* column, int* out) {
    return table->GetINTEntry(row, CQelString(column), out);
}

// The user's key for the binding: 1 with the key when the settings hold a
// number, which binds its low 8 bits. An empty value unbinds (0); text that
// is no number counts as no setting, so the default applies.
int ReadUserKey(const CQelString& name, int* key) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
        return 0;
    CQelString value;
    if (!g_pQelBase->m_pcIni->ReadIniEntry(value, CQelString(CClientOptions::kSettingsFile),
                                           CQelString(kSection), name))
        return 0;
    const char* text = value.CStr();
    if (text == nullptr || text[0] == '\0') {
        *key = 0;
        // Returning 1 with key 0 tells a key the user unbound from one that was not set; returning
        // 0 here would bring the table's default back.
        return 1;
    }
    char* end = nullptr;
    // Parsing stops at the first character that is no digit, so "65x" gives 65. The mask below
    // turns "300" into 44 and "-1" into 255.
    const long number = std::strtol(text, &end, 10);
    if (end == text)
        return 0;
    *key = static_cast<int>(static_cast<unsigned long>(number) & kMaxKeyCode);
    return 1;
}

// The default keys used, written back to the settings file together once
// every binding is made: one rewrite of the file (and one flush to disk)
// instead of one per key.
class DefaultKeys {
public:
    // Stores the key as decimal text, the form ReadUserKey parses on a later run.
    void Add(const CQelString& name, int key) {
        CQelString value;
        value.Format("%d", key);
        m_aKeys.push_back({name, value});
    }
    void Write() const {
        if (m_aKeys.empty() || g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
            return;
        std::vector<CQelIniEntry> entries;
        entries.reserve(m_aKeys.size());
        // Bound by reference so that name.CStr() points into m_aKeys, which stays unchanged
        // through the WriteIniEntries call, and not into a copy that ends with the loop step.
        for (const auto& [name, value] : m_aKeys)
            entries.push_back(CQelIniEntry{kSection, name.CStr(), value});
        g_pQelBase->m_pcIni->WriteIniEntries(CQelString(CClientOptions::kSettingsFile), entries.data(),
                                             static_cast<int>(entries.size()));
    }

private:
    std::vector<std::pair<CQelString, CQelString>> m_aKeys;
};

// The key of one binding (its label and row): the user's, else the table's
// default (written back when not 0), else -1.
int BindingKey(const C2DA* table, const CQelString& label, int row, const CQelString& column,
               DefaultKeys& defaults) {
    int key = 0;
    // A key from the settings is returned as it stands, 0 included, and is not added to the
    // defaults because the file already holds it.
    if (ReadUserKey(label, &key))
        return key;
    if (table->GetINTEntry(row, column, &key) && key >= 0) {
        // A default is refused when too large, not masked: 300 in the table gives -1 and so no
        // event, while 300 in the settings binds 44.
        if (key > kMaxKeyCode)
            return -1;
        if (key != 0)
            defaults.Add(label, key);
        return key;
    }
    return -1;
}

// Takes the event's traits from one table row; for an axis that is its A row. Both callers check
// EventExists first, since a binding without a usable key leaves no event behind.
void BindClasses(CQelInput* input, const C2DA* table, int row, int id) {
    for (int inputClass = 0; inputClass < 6; ++inputClass) {
        int on = 0;
        if (ReadCell(table, row, kClassColumns[inputClass], &on) && on != 0)
            input->AddEvent(id, inputClass);
    }
    int repeatable = 0, wait = 0, rate = 0;
    // The three cells are needed together: a row marked Repeatable that lacks RepeatWait or
    // RepeatRate gets no repeat, rather than one with a zero time. Scaling below follows the same
    // rule.
    if (ReadCell(table, row, "Repeatable", &repeatable) && repeatable != 0 &&
        ReadCell(table, row, "RepeatWait", &wait) && ReadCell(table, row, "RepeatRate", &rate))
        input->SetEventRepeatable(id, static_cast<uint32_t>(wait), static_cast<uint32_t>(rate));
    int scale = 0;
    float magnitude = 0.0f, exponent = 0.0f;
    if (ReadCell(table, row, "Scale", &scale) && scale != 0 &&
        table->GetFLOATEntry(row, CQelString("ScaleMag"), &magnitude) &&
        table->GetFLOATEntry(row, CQelString("ScaleExp"), &exponent))
        input->ScaleEvent(id, magnitude, exponent);
}

// A row of the table (its index, -1 when missing) that is not disabled.
bool Enabled(const C2DA* table, int row) {
    int disabled = 0;
    // Just the value 1 disables a row; a missing Disabled cell, or another number in it, leaves
    // the row enabled.
    return row >= 0 && !(ReadCell(table, row, "Disabled", &disabled) && disabled == 1);
}

}  // namespace

void CClientQelAppInternal::SetEventDescriptions() {
    CQelInput* input = g_pQelInput;
    if (input == nullptr)
        return;
    input->ClearAllInputEventDescriptions();
    // These come before the table is looked up, so pad, mouse and menu navigation work even when
    // there are no rules or no key-map table.
    for (const BuiltInEvent& e : kBuiltIn) {
        input->CreateNewEvent(e.id, e.kind, e.device, e.control, kNoControl);
        for (int inputClass : e.classes)
            if (inputClass >= 0)
                input->AddEvent(e.id, inputClass);
        if (e.repeatWait != 0)
            input->SetEventRepeatable(e.id, static_cast<uint32_t>(e.repeatWait),
                                      static_cast<uint32_t>(e.repeatRate));
        if (e.scaled)
            input->ScaleEvent(e.id, 1.0f, 1.0f);
    }
    const C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                            ? g_pRules->m_p2DArrays->m_pKeymapTable
                            : nullptr;
    if (table == nullptr)
        return;

    // The row of every action and of every axis's first and second key,
    // found once: each is read many times below.
    int actionRow[kLastAction - kFirstAction + 1];
    int axisRowA[kLastAxis - kFirstAxis + 1];
    int axisRowB[kLastAxis - kFirstAxis + 1];
    for (int id = kFirstAction; id <= kLastAction; ++id)
        actionRow[id - kFirstAction] = table->GetRowIndex(RowLabel(id, ""));
    for (int id = kFirstAxis; id <= kLastAxis; ++id) {
        axisRowA[id - kFirstAxis] = table->GetRowIndex(RowLabel(id, "A"));
        axisRowB[id - kFirstAxis] = table->GetRowIndex(RowLabel(id, "B"));
    }

    // The language's default keys, or language 0's when it has none.
    CQelString column;
    column.Format("Language%d", m_nClientLanguage);
    int usable = 0;
    // One enabled action with a key of 0 or more is enough to accept the language's column, and
    // the search stops there. The choice holds for the whole table, axes included: a row blank in
    // the accepted column does not fall back to Language0 on its own.
    for (int id = kFirstAction; id <= kLastAction && !usable; ++id) {
        const int row = actionRow[id - kFirstAction];
        int key = -1;
        usable = Enabled(table, row) && table->GetINTEntry(row, column, &key) && key >= 0;
    }
    if (!usable)
        column = CQelString("Language0");

    DefaultKeys defaults;
    for (int id = kFirstAction; id <= kLastAction; ++id) {
        const int row = actionRow[id - kFirstAction];
        if (!Enabled(table, row))
            continue;
        // Key 0 passes the test below, so an action the user unbound still gets its event, with
        // control 0.
        const int key = BindingKey(table, RowLabel(id, ""), row, column, defaults);
        if (key < 0)
            continue;
        int eventType = 0;
        // An EventType of 1 selects kind 0; another value or a missing cell selects kind 1.
        const int kind = ReadCell(table, row, "EventType", &eventType) && eventType == 1 ? 0 : 1;
        input->CreateNewEvent(id, kind, CQelInput::INPUTDEVICE_KEYBOARD, key, kNoControl);
    }
    for (int id = kFirstAxis; id <= kLastAxis; ++id) {
        const int rowA = axisRowA[id - kFirstAxis];
        if (!Enabled(table, rowA))
            continue;
        const int keyA = BindingKey(table, RowLabel(id, "A"), rowA, column, defaults);
        // The B row supplies the second key and nothing else; whether the axis is enabled, and its
        // classes, are read from the A row.
        const int keyB = BindingKey(table, RowLabel(id, "B"), axisRowB[id - kFirstAxis], column, defaults);
        // An axis needs both keys, and they must differ unless both are 0: 30 and 30 create
        // nothing, 0 and 0 create an unbound axis, 0 and 30 create one with a single working side.
        // The B key is passed first.
        if (keyA >= 0 && keyB >= 0 && (keyA != keyB || keyA == 0))
            input->CreateNewEvent(id, 4, CQelInput::INPUTDEVICE_KEYBOARD, keyB, keyA);
    }
    // Has to follow both creation loops, since either of them may add defaults.
    defaults.Write();
    for (int id = kFirstAction; id <= kLastAction; ++id) {
        const int row = actionRow[id - kFirstAction];
        if (Enabled(table, row) && input->EventExists(id))
            BindClasses(input, table, row, id);
    }
    for (int id = kFirstAxis; id <= kLastAxis; ++id) {
        const int rowA = axisRowA[id - kFirstAxis];
        if (Enabled(table, rowA) && input->EventExists(id))
            BindClasses(input, table, rowA, id);
    }
}
