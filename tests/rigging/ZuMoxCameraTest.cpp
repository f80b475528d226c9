/*
 * Checks the camera attribute: its 65 properties, the channels it adds to a node's takes, its
 * copying, and the rules that tie film, picture format, planes and lens together. kRows describes
 * the properties in holder order, and several tests index it and the holder's array with the same
 * number. While the camera is attached, animatable values pass through the float curves of take 0
 * and come back rounded to float; detached, they stay in the properties as doubles. The rule tests
 * mostly compare exactly and use NaN and out-of-range input to show where values end up.
 */
#include "rigging/ZuMoxCamera.h"

#include "RiggingFixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace riggingtest;

namespace {

using Holder = ZuMoxCameraProperties;

// Bounds are probed with NaN because comparisons with it are false, so the order in which a clamp
// compares decides the result. The cases below expect the lower bound.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class ZuMoxCameraTest : public RiggingTest
{
};

// One property of the holder's array, in order.
struct Row
{
    const char* name;
    int type;
    const char* dataType; // animatable ones only
    // Single values use the first element, a colour all three.
    double value[3];
    // False marks a value that the camera's Reset leaves as it is; LockInterestNavigation is the
    // one such row.
    bool reset = true;
};

// The position of a row is the index of its property in the holder, so an insertion on one side
// needs the same insertion on the other, or ChangeAll and the loops below compare the wrong pairs.
const Row kRows[] = {
    {"Roll", ZuPropertyDouble, "Roll", {0.0}},
    {"FieldOfView", ZuPropertyDouble, "FieldOfView", {40.0}},
    {"FieldOfViewX", ZuPropertyDouble, "FieldOfView", {1.0}},
    {"FieldOfViewY", ZuPropertyDouble, "FieldOfView", {1.0}},
    {"OpticalCenterX", ZuPropertyDouble, "Real", {0.0}},
    {"OpticalCenterY", ZuPropertyDouble, "Real", {0.0}},
    {"BackgroundColor", ZuPropertyColorRGB, "Color", {0.63, 0.63, 0.63}},
    {"TurnTable", ZuPropertyDouble, "Real", {0.0}},
    {"DisplayTurnTableIcon", ZuPropertyBool, nullptr, {1}},
    {"Motion Blur Intensity", ZuPropertyDouble, "Real", {1.0}},
    {"UseMotionBlur", ZuPropertyBool, nullptr, {0}},
    {"UseRealTimeMotionBlur", ZuPropertyBool, nullptr, {1}},
    {"FocalLength", ZuPropertyDouble, nullptr, {35.0}},
    {"ResolutionMode", ZuPropertyEnum, nullptr, {0}},
    {"ApertureMode", ZuPropertyEnum, nullptr, {2}},
    {"CameraFormat", ZuPropertyEnum, nullptr, {0}},
    {"AspectW", ZuPropertyDouble, nullptr, {320.0}},
    {"AspectH", ZuPropertyDouble, nullptr, {200.0}},
    {"PixelAspectRatio", ZuPropertyDouble, nullptr, {1.0}},
    {"UseFrameColor", ZuPropertyBool, nullptr, {0}},
    {"FrameColor", ZuPropertyColorRGB, nullptr, {0.3, 0.3, 0.3}},
    {"ShowName", ZuPropertyBool, nullptr, {1}},
    {"ShowGrid", ZuPropertyBool, nullptr, {1}},
    {"ShowOpticalCenter", ZuPropertyBool, nullptr, {0}},
    {"ShowAzimut", ZuPropertyBool, nullptr, {1}},
    {"ShowTimeCode", ZuPropertyBool, nullptr, {0}},
    {"NearPlane", ZuPropertyDouble, nullptr, {10.0}},
    {"FarPlane", ZuPropertyDouble, nullptr, {4000.0}},
    {"FilmWidth", ZuPropertyDouble, nullptr, {0.816}},
    {"FilmHeight", ZuPropertyDouble, nullptr, {0.612}},
    {"FilmAspectRatio", ZuPropertyDouble, nullptr, {0.816 / 0.612}},
    {"FilmSqueezeRatio", ZuPropertyDouble, nullptr, {1.0}},
    {"FilmFormatIndex", ZuPropertyEnum, nullptr, {4}},
    {"ViewFrustum", ZuPropertyBool, nullptr, {1}},
    {"ViewFrustumNearFarPlane", ZuPropertyBool, nullptr, {0}},
    {"ViewFrustumBackPlaneMode", ZuPropertyEnum, nullptr, {2}},
    {"BackPlaneDistance", ZuPropertyDouble, nullptr, {100.0}},
    {"BackPlaneDistanceMode", ZuPropertyEnum, nullptr, {0}},
    {"ViewCameraToLookAt", ZuPropertyBool, nullptr, {1}},
    {"LockMode", ZuPropertyBool, nullptr, {0}},
    {"LockInterestNavigation", ZuPropertyBool, nullptr, {0}, false},
    {"FitImage", ZuPropertyBool, nullptr, {0}},
    {"Crop", ZuPropertyBool, nullptr, {0}},
    {"Center", ZuPropertyBool, nullptr, {1}},
    {"KeepRatio", ZuPropertyBool, nullptr, {1}},
    {"BackgroundMode", ZuPropertyEnum, nullptr, {0}},
    {"BackgroundAlphaTreshold", ZuPropertyDouble, nullptr, {0.5}},
    {"ForegroundTransparent", ZuPropertyBool, nullptr, {1}},
    {"DisplaySafeArea", ZuPropertyBool, nullptr, {0}},
    {"SafeAreaDisplayStyle", ZuPropertyEnum, nullptr, {1}},
    {"SafeAreaAspectRatio", ZuPropertyDouble, nullptr, {1.33333333333333}},
    {"Use2DMagnifierZoom", ZuPropertyBool, nullptr, {0}},
    {"2D Magnifier Zoom", ZuPropertyDouble, "Real", {100.0}},
    {"2D Magnifier X", ZuPropertyDouble, "Real", {50.0}},
    {"2D Magnifier Y", ZuPropertyDouble, "Real", {50.0}},
    {"CameraProjectionType", ZuPropertyEnum, nullptr, {0}},
    {"UseRealTimeDOFAndAA", ZuPropertyBool, nullptr, {0}},
    {"UseDepthOfField", ZuPropertyBool, nullptr, {0}},
    {"FocusSource", ZuPropertyEnum, nullptr, {0}},
    {"FocusAngle", ZuPropertyDouble, nullptr, {3.5}},
    {"FocusDistance", ZuPropertyDouble, nullptr, {200.0}},
    {"UseAntialiasing", ZuPropertyBool, nullptr, {0}},
    {"AntialiasingIntensity", ZuPropertyDouble, nullptr, {0.77777}},
    {"UseAccumulationBuffer", ZuPropertyBool, nullptr, {0}},
    {"FrameSamplingCount", ZuPropertyInt, nullptr, {7}},
};

void ExpectValue(ZuProperty* property, const Row& row, bool expectDefault)
{
    if (row.type == ZuPropertyColorRGB) {
        double values[3] = {};
        property->GetDoubleArray(values);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(values[i] == row.value[i], expectDefault) << i;
    } else {
        EXPECT_EQ(property->GetDouble() == row.value[0], expectDefault);
    }
}

// Every value away from its default.
void ChangeAll(ZuMoxCameraProperties* holder)
{
    for (int i = 0; i < holder->GetPropertyCount(); ++i) {
        ZuProperty* property = holder->GetProperty(i);
        const Row& row = kRows[i];
        if (row.type == ZuPropertyColorRGB) {
            const double values[3] = {0.9, 0.8, 0.7};
            property->SetDoubleArray(values);
        } else if (row.type == ZuPropertyBool) {
            // A bool is flipped, because adding 3 to a true one would leave it true.
            property->SetDouble(row.value[0] == 0 ? 1 : 0);
        } else {
            // This may take an enum past its list: ApertureMode goes from 2 to 5 although it has
            // three texts. Such values are stored as they are.
            property->SetDouble(row.value[0] + 3);
        }
    }
}

TEST_F(ZuMoxCameraTest, HolderListsItsSixtyFivePropertiesInOrderWithTheirDefaults)
{
    ZuMoxCamera camera(m_manager);
    Holder* holder = camera.GetProperties();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(std::string(holder->GetClassName()), "ZuMoxCameraProperties");
    ASSERT_EQ(holder->GetPropertyCount(), 65);
    Names names;
    for (const Row& row : kRows)
        names.push_back(row.name);
    EXPECT_EQ(PropertyNames(camera), names);
    for (int i = 0; i < 65; ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.name);
        ZuProperty* property = holder->GetProperty(i);
        EXPECT_EQ(property->GetType(), row.type);
        EXPECT_EQ(property->IsAnimatable(), row.dataType != nullptr);
        EXPECT_EQ(property->IsAnimated(), row.dataType != nullptr);
        if (row.dataType) {
            EXPECT_EQ(property->GetDataType(), FindDataType(row.dataType));
        }
        ExpectValue(property, row, true);
    }
    EXPECT_EQ(camera.GetFrameColor()[3], 1.0);

