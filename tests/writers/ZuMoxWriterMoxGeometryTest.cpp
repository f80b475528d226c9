// Geometry in the version 5 layout: meshes, NURBS surfaces and patches read
// back through the importer, the fields of the Parts' cases, and imported
// scenes whose arrays do not fit their mappings.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "Mox5Fixture.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMeshConverter.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "writers/ZuMoxGeometryFields.h"

namespace mox5test {
namespace {

using mox6test::Polygon;
using scenedump::DumpGeometry;
using scenedump::SameDump;
using V = std::vector<std::string>;
using Element = ZuMoxLayerElement;

// A mesh of points along a skew line, with no polygon and no layer.
ZuMoxMesh* Mesh(ZuMoxSdkManager* m, int points)
{
    ZuMoxMesh* mesh = m->CreateMesh();
    mesh->InitControlPoints(points);
    // Four points come out as (0, 0, -1), (1, 0.5, -0.75), (2, 1, 0) and (3, 1.5, 1.25). All three
    // coordinates differ at every point, so swapped axes or points show up in a comparison.
    for (int i = 0; i < points; ++i)
        mesh->GetControlPoints()[i] = ZugeTVector(i, 0.5 * i, 0.25 * i * i - 1, 1);
    return mesh;
}

// Two triangles over four points.
ZuMoxMesh* Quad(ZuMoxSdkManager* m)
{
    // The triangles share points 2 and 0, so four control points make six polygon vertices. An
    // element mapped by polygon vertex on this mesh therefore needs six entries, one mapped by
    // control point four, and one mapped by polygon two.
    ZuMoxMesh* mesh = Mesh(m, 4);
    Polygon(mesh, {0, 1, 2});
    Polygon(mesh, {2, 3, 0});
    return mesh;
}

// Gives the layer one direct normal per control point, (0, 0, 1) at even and (0, 1, 0) at odd
// indexes, creating layers until the wanted one exists. The normals are appended without clearing,
// so call it once per layer and only after the control points are set.
void Normals(ZuMoxMesh* mesh, int layer)
{
    while (mesh->GetLayerCount() <= layer)
        mesh->CreateLayer();
    ZuMoxLayerElementNormal* normals = mesh->GetLayer(layer)->GetOrCreateNormals();
    normals->SetMappingMode(Element::eByVertice);
    normals->SetReferenceMode(Element::eDirect);
    for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
        normals->GetDirectArray().Add(ZugeTVector(0, i % 2, 1 - i % 2, 0));
}

// Replaces whatever an element holds with the given mapping, reference and arrays, so it also
// works on one that AddMaterial or AddTexture has already filled. T is deduced from the direct
// list, which bare empty braces cannot do: a caller with no values has to spell out the list type.
template <class E, class T>
void Fill(E* element, int mapping, int reference, std::initializer_list<T> direct, std::initializer_list<int> index)
{
    element->SetMappingMode(mapping);
    element->SetReferenceMode(reference);
    element->GetDirectArray().Clear();
    element->GetIndexArray().Clear();
    for (const T& value : direct)
        element->GetDirectArray().Add(value);
    for (int entry : index)
        element->GetIndexArray().Add(entry);
}

// Hangs the attribute on a new node below the root. Callers pass the bare name here but look the
// node up as "Model::" plus that name.
ZuMoxNode* Add(ZuMoxSdkManager* m, ZuMoxSceneContainer* scene, const char* name, ZuMoxNodeAttribute* attribute)
{
    return Below(m, scene->GetRootNode(), name, attribute);
}

// Takes the full name with its "Model::" prefix and gives null when the root has no such child,
// which callers assert on before using the result.
ZuMoxGeometry* GeometryOf(ZuMoxSceneContainer* scene, const char* name)
{
    ZuMoxNode* node = scene->GetRootNode()->FindChild(name, false);
    return node ? node->GetGeometry<ZuMoxGeometry>() : nullptr;
}

// The geometry dump in the terms the layout keeps: the texture of each
// index entry in place of a texture element's arrays (a read lists the
// textures in order of first use), the polygons' groups as the mesh gives
// them (one group everywhere reads back as group 0) in place of a group
// element, which only a read makes, and the surface grid.
std::string Dump(ZuMoxGeometry* geometry)
{
    // Only lines that begin with these two prefixes are dropped, hence the test for position 0;
    // the same words further into a line leave it in. What is dropped is added again below in a
    // form that both sides can share.
    std::istringstream in(DumpGeometry(geometry));
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("    groups ") != 0 && line.find("    textures ") != 0)
            out += line + "\n";
    for (int l = 0; l < geometry->GetLayerCount(); ++l) {
        ZuMoxLayerElementTexture* textures = geometry->GetLayer(l)->GetTextures();
        if (!textures)
            continue;
        out += "  layer " + std::to_string(l) + " textures mapping " + std::to_string(textures->GetMappingMode());
        // A mesh's first layer keeps neither.
        if (l > 0)
            out += " blend " + std::to_string(textures->GetBlendMode()) + " alpha " +
                   scenedump::Number(textures->GetAlpha());
        out += " uses";
        const auto& direct = textures->GetDirectArray();
        const auto& index = textures->GetIndexArray();
        // Each index entry is resolved to a texture name, so the order of the direct array does
        // not matter: {wood, rock} with indexes {1, 0} and {rock, wood} with {0, 1} both print
        // rock and then wood. An entry outside the direct array, or one that points at a null
        // texture, prints "(none)" and is never dereferenced.
        for (int i = 0; i < index.GetCount(); ++i) {
            int entry = index[i];
            out += " ";
            out += entry >= 0 && entry < direct.GetCount() && direct[entry] ? direct[entry]->GetName() : "(none)";
        }
        out += "\n";
    }
    if (geometry->GetAttributeType() == ZuMoxNodeAttribute::eMesh) {
        auto* mesh = static_cast<ZuMoxMesh*>(geometry);
        // Stays true for a mesh with no polygon or just one, where the loop does not run. Groups 2
        // and 2 are printed as "0 0", while 3 and 4 are printed as they are.
        bool one = true;
        for (int p = 1; p < mesh->GetPolygonCount(); ++p)
            one = one && mesh->GetPolygonGroup(p) == mesh->GetPolygonGroup(0);
        out += "  polygon groups";
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            out += " " + std::to_string(one ? 0 : mesh->GetPolygonGroup(p));
        out += "\n  grid";
        // The flags are cast because a braced list in a range-for needs one element type, and bool
        // and int would not agree.
        for (int v : {mesh->GetUExtendedCount(), int(mesh->GetUClosed()), int(mesh->GetUTopCap()), mesh->GetUStep(),
                      mesh->GetUCount(), mesh->GetVExtendedCount(), int(mesh->GetVClosed()), int(mesh->GetVTopCap()),
                      mesh->GetVStep(), mesh->GetVCount()})
            out += " " + std::to_string(v);
        out += "\n";
    }
    return out;
}

// What a read gives every mesh: a layer-0 UV element mapped all-same and
// empty, unless the mesh's UVs are mapped by control point or polygon vertex.
void ReadUVs(ZuMoxSceneContainer* scene)
{
    // Changes the built scene rather than the read one, so that both sides carry the element
    // before they are dumped.
    ZuMoxNode* root = scene->GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i) {
        ZuMoxNodeAttribute* attribute = root->GetChild(i)->GetNodeAttribute();
        if (!attribute || attribute->GetAttributeType() != ZuMoxNodeAttribute::eMesh)
            continue;
        auto* mesh = static_cast<ZuMoxMesh*>(attribute);
        if (mesh->GetControlPointsCount() == 0)
            continue;
        // Created here when the mesh has none, so the comparison expects the empty element even
        // for rows that never touch UVs.
        ZuMoxLayerElementUV* uvs = mesh->GetOrCreateLayer0()->GetOrCreateUVs();
        int mode = uvs->GetMappingMode();
        if (mode != Element::eByVertice && mode != Element::eByPolygonVertex)
            Fill(uvs, Element::eAllSame, Element::eDirect, std::initializer_list<ZugeTVector2>{}, {});
    }
}

