// A single spoken line out of a conversation file: barks of conversations
// that have nothing to choose, and one-liners spoken by script.
#include "CQVSDialog.h"
#include "CQVSDialogServices.h"
#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CResGFF.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "WinRuntimeExtras.h"

namespace {

const uint64_t kDialogBarkNoObject = CGameObject::INVALID_OBJECT_ID;
const uint8_t kChatOneLiner = 8;

// A missing server, the invalid id, an unknown id and an object of another kind all come back as
// null, so callers need a single test.
CQVSObject* DialogBarkFind(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* object =
        server != nullptr && id != kDialogBarkNoObject ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

}  // namespace

void CQVSDialog::BarkOneLine(int e) {
    // An index outside the loaded entries is ignored, before the held fade or the end script is
    // touched.
    if (e < 0 || static_cast<size_t>(e) >= m_lEntries.size()) {
        return;
    }
    CQVSDialogEntry& entry = m_lEntries[static_cast<size_t>(e)];
    const CQVSDialogServices& s = g_cQVSDialogServices;
    const CQelString text = GetRezStringFromLocString(entry.m_sText, m_nGender);
    CResRef sound = entry.m_sSound;
    // This runs ahead of the empty-text return below, so a line with no text still brings on a
    // held fade-in.
    if (s.TakeHeldFadeIn != nullptr && s.TakeHeldFadeIn() && s.FadeIn != nullptr) {
        s.FadeIn();
    }
    // An entry without a sound of its own borrows the one stored with its talk table string.
    // 0xFFFFFFFF means the text has no such string.
    if (!sound.IsValid()) {
        STR_RES found;
        if (g_pTlkTable != nullptr && entry.m_sText.m_dwStrRef != 0xFFFFFFFF &&
            g_pTlkTable->Fetch(entry.m_sText.m_dwStrRef, found, m_nGender)) {
            sound = found.sSound;
        }
    } else if (entry.m_nSoundExists & CQVSDialogBase::SOUND_ALIEN) {
        CQelString variant;
        // The remainder plus one gives 1 to 3, so a sound "x" is played as "x1", "x2" or "x3".
        variant.Format("%d", rand_wincompatible() % 3 + 1);
        sound += variant;
    }
    // Without text nothing is barked, m_bEndedNormally stays as it was and the end script does not
    // run.
    if (TextEmpty(text)) {
        return;
    }
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSObject* owner = DialogBarkFind(m_oidOwner);
    CQVSObject* character = server != nullptr ? DialogBarkFind(server->GetPlayerCreatureId()) : nullptr;
    if (character != nullptr) {
        CQVSObject* speaker = nullptr;
        if (TextEmpty(entry.m_sSpeaker)) {
            speaker = owner;
        } else {
            speaker = DialogBarkFind(character->GetNearestObjectByName(entry.m_sSpeaker, 0.0f));
        }
        if (speaker != nullptr && s.BarkString != nullptr) {
            s.BarkString(DialogClientId(speaker->m_idSelf), text, sound);
        }
    }
    // The end script depends on the owner alone; it runs even when no speaker was found for the
    // bark.
    if (owner != nullptr) {
        m_bEndedNormally = 1;
        RunEndConversationScript(owner, 1);
    }
}

int CQVSDialog::GetStartEntryOneLiner(CQVSObject* owner, CQelLocString& text, CResRef& sound, CResRef& script) {
    for (const CQVSDialogLinkEntry& link : m_lStartingList) {
        // The index is checked before it is used, and entries with a named speaker are dropped
        // before CheckLink evaluates their conditions.
        if (link.m_nIndex >= m_lEntries.size() || !TextEmpty(m_lEntries[link.m_nIndex].m_sSpeaker)) {
            continue;
        }
        if (!CheckLink(owner, link)) {
            continue;
        }
        const CQVSDialogEntry& entry = m_lEntries[link.m_nIndex];
        // The count in the file is tested because RunDialogOneLiner loads without replies, which
        // leaves m_lReplies empty for each entry.
        if (entry.m_nRepliesInFile == 0) {
            text = entry.m_sText;
            sound = entry.m_sSound;
            script = entry.m_sScript;
            return 1;
        }
    }
    return 0;
}

int CQVSObject::RunDialogOneLiner(const CQelString& conversation, uint64_t target) {
    CResRef name = TextEmpty(conversation) ? GetDialogResref() : CResRef(conversation);
    if (!name.IsValid()) {
        return 0;
    }
    CResGFF gff(CQVSDialog::RESOURCE_TYPE_DLG, "DLG ", name);
    if (!gff.m_bLoaded) {
        return 0;
    }
    CQVSDialog dialog;
    CQelLocString text;
    CResRef sound;
    CResRef script;
    // LoadDialog also applies the file's top-level settings through the dialog services, even for
    // a one-liner.
    if (!dialog.LoadDialog(&gff, 0) || !dialog.GetStartEntryOneLiner(this, text, sound, script)) {
        return 0;
    }
    CQVSObject* listener = DialogBarkFind(target);
    const uint8_t gender = listener != nullptr ? static_cast<uint8_t>(listener->GetGender()) : 0;
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server != nullptr && server->m_pQVSMessage != nullptr) {
        server->m_pQVSMessage->SendServerToPlayerChatMultiLangMessage(
            kChatOneLiner, m_idSelf, text, target, gender, nullptr, 0, 0, sound, kDialogBarkNoObject, 0);
    }
    // The script runs whether or not a message could be sent.
    dialog.RunScript(this, script);
    return 1;
}
