// Model and animation trees read from the model keyword syntax: tree
// keywords, node blocks and the numbering of an animation against its model.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "MaxTree.h"
#include "MdlKeywords.h"
#include "MdlNode.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"
#include "OzmResource.h"

namespace {

// Compares the word with the table from the top, ignoring case. A word not in the table gives a
// plain MdlNode, so an unknown kind does not fail the block.
MdlNode* MakeNode(const char* kind) {
    static const struct {
        const char* word;
        MdlNode* (*make)();
    } kKinds[] = {
        {"camera", [] { return static_cast<MdlNode*>(new MdlNodeCamera); }},
        {"emitter", [] { return static_cast<MdlNode*>(new MdlNodeEmitter); }},
        {"light", [] { return static_cast<MdlNode*>(new MdlNodeLight); }},
        {"trimesh", [] { return static_cast<MdlNode*>(new MdlNodeTriMesh); }},
        {"animmesh", [] { return static_cast<MdlNode*>(new MdlNodeAnimMesh); }},
        {"danglymesh", [] { return static_cast<MdlNode*>(new MdlNodeDanglyMesh); }},
        {"reference", [] { return static_cast<MdlNode*>(new MdlNodeReference); }},
        {"aabb", [] { return static_cast<MdlNode*>(new MdlNodeAABB); }},
        {"skin", [] { return static_cast<MdlNode*>(new MdlNodeSkin); }},
        {"glowblade", [] { return static_cast<MdlNode*>(new MdlNodeGlowblade); }},
    };
    for (const auto& entry : kKinds)
        if (strcasecmp(kind, entry.word) == 0)
            return entry.make();
    return new MdlNode;
}

// The next word of *at into word (cut to size - 1), moving past all of it.
void NextWord(char*& at, char* word, int size) {
    at = skipspace(at);
    firstword(at, word, size);
    // firstword does not move the pointer, so this loop passes the whole word, including what was
    // cut. Otherwise the tail of an overlong kind would be read as the node's name.
    while (*at != '\0' && *at != ' ' && *at != '\t' && *at != '\r' && *at != '\n')
        ++at;
}

// Takes the node out of its parent's children, or off the tree's root.
void Detach(MdlNode* node) {
    // A node that is neither a child nor the root is left as it is. The owner is kept, so the node
    // can be attached again.
    if (node->m_pParent != nullptr) {
        node->m_pParent->m_pChildren.Remove(node);
        node->m_pParent = nullptr;
    } else if (node->m_pOwner != nullptr && node->m_pOwner->m_pRootNode == node) {
        node->m_pOwner->m_pRootNode = nullptr;
    }
}

// Climbs the parent links from node, and counts top as part of its own subtree.
bool IsInSubtree(MdlNode* node, MdlNode* top) {
    for (MdlNode* at = node; at != nullptr; at = at->m_pParent)
        if (at == top)
            return true;
    return false;
}

// In an animation only the plain node's controllers count: the typed node
// hands its controllers, parent link and tree to a plain node of the same
// name and is deleted.
MdlNode* ReplaceByPlainNode(MdlNode* typed) {
    MdlNode* plain = new MdlNode;
    plain->m_pOwner = typed->m_pOwner;
    plain->m_nNameIndex = typed->m_nNameIndex;
    plain->m_vPosition = typed->m_vPosition;
    plain->m_qOrientation = typed->m_qOrientation;
    // Swapping leaves the typed node with the plain node's empty lists, so deleting it does not
    // take the controllers along. The node number is not carried over, since ParseNode assigns it
    // afterwards.
    std::swap(plain->m_pControllers, typed->m_pControllers);
    std::swap(plain->m_pControllerData, typed->m_pControllerData);
    MdlNode* parent = typed->m_pParent;
    if (parent != nullptr) {
        // The plain node takes over the same slot, which keeps the order of the children.
        for (int i = 0; i < parent->m_pChildren.count; ++i)
            if (parent->m_pChildren[i] == typed)
                parent->m_pChildren[i] = plain;
        plain->m_pParent = parent;
    } else if (typed->m_pOwner != nullptr && typed->m_pOwner->m_pRootNode == typed) {
        typed->m_pOwner->m_pRootNode = plain;
    }
    typed->m_pParent = nullptr;
    delete typed;
    return plain;
}

// A model adds every name, even a repeated one. An animation looks its name up in its model's list
// and adds it there when absent, so reading an animation can lengthen the model's list. Without a
// model the index is -1.
int NameIndex(MaxTree* tree, const char* name) {
    if (Model* model = tree->AsModel())
        return model->AddName(name);
    Animation* animation = tree->AsAnimation();
    Model* model = animation != nullptr ? animation->m_pModel : nullptr;
    if (model == nullptr)
        return -1;
    // Searching from the end picks the latest of equal names: with root, arm and ARM in the list,
    // "arm" gives 2.
    for (int i = model->m_pNames.count - 1; i >= 0; --i)
        if (strcasecmp(model->m_pNames[i], name) == 0)
            return i;
    return model->AddName(name);
}

}  // namespace

