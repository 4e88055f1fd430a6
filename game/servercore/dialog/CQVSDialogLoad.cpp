// Reading a conversation file ("DLG ") into its entries, replies and links.
#include <memory>

#include "C2DA.h"
#include "CQVSDialog.h"
#include "CQVSDialogServices.h"
#include "CQVSObject.h"
#include "CQVPartyTable.h"
#include "CResGFF.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "QelNames.h"

namespace {

// A node whose Delay holds this value takes the file's DelayEntry instead.
const uint32_t kDefaultDelay = 0xFFFFFFFF;

// The alien voice-over of a node: the cell of the emotion's label in the
// alien race's row of "AlienVO"; empty when the tables give none.
CResRef AlienSound(int32_t race, int32_t emotion) {
    C2DA emotions{CResRef("emotion"), 1};
    C2DA alien{CResRef("alienvo"), 1};
    CQelString label;
    CQelString sound;
    // The label read from the first table serves as the column name in the second, so the emotion
    // lookup has to succeed first.
    if (!emotions.Load2DArray() || !emotions.GetCQelStringEntry(emotion, CQelString("LABEL"), &label) ||
        !alien.Load2DArray() || !alien.GetCQelStringEntry(race, label, &sound)) {
        return CResRef();
    }
    // A cell that is not a plain resource name counts as no sound, and LoadDialogBase then falls
    // back to VO_ResRef.
    return QelIsResourceName(sound.LowerCase()) ? CResRef(sound) : CResRef();
}

}  // namespace

// Returns the value at the current position and then moves, so the table needs 19 elements, 0 to
// 18. Running off one end lands exactly on the other end and the excess is dropped: from 17 with
// step 4 forward, 21 becomes 0, and from 2 with step 3 backward, -1 becomes 18.
int CQVSDialogSeed::Next(const uint8_t* table) {
    const int value = table[m_nIndex];
    m_nIndex += m_nDirection == 1 ? m_nStep : -m_nStep;
    if (m_nIndex > 18) {
        m_nIndex = 0;
    } else if (m_nIndex < 0) {
        m_nIndex = 18;
    }
    return value;
}

// The sequence depends on the file name alone, so a conversation gets the same one each time it is
// loaded. Character i adds c * (10^i + 1). For "ab" that is 97 * 2 + 98 * 11 = 1272, giving index
// 1272 % 19 = 18, step 1272 % 5 + 1 = 3 and direction 0, so Next walks 18, 15, 12 and on downward.
CQVSDialogSeed CQVSDialog::ComputeSeed(const CResRef& name) {
    char text[CResRef::kLength + 1];
    name.CopyToString(text);
    uint32_t sum = 0;
    for (int i = 0; i < CResRef::kLength && text[i] != 0; ++i) {
        // The sign extension matters for bytes above 127: they enter the sum as negative values,
        // wrapped to 32 bits.
        const int32_t c = static_cast<int8_t>(text[i]);
        // 10^9 is the largest power of ten that fits an int32_t, so from the eleventh character on
        // this constant replaces it. Multiplied modulo 2^32 it leaves 2^31 for an odd character
        // and 0 for an even one.
        int32_t power = static_cast<int32_t>(0x80000000u);
        if (i < 10) {
            power = 1;
            for (int k = 0; k < i; ++k) {
                power *= 10;
            }
        }
        // The arithmetic is unsigned so that long names wrap in a defined way; a signed sum could
        // overflow.
        sum += static_cast<uint32_t>(c) + static_cast<uint32_t>(c) * static_cast<uint32_t>(power);
    }
    CQVSDialogSeed seed;
    seed.m_nIndex = static_cast<int32_t>(sum % 19);
    seed.m_nStep = static_cast<int32_t>(sum % 5 + 1);
    seed.m_nDirection = static_cast<int32_t>(sum & 1);
    return seed;
}