// None of the three parts is neutral, and the scale differs on each axis. A lost part, a wrong
// order, or a normal that takes the scale along with the rotation therefore changes the numbers.
ZugeAffineMatrix Pivot()
{
    return ZugeAffineMatrix(ZugeTVector(1.5, -2, 0.25), ZugeTVector(30, -45, 60), ZugeTVector(2, 0.5, 1.25));
}

// The copy a flip of the surface makes, with the flags clear.
ZuMoxNurb* Flipped(ZuMoxNurb* nurb)
{
    // The expected surface comes from the library's own ZuFlippedNurbCopy, so a comparison with it
    // shows that the file holds that copy, not that the flip itself is computed correctly.
    ZuMoxSdkManager* m = nurb->GetManager();
    ZuMoxNurb* copy = ZuFlippedNurbCopy(m, *nurb);
    copy->SetApplyFlipUV(false);
    copy->SetApplyFlipLinks(false);
    return copy;
}

// One round-trip case. The build function fills an empty scene that is then written and read; the
// oracle, when there is one, edits that same built scene after the write, and a null oracle means
// the geometry is expected back as built.
struct GeometryRow
{
    // Also the source of the test's name and the key for RowLabelled. Labels must stay distinct
    // once everything but letters and digits becomes an underscore, and the tests that look a row
    // up by the start of its label depend on that wording.
    const char* label;
    std::function<void(ZuMoxSdkManager*, ZuMoxSceneContainer*)> build;
    // Turns the scene as built into what the layout gives back.
    std::function<void(ZuMoxSceneContainer*)> oracle;
    // Significant digits compared, when fewer than the file keeps: a shape
    // reads back as its base plus the difference.
    int digits = 0;
};

