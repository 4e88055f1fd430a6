// The conversation half of the in-game GUI: the server's conversation
// runner hands each entry, each set of replies and each voice line to it,
// the conversation panels show them, and the player's choice goes back to
// the server object that runs the conversation.
#include <cstring>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "COzmCamera.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiDialogComputer.h"
#include "CQVGuiDialogComputerCamera.h"
#include "CQVGuiDialogLetterbox.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVPlayerControl.h"
#include "CQVSDialogServices.h"
#include "CQVSDialog.h"
#include "CQVSObject.h"
#include "CQVSPlayer.h"
#include "CQelInput.h"
#include "CQelSound.h"
#include "CQelStreamingSoundSource.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "OzmGlobals.h"
#include "QVScreenServices.h"

namespace {

// The id that stands for no object. The lookups below answer null for it without searching.
constexpr uint64_t kDialogNone = 0x7F000000;
// Set in an id before the client table is searched, so an id that arrives without the bit finds
// the same object as one that has it.
constexpr uint64_t kDialogClientBit = 0x80000000u;
// Mouse-hiding reason of conversations.
constexpr int kDialogMouseReason = 0x10;
constexpr int kDialogInputClass = 3;

// Null covers the id of no object, a table service that is not installed and a failed lookup.
// Callers that wait for an object therefore test for kDialogNone themselves, since null alone does
// not tell "none" from "not there yet".
CGameObject* DialogClientObject(uint64_t clientId) {
    if (clientId == kDialogNone)
        return nullptr;
    CGameObjectArray* table = g_cQVCObjectServices.GetGameObjectArray != nullptr
                                  ? g_cQVCObjectServices.GetGameObjectArray()
                                  : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr ||
        table->GetGameObject(clientId | kDialogClientBit, object) != CGameObjectArray::SUCCESS)
        return nullptr;
    return object;
}

CQVCCreature* DialogClientCreature(uint64_t clientId) {
    CGameObject* object = DialogClientObject(clientId);
    return object != nullptr ? object->AsQVCCreature() : nullptr;
}

// Reaches the server's object directly through the server instance in this process, after turning
// the client id into a server id. It gives null when no server is running, so replies and line
// skips are then dropped.
CQVSObject* DialogServerObject(uint64_t clientId) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr || clientId == kDialogNone)
        return nullptr;
    CGameObject* object = server->GetGameObject(CServerQelAppInternal::ClientToServerObjectId(clientId));
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// The id of the server's player record the choice is made for.
uint32_t DialogPlayerId() {
    // The head of the server's player list is taken as the player. Without a server, or with an
    // empty list, the id is 0.
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQelLinkedListNode* head = server != nullptr ? server->m_lPlayerList.GetHeadPos() : nullptr;
    CQVSPlayer* player = head != nullptr ? server->m_lPlayerList.GetAtPos(head) : nullptr;
    return player != nullptr ? player->m_nPlayerID : 0;
}

// Token expansion with the player's creature as the token object.
void ExpandDialogTokens(CQelString& text, uint64_t playerClientId) {
    if (text.CStr()[0] != '\0')
        QVScreenParse(text, DialogClientObject(playerClientId));
}

// Strips plain spaces at both ends, but no tabs or line breaks. For "  Yes " begin stops at 2 and
// end at 5, which leaves "Yes". A text of blanks alone ends with begin equal to end and comes back
// empty, which ShowDialogReplies treats as nothing to choose.
CQelString TrimDialogBlanks(const CQelString& text) {
    const char* s = text.CStr();
    size_t begin = 0;
    size_t end = std::strlen(s);
    while (begin < end && s[begin] == ' ')
        ++begin;
    while (end > begin && s[end - 1] == ' ')
        --end;
    return CQelString(std::string(s + begin, end - begin).c_str());
}

// Fade types 1 and 4 fade towards the colour, the others from it.
int DialogFadeDirection(uint8_t fadeType) {
    return fadeType == 1 || fadeType == 4 ? 0 : 1;
}

}  // namespace

// Decided by which panel is current. The null test matters because two null pointers would
// otherwise compare equal and count as a camera dialog.
int CGuiInGame::IsCameraDialog() const {
    return m_pCurrentDialogPanel != nullptr && m_pCurrentDialogPanel == m_pDialogCinematic ? 1 : 0;
}

int CGuiInGame::GetSubtitlesOption() const {
    return m_pApp != nullptr ? m_pApp->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_SUBTITLES) : 1;
}

// A fade counts from the moment its timer is above zero until the middle letterbox reports it
// done.
int CGuiInGame::IsFadingInDialog() const {
    const CQVGuiDialogLetterbox* middle = m_apLetterboxes[kLetterboxMiddle];
    return middle != nullptr && middle->m_fFadeTimer > 0.0f && !middle->IsFadeDone() ? 1 : 0;
}

// Picks the panel that the entries and replies after this go to, so it has to run before the first
// entry. Type 1 uses a computer panel, built on first need because CloseDialog gives the old one
// up. If none exists and the GUI is not initialized, the current panel stays as it was.
void CGuiInGame::SetConversationType(uint32_t type, uint8_t computerType) {
    if (type != 1) {
        m_pCurrentDialogPanel = m_pDialogCinematic;
        return;
    }
    if (m_pDialogComputer == nullptr && m_bInitialized) {
        m_pDialogComputer = new CQVGuiDialogComputer(m_pManager);
        m_pDialogComputer->SetInGameGui(this);
    }
    if (m_pDialogComputer != nullptr) {
        m_pDialogComputer->SetType(computerType);
        m_pCurrentDialogPanel = m_pDialogComputer;
    }
}

