// Geometry in the version 6 layout: the fields of edge cases as the file
// holds them, and meshes, NURBS and patches read back through the reader
// against a copy on which the pivot was applied.
#include <random>

#include "Mox6Fixture.h"
#include "base/ZugeAffineMatrix.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxPropertyHandler.h"

namespace mox6test {
namespace {

using scenedump::DumpGeometry;
using scenedump::SameDump;
using V = std::vector<std::string>;

// The values of every instance of a field inside one model block of an
// ascii file, instance after instance, nested blocks walked depth first.
V FieldValues(const std::string& path, const std::string& model, const std::string& field)
{
    V values;
    ZuMox mox;
    // The failure texts in parentheses keep a missing file or model apart from a missing field: an
    // empty result means the model was found and holds no value of that field, which is what the
    // checks against V{} rely on.
    if (!mox.FileOpen(path.c_str(), false, true, nullptr) || !mox.FindField("Objects") || !mox.EnterFieldBlock())
        return {"(no file)"};
    for (int k = 0; k < mox.GetFieldInstanceCount("Model"); ++k) {
        if (!mox.FindFieldInstance("Model", k))
            break;
        // The first value of a Model field is its full name, such as "Model::Two". Another name, a
        // null one or a model without a block moves on to the next instance.
        const char* name = mox.ReadValueString();
        if (!name || model != name || !mox.EnterFieldBlock())
            continue;
        // A std::function, because the lambda calls itself by name. It works on whichever block
        // the file object is in at the moment, so each block entered has to be left again before
        // the loops of the level above go on.
        std::function<void()> walk = [&] {
            for (int i = 0; i < mox.GetFieldCount(); ++i) {
                std::string current = mox.GetFieldName(i);
                for (int n = 0; n < mox.GetFieldInstanceCount(current.c_str()); ++n) {
                    if (!mox.SelectField(i, n))
                        break;
                    // A field's own values are taken before its block is entered, so a field that
                    // has both gives its values ahead of those of equally named fields nested
                    // inside it.
                    if (current == field)
                        for (int v = mox.GetFieldValueCount(); v > 0; --v) {
                            // Numbers are read as text too, so callers compare with strings such
                            // as "-3". A null text is kept as an empty string, so that the number
                            // of entries still equals the number of values in the file.
                            const char* text = mox.ReadValueString();
                            values.push_back(text ? text : "");
                        }
                    if (mox.FieldHasBlock() && mox.EnterFieldBlock()) {
                        walk();
                        mox.LeaveFieldBlock();
                    }
                    mox.EndReadField();
                }
            }
        };
        walk();
        // The first model with the name and a block settles the result, so the model names within
        // one test have to differ.
        return values;
    }
    return {"(no model)"};
}


// Each edge case gets a model of its own in one scene, which is written once as ascii. The checks
// then look at the raw fields and not at a scene read back, since a reader could hide how a value
// was stored.
TEST_F(Mox6Test, GeometryFieldEdgeCases)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxMesh* two = QuadMesh(manager, 4);
    Polygon(two, {0, 1, 2});
    Polygon(two, {2, 1, 3});
    Below(manager, root, "Two", two);
    ZuMoxMesh* empties = QuadMesh(manager, 4);
    // Empty polygons stand before, between and after the two triangles of the mesh above. They
    // leave no trace in the index list, so both meshes are expected to give the same six numbers.
    Polygon(empties, {});
    Polygon(empties, {0, 1, 2});
    Polygon(empties, {});
    Polygon(empties, {2, 1, 3});
    Polygon(empties, {});
    Below(manager, root, "Empties", empties);
    // A mesh without control points: the model block is still written, but without the geometry
    // fields.
    Below(manager, root, "NoPoints", manager->CreateMesh());
    for (int type : {0, 1, 2, 3, 4, 7}) {
        ZuMoxPatch* patch = manager->CreatePatch();
        // The varying type goes to the first direction while the second keeps type 3, so the
        // second name expected in PatchType is "BSpline" in every case.
        patch->InitControlPoints(4, type, 4, 3);
        Below(manager, root, ("Patch" + std::to_string(type)).c_str(), patch);
    }
    // Names outside the tables give the first entry's.
    ZuMoxMesh* modes = QuadMesh(manager, 4);
    Polygon(modes, {0, 1, 2, 3});
    ZuMoxLayerElementNormal* normals = modes->GetOrCreateLayer0()->GetOrCreateNormals();
    // Neither 9 nor -2 has a name, so the file is expected to say "NoMappingInformation" and
    // "Direct". The texture element below has valid modes, and only its blend mode, 11, falls
    // back, to "Translucent".
    normals->SetMappingMode(9);
    normals->SetReferenceMode(-2);
    ZuMoxLayerElementTexture* textures = modes->GetOrCreateLayer0()->GetOrCreateTextures();
    textures->SetMappingMode(ZuMoxLayerElement::eAllSame);
    textures->SetReferenceMode(ZuMoxLayerElement::eIndex);
    textures->SetBlendMode(11);
    textures->GetIndexArray().Add(0);
    ZuMoxShape* same = manager->CreateShape();
    same->InitControlPoints(4);
    // The shape takes over the mesh's own points, so it moves none of them.
    for (int i = 0; i < 4; ++i)
        same->SetControlPointAt(modes->GetControlPoints()[i], ZugeTVector(0, 0, 1, 0), i);
    modes->AddShape(same, "Same");
    Below(manager, root, "Modes", modes);

    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "edges.mox")) << lastStatus.Buffer();
    std::string path = dir.Path("edges.mox");
    // The last index i of a polygon is stored as -i - 1, which marks its end: {0, 1, 2} becomes 0,
    // 1, -3 and {2, 1, 3} becomes 2, 1, -4. The minus one lets index 0 end a polygon as well.
    EXPECT_EQ(FieldValues(path, "Model::Two", "PolygonVertexIndex"), (V{"0", "1", "-3", "2", "1", "-4"}));
    EXPECT_EQ(FieldValues(path, "Model::Empties", "PolygonVertexIndex"), (V{"0", "1", "-3", "2", "1", "-4"}));
    EXPECT_EQ(FieldValues(path, "Model::NoPoints", "GeometryVersion"), V{});
    EXPECT_EQ(FieldValues(path, "Model::NoPoints", "Vertices"), V{});
    // In the order of the type list in the loop below, which has to stay the same as the one that
    // built the patches. Type 7 lies outside the table and gives the same name as type 4, unlike
    // the mode names further up, which fall back to the first entry.
    const char* const names[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear", "Linear"};
    int row = 0;
    for (int type : {0, 1, 2, 3, 4, 7})
        EXPECT_EQ(FieldValues(path, "Model::Patch" + std::to_string(type), "PatchType"), (V{names[row++], "BSpline"}))
            << type;
    EXPECT_EQ(FieldValues(path, "Model::Modes", "MappingInformationType"), (V{"NoMappingInformation", "AllSame"}));
    EXPECT_EQ(FieldValues(path, "Model::Modes", "ReferenceInformationType"), (V{"Direct", "Index"}));
    EXPECT_EQ(FieldValues(path, "Model::Modes", "BlendMode"), V{"Translucent"});
    EXPECT_EQ(FieldValues(path, "Model::Modes", "Indexes"), V{"0"});
    // Four mesh points of three numbers make 12, and three more come from a single shape point, 15
    // in all. One point is expected even though the shape equals the mesh.
    EXPECT_EQ(FieldValues(path, "Model::Modes", "Vertices").size(), 4u * 3 + 3);
}