namespace {
CResRef GffName(CResGFF* gff) {
    CResRef name;
    unsigned short type = 0;
    // LoadDialog seeds before it checks its own pointer, so null has to be handled here. A default
    // name is then used for the seed.
    if (gff == nullptr || !gff->GetResRef(name, type)) {
        return CResRef();
    }
    return name;
}
}  // namespace

void CQVSDialog::InitializePsuedoRandomCameraAngles(CResGFF* gff) {
    // Both seeds start out equal for a file. They drift apart because SendDialogReplyNode advances
    // the camera seed only.
    m_cCameraSeed = ComputeSeed(GffName(gff));
}

void CQVSDialog::InitializePseudoRandomAlienVOVariation(CResGFF* gff) {
    m_cVoiceSeed = ComputeSeed(GffName(gff));
}

// Drops whatever was read so far, so a failed load leaves no half-filled conversation, and returns
// the 0 that LoadDialog passes on.
int CQVSDialog::Fail() {
    Cleanup();
    return 0;
}

// Only the two delay fields report through found; the results in any are ignored, which makes the
// other fields optional. The services are called along the way, so their settings are already
// applied even if this returns 0 and the load fails.
int CQVSDialog::ReadTopLevel(CResGFF* gff, CResStruct& top, unsigned& defaultDelay, int& found) {
    int any = 0;
    m_sCameraModel = gff->ReadFieldCResRef(&top, "CameraModel", any, CResRef());
    defaultDelay = gff->ReadFieldDWORD(&top, "DelayEntry", found, 0);
    // The value is dropped and only found matters. LoadDialog uses DelayEntry as the default delay
    // for replies too.
    gff->ReadFieldDWORD(&top, "DelayReply", found, 0);
    m_sEndConversation = gff->ReadFieldCResRef(&top, "EndConversation", any, CResRef());
    m_sEndConverAbort = gff->ReadFieldCResRef(&top, "EndConverAbort", any, CResRef());
    // A file without this field is skippable.
    m_bSkippable = gff->ReadFieldBYTE(&top, "Skippable", any, 1);
    const int32_t type = gff->ReadFieldINT(&top, "ConversationType", any, 0);
    const uint8_t computerType = gff->ReadFieldBYTE(&top, "ComputerType", any, 0);
    const CQVSDialogServices& s = g_cQVSDialogServices;
    if (type == 1) {
        m_bComputer = 1;
        if (s.SetConversationType) {
            s.SetConversationType(1, computerType);
        }
    } else {
        if (s.SetConversationType) {
            s.SetConversationType(0, 0);
        }
        m_bType2 = type == 2;
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        // Conversations other than type 1 bring the party out of stealth, unless the keep-stealth
        // service says otherwise.
        if (!(s.GetKeepStealth && s.GetKeepStealth()) && server != nullptr && server->m_pFacade != nullptr &&
            server->m_pFacade->GetPartyTable() != nullptr) {
            server->m_pFacade->GetPartyTable()->UnstealthParty(1);
        }
    }
    m_sAmbientTrack = gff->ReadFieldCResRef(&top, "AmbientTrack", any, CResRef());
    m_bUnequipItems = gff->ReadFieldBYTE(&top, "UnequipItems", any, 0);
    m_bUnequipHItem = gff->ReadFieldBYTE(&top, "UnequipHItem", any, 0);
    const uint8_t animatedCut = gff->ReadFieldBYTE(&top, "AnimatedCut", any, 0);
    const uint8_t oldHitCheck = gff->ReadFieldBYTE(&top, "OldHitCheck", any, 0);
    if (s.SetAnimatedCut) {
        s.SetAnimatedCut(animatedCut);
    }
    if (s.SetOldHitCheck) {
        s.SetOldHitCheck(oldHitCheck);
    }
    // The state is only switched on here; a file without AnimatedCut does not switch it off.
    if (animatedCut != 0 && s.SetGlobalUnpauseableState) {
        s.SetGlobalUnpauseableState(1);
    }
    m_nAlienRaceOwner = gff->ReadFieldINT(&top, "AlienRaceOwner", any, 0);
    return found;
}