// ---- Node-spanning text ----

CQelString CGuiInGame::DialogNodeSpanningTextParse(const CQelString& text) {
    // Parts of an earlier text are still waiting, so the next one replaces the incoming text,
    // which is ignored. With three parts, the first call returns part 0 and leaves 2. The
    // following calls compute 3 - 2 = 1 and 3 - 1 = 2, after which texts are parsed normally
    // again.
    if (m_nSpanningLeft >= 1) {
        const int index = m_nSpanningCount - m_nSpanningLeft;
        --m_nSpanningLeft;
        return index >= 0 && index < kSpanningParts ? m_asSpanning[index] : text;
    }
    const std::string all(text.CStr());
    if (all.find(kSpanningMarker) == std::string::npos)
        return text;
    // Collected locally and copied to the members once the whole text has been split, so the early
    // return below leaves the stored parts and counters untouched.
    CQelString parts[kSpanningParts];
    int count = 0;
    size_t start = 0;
    while (true) {
        const size_t marker = all.find(kSpanningMarker, start);
        // Leaving when the marker sits at the part's start also keeps the length below, marker - 1
        // - start, from wrapping around.
        if (marker == start || count == kSpanningParts)
            return text;  // a marker at a part's start, or a ninth part
        if (marker == std::string::npos) {
            parts[count++] = CQelString(all.substr(start).c_str());
            break;
        }
        // The character in front of the marker and the one behind it are
        // dropped (the blanks around it).
        parts[count++] = CQelString(all.substr(start, marker - 1 - start).c_str());
        // Skips the marker's two characters and the one behind it. With start 0 and a marker at
        // 10, the part is characters 0 to 8 and the next one begins at 13.
        start = marker + 3;
        if (marker + 2 >= all.size() || start > all.size())
            break;  // the marker ends the text
    }
    for (int i = 0; i < count; ++i)
        m_asSpanning[i] = parts[i];
    m_nSpanningCount = count;
    // The first part is returned right away, so one fewer is left. A text with a single part
    // leaves 0, and the next text is parsed afresh.
    m_nSpanningLeft = count - 1;
    return m_asSpanning[0];
}

// ---- Entries ----

int CGuiInGame::HandleDialogEntry(const CQVSDialogEntryShow& entry) {
    // A world fade-in that was held back is released by the first entry. Clearing the flag first
    // keeps ChangeGlobalDialogState from starting it a second time when the conversation ends.
    if (m_bHoldWorldFadeIn) {
        m_bHoldWorldFadeIn = 0;
        StartGlobalFade(1, 0.0f, 1.0f, COLOR_BLACK);
    }
    SetDialogAnimationData(entry.animationCount, entry.participants, entry.animations);
    // Tokens are expanded before the text is split, so parts stored for later entries are already
    // expanded when they come out.
    CQelString text = entry.text;
    ExpandDialogTokens(text, entry.otherParty);
    text = DialogNodeSpanningTextParse(text);
    AppendToDialogBuffer(text, entry.speaker);
    // Empties the reply rows and resets the fade of the previous node. It must come before
    // ShowDialogEntry, which hides the mouse when at most one row is left, and before this entry's
    // own fade is set below.
    CleanUpReplyNode();
    // With subtitles off the text is still forced when sound is disabled. Otherwise a camera
    // dialog follows the entry's own flag and other panels force the text. During an animated
    // cutscene with sound, m_bForceText keeps its earlier value.
    if (!GetSubtitlesOption()) {
        if (g_bDisableSound)
            m_bForceText = 1;
        else if (!m_bAnimatedCutscene)
            m_bForceText = IsCameraDialog() ? entry.alwaysShowText : 1;
    }
    ShowDialogEntry(text, entry.owner);
    UnlockDialogParticipantOrientations();

    // No conversation player yet means this is the first entry. The other party is remembered for
    // the whole conversation, until CloseDialog resets it.
    if (m_oidConversationPlayer == kDialogNone) {
        m_oidConversationPlayer = entry.otherParty;
        m_oidPrevDialogListener = m_oidDialogListener;
        m_oidDialogListener = entry.listener != kDialogNone ? entry.listener : entry.otherParty;
    } else if (entry.listener != kDialogNone) {
        m_oidPrevDialogListener = m_oidDialogListener;
        m_oidDialogListener = entry.listener;
    } else {
        m_oidPrevDialogListener = m_oidDialogListener;
        // With no listener named, the previous speaker listens when the speaker changes, so if A
        // spoke and B speaks now, A listens. If A speaks twice in a row, the other party listens.
        // This reads m_oidDialogSpeaker before it is overwritten below.
        m_oidDialogListener = m_oidDialogSpeaker != entry.speaker ? m_oidDialogSpeaker : entry.otherParty;
    }
    m_oidPrevDialogSpeaker = m_oidDialogSpeaker;
    m_oidDialogSpeaker = entry.speaker;
    SetDialogAnimations();

    CQVGuiDialogLetterbox* middle = m_apLetterboxes[kLetterboxMiddle];
    if (entry.fadeType != 0 && middle != nullptr)
        middle->SetFade(DialogFadeDirection(entry.fadeType), entry.fadeDelay, entry.fadeLength,
                        entry.fadeColor);
    ApplyDialogCamera(entry.cameraAngle, entry.cameraId, entry.camHeightOffset, entry.tarHeightOffset,
                      entry.waitFlags, entry.cameraAnimation, entry.fieldOfView, entry.videoEffect);
    return 1;
}

