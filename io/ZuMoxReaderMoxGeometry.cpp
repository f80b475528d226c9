// The plain arrays of a model's geometry: control points, polygons,
// normals, polygon groups, vertex colours, the older layout's material,
// texture and UV modes, and the surface-grid values of a mesh made from a
// surface.
#include <cstring>
#include <new>

#include "base/ZuString.h"
#include "geometry/ZuMoxArrayGrowth.h"
#include "geometry/ZuMoxMesh.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderGeometry.h"
#include "io/ZuMoxReaderMox.h"

namespace moxsdk_2005_08_beta1 {

using Element = ZuMoxLayerElement;

// ---------------------------------------------------------------------------
// Shared steps

bool ZuReadIntValues(ZuMox& file, ZuArrayTemplate<int>& out, int count)
{
    // Emptied before the count is looked at, so a count of zero or less succeeds and leaves no
    // values of an earlier read behind.
    out.ResetCount();
    if (count <= 0)
        return true;
    if (!ZuResizeGrowth(out, count))
        return false;
    int* items = out.GetArray();
    for (int i = 0; i < count; ++i)
        items[i] = file.ReadValueInt();
    return true;
}

// Repairs a list in place instead of rejecting it: with a directCount of 4, the indexes 0, 4, -1,
// 3 become 0, 0, 0, 3. The list keeps its length, so its entries stay lined up with the mesh.
void ZuClampIndexes(ZuArrayTemplate<int>& indexes, int directCount)
{
    // With nothing to point at, even the substitute 0 would be out of range, so the list is
    // emptied.
    if (directCount <= 0) {
        indexes.ResetCount();
        return;
    }
    int* items = indexes.GetArray();
    for (int i = 0, n = indexes.GetCount(); i < n; ++i)
        if (items[i] < 0 || items[i] >= directCount)
            items[i] = 0;
}

// The strict counterpart of ZuClampIndexes: it changes nothing and stops at the first misfit. An
// empty list fits, whatever the directCount.
bool ZuIndexesFit(const ZuArrayTemplate<int>& indexes, int directCount)
{
    const int* items = indexes.GetArray();
    for (int i = 0, n = indexes.GetCount(); i < n; ++i)
        if (items[i] < 0 || items[i] >= directCount)
            return false;
    return true;
}

namespace {

// A null text counts as the empty one, since strcmp must not be given null. The comparison is
// case-sensitive.
bool Is(const char* text, const char* name)
{
    return std::strcmp(text ? text : "", name) == 0;
}

// The first text of the table equal to the text gives its value.
struct TextValue
{
    const char* text;
    int value;
};

// The table's size is deduced from the array, so a row can be added without touching a count. Text
// without a row gives 0, which is why the tables with plain numbers start at 1.
template <int N>
int Lookup(const TextValue (&table)[N], const char* text)
{
    for (const TextValue& entry : table)
        if (Is(text, entry.text))
            return entry.value;
    return 0;
}

// Gives null when the mesh has no first layer or that layer has no UVs; callers have to test for
// it.
ZuMoxLayerElementUV* Layer0UVs(ZuMoxMesh* mesh)
{
    ZuMoxLayer* layer = mesh->GetLayer(0);
    return layer ? layer->GetUVs() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parsers

int ZuMoxReaderMox::ParseMappingMode(const char* text)
{
    // "ByPolygon" keeps its plain meaning here, while ReadUVMappingMode turns the same text into
    // the per-polygon-vertex mode.
    static const TextValue table[] = {
        {"ByVertice", Element::eByVertice},
        {"ByPolygonVertex", Element::eByPolygonVertex},
        {"ByPolygon", Element::eByPolygon},
        {"AllSame", Element::eAllSame},
    };
    return Lookup(table, text);
}

int ZuMoxReaderMox::ParseReferenceMode(const char* text)
{
    // Only the two indexed modes have a row; other text, "Direct" included, ends in Lookup's 0.
    static const TextValue table[] = {{"Index", Element::eIndex}, {"IndexToDirect", Element::eIndexToDirect}};
    return Lookup(table, text);
}

int ZuMoxReaderMox::ParseBlendMode(const char* text)
{
    static const TextValue table[] = {{"Add", 1}, {"Modulate", 2}, {"Modulate2", 3}, {"MaxBlend", 4}};
    return Lookup(table, text);
}

int ZuMoxReaderMox::ParseConstraintType(const char* text)
{
    // The whole text has to match, spaces, hyphen and case included: "Aim" gives 6, "aim" gives 0.
    static const TextValue table[] = {
        {"Position From Positions", 1}, {"Rotation From Rotations", 2}, {"Scale From Scales", 3},
        {"Parent-Child", 4},            {"Single Chain IK", 5},         {"Aim", 6},
        {"Character", 7},
    };
    return Lookup(table, text);
}

int ZuMoxReaderMox::ReadSurfaceType()
{
    // The position in this list is the result, so the order matters and the loop's bound of 4 has
    // to follow its length. Case is ignored here: "cardinal" gives 2.
    static const char* const names[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline"};
    const char* text = m_file->ReadValueString();
    for (int i = 0; i < 4; ++i)
        if (ZuStricmp(text, names[i]) == 0)
            return i;
    // One past the last position, so an unlisted name can't be taken for a listed one.
    return 4;
}

// ---------------------------------------------------------------------------
// Points and polygons

bool ZuMoxReaderMox::ReadVertices(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    if (!file.FindField("Vertices"))
        return true;
    // Whole triples only: 10 values make 3 points, and the tenth is left unread.
    int count = file.GetFieldValueCount() / 3;
    ZuArrayTemplate<ZugeTVector>& points = mesh->ControlPointArray();
    bool ok = ZuResizeGrowth(points, count);
    // The fourth component stays as it was: a weight the surface may use.
    for (int i = 0; ok && i < count; ++i)
        file.ReadValueDoubles(points[i], 3);
    // Reached after a failed resize too, so the field is closed whatever the result.
    file.EndReadField();
    return ok;
}

bool ZuMoxReaderMox::ReadPolygonVertexIndex(ZuMoxMesh* mesh)
{
    // Works in two passes over the same field: the first only checks, the second builds. The mesh
    // therefore gets no polygon at all from a list with a bad index. In the values 0, 1, 2, -4 the
    // last stands for 3 and closes the quad 0 1 2 3.
    ZuMox& file = *m_file;
    if (!file.FindField("PolygonVertexIndex"))
        return true;
    // A negative value ends a polygon and stands for its complement, which
    // cannot overflow as the negation of the smallest int would.
    int count = file.GetFieldValueCount();
    // The limit for each index, so the control points have to be in the mesh before its polygons
    // are read.
    int points = mesh->GetControlPointsCount();
    bool fits = true;
    for (int i = 0; fits && i < count; ++i) {
        int value = file.ReadValueInt();
        // The complement of a negative int is never negative, so the upper bound is the only one
        // to test.
        fits = (value < 0 ? ~value : value) < points;
    }
    // Per-polygon and per-vertex data would no longer line up with a part
    // of the list: none of it is kept.
    if (!fits) {
        RecordDamage("the polygons of " + ReadingName() + " (a vertex index past its points)");
        file.EndReadField();
        return false;
    }
    // The check has used up the values; finding the field again is what lets the second pass read
    // them from the start.
    if (count > 0 && file.FindField("PolygonVertexIndex")) {
        mesh->BeginPolygon(-1, -1, -1);
        for (int i = 0; i < count; ++i) {
            int value = file.ReadValueInt();
            mesh->AddPolygon(value < 0 ? ~value : value);
            // A new polygon is begun only when more values follow; otherwise the closing value of
            // the last polygon would leave an empty one behind it. The values 0, 1, -3, 2, 1, -4
            // give the two triangles 0 1 2 and 2 1 3.
            if (value < 0 && i + 1 < count)
                mesh->BeginPolygon(-1, -1, -1);
        }
    }
    file.EndReadField();
    return true;
}

bool ZuMoxReaderMox::ReadNormals(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    if (!file.FindField("Normals"))
        return true;
    int count = file.GetFieldValueCount() / 3;
    bool ok = mesh->InitNormals(count);
    // Stays null when the normals could not be set up, which skips the loop but still lets the
    // field be closed.
    ZugeTVector* normals = ok ? mesh->GetNormals() : nullptr;
    for (int i = 0; normals && i < count; ++i)
        file.ReadValueDoubles(normals[i], 3);
    file.EndReadField();
    return ok;
}

bool ZuMoxReaderMox::ReadPolygonGroups(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    // The groups are matched against this count, so the polygons must have been built already.
    int polygons = mesh->GetPolygonCount();
    bool present = file.FindField("PolygonGroup");
    // Only a list with exactly one value per polygon is taken: 5 values for 6 polygons are ignored
    // as a whole.
    if (present && file.GetFieldValueCount() == polygons) {
        ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
        ZuMoxLayerElementPolygonGroup* groups = layer ? layer->GetPolygonGroups() : nullptr;
        // If the allocation fails, groups stays null and the code falls through to the default
        // group below.
        if (layer && !groups) {
            groups = new (std::nothrow) ZuMoxLayerElementPolygonGroup;
            layer->SetPolygonGroups(groups);
        }
        if (groups && ZuReadIntValues(file, groups->GetIndexArray(), polygons)) {
            groups->SetReferenceMode(Element::eIndex);
            groups->SetMappingMode(Element::eByPolygon);
            const int* values = groups->GetIndexArray().GetArray();
            for (int i = 0; i < polygons; ++i)
                mesh->SetPolygonGroup(i, values[i]);
            file.EndReadField();
            return true;
        }
    }
    // Reached when the field is absent, has the wrong length or could not be stored: the polygons
    // all go to group 0, and the read still counts as a success.
    for (int i = 0; i < polygons; ++i)
        mesh->SetPolygonGroup(i, 0);
    if (present)
        file.EndReadField();
    return true;
}

bool ZuMoxReaderMox::ReadVertexColors(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    if (!file.FindField("VertexColorInfo"))
        return true;
    ZuMoxLayer* layer = mesh->GetOrCreateLayer0();
    ZuMoxLayerElementColor* colors = layer ? layer->GetVertexColors() : nullptr;
    if (layer && !colors) {
        colors = new (std::nothrow) ZuMoxLayerElementColor;
        layer->SetVertexColors(colors);
    }
    // The field is already open at this point, so it has to be closed before giving up.
    if (!colors) {
        file.EndReadField();
        return false;
    }
    ZuArrayTemplate<ZugeRGBAVector>& direct = colors->GetDirectArray();
    ZuArrayTemplate<int>& index = colors->GetIndexArray();
    ZuString mapping;
    bool read = true;
    if (file.EnterFieldBlock()) {
        // The version is read and dropped; nothing below depends on it.
        file.ReadFieldInt("Version", 0);
        mapping = file.ReadFieldString("MappingInformationType", "");
        if (file.FindField("Colors")) {
            read = ZuReadDoubleTuples(file, direct, file.GetFieldValueCount() / 4, 4);
            file.EndReadField();
        }
        if (file.FindField("ColorIndex")) {
            // The read stands before "&& read" so that the indexes are read even after the colours
            // failed, while that earlier failure is still remembered.
            read = ZuReadIntValues(file, index, file.GetFieldValueCount()) && read;
            file.EndReadField();
        }
        file.LeaveFieldBlock();
    }
    file.EndReadField();
    bool indexed = index.GetCount() > 0;
    // What must line up with the mesh is the index list when there is one, otherwise the colours
    // themselves. For 24 polygon vertices, "ByPolygonVertex" needs 24 indexes into however many
    // colours, or 24 colours without indexes.
    int checkedCount = indexed ? index.GetCount() : direct.GetCount();
    // Kept when the mapping text is neither of the two below or its count doesn't match the mesh,
    // and then the colours are refused.
    int mode = Element::eNoMappingInformation;
    if (mapping == "ByVertice" && checkedCount == mesh->GetControlPointsCount())
        mode = Element::eByVertice;
    else if (mapping == "ByPolygonVertex" && checkedCount == mesh->GetPolygonVertexCount())
        mode = Element::eByPolygonVertex;
    // An index past the colours is one more misfit.
    if (read && direct.GetCount() > 0 && mode != Element::eNoMappingInformation &&
        (!indexed || ZuIndexesFit(index, direct.GetCount()))) {
        colors->SetReferenceMode(indexed ? Element::eIndexToDirect : Element::eDirect);
        colors->SetMappingMode(mode);
        return true;
    }
    // Half-read or misaligned colours are dropped altogether, so the layer keeps an element
    // without usable data rather than a wrong one.
    colors->Clear();
    return false;
}

// ---------------------------------------------------------------------------
// The older layout's modes and UVs

bool ZuMoxReaderMox::ReadMaterialAndTextureMode(ZuMoxMesh* mesh)
{
    // Absent or unlisted texts leave the mesh's modes alone. The two fields use different words
    // for one mode: "AllSame" for materials and "ByModel" for textures both mean eAllSame.
    ZuMox& file = *m_file;
    ZuString materials = file.ReadFieldString("MaterialAssignation", "");
    if (materials == "ByVertice")
        mesh->InitMaterialIndices(Element::eByVertice);
    else if (materials == "ByPolygon")
        mesh->InitMaterialIndices(Element::eByPolygon);
    else if (materials == "AllSame")
        mesh->InitMaterialIndices(Element::eAllSame);
    ZuString textures = file.ReadFieldString("TextureMode", "");
    if (textures == "ByPolygon")
        mesh->InitTextureIndices(Element::eByPolygon);
    else if (textures == "ByModel")
        mesh->InitTextureIndices(Element::eAllSame);
    return true;
}

bool ZuMoxReaderMox::ReadUVMappingMode(ZuMoxMesh* mesh)
{
    // ReadTextureUV and ReadTextureUVIndex branch on the mapping of the UVs, so this step has to
    // come before them.
    ZuMox& file = *m_file;
    int mapping;
    if (file.FindField("MappingInformationType")) {
        ZuString text = file.ReadValueString();
        file.EndReadField();
        // Per-polygon UVs are stored per polygon vertex.
        mapping = text == "ByVertice"   ? Element::eByVertice
                  : text == "ByPolygon" ? Element::eByPolygonVertex
                                        : Element::eAllSame;
    } else {
        // Without the mapping field the mode is pieced together: UVType 1 or 2 decides alone, and
        // for other values, or none, TextureType does. With neither field present the result is
        // eByPolygonVertex.
        int type = file.ReadFieldInt("UVType", 0);
        if (type == 1)
            mapping = Element::eByPolygonVertex;
        else if (type == 2)
            mapping = Element::eByPolygon;
        else
            mapping = ZuString(file.ReadFieldString("TextureType", "")) == "ByFace" ? Element::eByPolygon
                                                                                   : Element::eByPolygonVertex;
    }
    mesh->InitTextureUVIndices(mapping);
    return true;
}

bool ZuMoxReaderMox::ReadTextureUV(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    // The second name is tried only when the first is missing, so at most one of the two fields is
    // open afterwards.
    if (!file.FindField("TextureUV") && !file.FindField("TexturePUV"))
        return true;
    ZuMoxLayerElementUV* uvs = Layer0UVs(mesh);
    // Per polygon vertex, the field's own length decides: 48 values make 24 UVs. In the other
    // modes one UV per control point is expected, however many values the field holds.
    int count = uvs && uvs->GetMappingMode() == Element::eByPolygonVertex ? file.GetFieldValueCount() / 2
                                                                           : mesh->GetControlPointsCount();
    int made = mesh->InitTextureUV(count);
    ZugeTVector2* items = mesh->GetTextureUV();
    for (int i = 0; items && i < made; ++i)
        file.ReadValueDoubles(items[i], 2);
    file.EndReadField();
    // Fewer UVs made than asked for is reported as a failure, though those that were made have
    // been filled.
    return made == count;
}

bool ZuMoxReaderMox::ReadTextureUVIndex(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    ZuMoxLayerElementUV* uvs = Layer0UVs(mesh);
    // The other mappings take no index list from the file, so their field is not even looked for.
    if (!uvs || uvs->GetMappingMode() != Element::eByPolygonVertex)
        return true;
    ZuArrayTemplate<int>& index = uvs->GetIndexArray();
    // Both the clamping and the default list rest on this count, so ReadTextureUV must have run
    // first.
    int uvCount = uvs->GetDirectArray().GetCount();
    bool found = file.FindField("TextureVertexIndex") || file.FindField("TextureUVVerticeIndex");
    if (found && file.GetFieldValueCount() > 0) {
        bool ok = ZuReadIntValues(file, index, file.GetFieldValueCount());
        file.EndReadField();
        // Clamped even after a failed read, so what is left in the list can't point past the UVs.
        ZuClampIndexes(index, uvCount);
        return ok;
    }
    if (found)
        file.EndReadField();
    // Without indexes in the file each UV stands for itself: 3 UVs get the list 0, 1, 2.
    if (uvCount > 0) {
        if (!ZuResizeGrowth(index, uvCount)) {
            index.ResetCount();
            return false;
        }
        int* items = index.GetArray();
        for (int i = 0; i < uvCount; ++i)
            items[i] = i;
    }
    return true;
}

bool ZuMoxReaderMox::ReadSurfaceCounts(ZuMoxMesh* mesh)
{
    ZuMox& file = *m_file;
    // Each field is optional: an absent one keeps the mesh's value.
    auto read = [&file](const char* name, auto set) {
        // The value is handed to the setter while the field is open, and a field is closed only if
        // it was found.
        if (file.FindField(name)) {
            set(file.ReadValueInt());
            file.EndReadField();
        }
    };
    read("UExtendedCount", [mesh](int v) { mesh->SetUExtendedCount(v); });
    // Only 1 switches a flag on; 0, 2 or a negative number switches it off.
    read("UClosed", [mesh](int v) { mesh->SetUClosed(v == 1); });
    read("UTopCap", [mesh](int v) { mesh->SetUTopCap(v == 1); });
    read("UStep", [mesh](int v) { mesh->SetUStep(v); });
    read("UCount", [mesh](int v) { mesh->SetUCount(v); });
    read("VExtendedCount", [mesh](int v) { mesh->SetVExtendedCount(v); });
    read("VClosed", [mesh](int v) { mesh->SetVClosed(v == 1); });
    read("VTopCap", [mesh](int v) { mesh->SetVTopCap(v == 1); });
    read("VStep", [mesh](int v) { mesh->SetVStep(v); });
    read("VCount", [mesh](int v) { mesh->SetVCount(v); });
    return true;
}

}  // namespace moxsdk_2005_08_beta1
