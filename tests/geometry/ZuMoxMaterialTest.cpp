/*
 * Pins down how a material keeps seven channels, four colours and three numbers, both as
 * properties on its holder and as curves in its takes. A setter stores its value in the curves of
 * the default take and the property follows; if that take lacks the channel, setter and getter use
 * the property directly. Curves hold floats, so many expected values are written as 0.1f and not
 * 0.1. Shininess runs from 0 to 1 for callers and from 0 to 128 in storage. The later tests cover
 * equivalence, assignment, reset, lookup by name and entry into scene contents.
 */
#include "geometry/ZuMoxMaterial.h"

#include "AppearanceFixture.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace appearancetest;

namespace {

using Rows = std::vector<std::string>;

class MaterialTest : public AppearanceTest
{
protected:
    // A bare name gets the Material:: prefix from the manager, which also owns the result and
    // deletes what a test leaves behind.
    ZuMoxMaterial* Material(const char* name = "Wood") { return m_manager->CreateMaterial(name); }
    // A missing curve answers -99, a value no channel here is expected to hold, so the comparison
    // fails with a readable number instead of dereferencing null.
    static float Default(ZuFCurve* curve) { return curve ? curve->GetValue() : -99.0f; }
};

TEST_F(MaterialTest, HolderDeclaresSevenAnimatableChannelsWithTheirDefaults)
{
    ZuMoxMaterial* material = Material();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetObjectType(), 3);
    EXPECT_STREQ(material->GetName(), "Material::Wood");
    EXPECT_STREQ(material->GetTypeName(), "");
    EXPECT_EQ(material->GetTypeNames().GetCount(), 0);
    EXPECT_STREQ(material->GetShadingModel(), "phong");
    EXPECT_FALSE(material->GetMultiLayer());
    ZuMoxPropertyHandler* holder = material->GetPropertyHandler();
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->IsA(ZuMoxMaterialProperties::ClassId()));
    EXPECT_TRUE(holder->IsA(ZuMoxPropertyHandler::ClassId()));
    EXPECT_STREQ(holder->GetClassName(), "ZuMoxMaterialProperties");
    EXPECT_EQ(GetClassIdRecord(ZuMoxMaterialProperties::ClassId())->m_parent, ZuMoxPropertyHandler::ClassRecord());
    // Comparing whole lists fixes the number, order and defaults of the channels together, so
    // adding or reordering a property has to be followed here and in the take rows below.
    EXPECT_EQ(PropertyRows(holder), (Rows{
                                        "Emissive 14 A+ {0.000000,0.000000,0.000000}",
                                        "Ambient 14 A+ {0.200000,0.200000,0.200000}",
                                        "Diffuse 14 A+ {0.800000,0.800000,0.800000}",
                                        "Specular 14 A+ {0.200000,0.200000,0.200000}",
                                        "Opacity 4 A+ 1.000000",
                                        "Reflectivity 4 A+ 0.300000",
                                        "Shininess 4 A+ 6.400000",
                                    }));
    auto* properties = material->GetProperties();
    EXPECT_EQ(properties->m_ambient.GetCache()[3], 1.0);
    EXPECT_EQ(material->GetTakeNodeCount(), 1);
    EXPECT_STREQ(material->GetCurrentTakeNodeName(), "Default");
    // A colour channel carries its curves on three children X, Y and Z, while a number has its
    // curve on the channel itself. The first figure in brackets matches the property's default:
    // 0.2 for Ambient, 6.4 for Shininess.
    EXPECT_EQ(TakeRows(material->GetDefaultTakeNode()), (Rows{
                                                            "Emissive Color 1",
                                                            "  X - 0 [0 1 0 0]",
                                                            "  Y - 0 [0 0 1 0]",
                                                            "  Z - 0 [0 0 0 1]",
                                                            "Ambient Color 1",
                                                            "  X - 0 [0.2 1 0 0]",
                                                            "  Y - 0 [0.2 0 1 0]",
                                                            "  Z - 0 [0.2 0 0 1]",
                                                            "Diffuse Color 1",
                                                            "  X - 0 [0.8 1 0 0]",
                                                            "  Y - 0 [0.8 0 1 0]",
                                                            "  Z - 0 [0.8 0 0 1]",
                                                            "Specular Color 1",
                                                            "  X - 0 [0.2 1 0 0]",
                                                            "  Y - 0 [0.2 0 1 0]",
                                                            "  Z - 0 [0.2 0 0 1]",
                                                            "Opacity Number 1 [1 0.75 0 0]",
                                                            "Reflectivity Number 1 [0.3 0.75 0 0]",
                                                            "Shininess Number 1 [6.4 0.75 0 0]",
                                                        }));
    // Seven bindings of the default take: twelve colour components, three numbers.
    EXPECT_EQ(material->GetBindingCount(), 15);
}

