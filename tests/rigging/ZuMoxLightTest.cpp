/*
 * Checks a light attribute: the properties it holds, the channels it adds to the takes of its
 * node, and where its values are read from. Color, intensity, cone angle and fog exist both as
 * properties and as curves. While the light is attached, the getters read take 0's curves, and
 * they fall back to the properties when the light is detached or a channel is missing. The type,
 * switches and file name have no channels. Further tests cover Copy, copying a whole node, and a
 * clip connected to the node that supplies the file name.
 */
#include "rigging/ZuMoxLight.h"

#include "RiggingFixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "geometry/ZuMoxVideo.h"
#include "objects/ZuDataType.h"

#include <gtest/gtest.h>

#include <string>

using namespace riggingtest;

namespace {

class ZuMoxLightTest : public RiggingTest
{
};

// The channel groups a light adds to a take. The spelling must match the property names exactly,
// including the small "a" in "Cone angle".
const Names kGroups = {"Color", "Intensity", "Cone angle", "Fog"};

TEST_F(ZuMoxLightTest, HolderListsItsTenPropertiesWithTheirTypesFlagsAndDefaults)
{
    ZuMoxLight light(m_manager);
    ZuMoxLightProperties* holder = light.GetProperties();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(std::string(holder->GetClassName()), "ZuMoxLightProperties");
    // Rows stand in the order in which the holder lists its properties. The animatable flag is
    // compared with IsAnimated as well, so the last four must be animated from the start. A null
    // data type means that the row's data type is not checked.
    const struct
    {
        const char* name;
        int type;
        bool animatable;
        const char* dataType;
    } rows[] = {
        {"LightType", ZuPropertyEnum, false, nullptr},
        {"CastLightOnObject", ZuPropertyBool, false, nullptr},
        {"DrawVolumetricLight", ZuPropertyBool, false, nullptr},
        {"DrawGroundProjection", ZuPropertyBool, false, nullptr},
        {"DrawFrontFacingVolumetricLight", ZuPropertyBool, false, nullptr},
        {"GoboProperty", ZuPropertyObject, false, nullptr},
        {"Color", ZuPropertyColorRGB, true, "Color"},
        {"Intensity", ZuPropertyDouble, true, "Intensity"},
        {"Cone angle", ZuPropertyDouble, true, "Cone angle"},
        {"Fog", ZuPropertyDouble, true, "Fog"},
    };
    // Fatal on purpose: the loop below fetches ten properties by index and uses them without a
    // null check.
    ASSERT_EQ(holder->GetPropertyCount(), 10);
    Names names;
    for (const auto& row : rows)
        names.push_back(row.name);
    EXPECT_EQ(PropertyNames(light), names);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(rows[i].name);
        ZuProperty* property = holder->GetProperty(i);
        EXPECT_EQ(property->GetType(), rows[i].type);
        EXPECT_EQ(property->IsAnimatable(), rows[i].animatable);
        EXPECT_EQ(property->IsAnimated(), rows[i].animatable);
        if (rows[i].dataType) {
            EXPECT_EQ(property->GetDataType(), FindDataType(rows[i].dataType));
        }
    }
    // The null at the end is the answer expected for index 3, one past the last type.
    const char* const texts[] = {"Point Light", "Infinite Light", "Spot Light", nullptr};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(holder->m_lightType.GetEnumText(i), texts[i]) << i;

    // One gobo, of a light holder, connected as a source.
    int maximum = 0;
    int classId = 0;
    holder->m_gobo.GetClassFilter(maximum, classId);
    EXPECT_EQ(maximum, 1);
    EXPECT_EQ(classId, ZuMoxLightProperties::ClassId());
    // The mask keeps the low three flag bits. Of these only FlagAcceptsSources may be set, while
    // higher flags are ignored here.
    EXPECT_EQ(holder->m_gobo.GetPlugFlags() & 0x7u, unsigned(ZuPlug::FlagAcceptsSources));
    EXPECT_EQ(holder->m_gobo.GetCount(), 0);