// A pivot that translates, rotates and scales.
ZugeAffineMatrix Pivot()
{
    // The numbers within each part differ from one another, so mixing up two axes or dropping a
    // part changes the result.
    return ZugeAffineMatrix(ZugeTVector(1.5, -2, 0.25), ZugeTVector(30, -45, 60), ZugeTVector(2, 0.5, 1.25));
}

// The oracle: a copy on which the pivot was applied, normal layers past
// layer 0 turned by its rotation as well.
template <class Geometry>
Geometry* Applied(ZuMoxSdkManager* manager, Geometry* original, Geometry* copy)
{
    *copy = *original;
    // Only the copy is changed. The original keeps its pivot, because it is the one that goes into
    // the scene and through the writer.
    copy->ApplyPivot();
    // Built from the rotation alone, so that transforming a normal neither moves nor scales it. It
    // is taken from the original, whose pivot ApplyPivot has not touched.
    ZugeAffineMatrix rotation(original->GetPivot().GetRotation());
    // Starts at 1, since layer 0 is left to ApplyPivot; turning it here too would rotate its
    // normals twice. A geometry with fewer than two layers passes through unchanged.
    for (int l = 1; l < copy->GetLayerCount(); ++l)
        if (ZuMoxLayerElementNormal* normals = copy->GetLayer(l)->GetNormals())
            for (int i = 0; i < normals->GetDirectArray().GetCount(); ++i) {
                // A reference, so that Set changes the array entry itself. The turned vector is
                // computed in full first, as each new component depends on the old ones; the
                // fourth component stays as it was.
                ZugeTVector& n = normals->GetDirectArray()[i];
                ZugeTVector turned = rotation.TransformPoint(n);
                n.Set(turned[0], turned[1], turned[2], n[3]);
            }
    (void)manager;
    return copy;
}