void CGuiInGame::ShowDialogEntry(const CQelString& text, uint64_t owner) {
    if (m_lReplyRows.size() <= 1 && m_pApp != nullptr)
        m_pApp->HideMouse(kDialogMouseReason);
    CQVGuiDialog* panel = m_pCurrentDialogPanel;
    if (panel == nullptr)
        return;
    // The input class and the drive reset are done once per conversation, on its first entry.
    // Later entries just reset the panel, until CloseDialog clears the flag.
    if (m_bDialogShown) {
        panel->Reset();
    } else {
        m_bDialogShown = 1;
        if (m_pApp != nullptr) {
            m_pApp->SetInputClass(kDialogInputClass, 1);
            if (m_pApp->m_pPlayerControl != nullptr)
                m_pApp->m_pPlayerControl->ResetDriveAcceleration();
        }
    }
    panel->SetOwner(owner);
    CQVGuiManager* m = m_pManager;
    // Listing happens when the panel is not in the manager yet. For the cinematic panel the three
    // letterboxes are positioned and added before the panel itself, and CloseDialog takes them out
    // again.
    if (m != nullptr && !m->PanelExists(panel)) {
        if (panel == m_pDialogCinematic) {
            CQVGuiDialogLetterbox* middle = m_apLetterboxes[kLetterboxMiddle];
            CQVGuiDialogLetterbox* top = m_apLetterboxes[kLetterboxTop];
            CQVGuiDialogLetterbox* bottom = m_apLetterboxes[kLetterboxBottom];
            if (middle != nullptr) {
                middle->SetMiddle();
                m->AddPanel(middle, 0, 1);
            }
            if (top != nullptr) {
                top->SetTop();
                m->AddPanel(top, 0, 1);
            }
            if (bottom != nullptr) {
                bottom->SetBottom();
                m->AddPanel(bottom, 0, 1);
            }
        }
        m->AddPanel(panel, panel == m_pDialogComputer ? 2 : 0, 1);
        SetQVGuiStatus(3, 1);
    }
    panel->SetDialogMessage(text);
}

// Records that the bars have finished moving and lets the current panel show its text.
// ForceDialogText reads the flag to decide whether it may show the text at once or has to leave it
// to this call.
void CGuiInGame::DialogGuiDoneScroll() {
    if (m_apLetterboxes[kLetterboxBottom] == nullptr)
        return;
    m_bScrollDone = 1;
    if (m_pCurrentDialogPanel != nullptr)
        m_pCurrentDialogPanel->ShowDialogMessage();
}

void CGuiInGame::ShowDialogMessage() {
    // Does nothing for a computer panel. The test also proves that the current panel is not null.
    if (IsCameraDialog())
        m_pCurrentDialogPanel->ShowDialogMessage();
}

// ---- Replies ----

void CGuiInGame::ClearRepliesData() {
    m_lReplyRows.clear();
}

// Copies the server's arrays into reply rows, because the choice is handled later, in
// UpdateDialog, when the rows are all there is to read. Row i keeps the server's order, with the
// active and inactive replies counted together.
int CGuiInGame::HandleDialogReplies(const CQVSDialogReplyShow& r) {
    const uint32_t n = r.active + r.inactive;
    // With no replies at all the rows stay as they are. After an entry they are already empty,
    // since CleanUpReplyNode cleared them.
    if (n > 0) {
        ClearRepliesData();
        m_lReplyRows.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            DialogReplyRow& row = m_lReplyRows[i];
            CQelString text = r.texts[i];
            ExpandDialogTokens(text, r.otherParty);
            // Trimmed after the expansion, so blanks that a token leaves at the ends go too.
            row.m_sText = TrimDialogBlanks(text);
            row.m_nReplyIndex = static_cast<uint32_t>(r.linkIndices[i]);
            row.m_oidListener = r.listeners[i];
            row.m_nCameraAngle = r.cameraAngles[i];
            row.m_nCameraId = r.cameraIds[i];
            row.m_fCameraHeight = r.camHeightOffsets[i];
            row.m_fTargetHeight = r.tarHeightOffsets[i];
            row.m_nWaitFlags = r.waitFlags[i];
            row.m_nCameraAnimation = r.cameraAnimations[i];
            row.m_fFieldOfView = r.fieldsOfView[i];
            row.m_nVideoEffect = r.videoEffects[i];
            row.m_nFadeType = r.fadeTypes[i];
            row.m_vFadeColour = r.fadeColors[i];
            row.m_fFadeDelay = r.fadeDelays[i];
            row.m_fFadeLength = r.fadeLengths[i];
            const int count = r.animationCounts != nullptr ? r.animationCounts[i] : 0;
            // Participants can come without animations. The two lists then differ in length, and
            // the code that uses a row passes null for the animations.
            if (count > 0 && r.participants != nullptr && r.participants[i] != nullptr) {
                row.m_lParticipants.assign(r.participants[i], r.participants[i] + count);
                if (r.animations != nullptr && r.animations[i] != nullptr)
                    row.m_lAnimations.assign(r.animations[i], r.animations[i] + count);
            }
        }
    }
    // Unlike CleanUpReplyNode, this keeps the reply rows, which were filled just above.
    CleanUpEntryNode();
    ShowDialogReplies(r.inactive, r.entry);
    return 1;
}