    EXPECT_EQ(light.GetLightType(), ZuMoxLight::ePoint);
    EXPECT_TRUE(light.GetCastLightOnObject());
    EXPECT_TRUE(light.GetDrawVolumetricLight());
    EXPECT_TRUE(light.GetDrawGroundProjection());
    EXPECT_FALSE(light.GetDrawFrontFacingVolumetricLight());
    // The alpha of 0.5 shows that the getter fills in red, green and blue and leaves the caller's
    // alpha alone: (0, 0, 0, 0.5) becomes (1, 1, 1, 0.5).
    ZugeRGBVector color(0, 0, 0, 0.5);
    EXPECT_EQ(light.GetDefaultColor(color), ZugeRGBVector(1, 1, 1, 0.5));
    EXPECT_EQ(light.GetDefaultIntensity(), 100.0);
    EXPECT_EQ(light.GetDefaultConeAngle(), 45.0);
    EXPECT_EQ(light.GetDefaultFog(), 50.0);
    EXPECT_EQ(light.GetFileName(), nullptr);
    EXPECT_EQ(light.GetAttributeType(), ZuMoxNodeAttribute::eLight);
    EXPECT_EQ(std::string(light.GetTypeName()), "Light");
    EXPECT_EQ(NamesOf(light.GetTypeNames()), Names({"Light"}));

    // Types are stored as given.
    light.SetLightType(ZuMoxLight::ELightType(7));
    EXPECT_EQ(light.GetLightType(), 7);
    // The number 7 is stored although the enum has no text for it.
    EXPECT_EQ(holder->m_lightType.GetEnumText(7), nullptr);
    EXPECT_TRUE(light.SetFileName("gobo.tif"));
    EXPECT_STREQ(light.GetFileName(), "gobo.tif");
    // An empty name reads back as null, just as on a new light.
    EXPECT_TRUE(light.SetFileName(""));
    EXPECT_EQ(light.GetFileName(), nullptr);
}

TEST_F(ZuMoxLightTest, AttachingGivesEveryTakeTheChannelsBoundInTheDefaultTakes)
{
    ZuMoxNode* node = NodeWithTakes("L");
    ZuMoxLight* light = m_manager->CreateLight();
    ASSERT_NE(light, nullptr);
    // Set away from the defaults before attaching, so that the reset done by attaching can be
    // seen: 250 must turn back into 100.
    light->SetDefaultIntensity(250.0);
    light->SetDefaultColor(ZugeRGBVector(0.5, 0.5, 0.5, 1));
    // The channels the node has without a light, used as the baseline here and again after
    // detaching.
    const Names before = ChannelNames(node->GetTakeNode(0));
    node->SetNodeAttribute(light);
    // Attaching resets the four values.
    EXPECT_EQ(light->GetProperties()->m_animated[ZuMoxLightProperties::eIntensity]->GetDouble(), 100.0);
    ZugeRGBVector color;
    EXPECT_EQ(light->GetDefaultColor(color), ZugeRGBVector(1, 1, 1, 1));

    ZuProperty* const* animated = light->GetProperties()->m_animated;
    using P = ZuMoxLightProperties;
    // Color has one curve per component, the other three groups have a single curve and so no
    // component name. The starting values are the defaults: 1, 100, 45 and 50.
    ExpectChannels(node, before, kGroups,
                   {
                       {"Color", "X", animated[P::eColor], 1.0f, {1, 0, 0}},
                       {"Color", "Y", animated[P::eColor], 1.0f, {0, 1, 0}},
                       {"Color", "Z", animated[P::eColor], 1.0f, {0, 0, 1}},
                       {"Intensity", nullptr, animated[P::eIntensity], 100.0f, {0.97f, 0.91f, 0.11f}},
                       {"Cone angle", nullptr, animated[P::eConeAngle], 45.0f, {0.82f, 0.10f, 0.71f}},
                       {"Fog", nullptr, animated[P::eFog], 50.0f, {0.82f, 0.38f, 0.10f}},
                   });
    ZuProperty* intensity = light->GetProperties()->m_animated[ZuMoxLightProperties::eIntensity];
    // The property is tied to the curves of some takes only. Writing 7 to take 1 leaves it at 100,
    // while writing 8 to take 2 changes it to 8.
    CurveAt(node->GetTakeNode(1), "Intensity")->SetDefaultValue(7.0f);
    EXPECT_EQ(intensity->GetDouble(), 100.0);
    CurveAt(node->GetTakeNode(2), "Intensity")->SetDefaultValue(8.0f);
    EXPECT_EQ(intensity->GetDouble(), 8.0);

    // Setting after attaching writes take 0's curve, then the property,
    // which keeps the double.
    light->SetDefaultIntensity(250.0);
    EXPECT_EQ(intensity->GetDouble(), 250.0);
    EXPECT_EQ(CurveAt(node->GetTakeNode(0), "Intensity")->GetValue(), 250.0f);
    // 0.1 has no exact float form. The property keeps the double 0.1, but the getter reads take
    // 0's float curve and so returns double(0.1f), about 0.1000000015.
    light->SetDefaultConeAngle(0.1);
    EXPECT_EQ(light->GetProperties()->m_animated[ZuMoxLightProperties::eConeAngle]->GetDouble(), 0.1);
    EXPECT_EQ(light->GetDefaultConeAngle(), double(0.1f));
    light->SetDefaultColor(ZugeRGBVector(0.1, 0.2, 0.3, 1));
    EXPECT_EQ(CurveAt(node->GetTakeNode(0), "Color", "Y")->GetValue(), 0.2f);
    double stored[3] = {};
    light->GetProperties()->m_animated[ZuMoxLightProperties::eColor]->GetDoubleArray(stored);
    EXPECT_EQ(stored[1], 0.2);
    // The setter writes to take 0, so the curve in take 1 still has the 1.0 it got on attaching.
    EXPECT_EQ(CurveAt(node->GetTakeNode(1), "Color", "Y")->GetValue(), 1.0f);

    // Detaching leaves none of the groups in any take.
    node->SetNodeAttribute(nullptr);
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        EXPECT_EQ(ChannelNames(node->GetTakeNode(t)), before) << t;
    EXPECT_EQ(light->GetNode(), nullptr);
}