// Each row runs once per file mode. The NURBS row and the pivot row are also built by the separate
// tests further down, so a change to either has to suit those as well.
const GeometryRow kGeometryRows[] = {
    {"normals, materials by polygon, UVs and groups",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxMesh* mesh = Quad(m);
         Add(m, scene, "Shape", mesh);
         Normals(mesh, 0);
         ZuMoxMaterial* red = m->CreateMaterial("Red");
         ZuMoxMaterial* blue = m->CreateMaterial("Blue");
         mesh->AddMaterial(red, 0);
         mesh->AddMaterial(blue, 0);
         // AddMaterial has to come first, because it is what makes the element that GetMaterials
         // returns here. The indexes run against the list: polygon 0 gets blue and polygon 1 gets
         // red, so a round trip that ignored the index array would swap them.
         Fill(mesh->GetLayer(0)->GetMaterials(), Element::eByPolygon, Element::eIndexToDirect,
              std::initializer_list<ZuMoxMaterial*>{red, blue}, {1, 0});
         // Six entries, three for each triangle, over three shared values.
         Fill(mesh->GetLayer(0)->GetOrCreateUVs(), Element::eByPolygonVertex, Element::eIndexToDirect,
              {ZugeTVector2(0, 0), ZugeTVector2(1, 0), ZugeTVector2(1, 1)}, {0, 1, 2, 2, 1, 0});
         // Two different groups, so Dump prints them as they are instead of folding them to group
         // 0.
         mesh->SetPolygonGroup(0, 3);
         mesh->SetPolygonGroup(1, 4);
         auto* colors = new ZuMoxLayerElementColor;
         // One colour per control point, with alphas of 0.5 and 0.25 among them, so a lost or
         // constant alpha would be noticed.
         Fill(colors, Element::eByVertice, Element::eDirect,
              {ZugeRGBAVector(1, 0, 0, 1), ZugeRGBAVector(0, 1, 0, 0.5), ZugeRGBAVector(0, 0, 1, 1),
               ZugeRGBAVector(0.5, 0.5, 0.5, 0.25)},
              {});
         mesh->GetLayer(0)->SetVertexColors(colors);
     },
     nullptr},
    {"materials all same, UVs by control point, colours by polygon vertex with indexes",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxMesh* mesh = Quad(m);
         Add(m, scene, "Shape", mesh);
         ZuMoxMaterial* steel = m->CreateMaterial("Steel");
         mesh->AddMaterial(steel, 0);
         // All-same mapping needs a single index entry, however many polygons the mesh has.
         Fill(mesh->GetLayer(0)->GetMaterials(), Element::eAllSame, Element::eIndexToDirect,
              std::initializer_list<ZuMoxMaterial*>{steel}, {0});
         Fill(mesh->GetLayer(0)->GetOrCreateUVs(), Element::eByVertice, Element::eDirect,
              {ZugeTVector2(0, 0), ZugeTVector2(1, 0), ZugeTVector2(1, 1), ZugeTVector2(0, 1)}, {});
         auto* colors = new ZuMoxLayerElementColor;
         // The indexed counterpart of the first row's direct colours: two values spread over the
         // six polygon vertices.
         Fill(colors, Element::eByPolygonVertex, Element::eIndexToDirect,
              {ZugeRGBAVector(1, 0, 0, 1), ZugeRGBAVector(0, 0, 1, 0.5)}, {0, 1, 0, 1, 1, 0});
         mesh->GetLayer(0)->SetVertexColors(colors);
     },
     nullptr},
    {"a texture on one layer, by polygon",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxMesh* mesh = Quad(m);
         Add(m, scene, "Shape", mesh);
         ZuMoxTexture* wood = m->CreateTexture("Wood");
         ZuMoxTexture* rock = m->CreateTexture("Rock");
         wood->SetFileName("/maps/wood.png");
         rock->SetFileName("/maps/rock.png");
         mesh->AddTexture(wood, 0);
         mesh->AddTexture(rock, 0);
         // The first polygon uses the second texture, so a read that lists textures in order of
         // first use puts rock before wood. This is the case for which Dump compares names instead
         // of arrays.
         Fill(mesh->GetLayer(0)->GetTextures(), Element::eByPolygon, Element::eIndexToDirect,
              std::initializer_list<ZuMoxTexture*>{wood, rock}, {1, 0});
         Fill(mesh->GetLayer(0)->GetOrCreateUVs(), Element::eByPolygonVertex, Element::eIndexToDirect,
              {ZugeTVector2(0, 0), ZugeTVector2(1, 0.5)}, {0, 1, 0, 1, 0, 1});
     },
     nullptr},
    {"two texture layers with different textures",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxMesh* mesh = Quad(m);
         Add(m, scene, "Shape", mesh);
         ZuMoxTexture* wood = m->CreateTexture("Wood");
         ZuMoxTexture* rock = m->CreateTexture("Rock");
         ZuMoxTexture* moss = m->CreateTexture("Moss");
         wood->SetFileName("/maps/wood.png");
         rock->SetFileName("/maps/rock.png");
         moss->SetFileName("/maps/moss.png");
         mesh->AddTexture(wood, 0);
         Fill(mesh->GetLayer(0)->GetTextures(), Element::eAllSame, Element::eIndexToDirect,
              std::initializer_list<ZuMoxTexture*>{wood}, {0});
         Fill(mesh->GetLayer(0)->GetOrCreateUVs(), Element::eByVertice, Element::eDirect,
              {ZugeTVector2(0, 0), ZugeTVector2(1, 0), ZugeTVector2(1, 1), ZugeTVector2(0, 1)}, {});
         // AddTexture has already made layer 0, so this call appends layer 1, the one the lines
         // below address.
         mesh->CreateLayer();
         mesh->AddTexture(rock, 1);
         mesh->AddTexture(moss, 1);
         // Layer 0 is mapped all-same and this one by polygon, with textures of its own, so
         // mixed-up layers cannot compare equal. Blend mode and alpha enter the dump from this
         // layer on.
         Fill(mesh->GetLayer(1)->GetTextures(), Element::eByPolygon, Element::eIndexToDirect,
              std::initializer_list<ZuMoxTexture*>{rock, moss}, {1, 0});
         Fill(mesh->GetLayer(1)->GetOrCreateUVs(), Element::eByVertice, Element::eIndexToDirect,
              {ZugeTVector2(0.5, 0.5), ZugeTVector2(0.25, 1)}, {0, 1, 1, 0});
     },
     nullptr},
    {"a pivot that translates, rotates and scales",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxMesh* mesh = Quad(m);
         Normals(mesh, 0);
         mesh->SetPivot(Pivot());
         Add(m, scene, "Shape", mesh);
         ZuMoxPatch* patch = m->CreatePatch();
         // Two by two control points, filled with U running fastest: index 3 is (1, 1, 1.5).
         patch->InitControlPoints(2, 4, 2, 4);
         for (int i = 0; i < 4; ++i)
             patch->GetControlPoints()[i] = ZugeTVector(i % 2, i / 2, 0.5 * i, 1);
         patch->SetPivot(Pivot());
         Add(m, scene, "Sheet", patch);
     },
     [](ZuMoxSceneContainer* scene) {
         // The file holds the points with the pivot already worked into them, so the built
         // geometry takes the same step. ApplyPivot changes it in place, which is why this may run
         // only after the write.
         for (const char* name : {"Model::Shape", "Model::Sheet"})
             GeometryOf(scene, name)->ApplyPivot();
     }},
    {"the surface grid",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxMesh* mesh = Quad(m);
         // The two directions get different counts, extended counts and steps, with closing set
         // only in U and the top cap only in V, so a value that lands in the other direction's
         // field is caught. The row checks that the numbers are carried; they need not multiply to
         // the four control points.
         mesh->SetUCount(3);
         mesh->SetVCount(2);
         mesh->SetUExtendedCount(5);
         mesh->SetVExtendedCount(4);
         mesh->SetUClosed(true);
         mesh->SetVTopCap(true);
         mesh->SetUStep(2);
         mesh->SetVStep(3);
         Add(m, scene, "Shape", mesh);
     },
     nullptr},
    {"rational NURBS in three forms, and one that asks for a flip",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // Used as the fourth component of the control points. The starting place moves by one per
         // surface: for the second surface, where n is 1, point 0 gets 2 and point 5 wraps round
         // to 0.5. No two of the surfaces thus have the same weights.
         const double weights[] = {0.5, 2, 1.25, 0.75, 1.5, 1.75};
         int n = 0;
         // The last value, -1, is no form but marks the extra surface: open in U and asking for a
         // UV flip.
         for (int form : {int(ZuMoxNurb::eOpen), int(ZuMoxNurb::eClosed), int(ZuMoxNurb::ePeriodic), -1}) {
             ZuMoxNurb* nurb = m->CreateNurb();
             // Set before InitControlPoints, because raising the order afterwards can take the
             // knot count past the capacity of the vectors, and the knot loops below write as many
             // entries as the count says.
             nurb->SetOrder(3, 4);
             nurb->InitControlPoints(4, form < 0 ? ZuMoxNurb::eOpen : form, 5, ZuMoxNurb::eOpen);
             for (int i = 0; i < nurb->GetControlPointsCount(); ++i)
                 nurb->GetControlPoints()[i] = ZugeTVector(i % 4, i / 4, i * 0.5, weights[(n + i) % 6]);
             // U knots rise by 1 and V knots by 0.5, so exchanged knot vectors would not pass.
             for (int i = 0; i < nurb->GetUKnotCount(); ++i)
                 nurb->GetUKnotVector()[i] = i;
             for (int i = 0; i < nurb->GetVKnotCount(); ++i)
                 nurb->GetVKnotVector()[i] = i * 0.5;
             nurb->SetStep(3, 5);
             if (form < 0)
                 nurb->SetApplyFlipUV(true);
             Add(m, scene, form < 0 ? "Flipped" : ("Nurb" + std::to_string(form)).c_str(), nurb);
             ++n;
         }
     },
     [](ZuMoxSceneContainer* scene) {
         // The flipped surface comes back as its flipped copy, flags clear.
         auto* nurb = static_cast<ZuMoxNurb*>(GeometryOf(scene, "Model::Flipped"));
         // The copy replaces the original on its node, since the comparison reaches the expected
         // geometry through the nodes. Run before the write, this would leave the writer nothing
         // to flip.
         ZuMoxNurb* flipped = Flipped(nurb);
         ZuMoxNode* node = scene->GetRootNode()->FindChild("Model::Flipped", false);
         node->SetNodeAttribute(flipped);
     }},
    {"mesh shapes with normals, and shapes of NURBS surfaces and patches",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         ZuMoxMesh* mesh = Quad(m);
         Normals(mesh, 0);
         mesh->SetPivot(Pivot());
         Add(m, scene, "Shape", mesh);
         ZuMoxShape* smile = m->CreateShape();
         smile->InitControlPoints(4);
         for (int i = 0; i < 4; ++i)
             smile->GetControlPoints()[i] = mesh->GetControlPoints()[i];
         // Only point 2 moves, from (2, 1, 0) to (5, 6, 7), a difference of (3, 5, 7). Its normal
         // is also the only one that departs from the base, (1, 0, 0) against (0, 0, 1). A normal
         // changed at a point that stays put would not come back.
         smile->GetControlPoints()[2] = ZugeTVector(5, 6, 7, 1);
         ZuMoxLayerElementNormal* normals = smile->GetOrCreateLayer0()->GetOrCreateNormals();
         // Differences are written at the points that move only.
         Fill(normals, Element::eByVertice, Element::eDirect,
              {ZugeTVector(0, 0, 1, 0), ZugeTVector(0, 1, 0, 0), ZugeTVector(1, 0, 0, 0), ZugeTVector(0, 1, 0, 0)},
              {});
         mesh->AddShape(smile, "Smile");
         // Equal to its base and without normals, so it takes the branch of the oracle that copies
         // the base's normals.
         ZuMoxShape* same = m->CreateShape();
         same->InitControlPoints(4);
         for (int i = 0; i < 4; ++i)
             same->GetControlPoints()[i] = mesh->GetControlPoints()[i];
         mesh->AddShape(same, "Same");
         // Three points against the base's four. The oracle expects it back as a copy of the base.
         ZuMoxShape* other = m->CreateShape();
         other->InitControlPoints(3);
         mesh->AddShape(other, "Short");

         ZuMoxPatch* patch = m->CreatePatch();
         patch->InitControlPoints(2, 4, 2, 4);
         for (int i = 0; i < 4; ++i)
             patch->GetControlPoints()[i] = ZugeTVector(i % 2, i / 2, 0, 1);
         ZuMoxShape* bulge = m->CreateShape();
         bulge->InitControlPoints(4);
         // Only the last corner differs from the flat patch: its height goes from 0 to 2. The
         // patch has no pivot, so this shape needs nothing but a new name in the oracle.
         for (int i = 0; i < 4; ++i)
             bulge->GetControlPoints()[i] = ZugeTVector(i % 2, i / 2, i == 3 ? 2 : 0, 1);
         patch->AddShape(bulge, "Bulge");
         Add(m, scene, "Sheet", patch);
     },
     [](ZuMoxSceneContainer* scene) {
         ZuMoxGeometry* mesh = GeometryOf(scene, "Model::Shape");
         // Built from the rotation alone, so that normals are turned without the pivot's
         // translation or scale.
         ZugeAffineMatrix rotation(mesh->GetPivot().GetRotation());
         // Every shape goes through the pivot with its base.
         for (int s = 0; s < mesh->GetShapeCount(); ++s) {
             ZuMoxShape* shape = mesh->GetShape(s);
             if (shape->GetControlPointsCount() != mesh->GetControlPointsCount()) {
                 // Of another point count: a copy of the base.
                 shape->InitControlPoints(mesh->GetControlPointsCount());
                 for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
                     shape->GetControlPoints()[i] = mesh->GetControlPoints()[i];
             }
             for (int i = 0; i < shape->GetControlPointsCount(); ++i) {
                 ZugeTVector& p = shape->GetControlPoints()[i];
                 // The point goes in with a fourth component of 1 so that the translation counts,
                 // while the component it had before is kept in the result.
                 ZugeTVector moved = mesh->GetPivot().TransformPoint(ZugeTVector(p[0], p[1], p[2], 1.0));
                 p.Set(moved[0], moved[1], moved[2], p[3]);
             }
             // The base's normals plus a difference, zero where none is written.
             ZuMoxLayerElementNormal* own = shape->GetOrCreateLayer0()->GetOrCreateNormals();
             // Holds for "Same" and "Short", which were built without normals; "Smile" keeps its
             // own four. The copies are taken while the base's normals are still unturned, and the
             // loop below turns them with the rest. The base must have normals on layer 0 here.
             if (own->GetDirectArray().GetCount() == 0) {
                 ZuMoxLayerElementNormal* base = mesh->GetLayer(0)->GetNormals();
                 own->SetMappingMode(base->GetMappingMode());
                 own->SetReferenceMode(base->GetReferenceMode());
                 for (int i = 0; i < base->GetDirectArray().GetCount(); ++i)
                     own->GetDirectArray().Add(base->GetDirectArray()[i]);
             }
             if (ZuMoxLayer* layer = shape->GetLayer(0))
                 if (ZuMoxLayerElementNormal* normals = layer->GetNormals())
                     for (int i = 0; i < normals->GetDirectArray().GetCount(); ++i) {
                         // A reference, so the normal is turned in place; its fourth component
                         // stays as it was.
                         ZugeTVector& n = normals->GetDirectArray()[i];
                         ZugeTVector turned = rotation.TransformPoint(n);
                         n.Set(turned[0], turned[1], turned[2], n[3]);
                     }
         }
         // Comes after the loop because the shapes copy points and normals from the base and then
         // take the pivot themselves. With the base moved first, those copies would be moved
         // twice.
         mesh->ApplyPivot();
         // A surface's shapes are named by number.
         ZuMoxGeometry* patch = GeometryOf(scene, "Model::Sheet");
         // A shape gets its name when it is added, so it is taken out and added again under the
         // new one. This relies on RemoveAllShapes leaving the shape itself alive.
         ZuMoxShape* bulge = patch->GetShape(0);
         patch->RemoveAllShapes();
         patch->AddShape(bulge, "Shape 01");
     },
     12},
    {"patches of every type with caps",
     [](ZuMoxSdkManager* m, ZuMoxSceneContainer* scene) {
         // U counts up through the types while V counts down, so every type occurs once in each
         // direction: type 0 in U goes with type 4 in V, and type 2 meets itself in the middle.
         for (int type = 0; type < 5; ++type) {
             ZuMoxPatch* patch = m->CreatePatch();
             patch->InitControlPoints(4, type, 4, 4 - type);
             for (int i = 0; i < 16; ++i)
                 patch->GetControlPoints()[i] = ZugeTVector(i % 4, i / 4, 0.125 * i * i, 1);
             // Exactly one direction is closed on each patch, U for the even types and V for the
             // odd ones. The cap settings below vary with the type too, so no flag keeps one value
             // over the whole row.
             patch->SetClosed(type % 2 == 0, type % 2 == 1);
             patch->SetUCapped(type == 1, type == 2);
             patch->SetVCapped(type == 3, type != 3);
             patch->SetStep(type + 1, 4);
             Add(m, scene, ("Patch" + std::to_string(type)).c_str(), patch);
         }
     },
     nullptr},
};