    // All values are moved away first and checked to have moved, otherwise a Reset that did
    // nothing would pass.
    ChangeAll(holder);
    for (int i = 0; i < 65; ++i) {
        SCOPED_TRACE(kRows[i].name);
        ExpectValue(holder->GetProperty(i), kRows[i], false);
    }
    camera.Reset();
    for (int i = 0; i < 65; ++i) {
        SCOPED_TRACE(kRows[i].name);
        ExpectValue(holder->GetProperty(i), kRows[i], kRows[i].reset);
    }
}

// The texts are asked for by index, with -1 and the index past the end giving null. CameraFormat
// has a hole at 9, where null is expected although 10 is "Full Screen", so a null text does not
// mark the end of a list.
TEST_F(ZuMoxCameraTest, EnumerationsHaveTheirTextsWithTheirGaps)
{
    ZuMoxCamera camera(m_manager);
    Holder* h = camera.GetProperties();
    const struct
    {
        ZuProperty* property;
        std::vector<const char*> texts;
    } enums[] = {
        {&h->m_resolutionMode,
         {"Window Size", "Fixed Ratio", "Fixed Resolution", "Fixed Width Resolution", "Fixed Height Resolution"}},
        {&h->m_apertureMode, {"Horizontal & Vertical", "Horizontal", "Vertical"}},
        {&h->m_cameraFormat,
         {"Custom", "D1 NTSC", "NTSC", "PAL", "D1 PAL", "HD", "640x480", "320x200", "320x240", nullptr,
          "Full Screen"}},
        {&h->m_filmFormatIndex,
         {"Custom", "16mm Theatrical", "Super 16mm", "35mm Academy", "35mm TV Projection", "35mm Full Aperture",
          "35mm 1.85 Projection", "35mm Anamorphic", "70mm Projection", "VistaVision", "Dynavision", "Imax"}},
        {&h->m_viewFrustumBackPlaneMode, {"Disabled", "Always", "When Media"}},
        {&h->m_backPlaneDistanceMode, {"Relative to Interest", "Relative to Camera"}},
        {&h->m_backgroundMode, {"Background", "Foreground", "Background & Forground"}},
        {&h->m_safeAreaDisplayStyle, {"Round Safe Area", "Square Safe Area"}},
        {&h->m_cameraProjectionType, {"Perspective", "Orthographic"}},
        {&h->m_focusSource, {"Camera Interest", "Specific Distance"}},
    };
    for (const auto& e : enums) {
        SCOPED_TRACE(e.property->GetName());
        EXPECT_EQ(e.property->GetType(), ZuPropertyEnum);
        EXPECT_EQ(e.property->GetEnumText(-1), nullptr);
        for (int i = 0; i < int(e.texts.size()); ++i)
            EXPECT_STREQ(e.property->GetEnumText(i), e.texts[i]) << i;
        EXPECT_EQ(e.property->GetEnumText(int(e.texts.size())), nullptr);
    }
}