TEST_F(ZuMoxLightTest, ADetachedLightOrOneWhoseTakeLostAChannelReadsItsProperties)
{
    ZuMoxLight* light = m_manager->CreateLight();
    // With no node there is no curve to write, so the value goes to the property alone and is read
    // back from there.
    light->SetDefaultFog(12.0);
    EXPECT_EQ(light->GetDefaultFog(), 12.0);
    ZuMoxNode* node = Node("L");
    node->SetNodeAttribute(light);
    ZuMoxTakeNode* take = node->GetTakeNode(0);
    ZuFCurveNode* root = take->GetRootCurveNode();
    // Two kinds of loss are set up: Fog goes as a whole group, while Color stays but lacks its Y
    // curve.
    root->Delete(root->FindName("Fog"));
    ZuFCurveNode* color = root->Get(root->FindName("Color"));
    color->Delete(color->FindName("Y"));
    light->SetDefaultFog(3.5);
    EXPECT_EQ(light->GetDefaultFog(), 3.5);
    // The setter still writes the component curves that are left, as X shows. The getter must
    // return the full colour, so green has to come from the property.
    light->SetDefaultColor(ZugeRGBVector(0.25, 0.5, 0.75, 1));
    EXPECT_EQ(CurveAt(take, "Color", "X")->GetValue(), 0.25f);
    ZugeRGBVector read;
    light->GetDefaultColor(read);
    EXPECT_EQ(read, ZugeRGBVector(0.25, 0.5, 0.75, 1));
    // The rest still goes through take 0.
    CurveAt(take, "Intensity")->SetDefaultValue(20.0f);
    EXPECT_EQ(light->GetDefaultIntensity(), 20.0);
    // Detaching removes what is left; the groups that went are passed over.
    node->SetNodeAttribute(nullptr);
    EXPECT_EQ(CurveAt(take, "Intensity"), nullptr);
    // The curve is gone by now. The property had followed the curve to 20 and still holds that
    // value.
    EXPECT_EQ(light->GetDefaultIntensity(), 20.0);
}

