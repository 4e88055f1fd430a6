/*
 * Turns a DlgFile into the bytes of a conversation GFF. WriteDlgBytes hands WriteGffBytes a
 * callback that writes the top struct's fields and then passes the entry and reply lists to Nodes.
 * Nodes calls Links for the links of each node, and the starting list goes straight to Links.
 * Several members decide whether a field is written at all, so a test can produce files with
 * fields missing. Link indices are written as given, with no check against the lists.
 */
#include "DlgWriter.h"

#include "CQelLocString.h"
#include "GffWriter.h"

namespace qeltest {

namespace {

// Writes one list of links under label. replies says that the links lead to replies, and only such
// links carry DisplayInactive.
void Links(CResGFF& gff, CResStruct& parent, const char* label, const std::vector<DlgLink>& links, bool replies) {
    CResList list;
    // Added before the loop, so a node without links still gets its list, with no elements.
    gff.AddList(&list, &parent, label);
    for (const DlgLink& link : links) {
        CResStruct st;
        gff.AddListElement(&st, &list, 0);
        // An empty name leaves the field out instead of writing an empty one.
        if (!link.active.empty()) {
            gff.WriteFieldCResRef(&st, CResRef(link.active.c_str()), "Active");
        }
        if (!link.active2.empty()) {
            gff.WriteFieldCResRef(&st, CResRef(link.active2.c_str()), "Active2");
        }
        // Narrowed to a byte, so only the low eight bits survive: 256 would be written as 0.
        gff.WriteFieldBYTE(&st, static_cast<uint8_t>(link.notFirst), "Not");
        gff.WriteFieldBYTE(&st, static_cast<uint8_t>(link.notSecond), "Not2");
        gff.WriteFieldINT(&st, link.logic, "Logic");
        if (link.hasIndex) {
            gff.WriteFieldDWORD(&st, link.index, "Index");
        }
        if (replies) {
            gff.WriteFieldBYTE(&st, static_cast<uint8_t>(link.displayInactive), "DisplayInactive");
        }
    }
}

// Writes the nodes of one side of the conversation. entries says which side they are on, and so
// which kind of node their links lead to.
void Nodes(CResGFF& gff, CResStruct& top, const char* label, const std::vector<DlgNode>& nodes, bool entries) {
    CResList list;
    gff.AddList(&list, &top, label);
    for (const DlgNode& node : nodes) {
        CResStruct st;
        gff.AddListElement(&st, &list, 0);
        // Text has three forms: no field at all, a field holding no string when text is empty, or
        // one string under language 0.
        if (node.hasText) {
            CQelLocString text;
            if (!node.text.empty()) {
                text.AddString(0, CQelString(node.text.c_str()));
            }
            gff.WriteFieldCQelLocString(&st, text, "Text");
        }
        gff.WriteFieldCQelString(&st, CQelString(node.speaker.c_str()), "Speaker");
        gff.WriteFieldCQelString(&st, CQelString(node.listener.c_str()), "Listener");
        gff.WriteFieldCResRef(&st, CResRef(node.script.c_str()), "Script");
        gff.WriteFieldCResRef(&st, CResRef(node.script2.c_str()), "Script2");
        gff.WriteFieldCQelString(&st, CQelString(node.quest.c_str()), "Quest");
        gff.WriteFieldDWORD(&st, node.questEntry, "QuestEntry");
        gff.WriteFieldINT(&st, node.plotIndex, "PlotIndex");
        gff.WriteFieldFLOAT(&st, node.plotXP, "PlotXPPercentage");
        gff.WriteFieldDWORD(&st, node.delay, "Delay");
        gff.WriteFieldDWORD(&st, node.waitFlags, "WaitFlags");
        gff.WriteFieldDWORD(&st, node.cameraAngle, "CameraAngle");
        if (node.cameraId != 0) {
            gff.WriteFieldINT(&st, node.cameraId, "CameraID");
        }
        gff.WriteFieldINT(&st, node.unskippable, "NodeUnskippable");
        if (!node.voiceOver.empty()) {
            gff.WriteFieldCResRef(&st, CResRef(node.voiceOver.c_str()), "VO_ResRef");
        }
        // Unlike the link list, this list is left out entirely when there is nothing to put in it.
        if (!node.animations.empty()) {
            CResList anims;
            gff.AddList(&anims, &st, "AnimList");
            for (const auto& [participant, animation] : node.animations) {
                CResStruct a;
                gff.AddListElement(&a, &anims, 0);
                gff.WriteFieldCQelString(&a, CQelString(participant.c_str()), "Participant");
                gff.WriteFieldWORD(&a, animation, "Animation");
            }
        }
        // The sides alternate: an entry writes RepliesList with DisplayInactive in each link, a
        // reply writes EntriesList without it.
        Links(gff, st, entries ? "RepliesList" : "EntriesList", node.links, entries);
    }
}

}  // namespace

// Returns an empty string when WriteGffBytes fails. The callback holds file by reference, which is
// sound because it runs before WriteGffBytes returns.
std::string WriteDlgBytes(const DlgFile& file) {
    return WriteGffBytes("DLG ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldDWORD(&top, file.delayEntry, "DelayEntry");
        // When present the field is 0; unlike DelayEntry, its value cannot be chosen.
        if (file.hasDelayReply) {
            gff.WriteFieldDWORD(&top, 0, "DelayReply");
        }
        gff.WriteFieldCResRef(&top, CResRef(file.endConversation.c_str()), "EndConversation");
        gff.WriteFieldCResRef(&top, CResRef(file.endConverAbort.c_str()), "EndConverAbort");
        gff.WriteFieldINT(&top, file.conversationType, "ConversationType");
        gff.WriteFieldBYTE(&top, file.animatedCut, "AnimatedCut");
        gff.WriteFieldBYTE(&top, file.skippable, "Skippable");
        Nodes(gff, top, "EntryList", file.entries, true);
        Nodes(gff, top, "ReplyList", file.replies, false);
        // Starting links lead to entries, so they are written like the links of a reply.
        Links(gff, top, "StartingList", file.start, false);
        CResList stunts;
        gff.AddList(&stunts, &top, "StuntList");
        for (const auto& [participant, model] : file.stunts) {
            CResStruct st;
            gff.AddListElement(&st, &stunts, 0);
            gff.WriteFieldCQelString(&st, CQelString(participant.c_str()), "Participant");
            gff.WriteFieldCResRef(&st, CResRef(model.c_str()), "StuntModel");
        }
    });
}

}  // namespace qeltest