// Puts the reply rows on the current panel. One empty reply means there is nothing to choose, so
// it is selected for the player. Otherwise the replies are listed, speaker and listener change
// places for the player's turn, and the cinematic panel gets a camera shot.
void CGuiInGame::ShowDialogReplies(uint32_t countB, uint32_t tag) {
    const size_t n = m_lReplyRows.size();
    const int continueOnly = n == 1 && m_lReplyRows[0].m_sText.CStr()[0] == '\0';
    // The mouse appears when there is something to pick: two or more rows, or a single one with
    // text.
    if ((n > 1 || (n == 1 && !continueOnly)) && m_pApp != nullptr)
        m_pApp->ShowMouse(0xFFFF);
    CQVGuiDialog* panel = m_pCurrentDialogPanel;
    if (panel == nullptr)
        return;
    std::vector<CQelString> texts(n);
    std::vector<uint32_t> indices(n);
    for (size_t i = 0; i < n; ++i) {
        texts[i] = m_lReplyRows[i].m_sText;
        indices[i] = m_lReplyRows[i].m_nReplyIndex;
    }
    if (continueOnly) {
        // A single empty reply is not listed: it is taken as soon as the
        // objects it needs exist.
        panel->SetReplies(1, texts.data(), indices.data(), static_cast<int>(countB), 0);
        panel->m_nReplyTag = tag;
        panel->SetDialogMessage(CQelString());
        // Sends the choice through HandleDialogSelection with argument 0, which skips the reply's
        // animations, its camera and the change of speaker.
        m_nPendingRow = 0;
        m_nPendingArgument = 0;
        m_bSelectionFromPanel = 0;
        m_bSelectionPending = 1;
        // Tries at once. If an object is still missing, m_bSelectionPending stays set and a later
        // UpdateDialog tries again.
        UpdateDialog();
        panel->SetActiveControl(nullptr, 0);
        return;
    }
    panel->SetReplies(static_cast<int>(n), texts.data(), indices.data(), static_cast<int>(countB), 1);
    panel->m_nReplyTag = tag;
    UnlockDialogParticipantOrientations();
    // Whoever spoke the entry now listens to the replies, so this has to run before
    // m_oidDialogSpeaker changes below.
    m_oidPrevDialogListener = m_oidDialogListener;
    m_oidDialogListener = m_oidDialogSpeaker;
    // The party leader speaks the replies when the player's own creature
    // is not in the party, or when a script asked for it.
    uint64_t speaker = kDialogNone;
    if (m_pApp != nullptr) {
        const uint64_t ownId = m_pApp->m_oidPlayerCreature;
        const uint64_t leader = m_pApp->m_pParty != nullptr ? m_pApp->m_pParty->GetCharacter(0) : kDialogNone;
        const int ownInParty =
            m_pApp->m_pParty != nullptr && ownId != kDialogNone && m_pApp->m_pParty->IsPartyMember(ownId);
        // The player's own creature speaks when there is no leader to take over. Without an app
        // the speaker stays the id of no object.
        speaker = (!ownInParty || m_bReplySpeaker) && leader != kDialogNone ? leader : ownId;
    }
    m_oidPrevDialogSpeaker = m_oidDialogSpeaker;
    m_oidDialogSpeaker = speaker;
    if (panel == m_pDialogCinematic && n > 0) {
        // Nothing is chosen yet, so the first row's camera settings serve for the whole list.
        const DialogReplyRow& first = m_lReplyRows[0];
        InitializeShotCamera();
        UpdateShotCamera(first.m_nCameraAngle, first.m_nCameraId, first.m_fCameraHeight,
                         first.m_fTargetHeight, first.m_nWaitFlags, first.m_nVideoEffect);
    }
}

// Records the choice without acting on it, and UpdateDialog carries it out once the objects are
// there. A second call before that replaces the first. Rows from 0 up are replies, -2 closes the
// dialog in HandleDialogSelection, and -3 is passed to the server as a separate flag.
void CGuiInGame::SetDialogSelection(int row, int argument, int fromPanel) {
    m_nPendingRow = row;
    m_nPendingArgument = argument;
    m_bSelectionFromPanel = fromPanel;
    m_bSelectionPending = 1;
}