TEST_F(ZuMoxLightTest, CopyTakesTheTypeSwitchesAndFileButNotTheFourValues)
{
    ZuMoxLight from(m_manager);
    // Every setting is moved off its default, so that below a copied value can be told from one
    // that was left alone. Neither light has a node, so no curves are involved.
    from.SetLightType(ZuMoxLight::eSpot);
    from.SetCastLightOnObject(false);
    from.SetDrawVolumetricLight(false);
    from.SetDrawGroundProjection(false);
    from.SetDrawFrontFacingVolumetricLight(true);
    from.SetFileName("gobo.tif");
    from.SetDefaultIntensity(250.0);
    from.SetDefaultColor(ZugeRGBVector(0, 0, 1, 1));
    from.SetDefaultConeAngle(10.0);
    from.SetDefaultFog(1.0);

    ZuMoxLight to(m_manager);
    EXPECT_EQ(&to.Copy(from), &to);
    EXPECT_EQ(to.GetLightType(), ZuMoxLight::eSpot);
    EXPECT_FALSE(to.GetCastLightOnObject());
    EXPECT_FALSE(to.GetDrawVolumetricLight());
    EXPECT_FALSE(to.GetDrawGroundProjection());
    EXPECT_TRUE(to.GetDrawFrontFacingVolumetricLight());
    EXPECT_STREQ(to.GetFileName(), "gobo.tif");
    // The target keeps its own default of 100 and not the source's 250. The same goes for colour,
    // cone angle and fog.
    EXPECT_EQ(to.GetDefaultIntensity(), 100.0);
    ZugeRGBVector color;
    EXPECT_EQ(to.GetDefaultColor(color), ZugeRGBVector(1, 1, 1, 1));
    EXPECT_EQ(to.GetDefaultConeAngle(), 45.0);
    EXPECT_EQ(to.GetDefaultFog(), 50.0);
}

TEST_F(ZuMoxLightTest, NodeCopiesMakeALightOfTheirOwn)
{
    ZuMoxNode* source = Node("Source");
    ZuMoxLight* light = m_manager->CreateLight();
    source->SetNodeAttribute(light);
    EXPECT_EQ(source->GetMultiTake(), 0);
    light->SetLightType(ZuMoxLight::eInfinite);
    // The light is attached, so this also goes into take 0's curve. That is how 30 reaches the
    // copy, since copying a light alone does not carry the intensity.
    light->SetDefaultIntensity(30.0);
    ZuMoxNode* copy = Node("Copy");
    copy->Copy(*source);
    auto* made = copy->GetLight<ZuMoxLight>();
    ASSERT_NE(made, nullptr);
    // The copied node must own a separate light, or changing one node's light would change the
    // other's.
    EXPECT_NE(made, light);
    EXPECT_EQ(made->GetLightType(), ZuMoxLight::eInfinite);
    // The value comes with the copied takes.
    EXPECT_EQ(made->GetDefaultIntensity(), 30.0);
}

TEST_F(ZuMoxLightTest, AClipConnectedToTheLightsNodeHandsItsPath)
{
    ZuMoxNode* node = Node("Lamp");
    ZuMoxLight* light = m_manager->CreateLight();
    node->SetNodeAttribute(light);
    ZuMoxVideo* clip = m_manager->CreateVideo("Gobo");
    ASSERT_NE(clip, nullptr);
    clip->SetFileName("/maps/gobo.tif");
    // The clip is connected to the node's properties, not to the light's own gobo property, and
    // the light finds it by way of its node.
    EXPECT_TRUE(node->GetProperties()->ConnectSrc(clip->GetPropertyHandler()));
    EXPECT_STREQ(light->GetFileName(), "/maps/gobo.tif");
    // A clip without a path leaves the light without one.
    ZuMoxVideo* empty = m_manager->CreateVideo("Empty");
    // The first clip is never disconnected by hand. After this call its path must no longer be
    // returned, so the clip connected last decides the name.
    EXPECT_TRUE(node->GetProperties()->ConnectSrc(empty->GetPropertyHandler()));
    EXPECT_EQ(light->GetFileName(), nullptr);
}

} // namespace