TEST_F(ZuMoxCameraTest, ANewCameraHoldsTheDefaultsOfItsMembersAndAccessors)
{
    ZuMoxCamera camera(m_manager);
    EXPECT_EQ(camera.GetAttributeType(), ZuMoxNodeAttribute::eCamera);
    EXPECT_EQ(std::string(camera.GetTypeName()), "Camera");
    EXPECT_EQ(NamesOf(camera.GetTypeNames()), Names({"Camera"}));
    EXPECT_EQ(camera.GetUpVector(), ZugeTVector(0, 1, 0, 1));
    EXPECT_EQ(camera.GetInterestPosition(), ZugeTVector(0, 0, 0, 1));
    EXPECT_EQ(camera.GetBackgroundMediaName(), nullptr);
    EXPECT_EQ(camera.GetBackgroundTextureName(), nullptr);
    EXPECT_TRUE(camera.GetShowInfoOnMoving());
    EXPECT_FALSE(camera.GetDisplaySafeAreaOnRender());
    EXPECT_FALSE(camera.GetShowAudio());
    EXPECT_EQ(camera.GetAudioColor(), ZugeRGBVector(0, 1, 0, 1));
    EXPECT_EQ(camera.GetAntialiasingMethod(), 0);
    EXPECT_EQ(camera.GetFrameSamplingType(), 1);
    // The four placement switches form a bit mask: fit image is 1 and crop 8, and the defaults,
    // with center and keep ratio on, give 2 + 4 = 6.
    EXPECT_EQ(camera.GetBackgroundPlacementOptions(), 6);
    // The switch is the inverse of m_useRealTimeDOFAndAA, which is false by default, hence 1. In
    // the calls below 1 clears that flag, while 0 and 2 both set it.
    EXPECT_EQ(camera.GetUseOverSamplingTime(), 1);
    EXPECT_EQ(camera.GetFocalLength(), 35.0);
    EXPECT_EQ(camera.GetApertureMode(), ZuMoxCamera::eVertical);
    EXPECT_EQ(camera.GetApertureFormat(), ZuMoxCamera::e35mmTVProjection);
    EXPECT_EQ(camera.GetFilmAspectRatio(), 0.816 / 0.612);
    EXPECT_EQ(camera.GetBackgroundColor(), ZugeRGBVector(0.63, 0.63, 0.63, 1));
    EXPECT_EQ(camera.GetDefaultBackgroundColor(), ZugeRGBVector(0.63, 0.63, 0.63, 1));
    EXPECT_EQ(camera.GetDefaultFieldOfView(), 40.0);
    EXPECT_EQ(camera.GetPosition(), ZugeTVector());

    // Placement bits and the oversampling switch.
    for (int options = 0; options < 16; ++options) {
        // Bit 16 is added to each of the 16 combinations and must be dropped: 5 goes in as 21 and
        // comes back as 5.
        camera.SetBackgroundPlacementOptions(options | 16);
        EXPECT_EQ(camera.GetBackgroundPlacementOptions(), options);
    }
    camera.SetBackgroundPlacementOptions(1);
    EXPECT_TRUE(camera.GetProperties()->m_fitImage.GetCache());
    camera.SetBackgroundPlacementOptions(8);
    EXPECT_TRUE(camera.GetProperties()->m_crop.GetCache());
    camera.SetUseOverSamplingTime(0);
    EXPECT_TRUE(camera.GetProperties()->m_useRealTimeDOFAndAA.GetCache());
    EXPECT_EQ(camera.GetUseOverSamplingTime(), 0);
    camera.SetUseOverSamplingTime(2);
    EXPECT_TRUE(camera.GetProperties()->m_useRealTimeDOFAndAA.GetCache());
    camera.SetUseOverSamplingTime(1);
    EXPECT_EQ(camera.GetUseOverSamplingTime(), 1);

    // The frame colour's direct accessors carry all four components; its
    // value, three, which leaves the fourth.
    camera.SetFrameColor(ZugeRGBVector(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(camera.GetFrameColor(), ZugeRGBVector(0.1, 0.2, 0.3, 0.4));
    camera.GetProperties()->m_frameColor.Set(ZugeRGBVector(0.5, 0.5, 0.5, 0.0));
    EXPECT_EQ(camera.GetFrameColor(), ZugeRGBVector(0.5, 0.5, 0.5, 0.4));
    // The audio colour is clamped.
    ZugeRGBVector wide;
    wide[0] = 4.0;
    camera.SetAudioColor(wide);
    EXPECT_EQ(camera.GetAudioColor()[0], 1.0);
    camera.SetBackgroundMediaName("clip.avi");
    EXPECT_STREQ(camera.GetBackgroundMediaName(), "clip.avi");
    // An empty name is given back as null, the same as a name that was not set.
    camera.SetBackgroundMediaName("");
    EXPECT_EQ(camera.GetBackgroundMediaName(), nullptr);
    // Enum values outside their lists are kept.
    camera.SetApertureMode(ZuMoxCamera::ECameraApertureMode(3));
    EXPECT_EQ(camera.GetApertureMode(), 3);
}

TEST_F(ZuMoxCameraTest, AttachingGivesEveryTakeTheChannelsBoundInTheDefaultTakes)
{
    ZuMoxNode* node = NodeWithTakes("C");
    ZuMoxCamera* camera = m_manager->CreateCamera();
    ASSERT_NE(camera, nullptr);
    Holder* h = camera->GetProperties();
    // The channel names before attaching are kept as the baseline, to show later that detaching
    // leaves the node's own channels alone.
    const Names before = ChannelNames(node->GetTakeNode(0));
    node->SetNodeAttribute(camera);
    EXPECT_EQ(node->GetMultiTake(), 0);

    ZuProperty* const* animated = h->m_animated;
    // The channels bring default values of their own, which differ from those of the properties:
    // FieldOfView is 40 in kRows and 25.115 here, FieldOfViewX is 1 there and 40 here.
    ExpectChannels(node, before,
                   {"FieldOfView", "FieldOfViewX", "FieldOfViewY", "OpticalCenterX", "OpticalCenterY", "Roll",
                    "TurnTable", "BackgroundColor"},
                   {
                       {"FieldOfView", nullptr, animated[Holder::eFieldOfView], 25.115f, {0.55f, 0.55f, 0.81f}},
                       {"FieldOfViewX", nullptr, animated[Holder::eFieldOfViewX], 40.0f, {0.06f, 0.06f, 0.94f}},
                       {"FieldOfViewY", nullptr, animated[Holder::eFieldOfViewY], 40.0f, {0.04f, 0.04f, 0.4f}},
                       {"OpticalCenterX", nullptr, animated[Holder::eOpticalCenterX], 0.0f, {0.5f, 0.88f, 0.73f}},
                       {"OpticalCenterY", nullptr, animated[Holder::eOpticalCenterY], 0.0f, {0.13f, 0.56f, 0.34f}},
                       {"Roll", nullptr, animated[Holder::eRoll], 0.0f, {0.13f, 0.18f, 0.4f}},
                       {"TurnTable", nullptr, animated[Holder::eTurnTable], 0.0f, {0.4f, 0.13f, 0.18f}},
                       {"BackgroundColor", "X", animated[Holder::eBackgroundColor], 0.0f, {1, 0, 0}},
                       {"BackgroundColor", "Y", animated[Holder::eBackgroundColor], 0.0f, {0, 1, 0}},
                       {"BackgroundColor", "Z", animated[Holder::eBackgroundColor], 0.0f, {0, 0, 1}},
                   });
    // The defaults reached the properties through the bindings.
    EXPECT_EQ(h->m_animated[Holder::eFieldOfView]->GetDouble(), double(25.115f));
    EXPECT_EQ(camera->GetDefaultFieldOfView(), double(25.115f));
    EXPECT_EQ(camera->GetDefaultFieldOfViewX(), 40.0);
    EXPECT_EQ(h->m_animated[Holder::eFieldOfViewY]->GetDouble(), 40.0);
    EXPECT_EQ(camera->GetBackgroundColor(), ZugeRGBVector(0, 0, 0, 1));
    EXPECT_EQ(camera->GetDefaultBackgroundColor(), ZugeRGBVector(0, 0, 0, 1));

    // A setter writes the property, then take 0's curve, whose binding
    // writes the float back.
    camera->SetDefaultFieldOfViewX(30.0);
    EXPECT_EQ(camera->GetDefaultFieldOfView(), double(25.115f));
    EXPECT_EQ(h->m_animated[Holder::eFieldOfViewX]->GetDouble(), 30.0);
    EXPECT_EQ(CurveAt(node->GetTakeNode(0), "FieldOfViewX")->GetValue(), 30.0f);
    // The setter reaches take 0; take 1 keeps its 40.
    EXPECT_EQ(CurveAt(node->GetTakeNode(1), "FieldOfViewX")->GetValue(), 40.0f);
    camera->SetDefaultRoll(0.1);
    // 0.1 has no exact float, so what comes back from the curve differs from what was set.
    EXPECT_EQ(camera->GetRoll(), double(0.1f));
    camera->SetBackgroundColor(ZugeRGBVector(0.25, 0.5, 0.1, 1));
    EXPECT_EQ(CurveAt(node->GetTakeNode(0), "BackgroundColor", "Z")->GetValue(), 0.1f);
    EXPECT_EQ(camera->GetBackgroundColor()[2], double(0.1f));
    EXPECT_EQ(camera->GetDefaultBackgroundColor()[1], 0.5);
    const struct
    {
        void (ZuMoxCamera::*set)(double);
        double (ZuMoxCamera::*get)() const;
        const char* channel;
    } accessors[] = {
        {&ZuMoxCamera::SetDefaultFieldOfView, &ZuMoxCamera::GetDefaultFieldOfView, "FieldOfView"},
        {&ZuMoxCamera::SetDefaultFieldOfViewY, &ZuMoxCamera::GetDefaultFieldOfViewY, "FieldOfViewY"},
        {&ZuMoxCamera::SetDefaultOpticalCenterX, &ZuMoxCamera::GetDefaultOpticalCenterX, "OpticalCenterX"},
        {&ZuMoxCamera::SetDefaultOpticalCenterY, &ZuMoxCamera::GetDefaultOpticalCenterY, "OpticalCenterY"},
        {&ZuMoxCamera::SetDefaultTurnTable, &ZuMoxCamera::GetDefaultTurnTable, "TurnTable"},
    };
    for (const auto& a : accessors) {
        (camera->*a.set)(12.5);
        // 12.5 is exact as a float, so the round trip through the curve can be compared with the
        // plain number.
        EXPECT_EQ((camera->*a.get)(), 12.5) << a.channel;
        EXPECT_EQ(CurveAt(node->GetTakeNode(0), a.channel)->GetValue(), 12.5f) << a.channel;
    }

    // Detaching takes all eight groups out of every take.
    node->SetNodeAttribute(nullptr);
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        EXPECT_EQ(ChannelNames(node->GetTakeNode(t)), before) << t;
}

// An accessor for an animatable value falls back to the property when its curve in take 0 is
// missing, whether the camera is detached or a channel has been deleted.
TEST_F(ZuMoxCameraTest, WithoutItsTakeZeroChannelsTheCameraReadsAndWritesItsProperties)
{
    ZuMoxCamera* camera = m_manager->CreateCamera();
    camera->SetDefaultFieldOfViewX(22.0);
    EXPECT_EQ(camera->GetDefaultFieldOfViewX(), 22.0);
    camera->SetBackgroundColor(ZugeRGBVector(0.2, 0.4, 0.6, 0.5));
    // The fourth component, 0.5, is not stored: the background colour is three numbers, and the
    // getter answers 1 for the fourth.
    EXPECT_EQ(camera->GetDefaultBackgroundColor(), ZugeRGBVector(0.2, 0.4, 0.6, 1.0));

    ZuMoxNode* node = Node("C");
    const Names before = ChannelNames(node->GetTakeNode(0));
    node->SetNodeAttribute(camera);
    ZuMoxTakeNode* take = node->GetTakeNode(0);
    ZuFCurveNode* root = take->GetRootCurveNode();
    root->Delete(root->FindName("Roll"));
    ZuFCurveNode* background = root->Get(root->FindName("BackgroundColor"));
    // Roll goes as a whole channel, but of the colour just the Y curve, so the fallback is also
    // tried for a single component.
    background->Delete(background->FindName("Y"));
    camera->SetDefaultRoll(0.1);
    EXPECT_EQ(camera->GetDefaultRoll(), 0.1);
    camera->SetBackgroundColor(ZugeRGBVector(0.3, 0.7, 0.9, 1));
    ZugeRGBVector color = camera->GetDefaultBackgroundColor();
    // Red and blue passed through their float curves, while green, whose curve is gone, was read
    // from the property as the double 0.7. The fallback works per component.
    EXPECT_EQ(color[0], double(0.3f));
    EXPECT_EQ(color[1], 0.7);
    EXPECT_EQ(color[2], double(0.9f));
    // Reset and copies pass over the missing curve too.
    camera->Reset();
    EXPECT_EQ(camera->GetDefaultRoll(), 0.0);
    // Detaching has to cope with a channel that is already gone and still remove the remaining
    // ones.
    node->SetNodeAttribute(nullptr);
    EXPECT_EQ(ChannelNames(take), before);
}

// The camera's position is the local translation of its node. Detached, a set is lost and the
// getter answers a default vector, so the position has to be set after attaching.
TEST_F(ZuMoxCameraTest, PositionIsTheNodesTranslation)
{
    ZuMoxCamera* camera = m_manager->CreateCamera();
    camera->SetPosition(ZugeTVector(1, 2, 3, 1));
    EXPECT_EQ(camera->GetPosition(), ZugeTVector());
    ZuMoxNode* node = Node("C");
    node->SetNodeAttribute(camera);
    camera->SetPosition(ZugeTVector(1, 2, 3, 1));
    EXPECT_EQ(node->GetLocalTranslation(), ZugeTVector(1, 2, 3, 1));
    EXPECT_EQ(camera->GetPosition(), ZugeTVector(1, 2, 3, 1));
    // Reset moves the node too, to -50 along z.
    camera->Reset();
    EXPECT_EQ(node->GetLocalTranslation(), ZugeTVector(0, 0, -50, 1));
}

// Background objects are joined as sources of the node's property handler, so a camera without a
// node has nothing to join them to. The source count taken after attaching is the baseline for the
// counts below.
TEST_F(ZuMoxCameraTest, BackgroundObjectsConnectOnceAndALaterTextureReplacesTheEarlier)
{
    scenetest::TestContainer wood("Texture::Wood", eMoxObjectTexture);
    scenetest::TestContainer stone("Texture::Stone", eMoxObjectTexture);
    scenetest::KindObject bare(eMoxObjectVideo, "Video::Bare");
    ZuMoxCamera* camera = m_manager->CreateCamera();
    // Detached: nothing happens.
    camera->ConnectBackgroundObject(&wood);
    camera->SetBackgroundTexture(&wood);
    EXPECT_EQ(wood.GetPropertyHandler()->GetDstCount(), 0);

    ZuMoxNode* node = Node("C");
    node->SetNodeAttribute(camera);
    ZuMoxPropertyHandler* holder = node->GetPropertyHandler();
    const int sources = holder->GetSrcCount();
    camera->ConnectBackgroundObject(nullptr);
    camera->ConnectBackgroundObject(&bare);
    EXPECT_EQ(holder->GetSrcCount(), sources);
    camera->ConnectBackgroundObject(&wood);
    // Joined twice, the texture still counts once, so the total rises by one.
    camera->ConnectBackgroundObject(&wood);
    EXPECT_EQ(holder->GetSrcCount(), sources + 1);
    EXPECT_TRUE(holder->IsConnectedSrc(wood.GetPropertyHandler()));
    EXPECT_EQ(node->GetChildCount(), 0);

    // Wood was joined through ConnectBackgroundObject and not as the background texture, so
    // setting stone does not displace it and both stay. Once wood has been set as the texture as
    // well, the next change removes it.
    camera->SetBackgroundTexture(&stone);
    EXPECT_TRUE(holder->IsConnectedSrc(stone.GetPropertyHandler()));
    EXPECT_TRUE(holder->IsConnectedSrc(wood.GetPropertyHandler()));
    camera->SetBackgroundTexture(&wood);
    EXPECT_FALSE(holder->IsConnectedSrc(stone.GetPropertyHandler()));
    EXPECT_TRUE(holder->IsConnectedSrc(wood.GetPropertyHandler()));
    camera->SetBackgroundTexture(&stone);
    EXPECT_TRUE(holder->IsConnectedSrc(stone.GetPropertyHandler()));
    EXPECT_FALSE(holder->IsConnectedSrc(wood.GetPropertyHandler()));
    EXPECT_EQ(holder->GetSrcCount(), sources + 1);
    // The connection is taken down while both ends exist; stone is a local and goes at the end of
    // the test.
    holder->DisconnectSrc(stone.GetPropertyHandler());
}

TEST_F(ZuMoxCameraTest, CopyMovesTheListedValuesAndKeepsTheOthers)
{
    ZuMoxNode* fromNode = Node("From");
    ZuMoxCamera* from = m_manager->CreateCamera();
    fromNode->SetNodeAttribute(from);
    from->SetPosition(ZugeTVector(5, 6, 7, 1));
    from->SetUpVector(ZugeTVector(0, 0, 1, 1));
    from->SetInterestPosition(ZugeTVector(1, 1, 1, 1));
    Holder* h = from->GetProperties();
    // ChangeAll runs before the named setters, so that their values stand. Roll, TurnTable and the
    // background colour then get numbers that a float holds exactly.
    ChangeAll(h);
    from->SetDefaultRoll(15.0);
    from->SetDefaultTurnTable(4.0);
    from->SetBackgroundColor(ZugeRGBVector(0.5, 0.25, 0.75, 1));
    // Setting the width recomputes the source's aspect ratio and makes its film format custom, 0.
    // The copy takes the width and the format, but keeps its own aspect ratio.
    from->SetApertureWidth(1.5);
    from->SetBackgroundMediaName("clip.avi");
    from->SetBackgroundTextureName("Texture::Back");
    from->SetShowInfoOnMoving(false);
    from->SetDisplaySafeAreaOnRender(true);
    from->SetShowAudio(true);
    from->SetAudioColor(ZugeRGBVector(0.5, 0.5, 0.5, 1));
    from->SetAntialiasingMethod(3);
    from->SetFrameSamplingType(4);
    from->SetFrameColor(ZugeRGBVector(0.1, 0.2, 0.3, 0.4));

    ZuMoxNode* toNode = Node("To");
    ZuMoxCamera* to = m_manager->CreateCamera();
    toNode->SetNodeAttribute(to);
    // The target's fourth component differs from the source's 0.4, to show below that the copy
    // leaves it.
    to->SetFrameColor(ZugeRGBVector(0.9, 0.9, 0.9, 0.6));
    EXPECT_EQ(&to->Copy(*from), to);

    // The properties that Copy leaves alone. A property added to the holder is expected to be
    // copied unless its name is entered here.
    const Names kept = {"FieldOfView",        "FieldOfViewX",          "FieldOfViewY",
                        "OpticalCenterX",     "OpticalCenterY",        "DisplayTurnTableIcon",
                        "Motion Blur Intensity", "UseMotionBlur",      "UseRealTimeMotionBlur",
                        "FilmAspectRatio",    "ShowOpticalCenter",     "ViewCameraToLookAt",
                        "LockInterestNavigation", "SafeAreaAspectRatio", "Use2DMagnifierZoom",
                        "2D Magnifier Zoom",  "2D Magnifier X",        "2D Magnifier Y"};
    ZuMoxCamera fresh(m_manager);
    for (int i = 0; i < 65; ++i) {
        ZuProperty* target = to->GetProperties()->GetProperty(i);
        ZuProperty* source = h->GetProperty(i);
        std::string name = target->GetName();
        SCOPED_TRACE(name);
        bool stays = false;
        for (const std::string& k : kept)
            stays = stays || k == name;
        double a[3] = {}, b[3] = {};
        if (kRows[i].type == ZuPropertyColorRGB) {
            target->GetDoubleArray(a);
            source->GetDoubleArray(b);
        } else {
            a[0] = target->GetDouble();
            b[0] = source->GetDouble();
        }
        // Kept values are a fresh camera's, copied ones the source's
        // (the background colour as float through its take-0 curves).
        if (stays) {
            double c[3] = {};
            ZuProperty* reference = fresh.GetProperties()->GetProperty(i);
            if (kRows[i].type == ZuPropertyColorRGB)
                reference->GetDoubleArray(c);
            else
                c[0] = reference->GetDouble();
            // The attached target holds the channel defaults here, 25.115 for instance, not the
            // values of an unattached camera, so the comparison with fresh is left out.
            if (name.rfind("FieldOfView", 0) == 0 || name.rfind("OpticalCenter", 0) == 0)
                continue; // the attached camera's channel values
            EXPECT_EQ(a[0], c[0]);
        } else {
            // Compared as floats, since the background colour has gone through curves. For single
            // values the two unused elements are 0 on both sides.
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(float(a[k]), float(b[k])) << k;
        }
    }
    EXPECT_EQ(to->GetFilmAspectRatio(), 0.816 / 0.612);
    EXPECT_EQ(to->GetFilmWidth(), 1.5);
    EXPECT_EQ(to->GetPosition(), ZugeTVector(5, 6, 7, 1));
    // Copied values also land in the target's own take-0 curves, not just in its properties.
    EXPECT_EQ(CurveAt(toNode->GetTakeNode(0), "Roll")->GetValue(), 15.0f);
    EXPECT_EQ(CurveAt(toNode->GetTakeNode(0), "TurnTable")->GetValue(), 4.0f);
    EXPECT_EQ(CurveAt(toNode->GetTakeNode(0), "BackgroundColor", "Y")->GetValue(), 0.25f);
    EXPECT_EQ(to->GetUpVector(), ZugeTVector(0, 0, 1, 1));
    EXPECT_EQ(to->GetInterestPosition(), ZugeTVector(1, 1, 1, 1));
    EXPECT_STREQ(to->GetBackgroundMediaName(), "clip.avi");
    EXPECT_STREQ(to->GetBackgroundTextureName(), "Texture::Back");
    EXPECT_FALSE(to->GetShowInfoOnMoving());
    EXPECT_TRUE(to->GetDisplaySafeAreaOnRender());
    EXPECT_TRUE(to->GetShowAudio());
    EXPECT_EQ(to->GetAudioColor(), ZugeRGBVector(0.5, 0.5, 0.5, 1));
    EXPECT_EQ(to->GetAntialiasingMethod(), 3);
    EXPECT_EQ(to->GetFrameSamplingType(), 4);
    // The frame colour's red, green and blue; its fourth stays.
    EXPECT_EQ(to->GetFrameColor(), ZugeRGBVector(0.1, 0.2, 0.3, 0.6));
    to->Copy(*to);
    EXPECT_EQ(to->GetFilmWidth(), 1.5);
}

// Copying a node does not share the attribute: the new node gets a separate camera, and the values
// come across with it, including the roll, which goes through a channel.
TEST_F(ZuMoxCameraTest, NodeCopiesMakeACameraOfTheirOwn)
{
    ZuMoxNode* source = Node("Source");
    ZuMoxCamera* camera = m_manager->CreateCamera();
    source->SetNodeAttribute(camera);
    camera->SetFocalLength(50.0);
    camera->SetDefaultRoll(3.0);
    ZuMoxNode* copy = Node("Copy");
    copy->Copy(*source);
    auto* made = copy->GetCamera<ZuMoxCamera>();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, camera);
    EXPECT_EQ(made->GetFocalLength(), 50.0);
    EXPECT_EQ(made->GetDefaultRoll(), 3.0);
}

// Film rules

struct Picture
{
    double width;
    double height;
    double pixelRatio;
    int format;
    int mode;
};

// A snapshot of the five values that the picture-format rule reads or changes.
Picture PictureOf(const ZuMoxCamera& camera)
{
    return {camera.GetAspectWidth(), camera.GetAspectHeight(), camera.GetPixelRatio(), camera.GetFormat(),
            camera.GetAspectRatioMode()};
}

// The picture-format rule written out step by step.
Picture ApplyFormat(Picture p, int format)
{
    const struct
    {
        bool preset;
        double width, height, pixelRatio;
    } presets[] = {
        {false, 0, 0, 0},
        {true, 720, 486, 0.8999999999775},
        {true, 640, 480, 0.999999999975},
        {true, 570, 486, 1.1368421052347366},
        {true, 720, 576, 1.06666666664},
        {true, 1920, 1080, 0.9999999999562499},
        {true, 640, 480, 0.999999999975},
        {true, 320, 200, 0.8333333333124999},
        {true, 320, 240, 0.999999999975},
        {false, 0, 0, 0},
        {true, 1280, 1024, 1.06666666664},
    };
    // The mode is kept before it is overwritten with 2, since the sizes are first set as a fixed
    // resolution and then converted for the mode the camera was in. Mode 0 has no conversion and
    // so ends as 2.
    const int remembered = p.mode;
    // A format without a preset, which is 0, 9 or anything outside 0 to 10, changes the format to
    // custom and leaves sizes, pixel ratio and mode.
    if (format < 0 || format > 10 || !presets[format].preset) {
        p.format = 0;
        return p;
    }
    p.width = presets[format].width;
    p.height = presets[format].height;
    p.format = 0;
    p.mode = 2;
    if (presets[format].pixelRatio != p.pixelRatio) {
        p.pixelRatio = std::min(std::max(presets[format].pixelRatio, 0.05), 20.0);
        p.format = 0;
    }
    // The format is written last because setting a size or a new pixel ratio makes it custom, 0.
    p.format = format;
    if (remembered == 1) {
        // The fixed ratio folds the pixel ratio into the width. D1 NTSC gives 0.9 / 486 * 720,
        // about 1.333, with a height of 1. The old height is needed for this and is replaced
        // afterwards. Another order of the operations could change the last bits and break the
        // exact comparison.
        p.width = p.pixelRatio / p.height * p.width;
        p.height = 1.0;
        p.mode = 1;
    } else if (remembered == 3) {
        // For a fixed width the height becomes a fraction of it: 486 / 720 = 0.675.
        p.height = p.height / p.width;
        p.mode = 3;
    } else if (remembered == 4) {
        // For a fixed height the width becomes a multiple of it: 720 / 486, about 1.481.
        p.width = p.width / p.height;
        p.mode = 4;
    }
    return p;
}

TEST_F(ZuMoxCameraTest, PictureFormatsFollowTheRuleForEveryFormatAndRememberedMode)
{
    for (int mode = 0; mode <= 4; ++mode) {
        for (int format = -1; format <= 12; ++format) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(format));
            ZuMoxCamera camera(m_manager);
            camera.SetAspect(ZuMoxCamera::ECameraAspectRatioMode(mode), 400.0, 300.0);
            // 1.5 is none of the preset ratios, so a preset has to change it.
            camera.SetPixelRatio(1.5);
            // The expectation starts from what the camera holds after SetAspect, which may have
            // bounded the sizes, and must be taken before SetFormat changes them.
            Picture expected = ApplyFormat(PictureOf(camera), format);
            camera.SetFormat(ZuMoxCamera::ECameraFormat(format));
            Picture got = PictureOf(camera);
            EXPECT_EQ(got.width, expected.width);
            EXPECT_EQ(got.height, expected.height);
            EXPECT_EQ(got.pixelRatio, expected.pixelRatio);
            EXPECT_EQ(got.format, expected.format);
            EXPECT_EQ(got.mode, expected.mode);
        }
    }
    // The worked cases.
    ZuMoxCamera camera(m_manager);
    camera.SetAspect(ZuMoxCamera::eFixedResolution, 1, 1);
    camera.SetFormat(ZuMoxCamera::eD1NTSC);
    EXPECT_EQ(camera.GetAspectWidth(), 720.0);
    EXPECT_EQ(camera.GetAspectHeight(), 486.0);
    EXPECT_EQ(camera.GetPixelRatio(), 0.8999999999775);
    EXPECT_EQ(camera.GetFormat(), ZuMoxCamera::eD1NTSC);
    camera.SetAspect(ZuMoxCamera::eFixedRatio, 1, 1);
    camera.SetFormat(ZuMoxCamera::eHD);
    // About 1.778, written in the same order of operations as the rule so that the doubles match
    // exactly.
    EXPECT_EQ(camera.GetAspectWidth(), 0.9999999999562499 / 1080 * 1920);
    EXPECT_EQ(camera.GetAspectHeight(), 1.0);
    EXPECT_EQ(camera.GetAspectRatioMode(), ZuMoxCamera::eFixedRatio);
}

