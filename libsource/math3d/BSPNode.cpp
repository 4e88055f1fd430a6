/*
 * Walks and queries a binary space-partitioning tree by measuring points, spheres, boxes and
 * segments against each node's plane and descending into the side or sides they can reach. Several
 * routines recurse into one child and loop on the other. The clipped walk keeps its plane lists in
 * the nodes themselves, so two such walks must not overlap on one tree; once no plane cuts a
 * subtree, it hands over to the plain walk by eye position. A point exactly on a plane counts as
 * front in the search but as back in the segment test.
 */
#include "BSPNode.h"

#include <cmath>

BSPNode::~BSPNode() {
    delete left;
    delete right;
}

// Recursion covers the back subtree and the loop the front one, so the stack deepens only along
// back links. The links are read after fn returns, so fn must not delete the node.
void BSPTraverse(BSPNode* node, void (*fn)(BSPNode*, void*), void* data) {
    while (node) {
        fn(node, data);
        BSPTraverse(node->left, fn, data);
        node = node->right;
    }
}

void BSPTraverse(BSPNode* node, Vector eye, void (*fn)(BSPNode*, void*, List<Plane>&), void* data) {
    if (!node) {
        return;
    }
    List<Plane> planes;  // allocates nothing unless fn adds to it
    fn(node, data, planes);
    bool eyeInFront = node->plane.Distance(eye) > 0.0f;
    BSPTraverse(eyeInFront ? node->left : node->right, eye, fn, data);
    BSPTraverse(eyeInFront ? node->right : node->left, eye, fn, data);
}

void BSPTraverse(BSPNode* node, const Vector& centre, float r2, void (*fn)(BSPNode*, const Vector&, float)) {
    // Plane distances are not squared, so they need the root, while fn still gets r2. A negative
    // r2 gives NaN, both comparisons below fail, and the walk ends after the first node.
    float r = std::sqrt(r2);
    while (node) {
        fn(node, centre, r2);
        float e = node->plane.Distance(centre);
        if (e > -r) {
            BSPTraverse(node->right, centre, r2, fn);
        }
        if (!(e < r)) {
            return;
        }
        node = node->left;
    }
}

int RFaceSplitTest(List<Vector>& poly, const Plane& plane) {
    int kind = 0;
    for (int i = 0; i < poly.count && kind != 3; ++i) {
        // A vertex on the plane sets the front bit: distances -1 and 0 give 1 | 2 = 3, a split.
        // The loop stops at 3 because no further vertex can change it.
        kind |= plane.Distance(poly.items[i]) < 0.0f ? 1 : 2;
    }
    return kind;
}

namespace {

// Sorts the given planes into the node's front and back lists. Returns false
// when both sides lie wholly outside the volume.
bool SplitPlanes(BSPNode* node, List<Plane>& planes, bool& backOut, bool& frontOut) {
    node->backplanes.Reset();
    node->frontplanes.Reset();
    backOut = false;
    frontOut = false;
    for (int i = planes.count - 1; i >= 0; --i) {
        const Plane& p = planes.items[i];
        int k = RFaceSplitTest(node->face, p);
        bool same = dot(p.normal, node->plane.normal) > 0.0f;
        if (k == 3) {
            node->frontplanes.Add(p);
            node->backplanes.Add(p);
        } else if (k == 2) {
            // The splitting polygon lies outside p. If the normals agree, everything further along
            // them is outside too, so the front child is dropped and p can only cut the back one.
            // Opposed normals swap the roles.
            if (same) {
                frontOut = true;
                if (!backOut) {
                    node->backplanes.Add(p);
                }
            } else {
                backOut = true;
                if (!frontOut) {
                    node->frontplanes.Add(p);
                }
            }
        } else if (k == 1) {
            // The polygon lies inside p. If the normals agree, p is ahead of it and can cut only
            // the front child; the back child is taken as inside p and loses that plane.
            if (same) {
                if (!frontOut) {
                    node->frontplanes.Add(p);
                }
            } else if (!backOut) {
                node->backplanes.Add(p);
            }
        }
        if (backOut && frontOut) {
            return false;
        }
    }
    return true;
}

}  // namespace

