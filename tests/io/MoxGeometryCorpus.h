/*
 * Builds a list of named cases, each holding a function that writes the body of one damaged
 * geometry block through a ZuMox writer. The helpers in the corpus namespace write single fields
 * or small nested blocks, and GeometryCorpus strings them together around a chosen fault. Building
 * the list writes nothing: a caller picks a case, opens the enclosing block, runs the body on its
 * writer and reads the result as the geometry that the kind names.
 */
#pragma once
// Broken geometry named by its fault: the body of a model block that a
// file may hold, which geometry it is read into, and the outcome it must
// give. Shared by the reader's tests, its mutation test and the seeds of
// its fuzz corpus.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "io/ZuMox.h"

namespace moxtest {

using moxsdk_2005_08_beta1::ZuMox;

// The two mesh kinds take different fields: the Mesh6 bodies use Shape, Layer and LayerElement
// fields, the Mesh5 bodies VertexColorInfo, Link and GeometryLayer. A body under the wrong kind
// would not reach the fault it is named for.
enum class GeometryKind
{
    Mesh6,  // a mesh of the newer layout
    Mesh5,  // a mesh of the older layout
    Nurb,
    Patch,
};

struct GeometryCase
{
    // Distinct within the list, in lower-case letters, digits and hyphens.
    std::string name;
    GeometryKind kind;
    // Writes into the block already open on the writer and closes each block it opens itself. It
    // captures nothing, so it can run again on another writer.
    std::function<void(ZuMox&)> body;
};

namespace corpus {

// An empty list still writes the field, with a name and no values.
inline void Values(ZuMox& mox, const char* name, const std::vector<double>& values)
{
    mox.BeginField(name);
    for (double value : values)
        mox.WriteValueDouble(value);
    mox.EndField();
}

inline void IntValues(ZuMox& mox, const char* name, const std::vector<int>& values)
{
    mox.BeginField(name);
    for (int value : values)
        mox.WriteValueInt(value);
    mox.EndField();
}

// count points on a line.
inline void Line(ZuMox& mox, int count)
{
    // Three values per point with x = i, so a count of 3 gives 0 0 0, 1 0 0, 2 0 0.
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.insert(values.end(), {double(i), 0.0, 0.0});
    Values(mox, "Vertices", values);
}

// Four points and one polygon over all of them. The last corner of a polygon is stored as -index -
// 1, so -4 both names point 3 and closes the quad.
inline void Quad(ZuMox& mox)
{
    Line(mox, 4);
    IntValues(mox, "PolygonVertexIndex", {0, 1, 2, -4});
}

// UVs per polygon vertex through an index.
inline void UVElement(ZuMox& mox, const std::vector<double>& uvs, const std::vector<int>& index)
{
    mox.BeginField("LayerElementUV");
    // The element's number, which a layer refers to by its TypedIndex.
    mox.WriteValueInt(0);
    mox.OpenFieldBlock();
    mox.WriteStringField("MappingInformationType", "ByPolygonVertex");
    mox.WriteStringField("ReferenceInformationType", "IndexToDirect");
    Values(mox, "UV", uvs);
    IntValues(mox, "UVIndex", index);
    mox.EndFieldBlock();
}

// A layer with one entry, which points to an element by type and number. The layer's own number is
// separate from the typed index, so two layers can name one element.
inline void Layer(ZuMox& mox, int index, const char* type, int typedIndex)
{
    mox.BeginField("Layer");
    mox.WriteValueInt(index);
    mox.OpenFieldBlock();
    mox.BeginField("LayerElement");
    mox.OpenFieldBlock();
    mox.WriteStringField("Type", type);
    mox.WriteIntField("TypedIndex", typedIndex);
    mox.EndFieldBlock();
    mox.EndFieldBlock();
}

// A sound shape has three deltas for each index. The lengths are not compared here, so a case can
// make them disagree.
inline void Shape(ZuMox& mox, const char* name, const std::vector<int>& indexes, const std::vector<double>& deltas)
{
    mox.BeginField("Shape");
    mox.WriteValueString(name);
    mox.OpenFieldBlock();
    IntValues(mox, "Indexes", indexes);
    Values(mox, "Vertices", deltas);
    mox.EndFieldBlock();
}

// Dimensions, points and knots are independent, so a case can declare far more than it writes. The
// list of dimensions is either empty, which leaves out Dimensions and both multiplicities, or
// holds at least two entries, since the second is read without a test.
inline void Nurb(ZuMox& mox, std::vector<int> dimensions, std::vector<int> order, int points, int knots)
{
    IntValues(mox, "NurbOrder", order);
    mox.BeginField("Form");
    mox.WriteValueString("Open");
    mox.WriteValueString("Open");
    mox.EndField();
    if (!dimensions.empty()) {
        IntValues(mox, "Dimensions", dimensions);
        // One multiplicity per control point, but from 16 up the field is written without values,
        // which keeps the file small. With 65536 by 65536 the declared product is 2 to the 32nd,
        // which is 0 when cut to 32 bits.
        IntValues(mox, "MultiplicityU", std::vector<int>(dimensions[0] < 16 ? dimensions[0] : 0, 1));
        IntValues(mox, "MultiplicityV", std::vector<int>(dimensions[1] < 16 ? dimensions[1] : 0, 1));
    }
    // Four values per control point, so 4 points write 16 values whatever the dimensions say.
    std::vector<double> values(points * 4, 1.0);
    Values(mox, "Points", values);
    std::vector<double> knotValues(knots, 0.5);
    Values(mox, "KnotVectorU", knotValues);
    Values(mox, "KnotVectorV", knotValues);
}

}  // namespace corpus

inline std::vector<GeometryCase> GeometryCorpus()
{
    using namespace corpus;
    return {
        {"polygon-index-past-points", GeometryKind::Mesh6,
         [](ZuMox& mox) {
             Line(mox, 3);
             // -4 stands for point 3, one past the last of the points 0 to 2.
             IntValues(mox, "PolygonVertexIndex", {0, 1, -4});
         }},
        {"polygon-index-int-min", GeometryKind::Mesh6,
         [](ZuMox& mox) {
             Line(mox, 3);
             // Decoded as -index - 1 this is INT_MAX, but negating INT_MIN first overflows an int.
             IntValues(mox, "PolygonVertexIndex", {0, 1, INT_MIN});
         }},
        {"shape-index-past-points", GeometryKind::Mesh6,
         [](ZuMox& mox) {
             Quad(mox);
             // Index 1 is sound; 4 is the first past the quad's points 0 to 3.
             Shape(mox, "Past", {1, 4}, {1, 1, 1, 2, 2, 2});
         }},
        {"shape-more-triples-than-indexes", GeometryKind::Mesh6,
         [](ZuMox& mox) {
             Quad(mox);
             Shape(mox, "More", {1}, {1, 1, 1, 2, 2, 2, 3, 3, 3});
         }},
        {"shapes-10000-empty-over-large-mesh", GeometryKind::Mesh6,
         [](ZuMox& mox) {
             // If each shape kept a copy of the points, 10000 shapes over 20000 points would come
             // to 200 million points from a small file.
             Line(mox, 20000);
             for (int i = 0; i < 10000; ++i)
                 mox.WriteStringField("Shape", ("S" + std::to_string(i)).c_str());
         }},
        {"layer-index-1000000", GeometryKind::Mesh6,
         [](ZuMox& mox) {
             Quad(mox);
             Values(mox, "LayerElementNormal", {});
             Layer(mox, 1000000, "LayerElementNormal", 0);
         }},
        {"element-in-two-layers", GeometryKind::Mesh6,
         [](ZuMox& mox) {
             Quad(mox);
             UVElement(mox, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 3});
             Layer(mox, 0, "LayerElementUV", 0);
             Layer(mox, 1, "LayerElementUV", 0);
         }},
        {"uvindex-past-uvs", GeometryKind::Mesh6,
         [](ZuMox& mox) {
             Quad(mox);
             // Two pairs, so 0 and 1 are sound. 2 is just past the end, and INT_MAX also overflows
             // an int once doubled to find its pair.
             UVElement(mox, {0, 0, 1, 1}, {0, 1, 2, INT_MAX});
             Layer(mox, 0, "LayerElementUV", 0);
         }},
        {"colorindex-past-colors", GeometryKind::Mesh5,
         [](ZuMox& mox) {
             Quad(mox);
             mox.BeginField("VertexColorInfo");
             mox.OpenFieldBlock();
             mox.WriteStringField("MappingInformationType", "ByVertice");
             // Eight values make two colors of four components, so the third index below, 2, is
             // the one out of range.
             Values(mox, "Colors", {1, 0, 0, 1, 0, 1, 0, 1});
             IntValues(mox, "ColorIndex", {0, 1, 2, 0});
             mox.EndFieldBlock();
         }},
        {"link-index-past-points", GeometryKind::Mesh5,
         [](ZuMox& mox) {
             Quad(mox);
             mox.BeginField("Link");
             mox.WriteValueString("Model::Bone");
             mox.OpenFieldBlock();
             // The bad indexes 4 and INT_MAX stand between two sound ones, so weights 0.25 and 1.0
             // belong to points 0 and 3.
             IntValues(mox, "Indexes", {0, 4, INT_MAX, 3});
             Values(mox, "Weights", {0.25, 0.5, 0.75, 1.0});
             mox.EndFieldBlock();
         }},
        {"repair-index-int-max", GeometryKind::Mesh5,
         [](ZuMox& mox) {
             mox.WriteIntField("GeometryVersion", 100);
             Quad(mox);
             mox.WriteStringField("Texture", "Texture::A");
             mox.WriteStringField("Texture", "Texture::B");
             for (int layer = 0; layer < 2; ++layer) {
                 mox.BeginField("GeometryLayer");
                 mox.OpenFieldBlock();
                 mox.BeginField("LayerTextureInfo");
                 mox.OpenFieldBlock();
                 mox.WriteIntField("TextureMode", 0);
                 mox.WriteIntField("TextureId", 1);
                 mox.EndFieldBlock();
                 mox.EndFieldBlock();
             }
             // Adding even 1 to this index overflows an int.
             IntValues(mox, "TextureId", {INT_MAX});
         }},
        {"uvcount-huge", GeometryKind::Mesh5,
         [](ZuMox& mox) {
             Quad(mox);
             mox.BeginField("GeometryLayer");
             mox.OpenFieldBlock();
             mox.BeginField("LayerTextureInfo");
             mox.OpenFieldBlock();
             mox.WriteIntField("TextureMode", 2);
             mox.WriteIntField("UVMode", 4);
             mox.WriteIntField("UVCount", INT_MAX);
             // Five values against a claimed count of INT_MAX: two whole pairs and half of a
             // third. Of the ids below, 7 and -3 name no pair.
             Values(mox, "UV", {0, 0, 1, 1, 0.5});
             mox.WriteIntField("UVIdCount", INT_MAX);
             IntValues(mox, "UVId", {0, 1, 7, -3});
             mox.EndFieldBlock();
             mox.EndFieldBlock();
         }},
        {"nurbs-dimensions-65536-squared", GeometryKind::Nurb,
         [](ZuMox& mox) { Nurb(mox, {65536, 65536}, {4, 4}, 4, 8); }},
        {"nurbs-order-2e9", GeometryKind::Nurb,
         [](ZuMox& mox) { Nurb(mox, {2, 2}, {2000000000, 2000000000}, 4, 4); }},
        {"nurbs-knots-without-dimensions", GeometryKind::Nurb,
         [](ZuMox& mox) { Nurb(mox, {}, {4, 4}, 0, 6); }},
        {"patch-dimensions-huge", GeometryKind::Patch,
         [](ZuMox& mox) {
             // The product of the two overflows an int, while six values follow.
             corpus::IntValues(mox, "Dimensions", {INT_MAX, INT_MAX});
             corpus::Values(mox, "Points", {1, 2, 3, 4, 5, 6});
         }},
    };
}

}  // namespace moxtest