void CGuiInGame::UpdateDialog() {
    // A field of view that could not be applied earlier waits here until the module has a camera.
    // The flag is cleared only once the angle has been set.
    if (m_nGlobalDialogState != 0 && m_bDeferredFOVPending && m_pApp != nullptr &&
        m_pApp->m_pModule != nullptr) {
        if (COzmCamera* camera = m_pApp->m_pModule->Camera()) {
            camera->SetViewAngle(m_fDeferredFieldOfView);
            m_bDeferredFOVPending = 0;
        }
    }
    // Returning here leaves a pending choice pending, so it is looked at again on the next call.
    if (m_nGlobalDialogState == 0 || !m_bSelectionPending || m_lReplyRows.empty())
        return;
    const int row = m_nPendingRow;
    const int valid = row >= 0 && row < static_cast<int>(m_lReplyRows.size());
    // Null for a row outside the list, such as -2 or -3. Those have no participants to wait for
    // and no text to add to the dialog buffer.
    const DialogReplyRow* data = valid ? &m_lReplyRows[static_cast<size_t>(row)] : nullptr;
    // The choice waits until its listener, the conversation player and its
    // participants exist on the client. Ids of no object (a participant the
    // server could not find, no speaker) are not waited for: they would
    // never come.
    const uint64_t listener =
        data != nullptr && data->m_oidListener != kDialogNone ? data->m_oidListener : m_oidDialogSpeaker;
    for (uint64_t id : {listener, m_oidConversationPlayer})
        if (id != kDialogNone && DialogClientObject(id) == nullptr)
            return;
    if (data != nullptr) {
        for (uint64_t id : data->m_lParticipants)
            if (id != kDialogNone && DialogClientObject(id) == nullptr)
                return;
        // Added after the waiting is over, so calls that returned early add nothing. Both paths
        // below clear the pending flag, which keeps the reply from being added twice.
        AppendToDialogBuffer(data->m_sText, m_oidConversationPlayer);
    }
    if (!m_bSelectionFromPanel) {
        HandleDialogSelection(row, m_nPendingArgument);
        return;
    }
    CQVGuiDialog* panel = m_pCurrentDialogPanel;
    // Without a panel the index is -1, which reaches the server as 4294967295 after the cast.
    const int replyIndex = panel != nullptr ? panel->GetReplyIndex(row) : -1;
    CQVSObject* owner = panel != nullptr ? DialogServerObject(panel->m_oidOwner) : nullptr;
    const uint32_t tag = panel != nullptr ? panel->m_nReplyTag : 0;
    // An animated cutscene keeps the animations it has. Otherwise the reply's own are set, and
    // with 2 participants but 0 animations the sizes differ and null is passed.
    if (!m_bAnimatedCutscene && data != nullptr) {
        SetDialogAnimationData(static_cast<int>(data->m_lParticipants.size()), data->m_lParticipants.data(),
                               data->m_lAnimations.size() == data->m_lParticipants.size()
                                   ? data->m_lAnimations.data()
                                   : nullptr);
        SetDialogAnimations();
    }
    // Cleared before the server hears of it: the server may answer at once
    // with the next line and a new selection.
    m_bSelectionPending = 0;
    if (owner != nullptr)
        owner->ReplyDialog(DialogPlayerId(), static_cast<uint32_t>(replyIndex), row == -3, tag, 1);
}

// Carries out a choice that did not come from the panel: shows the reply's text and fade, plays
// its animations and camera if argument is non-zero, and then tells the owner on the server. The
// pending flag is cleared first, because the server's answer may set a new selection. Row -2
// closes the dialog without a reply to the server.
void CGuiInGame::HandleDialogSelection(int row, int argument) {
    m_bSelectionPending = 0;
    if (row == -2) {
        CloseDialog();
        return;
    }
    CQVGuiDialog* panel = m_pCurrentDialogPanel;
    const int valid = row >= 0 && row < static_cast<int>(m_lReplyRows.size());
    const DialogReplyRow empty;
    // Refers straight into m_lReplyRows for a valid row, so it must not be used after CloseDialog
    // or ReplyDialog, either of which can empty the list. The empty row serves the special values,
    // so the lines below need no null tests.
    const DialogReplyRow& data = valid ? m_lReplyRows[static_cast<size_t>(row)] : empty;
    const int replyIndex = panel != nullptr ? panel->GetReplyIndex(row) : -1;
    if (argument != 0)
        SetDialogAnimationData(
            static_cast<int>(data.m_lParticipants.size()), data.m_lParticipants.data(),
            data.m_lAnimations.size() == data.m_lParticipants.size() ? data.m_lAnimations.data() : nullptr);
    if (panel != nullptr)
        panel->SetDialogMessage(data.m_sText);
    CQVGuiDialogLetterbox* middle = m_apLetterboxes[kLetterboxMiddle];
    if (data.m_nFadeType != 0 && middle != nullptr)
        middle->SetFade(DialogFadeDirection(data.m_nFadeType), data.m_fFadeDelay, data.m_fFadeLength,
                        data.m_vFadeColour);
    if (argument != 0) {
        UnlockDialogParticipantOrientations();
        m_oidPrevDialogListener = m_oidDialogListener;
        // Read before the speaker is replaced: a reply without a listener is addressed to whoever
        // was speaking until now, and the conversation player becomes the speaker.
        m_oidDialogListener = data.m_oidListener != kDialogNone ? data.m_oidListener : m_oidDialogSpeaker;
        m_oidPrevDialogSpeaker = m_oidDialogSpeaker;
        m_oidDialogSpeaker = m_oidConversationPlayer;
        SetDialogAnimations();
        ApplyDialogCamera(data.m_nCameraAngle, data.m_nCameraId, data.m_fCameraHeight, data.m_fTargetHeight,
                          data.m_nWaitFlags, data.m_nCameraAnimation, data.m_fFieldOfView,
                          data.m_nVideoEffect);
    }
    // Owner and tag are copied out because CloseDialog can delete a computer panel, and both are
    // needed after it.
    const uint64_t ownerId = panel != nullptr ? panel->m_oidOwner : kDialogNone;
    const uint32_t tag = panel != nullptr ? panel->m_nReplyTag : 0;
    if (row == -3)
        CloseDialog();
    // The server hears of the choice last, when nothing here depends on the rows or the panel any
    // more. The owner is looked up by the saved id, and no reply is sent if it is gone.
    if (CQVSObject* owner = DialogServerObject(ownerId))
        owner->ReplyDialog(DialogPlayerId(), static_cast<uint32_t>(replyIndex), row == -3, tag, 0);
}

int CGuiInGame::HandleDialogReplyChosen(const CQelString& text) {
    if (text.CStr()[0] != '\0') {
        CQelString copy = text;
        ExpandDialogTokens(copy, m_oidConversationPlayer);
    }
    return 1;
}