void SetNodeParent(MdlNode* node, const char* name) {
    MaxTree* tree = node != nullptr ? node->m_pOwner : nullptr;
    if (tree == nullptr)
        return;
    if (strcasecmp(name, "NULL") == 0) {
        // A tree has one root: a second node claiming it stays unattached
        // (and so fails its block).
        if (tree->m_pRootNode != nullptr && tree->m_pRootNode != node) {
            Detach(node);
            return;
        }
        Detach(node);
        tree->m_pRootNode = node;
        return;
    }
    // Only nodes already attached to the tree can be found, so a parent's block has to come before
    // those of its children.
    MdlNode* parent = FindMdlNode(tree->m_pRootNode, name);
    // Hanging a node under itself or a descendant would close a loop that the tree walks never
    // leave. The node keeps the place it had.
    if (parent != nullptr && IsInSubtree(parent, node))
        return;
    // An unknown parent name leaves the node unattached, and ParseNode then drops it unless a
    // later line attaches it.
    Detach(node);
    if (parent != nullptr) {
        parent->m_pChildren.Add(node);
        node->m_pParent = parent;
    }
}

// Reads one block up to "endnode" or the end of the stream. The node's own lines attach it to the
// tree through SetNodeParent, so whether it found a place is checked only after the last line.
MdlNode* ParseNode(char* rest, MaxTree* tree) {
    char kind[32];
    char name[MaxTree::kNameBytes];
    char* at = rest;
    NextWord(at, kind, sizeof kind);
    NextWord(at, name, sizeof name);
    MdlNode* node = MakeNode(kind);
    // SetNodeParent does nothing for a node without an owner, so this must be set before any line
    // is read.
    node->m_pOwner = tree;
    // Named before its lines are read, so that a node naming itself as
    // parent is found and refused.
    node->m_nNameIndex = NameIndex(tree, name);
    for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine()) {
        char* field = skipspace(line);
        if (std::strncmp(field, "endnode", 7) == 0)
            break;
        node->ParseFieldDispatch(field);
    }
    // Comes before the attachment test because the replacement takes over the parent link or root
    // position, and the node returned is the one to test.
    if (tree->AsAnimation() != nullptr && node->m_nTypeFlags != MdlNode::MDLNODE_BASE_ID)
        node = ReplaceByPlainNode(node);
    // The root has no parent either, hence the second condition. A dropped node takes no number,
    // though a name it added stays in the model's list.
    if (node->m_pParent == nullptr && tree->m_pRootNode != node) {
        delete node;
        return nullptr;
    }
    // Numbers follow the order in which blocks end: a good block, a failed one and another good
    // one give 0 and 1.
    node->m_nNodeNumber = static_cast<uint16_t>(tree->m_nNodeCount++);
    if (MdlNodeTriMesh* mesh = node->AsMdlNodeTriMesh())
        mesh->ApplyLightMapRemap();
    node->PostProcessDispatch();
    return node;
}

int MaxTree::InternalParseField(char* line) {
    if (std::strncmp(line, "node", 4) != 0)
        return 0;
    // A tree read from the binary form lives in one block and takes no
    // nodes of its own.
    if (m_nKind & MAXTREE_BINARY_BIT)
        return 0;
    return ParseNode(line + 4, this) != nullptr ? 1 : -1;
}