// Shared by entries and replies. Only the text and the animation fields report through found; the
// others fall back to defaults. Once the fields are read, the sound is settled first, because the
// delay rules below depend on whether the node has one. ReadTopLevel must have run before, since
// m_nAlienRaceOwner and defaultDelay come from it.
int CQVSDialog::LoadDialogBase(CQVSDialogBase& node, CResGFF* gff, CResStruct& st, unsigned& defaultDelay,
                               int& found) {
    int any = 0;
    node.m_sText = gff->ReadFieldCQelLocString(&st, "Text", found, CQelLocString());
    node.m_sScript = gff->ReadFieldCResRef(&st, "Script", any, CResRef());
    static const char* const kParams[5] = {"ActionParam1", "ActionParam2", "ActionParam3", "ActionParam4",
                                           "ActionParam5"};
    static const char* const kParamsB[5] = {"ActionParam1b", "ActionParam2b", "ActionParam3b", "ActionParam4b",
                                            "ActionParam5b"};
    for (int i = 0; i < 5; ++i) {
        node.m_nActionParams[i] = gff->ReadFieldINT(&st, kParams[i], any, 0);
    }
    node.m_sScript2 = gff->ReadFieldCResRef(&st, "Script2", any, CResRef());
    for (int i = 0; i < 5; ++i) {
        node.m_nActionParams2[i] = gff->ReadFieldINT(&st, kParamsB[i], any, 0);
    }
    node.m_sActionParamStrA = gff->ReadFieldCQelString(&st, "ActionParamStrA", any, CQelString(""));
    node.m_sActionParamStrB = gff->ReadFieldCQelString(&st, "ActionParamStrB", any, CQelString(""));
    node.m_bNodeUnskippable = gff->ReadFieldINT(&st, "NodeUnskippable", any, 0);
    node.m_sSpeaker = gff->ReadFieldCQelString(&st, "Speaker", any, CQelString(""));
    node.m_nWaitFlags = gff->ReadFieldDWORD(&st, "WaitFlags", any, 0);
    node.m_sQuest = gff->ReadFieldCQelString(&st, "Quest", any, CQelString(""));
    node.m_nQuestEntry = gff->ReadFieldDWORD(&st, "QuestEntry", any, 0);
    node.m_nPlotIndex = gff->ReadFieldINT(&st, "PlotIndex", any, 0);
    node.m_fPlotXPPercentage = gff->ReadFieldFLOAT(&st, "PlotXPPercentage", any, 0.0f);
    node.m_nDelay = gff->ReadFieldDWORD(&st, "Delay", any, 0);
    int fadeFound = 0;
    node.m_nFadeType = gff->ReadFieldBYTE(&st, "FadeType", fadeFound, 0);
    node.m_vFadeColor = gff->ReadFieldVector(&st, "FadeColor", any, Vector(0.0f, 0.0f, 0.0f));
    node.m_fFadeDelay = gff->ReadFieldFLOAT(&st, "FadeDelay", any, 0.0f);
    node.m_fFadeLength = gff->ReadFieldFLOAT(&st, "FadeLength", any, 0.0f);
    const CResRef voiceOver = gff->ReadFieldCResRef(&st, "VO_ResRef", any, CResRef());
    node.m_nSoundExists = gff->ReadFieldBYTE(&st, "SoundExists", any, 0x80);
    node.m_nAlienRaceNode = gff->ReadFieldINT(&st, "AlienRaceNode", any, 0);
    node.m_nEmotion = gff->ReadFieldINT(&st, "Emotion", any, 0);
    node.m_nFacialAnim = gff->ReadFieldINT(&st, "FacialAnim", any, 0);
    node.m_lAnimations.clear();
    CResList list;
    // A node without the list simply has no animations, but an element that cannot be read fails
    // the node.
    if (gff->GetList(&list, &st, "AnimList")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff->GetListElement(&element, &list, i)) {
                found = 0;
                return 0;
            }
            CQVSDialogAnimation animation;
            animation.m_sParticipant = gff->ReadFieldCQelString(&element, "Participant", found, CQelString(""));
            animation.m_nAnimation = gff->ReadFieldWORD(&element, "Animation", found, 0);
            node.m_lAnimations.push_back(animation);
        }
    }

    node.m_sSound = CResRef();
    // The owner's race stands in only for a node without a named speaker. With AlienRaceOwner 5
    // and AlienRaceNode 0, an unnamed speaker gets race 5, while a named one stays at 0 and gets
    // no alien sound.
    const int32_t race =
        TextEmpty(node.m_sSpeaker) ? (node.m_nAlienRaceNode >= 1 ? node.m_nAlienRaceNode : m_nAlienRaceOwner)
                                  : node.m_nAlienRaceNode;
    if (race >= 1) {
        node.m_sSound = AlienSound(race, node.m_nEmotion);
        if (node.m_sSound.IsValid()) {
            // SOUND_ALIEN is what later makes BarkOneLine append a variant digit and
            // SendDialogEntryNode show the text regardless.
            node.m_nSoundExists |= CQVSDialogBase::SOUND_EXISTS | CQVSDialogBase::SOUND_ALIEN;
        }
    }
    // An alien sound wins over VO_ResRef and always brings the text with it. With neither sound
    // the text is forced as well, and the sound flags are cleared whatever SoundExists said.
    if (node.m_sSound.IsValid()) {
        node.m_bAlwaysShowText = 1;
    } else {
        node.m_sSound = voiceOver;
        if (!node.m_sSound.IsValid()) {
            node.m_bAlwaysShowText = 1;
            node.m_nSoundExists = 0;
        }
    }
    // An explicit delay adds WAIT_DELAY to the file's flags. This includes a missing field, which
    // reads as 0 and not as kDefaultDelay.
    if (node.m_nDelay != kDefaultDelay) {
        // With the default delay, a voiced node waits for its sound unless the file gave it other
        // wait flags.
        node.m_nWaitFlags |= CQVSDialogBase::WAIT_DELAY;
    } else if (node.m_sSound.IsValid()) {
        node.m_nDelay = defaultDelay;
        if (node.m_nWaitFlags == 0) {
            node.m_nWaitFlags = CQVSDialogBase::WAIT_SOUND;
        }
    } else if (node.m_nWaitFlags != 0) {
        node.m_nDelay = defaultDelay;
        node.m_nDelaySource = 0;
    }
    // Types 1 and 2 keep their colour and delay but lose their length. Type 0 clears all the fade
    // values, and other types keep what the file says.
    if (node.m_nFadeType == 1 || node.m_nFadeType == 2) {
        node.m_fFadeLength = 0.0f;
    } else if (node.m_nFadeType == 0 || !fadeFound) {
        node.m_nFadeType = 0;
        node.m_vFadeColor = Vector(0.0f, 0.0f, 0.0f);
        node.m_fFadeDelay = 0.0f;
        node.m_fFadeLength = 0.0f;
    }
    return found;
}

