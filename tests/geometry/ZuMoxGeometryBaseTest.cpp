/*
 * Checks the layers, control points and normals that geometry objects share, through PlainSurface,
 * a minimal concrete class. Tables of cases pair inputs with expected counts, indices and modes,
 * including negative and out-of-range ones. Two scoped helpers, RefuseAbove and RequestedBytes,
 * install the heap's failure hook to make growth fail or to measure it. They share that one hook,
 * so they must not be alive at the same time.
 */
#include "geometry/ZuMoxGeometryBase.h"

#include "base/ZuHeap.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// The bases are abstract; a surface of no particular kind.
class PlainSurface : public ZuMoxGeometryBase
{
public:
    PlainSurface() : ZuMoxGeometryBase(nullptr) {}
    int GetAttributeType() const override { return eUnidentified; }
};

// Refuses every request above a size while in scope.
class RefuseAbove
{
public:
    explicit RefuseAbove(size_t bytes)
    {
        // Set before the hook goes in; otherwise requests would be judged by the limit of an
        // earlier use, or by 0 at first.
        Limit() = bytes;
        ZuHeapSetFailureHook([](size_t requested) { return requested > Limit(); });
    }
    // Clears the hook instead of restoring a previous one, so nesting these objects would end the
    // outer one early.
    ~RefuseAbove() { ZuHeapSetFailureHook(nullptr); }

private:
    // The hook lambda captures nothing, so the limit is kept in a function-local static that it
    // can reach. All objects of the class share it.
    static size_t& Limit()
    {
        static size_t limit = 0;
        return limit;
    }
};

// Sums the bytes of every request while in scope.
class RequestedBytes
{
public:
    RequestedBytes()
    {
        // Starts from zero for each object, since the total is static and outlives it.
        Total() = 0;
        ZuHeapSetFailureHook([](size_t bytes) {
            Total() += bytes;
            // False lets the request through: this hook only counts.
            return false;
        });
    }
    ~RequestedBytes() { ZuHeapSetFailureHook(nullptr); }

    static size_t& Total()
    {
        static size_t total = 0;
        return total;
    }
};

} // namespace

TEST(ZuMoxLayerContainer, LayersOfTypeWithElementsInLayersZeroAndTwo)
{
    PlainSurface surface;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(surface.CreateLayer(), i);
    // Elements exist where they were asked for: UVs in layers 0 and 2, normals in layer 2 alone,
    // nothing in 1 and 3. The tables below follow from this.
    surface.GetLayer(0)->GetOrCreateUVs();
    surface.GetLayer(2)->GetOrCreateUVs();
    surface.GetLayer(2)->GetOrCreateNormals();
    const int uv = ZuMoxLayer::eUVs;
    const int normal = ZuMoxLayer::eNormals;
    const int color = ZuMoxLayer::eVertexColors;
    EXPECT_EQ(surface.GetLayerCountOfType(uv), 2);
    EXPECT_EQ(surface.GetLayerCountOfType(normal), 1);
    EXPECT_EQ(surface.GetLayerCountOfType(color), 0);
    EXPECT_EQ(surface.GetLayerCountOfType(0), 0);
    struct Case
    {
        int n;
        int type;
        int index;
    };
    // Finds the layer of the n-th element of a type: the second UV set, n = 1, is in layer 2. An n
    // past the last, a negative n, or a type without elements gives -1.
    for (const Case& c : {Case{0, uv, 0}, Case{1, uv, 2}, Case{2, uv, -1}, Case{-1, uv, -1}, Case{0, normal, 2},
                          Case{1, normal, -1}, Case{0, color, -1}, Case{0, 7, -1}}) {
        EXPECT_EQ(surface.GetLayerIndexOfType(c.n, c.type), c.index) << c.n << " " << c.type;
        // Holds for the misses too, as GetLayer(-1) is null.
        EXPECT_EQ(surface.GetLayerOfType(c.n, c.type), surface.GetLayer(c.index)) << c.n << " " << c.type;
    }
    struct Position
    {
        int layer;
        int type;
        int position;
    };
    // The reverse lookup: how many layers up to and including this one have the type, less one.
    // Layer 1 has no UVs itself but still gives 0 because of layer 0, and layer 3 gives 1. Normals
    // start in layer 2, so layer 0 gives -1, and so does a layer that doesn't exist.
    for (const Position& p : {Position{0, uv, 0}, Position{1, uv, 0}, Position{2, uv, 1}, Position{3, uv, 1},
                              Position{4, uv, -1}, Position{-1, uv, -1}, Position{0, normal, -1},
                              Position{2, normal, 0}, Position{3, color, -1}})
        EXPECT_EQ(surface.GetLayerTypePosition(p.layer, p.type), p.position) << p.layer << " " << p.type;
    EXPECT_EQ(surface.GetLayer(4), nullptr);
    EXPECT_EQ(surface.GetLayer(-1), nullptr);

    // Setting null detaches the element without deleting it, so the test keeps the pointer and
    // deletes it at the end. With it gone, layer 2 falls from position 1 to 0.
    ZuMoxLayerElementUV* taken = surface.GetLayer(2)->GetUVs();
    surface.GetLayer(2)->SetUVs(nullptr);
    EXPECT_EQ(surface.GetLayerTypePosition(2, uv), 0);
    EXPECT_EQ(surface.GetLayerIndexOfType(1, uv), -1);
    delete taken;
}