// Adds the parameter to the shared fixture: a row of the table paired with the file mode, so each
// geometry is checked in both encodings.
class Mox5GeometryRoundTrip : public Mox5Test, public ::testing::WithParamInterface<std::tuple<GeometryRow, int>>
{
};

// The scene is built, written and read back first. Only then is the built scene turned into the
// expected result, by the row's oracle and then ReadUVs, and compared node by node as text. Moving
// either step before the write would feed the writer geometry that has already been converted.
TEST_P(Mox5GeometryRoundTrip, ReadsBackAsTheLayoutCarriesIt)
{
    const GeometryRow& row = std::get<0>(GetParam());
    // Mode 0 writes an ascii file and mode 1 a binary one.
    int mode = std::get<1>(GetParam());
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    row.build(manager, scene);
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), mode, "geometry.mox")) << lastStatus.Buffer();
    ZuMoxSceneContainer* read = ReadFile("geometry.mox");
    ASSERT_NE(read, nullptr) << readCode;
    scenedump::AsciiDigits digits(mode == 0);
    // Set after the ascii default, so a row's own digit count holds in both modes. It must be in
    // place before the dumps below are made.
    if (row.digits)
        scenedump::Digits() = row.digits;
    if (row.oracle)
        row.oracle(scene);
    ReadUVs(scene);
    ZuMoxNode* root = scene->GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i) {
        ZuMoxNode* node = root->GetChild(i);
        SCOPED_TRACE(node->GetName());
        ZuMoxGeometry* built = node->GetGeometry<ZuMoxGeometry>();
        ZuMoxGeometry* back = GeometryOf(read, node->GetName());
        // Stops here for a missing node or geometry, since Dump dereferences its argument.
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(SameDump(Dump(built), Dump(back)));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Mox5GeometryRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kGeometryRows), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<GeometryRow, int>>& info) {
                             // Test names may hold only letters, digits and underscores: "the
                             // surface grid" in mode 0 becomes "the_surface_grid_0". The cast is
                             // needed because isalnum is undefined for negative char values.
                             std::string name = std::get<0>(info.param).label;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + "_" + std::to_string(std::get<1>(info.param));
                         });

