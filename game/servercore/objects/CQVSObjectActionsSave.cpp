// The saved form of the action queue: list "ActionList" in the object's struct.
#include "CQVSObject.h"

#include <cstring>

#include "CResGFF.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineScript.h"

namespace {

const uint32_t kActionStructId = 0;
const uint32_t kParameterStructId = 1;
const uint32_t kSituationStructId = 2;

// Type is written first because it decides which kind of field Value is. LoadParameter reads the
// same pairs, so a change to one must be made in both. A type outside 1 to 5 stores only its Type.
void SaveParameter(CResGFF* gff, CResStruct* element, const CQVSObjectActionNode* node, int i) {
    uint32_t type = node->m_nParamType[i];
    gff->WriteFieldDWORD(element, type, "Type");
    switch (type) {
        case CQVSObjectActionNode::PARAMETER_INTEGER:
            gff->WriteFieldINT(element, node->GetInteger(i), "Value");
            break;
        case CQVSObjectActionNode::PARAMETER_FLOAT:
            gff->WriteFieldFLOAT(element, node->GetFloat(i), "Value");
            break;
        case CQVSObjectActionNode::PARAMETER_OBJECT:
            // Object ids are written unsigned; the loader casts them back to the same 32 bits.
            gff->WriteFieldDWORD(element, static_cast<uint32_t>(node->GetInteger(i)), "Value");
            break;
        case CQVSObjectActionNode::PARAMETER_STRING: {
            const char* text = node->GetString(i);
            gff->WriteFieldCQelString(element, CQelString(text != nullptr ? text : ""), "Value");
            break;
        }
        case CQVSObjectActionNode::PARAMETER_SCRIPT_SITUATION: {
            CResStruct situation;
            // The nested struct is added even without a virtual machine, so Value exists but stays
            // empty.
            gff->AddStructToStruct(&situation, element, "Value", kSituationStructId);
            if (g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->SaveScriptSituation(
                    reinterpret_cast<CVirtualMachineScript*>(node->m_pParameter[i]), gff, &situation);
            }
            break;
        }
        default:
            break;
    }
}

// The loaded values of one node's parameters, kept until AddAction copies
// or takes them.
struct LoadedParameters {
    uint32_t types[CQVSObjectActionNode::MAX_PARAMETERS] = {};
    int32_t numbers[CQVSObjectActionNode::MAX_PARAMETERS] = {};
    CQelString strings[CQVSObjectActionNode::MAX_PARAMETERS];
    // The entries point into numbers and strings of this same object, so a copy of the struct
    // would still point at the original's storage.
    void* values[CQVSObjectActionNode::MAX_PARAMETERS] = {};
    int count = 0;
};

// Fills slot i of p; the caller keeps i below MAX_PARAMETERS. The found results are not tested.
void LoadParameter(CResGFF* gff, CResStruct* element, LoadedParameters& p, int i) {
    int found = 0;
    uint32_t type = gff->ReadFieldDWORD(element, "Type", found);
    p.types[i] = type;
    switch (type) {
        case CQVSObjectActionNode::PARAMETER_INTEGER:
            p.numbers[i] = gff->ReadFieldINT(element, "Value", found);
            p.values[i] = &p.numbers[i];
            break;
        case CQVSObjectActionNode::PARAMETER_FLOAT: {
            float value = gff->ReadFieldFLOAT(element, "Value", found);
            // Kept as raw bits, because AddActionNodeParameter copies four bytes whatever the
            // numeric type.
            std::memcpy(&p.numbers[i], &value, sizeof value);
            p.values[i] = &p.numbers[i];
            break;
        }
        case CQVSObjectActionNode::PARAMETER_OBJECT:
            p.numbers[i] = static_cast<int32_t>(gff->ReadFieldDWORD(element, "Value", found));
            p.values[i] = &p.numbers[i];
            break;
        case CQVSObjectActionNode::PARAMETER_STRING:
            p.strings[i] = gff->ReadFieldCQelString(element, "Value", found);
            p.values[i] = &p.strings[i];
            break;
        case CQVSObjectActionNode::PARAMETER_SCRIPT_SITUATION: {
            CResStruct situation;
            // Stays null when there is no virtual machine or no Value struct, and the node then
            // gets a null situation.
            CVirtualMachineScript* script = nullptr;
            if (g_pVirtualMachine != nullptr && gff->GetStructFromStruct(&situation, element, "Value")) {
                g_pVirtualMachine->LoadScriptSituation(&script, gff, &situation);
            }
            // This raw pointer has no owner until AddAction hands it to a node, so each loaded
            // parameter set must reach that call.
            p.values[i] = script;
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Writes the nodes from head to tail without changing the queue, so the list order is the order of
// running.
int CQVSObject::SaveActionQueue(CResGFF* gff, CResStruct* s) {
    CResList actions;
    gff->AddList(&actions, s, "ActionList");
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        const CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        CResStruct element;
        gff->AddListElement(&element, &actions, kActionStructId);
        gff->WriteFieldDWORD(&element, node->m_nActionId, "ActionId");
        gff->WriteFieldWORD(&element, node->m_nGroupActionId, "GroupActionId");
        gff->WriteFieldWORD(&element, node->m_nNumParams, "NumParams");
        // A node without parameters gets no parameter list; the loader sees a NumParams of 0 and
        // does not ask for one.
        if (node->m_nNumParams == 0) {
            continue;
        }
        CResList parameters;
        // This spelling is part of the saved form: the loader looks for the same label, so
        // correcting only one side would lose the parameters.
        gff->AddList(&parameters, &element, "Paramaters");
        for (int i = 0; i < node->m_nNumParams && i < CQVSObjectActionNode::MAX_PARAMETERS; ++i) {
            CResStruct parameter;
            gff->AddListElement(&parameter, &parameters, kParameterStructId);
            SaveParameter(gff, &parameter, node, i);
        }
    }
    return 1;
}

// Appends to whatever is already queued and does not clear it first. A struct without the list
// counts as success and adds nothing.
int CQVSObject::LoadActionQueue(CResGFF* gff, CResStruct* s) {
    CResList actions;
    if (!gff->GetList(&actions, s, "ActionList")) {
        return 1;
    }
    uint32_t count = gff->GetListCount(&actions);
    for (uint32_t n = 0; n < count; ++n) {
        CResStruct element;
        // The count comes from the file; an element past the list's data ends it.
        if (!gff->GetListElement(&element, &actions, n)) {
            break;
        }
        int found = 0;
        uint32_t actionId = gff->ReadFieldDWORD(&element, "ActionId", found);
        uint16_t groupId = gff->ReadFieldWORD(&element, "GroupActionId", found);
        uint32_t numParams = gff->ReadFieldWORD(&element, "NumParams", found);
        // Saves hold at most 13 parameters; a larger count would run past
        // the node's slots, so the extra entries are ignored.
        if (numParams > static_cast<uint32_t>(CQVSObjectActionNode::MAX_PARAMETERS)) {
            numParams = CQVSObjectActionNode::MAX_PARAMETERS;
        }
        // Made anew for each action, so no value from the previous one can carry over.
        LoadedParameters p;
        CResList parameters;
        if (numParams > 0 && gff->GetList(&parameters, &element, "Paramaters")) {
            for (uint32_t i = 0; i < numParams; ++i) {
                CResStruct parameter;
                if (!gff->GetListElement(&parameter, &parameters, i)) {
                    break;
                }
                LoadParameter(gff, &parameter, p, static_cast<int>(i));
                // Follows what was really read: if NumParams says 5 but the list ends after 2
                // entries, the action gets 2. An untyped entry is counted too, but MakeNode stops
                // before it.
                p.count = static_cast<int>(i) + 1;
                if (p.types[i] == CQVSObjectActionNode::PARAMETER_NONE) {
                    break;
                }
            }
        }
        // Must run while p is alive, since values points into it. Adding at the tail in file order
        // restores the saved order.
        AddAction(actionId, groupId, p.types, p.values, p.count);
    }
    return 1;
}
