// The geometry of a model block in the order the layouts store it: meshes,
// NURBS surfaces and patches, the newer layout's typed layer elements that
// "Layer" blocks pick, the older layout's material and texture references,
// geometry layers and texture lists, and the links and shapes of both.
#include <cmath>
#include <cstdint>
#include <new>

#include "base/ZuString.h"
#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxNurb.h"
#include "geometry/ZuMoxPatch.h"
#include "geometry/ZuMoxShape.h"
#include "geometry/ZuMoxTexture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderGeometry.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

using Element = ZuMoxLayerElement;

namespace {

// The elements of one type that the "Layer" blocks pick from, in file
// order. An element sits in at most one layer slot; a second pick gets a
// copy. The slot's previous occupant is deleted when it is not one of the
// list's, and a list element that no slot keeps is deleted at the end.
template <class E>
class ElementList
{
public:
    using Getter = E* (ZuMoxLayer::*)() const;
    using Setter = void (ZuMoxLayer::*)(E*);

    ElementList(Getter get, Setter set) : m_get(get), m_set(set) {}
    // Not copyable, because two lists would both delete the elements that no slot took.
    ElementList(const ElementList&) = delete;
    ElementList& operator=(const ElementList&) = delete;
    ~ElementList()
    {
        for (int i = 0; i < m_items.GetCount(); ++i)
            if (!m_placed[i])
                delete m_items[i];
    }

    int GetCount() const { return m_items.GetCount(); }
    E* Get(int index) const { return m_items[index]; }
    // Owned from here on; deleted when memory refuses the entry.
    void Add(E* element)
    {
        int count = m_items.GetCount();
        // Room is made in both arrays before either gets an entry, so m_items and m_placed keep
        // the same length and one index serves both.
        if (!ZuReserveGrowth(m_items, count + 1) || !ZuReserveGrowth(m_placed, count + 1)) {
            delete element;
            return;
        }
        m_items.Add(element);
        m_placed.Add(0);
    }