// Finds the first row whose label begins with the given text. It throws when there is none, so a
// reworded label stops the test that wanted it instead of handing it another row.
const GeometryRow& RowLabelled(const char* start)
{
    for (const GeometryRow& row : kGeometryRows)
        if (std::string(row.label).compare(0, std::strlen(start), start) == 0)
            return row;
    throw std::logic_error(start);
}

// The values of an ascii field as doubles, over the lines that continue
// it (each starting with a comma).
std::vector<double> Doubles(const std::vector<std::string>& block, const std::string& name)
{
    std::string values;
    // The colon is part of the match, so a longer field name that starts the same way is not
    // taken. Only the first such line counts, and an absent field gives an empty result, which the
    // callers' size checks catch.
    for (std::size_t i = 0; i < block.size(); ++i)
        if (block[i].compare(0, name.size() + 1, name + ":") == 0) {
            values = block[i].substr(name.size() + 1);
            // Continuation lines bring their own leading comma, so plain joining is enough: "1,2"
            // followed by ",3" gives "1,2,3". An empty next line ends the field, because its
            // character 0 reads as the terminator.
            while (i + 1 < block.size() && block[i + 1][0] == ',')
                values += block[++i];
            break;
        }
    std::vector<double> out;
    std::istringstream in(values);
    std::string value;
    while (std::getline(in, value, ','))
        out.push_back(std::stod(value));
    return out;
}

// An oracle the converter gives: each surface and its read-back copy,
// tessellated, agree point for point (weights, knots and forms together).
TEST_F(Mox5Test, SurfacesReadBackTessellateAlike)
{
    const GeometryRow& row = RowLabelled("rational NURBS");
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    row.build(manager, scene);
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), 1, "surfaces.mox")) << lastStatus.Buffer();
    ZuMoxSceneContainer* read = ReadFile("surfaces.mox");
    ASSERT_NE(read, nullptr) << readCode;
    // Puts the flipped copy on its node, so the last surface is tessellated in the form in which
    // it was written.
    row.oracle(scene);
    ZuMoxMeshConverter* ours = manager->CreateGeometryConverter();
    // Each side uses a converter of its own manager. The read scene came from the newest reader,
    // so this has to follow the ReadFile call whose result is compared.
    ZuMoxMeshConverter* theirs = readers.back()->CreateGeometryConverter();
    ZuMoxNode* root = scene->GetRootNode();
    // The three forms and the flipped surface. A change to the number of surfaces in the row has
    // to be repeated here.
    ASSERT_EQ(root->GetChildCount(), 4);
    for (int i = 0; i < root->GetChildCount(); ++i) {
        ZuMoxNode* node = root->GetChild(i);
        SCOPED_TRACE(node->GetName());
        // Null both when the node is missing and when it came back as another kind of geometry.
        auto* back = dynamic_cast<ZuMoxNurb*>(GeometryOf(read, node->GetName()));
        ASSERT_NE(back, nullptr);
        ZuMoxMesh* expected = ours->TriangulateNurb(node->GetGeometry<ZuMoxNurb>());
        ZuMoxMesh* actual = theirs->TriangulateNurb(back);
        ASSERT_TRUE(expected && actual);
        // Two empty meshes would agree on everything below, so the tessellation must give at least
        // one point.
        ASSERT_GT(expected->GetControlPointsCount(), 0);
        ASSERT_EQ(actual->GetControlPointsCount(), expected->GetControlPointsCount());
        // Keeps the largest difference over all points and axes, so a bad surface reports one
        // number instead of a failure for each point.
        double worst = 0;
        for (int p = 0; p < expected->GetControlPointsCount(); ++p)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(expected->GetControlPoints()[p][c] - actual->GetControlPoints()[p][c]));
        EXPECT_LE(worst, 1e-9);
    }
}

// Points through the pivot as row vectors times its matrix, written out
// element by element; normals turned by its rotation alone (the rows of
// the 3x3 part made unit: the pivot scales before it rotates).
TEST_F(Mox5Test, PointsAndNormalsFollowTheLiteralPivotFormula)
{
    const GeometryRow& row = RowLabelled("a pivot that");
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    row.build(manager, scene);
    Options options = NewOptions();
    // Ascii, because the values are taken from the text of the model's block and not from an
    // imported scene.
    ASSERT_TRUE(Write5(scene, options.get(), 0, "pivot.mox")) << lastStatus.Buffer();
    const std::vector<std::string> block = AsciiBlock(dir.ReadBytes("pivot.mox"), {"Model: \"Model::Shape\""});
    // The mesh still has its original points and normals after the write, and the expected values
    // are worked out from those.
    auto* mesh = static_cast<ZuMoxMesh*>(GeometryOf(scene, "Model::Shape"));
    const ZugeAffineMatrix& m = mesh->GetPivot();
    auto e = [&m](int r, int c) { return m.GetElement(r, c); };
    double unit[3][3];
    for (int r = 0; r < 3; ++r) {
        // Because the scale acts first, row r of the 3x3 part is a unit row of the rotation times
        // the scale of axis r. The lengths are therefore 2, 0.5 and 1.25, and dividing by them
        // leaves the rotation.
        double length = std::sqrt(e(r, 0) * e(r, 0) + e(r, 1) * e(r, 1) + e(r, 2) * e(r, 2));
        for (int c = 0; c < 3; ++c)
            unit[r][c] = e(r, c) / length;
    }
    const std::vector<double> points = Doubles(block, "Vertices");
    const std::vector<double> normals = Doubles(block, "Normals");
    const int count = mesh->GetControlPointsCount();
    // The file keeps three numbers per point and per normal, without the fourth component: 12 each
    // for the four points.
    ASSERT_EQ(points.size(), 3u * count);
    ASSERT_EQ(normals.size(), 3u * count);
    ZuMoxLayerElementNormal* element = mesh->GetLayer(0)->GetNormals();
    for (int i = 0; i < count; ++i) {
        const ZugeTVector p = mesh->GetControlPoints()[i];
        const ZugeTVector n = element->GetDirectArray()[i];
        for (int c = 0; c < 3; ++c) {
            // Row 3 holds the translation. The first point, (0, 0, -1), gives e(3, c) - e(2, c).
            // The normal below has no such term, as a direction does not move.
            double x = p[0] * e(0, c) + p[1] * e(1, c) + p[2] * e(2, c) + e(3, c);
            double y = n[0] * unit[0][c] + n[1] * unit[1][c] + n[2] * unit[2][c];
            // Relative for coordinates larger than 1, absolute for smaller ones. A normal has
            // components of at most 1, so its tolerance is simply absolute.
            EXPECT_NEAR(points[3 * i + c], x, 1e-9 * std::max(1.0, std::fabs(x))) << i << " " << c;
            EXPECT_NEAR(normals[3 * i + c], y, 1e-9) << i << " " << c;
        }
    }
}

}  // namespace
}  // namespace mox5test