// All camera fields are optional, so found passes through unchanged and still carries the result
// of the LoadDialogBase call before it.
int CQVSDialog::LoadDialogCamera(CQVSDialogCamera& camera, CResGFF* gff, CResStruct& st, int& found) {
    int any = 0;
    camera.m_sListener = gff->ReadFieldCQelString(&st, "Listener", any, CQelString(""));
    camera.m_nCameraAngle = gff->ReadFieldDWORD(&st, "CameraAngle", any, 0);
    camera.m_nCameraId = gff->ReadFieldINT(&st, "CameraID", any, 0);
    camera.m_fCamHeightOffset = gff->ReadFieldFLOAT(&st, "CamHeightOffset", any, 0.0f);
    camera.m_fTarHeightOffset = gff->ReadFieldFLOAT(&st, "TarHeightOffset", any, 0.0f);
    camera.m_nCameraAnimation = gff->ReadFieldWORD(&st, "CameraAnimation", any, 0);
    camera.m_nCamVidEffect = gff->ReadFieldINT(&st, "CamVidEffect", any, -1);
    int fovFound = 0;
    camera.m_fCamFieldOfView = gff->ReadFieldFLOAT(&st, "CamFieldOfView", fovFound, -1.0f);
    // -1 stands for no field of view of its own. Written as a negated comparison, the test also
    // catches NaN.
    if (!fovFound || !(camera.m_fCamFieldOfView > 0.0f)) {
        camera.m_fCamFieldOfView = -1.0f;
    }
    // The camera id counts only with angle 6. Elsewhere it becomes -1, because a missing field
    // reads as 0, which could pass for an id.
    if (camera.m_nCameraAngle != 6) {
        camera.m_nCameraId = -1;
    }
    return found;
}

