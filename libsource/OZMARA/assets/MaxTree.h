#pragma once
// Model definitions: the shared, read-only trees of typed nodes that scene
// objects show. MaxTree is the base of Model and Animation. A tree read from
// the binary form carries bit 0x80 in its kind byte and lives in one block;
// a tree built in memory is freed node by node. Game thread only.
#include <cstdint>

#include "List.h"
#include "Vector.h"

class MdlNode;
class Model;
class Animation;
class Gob;
struct OpenResource;

class MaxTree {
public:
    static constexpr unsigned char MAXTREE_BASE_ID = 1;
    static constexpr unsigned char MAXTREE_MODEL_ID = 2;
    static constexpr unsigned char MAXTREE_ANIMATION_ID = 5;
    static constexpr unsigned char MAXTREE_BINARY_BIT = 0x80;
    static constexpr int kNameBytes = 32;

    explicit MaxTree(const char* name);
    virtual ~MaxTree();
    MaxTree(const MaxTree&) = delete;
    MaxTree& operator=(const MaxTree&) = delete;

    // The kind without the binary bit.
    int GetType() const { return m_nKind & 0x7F; }
    Model* AsModel();
    Animation* AsAnimation();

    void AddToFreeTokenList(int pool);
    // Empties both release lists without releasing anything.
    void ResetFreeLists();
    // Releases the flare textures of every node of the free list and deletes
    // every pool of the token list, then empties both lists.
    void FreeTheFreeList();

    // A keyword line of the tree: "node" opens a node block read from the
    // current stream. 1 when taken, 0 when not known, -1 when a node block
    // failed (its node is dropped).
    int InternalParseField(char* line);
    // On an animation, given its model: node numbers that match the model's
    // nodes by name; nodes the model lacks get numbers above its largest.
    void SynchronizeTree(MaxTree* model);

    // Frees a model or an animation. Null and destroyed trees (kind 0) are
    // ignored; a tree of the base kind is released but not deleted.
    static void foobar(MaxTree* tree);

    void (*m_pDestructor)(MaxTree* tree);
    int (*m_pParseField)(MaxTree* tree, char* line);
    char m_szName[kNameBytes];
    MdlNode* m_pRootNode = nullptr;
    int m_nNodeCount = 0;
    List<MdlNode*> m_pFreeList;
    List<int> m_pFreeTokenList;
    OpenResource* m_pResource = nullptr;
    unsigned char m_nKind;

protected:
    // Sets the name (cut to 31 characters).
    void SetName(const char* name);
};

// The routines of base trees and animations: release the node tree's
// outside resources; hand a keyword line on (the keyword reader fills
// these in; no keyword is taken yet).
void MaxTreeDestructor(MaxTree* tree);
int MaxTreeParseField(MaxTree* tree, char* line);

class Model : public MaxTree {
public:
    // Class bits read by the scene: 0x04 character; with 0x10 a scale
    // controller on a mesh node also turns its render flag on.
    static constexpr uint16_t kClassCharacter = 0x04;
    static constexpr uint16_t kClassScaleRenders = 0x10;

    // Registers the model by name and requests its one-byte vertex pool.
    explicit Model(const char* name);
    // A model being read from the binary form: the reader registers it and
    // requests its vertex pool when the read is complete.
    struct BinaryForm {};
    Model(const char* name, BinaryForm);
    ~Model() override;

    int AddRef(Gob* gob);
    void AddRef(Model* model);
    // One reference less; the model is freed at 0. The count left.
    static int DelRef(Model* model);

    // Removes the model from the registry, releases its supermodel, releases
    // the outside resources of its animations (last to first) and of its
    // node tree.
    void InternalDestructor();
    // One reference of the supermodel less (freed at 0); the link is cleared.
    void ReleaseSupermodel();
    // Adds a name to the names list; its index.
    int AddName(const char* name);
    // radius, bmin and bmax, then the tree's keywords.
    int InternalParseField(char* line);

    uint16_t m_nClassBits = 0;
    unsigned char m_bFog = 1;
    int m_nRefCount = 0;
    List<Animation*> m_pAnimations;
    Model* m_pSupermodel = nullptr;
    Vector m_vBoundingMin{-5.0f, -5.0f, -1.0f};
    Vector m_vBoundingMax{5.0f, 5.0f, 10.0f};
    float m_fRadius = 7.0f;
    float m_fAnimationScale = 1.0f;
    char m_szSupermodelName[kNameBytes];
    MdlNode* m_pAnimationRoot = nullptr;
    int m_nVertexPool = -1;
    int m_nVertexDataSize = 0;
    OpenResource* m_pVertexResource = nullptr;
    List<char*> m_pNames;
};

void ModelDestructor(MaxTree* tree);
int ModelParseField(MaxTree* tree, char* line);
int AnimationParseField(MaxTree* tree, char* line);

// Node numbering against a model: each animation child takes the number of
// the model child of the same name (ignoring case); one without a match
// takes next (which then grows) and its children keep theirs.
void SynchronizeNodes(MdlNode* animationNode, MdlNode* modelNode, int& next);
// The largest node number in the subtree, at least floor.
int GetMaxID(MdlNode* node, int floor);

struct AnimationEvent {
    float m_fTime;
    char m_szName[32];
};

class Animation : public MaxTree {
public:
    explicit Animation(const char* name);
    ~Animation() override;

    // Adds an event before any event of the same or a later time.
    void AddEvent(float time, const char* name);
    // animlength, length, transtime, animroot and event, then the tree's
    // keywords.
    int InternalParseField(char* line);

    float m_fLength = 0.0f;
    float m_fTransitionTime = 0.0f;
    char m_szAnimRootName[kNameBytes];
    List<AnimationEvent> m_pEvents;
    Model* m_pModel = nullptr;
};