namespace mox5test {
namespace {

// a x b for row-major 4x4 matrices.
std::array<double, 16> Product(const double* a, const double* b)
{
    // Starts from zeros because the loop adds into it. With points as row vectors the product
    // applies a first and b second, which fixes the order of the arguments at the call.
    std::array<double, 16> out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                out[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
    return out;
}

// The inverse by Gauss-Jordan elimination with partial pivoting.
std::array<double, 16> Inverse(const double* m)
{
    // The left half holds the matrix and the right half the identity. The row operations that turn
    // the left into the identity turn the right into the inverse. The matrix must be invertible,
    // or a pivot becomes zero and the division below has no meaning.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? m[r * 4 + c] : (c - 4 == r ? 1.0 : 0.0);
    for (int col = 0; col < 4; ++col) {
        // Takes the row with the largest entry in this column, at or below the diagonal, which
        // avoids a zero pivot where a better row exists and limits rounding. When the row is
        // already in place, it is swapped with itself, which changes nothing.
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                pivot = r;
        for (int c = 0; c < 8; ++c)
            std::swap(a[col][c], a[pivot][c]);
        // Copied first, because the loop sets a[col][col] to 1 on the way and the columns after it
        // still need the old value. The factor f below is kept for the same reason.
        double d = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != col) {
                double f = a[r][col];
                for (int c = 0; c < 8; ++c)
                    a[r][c] -= f * a[col][c];
            }
    }
    std::array<double, 16> out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r][c + 4];
    return out;
}

// The values of the field in the block of the model's link, binary files.
std::vector<double> LinkField(const std::string& path, const char* model, const char* link, const V& inner,
                              const char* field)
{
    // Stays empty when the file, a block or the field is not found, and ExpectNear then fails on
    // the size.
    std::vector<double> values;
    ZuMox mox;
    if (!mox.FileOpen(path.c_str(), false, true, nullptr))
        return values;
    for (int k = 0; k < mox.GetFieldInstanceCount("Model"); ++k) {
        // The instance is selected first, then its name is read, and its block is entered only if
        // the name matches. The same order is used for the links inside the model.
        mox.FindFieldInstance("Model", k);
        if (std::string(mox.ReadValueString()) != model || !mox.EnterFieldBlock())
            continue;
        for (int l = 0; l < mox.GetFieldInstanceCount("Link"); ++l) {
            mox.FindFieldInstance("Link", l);
            if (std::string(mox.ReadValueString()) != link || !mox.EnterFieldBlock())
                continue;
            // Goes down one level per entry, outermost block first; an empty list leaves the
            // search in the link's own block.
            for (const std::string& block : inner)
                if (!mox.FindField(block.c_str()) || !mox.EnterFieldBlock())
                    return values;
            // The count is fixed before the first read, and each read moves on to the next value
            // of the field.
            if (mox.FindField(field))
                for (int v = mox.GetFieldValueCount(); v > 0; --v)
                    values.push_back(mox.ReadValueDouble());
            return values;
        }
    }
    return values;
}

// The size is checked first because the loop indexes actual up to count. An ASSERT in a helper
// leaves only the helper, so the calling test goes on after a mismatch.
void ExpectNear(const std::vector<double>& actual, const double* expected, int count)
{
    ASSERT_EQ(actual.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

TEST_F(Mox5Test, LinksWithEachModeReadBackAndHoldTheirRelativeMatrices)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMesh* mesh = Quad(manager);
    Add(manager, scene, "Skin", mesh);
    ZuMoxNode* bone = Add(manager, scene, "Bone", Skeleton(manager, 1));
    ZuMoxNode* tip = Add(manager, scene, "Tip", Skeleton(manager, 2));
    ZuMoxNode* holder = Add(manager, scene, "Holder", manager->CreateNull());
    std::vector<ZuMoxLink*> links;
    for (int mode = 0; mode < 3; ++mode) {
        ZuMoxLink* link = manager->CreateLink();
        // Modes 0 and 2 share the bone and mode 1 has the tip to itself. A search for "Model::Tip"
        // thus finds exactly one link, which is why the raw matrices below are checked on
        // links[1].
        link->SetLink(mode == 1 ? tip : bone);
        link->SetLinkMode(mode);
        link->SetUserData(ZuString("id") + std::to_string(mode).c_str(), "data");
        // Link 0 weighs point 0 by 0.25, link 1 point 1 by 0.5 and link 2 point 2 by 0.75, and all
        // three add point 3 with 0.5. These weights are exact in binary, so they can be compared
        // for equality after the read.
        link->AddControlPointIndex(mode, 0.25 * (mode + 1));
        link->AddControlPointIndex(3, 0.5);
        link->SetTransformMatrix(ZugeAffineMatrix(ZugeTVector(1, 2, 3), ZugeTVector(10, 20, 30 + mode), ZugeTVector(1, 1, 1)));
        link->SetTransformLinkMatrix(ZugeAffineMatrix(ZugeTVector(-1, 0.5, 2), ZugeTVector(45, 0, -30), ZugeTVector(2, 2, 2)));
        // The third link alone has an associate model and a parent matrix, so the checks at the
        // end also show that the other two come back without them.
        if (mode == 2) {
            link->SetAssociateModel(holder);
            link->SetTransformAssociateModelMatrix(
                ZugeAffineMatrix(ZugeTVector(0, 0, 4), ZugeTVector(0, 90, 0), ZugeTVector(1, 3, 1)));
            link->SetTransformParentMatrix(ZugeAffineMatrix(ZugeTVector(7, 0, 0), ZugeTVector(0, 0, 15), ZugeTVector(1, 1, 1)));
        }
        mesh->AddLink(link);
        links.push_back(link);
    }
    // Without a link node a link has no block.
    ZuMoxLink* loose = manager->CreateLink();
    loose->AddControlPointIndex(0, 1.0);
    mesh->AddLink(loose);
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), 1, "links.mox")) << lastStatus.Buffer();
    // The cached names follow the nodes.
    EXPECT_STREQ(links[2]->GetLinkName(), "Model::Bone");
    EXPECT_STREQ(links[2]->GetAssociateModelName(), "Model::Holder");

    // "Transform" is the inverse of the link's matrix applied after its own.
    const std::string path = dir.Path("links.mox");
    // (A uniform scaling of the link keeps the relative matrices free of
    // shear, which the reader's parts could not hold.)
    ZugeAffineMatrix t = links[1]->GetTransformMatrix(), l = links[1]->GetTransformLinkMatrix();
    // With row vectors, t comes first and the inverse of l second. The pointers lead into
    // temporary arrays, which live until the end of the full expression and so outlast the call.
    ExpectNear(LinkField(path, "Model::Skin", "Model::Tip", {}, "Transform"), Product(t, Inverse(l).data()).data(), 16);
    ExpectNear(LinkField(path, "Model::Skin", "Model::Tip", {}, "TransformLink"), l, 16);

    ZuMoxSceneContainer* read = ReadFile("links.mox");
    ASSERT_NE(read, nullptr) << readCode;
    ZuMoxGeometry* back = GeometryOf(read, "Model::Skin");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetLinkCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ZuMoxLink* a = links[i];
        ZuMoxLink* b = back->GetLink(i);
        ASSERT_NE(b->GetLink(), nullptr);
        EXPECT_STREQ(b->GetLink()->GetName(), a->GetLink()->GetName());
        EXPECT_EQ(b->GetLinkMode(), a->GetLinkMode());
        EXPECT_EQ(std::string(b->GetUserDataID()), std::string(a->GetUserDataID()));
        EXPECT_EQ(std::string(b->GetUserData()), "data");
        ASSERT_EQ(b->GetControlPointIndicesCount(), 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(b->GetControlPointIndices()[k], a->GetControlPointIndices()[k]);
            EXPECT_EQ(b->GetControlPointWeights()[k], a->GetControlPointWeights()[k]);
        }
        // Compares with a tolerance because the file keeps the product with the inverse and not
        // the link's own transform, so the reader has to multiply it back and some rounding is
        // expected.
        auto same = [](const ZugeAffineMatrix& x, const ZugeAffineMatrix& y) {
            const double* p = x;
            const double* q = y;
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(p[e], q[e], 1e-9) << e;
        };
        same(b->GetTransformMatrix(), a->GetTransformMatrix());
        same(b->GetTransformLinkMatrix(), a->GetTransformLinkMatrix());
        EXPECT_EQ(b->GetAssociateModel() != nullptr, i == 2);
        EXPECT_EQ(b->HasTransformParent(), i == 2);
        if (i == 2) {
            EXPECT_STREQ(b->GetAssociateModel()->GetName(), "Model::Holder");
            same(b->GetTransformAssociateModelMatrix(), a->GetTransformAssociateModelMatrix());
            same(b->GetTransformParentMatrix(), a->GetTransformParentMatrix());
        }
    }
}

}  // namespace
}  // namespace mox5test