// Index is the only field that can fail a link; conditions and their parameters default to empty
// or 0.
int CQVSDialog::LoadDialogLinkedNode(CQVSDialogLinkEntry& link, CResGFF* gff, CResStruct& st, int& found,
                                     unsigned targetCount) {
    int any = 0;
    static const char* const kParams[5] = {"Param1", "Param2", "Param3", "Param4", "Param5"};
    static const char* const kParamsB[5] = {"Param1b", "Param2b", "Param3b", "Param4b", "Param5b"};
    link.m_sActive = gff->ReadFieldCResRef(&st, "Active", any, CResRef());
    for (int i = 0; i < 5; ++i) {
        link.m_nParams[i] = gff->ReadFieldINT(&st, kParams[i], any, 0);
    }
    link.m_sActive2 = gff->ReadFieldCResRef(&st, "Active2", any, CResRef());
    for (int i = 0; i < 5; ++i) {
        link.m_nParams2[i] = gff->ReadFieldINT(&st, kParamsB[i], any, 0);
    }
    link.m_bNot = gff->ReadFieldBYTE(&st, "Not", any, 0);
    link.m_bNot2 = gff->ReadFieldBYTE(&st, "Not2", any, 0);
    link.m_nLogic = gff->ReadFieldINT(&st, "Logic", any, 0);
    link.m_sParamStrA = gff->ReadFieldCQelString(&st, "ParamStrA", any, CQelString(""));
    link.m_sParamStrB = gff->ReadFieldCQelString(&st, "ParamStrB", any, CQelString(""));
    link.m_nIndex = gff->ReadFieldDWORD(&st, "Index", found, 0);
    // targetCount is the size of the list the link points into, so with 10 targets only 0 to 9
    // pass. With no targets at all, every link fails.
    if (link.m_nIndex >= targetCount) {
        found = 0;
    }
    return found;
}

int CQVSDialog::ReadLinks(std::vector<CQVSDialogLinkEntry>& links, CResGFF* gff, CResList& list,
                          unsigned target, int& found) {
    const uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // A bad link is noticed at the start of the next round, and a bad last one through the
        // return value. The bad link stays in the vector, so callers have to discard the load, as
        // LoadDialog does with Fail.
        if (!found || !gff->GetListElement(&element, &list, i)) {
            return 0;
        }
        links.emplace_back();
        LoadDialogLinkedNode(links.back(), gff, element, found, target);
    }
    return found;
}

int CQVSDialog::ReadStunts(CResGFF* gff, CResStruct& top, int& found) {
    CResList list;
    if (!gff->GetList(&list, &top, "StuntList")) {
        // The list is optional, so its absence leaves the result as it was.
        return found;
    }
    const uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            return 0;
        }
        CQVSDialogStunt stunt;
        stunt.m_sParticipant = gff->ReadFieldCQelString(&element, "Participant", found, CQelString(""));
        stunt.m_sStuntModel = gff->ReadFieldCResRef(&element, "StuntModel", found, CResRef());
        m_lStunts.push_back(stunt);
    }
    return found;
}

