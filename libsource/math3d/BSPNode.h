#pragma once

#include "List.h"
#include "Plane.h"
#include "Vector.h"

// A node of a binary space-partitioning tree. The scene builds and owns the
// tree; deleting the root deletes every node. Game thread only.
class BSPNode {
public:
    Plane plane;
    BSPNode* left = nullptr;   // back side (negative signed distance)
    BSPNode* right = nullptr;  // front side (positive signed distance)
    unsigned int leaf = 0;     // 0 inner node; non-zero leaf; 1 solid leaf for BSPHitCheck
    Vector boxmin;             // bounds of the node's content, kept by the scene
    Vector boxmax;
    // Scratch lists of BSPTraverseVolumeApprox: clip planes that still cut
    // the back and the front child. Valid only during that call.
    List<Plane> backplanes;
    List<Plane> frontplanes;
    // The splitting plane's polygon inside the node's cell.
    List<Vector> face;
    void* data = nullptr;  // the scene's per-node record; not owned

    BSPNode(Vector normal, float d) : plane(normal, d) {}
    BSPNode(const BSPNode&) = delete;
    BSPNode& operator=(const BSPNode&) = delete;
    // Deletes both subtrees; leaves the owner data alone.
    virtual ~BSPNode();
};

// Every inner node has both children. The routines that accept a null node
// say so; the others rely on that rule.

// Calls fn on every node: the node, its back subtree, its front subtree. Null is an empty tree.
void BSPTraverse(BSPNode* node, void (*fn)(BSPNode*, void*), void* data);
// Calls fn on every node, far side first as seen from eye, each with a fresh
// empty plane list. Null is an empty tree.
void BSPTraverse(BSPNode* node, Vector eye, void (*fn)(BSPNode*, void*, List<Plane>&), void* data);
// Calls fn on every node whose cell a sphere of squared radius r2 may touch.
// Null is an empty tree.
void BSPTraverse(BSPNode* node, const Vector& centre, float r2, void (*fn)(BSPNode*, const Vector&, float));
// 0 no vertices, 1 all strictly behind, 2 all on or in front, 3 both.
int RFaceSplitTest(List<Vector>& poly, const Plane& plane);
// Calls fn on the nodes that may lie inside the convex volume in which every
// plane's signed distance is negative, near side first, handing each the
// planes still cutting it. Writes the nodes' scratch lists. Null is an empty tree.
void BSPTraverseVolumeApprox(BSPNode* node, const Vector& eye, List<Plane>& planes,
                             void (*fn)(BSPNode*, void*, List<Plane>&), void* data);
// Deepest node whose cell holds the whole sphere.
BSPNode* BSPFitSphere(BSPNode* node, const Vector& centre, float radius);
// Deepest node whose cell holds the whole box (a minimum, b maximum), with
// 0.02 units of tolerance on each side.
BSPNode* BSPFitBox(BSPNode* node, const Vector& a, const Vector& b);
// Appends every leaf the sphere touches, back side first, each once.
void BSPSphereCheck(BSPNode* node, const Vector& centre, float radius, List<BSPNode*>& out);
// First node, depth first with the point's side first, on which pred is
// non-zero; null when none.
BSPNode* BSPSearch(BSPNode* node, Vector point, int (*pred)(BSPNode*, void*), void* data);
// First hit along the segment a -> b: 1 and the point in hit, else 0. fn may
// shorten the segment through its last argument. Without fn, the hit is where
// the segment first enters a leaf of kind 1. Null is an empty tree.
int BSPHitCheck(BSPNode* node, Vector a, Vector b, Vector* hit, int (*fn)(BSPNode*, Vector, Vector, Vector*));