struct ReadBackCase
{
    // Becomes the last part of the test's name, so it has to be unique and may hold only
    // characters that are valid there.
    const char* label;
    // Handed to WriteFile as the file mode, and compared with eAscii to set up the dumps.
    int mode;
};

class Mox6GeometryTest : public Mox6Test, public ::testing::WithParamInterface<ReadBackCase>
{
};

// Builds a mesh, three NURBS and a patch, each with a pivot, and makes an oracle of each before
// writing. After the file is read back, each geometry's dump has to equal the dump of its oracle,
// in every file mode.
TEST_P(Mox6GeometryTest, GeometryReadsBackAsThePivotAppliedCopy)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    std::vector<std::pair<std::string, std::string>> expected;

    // A mesh with every element kind and reference mode.
    ZuMoxMesh* mesh = QuadMesh(manager, 6);
    // Three polygons with 4 + 3 + 3 = 10 corners over 6 points. The element arrays below are sized
    // by these numbers: 10 entries by polygon vertex, 3 by polygon and 6 by vertex. A change here
    // has to be carried through to all of them.
    Polygon(mesh, {0, 1, 2, 3});
    Polygon(mesh, {2, 3, 4});
    Polygon(mesh, {4, 5, 0});
    ZuMoxNode* meshNode = Below(manager, root, "Mesh", mesh);
    ZuMoxMaterial* red = manager->CreateMaterial("Red");
    ZuMoxMaterial* blue = manager->CreateMaterial("Blue");
    ZuMoxLayer* layer0 = mesh->GetOrCreateLayer0();
    ZuMoxLayerElementNormal* normals = layer0->GetOrCreateNormals();
    normals->SetMappingMode(ZuMoxLayerElement::eByVertice);
    // The element may already exist with entries of its own; clearing it leaves exactly one normal
    // for each of the six points. The vector has length one, as 0.36 + 0.64 = 1.
    normals->GetDirectArray().Clear();
    for (int i = 0; i < 6; ++i)
        normals->GetDirectArray().Add(ZugeTVector(0.6, 0, 0.8, 0));
    ZuMoxLayerElementUV* uvs = layer0->GetOrCreateUVs();
    uvs->SetMappingMode(ZuMoxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    for (int i = 0; i < 4; ++i)
        uvs->GetDirectArray().Add(ZugeTVector2(i * 0.25, 1 - i * 0.25));
    // Ten corners share four coordinates, so the indexes run 0, 1, 2, 3, 0, 1, 2, 3, 0, 1.
    for (int i = 0; i < 10; ++i)
        uvs->GetIndexArray().Add(i % 4);
    ZuMoxLayerElementMaterial* materials = layer0->GetOrCreateMaterials();
    materials->SetMappingMode(ZuMoxLayerElement::eByPolygon);
    materials->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    materials->GetDirectArray().Add(red);
    materials->GetDirectArray().Add(blue);
    // One entry for each polygon, pointing into the direct array: blue, red, blue.
    for (int i : {1, 0, 1})
        materials->GetIndexArray().Add(i);
    auto* groups = new ZuMoxLayerElementPolygonGroup;
    groups->SetMappingMode(ZuMoxLayerElement::eByPolygon);
    groups->SetReferenceMode(ZuMoxLayerElement::eIndex);
    // By index without a direct array, so 7 and 8 are the stored values themselves and point at
    // nothing.
    for (int i : {7, 8, 7})
        groups->GetIndexArray().Add(i);
    layer0->SetPolygonGroups(groups);
    auto* colors = new ZuMoxLayerElementColor;
    colors->SetMappingMode(ZuMoxLayerElement::eByVertice);
    colors->SetReferenceMode(ZuMoxLayerElement::eDirect);
    // Steps of an eighth are exact in binary, so the colors carry no rounding of their own into
    // the comparison.
    for (int i = 0; i < 6; ++i)
        colors->GetDirectArray().Add(ZugeRGBAVector(i * 0.125, 0.5, 1, 0.75));
    layer0->SetVertexColors(colors);
    // CreateLayer returns the new layer's number, which GetLayer turns into the layer. Its
    // normals, one for each polygon, are the ones that Applied has to turn itself.
    ZuMoxLayer* layer1 = mesh->GetLayer(mesh->CreateLayer());
    ZuMoxLayerElementNormal* second = layer1->GetOrCreateNormals();
    second->SetMappingMode(ZuMoxLayerElement::eByPolygon);
    for (int i = 0; i < 3; ++i)
        second->GetDirectArray().Add(ZugeTVector(0, 1, 0, 0));
    ZuMoxLayerElementUV* directUVs = layer1->GetOrCreateUVs();
    directUVs->SetMappingMode(ZuMoxLayerElement::eByVertice);
    for (int i = 0; i < 6; ++i)
        directUVs->GetDirectArray().Add(ZugeTVector2(0.5, i * 0.125));
    // The pivot and all the elements have to be in place before Applied copies the mesh; whatever
    // is added later would be missing from the oracle.
    mesh->SetPivot(Pivot());
    ZuMoxMesh* meshOracle = Applied(manager, mesh, manager->CreateMesh());
    (void)meshNode;

    // Rational NURBS in the three forms, with random weights.
    std::mt19937 random(53);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<ZuMoxNurb*> nurbOracles;
    // The form varies in U only, while V stays open.
    for (int form : {ZuMoxNurb::eOpen, ZuMoxNurb::eClosed, ZuMoxNurb::ePeriodic}) {
        ZuMoxNurb* nurb = manager->CreateNurb();
        nurb->SetOrder(3, 4);
        ASSERT_TRUE(nurb->InitControlPoints(4, form, 5, ZuMoxNurb::eOpen));
        // Four points in U by five in V, with U running fastest: point 6 has i % 4 = 2 and i / 4 =
        // 1, which gives (2, 1, 3). The fourth component is the weight.
        for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
            nurb->GetControlPoints()[i] = ZugeTVector(i % 4, i / 4, i * 0.5, weight(random));
        // The number of knots depends on order and form, so it is asked for and not written out.
        // The knots rise steadily, in steps of 1 in U and 0.5 in V, so swapped vectors would show.
        for (int i = 0; i < nurb->GetUKnotCount(); ++i)
            nurb->GetUKnotVector()[i] = i;
        for (int i = 0; i < nurb->GetVKnotCount(); ++i)
            nurb->GetVKnotVector()[i] = i * 0.5;
        nurb->SetPivot(Pivot());
        Below(manager, root, ("Nurb" + std::to_string(form)).c_str(), nurb);
        // Kept in the order of the forms, which the comparison loop at the end walks again with
        // its own counter.
        nurbOracles.push_back(Applied(manager, nurb, manager->CreateNurb()));
    }

    ZuMoxPatch* patch = manager->CreatePatch();
    patch->InitControlPoints(4, 3, 4, 4);
    // The flags differ between the two directions, here and in the next call, so that an exchange
    // of the two would show in the dump.
    patch->SetClosed(true, false);
    patch->SetVCapped(false, true);
    for (int i = 0; i < 16; ++i)
        patch->GetControlPoints()[i] = ZugeTVector(i, -i, i * i, 1);
    patch->SetPivot(Pivot());
    Below(manager, root, "Patch", patch);
    ZuMoxPatch* patchOracle = Applied(manager, patch, manager->CreatePatch());

    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), GetParam().mode, "geometry.mox")) << lastStatus.Buffer();
    ZuMoxSceneContainer* read = ReadFile("geometry.mox");
    ASSERT_NE(read, nullptr) << readCode;
    // The manager behind the last ReadFile. Nodes have to be looked up there, as the manager of
    // the fixture still holds the originals under its own scene.
    ZuMoxSdkManager* reading = readers.back().get();
    // Has to be a named object created before the first dump, so that it lives through all the
    // comparisons below.
    scenedump::AsciiDigits digits(GetParam().mode == ZuMoxWriterMox6::eAscii);
    // Gives null for a missing node, so each result is asserted before it is dumped.
    auto back = [&](const char* name) {
        ZuMoxNode* node = reading->FindNode(name, 0);
        return node ? node->GetGeometry<ZuMoxGeometry>() : nullptr;
    };
    ASSERT_NE(back("Model::Mesh"), nullptr);
    EXPECT_TRUE(SameDump(DumpGeometry(meshOracle), DumpGeometry(back("Model::Mesh"))));
    int n = 0;
    for (int form : {ZuMoxNurb::eOpen, ZuMoxNurb::eClosed, ZuMoxNurb::ePeriodic}) {
        ZuMoxGeometry* geometry = back(("Model::Nurb" + std::to_string(form)).c_str());
        ASSERT_NE(geometry, nullptr) << form;
        EXPECT_TRUE(SameDump(DumpGeometry(nurbOracles[n++]), DumpGeometry(geometry))) << form;
    }
    ASSERT_NE(back("Model::Patch"), nullptr);
    EXPECT_TRUE(SameDump(DumpGeometry(patchOracle), DumpGeometry(back("Model::Patch"))));
}

