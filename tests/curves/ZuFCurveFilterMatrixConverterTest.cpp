/*
 * Checks the conversion of the nine translation, rotation and scaling curves of a node from one
 * set of pivot matrices and rotation order to another. Most tests build a node with TransformNode,
 * clone it where the old motion is needed, run Apply, and compare the curves or the matrices made
 * from them. Apply puts new curves in place of the ones it converts, so curves have to be fetched
 * again after it, and a changed pointer shows that a curve was replaced. The later tests call
 * composition and decomposition directly, without curves.
 */
#include "FrameFixture.h"
#include "RotationFixture.h"
#include "base/ZugeEuler.h"
#include "curves/ZuFCurveFilterMatrixConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace curvetest;

using Matrix = std::array<double, 16>;

// Keys of each of the nine curves of a transform (T, R, S; X, Y, Z) at
// frames: linear keys whose values come from the channel and the frame.
using ValueOf = float (*)(int channel, int64_t frame);

// Channel 0 is 1 at frame 0 and 6 at frame 10. Scaling starts at 1.0, 1.1 and 1.2 and grows by
// 0.05 a frame; it stays above zero from frame 0 on, because an axis scaled to zero loses its
// rotation.
float Ramp(int channel, int64_t frame)
{
    return channel >= 6 ? 1.0f + 0.1f * float(channel - 6) + 0.05f * float(frame)
                        : float(channel + 1) * (1.0f + 0.5f * float(frame));
}