void BSPTraverseVolumeApprox(BSPNode* node, const Vector& eye, List<Plane>& planes,
                             void (*fn)(BSPNode*, void*, List<Plane>&), void* data) {
    List<Plane>* current = &planes;
    while (node) {
        fn(node, data, *current);
        if (node->leaf) {
            return;
        }
        bool backOut, frontOut;
        if (!SplitPlanes(node, *current, backOut, frontOut)) {
            return;
        }
        bool eyeInFront = node->plane.Distance(eye) > 0.0f;
        BSPNode* nearChild = eyeInFront ? node->right : node->left;
        BSPNode* farChild = eyeInFront ? node->left : node->right;
        // Both lists belong to this node and descendants fill only their own, so farList is still
        // intact after the recursion into the near child.
        List<Plane>& nearList = eyeInFront ? node->frontplanes : node->backplanes;
        List<Plane>& farList = eyeInFront ? node->backplanes : node->frontplanes;
        bool nearOut = eyeInFront ? frontOut : backOut;
        bool farOut = eyeInFront ? backOut : frontOut;
        if (!nearOut) {
            if (nearList.count > 0) {
                BSPTraverseVolumeApprox(nearChild, eye, nearList, fn, data);
            } else {
                // No plane cuts this child any more, so its whole subtree is visited without
                // further clipping.
                BSPTraverse(nearChild, eye, fn, data);
            }
        }
        if (farOut) {
            return;
        }
        if (farList.count == 0) {
            BSPTraverse(farChild, eye, fn, data);
            return;
        }
        node = farChild;
        current = &farList;
    }
}

BSPNode* BSPFitSphere(BSPNode* node, const Vector& centre, float radius) {
    while (!node->leaf) {
        float e = node->plane.Distance(centre);
        if (e <= -radius) {
            node = node->left;
        } else if (e >= radius) {
            node = node->right;
        } else {
            break;
        }
    }
    return node;
}

BSPNode* BSPFitBox(BSPNode* node, const Vector& a, const Vector& b) {
    constexpr float kTolerance = 0.02f;
    while (!node->leaf) {
        Plane reversed(-node->plane.normal, -node->plane.d);
        // Against the reversed plane this is minus the box's furthest reach in front. A box
        // reaching 0.01 in front gives -0.01, which is above -0.02, so it still goes to the back
        // child.
        if (BoxAbovePlane(a, b, reversed) >= -kTolerance) {
            node = node->left;
        } else if (BoxAbovePlane(a, b, node->plane) >= -kTolerance) {
            node = node->right;
        } else {
            break;
        }
    }
    return node;
}

void BSPSphereCheck(BSPNode* node, const Vector& centre, float radius, List<BSPNode*>& out) {
    while (!node->leaf) {
        float e = node->plane.Distance(centre);
        if (e <= -radius) {
            node = node->left;
            continue;
        }
        // Here the sphere reaches the front side for certain; it reaches the back as well only if
        // the centre is nearer than radius. A sphere just touching the plane stays on its centre's
        // side.
        if (e < radius) {
            BSPSphereCheck(node->left, centre, radius, out);
        }
        node = node->right;
    }
    out.Add(node);
}

BSPNode* BSPSearch(BSPNode* node, Vector point, int (*pred)(BSPNode*, void*), void* data) {
    for (;;) {
        if (pred(node, data)) {
            return node;
        }
        if (node->leaf) {
            return nullptr;
        }
        bool behind = node->plane.Distance(point) < 0.0f;
        BSPNode* found = BSPSearch(behind ? node->left : node->right, point, pred, data);
        if (found) {
            return found;
        }
        node = behind ? node->right : node->left;
    }
}

int BSPHitCheck(BSPNode* node, Vector a, Vector b, Vector* hit,
                int (*fn)(BSPNode*, Vector, Vector, Vector*)) {
    if (!node) {
        return 0;
    }
    Vector end = b;
    int noted = 0;
    // fn may pull end closer to a. Everything below uses the shortened segment, so a hit found
    // deeper replaces this one only with a point no further away.
    if (fn && fn(node, a, b, &end)) {
        if (hit) {
            *hit = end;
        }
        noted = 1;
    }
    if (node->leaf) {
        // With fn given, only its answers count and the leaf kind is ignored.
        if (fn) {
            return noted;
        }
        if (node->leaf == 1) {
            if (hit) {
                *hit = a;
            }
            return 1;
        }
        return 0;
    }
    float da = node->plane.Distance(a);
    float db = node->plane.Distance(end);
    int found;
    if (da <= 0.0f && db <= 0.0f) {
        found = BSPHitCheck(node->left, a, end, hit, fn);
    } else if (da > 0.0f && db > 0.0f) {
        found = BSPHitCheck(node->right, a, end, hit, fn);
    } else {
        // The segment is cut at the plane and the half holding a goes first, so a hit there is
        // nearer than anything in the second half. With distances 3 and -1, p lies three quarters
        // of the way along.
        Vector p = planelineintersection(node->plane.normal, node->plane.d, a, end);
        BSPNode* first = da > 0.0f ? node->right : node->left;
        BSPNode* second = da > 0.0f ? node->left : node->right;
        if (BSPHitCheck(first, a, p, hit, fn)) {
            return 1;
        }
        found = BSPHitCheck(second, p, end, hit, fn);
    }
    return found | noted;
}