// Runs the test once for each file mode; the lambda puts the label in place of the running number
// in the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, Mox6GeometryTest,
                         ::testing::Values(ReadBackCase{"ascii", 0}, ReadBackCase{"binary", 1},
                                           ReadBackCase{"encrypted", 2}),
                         [](const ::testing::TestParamInfo<ReadBackCase>& info) { return std::string(info.param.label); });

TEST_F(Mox6Test, KnotVectorsNeverReadPastTheirCapacity)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNurb* nurb = manager->CreateNurb();
    ASSERT_TRUE(nurb->InitControlPoints(4, ZuMoxNurb::eOpen, 4, ZuMoxNurb::eOpen));
    // Taken before the order is raised, as it is the size the vectors were set up with for four
    // points each way.
    int capacity = nurb->GetUKnotCapacity();
    // A higher order asks for more knots than the vectors hold.
    nurb->SetOrder(8, 8);
    // Guards the premise: unless more knots are asked for than fit, the check below would prove
    // nothing.
    ASSERT_GT(nurb->GetUKnotCount(), capacity);
    Below(manager, scene->GetRootNode(), "Short", nurb);
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "short.mox"));
    // The list has to end at the capacity, although the knot count asks for more.
    EXPECT_EQ(FieldValues(dir.Path("short.mox"), "Model::Short", "KnotVectorU").size(),
              static_cast<std::size_t>(capacity));
}

}  // namespace
}  // namespace mox6test