// The children are in the order T, R, S, which Curve relies on. An empty list of frames gives
// curves that have a default value and no keys.
NodePtr TransformNode(std::initializer_list<int64_t> frames, ValueOf value = Ramp,
                      int interpolation = Key::eInterpolationLinear, int tangentMode = Key::eTangentAuto)
{
    NodePtr root(ZuFCurveNode::Create("Transform", nullptr, 0, 0));
    const char* const types[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"};
    const char* const names[] = {"T", "R", "S"};
    for (int part = 0; part < 3; ++part) {
        ZuFCurveNode* channel = ZuFCurveNode::CreateForDataType(FindDataType(types[part]), names[part]);
        channel->EnsureCurves();
        for (int axis = 0; axis < 3; ++axis) {
            ZuFCurve& curve = *channel->Get(axis)->GetFCurve();
            // The default equals the value at frame 0, so a keyless curve still has a value that
            // can be predicted for its channel.
            curve.SetDefaultValue(value(3 * part + axis, 0));
            // KeySet fills keys by index, so the buffer must have its size before the loop.
            curve.ResizeKeyBuffer(int(frames.size()));
            int k = 0;
            for (int64_t frame : frames)
                curve.KeySet(k++, Frames(frame), value(3 * part + axis, frame), interpolation, tangentMode, 0.0f,
                             0.0f, 0, Key::kDefaultWeightValue, Key::kDefaultWeightValue, 0.0f, 0.0f);
        }
        root->Add(channel);
    }
    return root;
}

// Channel 5 is child 5 / 3 = 1 and axis 5 % 3 = 2, the Z rotation. Call it again after Apply,
// since the old reference may no longer be the node's curve.
ZuFCurve* Curve(const ZuFCurveNode& node, int channel)
{
    return node.Get(channel / 3)->Get(channel % 3)->GetFCurve();
}

// A converter that only converts, at one frame.
void OnlyConvert(ZuFCurveFilterMatrixConverter& filter)
{
    // The period has to be set, as the constructor leaves it 0 and Apply refuses that. Resampling
    // and key reduction are turned off because they would change the keys that the tests count.
    filter.SetPeriod(Frames(1));
    filter.SetResampleRotation(false);
    filter.SetApplyConstantKeyReducer(false);
}

// Raw ticks rather than frames, for the grids with keys between two frames.
std::vector<int64_t> KeyTicks(const ZuFCurve& curve)
{
    std::vector<int64_t> ticks;
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        ticks.push_back(curve.KeyGetTime(i).Get());
    return ticks;
}

ZugeAffineMatrix TranslationMatrix(double x, double y, double z)
{
    ZugeAffineMatrix m;
    // The translation sits in entries 12 to 14, the fourth group of four; the first three groups
    // are the axes.
    double* raw = m;
    raw[12] = x;
    raw[13] = y;
    raw[14] = z;
    return m;
}

// The rotation comes in as a matrix and not as angles, so the caller decides its order.
// Translation and scaling are turned into matrices of their own first.
Matrix Compose(ZuFCurveFilterMatrixConverter& filter, const ZuPivotMatrixSet& set, const double t[3],
               const double rotation[16], const double s[3])
{
    double T[16], S[16];
    ZugeMatrixIdentity(T);
    T[12] = t[0];
    T[13] = t[1];
    T[14] = t[2];
    ZugeMatrixIdentity(S);
    ZugeMatrixSetDiagonal(S, s);
    Matrix out;
    filter.ComposeTransform(set, T, rotation, S, out.data());
    return out;
}

// Turns are compared through this matrix, as different angles or orders can describe the same
// turn.
Matrix RotationMatrix(int order, const double euler[3])
{
    Matrix m;
    ZugeMatrixIdentity(m.data());
    ZuRotationOrder(order).EulerToMatrix(m.data(), euler);
    return m;
}

void ExpectMatrixNear(const Matrix& a, const Matrix& b, double tolerance, const char* what, int run)
{
    for (int i = 0; i < 15; ++i) {
        // Skips entries 3, 7 and 11, and the loop ends before 15. What remains are the three axes
        // and the translation, 12 numbers.
        if (i % 4 != 3) {
            EXPECT_NEAR(a[size_t(i)], b[size_t(i)], tolerance) << what << ", entry " << i << ", run " << run;
        }
    }
}

// Matrices of the kinds the node pivot conversion puts in a set.
struct RandomMatrices
{
    std::mt19937 random;
    std::uniform_real_distribution<double> angle{-180.0, 180.0};
    std::uniform_real_distribution<double> offset{-5.0, 5.0};
    std::uniform_real_distribution<double> scale{0.5, 2.0};

    explicit RandomMatrices(unsigned seed) : random(seed) {}

    ZugeAffineMatrix Rotation()
    {
        ZugeAffineMatrix m;
        ZugeEulerXYZToMatrix(m, angle(random), angle(random), angle(random));
        return m;
    }
    // The order in which C++ evaluates the three arguments is not fixed, so one seed may give
    // different offsets with another compiler.
    ZugeAffineMatrix Translation() { return TranslationMatrix(offset(random), offset(random), offset(random)); }
    // Scaled rotated axes moved: every matrix whose axes are orthogonal.
    ZugeAffineMatrix General()
    {
        ZugeAffineMatrix m = Rotation();
        double* raw = m;
        for (int row = 0; row < 3; ++row) {
            // One factor for a whole row, since a row is an axis: its length changes and the axes
            // stay at right angles. Factors from 0.5 to 2 keep the axis clear of zero.
            double k = scale(random);
            for (int c = 0; c < 3; ++c)
                raw[4 * row + c] *= k;
            raw[12 + row] = offset(random);
        }
        return m;
    }
    // Factors on the diagonal and an offset, with no turn.
    ZugeAffineMatrix Diagonal()
    {
        ZugeAffineMatrix m = TranslationMatrix(offset(random), offset(random), offset(random));
        double* raw = m;
        raw[0] = scale(random);
        raw[5] = scale(random);
        raw[10] = scale(random);
        return m;
    }
    // True three times in four, so a set ends up with a mix of filled and identity positions.
    bool Often() { return std::uniform_int_distribution<int>(0, 3)(random) != 0; }
    void Fill(double out[3], std::uniform_real_distribution<double>& values)
    {
        for (int i = 0; i < 3; ++i)
            out[i] = values(random);
    }
};

const char* const kInvalid = "MatrixConverter, invalid apply method.";

TEST(ZuFCurveFilterMatrixConverterTest, Failures)
{
    ZuFCurveFilterMatrixConverter filter;
    ZuFCurve curve;
    ZuFCurve* curves[] = {&curve};
    // A lone curve or an array does not say which channel is which, so these two forms are refused
    // with code 2.
    EXPECT_FALSE(filter.Apply(curve));
    EXPECT_EQ(filter.GetErrorCode(), 2);
    EXPECT_STREQ(filter.GetErrorText(), kInvalid);
    EXPECT_FALSE(filter.Apply(curves, 1));
    EXPECT_EQ(filter.GetErrorCode(), 2);
    EXPECT_STREQ(filter.GetErrorText(), kInvalid);

    // The constructor leaves the period 0.
    NodePtr node = TransformNode({0, 10});
    // Kept to show that a refused Apply leaves the node with the curve it had.
    ZuFCurve* x = Curve(*node, 0);
    // The two sets are still equal here, so the period is checked even when there is nothing to
    // convert.
    EXPECT_FALSE(filter.Apply(*node, true));
    EXPECT_EQ(filter.GetErrorCode(), 4);
    EXPECT_STREQ(filter.GetErrorText(), "MatrixConverter, The period must be greater than 0.");
    EXPECT_EQ(Curve(*node, 0), x);
    EXPECT_EQ(Curve(*node, 3)->KeyGetCount(), 2);

    // Spans of more samples than a curve holds.
    filter.SetPeriod(ZuTime(1));
    // Makes the sets differ. With equal sets there would be no conversion, and so no count of
    // samples to refuse.
    filter.SetSourceMatrix(0, TranslationMatrix(1, 2, 3));
    EXPECT_FALSE(filter.Apply(*node, true));
    EXPECT_EQ(filter.GetErrorCode(), 4);
    EXPECT_STREQ(filter.GetErrorText(), "MatrixConverter, Too many samples for the period.");
    EXPECT_EQ(Curve(*node, 0), x);
}

TEST(ZuFCurveFilterMatrixConverterTest, MissingChannelChangesNothing)
{
    NodePtr node = TransformNode({0, 10});
    // Takes away the whole scaling child, while translation and rotation are still complete.
    node->Delete(2);
    ZuFCurve* x = Curve(*node, 0);
    ZuFCurveFilterMatrixConverter filter;
    OnlyConvert(filter);
    filter.SetSourceMatrix(0, TranslationMatrix(1, 2, 3));
    EXPECT_FALSE(filter.Apply(*node, true));
    EXPECT_EQ(filter.GetErrorCode(), 3);
    EXPECT_STREQ(filter.GetErrorText(), "MatrixConverter, Missing curve.");
    EXPECT_EQ(Curve(*node, 0), x);
    // The X translation could have been converted without the scaling, but nothing may be changed
    // unless the nine curves are all there.
    EXPECT_EQ(KeyTicks(*x), (std::vector<int64_t>{0, Frames(10).Get()}));
}

TEST(ZuFCurveFilterMatrixConverterTest, EqualSetsStillUnrollResampleAndReduce)
{
    // The Z rotation falls from 170 to -170, a jump of 340 degrees. Unrolled, the second key
    // becomes -170 + 360 = 190, a step of 20.
    auto value = [](int channel, int64_t frame) -> float {
        if (channel == 5)
            return frame == 0 ? 170.0f : -170.0f;
        return channel >= 6 ? 1.0f : float(frame);
    };
    NodePtr node = TransformNode({0, 2}, value);
    ZuFCurve* x = Curve(*node, 0);
    ZuFCurveFilterMatrixConverter filter;
    filter.SetPeriod(Frames(1));
    // The result speaks of the conversion alone: with equal sets it is false with code 1, although
    // the steps after it do change the curves, as the checks below show.
    EXPECT_FALSE(filter.Apply(*node, true));
    EXPECT_EQ(filter.GetErrorCode(), 1);
    EXPECT_STREQ(filter.GetErrorText(), "MatrixConverter, No key were changed by filter.");
    // Without a conversion the curves are edited in place and the pointer stays.
    EXPECT_EQ(Curve(*node, 0), x);
    // Unrolled, then a key every frame.
    ZuFCurve& z = *Curve(*node, 5);
    EXPECT_EQ(KeyTimes(z), FrameTimes({0, 1, 2}));
    EXPECT_FLOAT_EQ(z.KeyGetValue(2), 190.0f);
    // Constant scaling keys went.
    EXPECT_EQ(Curve(*node, 6)->KeyGetCount(), 0);
    // The value the removed keys held has to remain as the curve's own value.
    EXPECT_FLOAT_EQ(Curve(*node, 6)->GetValue(), 1.0f);
}

TEST(ZuFCurveFilterMatrixConverterTest, ARefusedConversionRunsNoStepAfterIt)
{
    // Keys the steps after a conversion would unroll and reduce.
    auto value = [](int channel, int64_t frame) -> float {
        if (channel == 5)
            return frame == 0 ? 170.0f : -170.0f;
        return channel >= 6 ? 1.0f : float(frame);
    };
    for (bool missing : {false, true}) {
        SCOPED_TRACE(missing);
        NodePtr node = TransformNode({0, 2}, value);
        // Removes the Y translation alone, so its parent is still there and the gap is one level
        // deeper than a missing channel.
        if (missing)
            node->Get(0)->Delete(1);
        ZuFCurveFilterMatrixConverter filter;
        // One tick apart: more samples than a curve holds.
        filter.SetPeriod(missing ? Frames(1) : ZuTime(1));
        filter.SetSourceMatrix(0, TranslationMatrix(1, 2, 3));
        EXPECT_FALSE(filter.Apply(*node, true));
        EXPECT_EQ(filter.GetErrorCode(), missing ? 3 : 4);
        ZuFCurve& z = *Curve(*node, 5);
        // No key at frame 1 means no resampling, -170 means no unrolling, and two scaling keys
        // mean no reduction.
        EXPECT_EQ(KeyTimes(z), FrameTimes({0, 2}));
        EXPECT_FLOAT_EQ(z.KeyGetValue(1), -170.0f);
        EXPECT_EQ(Curve(*node, 6)->KeyGetCount(), 2);
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, TranslationOfTheSourceMovesTheTranslationKeys)
{
    NodePtr node = TransformNode({0, 10});
    // A copy with its keys, to give the values before the conversion.
    NodePtr old(node->CloneWithKeys(false));
    ZuFCurveFilterMatrixConverter filter;
    OnlyConvert(filter);
    filter.SetSourceMatrix(0, TranslationMatrix(1, 2, 3));
    ASSERT_TRUE(filter.Apply(*node, true));
    // The source offset goes straight into the translation; rotation and scaling must come out as
    // they were.
    const double shift[9] = {1, 2, 3, 0, 0, 0, 0, 0, 0};
    for (int channel = 0; channel < 9; ++channel) {
        ZuFCurve& curve = *Curve(*node, channel);
        // Frames 0 to 10 with both ends, one sample a frame.
        ASSERT_EQ(curve.KeyGetCount(), 11) << channel;
        for (int k = 0; k < 11; ++k) {
            ZuTime t = curve.KeyGetTime(k);
            EXPECT_EQ(t, Frames(k));
            EXPECT_NEAR(curve.KeyGetValue(k), Curve(*old, channel)->Evaluate(t) + shift[channel], 1e-4)
                << channel << " at frame " << k;
        }
        // The default value is converted like the keys, or the curve would jump back once its keys
        // were removed.
        EXPECT_NEAR(curve.GetValue(), Curve(*old, channel)->GetValue() + shift[channel], 1e-5) << channel;
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, SampleGrids)
{
    // The period is one frame, and half a frame is the smallest step needed to write the expected
    // grids.
    const int64_t half = Frames(1).Get() / 2;
    const int64_t frame = Frames(1).Get();
    struct Case
    {
        const char* what;
        std::vector<int64_t> keys; // ticks of the X translation keys
        // The first decides whether the end of the span gets a sample, the second whether the
        // first sample moves back to a multiple of the period. A start at 2.5 frames becomes 2
        // when aligned; otherwise the samples run 2.5, 3.5 up to 9.5, followed by the end at 10. A
        // start at -2.5 becomes -3, so the rounding goes down and not towards zero.
        bool endAtStop, align;
        std::vector<int64_t> samples; // in half frames
        bool lastOnTheEnd = false;    // the last sample is the end key, off the grid
    } cases[] = {
        {"end at stop", {0, 10 * frame}, true, true, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"end on the grid", {0, 10 * frame}, false, true, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}},
        {"aligned start", {5 * half, 10 * frame}, true, true, {4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"start kept", {5 * half, 10 * frame}, true, false, {5, 7, 9, 11, 13, 15, 17, 19, 20}},
        {"negative start aligned down", {-5 * half, frame}, true, true, {-6, -4, -2, 0, 2}},
        // Less than 2.5 percent of a period before the end: no grid sample.
        {"end near the grid", {0, 4 * frame + half / 40}, true, true, {0, 2, 4, 6, 0}, true},
    };
    for (const Case& test : cases) {
        // Just the X translation gets keys, so it alone sets the range that is sampled.
        NodePtr node = TransformNode({});
        ZuFCurve& x = *Curve(*node, 0);
        for (int64_t tick : test.keys)
            x.KeyAppend(ZuTime(tick), 1.0f);
        ZuFCurveFilterMatrixConverter filter;
        OnlyConvert(filter);
        filter.SetEndAtStop(test.endAtStop);
        filter.SetAlignStartToPeriod(test.align);
        filter.SetSourceMatrix(0, TranslationMatrix(1, 0, 0));
        ASSERT_TRUE(filter.Apply(*node, true)) << test.what;
        std::vector<int64_t> expected;
        for (int64_t h : test.samples)
            expected.push_back(h * half);
        // The list can't express a time off the half-frame grid, so its last entry is a
        // placeholder. In that case the end is 1/80 of a frame after frame 4, which is 1.25
        // percent of the period, and the sample at frame 4 gives way to it.
        if (test.lastOnTheEnd)
            expected.back() = test.keys.back();
        // One channel each of translation, rotation and scaling: the samples are at the same times
        // in each, also in curves that had no keys.
        for (int channel : {0, 5, 8})
            EXPECT_EQ(KeyTicks(*Curve(*node, channel)), expected) << test.what << ", channel " << channel;
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, SpanBoundsTheSamples)
{
    NodePtr node = TransformNode({0, 10});
    ZuFCurveFilterMatrixConverter filter;
    OnlyConvert(filter);
    filter.SetStartTime(Frames(3));
    filter.SetStopTime(Frames(6));
    filter.SetSourceMatrix(0, TranslationMatrix(1, 0, 0));
    ASSERT_TRUE(filter.Apply(*node, true));
    // Both bounds get a sample. The keys at 0 and 10 lie outside the span and are not carried
    // over.
    EXPECT_EQ(KeyTimes(*Curve(*node, 0)), FrameTimes({3, 4, 5, 6}));
}

TEST(ZuFCurveFilterMatrixConverterTest, SamplesTakeTheKindOfTheirKey)
{
    struct Case
    {
        // Kind of the source keys, then the kind expected of each sample. Mode 0 on a constant key
        // comes back as auto.
        int interpolation, mode;
        int expectedInterpolation, expectedMode;
    } cases[] = {
        {Key::eInterpolationLinear, Key::eTangentAuto, Key::eInterpolationLinear, Key::eTangentAuto},
        {Key::eInterpolationConstant, 0, Key::eInterpolationConstant, Key::eTangentAuto},
        {Key::eInterpolationCubic, Key::eTangentUser, Key::eInterpolationCubic, Key::eTangentUser},
        {Key::eInterpolationCubic, Key::eTangentBreak, Key::eInterpolationCubic, Key::eTangentBreak},
        {Key::eInterpolationCubic, Key::eTangentAutoBreak, Key::eInterpolationCubic, Key::eTangentAutoBreak},
        {Key::eInterpolationCubic, Key::eTangentTCB, Key::eInterpolationCubic, Key::eTangentTCB},
    };
    for (const Case& test : cases) {
        NodePtr node = TransformNode({0, 4}, Ramp, test.interpolation, test.mode);
        ZuFCurveFilterMatrixConverter filter;
        OnlyConvert(filter);
        filter.SetSourceMatrix(0, TranslationMatrix(1, 0, 0));
        ASSERT_TRUE(filter.Apply(*node, true));
        // The Y translation keeps its values under a shift along X, but its curve is still rebuilt
        // from samples.
        ZuFCurve& y = *Curve(*node, 1);
        for (int k = 0; k < y.KeyGetCount(); ++k) {
            EXPECT_EQ(y.KeyGetInterpolation(k), test.expectedInterpolation) << test.interpolation << " " << k;
            EXPECT_EQ(y.KeyGetTangentMode(k), test.expectedMode) << test.mode << " " << k;
        }
    }
    // A curve without keys gives cubic auto samples.
    NodePtr node = TransformNode({0, 4}, Ramp, Key::eInterpolationLinear);
    // The other curves stay linear, so cubic samples here can't have been taken from a neighbour.
    Curve(*node, 4)->KeyClear();
    ZuFCurveFilterMatrixConverter filter;
    OnlyConvert(filter);
    filter.SetSourceMatrix(0, TranslationMatrix(1, 0, 0));
    ASSERT_TRUE(filter.Apply(*node, true));
    EXPECT_EQ(Curve(*node, 4)->KeyGetInterpolation(2), Key::eInterpolationCubic);
    EXPECT_EQ(Curve(*node, 4)->KeyGetTangentMode(2), Key::eTangentAuto);
}

TEST(ZuFCurveFilterMatrixConverterTest, TranslationCurvesReplacedOnlyWhenAffected)
{
    // A fixed turn before the rotation leaves the translation alone. An offset at one of the other
    // positions ends up in the translation, so those curves must be rebuilt even though the caller
    // said they were not affected.
    struct Case
    {
        const char* what;
        int position;
        bool replaced;
    } cases[] = {
        {"pre-rotation", 3, false},
        {"rotation pivot", 11, true},
        {"scaling pivot", 12, true},
        {"scaling offset", 8, true},
    };
    for (const Case& test : cases) {
        NodePtr node = TransformNode({0, 2});
        ZuFCurve* x = Curve(*node, 0);
        ZuFCurve* rx = Curve(*node, 3);
        ZuFCurveFilterMatrixConverter filter;
        OnlyConvert(filter);
        // Goes in as false and is read back after Apply, which sets it to true when it had to
        // replace the translation curves.
        filter.SetTranslationAffected(false);
        filter.SetSourceMatrix(test.position, test.position == 3 ? RandomMatrices(1).Rotation()
                                                                 : TranslationMatrix(0.5, 1, 2));
        ASSERT_TRUE(filter.Apply(*node, true)) << test.what;
        EXPECT_EQ(Curve(*node, 0) != x, test.replaced) << test.what;
        EXPECT_EQ(filter.GetTranslationAffected(), test.replaced) << test.what;
        // The rotation curves are replaced in each case, which shows that the conversion did run
        // when the translation was kept.
        EXPECT_NE(Curve(*node, 3), rx) << test.what;
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, ChangeOfRotationOrderAloneConverts)
{
    auto value = [](int channel, int64_t frame) -> float {
        // Rotations of 30, 40 and 50 degrees, one more at frame 1; three different angles, so that
        // the order matters.
        return channel >= 6 ? 1.0f : channel >= 3 ? float(10 * channel + frame) : 0.0f;
    };
    NodePtr node = TransformNode({0, 1}, value);
    NodePtr old(node->CloneWithKeys(false));
    ZuFCurveFilterMatrixConverter filter;
    OnlyConvert(filter);
    // The destination keeps order 0 and both sets are identity, so the order is the one
    // difference.
    filter.SetSourceRotationOrder(8);
    ASSERT_TRUE(filter.Apply(*node, true));
    for (int k = 0; k < 2; ++k) {
        const double before[3] = {Curve(*old, 3)->KeyGetValue(k), Curve(*old, 4)->KeyGetValue(k),
                                  Curve(*old, 5)->KeyGetValue(k)};
        const double after[3] = {Curve(*node, 3)->KeyGetValue(k), Curve(*node, 4)->KeyGetValue(k),
                                 Curve(*node, 5)->KeyGetValue(k)};
        // The angles have to change while the turn they describe stays the same.
        EXPECT_NE(after[0], before[0]);
        ExpectMatrixNear(RotationMatrix(0, after), RotationMatrix(8, before), 1e-6, "rotation", k);
    }
}

// The unrolling after a conversion flips the angles of the destination
// order, whose middle axis need not be Y.
TEST(ZuFCurveFilterMatrixConverterTest, UnrollingKeepsTheTurnsOfTheDestinationOrder)
{
    // Angles drawn afresh for each frame can jump by more than 180 degrees, which gives the
    // unrolling work to do.
    std::mt19937 random(31);
    std::uniform_real_distribution<float> angle(-170.0f, 170.0f);
    std::vector<float> values(9 * 13);
    for (float& v : values)
        v = angle(random);
    for (int order : {2, 4, 6, 8, 10}) {
        SCOPED_TRACE(order);
        // Rotation is 0 here and is replaced by the random keys below.
        auto value = [](int channel, int64_t frame) -> float {
            return channel >= 6 ? 1.0f : channel >= 3 ? 0.0f : float(frame);
        };
        NodePtr node = TransformNode({0, 12}, value);
        for (int axis = 0; axis < 3; ++axis) {
            ZuFCurve& curve = *Curve(*node, 3 + axis);
            curve.KeyClear();
            for (int frame = 0; frame <= 12; ++frame)
                curve.KeyAppend(Frames(frame), values[size_t(13 * axis + frame)]);
        }
        NodePtr old(node->CloneWithKeys(false));
        ZuFCurveFilterMatrixConverter filter;
        filter.SetPeriod(Frames(1));
        // Unlike OnlyConvert, this leaves the resampling and unrolling on, as they are what is
        // tested.
        filter.SetApplyConstantKeyReducer(false);
        filter.SetDestinationRotationOrder(order);
        ASSERT_TRUE(filter.Apply(*node, true));
        for (int frame = 0; frame <= 12; ++frame) {
            double before[3], after[3];
            for (int axis = 0; axis < 3; ++axis) {
                before[axis] = Curve(*old, 3 + axis)->Evaluate(Frames(frame));
                after[axis] = Curve(*node, 3 + axis)->Evaluate(Frames(frame));
            }
            // Old angles are read in order 0 and new ones in the destination order. The turns are
            // compared at the sampled frames, as in between the two sets of curves may take
            // different paths.
            ExpectMatrixNear(RotationMatrix(order, after), RotationMatrix(0, before), 1e-4, "rotation", frame);
        }
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, KeylessNodeConvertsItsDefaults)
{
    NodePtr node = TransformNode({});
    ZuFCurveFilterMatrixConverter filter;
    OnlyConvert(filter);
    filter.SetSourceMatrix(0, TranslationMatrix(1, 2, 3));
    ASSERT_TRUE(filter.Apply(*node, true));
    for (int axis = 0; axis < 3; ++axis) {
        // Without a key there is no range to sample, so the conversion works on the default values
        // and adds no keys.
        EXPECT_EQ(Curve(*node, axis)->KeyGetCount(), 0);
        // The defaults 1, 2 and 3 plus the offsets 1, 2 and 3 give 2, 4 and 6.
        EXPECT_FLOAT_EQ(Curve(*node, axis)->GetValue(), Ramp(axis, 0) + float(axis + 1));
    }
}

// The node evaluates through the destination set after the conversion as it
// did through the source set before it.
TEST(ZuFCurveFilterMatrixConverterTest, ConvertedNodeKeepsItsMotion)
{
    auto value = [](int channel, int64_t frame) -> float {
        float f = float(frame);
        // The three scalings differ, so a turn applied on the wrong side of them would show up in
        // the matrix.
        return channel >= 6 ? 1.0f + 0.2f * float(channel - 6) + 0.1f * f : float(channel) * 7.0f + 3.0f * f;
    };
    RandomMatrices random(147);
    for (int run = 0; run < 4; ++run) {
        NodePtr node = TransformNode({0, 3}, value);
        NodePtr old(node->CloneWithKeys(false));
        ZuFCurveFilterMatrixConverter filter;
        OnlyConvert(filter);
        // The source has two pivots and a pre-rotation, the destination a rotation at another
        // position, so each of the three kinds of curves has something to absorb.
        filter.SetSourceMatrix(11, random.Translation());
        filter.SetSourceMatrix(3, random.Rotation());
        filter.SetSourceMatrix(12, random.Translation());
        filter.SetDestinationMatrix(4, random.Rotation());
        // Source orders run 0, 2, 4, 6 while the destination runs 6, 4, 2, 0, so the two differ in
        // each run.
        filter.SetSourceRotationOrder(2 * run);
        filter.SetDestinationRotationOrder(2 * (3 - run));
        ASSERT_TRUE(filter.Apply(*node, true));
        // Read back from the filter, so that the comparison uses the matrices the conversion
        // worked with.
        ZuPivotMatrixSet source, destination;
        for (int k = 0; k < ZuPivotMatrixSet::kCount; ++k) {
            ZugeAffineMatrix m;
            filter.GetSourceMatrix(k, m);
            source.Set(k, m);
            filter.GetDestinationMatrix(k, m);
            destination.Set(k, m);
        }
        for (int f = 0; f <= 3; ++f) {
            double was[9], is[9];
            for (int c = 0; c < 9; ++c) {
                was[c] = Curve(*old, c)->Evaluate(Frames(f));
                is[c] = Curve(*node, c)->Evaluate(Frames(f));
            }
            // Each node is composed with its own set and order. The nine values are laid out as T,
            // R, S, so rotation starts at 3 and scaling at 6.
            Matrix before = Compose(filter, source, was, RotationMatrix(2 * run, was + 3).data(), was + 6);
            Matrix after = Compose(filter, destination, is, RotationMatrix(2 * (3 - run), is + 3).data(), is + 6);
            ExpectMatrixNear(after, before, 1e-4, "frame", f);
        }
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, ComposeThenDecomposeRoundTrips)
{
    RandomMatrices random(3147);
    std::uniform_int_distribution<int> order(0, 12);
    for (int run = 0; run < 200; ++run) {
        // One set both ways: every position but the pivots may hold any
        // matrix with orthogonal axes.
        ZuPivotMatrixSet set;
        // Positions 0 to 7; the pivots from 8 on stay identity.
        for (int k = 0; k < 8; ++k)
            if (random.Often())
                set.Set(k, random.General());
        ZuPivotMatrixSet inverse = set;
        // Decomposition takes the set along with its inverse, which the caller has to prepare.
        inverse.InvertAll();
        double t[3], euler[3], s[3];
        random.Fill(t, random.offset);
        random.Fill(euler, random.angle);
        random.Fill(s, random.scale);
        int rotationOrder = order(random.random);
        ZuFCurveFilterMatrixConverter filter;
        Matrix rotation = RotationMatrix(rotationOrder, euler);
        Matrix m = Compose(filter, set, t, rotation.data(), s);
        double t2[3], r2[3], s2[3];
        ZuFCurveFilterMatrixConverter::DecomposeTransform(m.data(), set, inverse, t2, r2, s2);
        for (int i = 0; i < 3; ++i) {
            // The same set is used both ways and the scalings are positive, so the numbers
            // themselves must return, not just the same matrix.
            EXPECT_NEAR(t2[i], t[i], 1e-8) << "run " << run;
            EXPECT_NEAR(s2[i], s[i], 1e-8) << "run " << run;
        }
        // The angles come back in order 0 whatever order went in, so the turns are compared and
        // not the angles.
        ExpectMatrixNear(RotationMatrix(0, r2), rotation, 1e-6, "rotation", run);
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, DecompositionThroughOtherSetsKeepsTheMatrix)
{
    RandomMatrices random(1147);
    for (int run = 0; run < 200; ++run) {
        // Positions by their roles: translations, rotations and scalings.
        ZuPivotMatrixSet source, destination;
        for (ZuPivotMatrixSet* set : {&source, &destination}) {
            // Positions from 8 on are filled in the source alone; the destination leaves them
            // identity.
            bool isSource = set == &source;
            for (int k : {1, 2, 7, 8, 11, 12})
                if ((k < 8 || isSource) && random.Often())
                    set->Set(k, random.Translation());
            for (int k : {3, 4, 9, 10})
                if ((k < 8 || isSource) && random.Often())
                    set->Set(k, random.Rotation());
            for (int k : {5, 6})
                if (random.Often())
                    set->Set(k, random.Diagonal());
            if (random.Often()) {
                // Two named steps fix the order of the random draws. The product turns and moves
                // without scaling.
                ZugeAffineMatrix rigid = random.Rotation();
                ZugeAffineMatrix shift = random.Translation();
                set->Set(0, shift * rigid);
            }
        }
        ZuPivotMatrixSet inverse = destination;
        inverse.InvertAll();
        double t[3], euler[3], s[3];
        random.Fill(t, random.offset);
        random.Fill(euler, random.angle);
        random.Fill(s, random.scale);
        ZuFCurveFilterMatrixConverter filter;
        Matrix m = Compose(filter, source, t, RotationMatrix(0, euler).data(), s);
        double t2[3], r2[3], s2[3];
        ZuFCurveFilterMatrixConverter::DecomposeTransform(m.data(), destination, inverse, t2, r2, s2);
        // The three parts may differ from those put in, as the destination has other matrices.
        // What must agree is the transform they compose to.
        Matrix again = Compose(filter, destination, t2, RotationMatrix(0, r2).data(), s2);
        ExpectMatrixNear(again, m, 1e-6, "matrix", run);
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, ZeroAxisGivesScaleZeroAndNoRotation)
{
    ZuPivotMatrixSet identity;
    const double euler[3] = {30, 40, 50};
    const double t[3] = {1, 2, 3};
    // The X axis shrinks to nothing and its direction is lost, so the turn can't be read from the
    // matrix. The angles are then 0 for each axis, while the lengths still give the scalings 0, 2
    // and 1.
    const double s[3] = {0, 2, 1};
    ZuFCurveFilterMatrixConverter filter;
    Matrix m = Compose(filter, identity, t, RotationMatrix(0, euler).data(), s);
    double t2[3], r2[3], s2[3];
    ZuFCurveFilterMatrixConverter::DecomposeTransform(m.data(), identity, identity, t2, r2, s2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(r2[i], 0.0);
        EXPECT_NEAR(t2[i], t[i], 1e-12);
        EXPECT_NEAR(s2[i], s[i], 1e-12);
    }
}

TEST(ZuFCurveFilterMatrixConverterTest, MirrorIsNegatedScaling)
{
    ZuPivotMatrixSet identity;
    const double euler[3] = {10, 20, 30};
    const double t[3] = {0, 0, 0};
    // One negative factor makes a mirror, which no rotation can express. The decomposition negates
    // the three scalings together: -1, -2, -3 has the same product, -6, as -1, 2, 3.
    const double s[3] = {-1, 2, 3};
    ZuFCurveFilterMatrixConverter filter;
    Matrix m = Compose(filter, identity, t, RotationMatrix(0, euler).data(), s);
    double t2[3], r2[3], s2[3];
    ZuFCurveFilterMatrixConverter::DecomposeTransform(m.data(), identity, identity, t2, r2, s2);
    EXPECT_NEAR(s2[0], -1.0, 1e-12);
    EXPECT_NEAR(s2[1], -2.0, 1e-12);
    EXPECT_NEAR(s2[2], -3.0, 1e-12);
    // The signs of Y and Z changed, which the rotation makes up for with a half turn about X. The
    // angles therefore differ from the input and the check goes through the composed matrix.
    ExpectMatrixNear(Compose(filter, identity, t2, RotationMatrix(0, r2).data(), s2), m, 1e-9, "mirror", 0);
}

TEST(ZuFCurveFilterMatrixConverterTest, ResetGivesIdentitySets)
{
    ZuFCurveFilterMatrixConverter filter;
    filter.SetSourceMatrix(2, TranslationMatrix(1, 0, 0));
    filter.SetEndAtStop(false);
    filter.Reset();
    ZugeAffineMatrix m;
    filter.GetSourceMatrix(2, m);
    EXPECT_TRUE(m == ZugeAffineMatrix());
    EXPECT_TRUE(filter.GetEndAtStop());
    // Needed for the last check: a period of 0 would answer with code 4 before the sets are
    // compared.
    filter.SetPeriod(Frames(1));
    NodePtr node = TransformNode({0, 1});
    EXPECT_FALSE(filter.Apply(*node, true));
    // Code 1 tells that the sets are equal again, so the source matrix set above is gone.
    EXPECT_EQ(filter.GetErrorCode(), 1);
}

TEST(ZuFCurveFilterMatrixConverterTest, PivotMatrixSet)
{
    ZuPivotMatrixSet set;
    EXPECT_TRUE(set.IsAllIdentity());
    // An offset of 1e-7 is small enough to count as identity, so rounding noise does not set off a
    // conversion.
    ZugeAffineMatrix almost = TranslationMatrix(1e-7, 0, 0);
    set.Set(4, almost);
    EXPECT_TRUE(set.IsIdentity(4));
    EXPECT_TRUE(set.IsAllIdentity());
    set.Set(4, TranslationMatrix(1, 2, 3));
    EXPECT_FALSE(set.IsIdentity(4));
    EXPECT_FALSE(set.IsAllIdentity());
    // Positions outside the set, on both sides, are ignored. The last check confirms it: once
    // position 4 is identity again, nothing else is left.
    set.Set(13, TranslationMatrix(1, 2, 3));
    set.Set(-1, TranslationMatrix(1, 2, 3));
    ZuPivotMatrixSet other = set;
    EXPECT_TRUE(ZuPivotMatrixSetEqual(set, other));
    other.InvertAll();
    EXPECT_FALSE(ZuPivotMatrixSetEqual(set, other));
    ZugeAffineMatrix inverse;
    other.Get(4, inverse);
    // The inverse of a pure offset is the offset negated.
    EXPECT_TRUE(inverse == TranslationMatrix(-1, -2, -3));
    set.Set(4, ZugeAffineMatrix());
    EXPECT_TRUE(set.IsAllIdentity());
}

} // namespace