TEST_F(MaterialTest, ValuesOfANewMaterial)
{
    ZuMoxMaterial* material = Material();
    ZugeTVector ambient;
    material->GetAmbient(ambient);
    ExpectVector(ambient, 0.2f, 0.2f, 0.2f);
    EXPECT_EQ(material->GetDiffuse(), ZugeRGBVector(0.8f, 0.8f, 0.8f));
    EXPECT_EQ(material->GetSpecular(), ZugeRGBVector(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(material->GetEmissive(), ZugeRGBVector(0, 0, 0));
    EXPECT_DOUBLE_EQ(material->GetOpacity(), 1.0);
    // The getter answers from a float curve, so the result is 0.3f widened to double, which is
    // further from 0.3 than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(material->GetReflectivity(), 0.3f);
    EXPECT_DOUBLE_EQ(material->GetShininess(), 6.4f / 128.0);
}

// The setter, the curve default it stores and what the getter answers.
TEST_F(MaterialTest, NumbersAreClampedAndShininessScaled)
{
    struct Case
    {
        const char* channel;
        double value;
        float stored;
        double readBack;
    };
    // NaN compares false with any number, so a clamp written with plain comparisons could let it
    // through; the three setters must turn it into 0.
    const double nan = std::nan("");
    // For shininess, 0.5 is stored as 0.5 * 128 = 64, and 3.0 is first cut to 1 and stored as 128.
    // The expected results are exact in float, so the checks below can use equality.
    const Case cases[] = {
        {"Shininess", 0.5, 64.0f, 0.5},      {"Shininess", 3.0, 128.0f, 1.0},   {"Shininess", -1.0, 0.0f, 0.0},
        {"Shininess", nan, 0.0f, 0.0},       {"Opacity", 1.5, 1.0f, 1.0},       {"Opacity", 0.25, 0.25f, 0.25},
        {"Opacity", nan, 0.0f, 0.0},         {"Reflectivity", -0.2, 0.0f, 0.0}, {"Reflectivity", 0.5, 0.5f, 0.5},
        {"Reflectivity", nan, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + std::to_string(c.value));
        ZuMoxMaterial* material = Material();
        std::string channel = c.channel;
        double readBack = 0;
        ZuProperty* property = nullptr;
        if (channel == "Shininess") {
            material->SetShininess(c.value);
            readBack = material->GetShininess();
            property = &material->GetProperties()->m_shininess;
        } else if (channel == "Opacity") {
            material->SetOpacity(c.value);
            readBack = material->GetOpacity();
            property = &material->GetProperties()->m_opacity;
        } else {
            material->SetReflectivity(c.value);
            readBack = material->GetReflectivity();
            property = &material->GetProperties()->m_reflectivity;
        }
        // The curve, the getter and the property have to agree. The property holds the stored
        // figure, so a shininess of 0.5 reads as 64 there.
        EXPECT_EQ(Default(material->GetDefaultTakeNode()->GetCurve(c.channel)), c.stored);
        EXPECT_EQ(readBack, c.readBack);
        EXPECT_EQ(property->GetDouble(), c.stored);
        m_manager->DestroyMaterial(material);
    }
}

TEST_F(MaterialTest, DefaultTakeDrivesThePropertiesAndOtherTakesDoNot)
{
    ZuMoxMaterial* material = Material();
    material->SetAmbient(ZugeRGBVector(0.1, 0.2, 0.3));
    ZuMoxTakeNode* take0 = material->GetDefaultTakeNode();
    EXPECT_EQ(Default(take0->GetAmbientX()), 0.1f);
    EXPECT_EQ(Default(take0->GetAmbientZ()), 0.3f);
    ZugeRGBVector ambient = material->GetProperties()->m_ambient.Get();
    EXPECT_DOUBLE_EQ(ambient[0], 0.1f);
    EXPECT_DOUBLE_EQ(ambient[1], 0.2f);
    EXPECT_DOUBLE_EQ(ambient[2], 0.3f);
    // The vector form takes the components as they are.
    material->SetEmissive(ZugeTVector(2.0, -1.0, 0.5));
    ZugeTVector emissive;
    material->GetEmissive(emissive);
    ExpectVector(emissive, 2.0, -1.0, 0.5);
    // Read as a colour, the same channel is clamped: 2, -1, 0.5 becomes 1, 0, 0.5.
    EXPECT_EQ(material->GetEmissive(), ZugeRGBVector(1.0, 0.0, 0.5));

    ZuMoxTakeNode* second = material->CreateTakeNode("Run");
    ASSERT_NE(second, nullptr);
    // These curves belong to the second take; changing them must reach neither the properties nor
    // the value GetShininess answers.
    second->GetAmbientX()->SetDefaultValue(0.9f);
    second->GetShininess()->SetDefaultValue(100.0f);
    EXPECT_DOUBLE_EQ(material->GetProperties()->m_ambient.Get()[0], 0.1f);
    // Compared with 6.4 and not 6.4f: no setter has touched shininess, so the property still has
    // its declared double, while the getter below reads the float curve.
    EXPECT_DOUBLE_EQ(material->GetProperties()->m_shininess.Get(), 6.4);
    EXPECT_DOUBLE_EQ(material->GetShininess(), 6.4f / 128.0);
}

TEST_F(MaterialTest, ATakeWithoutTheChannelFallsBackToTheProperty)
{
    ZuMoxMaterial* material = Material();
    ZuFCurveNode* root = material->GetDefaultTakeNode()->GetRootCurveNode();
    for (const char* name : {"Diffuse", "Opacity"}) {
        ZuFCurveNode* channel = root->Get(root->FindName(name));
        // The channel is detached before its tree is destroyed, or the root would keep a pointer
        // to a deleted node.
        root->Remove(root->Find(channel));
        ZuMoxTakeNode::DestroyTree(channel);
    }
    // With the channels gone there is no curve to write, so the setters must reach the properties
    // directly and the getters must read them back.
    material->SetDiffuse(ZugeRGBVector(0.5, 0.25, 0.125));
    material->SetOpacity(0.75);
    EXPECT_EQ(material->GetDiffuse(), ZugeRGBVector(0.5, 0.25, 0.125));
    EXPECT_DOUBLE_EQ(material->GetOpacity(), 0.75);
    EXPECT_DOUBLE_EQ(material->GetProperties()->m_opacity.Get(), 0.75);
    EXPECT_EQ(material->GetProperties()->m_diffuse.Get(), ZugeRGBVector(0.5, 0.25, 0.125));
}

TEST_F(MaterialTest, Equivalence)
{
    struct Case
    {
        const char* what;
        std::function<void(ZuMoxMaterial&)> change;
        bool equivalent;
    };
    // The name, the shading model without regard to case and the channels changed here count; the
    // multilayer flag does not. A difference of 0.001 in one component is enough.
    const Case cases[] = {
        {"same", [](ZuMoxMaterial&) {}, true},
        {"shading model in another case", [](ZuMoxMaterial& m) { m.SetShadingModel("Phong"); }, true},
        {"multilayer", [](ZuMoxMaterial& m) { m.SetMultiLayer(true); }, true},
        {"another shading model", [](ZuMoxMaterial& m) { m.SetShadingModel("lambert"); }, false},
        {"one diffuse component",
         [](ZuMoxMaterial& m) { m.SetDiffuse(ZugeRGBVector(0.5, 0.4 + 0.001, 0.3)); },
         false},
        {"emissive", [](ZuMoxMaterial& m) { m.SetEmissive(ZugeRGBVector(0, 0, 0.01)); }, false},
        {"opacity", [](ZuMoxMaterial& m) { m.SetOpacity(0.5); }, false},
        {"shininess", [](ZuMoxMaterial& m) { m.SetShininess(0.25); }, false},
        {"reflectivity", [](ZuMoxMaterial& m) { m.SetReflectivity(0.0); }, false},
        {"another name", [](ZuMoxMaterial& m) { m.SetName("Material::Stone"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuMoxMaterial* a = Material();
        ZuMoxMaterial* b = Material();
        // Both start with the same diffuse colour, so the case that sets 0.401 in place of 0.4
        // differs in green alone.
        for (ZuMoxMaterial* m : {a, b})
            m->SetDiffuse(ZugeRGBVector(0.5, 0.4, 0.3));
        c.change(*b);
        EXPECT_EQ(a->IsEquivalent(*b), c.equivalent);
        EXPECT_EQ(b->IsEquivalent(*a), c.equivalent);
        m_manager->DestroyMaterial(a);
        m_manager->DestroyMaterial(b);
    }
}

TEST_F(MaterialTest, ResetKeepsThePropertiesAndAssignmentCopiesTakesAndShadingModel)
{
    ZuMoxMaterial* source = Material("Stone");
    source->SetDiffuse(ZugeRGBVector(0.1, 0.2, 0.3));
    source->SetShininess(0.5);
    source->SetShadingModel("lambert");
    source->SetMultiLayer(true);
    source->CreateTakeNode("Run");

    ZuMoxMaterial* copy = Material();
    copy->operator=(*source);
    EXPECT_STREQ(copy->GetName(), "Material::Stone");
    EXPECT_STREQ(copy->GetShadingModel(), "lambert");
    EXPECT_FALSE(copy->GetMultiLayer());
    EXPECT_EQ(copy->GetTakeNodeCount(), 2);
    EXPECT_EQ(copy->GetDiffuse(), ZugeRGBVector(0.1f, 0.2f, 0.3f));
    EXPECT_DOUBLE_EQ(copy->GetShininess(), 0.5);
    EXPECT_TRUE(copy->IsEquivalent(*source));
    // The copied take 0 drives the copy's own properties, not the source's.
    EXPECT_DOUBLE_EQ(copy->GetProperties()->m_shininess.Get(), 64.0);
    // A change on the copy must stay there: if the copied curves still drove the source, its
    // opacity would drop to 0.5 as well.
    copy->SetOpacity(0.5);
    EXPECT_DOUBLE_EQ(copy->GetProperties()->m_opacity.Get(), 0.5);
    EXPECT_DOUBLE_EQ(source->GetOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(source->GetProperties()->m_opacity.Get(), 1.0);
    // Assigning a material to itself changes nothing.
    copy->operator=(*copy);
    EXPECT_EQ(copy->GetTakeNodeCount(), 2);

    source->Reset();
    // Reset goes back to one take, the phong model and no multilayer, but the channel values
    // survive because the properties are kept: 64 in the shininess property yields 0.5 again.
    EXPECT_EQ(source->GetTakeNodeCount(), 1);
    EXPECT_EQ(source->GetCurrentTakeNodeIndex(), 0);
    EXPECT_STREQ(source->GetShadingModel(), "phong");
    EXPECT_FALSE(source->GetMultiLayer());
    // The new take is made from the properties as they stand, and drives them.
    EXPECT_EQ(source->GetDiffuse(), ZugeRGBVector(0.1f, 0.2f, 0.3f));
    EXPECT_DOUBLE_EQ(source->GetShininess(), 0.5);
    source->SetReflectivity(1.0);
    EXPECT_DOUBLE_EQ(source->GetProperties()->m_reflectivity.Get(), 1.0);
}

TEST_F(MaterialTest, ManagerMakesFindsAndDestroysMaterials)
{
    ZuMoxMaterial* wood = Material("Wood");
    // A name that already has the prefix does not get a second one, so this makes a duplicate of
    // the first name, which the manager permits.
    ZuMoxMaterial* again = Material("Material::Wood");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "Material::Wood");
    EXPECT_EQ(m_manager->GetMaterialCount(), 2);
    // The second argument picks among materials of equal name in order of creation: 0 and 1 exist,
    // while 2 gives null and sets the error text.
    EXPECT_EQ(m_manager->FindMaterial("Wood", 0), wood);
    EXPECT_EQ(m_manager->FindMaterial("Wood", 1), again);
    EXPECT_EQ(m_manager->FindMaterial("Wood", 2), nullptr);
    EXPECT_STREQ(m_manager->GetLastErrorString(), "Object not found");
    EXPECT_TRUE(m_manager->DestroyMaterial(wood));
    EXPECT_FALSE(m_manager->DestroyMaterial(wood));
    // Removal closes the gap, so an index held across it may mean another material: the second one
    // is now number 0.
    EXPECT_EQ(m_manager->GetMaterial(0), again);
    // The manager's teardown deletes what is left.
}

TEST_F(MaterialTest, ConnectedToNodesTheMaterialEntersTheirContentsOnce)
{
    ZuMoxSceneContent first(m_manager);
    ZuMoxSceneContent second(m_manager);
    ZuMoxNode* a = NodeIn(first, "A");
    ZuMoxNode* b = NodeIn(first, "B");
    ZuMoxNode* c = NodeIn(second, "C");
    ZuMoxNode* loose = Node("Loose");
    ZuMoxMaterial* material = Material();
    ZuMoxPropertyHandler* holder = material->GetPropertyHandler();
    // a and b lie in the same content, so first meets the holder twice but lists the material
    // once. The loose node was put in neither content, and connecting to it still succeeds.
    for (ZuMoxNode* node : {a, b, c, loose})
        EXPECT_TRUE(node->GetProperties()->ConnectSrc(holder));
    EXPECT_EQ(first.GetMaterialCount(), 1);
    EXPECT_EQ(first.GetMaterial(0), material);
    EXPECT_EQ(second.GetMaterialCount(), 1);
    EXPECT_EQ(second.GetMaterial(0), material);

    // Another material of the same name does not enter a content that
    // holds one.
    ZuMoxMaterial* twin = Material();
    // The connection succeeds even though the material is not entered, so a node can have a
    // material that its content does not list.
    EXPECT_TRUE(b->GetProperties()->ConnectSrc(twin->GetPropertyHandler()));
    EXPECT_EQ(first.GetMaterialCount(), 1);
    EXPECT_EQ(first.GetMaterial(0), material);

    // Connected the other way round, as a destination, it enters nothing.
    ZuMoxMaterial* other = Material("Other");
    EXPECT_TRUE(other->GetPropertyHandler()->ConnectSrc(a->GetProperties()));
    EXPECT_EQ(first.GetMaterialCount(), 1);
    // The contents are locals while the materials stay with the manager, so they are emptied
    // before they go out of scope.
    first.ClearContent();
    second.ClearContent();
}

} // namespace