namespace {

// The actions a held key would repeat into the next node are held off.
void CoolDownDialogActions() {
    if (g_pQelInput == nullptr)
        return;
    for (int32_t action : {67, 181})
        g_pQelInput->CoolDownEvent(action, 750);
}

}  // namespace

// Ends an entry before its replies are shown. The computer camera shot is reset unless the
// cinematic panel is current, and having no panel counts as not cinematic.
void CGuiInGame::CleanUpEntryNode() {
    ClearComputerShot();
    if (CQVGuiDialogLetterbox* middle = m_apLetterboxes[kLetterboxMiddle])
        middle->ResetFade();
    if (m_pCurrentDialogPanel == nullptr || m_pCurrentDialogPanel != m_pDialogCinematic)
        ResetComputerCameraShot();
    m_fAnimatedCameraResult = 0.0f;
    CoolDownDialogActions();
}

// Ends a reply node before the next entry is shown. It does the same as CleanUpEntryNode and also
// empties the reply rows, so no reference to a row may be held across this call.
void CGuiInGame::CleanUpReplyNode() {
    ClearComputerShot();
    if (CQVGuiDialogLetterbox* middle = m_apLetterboxes[kLetterboxMiddle])
        middle->ResetFade();
    ClearRepliesData();
    if (m_pCurrentDialogPanel == nullptr || m_pCurrentDialogPanel != m_pDialogCinematic)
        ResetComputerCameraShot();
    m_fAnimatedCameraResult = 0.0f;
    CoolDownDialogActions();
}

// ---- Voice ----

int CGuiInGame::HandleDialogSound(uint64_t lipSyncObject, const CQelString& sound) {
    // The voice belongs to the current speaker, which HandleDialogEntry sets, so the entry has to
    // be handled before its sound. A speaker that does not exist on the client gives 0.
    CGameObject* speaker = DialogClientObject(m_oidDialogSpeaker);
    if (speaker == nullptr)
        return 0;
    if (sound.CStr()[0] != '\0') {
        // The GUI owns the voice source. The old one is stopped and deleted before its pointer is
        // replaced, so one line's voice does not run on into the next.
        if (m_pDialogVoice != nullptr) {
            m_pDialogVoice->Stop(1);
            delete m_pDialogVoice;
        }
        m_pDialogVoice = new CQelStreamingSoundSource(0);
        m_pDialogVoice->SetPriorityGroup(9);
        const CResRef name(sound.CStr());
        // The second Play is tried only when the first returns 0.
        if (m_pDialogVoice->Play(name, 8, 1, 0, 0) == 0 && m_pDialogVoice->Play(name, 4, 1, 0, 0) == 0) {
            // No voice file: the lips move without sound.
            if (CQVCCreature* creature = speaker->AsQVCCreature())
                creature->LipSync(name);
            return 0;
        }
        // The lips do not move yet. Object and sound are kept for UpdateDialogLipSync, which waits
        // until the stream has really started.
        m_oidLipSyncObject = lipSyncObject;
        m_sLipSyncSound = sound;
    }
    // Also reached with an empty sound name, which records the speaker and leaves any earlier
    // voice alone.
    m_oidVoiceSpeaker = m_oidDialogSpeaker;
    return 1;
}

// Meant to be called repeatedly. It returns until the voice is streaming and the creature exists,
// then starts the lip movement and clears the stored id, so each recorded sound starts it once.
void CGuiInGame::UpdateDialogLipSync() {
    if (m_oidLipSyncObject == kDialogNone || m_pDialogVoice == nullptr || !m_pDialogVoice->IsPlaying() ||
        !m_pDialogVoice->GetHasStartedStreaming())
        return;
    CQVCCreature* creature = DialogClientCreature(m_oidLipSyncObject);
    if (creature == nullptr)
        return;
    creature->LipSync(CResRef(m_sLipSyncSound.CStr()));
    m_sLipSyncSound = CQelString();
    m_oidLipSyncObject = kDialogNone;
}

// Clearing the pointer at the end makes a second call do nothing. Without an app to do the fading,
// the track is stopped directly.
void CGuiInGame::FadeAndStopDialogAmbientTrack() {
    if (m_pDialogAmbientTrack == nullptr)
        return;
    if (m_pApp != nullptr)
        m_pApp->FadeAndStopStreamingSoundSource(m_pDialogAmbientTrack, 500);
    else
        m_pDialogAmbientTrack->Stop(1);
    delete m_pDialogAmbientTrack;
    m_pDialogAmbientTrack = nullptr;
}

// Just sets a flag on the dialog of the server object. Without a server, an owner or a running
// dialog, nothing happens.
void CGuiInGame::SkipDialogLine(uint64_t ownerClientId) {
    CQVSObject* owner = DialogServerObject(ownerClientId);
    if (owner != nullptr && owner->m_pDialog != nullptr)
        owner->m_pDialog->m_bSkipLine = 1;
}

// ---- The dialog state and closing ----

void CGuiInGame::ChangeGlobalDialogState(CGuiInGame* gui, int state) {
    // Letterbox mode is on for state 1 alone. A non-zero state ends here, and what follows undoes
    // the conversation's settings when the state returns to 0.
    gui->m_nGlobalDialogState = state;
    g_bLetterBoxMode = state == 1;
    if (state != 0)
        return;
    gui->m_bAnimatedCutscene = 0;
    if (CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal)
        server->m_bIgnoreConversationStartRange = 0;
    gui->SetGlobalUnpauseableState(0);
    // Covers a conversation that ends before any entry released the held fade-in, which would
    // otherwise stay held.
    if (gui->m_bHoldWorldFadeIn) {
        gui->m_bHoldWorldFadeIn = 0;
        gui->StartGlobalFade(1, 0.0f, 1.0f, COLOR_BLACK);
    }
    // Gives back the mouse-hiding reason that ShowDialogEntry took.
    if (gui->m_pApp != nullptr)
        gui->m_pApp->ShowMouse(kDialogMouseReason);
}