namespace mox5test {
namespace {

// The lines of a model block of an ascii file, and of the blocks in it.
V ModelLines(const std::string& text, const char* name, V inner = {})
{
    // The list is taken by value so the model's header can be put in front of it. It names the
    // nested blocks from the outside in.
    inner.insert(inner.begin(), std::string("Model: \"Model::") + name + "\"");
    return AsciiBlock(text, inner);
}

int CountOf(const V& lines, const char* name)
{
    V names = Names(lines);
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

// Adds layers until the index exists, so a test may ask for layer 1 of a geometry that has none.
ZuMoxLayer* LayerOf(ZuMoxGeometry* geometry, int index)
{
    while (geometry->GetLayerCount() <= index)
        geometry->CreateLayer();
    return geometry->GetLayer(index);
}

// A texture element of the textures, all-same on the first.
void Textured(ZuMoxSdkManager* m, ZuMoxGeometry* geometry, int layer, const char* name)
{
    Fill(LayerOf(geometry, layer)->GetOrCreateTextures(), Element::eAllSame, Element::eIndexToDirect,
         {m->CreateTexture(name)}, {0});
}

TEST_F(Mox5Test, GeometryFieldsOfThePartsCases)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    // The geometries below go into one ascii file, a model for each case, and the checks after the
    // write compare literal field lines of each model.
    Add(manager, scene, "Two", Quad(manager));
    // Empty polygons at the start, in the middle and at the end write nothing.
    ZuMoxMesh* empties = Mesh(manager, 4);
    for (auto polygon : {std::initializer_list<int>{}, {0, 1, 2}, {}, {2, 3, 0}, {}})
        Polygon(empties, polygon);
    Add(manager, scene, "Empties", empties);
    ZuMoxMesh* one = Quad(manager);
    one->SetPolygonGroup(0, 2);
    one->SetPolygonGroup(1, 2);
    Add(manager, scene, "OneGroup", one);
    ZuMoxMesh* groups = Quad(manager);
    groups->SetPolygonGroup(1, 4);
    Add(manager, scene, "Groups", groups);
    ZuMoxMesh* cornered = Quad(manager);
    Fill(LayerOf(cornered, 0)->GetOrCreateUVs(), Element::eByPolygonVertex, Element::eDirect,
         {ZugeTVector2(0, 0), ZugeTVector2(1, 0), ZugeTVector2(1, 1), ZugeTVector2(1, 1), ZugeTVector2(0, 1),
          ZugeTVector2(0, 0)},
         {});
    Add(manager, scene, "Cornered", cornered);
    // Two texture layers: a mesh has one "GeometryLayer", a patch two. The
    // mesh's second layer has UVs of the wrong size.
    ZuMoxMesh* layered = Quad(manager);
    Textured(manager, layered, 0, "First");
    Textured(manager, layered, 1, "Second");
    ZuMoxLayerElementUV* bad = LayerOf(layered, 1)->GetOrCreateUVs();
    // One value where the mesh has six polygon vertices, so the element cannot fit its mapping.
    Fill(bad, Element::eByPolygonVertex, Element::eDirect, {ZugeTVector2(0, 0)}, {});
    Add(manager, scene, "Layered", layered);
    ZuMoxPatch* patch = manager->CreatePatch();
    patch->InitControlPoints(4, 3, 4, 3);
    Textured(manager, patch, 0, "PatchFirst");
    Textured(manager, patch, 1, "PatchSecond");
    Add(manager, scene, "LayeredPatch", patch);
    ZuMoxPatch* odd = manager->CreatePatch();
    odd->InitControlPoints(4, 7, 4, 3);
    Add(manager, scene, "Type7", odd);
    // A shape identical to its base.
    ZuMoxMesh* shaped = Quad(manager);
    ZuMoxShape* same = manager->CreateShape();
    same->InitControlPoints(4);
    for (int i = 0; i < 4; ++i)
        same->GetControlPoints()[i] = shaped->GetControlPoints()[i];
    shaped->AddShape(same, "Same");
    Add(manager, scene, "Shaped", shaped);
    // A flip gives a copy, gone after the write.
    ZuMoxNurb* nurb = manager->CreateNurb();
    ASSERT_TRUE(nurb->InitControlPoints(4, ZuMoxNurb::eOpen, 4, ZuMoxNurb::eOpen));
    nurb->SetApplyFlipUV(true);
    Add(manager, scene, "Flipped", nurb);
    // Taken after the last attribute is created and before the write. Equality at the end then
    // means that the flipped copy, an attribute itself, was destroyed again.
    const int attributes = manager->GetNodeAttributeCount();

    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), 0, "fields.mox")) << lastStatus.Buffer();
    const std::string text = dir.ReadBytes("fields.mox");
    // The last index of a polygon is stored as minus itself minus one, which marks its end: 0,1,2
    // becomes 0,1,-3 and 2,3,0 becomes 2,3,-1. Taking off one more keeps a final 0
    // distinguishable.
    EXPECT_EQ(Line(ModelLines(text, "Two"), "PolygonVertexIndex"), "PolygonVertexIndex: 0,1,-3,2,3,-1");
    EXPECT_EQ(Line(ModelLines(text, "Empties"), "PolygonVertexIndex"), "PolygonVertexIndex: 0,1,-3,2,3,-1");
    // Both polygons are in group 2 and the field is left out. It is this loss that Dump allows for
    // by printing a single shared group as 0.
    EXPECT_EQ(Line(ModelLines(text, "OneGroup"), "PolygonGroup"), "(absent)");
    // The first polygon was never given a group and is written as -1.
    EXPECT_EQ(Line(ModelLines(text, "Groups"), "PolygonGroup"), "PolygonGroup: -1,4");
    // Mapping by polygon vertex goes by the name "ByPolygon" in the file.
    EXPECT_EQ(Line(ModelLines(text, "Cornered", {"GeometryUVInfo"}), "MappingInformationType"),
              "MappingInformationType: \"ByPolygon\"");
    EXPECT_EQ(CountOf(ModelLines(text, "Layered"), "GeometryLayer"), 1);
    EXPECT_EQ(CountOf(ModelLines(text, "LayeredPatch"), "GeometryLayer"), 2);
    EXPECT_EQ(Line(ModelLines(text, "Layered", {"GeometryLayer", "LayerTextureInfo"}), "UVMode"), "UVMode: 0");
    // The write marks the element that does not fit in the scene itself, so the caller's mesh is
    // changed and not just the file.
    EXPECT_EQ(bad->GetMappingMode(), Element::eNoMappingInformation);
    // Type 7 has no name of its own and is written as "Linear", while type 3 next to it keeps
    // "BSpline".
    EXPECT_EQ(Line(ModelLines(text, "Type7"), "PatchType"), "PatchType: \"Linear\", \"BSpline\"");
    // No point differs, yet the list is not left empty: it holds point 0.
    EXPECT_EQ(Line(ModelLines(text, "Shaped", {"Shape: \"Same\""}), "Indexes"), "Indexes: 0");
    EXPECT_EQ(manager->GetNodeAttributeCount(), attributes);
}