namespace mox6test {
namespace {

// What a read geometry's layers hold, kind by kind: "kind:reference:index entries".
std::vector<std::string> LayerKinds(ZuMoxGeometry* geometry)
{
    std::vector<std::string> out;
    for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l) {
        ZuMoxLayer* layer = geometry->GetLayer(l);
        std::string line = "layer" + std::to_string(l);
        // Appends one element to the current line, and nothing when the element is absent.
        // Reference mode 2 with the single index 0 gives " texture:2:0,", and a direct element
        // without indexes gives " uv:0:".
        auto add = [&](const char* kind, ZuMoxLayerElement* element, const ZuArrayTemplate<int>* indexes) {
            if (!element)
                return;
            line += std::string(" ") + kind + ":" + std::to_string(element->GetReferenceMode()) + ":";
            for (int i = 0; indexes && i < indexes->GetCount(); ++i)
                line += std::to_string((*indexes)[i]) + ",";
        };
        // The index array may only be asked for once the element is known to exist, hence the test
        // in each call.
        add("uv", layer->GetUVs(), layer->GetUVs() ? &layer->GetUVs()->GetIndexArray() : nullptr);
        add("texture", layer->GetTextures(), layer->GetTextures() ? &layer->GetTextures()->GetIndexArray() : nullptr);
        add("material", layer->GetMaterials(),
            layer->GetMaterials() ? &layer->GetMaterials()->GetIndexArray() : nullptr);
        out.push_back(line);
    }
    return out;
}

// Checks how layers are renumbered when some elements give no block. Of three layers only the
// middle one has elements that can be written, so the file is expected to hold one layer, numbered
// 0.
TEST_F(Mox6Test, LayersReadBackLayerForLayer)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMesh* mesh = QuadMesh(manager, 4);
    Polygon(mesh, {0, 1, 2, 3});
    ZuMoxTexture* texture = manager->CreateTexture("Wood");
    ZuMoxLayer* layer0 = mesh->GetOrCreateLayer0();
    ZuMoxLayer* layer1 = mesh->GetLayer(mesh->CreateLayer());
    ZuMoxLayer* layer2 = mesh->GetLayer(mesh->CreateLayer());
    // Layer 0: a UV element by index (no block) and a direct texture (no block).
    ZuMoxLayerElementUV* indexUVs = layer0->GetOrCreateUVs();
    indexUVs->SetReferenceMode(ZuMoxLayerElement::eIndex);
    indexUVs->GetIndexArray().Add(0);
    ZuMoxLayerElementTexture* directTextures = layer0->GetOrCreateTextures();
    directTextures->SetReferenceMode(ZuMoxLayerElement::eDirect);
    directTextures->GetDirectArray().Add(texture);
    // Layer 1: direct UVs and a texture by index to direct.
    ZuMoxLayerElementUV* directUVs = layer1->GetOrCreateUVs();
    directUVs->SetMappingMode(ZuMoxLayerElement::eByVertice);
    for (int i = 0; i < 4; ++i)
        directUVs->GetDirectArray().Add(ZugeTVector2(i, 0));
    ZuMoxLayerElementTexture* indexed = layer1->GetOrCreateTextures();
    indexed->SetMappingMode(ZuMoxLayerElement::eByPolygon);
    indexed->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    indexed->GetDirectArray().Add(texture);
    indexed->GetIndexArray().Add(0);
    // Layer 2: a texture element without entries, its only element: no
    // block, and the layer is left out.
    ZuMoxLayerElementTexture* empty = layer2->GetOrCreateTextures();
    empty->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    Below(manager, scene->GetRootNode(), "Layered", mesh);

    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "layers.mox"));
    std::string path = dir.Path("layers.mox");
    // One value means one block. The 0 is the block's number in the file and not the layer's place
    // in the mesh, which is 1.
    EXPECT_EQ(FieldValues(path, "Model::Layered", "LayerElementUV"), V{"0"});
    EXPECT_EQ(FieldValues(path, "Model::Layered", "LayerElementTexture"), V{"0"});
    EXPECT_EQ(FieldValues(path, "Model::Layered", "Layer"), V{"0"});
    // One entry for the UV element and one for the texture element of the single written layer,
    // both pointing at block 0.
    EXPECT_EQ(FieldValues(path, "Model::Layered", "TypedIndex"), (V{"0", "0"}));
    ASSERT_NE(ReadFile("layers.mox"), nullptr);
    ZuMoxNode* node = readers.back()->FindNode("Model::Layered", 0);
    ASSERT_NE(node, nullptr);
    // The written layer is the reader's first: it holds layer 1's elements.
    EXPECT_EQ(LayerKinds(node->GetGeometry<ZuMoxGeometry>()), (V{"layer0 uv:0: texture:2:0,"}));
}

}  // namespace
}  // namespace mox6test