// Takes the whole conversation down and returns whether a dialog had been shown. The order
// matters: characters are released while their ids are known, the panel is finished before the
// current panel changes, and a stored error is shown last.
int CGuiInGame::CloseDialog() {
    if (!m_bInitialized)
        return 0;
    CClientQelAppInternal* app = m_pApp;
    CQVGuiManager* m = m_pManager;
    if (app != nullptr)
        app->DisableVideoEffect();
    ClearDialogNonDependantList();
    m_bReplySpeaker = 0;

    if (m_oidPostDialogCharacter != kDialogNone && app != nullptr && app->m_pParty != nullptr &&
        (m == nullptr || !m->PanelExists(m_apScreens[4]))) {
        CQVParty* party = app->m_pParty;
        // Changes character until the wanted one leads the party. The member count bounds the
        // loop: a party of 3 gets at most 3 changes, so a character who is not in the party cannot
        // keep it running. The leader's id is converted because the wanted id is a server id.
        for (int tries = party->GetNumMembers(); tries > 0; --tries) {
            const uint64_t leader = party->GetCharacter(0);
            if (CServerQelAppInternal::ClientToServerObjectId(leader) == m_oidPostDialogCharacter)
                break;
            app->ChangeCharacter(-2, 0);
        }
    }
    m_oidPostDialogCharacter = kDialogNone;

    // Speaker and listener are given no target to look at. This must come before their ids are
    // cleared below.
    for (uint64_t id : {m_oidDialogSpeaker, m_oidDialogListener})
        if (CQVCCreature* creature = DialogClientCreature(id))
            creature->LookAt(kDialogNone, 0.0f);
    m_oidPrevDialogSpeaker = m_oidDialogSpeaker;
    m_oidPrevDialogListener = m_oidDialogListener;
    m_oidDialogSpeaker = kDialogNone;
    m_oidDialogListener = kDialogNone;
    ResetDialogAnimations();
    ResetTalkAnimations();

    // Saved before the flag is cleared, because it is the return value.
    const int shown = m_bDialogShown;
    m_bDialogShown = 0;
    SetGlobalDialogState(0);

    CQVGuiDialog* panel = m_pCurrentDialogPanel;
    if (panel != nullptr && panel == m_pDialogComputer) {
        // A computer panel serves one conversation: the manager deletes it
        // once it has left the list; one never listed goes at once.
        if (m != nullptr && m->PanelExists(panel)) {
            // The panel is marked and not freed here, since EndDialog is still called on it
            // further down.
            panel->MarkForDeletion(1);
        } else {
            delete panel;
            // Set to null so that the later tests on panel skip the deleted object.
            panel = nullptr;
            m_pCurrentDialogPanel = nullptr;
        }
        // Makes SetConversationType build a fresh panel for the next computer conversation.
        m_pDialogComputer = nullptr;
    } else if (panel != nullptr && m != nullptr) {
        m->RemovePanel(panel);
    }
    if (m_pDialogComputerCamera != nullptr && m != nullptr)
        m->RemovePanel(m_pDialogComputerCamera);

    // Otherwise ForceDialogText in the next conversation would show the text before the bars are
    // in place.
    m_bScrollDone = 0;
    if (panel != nullptr && panel == m_pDialogCinematic) {
        for (CQVGuiDialogLetterbox* letterbox : m_apLetterboxes) {
            if (letterbox == nullptr)
                continue;
            if (m != nullptr)
                m->RemovePanel(letterbox);
            letterbox->m_bInPlace = 0;
            letterbox->ResetFade();
        }
        // The line repeated above the replies goes with the bars.
        CQVGuiDialogTop* top = m_pDialogCinematic->GetTopPanel();
        if (top != nullptr && m != nullptr)
            m->RemovePanel(top);
    }
    if (panel != nullptr)
        panel->EndDialog();
    // The cinematic panel is the default for the next conversation. This also drops a computer
    // panel that the manager is going to delete.
    m_pCurrentDialogPanel = m_pDialogCinematic;

    if (app != nullptr && app->m_pModule != nullptr)
        app->m_pModule->RestoreCamera();
    m_bCameraModelLoaded = 0;
    m_fAnimatedCameraResult = 0.0f;
    m_bShotCameraInitialized = 0;
    m_bAnimatedCameraActive = 0;
    m_nCameraAnimation = kNoCameraAnimation;
    ClearComputerShot();
    // Makes the next entry count as the first of a new conversation.
    m_oidConversationPlayer = kDialogNone;
    m_oidPrevDialogSpeaker = kDialogNone;
    m_oidPrevDialogListener = kDialogNone;

    UnloadStuntModelsForDialog();
    ClearRepliesData();
    ClearDialogAnimationData();
    ClearLastDialogAnimationData();
    m_bSelectionPending = 0;
    // Parts left over from a split text must go, or the next conversation's first line would be
    // replaced by one of them.
    m_nSpanningLeft = 0;
    m_nSpanningCount = 0;

    if (app != nullptr) {
        // Changed only while the class is still the conversation's own, so one that something else
        // has set in the meantime survives. It becomes 1 when a mini-game is playing and 0
        // otherwise.
        if (app->GetInputClass() == kDialogInputClass)
            app->SetInputClass(QVScreenMiniGamePlayingType() != 0 ? 1 : 0, 1);
        if (app->m_pPlayerControl != nullptr)
            app->m_pPlayerControl->ResetDriveAcceleration();
    }
    if (g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(0, 0);

    // An error kept during the conversation appears as a bark bubble once the dialog is gone. Flag
    // and text are then cleared so it shows once.
    if (m_bDialogError) {
        ShowBarkBubble(kDialogNone, m_sDialogError, CQelString(), 0);
        m_bDialogError = 0;
        m_sDialogError = CQelString();
    }
    if (app != nullptr)
        app->SetLastClickedOnTarget(kDialogNone);
    return shown;
}

// ---- What the conversation runner calls ----

namespace {

// Asked for on every service call and not stored, so a service finds the GUI that exists at that
// moment, or null, in which case it does nothing or returns a default.
CGuiInGame* DialogServicesGui() {
    return g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
}

}  // namespace

// Connects the conversation runner to the GUI by filling in the service table. Each entry looks
// the GUI up and forwards to one of its methods.
void CGuiInGame::InstallDialogServices() {
    // The present calls are read, one is replaced and the set is written back, so the other server
    // calls keep their values.
    CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
    calls.SetGlobalDialogState = [](int state) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->SetGlobalDialogState(state);
    };
    CQVSObject::SetServerCalls(calls);

    CQVSDialogServices& s = g_cQVSDialogServices;
    s.SetConversationType = [](uint32_t type, uint8_t computerType) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->SetConversationType(type, computerType);
    };
    s.HandleDialogEntry = [](const CQVSDialogEntryShow& entry) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->HandleDialogEntry(entry);
    };
    s.HandleDialogReplies = [](const CQVSDialogReplyShow& replies) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->HandleDialogReplies(replies);
    };
    s.HandleDialogReplyChosen = [](uint32_t, uint32_t, uint32_t, const CQelString& text, uint64_t, uint8_t,
                                   int) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->HandleDialogReplyChosen(text);
    };
    // The object passed in is the one whose lips will move. The voice itself is credited to
    // m_oidDialogSpeaker.
    s.HandleDialogSound = [](uint64_t speaker, const CResRef& sound) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->HandleDialogSound(speaker, CQelString(sound.GetResRefStr()));
    };
    s.CloseDialog = [] {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->CloseDialog();
    };
    s.GetSubtitles = [] {
        CGuiInGame* gui = DialogServicesGui();
        // Without a GUI, subtitles count as on, while the camera, fade and animation queries below
        // answer 0.
        return gui != nullptr ? gui->GetSubtitlesOption() : 1;
    };
    s.IsCameraDialog = [] {
        CGuiInGame* gui = DialogServicesGui();
        return gui != nullptr ? gui->IsCameraDialog() : 0;
    };
    s.IsFadingInDialog = [] {
        CGuiInGame* gui = DialogServicesGui();
        return gui != nullptr ? gui->IsFadingInDialog() : 0;
    };
    s.UpdateDialogLipSync = [] {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->UpdateDialogLipSync();
    };
    s.FadeIn = [] {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->StartGlobalFade(1, 0.0f, 1.0f, COLOR_BLACK);
    };
    // The line shows even with subtitles off; at once when the bottom bar
    // is already in place.
    s.HandleDialogModels = [](uint32_t, int count, const uint64_t* ids, const CResRef* models,
                              const CResRef& cameraModel, const CResRef& ambientTrack) {
        CGuiInGame* gui = DialogServicesGui();
        // A negative count becomes 0 before the cast, as -1 would otherwise turn into 4294967295
        // models. Without a GUI the answer is 1.
        return gui != nullptr ? gui->HandleDialogModels(count > 0 ? static_cast<uint32_t>(count) : 0, ids,
                                                        models, cameraModel, ambientTrack)
                              : 1;
    };
    s.IsAnimationPlayingInDialog = [] {
        CGuiInGame* gui = DialogServicesGui();
        return gui != nullptr ? gui->IsAnimationPlayingInDialog() : 0;
    };
    s.IsCameraAnimated = [] {
        CGuiInGame* gui = DialogServicesGui();
        CClientQelAppInternal* app = gui != nullptr ? gui->GetClientApp() : nullptr;
        // The module is asked only while a dialog camera animation is active, so a camera animated
        // for another reason does not count.
        return gui != nullptr && gui->m_bAnimatedCameraActive && app != nullptr && app->m_pModule != nullptr
                   ? app->m_pModule->IsCameraAnimated()
                   : 0;
    };
    s.SetShotFromScript = [](int camera, int videoEffect) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->SetShotFromScript(camera, videoEffect);
    };
    s.SetLockOrientationInDialog = [](uint64_t clientId, int lock) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->SetLockObjectOrientationInDialog(clientId, lock);
    };
    s.SetLockHeadFollowInDialog = [](uint64_t clientId, int lock) {
        if (CGuiInGame* gui = DialogServicesGui())
            gui->SetLockHeadFollowInDialog(clientId, lock);
    };
    InstallCameraServices();
    s.ForceDialogText = [] {
        CGuiInGame* gui = DialogServicesGui();
        if (gui == nullptr)
            return;
        // The flag is set first. If the bars are still moving, nothing is shown here, and
        // DialogGuiDoneScroll makes the panel show its message when they arrive.
        gui->m_bForceText = 1;
        if (gui->m_bScrollDone)
            gui->ShowDialogMessage();
    };
}