// A keyword counts as taken even when its value cannot be read; "radius" without a number returns
// 1 and leaves the radius unchanged.
int Model::InternalParseField(char* line) {
    if (char* arg = MdlKeyword(line, "radius")) {
        ParseFloat(arg, m_fRadius);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "bmin")) {
        ParseVector(arg, m_vBoundingMin);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "bmax")) {
        ParseVector(arg, m_vBoundingMax);
        return 1;
    }
    return MaxTree::InternalParseField(line);
}

int Animation::InternalParseField(char* line) {
    if (std::strncmp(line, "animlength", 10) == 0) {
        char* at = line + 10;
        char dropped[kNameBytes];
        // The first word after the keyword is passed over and the number behind it is the length:
        // "animlength walk 1.5" sets 1.5.
        NextWord(at, dropped, sizeof dropped);
        ParseFloat(at, m_fLength);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "length")) {
        ParseFloat(arg, m_fLength);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "transtime")) {
        ParseFloat(arg, m_fTransitionTime);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "animroot")) {
        ParseWord(arg, m_szAnimRootName, sizeof m_szAnimRootName);
        return 1;
    }
    if (std::strncmp(line, "event", 5) == 0) {
        char* at = line + 5;
        char* end = nullptr;
        // For "event 0.5 hit" end stops after 0.5 and the name becomes "hit". Without a number
        // strtof returns 0 and leaves end at the start, so the first word is the name of an event
        // at time 0.
        const float time = std::strtof(at, &end);
        char name[sizeof(AnimationEvent::m_szName)];
        ParseWord(end, name, sizeof name);
        AddEvent(time, name);
        return 1;
    }
    return MaxTree::InternalParseField(line);
}

int GetMaxID(MdlNode* node, int floor) {
    if (node == nullptr)
        return floor;
    int largest = floor;
    List<MdlNode*> pending;
    pending.Add(node);
    while (pending.count > 0) {
        // Lowering count by hand takes the last entry off the list. The order of the visit does
        // not matter for a maximum.
        MdlNode* next = pending[--pending.count];
        if (next->m_nNodeNumber > largest)
            largest = next->m_nNodeNumber;
        for (int i = 0; i < next->m_pChildren.count; ++i)
            pending.Add(next->m_pChildren[i]);
    }
    return largest;
}

void SynchronizeNodes(MdlNode* animationNode, MdlNode* modelNode, int& next) {
    // Pairs still to match, worked from a list so that depth costs no stack.
    List<MdlNode*> pending;
    // Pairs go in animation first and model second, so they must come off in the opposite order.
    // Both nodes must be non-null, and the two roots are paired without comparing names.
    pending.Add(animationNode);
    pending.Add(modelNode);
    while (pending.count > 0) {
        MdlNode* model = pending[--pending.count];
        MdlNode* animation = pending[--pending.count];
        animation->m_nNodeNumber = model->m_nNodeNumber;
        for (int i = 0; i < animation->m_pChildren.count; ++i) {
            MdlNode* child = animation->m_pChildren[i];
            MdlNode* match = nullptr;
            // The first model child of that name wins, so two animation children sharing a name
            // receive the same number.
            for (int j = 0; j < model->m_pChildren.count && match == nullptr; ++j)
                if (strcasecmp(model->m_pChildren[j]->TranslateNodeName(), child->TranslateNodeName()) == 0)
                    match = model->m_pChildren[j];
            if (match != nullptr) {
                pending.Add(child);
                pending.Add(match);
            } else {
                child->m_nNodeNumber = static_cast<uint16_t>(next++);
            }
        }
    }
}

void MaxTree::SynchronizeTree(MaxTree* model) {
    if (model == nullptr || AsAnimation() == nullptr || m_pRootNode == nullptr ||
        model->m_pRootNode == nullptr)
        return;
    // Starting above the model's largest number keeps unmatched nodes from clashing with its
    // nodes: if the largest is 7, they get 8, 9 and so on.
    int next = GetMaxID(model->m_pRootNode, -1) + 1;
    SynchronizeNodes(m_pRootNode, model->m_pRootNode, next);
}