// The lower bound depends on the mode: a side held as a resolution is at least 1, a side held as a
// ratio at least 0.001, and the fixed ratio sets its height to 1 whatever comes in. Mode 0 takes
// the numbers as they are, even negative ones.
TEST_F(ZuMoxCameraTest, AspectsKeepTheirModesBounds)
{
    const struct
    {
        int mode;
        double width, height;
        double expectedWidth, expectedHeight;
    } cases[] = {
        {0, 0.5, -2.0, 0.5, -2.0},    {1, 0.0, 9.0, 0.001, 1.0},     {1, 2.5, 9.0, 2.5, 1.0},
        {2, 0.5, 0.0, 1.0, 1.0},      {2, 640, 480, 640, 480},       {3, 0.5, 0.0, 1.0, 0.001},
        {3, 640, 0.75, 640, 0.75},    {4, 0.0, 0.5, 0.001, 1.0},     {4, 1.5, 480, 1.5, 480},
        {2, kNaN, kNaN, 1.0, 1.0},    {1, kNaN, 0, 0.001, 1.0},
        // A mode past the list leaves the size as it was.
        {7, 9.0, 9.0, 570.0, 486.0},  {-1, 9.0, 9.0, 570.0, 486.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ZuMoxCamera camera(m_manager);
        // PAL gives a known size of 570 by 486 and a format other than custom, so that the
        // untouched size for modes 7 and -1 and the change to custom can be seen.
        camera.SetFormat(ZuMoxCamera::ePAL);
        camera.SetAspect(ZuMoxCamera::ECameraAspectRatioMode(c.mode), c.width, c.height);
        EXPECT_EQ(camera.GetAspectWidth(), c.expectedWidth);
        EXPECT_EQ(camera.GetAspectHeight(), c.expectedHeight);
        EXPECT_EQ(camera.GetFormat(), ZuMoxCamera::eCustomFormat);
        EXPECT_EQ(camera.GetAspectRatioMode(), c.mode);
    }
}

// Pixel ratios are held between 0.05 and 20. PAL's own ratio, set again, is no change and leaves
// the format at 3; the other cases make it custom.
TEST_F(ZuMoxCameraTest, PixelRatiosAreClampedAndOnlyAChangeMakesTheFormatCustom)
{
    const struct
    {
        double ratio;
        double stored;
        int format;
    } cases[] = {
        {100.0, 20.0, 0}, {0.01, 0.05, 0}, {2.0, 2.0, 0}, {1.1368421052347366, 1.1368421052347366, 3}, {kNaN, 0.05, 0},
    };
    for (const auto& c : cases) {
        ZuMoxCamera camera(m_manager);
        camera.SetFormat(ZuMoxCamera::ePAL);
        camera.SetPixelRatio(c.ratio);
        EXPECT_EQ(camera.GetPixelRatio(), c.stored) << c.ratio;
        EXPECT_EQ(camera.GetFormat(), c.format) << c.ratio;
    }
    // The wanted aspect is divided by width / height: 1.3333 / (720 / 486) is about 0.9.
    EXPECT_EQ(ZuMoxCamera::ComputePixelRatio(720, 486, 1.3333333333), 1.3333333333 / (720.0 / 486.0));
    // A zero side counts as 1, so 0 by 0 leaves 1.5 and 2 by 0 halves it to 0.75.
    EXPECT_EQ(ZuMoxCamera::ComputePixelRatio(0, 0, 1.5), 1.5);
    EXPECT_EQ(ZuMoxCamera::ComputePixelRatio(2, 0, 1.5), 0.75);
}

// A preset writes film width, height and squeeze ratio; 0, 12 and -1 have none, keep the sizes set
// before and end at index 0. The aspect ratio is recomputed in either case: the custom film gives
// 1.0 / 0.5 = 2.
TEST_F(ZuMoxCameraTest, FilmFormatsSetTheirSizesAndTheAspectRatio)
{
    const struct
    {
        int format;
        double width, height, squeeze;
        int index;
    } cases[] = {
        {0, 1.0, 0.5, 3.0, 0},         {1, 0.404, 0.295, 1.0, 1},     {2, 0.493, 0.292, 1.0, 2},
        {3, 0.864, 0.630, 1.0, 3},     {4, 0.816, 0.612, 1.0, 4},     {5, 0.980, 0.735, 1.0, 5},
        {6, 0.825, 0.446, 1.0, 6},     {7, 0.864, 0.732, 2.0, 7},     {8, 2.066, 0.906, 1.0, 8},
        {9, 1.485, 0.991, 1.0, 9},     {10, 2.080, 1.480, 1.0, 10},   {11, 2.772, 2.072, 1.0, 11},
        {12, 1.0, 0.5, 3.0, 0},        {-1, 1.0, 0.5, 3.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ZuMoxCamera camera(m_manager);
        camera.SetApertureWidth(1.0);
        camera.SetApertureHeight(0.5);
        camera.SetSqueezeRatio(3.0);
        // The aspect ratio is set through the value setter, which notifies.
        camera.GetProperties()->m_filmAspectRatio.SetSilently(-1.0);
        camera.SetApertureFormat(ZuMoxCamera::ECameraApertureFormat(c.format));
        EXPECT_EQ(camera.GetApertureFormat(), c.index);
        EXPECT_EQ(camera.GetFilmWidth(), c.width);
        EXPECT_EQ(camera.GetFilmHeight(), c.height);
        EXPECT_EQ(camera.GetFilmSqueezeRatio(), c.squeeze);
        EXPECT_EQ(camera.GetFilmAspectRatio(), c.width / c.height);
    }
}

// Sizes and the squeeze ratio are raised to 0.0001 at least. Setting the value already there is no
// change and keeps film format 4, whereas a different one makes it 0.
TEST_F(ZuMoxCameraTest, FilmSizesAreRaisedAndAChangeMakesTheFilmCustom)
{
    using Setter = void (ZuMoxCamera::*)(double);
    using Getter = double (ZuMoxCamera::*)() const;
    const struct
    {
        Setter set;
        Getter get;
        double value;
        double stored;
        int index;
    } cases[] = {
        {&ZuMoxCamera::SetApertureWidth, &ZuMoxCamera::GetFilmWidth, 0.0, 0.0001, 0},
        {&ZuMoxCamera::SetApertureWidth, &ZuMoxCamera::GetFilmWidth, 1.2, 1.2, 0},
        {&ZuMoxCamera::SetApertureWidth, &ZuMoxCamera::GetFilmWidth, 0.816, 0.816, 4},
        {&ZuMoxCamera::SetApertureWidth, &ZuMoxCamera::GetFilmWidth, kNaN, 0.0001, 0},
        {&ZuMoxCamera::SetApertureHeight, &ZuMoxCamera::GetFilmHeight, -3.0, 0.0001, 0},
        {&ZuMoxCamera::SetApertureHeight, &ZuMoxCamera::GetFilmHeight, 0.612, 0.612, 4},
        {&ZuMoxCamera::SetApertureHeight, &ZuMoxCamera::GetFilmHeight, kNaN, 0.0001, 0},
        {&ZuMoxCamera::SetSqueezeRatio, &ZuMoxCamera::GetFilmSqueezeRatio, 2.0, 2.0, 0},
        {&ZuMoxCamera::SetSqueezeRatio, &ZuMoxCamera::GetFilmSqueezeRatio, 1.0, 1.0, 4},
        {&ZuMoxCamera::SetSqueezeRatio, &ZuMoxCamera::GetFilmSqueezeRatio, 0.0, 0.0001, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ZuMoxCamera camera(m_manager);
        (camera.*c.set)(c.value);
        EXPECT_EQ((camera.*c.get)(), c.stored);
        EXPECT_EQ(camera.GetApertureFormat(), c.index);
        // The squeeze ratio does not enter the aspect ratio.
        EXPECT_EQ(camera.GetFilmAspectRatio(), camera.GetFilmWidth() / camera.GetFilmHeight());
    }
}

// Both planes are held between 0.001 and 600000, and the plane being set wins: a near plane of
// 5000 pushes the far plane from 4000 to 5000, and a far plane of 5 pulls the near plane from 10
// down to 5.
TEST_F(ZuMoxCameraTest, ClippingPlanesAreClampedAndKeptInOrder)
{
    const struct
    {
        bool nearFirst;
        double value;
        double nearPlane, farPlane;
    } cases[] = {
        {true, 5000.0, 5000.0, 5000.0}, {true, 1e9, 600000.0, 600000.0}, {true, 0.0, 0.001, 4000.0},
        {true, kNaN, 0.001, 4000.0},    {true, 20.0, 20.0, 4000.0},      {false, 0.0, 0.001, 0.001},
        {false, 5.0, 5.0, 5.0},         {false, 1e9, 10.0, 600000.0},    {false, kNaN, 0.001, 0.001},
        {false, 100.0, 10.0, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ZuMoxCamera camera(m_manager);
        if (c.nearFirst)
            camera.SetNearPlane(c.value);
        else
            camera.SetFarPlane(c.value);
        EXPECT_EQ(camera.GetNearPlane(), c.nearPlane);
        EXPECT_EQ(camera.GetFarPlane(), c.farPlane);
    }
}

TEST_F(ZuMoxCameraTest, FieldOfViewAndFocalLengthInvertEachOther)
{
    ZuMoxCamera camera(m_manager);
    // With the default vertical mode this is 2 * atan(0.612 * 25.4 / (2 * 35)) in degrees: the
    // film height of 0.612 inches, in millimetres, against a focal length of 35.
    EXPECT_NEAR(camera.ComputeFieldOfView(), 25.04083635713725, 1e-12);
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(22);
    std::uniform_real_distribution<double> film(0.1, 3.0);
    std::uniform_real_distribution<double> squeeze(0.5, 2.5);
    std::uniform_real_distribution<double> focal(1.0, 2000.0);
    std::uniform_int_distribution<int> mode(0, 2);
    for (int i = 0; i < 500; ++i) {
        camera.SetApertureMode(ZuMoxCamera::ECameraApertureMode(mode(random)));
        camera.SetSqueezeRatio(squeeze(random));
        const double width = film(random);
        const double height = film(random);
        const double length = focal(random);
        const double angle = camera.FocalLengthToFieldOfView(width, height, length);
        EXPECT_GT(angle, 0.0);
        EXPECT_LT(angle, 180.0);
        // The tolerance grows with the length, 2e-6 at 2000, because the rounding error does too.
        EXPECT_NEAR(camera.FieldOfViewToFocalLength(width, height, angle), length, 1e-9 * length);
    }

    // The lens's angle stays within [1, 179].
    ZuMoxCamera academy(m_manager);
    academy.SetApertureFormat(ZuMoxCamera::e35mmAcademy);
    const struct
    {
        double focal;
        double angle;
    } clamps[] = {{0.01, 179.0}, {1e9, 1.0}, {0.0, 179.0}, {-5.0, 1.0}, {kNaN, 1.0}};
    for (const auto& c : clamps) {
        academy.SetFocalLength(c.focal);
        EXPECT_EQ(academy.ComputeFieldOfView(), c.angle) << c.focal;
    }
    // Angles are clamped before they give the focal length.
    const struct
    {
        double angle;
        double used;
    } angles[] = {{40.0, 40.0}, {0.0, 1.0}, {500.0, 179.0}, {kNaN, 1.0}};
    for (const auto& a : angles) {
        academy.SetFieldOfViewAngle(a.angle);
        // 0.864 and 0.630 are the film sizes of the format set above, passed by hand so that the
        // clamped angle goes through the same conversion.
        EXPECT_EQ(academy.GetFocalLength(), academy.FieldOfViewToFocalLength(0.864, 0.630, a.used)) << a.angle;
        // Reading the angle back gives the clamped one: 500 was stored as the focal length for
        // 179.
        EXPECT_NEAR(academy.ComputeFieldOfView(), a.used, 1e-9);
    }
}

} // namespace