TEST(ZuMoxLayerContainer, CopyLayersIsDeepAndOntoItselfChangesNothing)
{
    PlainSurface source;
    source.CreateLayer();
    source.CreateLayer();
    source.GetLayer(1)->GetOrCreateUVs()->GetDirectArray().Add(ZugeTVector2(0.5, 0.25));
    PlainSurface copy;
    // Three layers against the source's two, so the copy has to drop one and not just overwrite.
    copy.CreateLayer();
    copy.CreateLayer();
    copy.CreateLayer();
    EXPECT_TRUE(copy.CopyLayers(source));
    ASSERT_EQ(copy.GetLayerCount(), 2);
    EXPECT_NE(copy.GetLayer(1), source.GetLayer(1));
    ASSERT_NE(copy.GetLayer(1)->GetUVs(), nullptr);
    EXPECT_EQ(copy.GetLayer(1)->GetUVs()->GetDirectArray()[0], ZugeTVector2(0.5, 0.25));
    // An element the source layer lacks stays missing; the copy doesn't create an empty one.
    EXPECT_EQ(copy.GetLayer(0)->GetUVs(), nullptr);
    // Clearing the target before reading the source would lose everything here, as both are the
    // same object.
    EXPECT_TRUE(copy.CopyLayers(copy));
    EXPECT_EQ(copy.GetLayerCount(), 2);
    EXPECT_EQ(copy.GetLayer(1)->GetUVs()->GetDirectArray().GetCount(), 1);
    copy.ClearLayers();
    EXPECT_EQ(copy.GetLayerCount(), 0);
}

TEST(ZuMoxGeometryBase, InitControlPointsAndNormals)
{
    PlainSurface surface;
    EXPECT_EQ(surface.GetNormals(), nullptr);
    EXPECT_TRUE(surface.InitControlPoints(10));
    ASSERT_EQ(surface.GetControlPointsCount(), 10);
    surface.GetControlPoints()[3] = ZugeTVector(1, 2, 3, 4);
    // The same count again still zeroes the points, so the 4 written into the last component is
    // gone.
    EXPECT_TRUE(surface.InitControlPoints(10));
    EXPECT_EQ(surface.GetControlPoints()[3][3], 0.0);
    // A negative count is taken as 0 and still reports success.
    EXPECT_TRUE(surface.InitControlPoints(-4));
    EXPECT_EQ(surface.GetControlPointsCount(), 0);
    EXPECT_TRUE(surface.InitControlPoints(10));

    struct Case
    {
        int count;
        int made;
        int mapping;
    };
    // With 10 control points, a count of 0, below 0, or equal to 10 gives one normal per point,
    // mapped by vertex. Any other count, such as 24 or 1, is taken as is and mapped by polygon
    // vertex.
    for (const Case& c : {Case{0, 10, ZuMoxLayerElement::eByVertice}, Case{24, 24, ZuMoxLayerElement::eByPolygonVertex},
                          Case{10, 10, ZuMoxLayerElement::eByVertice}, Case{-3, 10, ZuMoxLayerElement::eByVertice},
                          Case{1, 1, ZuMoxLayerElement::eByPolygonVertex}}) {
        // Leaves the element of the previous case in another mode and with an extra entry, so each
        // InitNormals has something to reset. The first case has no element yet.
        if (ZuMoxLayerElementNormal* normals = surface.GetNormalElement()) {
            normals->SetReferenceMode(ZuMoxLayerElement::eIndex);
            normals->GetDirectArray().Add(ZugeTVector(1, 1, 1, 1));
        }
        EXPECT_TRUE(surface.InitNormals(c.count)) << c.count;
        // Repeated calls keep using the first layer and don't add more.
        ASSERT_EQ(surface.GetLayerCount(), 1);
        ZuMoxLayerElementNormal* normals = surface.GetNormalElement();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->GetDirectArray().GetCount(), c.made) << c.count;
        EXPECT_EQ(normals->GetMappingMode(), c.mapping) << c.count;
        EXPECT_EQ(normals->GetReferenceMode(), ZuMoxLayerElement::eDirect) << c.count;
        for (int i = 0; i < c.made; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(surface.GetNormals()[i][k], 0.0);
    }
}