// Reads the top level, the entries with their links, the replies, the starting links and the
// stunts, in that order. Any failure after the top-level struct was obtained goes through Fail.
// With replies at 0, the reply nodes and the links to them are skipped, which is enough for
// picking a one-liner.
int CQVSDialog::LoadDialog(CResGFF* gff, int replies) {
    InitializePsuedoRandomCameraAngles(gff);
    InitializePseudoRandomAlienVOVariation(gff);
    m_bFirstEntry = 1;
    m_bFirstReplySet = 1;
    // Cleanup runs after the seeds and the first-time flags are set, and they are not set again
    // below, so it must leave them alone.
    Cleanup();
    CResStruct top;
    if (gff == nullptr || !gff->GetTopLevelStruct(&top)) {
        // Fail is not needed here, as Cleanup has just run and nothing has been read since.
        return 0;
    }
    int found = 1;
    unsigned defaultDelay = 0;
    if (!ReadTopLevel(gff, top, defaultDelay, found)) {
        return Fail();
    }
    CResList replyList;
    CResList entryList;
    // Both counts are taken before any node is read, because entries link to replies and replies
    // link back to entries, and each link is checked against the other list's size. A missing list
    // counts as empty.
    const uint32_t replyCount = gff->GetList(&replyList, &top, "ReplyList") ? gff->GetListCount(&replyList) : 0;
    const uint32_t entryCount = gff->GetList(&entryList, &top, "EntryList") ? gff->GetListCount(&entryList) : 0;
    // The vector gets its final size up front, so the reference to an entry stays valid while it
    // is filled.
    m_lEntries.resize(entryCount);
    for (uint32_t i = 0; i < entryCount; ++i) {
        CQVSDialogEntry& entry = m_lEntries[i];
        CResStruct st;
        if (!gff->GetListElement(&st, &entryList, i)) {
            return Fail();
        }
        LoadDialogBase(entry, gff, st, defaultDelay, found);
        LoadDialogCamera(entry.m_cCamera, gff, st, found);
        if (!found) {
            return Fail();
        }
        CResList links;
        if (gff->GetList(&links, &st, "RepliesList")) {
            // The count is kept even when the links are skipped, so a caller can still tell an
            // entry that has replies from one that has none.
            entry.m_nRepliesInFile = gff->GetListCount(&links);
            if (replies) {
                for (uint32_t j = 0; j < entry.m_nRepliesInFile; ++j) {
                    CResStruct element;
                    // Testing found here catches a failure in the previous link; the check after
                    // the list catches one in the last link.
                    if (!found || !gff->GetListElement(&element, &links, j)) {
                        return Fail();
                    }
                    entry.m_lReplies.emplace_back();
                    CQVSDialogReplyLink& link = entry.m_lReplies.back();
                    LoadDialogLinkedNode(link, gff, element, found, replyCount);
                    int any = 0;
                    // Only links from an entry to a reply carry this flag, so it is read here and
                    // not in LoadDialogLinkedNode.
                    link.m_bDisplayInactive = gff->ReadFieldBYTE(&element, "DisplayInactive", any, 0) != 0;
                }
            }
        }
        if (!found) {
            return Fail();
        }
    }
    if (replies) {
        m_lReplies.resize(replyCount);
        for (uint32_t i = 0; i < replyCount; ++i) {
            CQVSDialogReply& reply = m_lReplies[i];
            CResStruct st;
            if (!gff->GetListElement(&st, &replyList, i)) {
                return Fail();
            }
            LoadDialogBase(reply, gff, st, defaultDelay, found);
            LoadDialogCamera(reply.m_cCamera, gff, st, found);
            if (!found) {
                return Fail();
            }
            CResList links;
            if (gff->GetList(&links, &st, "EntriesList") &&
                !ReadLinks(reply.m_lEntries, gff, links, entryCount, found)) {
                return Fail();
            }
        }
    }
    CResList start;
    // Starting links point at entries, hence the check against entryCount. A file without the list
    // loads, but then has no entry to start with.
    if (gff->GetList(&start, &top, "StartingList") && !ReadLinks(m_lStartingList, gff, start, entryCount, found)) {
        return Fail();
    }
    if (!found) {
        return Fail();
    }
    if (!ReadStunts(gff, top, found)) {
        return Fail();
    }
    return found;
}
