/*
 * Exercises the NURBS, patch and shape surfaces that the fixture's manager creates. The tests set
 * a grid size, orders and options, then read back counts, vectors and flags. Two rules recur: a
 * grid that cannot be made is refused with the surface left as it was, and assignment makes a copy
 * with storage of its own. Knot vectors are sized when InitControlPoints runs, so an order has to
 * be set before that call to have any effect on them.
 */
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"

#include "GeometryFixture.h"
#include "base/ZuHeap.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace geometrytest;

namespace {

class ZuMoxSurfaceTest : public GeometryTest
{
};

// A null vector becomes an empty one, so a missing multiplicity vector shows up as a failed
// comparison and not as a read through null. Otherwise exactly count ints are read, so count must
// not exceed what the vector holds.
std::vector<int> IntsOf(const int* values, int count)
{
    return values ? std::vector<int>(values, values + count) : std::vector<int>();
}

} // namespace

TEST_F(ZuMoxSurfaceTest, KnotCountRule)
{
    struct Case
    {
        int order;
        int count;
        int type;
        // The expected result, where -1 stands for a count that is negative or does not fit an
        // int.
        int knots;
    };
    // An open direction has order + count knots, so 4 and 6 give 10. A periodic or closed one has
    // count + 2 * order - 1, so 4 and 6 give 13. Types 7 and -1 are no known type and follow the
    // open rule: 2 + 3 = 5. The last row brackets the limit: order INT_MAX / 2 + 1 with no points
    // gives exactly INT_MAX, one more overflows, and -5 + 2 is negative.
    const Case cases[] = {
        {4, 6, ZuMoxNurb::eOpen, 10},   {4, 6, ZuMoxNurb::ePeriodic, 13}, {4, 6, ZuMoxNurb::eClosed, 13},
        {3, 4, ZuMoxNurb::eOpen, 7},    {3, 5, ZuMoxNurb::eClosed, 10},   {0, 0, ZuMoxNurb::eOpen, 0},
        {2, 3, 7, 5},                   {2, 3, -1, 5},                    {INT_MAX, 1, ZuMoxNurb::eOpen, -1},
        {INT_MAX / 2 + 1, 0, ZuMoxNurb::eClosed, INT_MAX}, {INT_MAX / 2 + 2, 0, ZuMoxNurb::eClosed, -1}, {-5, 2, ZuMoxNurb::eOpen, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZuMoxNurb::KnotCountOf(c.order, c.count, c.type), c.knots)
            << c.order << " " << c.count << " " << c.type;
}

TEST_F(ZuMoxSurfaceTest, NewSurfacesAndTheirKinds)
{
    ZuMoxNurb* nurb = m_manager->CreateNurb();
    EXPECT_EQ(nurb->GetAttributeType(), ZuMoxNodeAttribute::eNurb);
    EXPECT_STREQ(nurb->GetTypeName(), "Nurb");
    EXPECT_EQ(nurb->GetTypeNames().GetCount(), 0);
    EXPECT_EQ(nurb->GetUType(), ZuMoxNurb::eOpen);
    EXPECT_EQ(nurb->GetVType(), ZuMoxNurb::eOpen);
    EXPECT_EQ(nurb->GetSurfaceMode(), 4);
    EXPECT_EQ(nurb->GetUOrder(), 0);
    // No vectors exist before InitControlPoints, so a caller has to expect null here.
    EXPECT_EQ(nurb->GetUKnotVector(), nullptr);
    EXPECT_EQ(nurb->GetVMultiplicityVector(), nullptr);
    EXPECT_FALSE(nurb->GetApplyFlipUV());
    EXPECT_FALSE(nurb->GetApplyFlipLinks());
    ZuMoxPatch* patch = m_manager->CreatePatch();
    EXPECT_EQ(patch->GetAttributeType(), ZuMoxNodeAttribute::ePatch);
    EXPECT_STREQ(patch->GetTypeName(), "Patch");
    EXPECT_EQ(patch->GetUType(), ZuMoxPatch::eLinear);
    EXPECT_EQ(patch->GetVType(), ZuMoxPatch::eLinear);
    EXPECT_EQ(patch->GetSurfaceMode(), 4);
    EXPECT_FALSE(patch->GetUClosed());
    EXPECT_FALSE(patch->GetVCapped(1));
    ZuMoxShape* shape = m_manager->CreateShape();
    EXPECT_EQ(shape->GetAttributeType(), ZuMoxNodeAttribute::eUnidentified);
    EXPECT_STREQ(shape->GetTypeName(), "");
    EXPECT_TRUE(m_manager->DestroyShape(shape));
    // The manager answers false for a shape it has already destroyed.
    EXPECT_FALSE(m_manager->DestroyShape(shape));
}

TEST_F(ZuMoxSurfaceTest, NurbInitControlPoints)
{
    ZuMoxNurb* nurb = m_manager->CreateNurb();
    nurb->SetOrder(3, 3);
    // With both orders 3, the open U direction gets 3 + 4 = 7 knots and the closed V direction 5 +
    // 2 * 3 - 1 = 10. Each multiplicity vector has one entry per control point of its direction,
    // starting at 1.
    ASSERT_TRUE(nurb->InitControlPoints(4, ZuMoxNurb::eOpen, 5, ZuMoxNurb::eClosed));
    EXPECT_EQ(nurb->GetControlPointsCount(), 20);
    EXPECT_EQ(nurb->GetUKnotCount(), 7);
    EXPECT_EQ(nurb->GetVKnotCount(), 10);
    EXPECT_EQ(nurb->GetUKnotCapacity(), 7);
    EXPECT_EQ(nurb->GetVKnotCapacity(), 10);
    EXPECT_EQ(IntsOf(nurb->GetUMultiplicityVector(), 4), std::vector<int>(4, 1));
    EXPECT_EQ(IntsOf(nurb->GetVMultiplicityVector(), 5), std::vector<int>(5, 1));
    ASSERT_TRUE(nurb->InitControlPoints(4, ZuMoxNurb::eOpen, 5, ZuMoxNurb::ePeriodic));
    EXPECT_EQ(nurb->GetVType(), ZuMoxNurb::ePeriodic);
    // A mark in the last of the 7 U knots; the refused calls below must leave it in place.
    nurb->GetUKnotVector()[6] = 1.5;

    // An order set afterwards changes the count, not the vectors.
    nurb->SetOrder(5, 3);
    // The count is worked out from the current order, 5 + 4 = 9, while the capacity is still the 7
    // allocated earlier. A loop over the vector must therefore be bounded by the capacity.
    EXPECT_EQ(nurb->GetUKnotCount(), 9);
    EXPECT_EQ(nurb->GetUKnotCapacity(), 7);

    struct Refused
    {
        const char* what;
        int uOrder;
        int uCount;
        int vCount;
    };
    // Each row breaks one condition. 65536 * 65536 is 2^32, past what an int can count, and order
    // -10 with 4 points would give -6 knots.
    const Refused refused[] = {
        {"negative U count", 3, -1, 5},
        {"negative V count", 3, 4, -2},
        {"points past the array limit", 3, 65536, 65536},
        {"a knot count that overflows", INT_MAX, 4, 5},
        {"a negative knot count", -10, 4, 5},
    };
    for (const Refused& r : refused) {
        nurb->SetOrder(r.uOrder, 3);
        EXPECT_FALSE(nurb->InitControlPoints(r.uCount, ZuMoxNurb::eOpen, r.vCount, ZuMoxNurb::eOpen)) << r.what;
        EXPECT_EQ(nurb->GetControlPointsCount(), 20) << r.what;
        EXPECT_EQ(nurb->GetUCount(), 4) << r.what;
        // The refused calls ask for an open V direction, so a type that is still periodic shows
        // that types are not stored before the sizes have been accepted.
        EXPECT_EQ(nurb->GetVType(), ZuMoxNurb::ePeriodic) << r.what;
        EXPECT_EQ(nurb->GetUKnotCapacity(), 7) << r.what;
        EXPECT_EQ(nurb->GetUKnotVector()[6], 1.5) << r.what;
    }
    // A growth memory refuses leaves it as it was too.
    nurb->SetOrder(3, 3);
    // The hook returns true for a request that is to fail. 10000 control points need far more than
    // 4096 bytes, so the growth cannot succeed. The hook is removed right after the call, since it
    // would go on refusing large requests.
    ZuHeapSetFailureHook([](size_t bytes) { return bytes > 4096; });
    EXPECT_FALSE(nurb->InitControlPoints(100, ZuMoxNurb::eOpen, 100, ZuMoxNurb::eOpen));
    ZuHeapSetFailureHook(nullptr);
    EXPECT_EQ(nurb->GetControlPointsCount(), 20);
    EXPECT_EQ(nurb->GetUKnotVector()[6], 1.5);
}

TEST_F(ZuMoxSurfaceTest, NurbAssignmentCopiesEverything)
{
    ZuMoxNurb* source = m_manager->CreateNurb();
    source->SetOrder(4, 2);
    source->SetStep(6, 7);
    source->SetSurfaceMode(2);
    source->SetApplyFlipUV(true);
    // Closed U with order 4 and 5 points gives 12 knots, open V with order 2 and 3 points gives 5,
    // and the grid has 15 points, so index 14 used below is the last one.
    ASSERT_TRUE(source->InitControlPoints(5, ZuMoxNurb::eClosed, 3, ZuMoxNurb::eOpen));
    for (int i = 0; i < source->GetUKnotCapacity(); ++i)
        source->GetUKnotVector()[i] = 0.5 * i;
    for (int i = 0; i < source->GetVKnotCapacity(); ++i)
        source->GetVKnotVector()[i] = -i;
    source->GetUMultiplicityVector()[2] = 3;
    source->GetVMultiplicityVector()[0] = 2;
    source->GetControlPoints()[14] = ZugeTVector(1, 2, 3, 0.5);
    ZuMoxNurb* copy = m_manager->CreateNurb();
    // The source has this flag off, so the copy must lose it: assignment overwrites flags and does
    // not merge them.
    copy->SetApplyFlipLinks(true);
    *copy = *source;
    *copy = *copy;
    // These values are read after the copy was also assigned to itself, which must not disturb its
    // vectors or points.
    EXPECT_EQ(copy->GetUOrder(), 4);
    EXPECT_EQ(copy->GetVOrder(), 2);
    EXPECT_EQ(copy->GetUStep(), 6);
    EXPECT_EQ(copy->GetVStep(), 7);
    EXPECT_EQ(copy->GetSurfaceMode(), 2);
    EXPECT_TRUE(copy->GetApplyFlipUV());
    EXPECT_FALSE(copy->GetApplyFlipLinks());
    EXPECT_EQ(copy->GetUType(), ZuMoxNurb::eClosed);
    EXPECT_EQ(copy->GetVCount(), 3);
    ASSERT_EQ(copy->GetUKnotCapacity(), 12);
    ASSERT_EQ(copy->GetVKnotCapacity(), 5);
    // The copy owns separate storage; a shared pointer would let a change to one surface show in
    // the other.
    EXPECT_NE(copy->GetUKnotVector(), source->GetUKnotVector());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(copy->GetUKnotVector()[i], 0.5 * i);
    EXPECT_EQ(copy->GetVKnotVector()[4], -4.0);
    EXPECT_EQ(IntsOf(copy->GetUMultiplicityVector(), 5), (std::vector<int>{1, 1, 3, 1, 1}));
    EXPECT_EQ(IntsOf(copy->GetVMultiplicityVector(), 3), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(copy->GetControlPoints()[14][3], 0.5);

    // A source whose order changed after its vectors were made: no more is
    // read than it holds.
    source->SetOrder(9, 9);
    *copy = *source;
    // With order 9 the closed U direction counts 5 + 18 - 1 = 22 knots, but the source still holds
    // 12. The copy is made with 22, takes knots 0 to 11, the last being 0.5 * 11 = 5.5, and has 0
    // from the first knot beyond them.
    EXPECT_EQ(copy->GetUKnotCapacity(), source->GetUKnotCount());
    EXPECT_EQ(copy->GetUKnotVector()[11], 5.5);
    EXPECT_EQ(copy->GetUKnotVector()[12], 0.0);
}

TEST_F(ZuMoxSurfaceTest, PatchSizesAndAssignment)
{
    ZuMoxPatch* patch = m_manager->CreatePatch();
    ASSERT_TRUE(patch->InitControlPoints(3, ZuMoxPatch::eBezier, 4, ZuMoxPatch::eBSpline));
    EXPECT_EQ(patch->GetControlPointsCount(), 12);
    EXPECT_EQ(patch->GetUType(), ZuMoxPatch::eBezier);
    EXPECT_EQ(patch->GetVCount(), 4);
    // Two negative sizes and a product that overflows an int. The refused calls pass another type,
    // so the Bezier type checked below would reveal a partial update.
    for (auto [u, v] : {std::pair{-1, 2}, std::pair{2, -1}, std::pair{INT_MAX, 2}}) {
        EXPECT_FALSE(patch->InitControlPoints(u, ZuMoxPatch::eCardinal, v, ZuMoxPatch::eCardinal));
        EXPECT_EQ(patch->GetControlPointsCount(), 12);
        EXPECT_EQ(patch->GetUCount(), 3);
        EXPECT_EQ(patch->GetUType(), ZuMoxPatch::eBezier);
    }
    patch->SetStep(5, 6);
    patch->SetClosed(true, false);
    patch->SetUCapped(true, false);
    patch->SetVCapped(false, true);
    patch->SetSurfaceMode(1);
    for (int i = 0; i < 12; ++i)
        patch->GetControlPoints()[i] = ZugeTVector(i, 0, 0, 1);
    EXPECT_TRUE(patch->GetUCapped(0));
    EXPECT_FALSE(patch->GetUCapped(1));
    // The index picks one of two ends, 0 or 1; anything outside answers false and does not read
    // past the pair.
    EXPECT_FALSE(patch->GetUCapped(2));
    EXPECT_FALSE(patch->GetVCapped(-1));
    ZuMoxPatch* copy = m_manager->CreatePatch();
    // Starting from a single point makes the assignment replace existing storage of the wrong
    // size.
    copy->InitControlPoints(1, ZuMoxPatch::eLinear, 1, ZuMoxPatch::eLinear);
    *copy = *patch;
    *copy = *copy;
    EXPECT_EQ(copy->GetUStep(), 5);
    EXPECT_EQ(copy->GetVStep(), 6);
    EXPECT_TRUE(copy->GetUClosed());
    EXPECT_FALSE(copy->GetVClosed());
    EXPECT_TRUE(copy->GetUCapped(0));
    EXPECT_FALSE(copy->GetUCapped(1));
    EXPECT_FALSE(copy->GetVCapped(0));
    EXPECT_TRUE(copy->GetVCapped(1));
    EXPECT_EQ(copy->GetSurfaceMode(), 1);
    EXPECT_EQ(copy->GetVType(), ZuMoxPatch::eBSpline);
    ASSERT_EQ(copy->GetControlPointsCount(), 12);
    EXPECT_EQ(copy->GetControlPoints()[11][0], 11.0);
}

TEST_F(ZuMoxSurfaceTest, ShapeAssignmentCopiesLayersAndPoints)
{
    ZuMoxShape* shape = m_manager->CreateShape();
    shape->InitControlPoints(2);
    shape->GetControlPoints()[1] = ZugeTVector(4, 5, 6, 1);
    shape->InitNormals(0);
    ZuMoxShape* copy = m_manager->CreateShape();
    *copy = *shape;
    ASSERT_EQ(copy->GetControlPointsCount(), 2);
    EXPECT_EQ(copy->GetControlPoints()[1][2], 6.0);
    ASSERT_NE(copy->GetNormalElement(), nullptr);
    // Two normals are expected, one for each control point, although InitNormals was given 0.
    EXPECT_EQ(copy->GetNormalElement()->GetDirectArray().GetCount(), 2);
}