namespace mox6test {
namespace {

// The file numbers materials by their connection to the node, while the mesh numbers them by its
// direct array. The test makes the two orders differ, so an index copied over as it stands would
// fail.
TEST_F(Mox6Test, MaterialIndexesBecomeConnectionPositions)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMesh* mesh = QuadMesh(manager, 4);
    // Five triangles, because the material indexes go by polygon and five entries are tried.
    for (int p = 0; p < 5; ++p)
        Polygon(mesh, {0, 1, 2});
    ZuMoxNode* node = Below(manager, scene->GetRootNode(), "Indexed", mesh);
    ZuMoxMaterial* red = manager->CreateMaterial("Red");
    ZuMoxMaterial* blue = manager->CreateMaterial("Blue");
    // Blue is connected first: its position is 0 whatever the direct array says.
    node->GetPropertyHandler()->ConnectSrc(blue->GetPropertyHandler());
    ZuMoxLayerElementMaterial* materials = mesh->GetOrCreateLayer0()->GetOrCreateMaterials();
    materials->SetMappingMode(ZuMoxLayerElement::eByPolygon);
    materials->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    materials->GetDirectArray().Add(red);
    materials->GetDirectArray().Add(blue);
    // Entry 0 means red, which sits at position 1 behind blue, and entry 1 means blue at position
    // 0. The entries -1, -3 and 7 point outside the two-entry array, and each becomes -1.
    for (int entry : {0, 1, -1, -3, 7})
        materials->GetIndexArray().Add(entry);
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "indexes.mox"));
    EXPECT_EQ(FieldValues(dir.Path("indexes.mox"), "Model::Indexed", "Materials"), (V{"1", "0", "-1", "-1", "-1"}));
}

}  // namespace
}  // namespace mox6test
