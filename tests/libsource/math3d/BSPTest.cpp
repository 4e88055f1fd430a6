/*
 * Checks walks, fits, searches and segment tests on a small BSP tree against hand-worked answers.
 * A shared five-node tree is built afresh in each test, and callbacks append a one-letter node
 * name to a string, so that a single comparison checks both which nodes were reached and in what
 * order. User data carries the recorder where the callback accepts it. The sphere walk and the hit
 * callback use file-level pointers instead, which a test must set to its own locals before the
 * call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BSPNode.h"

namespace {

// root: x = 0. Back (x < 0): solid leaf A. Front: inner node N on y = 0 with
// leaves B (y < 0) and C (y > 0). Faces are the splitting polygons inside a
// 20-unit cube around the origin.
struct Tree {
    // Only the root is held by a smart pointer. The raw pointers below are for naming nodes and
    // stating expected results, and are linked into the tree through left and right.
    std::unique_ptr<BSPNode> root;
    BSPNode *a, *n, *b, *c;

    Tree() {
        root = std::make_unique<BSPNode>(Vector(1, 0, 0), 0.0f);
        a = Leaf(1);
        n = new BSPNode(Vector(0, 1, 0), 0.0f);
        b = Leaf(2);
        c = Leaf(2);
        // left is the side where the plane distance is negative and right the side where it is
        // positive; the expected orders below depend on this.
        root->left = a;
        root->right = n;
        n->left = b;
        n->right = c;
        for (const Vector& v :
             {Vector(0, -10, -10), Vector(0, 10, -10), Vector(0, 10, 10), Vector(0, -10, 10)}) {
            root->face.Add(v);
        }
        for (const Vector& v : {Vector(0, 0, -10), Vector(10, 0, -10), Vector(10, 0, 10), Vector(0, 0, 10)}) {
            n->face.Add(v);
        }
    }
    static BSPNode* Leaf(unsigned kind) {
        BSPNode* leaf = new BSPNode(Vector(), 0.0f);
        leaf->leaf = kind;
        return leaf;
    }
    std::string Name(const BSPNode* node) const {
        return node == root.get() ? "R"
               : node == a        ? "A"
               : node == n        ? "N"
               : node == b        ? "B"
               : node == c        ? "C"
                                  : "?";
    }
};

struct Visits {
    const Tree* tree;
    std::string order;
    // One entry per visit, in step with order, giving the number of volume planes still passed
    // down at that node.
    std::vector<int> planeCounts;
};

void Record(BSPNode* node, void* data) {
    auto* v = static_cast<Visits*>(data);
    v->order += v->tree->Name(node);
}

void RecordWithPlanes(BSPNode* node, void* data, List<Plane>& planes) {
    auto* v = static_cast<Visits*>(data);
    v->order += v->tree->Name(node);
    v->planeCounts.push_back(planes.count);
}

Visits* g_sphereVisits = nullptr;  // the sphere form's callback takes no user data

void RecordSphere(BSPNode* node, const Vector&, float r2) {
    EXPECT_EQ(r2, 4.0f);
    Record(node, g_sphereVisits);
}

}  // namespace

TEST(Math3dBSP, TraversalOrders) {
    Tree t;
    Visits v{&t, {}, {}};
    // Without an eye point the walk is node, back child, front child.
    BSPTraverse(t.root.get(), Record, &v);
    EXPECT_EQ(v.order, "RANBC");

    // With an eye point the far child comes first. From (5, 5, 0) the eye is in front of x = 0, so
    // A precedes N, then in front of y = 0, so B precedes C.
    struct Row {
        Vector eye;
        const char* order;
    } rows[] = {
        {Vector(5, 5, 0), "RANBC"},
        {Vector(-5, -5, 0), "RNCBA"},
        {Vector(0, 0, 0), "RNCBA"},  // on a plane: front child first
    };
    for (const Row& r : rows) {
        Visits e{&t, {}, {}};
        BSPTraverse(t.root.get(), r.eye, RecordWithPlanes, &e);
        EXPECT_EQ(e.order, r.order);
        // No volume was given, so the callback must see an empty plane list at each of the five
        // nodes.
        EXPECT_EQ(e.planeCounts, std::vector<int>(5, 0));
    }

    Visits s{&t, {}, {}};
    g_sphereVisits = &s;
    // The centre is 1 from x = 0 and 5 from y = 0. With a reach of 4 both sides of the root are
    // entered, but B, beyond y = 0, is skipped.
    BSPTraverse(t.root.get(), Vector(1, 5, 0), 4.0f, RecordSphere);
    EXPECT_EQ(s.order, "RNCA");
}

TEST(Math3dBSP, VolumeApproxCullsBySide) {
    Tree t;
    const Plane behindMinus3(Vector(1, 0, 0), 3.0f);   // inside where x < -3
    const Plane aheadMinus3(Vector(-1, 0, 0), -3.0f);  // inside where x > -3
    const Plane beyondPlus3(Vector(-1, 0, 0), 3.0f);   // inside where x > 3
    const Plane belowY2(Vector(0, 1, 0), -2.0f);       // inside where y < 2
    // A child outside a plane is skipped, and a plane that holds a child entirely inside is
    // dropped from the list passed down. For x > -3, N lies wholly inside and gets 0 planes, while
    // A is cut and keeps 1. The near child comes first while planes remain. In the first row there
    // are none, and below N the order is far first, B then C.
    struct Row {
        std::vector<Plane> planes;
        Vector eye;
        const char* order;
        std::vector<int> counts;
    } rows[] = {
        {{}, Vector(5, 5, 0), "RNBCA", {0, 0, 0, 0, 0}},
        {{behindMinus3}, Vector(-5, 0, 0), "RA", {1, 1}},
        {{aheadMinus3}, Vector(5, 0, 0), "RNCBA", {1, 0, 0, 0, 1}},
        {{behindMinus3, beyondPlus3}, Vector(5, 0, 0), "R", {2}},  // empty volume
        {{belowY2}, Vector(5, 5, 0), "RNCBA", {1, 1, 1, 0, 1}},    // B lies wholly inside
    };
    for (const Row& r : rows) {
        List<Plane> planes;
        for (const Plane& p : r.planes) {
            planes.Add(p);
        }
        Visits v{&t, {}, {}};
        BSPTraverseVolumeApprox(t.root.get(), r.eye, planes, RecordWithPlanes, &v);
        EXPECT_EQ(v.order, r.order) << r.planes.size();
        EXPECT_EQ(v.planeCounts, r.counts) << r.order;
    }
}

TEST(Math3dBSP, FitSphereAndBox) {
    Tree t;
    // The result is the deepest node whose region holds the whole sphere. At x = 0.5 with radius 1
    // it straddles the root plane and stays at R; at (3, 0.5, 0) it passes the root but straddles
    // y = 0 and stays at N.
    struct SphereRow {
        Vector centre;
        float radius;
        BSPNode* want;
    } spheres[] = {
        {Vector(1, 5, 0), 1.0f, t.c},  // touching x = 0 goes front
        {Vector(-1, 5, 0), 1.0f, t.a},
        {Vector(0.5f, 5, 0), 1.0f, t.root.get()},
        {Vector(3, 0.5f, 0), 1.0f, t.n},
    };
    for (const SphereRow& r : spheres) {
        EXPECT_EQ(t.Name(BSPFitSphere(t.root.get(), r.centre, r.radius)), t.Name(r.want));
    }
    // Boxes descend in the same way but with a slack of 0.02 at the plane. A low x of -0.019 still
    // goes front, -0.03 stays at the root, and a high x of 0.015 still goes back.
    struct BoxRow {
        Vector lo, hi;
        BSPNode* want;
    } boxes[] = {
        {Vector(0.5f, 1, 0), Vector(1, 2, 1), t.c},
        {Vector(-0.019f, 1, 0), Vector(1, 2, 1), t.c},  // crosses by less than 0.02
        {Vector(-0.03f, 1, 0), Vector(1, 2, 1), t.root.get()},
        {Vector(-1, 1, 0), Vector(0.015f, 2, 1), t.a},
        {Vector(1, -1, 0), Vector(2, 1, 1), t.n},
    };
    for (const BoxRow& r : boxes) {
        EXPECT_EQ(t.Name(BSPFitBox(t.root.get(), r.lo, r.hi)), t.Name(r.want)) << r.lo.x;
    }
}

TEST(Math3dBSP, SphereCheckAndSearch) {
    Tree t;
    // Leaves are gathered back child before front child, so the string checks order as well as
    // membership.
    struct Row {
        Vector centre;
        float radius;
        const char* leaves;
    } rows[] = {
        {Vector(1, 5, 0), 1.0f, "C"},  // touching x = 0 is not counted behind
        {Vector(0, 0, 0), 2.0f, "ABC"},
        {Vector(-3, 0, 0), 1.0f, "A"},
        {Vector(3, 0.5f, 0), 1.0f, "BC"},
    };
    for (const Row& r : rows) {
        List<BSPNode*> out;
        BSPSphereCheck(t.root.get(), r.centre, r.radius, out);
        std::string names;
        for (int i = 0; i < out.count; ++i) {
            names += t.Name(out[i]);
        }
        EXPECT_EQ(names, r.leaves);
    }

    // The search tries the point's own side first and then the other. From (-1, -5, 0) it meets A,
    // whose kind is 1, is refused, and goes on through N to B.
    auto kind2 = [](BSPNode* node, void*) { return node->leaf == 2 ? 1 : 0; };
    auto never = [](BSPNode*, void*) { return 0; };
    EXPECT_EQ(BSPSearch(t.root.get(), Vector(0, 5, 0), kind2, nullptr), t.c);  // on the plane: front first
    EXPECT_EQ(BSPSearch(t.root.get(), Vector(-1, -5, 0), kind2, nullptr), t.b);
    EXPECT_EQ(BSPSearch(t.root.get(), Vector(1, 1, 0), never, nullptr), nullptr);
}

TEST(Math3dBSP, HitCheckFindsFirstSolidEntry) {
    Tree t;
    // With a null callback a leaf of kind 1 stops the segment and leaves of kind 2 let it through,
    // so the third row passes from C into B without a hit.
    struct Row {
        Vector a, b;
        int result;
        Vector hit;
    } rows[] = {
        {Vector(-5, 0, 0), Vector(5, 0, 0), 1, Vector(-5, 0, 0)},  // starts in the solid leaf
        {Vector(5, 1, 0), Vector(-5, 1, 0), 1, Vector(0, 1, 0)},
        {Vector(5, 1, 0), Vector(5, -1, 0), 0, Vector()},
        {Vector(0, 1, 0), Vector(5, 1, 0), 1, Vector(0, 1, 0)},  // on the plane counts as back
    };
    for (const Row& r : rows) {
        // A start value that no row expects, so a hit point left unwritten is noticed.
        Vector hit(-9, -9, -9);
        EXPECT_EQ(BSPHitCheck(t.root.get(), r.a, r.b, &hit, nullptr), r.result);
        if (r.result) {
            EXPECT_EQ(hit, r.hit);
        }
    }
}

namespace {

const Tree* g_hitTree = nullptr;
std::string g_hitOrder;

// Hits leaf C halfway along the part of the segment that reaches it.
int HitLeafC(BSPNode* node, Vector a, Vector b, Vector* end) {
    // Recorded before the test for C, so that the string also shows nodes that returned 0 and let
    // the walk go on.
    g_hitOrder += g_hitTree->Name(node);
    if (node != g_hitTree->c) {
        return 0;
    }
    *end = a + (b - a) * 0.5f;
    return 1;
}

}  // namespace

TEST(Math3dBSP, HitCheckCallbackShortensAndStops) {
    Tree t;
    g_hitTree = &t;
    g_hitOrder.clear();
    Vector hit;
    // C receives the part from x = 6 to the root plane at x = 0, and its midpoint is x = 3. The
    // shortened end comes back as the hit point.
    EXPECT_EQ(BSPHitCheck(t.root.get(), Vector(6, 1, 0), Vector(-5, 1, 0), &hit, HitLeafC), 1);
    EXPECT_EQ(hit, Vector(3, 1, 0));
    EXPECT_EQ(g_hitOrder, "RNC");  // the solid leaf beyond the hit is never reached
}

TEST(Math3dBSP, NullTreesAreEmpty) {
    Tree t;  // names the nodes; no traversal below may reach one
    Visits v{&t, {}, {}};
    // RecordSphere reads this pointer, so it must be valid even though no call is expected.
    g_sphereVisits = &v;
    List<Plane> planes;
    BSPTraverse(nullptr, Record, &v);
    BSPTraverse(nullptr, Vector(), RecordWithPlanes, &v);
    BSPTraverse(nullptr, Vector(), 4.0f, RecordSphere);
    BSPTraverseVolumeApprox(nullptr, Vector(), planes, RecordWithPlanes, &v);
    EXPECT_EQ(v.order, "");
    EXPECT_TRUE(v.planeCounts.empty());
    g_hitTree = &t;
    g_hitOrder.clear();
    Vector hit(7, 7, 7);
    EXPECT_EQ(BSPHitCheck(nullptr, Vector(), Vector(1, 1, 1), &hit, HitLeafC), 0);
    EXPECT_EQ(hit, Vector(7, 7, 7));
    EXPECT_EQ(g_hitOrder, "");
}

TEST(Math3dBSP, FaceSplitClassification) {
    Tree t;
    // The result works as two bits: 1 for points behind, 2 for points in front or on the plane.
    // The face spans y from -10 to 10, so the plane y = 0 gives 3, and an empty face gives 0.
    struct Row {
        Plane plane;
        int kind;
    } rows[] = {
        {Plane(Vector(1, 0, 0), 1.0f), 2},   // face on x = 0 lies in front
        {Plane(Vector(1, 0, 0), 0.0f), 2},   // on the plane counts as front
        {Plane(Vector(1, 0, 0), -1.0f), 1},  // strictly behind
        {Plane(Vector(0, 1, 0), 0.0f), 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(RFaceSplitTest(t.root->face, r.plane), r.kind);
    }
    List<Vector> empty;
    EXPECT_EQ(RFaceSplitTest(empty, Plane(Vector(1, 0, 0), 1.0f)), 0);
}