    // The slot of the layer gets the list's element, or a copy of it when
    // another slot holds it; null (nothing placed) for an index outside or
    // when memory refuses. A made element (the default of an empty list)
    // is placed as it is.
    void Place(ZuMoxLayer* layer, int layerIndex, int index, E* made)
    {
        // The range is tested only for a pick from the list; for a made element the index plays no
        // part.
        if (!made && (index < 0 || index >= m_items.GetCount()))
            return;
        // One entry per layer is needed, and the new ones count on being 0, "no list element
        // here". When memory refuses, the made element is freed, as nothing else holds it;
        // deleting null does nothing.
        if (layerIndex >= m_owner.GetCount() && !ZuResizeGrowth(m_owner, layerIndex + 1)) {
            delete made;
            return;
        }
        // The slot is emptied first, so that picking its own element again
        // takes the element itself.
        if (E* old = (layer->*m_get)()) {
            // m_owner is one more than the list position: 3 stands for m_items[2], and 0 becomes
            // -1, an occupant that is not the list's.
            int owner = m_owner[layerIndex] - 1;
            // A list element goes back to being free and may be picked again, or is deleted with
            // the list. A copy or made element has no other owner and is deleted at once.
            if (owner >= 0)
                m_placed[owner] = 0;
            else
                delete old;
            (layer->*m_set)(nullptr);
            m_owner[layerIndex] = 0;
        }
        E* element = made;
        // If layers 0 and 1 both pick element 0, layer 0 gets the element itself with m_owner 1.
        // Layer 1 gets a copy with m_owner 0, which a later pick for that slot deletes.
        if (!element && !m_placed[index]) {
            element = m_items[index];
            m_placed[index] = 1;
            m_owner[layerIndex] = index + 1;
        } else if (!element) {
            element = new (std::nothrow) E;
            if (element)
                *element = *m_items[index];
        }
        (layer->*m_set)(element);
    }

private:
    Getter m_get;
    Setter m_set;
    ZuArrayTemplate<E*> m_items;
    // Parallel to m_items: 1 while the element sits in a layer, which then owns it, and 0 while
    // the list does.
    ZuArrayTemplate<char> m_placed;
    // Per layer, 1 + the list position of the element in its slot, or 0.
    ZuArrayTemplate<int> m_owner;
};

// Lives for one ReadLayers call. When it goes, the elements no layer took go with it.
struct LayerElementLists
{
    ElementList<ZuMoxLayerElementMaterial> materials{&ZuMoxLayer::GetMaterials, &ZuMoxLayer::SetMaterials};
    ElementList<ZuMoxLayerElementNormal> normals{&ZuMoxLayer::GetNormals, &ZuMoxLayer::SetNormals};
    ElementList<ZuMoxLayerElementColor> colors{&ZuMoxLayer::GetVertexColors, &ZuMoxLayer::SetVertexColors};
    ElementList<ZuMoxLayerElementPolygonGroup> groups{&ZuMoxLayer::GetPolygonGroups,
                                                       &ZuMoxLayer::SetPolygonGroups};
    ElementList<ZuMoxLayerElementTexture> textures{&ZuMoxLayer::GetTextures, &ZuMoxLayer::SetTextures};
    ElementList<ZuMoxLayerElementUV> uvs{&ZuMoxLayer::GetUVs, &ZuMoxLayer::SetUVs};
};

// Each field of the name, in file order, as a new element of the list;
// read keeps it or not. Without a block the element keeps its defaults.
template <class E, class Read>
void ReadElementBlocks(ZuMox& file, const char* name, ElementList<E>& list, Read read)
{
    int count = file.GetFieldInstanceCount(name);
    for (int k = 0; k < count; ++k) {
        if (!file.FindFieldInstance(name, k))
            continue;
        // The number written at the field is passed over: a "Layer" block picks by position in the
        // list, not by this number.
        file.ReadValueInt();
        // Without memory the element is null, the block is not entered and keep stays false, so
        // the field is just ended.
        E* element = new (std::nothrow) E;
        bool keep = false;
        if (element && file.EnterFieldBlock()) {
            file.ReadFieldInt("Version", 0);
            // The modes have to be set before read runs, because the colour, texture and UV
            // readers look at the reference mode to decide about indexes.
            element->SetMappingMode(ZuMoxReaderMox::ParseMappingMode(file.ReadFieldString("MappingInformationType", "")));
            element->SetReferenceMode(
                ZuMoxReaderMox::ParseReferenceMode(file.ReadFieldString("ReferenceInformationType", "")));
            keep = read(*element);
            file.LeaveFieldBlock();
        } else if (element) {
            keep = read(*element);
        }
        file.EndReadField();
        if (keep)
            list.Add(element);
        else
            delete element;
    }
}

// The ints of the field into the array, when it is there.
void ReadIntField(ZuMox& file, const char* name, ZuArrayTemplate<int>& out)
{
    // An absent field leaves the array as it was, and the caller is not told.
    if (!file.FindField(name))
        return;
    ZuReadIntValues(file, out, file.GetFieldValueCount());
    file.EndReadField();
}

template <class T>
void ReadTupleField(ZuMox& file, const char* name, ZuArrayTemplate<T>& out, int width)
{
    if (!file.FindField(name))
        return;
    // The division drops an incomplete last tuple: ten values of width 3 give three tuples.
    ZuReadDoubleTuples(file, out, file.GetFieldValueCount() / width, width);
    file.EndReadField();
}

// The two ints of the field, when it is there.
bool ReadIntPair(ZuMox& file, const char* name, int (&out)[2])
{
    // out stays untouched when the field is missing, so whatever the caller put there beforehand
    // acts as the default.
    if (!file.FindField(name))
        return false;
    out[0] = file.ReadValueInt();
    out[1] = file.ReadValueInt();
    file.EndReadField();
    return true;
}

// "SurfaceDisplay" (mode, then steps) and "Step", read after it, so that
// its steps win.
template <class Surface>
void ReadDisplayAndSteps(ZuMox& file, Surface* surface)
{
    if (file.FindField("SurfaceDisplay")) {
        surface->SetSurfaceMode(file.ReadValueInt());
        // Read into variables first: two reads inside the call could run in either order and swap
        // the steps.
        int u = file.ReadValueInt();
        int v = file.ReadValueInt();
        surface->SetStep(u, v);
        file.EndReadField();
    }
    int steps[2];
    if (ReadIntPair(file, "Step", steps))
        surface->SetStep(steps[0], steps[1]);
}

// The test that has to come before each cast of a geometry to ZuMoxMesh below.
bool IsMesh(ZuMoxGeometry* geometry)
{
    return geometry->GetAttributeType() == ZuMoxNodeAttribute::eMesh;
}

// Fills the six lists from the current block. The order of the fields decides the positions that
// "TypedIndex" refers to later.
void ReadLayerElementLists(ZuMox& file, LayerElementLists& lists)
{
    ReadElementBlocks(file, "LayerElementMaterial", lists.materials, [&file](ZuMoxLayerElementMaterial& e) {
        ReadIntField(file, "Materials", e.GetIndexArray());
        return true;
    });
    ReadElementBlocks(file, "LayerElementNormal", lists.normals, [&file](ZuMoxLayerElementNormal& e) {
        ReadTupleField(file, "Normals", e.GetDirectArray(), 3);
        return true;
    });
    ReadElementBlocks(file, "LayerElementColor", lists.colors, [&file](ZuMoxLayerElementColor& e) {
        ReadTupleField(file, "Colors", e.GetDirectArray(), 4);
        if (e.GetReferenceMode() == Element::eIndexToDirect) {
            ReadIntField(file, "ColorIndex", e.GetIndexArray());
            // The indexes are the file's and may lie past the colours. Clamping needs the final
            // colour count, so it follows both reads.
            ZuClampIndexes(e.GetIndexArray(), e.GetDirectArray().GetCount());
        }
        return true;
    });
    ReadElementBlocks(file, "LayerElementPolygonGroup", lists.groups, [&file](ZuMoxLayerElementPolygonGroup& e) {
        ReadIntField(file, "PolygonGroup", e.GetIndexArray());
        return true;
    });
    // A texture element is kept only with texture indexes: one of
    // reference Direct never is, and the later ones move up.
    ReadElementBlocks(file, "LayerElementTexture", lists.textures, [&file](ZuMoxLayerElementTexture& e) {
        e.SetBlendMode(ZuMoxReaderMox::ParseBlendMode(file.ReadFieldString("BlendMode", "")));
        e.SetAlpha(file.ReadFieldDouble("TextureAlpha", 0.0));
        int reference = e.GetReferenceMode();
        if (reference == Element::eIndex || reference == Element::eIndexToDirect)
            ReadIntField(file, "TextureId", e.GetIndexArray());
        // With no indexes the element is refused. If the first of three texture fields is refused,
        // TypedIndex 0 picks the second one.
        return e.GetIndexArray().GetCount() > 0;
    });
    ReadElementBlocks(file, "LayerElementUV", lists.uvs, [&file](ZuMoxLayerElementUV& e) {
        ReadTupleField(file, "UV", e.GetDirectArray(), 2);
        if (e.GetReferenceMode() == Element::eIndexToDirect) {
            ReadIntField(file, "UVIndex", e.GetIndexArray());
            // As for the colours: the UV pairs are read first, then the indexes are held to their
            // number.
            ZuClampIndexes(e.GetIndexArray(), e.GetDirectArray().GetCount());
        }
        return true;
    });
}

// A material or texture element for a layer asking for element 0 of an
// empty list: one for the whole surface.
template <class E>
E* NewAllSame()
{
    E* element = new (std::nothrow) E;
    if (element) {
        element->SetMappingMode(Element::eAllSame);
        element->SetReferenceMode(Element::eDirect);
    }
    return element;
}

template <class E>
void PlaceFrom(ElementList<E>& list, ZuMoxLayer* layer, int layerIndex, int typed, bool allSameWhenEmpty)
{
    // The list stays empty after this, so each further layer that asks for element 0 gets a made
    // element of its own.
    if (allSameWhenEmpty && typed == 0 && list.GetCount() == 0) {
        if (E* made = NewAllSame<E>())
            list.Place(layer, layerIndex, typed, made);
        return;
    }
    // Any other index goes through the range test in Place, where one outside the list changes
    // nothing.
    list.Place(layer, layerIndex, typed, nullptr);
}

void PlaceLayerElement(LayerElementLists& lists, ZuMoxLayer* layer, int layerIndex, const ZuString& type, int typed)
{
    // The texts are compared exactly, and an unknown type places nothing. Only materials and
    // textures get a made element when their list is empty.
    if (type == "LayerElementMaterial")
        PlaceFrom(lists.materials, layer, layerIndex, typed, true);
    else if (type == "LayerElementNormal")
        PlaceFrom(lists.normals, layer, layerIndex, typed, false);
    else if (type == "LayerElementColor")
        PlaceFrom(lists.colors, layer, layerIndex, typed, false);
    else if (type == "LayerElementPolygonGroup")
        PlaceFrom(lists.groups, layer, layerIndex, typed, false);
    else if (type == "LayerElementTexture")
        PlaceFrom(lists.textures, layer, layerIndex, typed, true);
    else if (type == "LayerElementUV")
        PlaceFrom(lists.uvs, layer, layerIndex, typed, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Meshes, NURBS surfaces and patches

bool ZuMoxReaderMox::ReadMesh(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    int geometryVersion = file.ReadFieldInt("GeometryVersion", 0);
    // Points and polygons come first, since the rest leans on them: links are given the number of
    // points, shapes copy the points, and texture and UV indexes are counted by polygons or their
    // vertices.
    ReadVertices(mesh);
    ReadPolygonVertexIndex(mesh);
    if (!m_file->IsOldLayout()) {
        // Layers before shapes, because CopyShapeBase takes the mesh's normals as the shape's
        // starting normals.
        ReadLayers(mesh);
        ReadLinks(mesh);
        ReadShapes(mesh);
        return true;
    }
    ReadNormals(mesh);
    ReadPolygonGroups(mesh);
    ReadVertexColors(mesh);
    ReadMaterialReferences(mesh);
    // Fills m_modelTextures, from which ReadGeometryLayers and RepairTextureIndexes pick by
    // position, so it has to come before both.
    ReadTextureReferences(mesh);
    ReadLinks(mesh);
    ReadShapes(mesh);
    ReadGeometryLayers(mesh);
    ReadMaterialAndTextureMode(mesh);
    // Stores indexes only when the material element's reference mode is an indexed one, so it
    // comes after the modes are read.
    ReadMaterialIndexList(mesh);
    ReadTextureIds(mesh);
    ReadSurfaceCounts(mesh);
    // The UV fields may sit in a block of their own or directly among the mesh's fields. The three
    // reads are the same for both, and the flag tells whether a block has to be left.
    bool uvBlock = file.FindField("GeometryUVInfo") && file.EnterFieldBlock();
    ReadUVMappingMode(mesh);
    ReadTextureUV(mesh);
    ReadTextureUVIndex(mesh);
    if (uvBlock) {
        file.LeaveFieldBlock();
        file.EndReadField();
    }
    // A missing version reads as 0 and is repaired as well. The repair comes last, when layers,
    // textures and indexes are all in place.
    if (geometryVersion <= 123)
        RepairTextureIndexes(mesh);
    return true;
}

// The references, links, shapes and layers that follow a surface's own
// fields, in either layout.
void ZuMoxReaderMox::ReadSurfaceReferences(ZuMoxGeometry* geometry)
{
    if (m_file->IsOldLayout()) {
        ReadGeometryReferences(geometry);
        return;
    }
    ReadLayers(geometry);
    ReadLinks(geometry);
    ReadShapes(geometry);
}

// The older layout's part for NURBS and patches. Textures are read before the geometry layers,
// which name them by position.
bool ZuMoxReaderMox::ReadGeometryReferences(ZuMoxGeometry* geometry)
{
    ReadMaterialReferences(geometry);
    ReadTextureReferences(geometry);
    ReadLinks(geometry);
    ReadShapes(geometry);
    ReadGeometryLayers(geometry);
    return true;
}

// Notes a fault twice, as the file's error and as damage under the name being read, and does not
// stop the caller.
void ZuMoxReaderMox::RecordFieldFault(int code, const char* text)
{
    m_file->GetError()->SetCodeAndText(code, text);
    RecordDamage("part of the surface of " + ReadingName() + ": " + text);
}

// A fault makes the result false but does not end the read: the references at the end are read
// even for a surface left without points.
bool ZuMoxReaderMox::ReadNurb(ZuMoxNurb* nurb)
{
    ZuMox& file = *m_file;
    bool ok = true;
    file.ReadFieldInt("NurbVersion", 0);
    // The orders have to be set before the checks below, where the expected number of knots
    // depends on them.
    int order[2];
    if (ReadIntPair(file, "NurbOrder", order))
        nurb->SetOrder(order[0], order[1]);
    // Starts from the surface's own types, which stand when "Form" is absent.
    int forms[2] = {nurb->GetUType(), nurb->GetVType()};
    if (file.FindField("Form")) {
        static const char* const names[] = {"Periodic", "Closed", "Open"};
        for (int& form : forms) {
            const char* text = file.ReadValueString();
            form = -1;
            // The position in names is used as the type code, so the order of the texts must not
            // change. Letter case does not matter.
            for (int i = 0; i < 3; ++i)
                if (ZuStricmp(text, names[i]) == 0)
                    form = i;
            // An unknown text is recorded and taken as periodic, and the second direction is still
            // read.
            if (form < 0) {
                form = ZuMoxNurb::ePeriodic;
                RecordFieldFault(ZuMox::eErrorInvalidData, "Type of nurb unknown (invalid data).");
                ok = false;
            }
        }
        file.EndReadField();
    }
    ReadDisplayAndSteps(file, nurb);
    int counts[2] = {0, 0};
    ReadIntPair(file, "Dimensions", counts);
    // Each array is compared with the values that fill it before anything
    // is allocated, in 64 bits: counts and orders are the file's.
    auto valueCount = [&file](const char* name) -> std::int64_t {
        // Only looks up the count and leaves the values alone. A missing field counts as zero
        // values, which fits where none are expected.
        return file.FindField(name) ? file.GetFieldValueCount() : 0;
    };
    // Widened before multiplying: 70000 by 70000 is 4900000000, more than a 32-bit int holds.
    std::int64_t points = std::int64_t(counts[0]) * counts[1];
    // For dimensions 4 and 5, "Points" must hold 80 values, four for each of the 20 points,
    // "MultiplicityU" 4 and "MultiplicityV" 5.
    struct Check
    {
        const char* field;
        std::int64_t expected;
        const char* text;
    } checks[] = {
        {"Points", points * 4, "Control point definition error (wrong number of data)."},
        {"MultiplicityU", counts[0], "Multiplicity U definition error (wrong number of data)."},
        {"MultiplicityV", counts[1], "Multiplicity V definition error (wrong number of data)."},
        {"KnotVectorU", ZuMoxNurb::KnotCountOf(nurb->GetUOrder(), counts[0], forms[0]),
         "U knot vector definition error (wrong number of data)."},
        {"KnotVectorV", ZuMoxNurb::KnotCountOf(nurb->GetVOrder(), counts[1], forms[1]),
         "V knot vector definition error (wrong number of data)."},
    };
    // Each count is tested by itself, because two negative ones give a positive product: -2 times
    // -3 would ask for 6 points.
    bool fits = counts[0] >= 0 && counts[1] >= 0;
    for (const Check& check : checks)
        if (fits && (check.expected < 0 || valueCount(check.field) != check.expected)) {
            // Only the first mismatch is recorded, since fits then turns the remaining checks off.
            RecordFieldFault(ZuMox::eErrorCountError, check.text);
            fits = false;
        }
    if (fits && !nurb->InitControlPoints(counts[0], forms[0], counts[1], forms[1]))
        fits = false;
    // A surface that does not fit its values gets no points and no knots.
    if (!fits) {
        ok = false;
    } else {
        if (file.FindField("Points")) {
            ZugeTVector* items = nurb->GetControlPoints();
            bool weightsValid = true;
            for (std::int64_t i = 0; i < points; ++i) {
                // The four values go straight into the vector, with the weight as the last
                // component.
                file.ReadValueDoubles(items[i], 4);
                // NaN fails the comparison as well.
                if (!(std::isfinite(items[i][3]) && items[i][3] > 0.00001))
                    weightsValid = false;
            }
            file.EndReadField();
            // Recorded once after the loop, however many weights are bad. The points are kept as
            // read, and the method reports false.
            if (!weightsValid) {
                RecordFieldFault(ZuMox::eErrorInvalidData,
                                 "Weight of control point must be greater than 0 (invalid data).");
                ok = false;
            }
        }
        int* multiplicities[2] = {nurb->GetUMultiplicityVector(), nurb->GetVMultiplicityVector()};
        const char* multiplicityFields[2] = {"MultiplicityU", "MultiplicityV"};
        for (int d = 0; d < 2; ++d)
            if (multiplicities[d] && file.FindField(multiplicityFields[d])) {
                // counts[d] was compared with this field's value count above, so the loop does not
                // run past its values.
                for (int i = 0; i < counts[d]; ++i)
                    multiplicities[d][i] = file.ReadValueInt();
                file.EndReadField();
            }
        // Knot vectors are written only as allocated for the current
        // counts and orders.
        double* knots[2] = {nurb->GetUKnotVector(), nurb->GetVKnotVector()};
        int capacities[2] = {nurb->GetUKnotCapacity(), nurb->GetVKnotCapacity()};
        int knotCounts[2] = {nurb->GetUKnotCount(), nurb->GetVKnotCount()};
        const char* knotFields[2] = {"KnotVectorU", "KnotVectorV"};
        for (int d = 0; d < 2; ++d)
            if (knots[d] && capacities[d] == knotCounts[d] && file.FindField(knotFields[d])) {
                file.ReadValueDoubles(knots[d], knotCounts[d]);
                file.EndReadField();
            }
    }
    // Reached on both paths, so a surface refused for its counts still gets its layers, links and
    // shapes.
    ReadSurfaceReferences(nurb);
    return ok;
}

// Returns true even when the control points are refused: the patch is then emptied, the damage
// recorded, and the remaining fields are read.
bool ZuMoxReaderMox::ReadPatch(ZuMoxPatch* patch)
{
    ZuMox& file = *m_file;
    file.ReadFieldInt("PatchVersion", 100);
    // Both directions are linear when the file gives no type.
    int types[2] = {ZuMoxPatch::eLinear, ZuMoxPatch::eLinear};
    if (file.FindField("PatchType")) {
        types[0] = ReadSurfaceType();
        types[1] = ReadSurfaceType();
        file.EndReadField();
    }
    int counts[2] = {0, 0};
    ReadIntPair(file, "Dimensions", counts);
    // No more points than "Points" can give, a last partial one included.
    std::int64_t values = file.FindField("Points") ? file.GetFieldValueCount() : 0;
    std::int64_t points = std::int64_t(counts[0]) * counts[1];
    // The sum rounds up: ten values allow four points, the last one incomplete. Dimensions asking
    // for more are refused before anything is allocated for them.
    if (counts[0] < 0 || counts[1] < 0 || points > (values + 2) / 3 ||
        !patch->InitControlPoints(counts[0], types[0], counts[1], types[1])) {
        // Dimensions of 0 by 0 are an empty patch, not damage.
        if (counts[0] != 0 || counts[1] != 0)
            RecordDamage("the control points of " + ReadingName() + " (more than its \"Points\" hold)");
        patch->InitControlPoints(0, types[0], 0, types[1]);
    }
    ReadDisplayAndSteps(file, patch);
    // Shared by the three pairs below; each use follows a read that succeeded, so an old value is
    // not carried over.
    int flags[2];
    if (ReadIntPair(file, "Closed", flags))
        patch->SetClosed(flags[0] != 0, flags[1] != 0);
    if (ReadIntPair(file, "UCapped", flags))
        patch->SetUCapped(flags[0] != 0, flags[1] != 0);
    if (ReadIntPair(file, "VCapped", flags))
        patch->SetVCapped(flags[0] != 0, flags[1] != 0);
    if (file.FindField("Points")) {
        ZugeTVector* items = patch->GetControlPoints();
        // The number of points comes from the patch, not from counts, so after refused dimensions
        // the loop reads none.
        for (int i = 0, n = patch->GetControlPointsCount(); i < n; ++i) {
            double xyz[3];
            file.ReadValueDoubles(xyz, 3);
            items[i].SetPoint(xyz);
        }
        file.EndReadField();
    }
    ReadSurfaceReferences(patch);
    return true;
}

// ---------------------------------------------------------------------------
// The newer layout's layer elements

bool ZuMoxReaderMox::ReadLayers(ZuMoxGeometry* geometry)
{
    ZuMox& file = *m_file;
    // Has to outlive all the picks below. On return it deletes the elements that no layer kept.
    LayerElementLists lists;
    // All elements are read before the first "Layer" block, because a layer refers to them by
    // position.
    ReadLayerElementLists(file, lists);

    int layerFields = file.GetFieldInstanceCount("Layer");
    for (int k = 0; k < layerFields; ++k) {
        if (!file.FindFieldInstance("Layer", k))
            continue;
        int index = file.ReadValueInt();
        // Layers come in order: one past the last appends, and any other
        // index outside skips the whole field.
        if (index >= 0 && index <= geometry->GetLayerCount() && file.EnterFieldBlock()) {
            int elements = file.GetFieldInstanceCount("LayerElement");
            for (int j = 0; j < elements; ++j) {
                if (!file.FindFieldInstance("LayerElement", j) || !file.EnterFieldBlock())
                    continue;
                // The layer is made with its first usable "LayerElement", so a block without one
                // adds no layer. After that the count is one past index, and further elements go
                // into the same layer.
                if (index == geometry->GetLayerCount())
                    geometry->CreateLayer();
                if (ZuMoxLayer* layer = geometry->GetLayer(index)) {
                    ZuString type(file.ReadFieldString("Type", ""));
                    // A missing index means 0, the first element of that type.
                    int typed = file.ReadFieldInt("TypedIndex", 0);
                    PlaceLayerElement(lists, layer, index, type, typed);
                }
                file.LeaveFieldBlock();
                file.EndReadField();
            }
            file.LeaveFieldBlock();
        }
        file.EndReadField();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Material and texture references, links and shapes

// Calls read for each field of the name, in file order, and ends the field
// afterwards whatever read looked at.
template <class Read>
void ForEachField(ZuMox& file, const char* name, Read read)
{
    int count = file.GetFieldInstanceCount(name);
    for (int k = 0; k < count; ++k) {
        if (!file.FindFieldInstance(name, k))
            continue;
        read();
        // The field is looked up again because read may have left the file at another one. Ending
        // it without this could end the wrong field.
        if (file.FindFieldInstance(name, k))
            file.EndReadField();
    }
}

void ZuMoxReaderMox::ReadMaterialReferences(ZuMoxGeometry* geometry)
{
    // Without options, or with materials turned off, the fields are passed over and the geometry
    // gets no materials.
    if (!m_options || !m_options->GetOption(eMoxOptionMaterials))
        return;
    ForEachField(*m_file, "Material", [this, geometry] {
        ZuMoxMaterial* material = m_manager->CreateMaterial("");
        // A material that could not be added has no owner, so it goes back to the manager.
        if (material && !(ReadMaterial(material) && geometry->AddMaterial(material, 0) >= 0))
            m_manager->DestroyMaterial(material);
    });
}

void ZuMoxReaderMox::ReadTextureReferences(ZuMoxGeometry*)
{
    if (!m_options || !m_options->GetOption(eMoxOptionTextures))
        return;
    // The textures go into m_modelTextures instead of the geometry. Their order there gives the
    // positions that "TextureId" uses in ReadLayerTextureInfo.
    ForEachField(*m_file, "Texture", [this] {
        ZuMoxTexture* texture = m_manager->CreateTexture("");
        if (texture && !(ReadTexture(texture) && m_modelTextures.Add(texture) >= 0))
            m_manager->DestroyTexture(texture);
    });
}

void ZuMoxReaderMox::ReadLinks(ZuMoxGeometry* geometry)
{
    if (!m_options || !m_options->GetOption(eMoxOptionLinks))
        return;
    ForEachField(*m_file, "Link", [this, geometry] {
        ZuMoxLink* link = m_manager->CreateLink();
        // ReadLink is given the number of control points, so the geometry's points must be in
        // place by now.
        if (link && !(ReadLink(link, geometry->GetControlPointsCount()) && geometry->AddLink(link) >= 0))
            m_manager->DestroyLink(link);
    });
}

void ZuMoxReaderMox::ReadShapes(ZuMoxGeometry* geometry)
{
    if (!m_options || !m_options->GetOption(eMoxOptionShapes))
        return;
    ForEachField(*m_file, "Shape", [this, geometry] {
        // The shape's name is the value of the field and comes before its block.
        ZuString name(m_file->ReadValueString());
        ZuMoxShape* shape = m_manager->CreateShape();
        if (!shape)
            return;
        bool ok;
        if (m_file->EnterFieldBlock()) {
            ok = ReadShape(shape, geometry);
            m_file->LeaveFieldBlock();
        } else {
            // A shape without a block moves nothing.
            ok = CopyShapeBase(shape, geometry);
        }
        // A shape that was refused by its read or by the geometry belongs to nobody and is
        // destroyed here.
        if (!ok || geometry->AddShape(shape, name) < 0)
            m_manager->DestroyShape(shape);
    });
}

// Gives the shape the points of its geometry and, for a mesh, its normals. ReadShape then adds the
// file's differences to them.
bool ZuMoxReaderMox::CopyShapeBase(ZuMoxShape* shape, ZuMoxGeometry* geometry)
{
    // Every shape is a whole copy of its geometry: the copies count
    // against the budget the file's size gives.
    ZuMoxLayerElementNormal* baseNormals =
        IsMesh(geometry) ? static_cast<ZuMoxMesh*>(geometry)->GetNormalElement() : nullptr;
    // Counted in 64 bits: a mesh with 1000 points and 3000 normals costs 4000 vectors for each of
    // its shapes.
    std::int64_t bytes = (std::int64_t(geometry->GetControlPointsCount()) +
                          (baseNormals ? baseNormals->GetDirectArray().GetCount() : 0)) *
                         std::int64_t(sizeof(ZugeTVector));
    // A few bytes of file can ask for a whole copy, so without this limit many tiny shapes of a
    // large mesh could use up memory.
    if (bytes > m_shapeBudget) {
        RecordDamage("a shape of " + ReadingName() + " (more copies of its points than the file's size allows)");
        return false;
    }
    // Charged before copying and not given back if the copy fails. The budget belongs to the
    // reader, so all shapes it reads draw on it.
    m_shapeBudget -= bytes;
    if (!shape->ControlPointArray().Copy(geometry->ControlPointArray()))
        return false;
    if (!IsMesh(geometry))
        return true;
    ZuMoxLayer* layer = shape->GetOrCreateLayer0();
    ZuMoxLayerElementNormal* normals = layer ? layer->GetOrCreateNormals() : nullptr;
    if (!normals)
        return false;
    normals->SetMappingMode(Element::eByVertice);
    normals->SetReferenceMode(Element::eDirect);
    // A mesh without normals is no failure: its shape keeps an empty normal array.
    return !baseNormals || normals->GetDirectArray().Copy(baseNormals->GetDirectArray());
}

bool ZuMoxReaderMox::ReadShape(ZuMoxShape* shape, ZuMoxGeometry* geometry)
{
    ZuMox& file = *m_file;
    ZuArrayTemplate<int> indexes(256);
    ReadIntField(file, "Indexes", indexes);
    // The copy comes before the differences, which are added onto it.
    if (!CopyShapeBase(shape, geometry))
        return false;
    // The i-th triple moves the point (or normal) Indexes[i]: a triple
    // without an index is not read, and an index outside refuses the shape.
    auto addDeltas = [&file, &indexes, this](const char* name, ZuArrayTemplate<ZugeTVector>& target) {
        if (!file.FindField(name))
            return true;
        // Takes the smaller of the two counts: nine values make three triples, so with five
        // indexes three are used, and with two indexes two.
        int count = file.GetFieldValueCount() / 3;
        if (count > indexes.GetCount())
            count = indexes.GetCount();
        bool fits = true;
        // All indexes are tested before the first triple is applied, so a bad one leaves the
        // target unchanged.
        for (int i = 0; fits && i < count; ++i)
            fits = indexes[i] >= 0 && indexes[i] < target.GetCount();
        // Differences add up: an index listed twice with 1 and 2 in one component moves its point
        // by 3 there.
        for (int i = 0; fits && i < count; ++i) {
            double delta[3];
            file.ReadValueDoubles(delta, 3);
            for (int c = 0; c < 3; ++c)
                target[indexes[i]][c] += delta[c];
        }
        file.EndReadField();
        if (!fits)
            RecordDamage("a shape of " + ReadingName() + " (an index past its points)");
        return fits;
    };
    if (!addDeltas("Vertices", shape->ControlPointArray()))
        return false;
    ZuMoxLayerElementNormal* normals = IsMesh(geometry) ? shape->GetNormalElement() : nullptr;
    // A shape without normals to move is accepted as it is, and its "Normals" field is not looked
    // at.
    return !normals || normals->GetDirectArray().GetCount() == 0 || addDeltas("Normals", normals->GetDirectArray());
}

// ---------------------------------------------------------------------------
// The older layout's geometry layers and texture lists

void ZuMoxReaderMox::ReadGeometryLayers(ZuMoxGeometry* geometry)
{
    ZuMox& file = *m_file;
    // Counts the fields, not the layers made from them: a "GeometryLayer" without a block still
    // turns off the fallback below.
    bool any = file.GetFieldInstanceCount("GeometryLayer") > 0;
    ForEachField(file, "GeometryLayer", [this, &file, geometry] {
        if (!file.EnterFieldBlock())
            return;
        if (file.FindField("LayerTextureInfo")) {
            if (file.EnterFieldBlock()) {
                // Each "LayerTextureInfo" block adds a layer of its own at the end, whatever
                // layers exist already.
                int layer = geometry->CreateLayer();
                if (layer >= 0)
                    ReadLayerTextureInfo(geometry, layer);
                file.LeaveFieldBlock();
            }
            file.EndReadField();
        }
        file.LeaveFieldBlock();
    });
    // A mesh without geometry layers gets all the model's textures on layer 0, in file order.
    // Other surfaces get none this way.
    if (!any && IsMesh(geometry))
        for (int i = 0; i < m_modelTextures.GetCount(); ++i)
            geometry->AddTexture(m_modelTextures[i], 0);
}

// Fills one new layer with its textures and UVs. False marks something unknown or out of range,
// but what was read up to then stays in the layer.
bool ZuMoxReaderMox::ReadLayerTextureInfo(ZuMoxGeometry* geometry, int layerIndex)
{
    ZuMox& file = *m_file;
    ZuMoxLayer* layer = geometry->GetLayer(layerIndex);
    if (!layer)
        return false;
    // A new element blends as 0 with alpha 1.
    ZuMoxLayerElementTexture* textures = layer->GetOrCreateTextures();
    if (!textures)
        return false;
    bool ok = true;
    bool mesh = IsMesh(geometry);
    int mapping = Element::eNoMappingInformation;
    // Mode 2 puts one texture on the whole surface, and 6 one on each polygon, which only a mesh
    // has. An unsuitable mode leaves the layer without a mapping, and the remaining fields are
    // still read.
    switch (file.ReadFieldInt("TextureMode", 0)) {
    case 0:
        break;
    case 2:
        mapping = Element::eAllSame;
        break;
    case 6:
        if (mesh)
            mapping = Element::eByPolygon;
        else
            ok = false;
        break;
    default:
        ok = false;
        break;
    }
    textures->SetMappingMode(mapping);
    textures->SetReferenceMode(Element::eIndexToDirect);
    textures->SetBlendMode(file.ReadFieldInt("TextureBlendMode", 2));

    ZuArrayTemplate<ZuMoxTexture*>& direct = textures->GetDirectArray();
    ZuArrayTemplate<int>& index = textures->GetIndexArray();
    int listCount = m_modelTextures.GetCount();
    int polygons = mesh ? static_cast<ZuMoxMesh*>(geometry)->GetPolygonCount() : 0;
    // A mesh without polygons takes the other branch, where a single texture is read.
    if (mapping == Element::eByPolygon && polygons > 0) {
        file.ReadFieldInt("TextureIdCount", 0);
        // Each texture once in the direct array, in order of first use; a
        // position outside the model's textures is no texture.
        ZuArrayTemplate<int> slots(16);
        // slots has an entry for each model texture: 0 while it is unused, otherwise one more than
        // its place in the direct array. The test below counts on new entries being 0.
        if (!ZuResizeGrowth(slots, listCount) || !ZuResizeGrowth(index, polygons))
            return false;
        bool found = file.FindField("TextureId");
        // With three model textures and the ids 2, 0, 2, the direct array becomes texture 2 then
        // texture 0, and the polygons get 0, 1, 0. Without the field every polygon asks for
        // position 0.
        for (int p = 0; p < polygons; ++p) {
            int position = found ? file.ReadValueInt() : 0;
            int slot = -1;
            if (position >= 0 && position < listCount) {
                if (slots[position] == 0 && direct.Add(m_modelTextures[position]) >= 0)
                    slots[position] = direct.GetCount();
                // An entry still at 0, because the direct array refused the texture, gives -1, the
                // same as a position out of range.
                slot = slots[position] - 1;
            }
            index[p] = slot;
        }
        if (found)
            file.EndReadField();
    } else {
        int position = file.ReadFieldInt("TextureId", 0);
        // The index points at the entry just added. A position out of range leaves the element
        // without texture and index.
        if (position >= 0 && position < listCount && direct.Add(m_modelTextures[position]) >= 0)
            index.Add(direct.GetCount() - 1);
    }

    int uvMode = file.ReadFieldInt("UVMode", 0);
    if (uvMode == 0)
        return ok;
    // Made before the old element is deleted, so that a lack of memory leaves the layer's UVs as
    // they were.
    ZuMoxLayerElementUV* uvs = new (std::nothrow) ZuMoxLayerElementUV;
    if (!uvs)
        return false;
    delete layer->GetUVs();
    layer->SetUVs(uvs);
    // 3 and 4 give a UV to each control point, 7 and 8 to each polygon vertex, which needs a mesh.
    // 4 and 8 add an index list.
    switch (uvMode) {
    case 3:
        uvs->SetMappingMode(Element::eByVertice);
        break;
    case 4:
        uvs->SetMappingMode(Element::eByVertice);
        uvs->SetReferenceMode(Element::eIndexToDirect);
        break;
    case 7:
    case 8:
        if (mesh) {
            uvs->SetMappingMode(Element::eByPolygonVertex);
            uvs->SetReferenceMode(uvMode == 8 ? Element::eIndexToDirect : Element::eDirect);
        }
        break;
    default:
        break;
    }
    // Catches unknown modes, and 7 or 8 on a surface that is no mesh: none of these set a mapping.
    // The layer keeps an empty UV element.
    if (uvs->GetMappingMode() == Element::eNoMappingInformation)
        return false;
    // No more pairs than the values hold.
    int uvCount = file.ReadFieldInt("UVCount", 0);
    if (uvCount > 0 && file.FindField("UV")) {
        // "UVCount" is held to what the field has: a count of 10 with twelve values gives six
        // pairs.
        int pairs = file.GetFieldValueCount() / 2;
        ZuReadDoubleTuples(file, uvs->GetDirectArray(), uvCount < pairs ? uvCount : pairs, 2);
        file.EndReadField();
    }
    if (uvs->GetReferenceMode() != Element::eIndexToDirect)
        return ok;
    // One index for each control point or each polygon vertex. The cast holds because only a mesh
    // was given the second mapping above.
    int n = uvs->GetMappingMode() == Element::eByVertice ? geometry->GetControlPointsCount()
                                                          : static_cast<ZuMoxMesh*>(geometry)->GetPolygonVertexCount();
    if (n == 0)
        return ok;
    file.ReadFieldInt("UVIdCount", 0);
    ZuArrayTemplate<int>& uvIndex = uvs->GetIndexArray();
    if (!ZuResizeGrowth(uvIndex, n))
        return false;
    bool found = file.FindField("UVId");
    int uvTotal = uvs->GetDirectArray().GetCount();
    for (int i = 0; i < n; ++i) {
        int value = found ? file.ReadValueInt() : 0;
        // An index outside the pairs becomes 0 and makes the result false. With no pairs at all,
        // every index counts as outside.
        if (value < 0 || value >= uvTotal) {
            value = 0;
            ok = false;
        }
        uvIndex[i] = value;
    }
    if (found)
        file.EndReadField();
    return ok;
}

void ZuMoxReaderMox::ReadMaterialIndexList(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    if (!file.FindField("Materials"))
        return;
    ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
    ZuMoxLayerElementMaterial* materials = layer ? layer->GetOrCreateMaterials() : nullptr;
    // eDirect stands in when there is no element, so neither test below is met and the null
    // pointer is not followed.
    int reference = materials ? materials->GetReferenceMode() : Element::eDirect;
    if (reference == Element::eIndex || reference == Element::eIndexToDirect)
        ZuReadIntValues(file, materials->GetIndexArray(), file.GetFieldValueCount());
    file.EndReadField();
    // Indexes into an empty material list would point at nothing, so the whole element goes. The
    // layer lets go of it before the delete and so never holds a dead pointer.
    if (reference == Element::eIndexToDirect && materials->GetDirectArray().GetCount() == 0) {
        layer->SetMaterials(nullptr);
        delete materials;
    }
}

void ZuMoxReaderMox::ReadTextureIds(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
    if (!layer)
        return;
    // The values are appended, one for each in the field, to whatever indexes layer 0 already has.
    // No check against the texture list happens here.
    if (file.FindField("TextureId")) {
        if (ZuMoxLayerElementTexture* textures = layer->GetOrCreateTextures())
            for (int i = 0, n = file.GetFieldValueCount(); i < n; ++i)
                textures->GetIndexArray().AddDoubling(file.ReadValueInt());
        file.EndReadField();
        return;
    }
    // Without the field one index is added, that of the last texture on layer 0: three textures
    // give 2. A layer without a texture element gets nothing.
    int count = mesh->GetTextureCount(0);
    if (layer->GetTextures() && count > 0)
        layer->GetTextures()->GetIndexArray().AddDoubling(count - 1);
}

void ZuMoxReaderMox::RepairTextureIndexes(ZuMoxMesh* mesh)
{
    int listCount = m_modelTextures.GetCount();
    // Applies only when the model has textures and at least two layers carry some. The first test
    // also guarantees that entry 0, used below, exists.
    if (listCount == 0 || mesh->GetLayerCountOfType(ZuMoxLayer::eTextures) < 2)
        return;
    for (int l = 0; l < mesh->GetLayerCount(); ++l) {
        ZuMoxLayer* layer = mesh->GetLayer(l);
        ZuMoxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
        if (!textures || textures->GetReferenceMode() != Element::eIndexToDirect)
            continue;
        ZuArrayTemplate<ZuMoxTexture*>& direct = textures->GetDirectArray();
        ZuArrayTemplate<int>& index = textures->GetIndexArray();
        // Growth stops one past the larger of the two lists: every index
        // beyond takes that last entry, the model's first texture.
        int last = direct.GetCount() > listCount ? direct.GetCount() : listCount;
        // With one direct texture and three in the model, last is 3. An index of 7 becomes 3, and
        // the list grows by the model's textures 1, 2 and then 0, which makes four entries.
        for (int i = 0; i < index.GetCount(); ++i) {
            if (index[i] > last)
                index[i] = last;
            // Adds entries until the index has one. A negative index, which marks "no texture", is
            // below the count and passes unchanged.
            while (index[i] >= direct.GetCount()) {
                int k = direct.GetCount();
                if (direct.AddDoubling(m_modelTextures[k < listCount ? k : 0]) < 0) {
                    // When memory refuses another entry, the index falls back to the first one and
                    // the loop stops instead of trying for ever.
                    index[i] = 0;
                    break;
                }
            }
        }
    }
}

}  // namespace moxsdk_2005_08_beta1
