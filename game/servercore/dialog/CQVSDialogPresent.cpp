// What the client's in-game GUI is handed for entries, reply sets, voice-overs
// and stunt models, and the presentation choices made before that.
#include <cstdlib>
#include <cstring>

#include "CQVSDialog.h"
#include "CQVSDialogServices.h"
#include "CQVSObject.h"
#include "CQelFile.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "QelNames.h"

namespace {

const uint64_t kDialogPresentNoObject = CGameObject::INVALID_OBJECT_ID;
const uint32_t kGraceMs = 1500;
// Bounds the folder loop in VoiceOverFound, which otherwise ends only when GetOverridePath returns
// null.
const int kMaxOverrideFolders = 32;
const char* const kErrorMixedReplies =
    "CONVERSATION ERROR: Last Conversation Node Contains Either an END NODE or CONTINUE NODE.  Please contact a "
    "Designer!";

CQVSObject* DialogPresentFind(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* object =
        server != nullptr && id != kDialogPresentNoObject ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// The object exists on the server and its client twin exists.
int Appeared(uint64_t id) {
    const CQVSDialogServices& s = g_cQVSDialogServices;
    // Without the client service, being known to the server is enough.
    return DialogPresentFind(id) != nullptr && (s.ClientObjectExists == nullptr || s.ClientObjectExists(id));
}

int SoundDisabled() {
    return g_cQVSDialogServices.IsSoundDisabled != nullptr && g_cQVSDialogServices.IsSoundDisabled();
}

int FileOpens(const CQelString& name) {
    // The name is tried under two resource types, and a successful open is the whole test; the
    // file is closed again at once.
    for (unsigned short type : {static_cast<unsigned short>(8), static_cast<unsigned short>(4)}) {
        CQelFile file(name, type, CQelString("rb"));
        if (file.FileOpened()) {
            file.Close();
            return 1;
        }
    }
    return 0;
}

// The animation participants of a node as client ids and animations.
struct Participants {
    // The vectors run in parallel: element i describes the same participant in each.
    // SendDialogReplyNode leaves serverIds empty, as it hides equipment while it resolves each
    // participant.
    std::vector<uint64_t> ids;
    std::vector<uint16_t> animations;
    std::vector<uint64_t> serverIds;
};

}  // namespace

CQelString CQVSDialog::GetRezStringFromLocString(CQelLocString& text, uint8_t gender) {
    CQelString out;
    // Language 0 is used when no client service is set.
    const int language =
        g_cQVSDialogServices.GetClientLanguage != nullptr ? g_cQVSDialogServices.GetClientLanguage() : 0;
    text.GetString(language, &out, gender);
    return out;
}

// Returns a server id, so callers convert it before handing it to the client. The owner must not
// be null, as "OWNER" and the name search both use it.
uint64_t CQVSDialog::ResolveParticipant(CQVSObject* owner, const CQelString& name, int& dependent) {
    dependent = 0;
    if (name == "PLAYER") {
        return m_lPlayers.empty() ? kDialogPresentNoObject : m_oidOtherParty;
    }
    if (name == "OWNER") {
        return owner->m_idSelf;
    }
    if (name == "NPC1" || name == "NPC2") {
        const CQVSDialogServices& s = g_cQVSDialogServices;
        return s.GetPartyCharacter != nullptr ? s.GetPartyCharacter(name == "NPC1" ? 1 : 2)
                                              : kDialogPresentNoObject;
    }
    const CQVSDialogServices& s = g_cQVSDialogServices;
    // Only participants found by name can be dependent, meaning that SendDialogEntryNode holds the
    // entry back for them. Without the list service, each of them is.
    dependent = !(s.IsOnDialogNonDependantList != nullptr && s.IsOnDialogNonDependantList(name));
    return owner->GetNearestObjectByName(name, 0.0f);
}

// Takes a server id. The functions it calls ignore the invalid id and repeats, so a creature that
// is both speaker and participant can be passed twice.
void CQVSDialog::HideFor(uint64_t serverId) {
    if (m_bUnequipItems) {
        UnequipItemsForDialog(serverId);
    }
    if (m_bUnequipHItem) {
        UnequipHItemForDialog(serverId);
    }
}

// Returns 1 in either case and tells the outcome through result: 10 means someone has not appeared
// and nothing was shown, 0 means the entry went to the handler. Until the waiting checks are
// passed, neither seed nor equipment is touched, so the call can be repeated for the same entry.
int CQVSDialog::SendDialogEntryNode(uint32_t player, uint64_t owner, uint64_t speaker, uint64_t listener,
                                    uint64_t otherParty, uint8_t gender, CQVSObject* ownerObj, CQVSDialogEntry& entry,
                                    uint32_t& result) {
    const CQVSDialogServices& s = g_cQVSDialogServices;
    Participants parts;
    std::vector<int> dependents;
    for (const CQVSDialogAnimation& animation : entry.m_lAnimations) {
        int dependent = 0;
        const uint64_t id = ResolveParticipant(ownerObj, animation.m_sParticipant, dependent);
        const int exists = DialogPresentFind(id) != nullptr;
        // A missing participant keeps its place, with the invalid id and animation 0, so the
        // arrays stay aligned.
        parts.serverIds.push_back(exists ? id : kDialogPresentNoObject);
        parts.ids.push_back(exists ? DialogClientId(id) : kDialogPresentNoObject);
        parts.animations.push_back(exists ? animation.m_nAnimation : 0);
        dependents.push_back(dependent ? (Appeared(id) ? 0 : 1) : 0);
    }
    // The main parties get no grace time: the entry is held back for as long as one of them is
    // missing. The invalid id means that nobody has that part and is skipped.
    for (uint64_t id : {listener, speaker, otherParty}) {
        if (id != kDialogPresentNoObject && !Appeared(id)) {
            result = 10;
            return 1;
        }
    }
    // The grace time for participants that have not appeared yet.
    CWorldTimer* timer =
        CServerQelAppInternal::s_pInternal != nullptr ? CServerQelAppInternal::s_pInternal->m_pWorldTimer : nullptr;
    uint32_t day = 0;
    uint32_t time = 0;
    if (timer != nullptr) {
        timer->GetWorldTime(&day, &time);
    }
    // Before the first grace period there is no earlier reading to compare with, so the elapsed
    // time is 0.
    const uint64_t elapsed =
        timer != nullptr && m_bGraceStarted ? timer->GetTotalMsDifference(day, time, m_nGraceCheckDay, m_nGraceCheckTime)
                                            : 0;
    // The reading is replaced on each pass, so the next call subtracts only the time since this
    // one.
    m_nGraceCheckDay = day;
    m_nGraceCheckTime = time;
    int expired = 0;
    if (m_nGraceLeft > 0) {
        // The comparison keeps the unsigned remainder from wrapping. With calls 600 ms apart, 1500
        // goes to 900, then 300, then 0, and expired is set in that last call only.
        m_nGraceLeft = elapsed >= m_nGraceLeft ? 0 : m_nGraceLeft - static_cast<uint32_t>(elapsed);
        expired = m_nGraceLeft == 0;
    }
    for (int missing : dependents) {
        // The first call that finds a dependent participant missing starts the grace time. In the
        // call where it runs out, the entry is shown without waiting further.
        if (missing && !expired) {
            if (m_nGraceLeft == 0) {
                m_nGraceLeft = kGraceMs;
                m_bGraceStarted = 1;
            }
            result = 10;
            return 1;
        }
    }
    // Angle 0 asks for one from the table. The seed moves on in both branches, so the sequence
    // depends on how many entries were shown and not on how many left the angle open. The first
    // entry gets 2 whatever was picked. The choice is stored in the loaded entry, not just in what
    // is sent.
    if (entry.m_cCamera.m_nCameraAngle == 0) {
        const int pick = m_cCameraSeed.Next(s_aCameraAngles);
        entry.m_cCamera.m_nCameraAngle = m_bFirstEntry ? 2 : static_cast<uint32_t>(pick);
    } else {
        m_cCameraSeed.Next(s_aCameraAngles);
    }
    m_bFirstEntry = 0;
    entry.m_cCamera.m_nAlienVariant = m_cVoiceSeed.Next(s_aVoiceVariants);

    CQVSDialogEntryShow show{};
    show.text = GetRezStringFromLocString(entry.m_sText, gender);
    // HideFor needs server ids, so it is given these and parts.serverIds, not the client ids that
    // go into show.
    for (uint64_t id : {speaker, listener, otherParty}) {
        HideFor(id);
    }
    for (uint64_t id : parts.serverIds) {
        HideFor(id);
    }
    int always = entry.m_bAlwaysShowText;
    // The text cannot be left out when the voice is alien, absent or switched off.
    if ((entry.m_nSoundExists & CQVSDialogBase::SOUND_ALIEN) || !(entry.m_nSoundExists & CQVSDialogBase::SOUND_EXISTS) ||
        SoundDisabled()) {
        always = 1;
    }
    const CQVSDialogCamera& camera = entry.m_cCamera;
    show.player = player;
    show.owner = DialogClientId(owner);
    show.speaker = DialogClientId(speaker);
    show.listener = DialogClientId(listener);
    show.otherParty = DialogClientId(otherParty);
    show.gender = gender;
    show.animationCount = static_cast<int>(parts.ids.size());
    // These pointers refer to vectors local to this call, so the handler must copy whatever it
    // wants to keep.
    show.participants = parts.ids.data();
    show.animations = parts.animations.data();
    show.cameraAngle = camera.m_nCameraAngle;
    show.cameraId = camera.m_nCameraId;
    show.camHeightOffset = camera.m_fCamHeightOffset;
    show.tarHeightOffset = camera.m_fTarHeightOffset;
    show.waitFlags = entry.m_nWaitFlags;
    show.cameraAnimation = camera.m_nCameraAnimation;
    show.fieldOfView = camera.m_fCamFieldOfView;
    show.videoEffect = camera.m_nCamVidEffect;
    show.fadeType = entry.m_nFadeType;
    show.fadeColor = entry.m_vFadeColor;
    show.fadeDelay = entry.m_fFadeDelay;
    show.fadeLength = entry.m_fFadeLength;
    show.alwaysShowText = always;
    if (s.HandleDialogEntry) {
        s.HandleDialogEntry(show);
    }
    result = 0;
    return 1;
}

// Expects active plus inactive elements at replies. It fills one array per property, all indexed
// like replies, and returns 0 without showing anything if the set is inconsistent.
int CQVSDialog::SendDialogReplyNode(uint32_t player, uint64_t otherParty, uint8_t gender, CQVSDialogReply* replies,
                                    uint32_t active, uint32_t inactive, uint32_t entry, int endedNormally) {
    const CQVSDialogServices& s = g_cQVSDialogServices;
    const uint32_t count = active + inactive;
    std::vector<CQelString> texts(count);
    int empty = 0;
    for (uint32_t i = 0; i < count; ++i) {
        texts[i] = GetRezStringFromLocString(replies[i].m_sText, gender);
        empty += TextEmpty(texts[i]) ? 1 : 0;
    }
    // Either all texts are empty or none is. One empty text among three is an error, while three
    // empty ones pass, as does a set of no replies.
    if (empty != 0 && empty != static_cast<int>(count)) {
        if (s.SetDialogError) {
            s.SetDialogError(CQelString(kErrorMixedReplies));
        }
        return 0;
    }
    // One pick serves the whole set, and it is made after the error return so that a rejected set
    // does not advance the seed.
    const int pick = m_cCameraSeed.Next(s_aCameraAngles);
    CQVSObject* owner = DialogPresentFind(m_oidOwner);
    std::vector<int32_t> links(count);
    std::vector<uint64_t> listeners(count);
    std::vector<uint32_t> angles(count), waits(count);
    std::vector<int32_t> cameraIds(count), effects(count);
    std::vector<float> camHeights(count), tarHeights(count), fovs(count), fadeDelays(count), fadeLengths(count);
    std::vector<uint16_t> cameraAnimations(count);
    std::vector<uint8_t> fadeTypes(count);
    std::vector<Vector> fadeColors(count);
    std::vector<Participants> parts(count);
    std::vector<int> animationCounts(count);
    std::vector<const uint64_t*> participantArrays(count);
    std::vector<const uint16_t*> animationArrays(count);
    for (uint32_t i = 0; i < count; ++i) {
        const CQVSDialogReply& reply = replies[i];
        const CQVSDialogCamera& camera = reply.m_cCamera;
        links[i] = reply.m_nLinkIndex;
        uint64_t listener = kDialogPresentNoObject;
        // No listener and "PLAYER" are treated alike: the client gets the invalid id and not the
        // player's creature.
        if (TextEmpty(camera.m_sListener) || TextSameNoCase(camera.m_sListener, CQelString("PLAYER"))) {
            listener = kDialogPresentNoObject;
        } else if (TextSameNoCase(camera.m_sListener, CQelString("OWNER"))) {
            listener = m_oidOwner;
        } else if (owner != nullptr) {
            CQVSObject* object = GetSpeaker(owner, camera.m_sListener);
            listener = object != nullptr ? object->m_idSelf : kDialogPresentNoObject;
        }
        listeners[i] = DialogClientId(listener);
        HideFor(listener);
        for (const CQVSDialogAnimation& animation : reply.m_lAnimations) {
            int dependent = 0;
            // Without an owner no participant can be resolved, as ResolveParticipant would
            // dereference it. The dependent result is not used: replies do not wait for anyone to
            // appear.
            const uint64_t id = owner != nullptr
                                    ? ResolveParticipant(owner, animation.m_sParticipant, dependent)
                                    : kDialogPresentNoObject;
            const int exists = DialogPresentFind(id) != nullptr;
            parts[i].ids.push_back(exists ? DialogClientId(id) : kDialogPresentNoObject);
            parts[i].animations.push_back(exists ? animation.m_nAnimation : 0);
            if (exists) {
                HideFor(id);
            }
        }
        animationCounts[i] = static_cast<int>(parts[i].ids.size());
        // Taken only after the last push_back for this reply, since growing the vector would move
        // its storage. The outer vector has its final size already.
        participantArrays[i] = parts[i].ids.data();
        animationArrays[i] = parts[i].animations.data();
        // An angle from the file wins, then 2 for the first set, then the shared pick. Unlike with
        // entries, the choice is not stored in the reply.
        angles[i] = camera.m_nCameraAngle != 0 ? camera.m_nCameraAngle
                                                : (m_bFirstReplySet ? 2u : static_cast<uint32_t>(pick));
        cameraIds[i] = camera.m_nCameraId;
        camHeights[i] = camera.m_fCamHeightOffset;
        tarHeights[i] = camera.m_fTarHeightOffset;
        waits[i] = reply.m_nWaitFlags;
        cameraAnimations[i] = camera.m_nCameraAnimation;
        fovs[i] = camera.m_fCamFieldOfView;
        effects[i] = camera.m_nCamVidEffect;
        fadeTypes[i] = reply.m_nFadeType;
        fadeColors[i] = reply.m_vFadeColor;
        fadeDelays[i] = reply.m_fFadeDelay;
        fadeLengths[i] = reply.m_fFadeLength;
    }
    // Cleared after the loop, so that all replies of the first set see it.
    m_bFirstReplySet = 0;
    CQVSDialogReplyShow show{};
    show.player = player;
    show.otherParty = DialogClientId(otherParty);
    show.gender = gender;
    show.count = static_cast<int>(count);
    // As with entries, the pointers are valid only during the handler call, because the vectors
    // end with this function.
    show.texts = texts.data();
    show.linkIndices = links.data();
    show.listeners = listeners.data();
    show.cameraAngles = angles.data();
    show.cameraIds = cameraIds.data();
    show.camHeightOffsets = camHeights.data();
    show.tarHeightOffsets = tarHeights.data();
    show.waitFlags = waits.data();
    show.cameraAnimations = cameraAnimations.data();
    show.fieldsOfView = fovs.data();
    show.videoEffects = effects.data();
    show.fadeTypes = fadeTypes.data();
    show.fadeColors = fadeColors.data();
    show.fadeDelays = fadeDelays.data();
    show.fadeLengths = fadeLengths.data();
    show.active = active;
    show.inactive = inactive;
    show.entry = entry;
    show.animationCounts = animationCounts.data();
    show.participants = participantArrays.data();
    show.animations = animationArrays.data();
    show.endedNormally = endedNormally;
    if (s.HandleDialogReplies) {
        s.HandleDialogReplies(show);
    }
    return 1;
}

std::vector<CQelString> CQVSDialog::VoiceOverCandidates(const CQelString& sound,
                                                        const std::vector<CQelString>& overrideFolders) {
    std::vector<CQelString> out;
    const CQelString s = sound.LowerCase();
    // The name becomes part of file paths: only plain resource names.
    if (!QelIsResourceName(s)) {
        return out;
    }
    const int length = static_cast<int>(std::strlen(s.CStr()));
    const CQelString p = s.Left(3);
    // The middle folder is the name without its first three and last three characters:
    // "gblguard0042" gives "gbl" and "guard0", so the file is looked for as
    // gbl\guard0\gblguard0042. Names of six characters or fewer leave it empty.
    const CQelString m = length > 6 ? s.SubString(3, length - 6) : CQelString("");
    CQelString direct;
    // Prefixes that start with a number above 0 qualify through atoi, such as "012" with 12. "000"
    // yields 0 and so has to be named separately.
    if (TextSameNoCase(p, CQelString("gbl")) || TextSameNoCase(p, CQelString("avo")) ||
        TextSameNoCase(p, CQelString("000")) || std::atoi(p.CStr()) > 0) {
        for (const CQelString& folder : overrideFolders) {
            CQelString candidate;
            candidate.Format("%s\\streamvoice\\%s\\%s\\%s", folder.CStr(), p.CStr(), m.CStr(), s.CStr());
            out.push_back(candidate);
        }
        direct.Format("HD0:STREAMVOICE\\%s\\%s\\%s", p.CStr(), m.CStr(), s.CStr());
    } else {
        // Other names sit directly in the voice folder and get no override candidates.
        direct.Format("HD0:STREAMVOICE\\%s", s.CStr());
    }
    out.push_back(direct);
    return out;
}

int CQVSDialog::VoiceOverFound(const CQVSDialogBase& node) {
    const CQVSDialogServices& s = g_cQVSDialogServices;
    const int moduleSounds = s.GetModuleResourceLoaded != nullptr && s.GetModuleResourceLoaded(8);
    // With module sounds loaded no file is probed; the node's own flag decides, and the text is
    // not forced in this case.
    if (moduleSounds) {
        return !SoundDisabled() && (node.m_nSoundExists & CQVSDialogBase::SOUND_EXISTS) != 0;
    }
    int found = 0;
    if (!SoundDisabled()) {
        std::vector<CQelString> folders;
        for (int k = 0; k < kMaxOverrideFolders && s.GetOverridePath != nullptr; ++k) {
            const char* folder = s.GetOverridePath(k);
            if (folder == nullptr) {
                break;
            }
            folders.emplace_back(folder);
        }
        // The candidates come with the override folders ahead of the direct path, and the first
        // one that opens ends the search.
        for (const CQelString& candidate : VoiceOverCandidates(CQelString(node.m_sSound.GetResRefStr()), folders)) {
            if (FileOpens(candidate)) {
                found = 1;
                break;
            }
        }
    }
    // The player would get neither voice nor text: no file was found, subtitles are off and the
    // node does not force its text. In a camera dialog the text is then switched on.
    if (!found && !(s.GetSubtitles != nullptr && s.GetSubtitles()) && !node.m_bAlwaysShowText &&
        s.IsCameraDialog != nullptr && s.IsCameraDialog() && s.ForceDialogText != nullptr) {
        s.ForceDialogText();
    }
    return found;
}

// Records who was changed as client ids, so that ReEquipItemsForDialog restores exactly those. The
// second argument of ShowEquipment selects items (0) or the head item (1), the third hides (0) or
// shows (1).
void CQVSDialog::UnequipItemsForDialog(uint64_t id) {
    const uint64_t client = DialogClientId(id);
    if (id == kDialogPresentNoObject || g_cQVSDialogServices.ShowEquipment == nullptr) {
        return;
    }
    // A creature already on the list is left alone, so it is hidden and later restored once.
    for (uint64_t recorded : m_lUnequipped) {
        if (recorded == client) {
            return;
        }
    }
    // Only a successful change is recorded; after a failed one the next node tries again.
    if (g_cQVSDialogServices.ShowEquipment(client, 0, 0)) {
        m_lUnequipped.push_back(client);
    }
}

void CQVSDialog::UnequipHItemForDialog(uint64_t id) {
    const uint64_t client = DialogClientId(id);
    if (id == kDialogPresentNoObject || g_cQVSDialogServices.ShowEquipment == nullptr) {
        return;
    }
    // The head item has its own list, because a conversation can ask for either kind of hiding
    // without the other.
    for (uint64_t recorded : m_lUnequippedHead) {
        if (recorded == client) {
            return;
        }
    }
    if (g_cQVSDialogServices.ShowEquipment(client, 1, 0)) {
        m_lUnequippedHead.push_back(client);
    }
}

void CQVSDialog::ReEquipItemsForDialog() {
    for (uint64_t client : m_lUnequipped) {
        if (g_cQVSDialogServices.ShowEquipment) {
            g_cQVSDialogServices.ShowEquipment(client, 0, 1);
        }
    }
    // The list is emptied even without a service, so a second call restores nothing twice.
    m_lUnequipped.clear();
}

void CQVSDialog::ReEquipHItemForDialog() {
    for (uint64_t client : m_lUnequippedHead) {
        if (g_cQVSDialogServices.ShowEquipment) {
            g_cQVSDialogServices.ShowEquipment(client, 1, 1);
        }
    }
    m_lUnequippedHead.clear();
}

// Resolves each stunt's participant and hands all of them to the client in one call, with the
// camera model and the ambient track.
void CQVSDialog::SendDialogModels(CQVSObject* owner, uint32_t player) {
    std::vector<uint64_t> ids;
    std::vector<CResRef> models;
    for (const CQVSDialogStunt& stunt : m_lStunts) {
        uint64_t id = kDialogPresentNoObject;
        if (stunt.m_sParticipant == "PLAYER") {
            // An empty name means the owner here, unlike in ResolveParticipant, where it would go
            // to the name search.
            id = m_lPlayers.empty() ? kDialogPresentNoObject : m_oidOtherParty;
        } else if (stunt.m_sParticipant == "OWNER" || TextEmpty(stunt.m_sParticipant)) {
            id = owner != nullptr ? owner->m_idSelf : kDialogPresentNoObject;
        } else if (owner != nullptr) {
            id = owner->GetNearestObjectByName(stunt.m_sParticipant, 0.0f);
        }
        // An unresolved participant still takes its place, so ids and models stay paired and
        // positions match m_lStunts, which GetDialogModel indexes.
        ids.push_back(DialogClientId(id));
        models.push_back(stunt.m_sStuntModel);
    }
    const CQVSDialogServices& s = g_cQVSDialogServices;
    // The models count as sent only if the handler exists and reports success.
    if (s.HandleDialogModels != nullptr &&
        s.HandleDialogModels(player, static_cast<int>(ids.size()), ids.data(), models.data(), m_sCameraModel,
                             m_sAmbientTrack) &&
        s.SetDialogModelsSent != nullptr) {
        s.SetDialogModelsSent(1);
    }
}

// Resolves the participant anew on each call, by the same rules as SendDialogModels, and returns a
// client id. A bad index or a missing owner gives the invalid id.
uint64_t CQVSDialog::GetDialogModel(int index, int& notDependent) {
    notDependent = 0;
    CQVSObject* owner = DialogPresentFind(m_oidOwner);
    if (index < 0 || static_cast<size_t>(index) >= m_lStunts.size() || owner == nullptr) {
        return kDialogPresentNoObject;
    }
    const CQelString& name = m_lStunts[static_cast<size_t>(index)].m_sParticipant;
    uint64_t id = kDialogPresentNoObject;
    if (name == "PLAYER") {
        id = m_lPlayers.empty() ? kDialogPresentNoObject : m_oidOtherParty;
    } else if (name == "OWNER" || TextEmpty(name)) {
        id = owner->m_idSelf;
    } else {
        id = owner->GetNearestObjectByName(name, 0.0f);
        const CQVSDialogServices& s = g_cQVSDialogServices;
        // The opposite sense of the flag in ResolveParticipant: it is set only when the service
        // lists the name, and stays 0 for the player and the owner.
        notDependent = s.IsOnDialogNonDependantList != nullptr && s.IsOnDialogNonDependantList(name);
    }
    return DialogClientId(id);
}