// What an imported scene may hold: index arrays shorter than their
// mappings, shapes of another size, knot counts past the vectors, grid
// counts whose product overflows.
TEST_F(Mox5Test, ImportedSceneArraysThatDoNotFitTheirMappings)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMesh* mesh = Mesh(manager, 4);
    for (int p = 0; p < 3; ++p)
        Polygon(mesh, {0, 1, 2});
    // One index entry for three polygons. With the entries 0 and two missing, the line checked
    // below is 0,2,2; three materials are needed to tell the last one from the one already used.
    Fill(LayerOf(mesh, 0)->GetOrCreateMaterials(), Element::eByPolygon, Element::eIndexToDirect,
         {manager->CreateMaterial("M0"), manager->CreateMaterial("M1"), manager->CreateMaterial("M2")}, {0});
    Fill(LayerOf(mesh, 0)->GetOrCreateTextures(), Element::eByPolygon, Element::eIndexToDirect,
         {manager->CreateTexture("T0"), manager->CreateTexture("T1")}, {1});
    ZuMoxShape* small = manager->CreateShape();
    small->InitControlPoints(2);
    mesh->AddShape(small, "Small");
    // Each count fits an int, but their product is 2 to the 40th, far past 32 bits. The counts are
    // still expected in the file as they are, 1048576 each.
    mesh->SetUCount(1 << 20);
    mesh->SetVCount(1 << 20);
    Add(manager, scene, "Short", mesh);
    ZuMoxNurb* nurb = manager->CreateNurb();
    ASSERT_TRUE(nurb->InitControlPoints(4, ZuMoxNurb::eOpen, 4, ZuMoxNurb::eOpen));
    // Read while the order is still the one the vectors were made for. Raising the order
    // afterwards lifts the knot count but not the storage, and the assertion makes sure the case
    // really arises.
    const int capacity = nurb->GetUKnotCapacity();
    nurb->SetOrder(8, 8);
    ASSERT_GT(nurb->GetUKnotCount(), capacity);
    Add(manager, scene, "Knots", nurb);

    Options options = NewOptions();
    // Both modes write to the same file, binary first. The ascii one has to be last, because the
    // checks below read the file as text.
    for (int mode : {1, 0})
        ASSERT_TRUE(Write5(scene, options.get(), mode, "imported.mox")) << mode << " " << lastStatus.Buffer();
    const std::string text = dir.ReadBytes("imported.mox");
    V lines = ModelLines(text, "Short");
    // Positions the arrays lack: the last material, the first texture.
    EXPECT_EQ(Line(lines, "Materials"), "Materials: 0,2,2");
    EXPECT_EQ(Line(lines, "TextureId"), "TextureId: 1,0,0");
    EXPECT_EQ(Line(lines, "UCount"), "UCount: 1048576");
    EXPECT_EQ(Line(lines, "VCount"), "VCount: 1048576");
    // Two points against the base's four: the shape is written like one that does not differ from
    // its base.
    EXPECT_EQ(Line(ModelLines(text, "Short", {"Shape: \"Small\""}), "Indexes"), "Indexes: 0");
    std::string knots = Line(ModelLines(text, "Knots"), "KnotVectorU");
    // One comma fewer than values, so exactly as many knots are written as the vector holds, not
    // as many as the count claims.
    EXPECT_EQ(std::count(knots.begin(), knots.end(), ','), capacity - 1) << knots;
    ASSERT_NE(ReadFile("imported.mox"), nullptr) << readCode;
}

}  // namespace
}  // namespace mox5test