TEST(ZuMoxGeometryBase, SetControlPointAt)
{
    const ZugeTVector point(1, 2, 3, 1);
    const ZugeTVector normal(0, 0, 1, 1);
    struct Case
    {
        bool withNormals;
        int index;
        bool stored;
        int points;
        int normals;
    };
    // Storing at index 5 grows 3 points and 3 normals to 6 each, and an index inside the range
    // keeps the size. Without normals nothing is stored, even for a valid index; the -1 there is
    // not compared. INT_MAX is refused because the needed count, index + 1, doesn't fit an int.
    const Case cases[] = {
        {true, 5, true, 6, 6},      {true, 1, true, 3, 3},    {true, 2, true, 3, 3},
        {false, 5, false, 3, -1},   {true, -1, false, 3, 3},  {true, INT_MIN, false, 3, 3},
        {true, INT_MAX, false, 3, 3},
    };
    for (const Case& c : cases) {
        PlainSurface surface;
        surface.InitControlPoints(3);
        if (c.withNormals)
            surface.InitNormals(0);
        EXPECT_EQ(surface.SetControlPointAt(point, normal, c.index), c.stored) << c.index;
        EXPECT_EQ(surface.GetControlPointsCount(), c.points) << c.index;
        if (c.withNormals)
            EXPECT_EQ(surface.GetNormalElement()->GetDirectArray().GetCount(), c.normals) << c.index;
        else
            EXPECT_EQ(surface.GetLayerCount(), 0);
        if (c.stored) {
            EXPECT_EQ(surface.GetControlPoints()[c.index], point);
            EXPECT_EQ(surface.GetNormals()[c.index], normal);
            // Points between the old end and the index are zero.
            for (int i = 3; i < c.index; ++i)
                EXPECT_EQ(surface.GetControlPoints()[i][3], 0.0);
        }
    }
}

TEST(ZuMoxGeometryBase, RefusedGrowthOfSetControlPointAtChangesNothing)
{
    PlainSurface surface;
    surface.InitControlPoints(3);
    surface.InitNormals(0);
    surface.GetControlPoints()[2] = ZugeTVector(7, 7, 7, 7);
    {
        // Index 1 << 20 needs more than a million points, over the limit of 1 << 20 bytes even at
        // one byte each. The inner scope removes the hook before the checks.
        RefuseAbove refuse(1 << 20);
        EXPECT_FALSE(surface.SetControlPointAt(ZugeTVector(1, 1, 1, 1), ZugeTVector(0, 1, 0, 1), 1 << 20));
    }
    EXPECT_EQ(surface.GetControlPointsCount(), 3);
    // Points and normals must stay the same length, so a refusal may not leave one of them grown.
    EXPECT_EQ(surface.GetNormalElement()->GetDirectArray().GetCount(), 3);
    EXPECT_EQ(surface.GetControlPoints()[2][3], 7.0);

    // Points growing one at a time grow their storage by doubling: all the
    // bytes requested stay a few times the final size (one block at a time
    // they would be some twenty times it).
    RequestedBytes requested;
    for (int i = 3; i < 5000; ++i)
        ASSERT_TRUE(surface.SetControlPointAt(ZugeTVector(i, 0, 0, 1), ZugeTVector(0, 0, 1, 1), i));
    // The 2 stands for points and normals. The 4 bounds doubling: the last block is under twice
    // the final size, and all blocks together are under twice the last.
    EXPECT_LE(RequestedBytes::Total(), 2 * 4 * 5000 * sizeof(ZugeTVector));
}

TEST(ZuMoxGeometryBase, AssignmentCopiesLayersAndPoints)
{
    PlainSurface source;
    source.InitControlPoints(4);
    source.GetControlPoints()[1] = ZugeTVector(1, 2, 3, 0.5);
    source.InitNormals(0);
    PlainSurface copy;
    // More points than the source and no normals, so assignment has to shrink one and create the
    // other.
    copy.InitControlPoints(9);
    copy = source;
    ASSERT_EQ(copy.GetControlPointsCount(), 4);
    EXPECT_EQ(copy.GetControlPoints()[1][3], 0.5);
    ASSERT_NE(copy.GetNormalElement(), nullptr);
    // Different pointers show that the copy has an element of its own.
    EXPECT_NE(copy.GetNormalElement(), source.GetNormalElement());
    EXPECT_EQ(copy.GetNormalElement()->GetDirectArray().GetCount(), 4);
    // Self-assignment must not clear the points before they are read.
    copy = copy;
    EXPECT_EQ(copy.GetControlPointsCount(), 4);
    EXPECT_EQ(copy.GetControlPoints()[1][3], 0.5);
}
