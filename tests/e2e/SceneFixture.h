/*
 * Turns a plain Scene value into a scene file that an import can read. A test fills in the
 * structs, WriteSceneFile hands WriteScene to a file recipe, and WriteScene emits the definitions,
 * objects, connections and, if there are some, takes, in that order. Objects refer to one another
 * by prefixed name: the structs for models, materials, textures, videos and takes' channels hold
 * the bare name and the writer adds "Model::" and the like, while connections and extra objects
 * must spell it in full. The helpers all write to one ZuMox at its current place, so each must
 * close the fields and blocks it opens before the next one runs.
 */
#pragma once
// Version 6 scene files for the end-to-end imports, written at run time by
// recipe through the field file's writer: models with their node attribute
// fields and mesh layer elements, materials, textures, videos (embedded in
// binary files), connections and takes whose channels the curve nodes write
// themselves. The recipe writes what it is given, index arrays outside
// their tables included, so that bad input can be written too.
#include "io/MoxFixture.h"
#include "io/MoxModelFixture.h"
#include "io/MoxSceneFixture.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace scenefixture {

using moxsdk_2005_08_beta1::ZuMox;
using Body = std::function<void(ZuMox&)>;

// A layer element: its modes, the values (flattened) and the index array.
struct Element
{
    // While false, WriteMesh leaves the element out of both the mesh and its layer list, whatever
    // the other fields hold.
    bool present = false;
    std::string mapping = "ByPolygonVertex";
    // Decides whether WriteMesh writes the index array: any mode but "Direct" writes it where the
    // kind has one. Materials and textures have no values of their own, so theirs is written in
    // every mode.
    std::string reference = "Direct";
    std::vector<double> values;
    std::vector<int> index;
};

struct Mesh
{
    // Written as given: a length that is no multiple of three is not caught here.
    std::vector<double> vertices;  // x, y, z of each control point
    // The file's form: the last corner of each polygon as -(v + 1).
    std::vector<int> polygonVertexIndex;
    Element normals, uvs, colors;
    Element materials;  // values unused; index: "Materials"
    Element textures;   // index: "TextureId"
};

struct Model
{
    std::string name;  // without "Model::"
    std::string type = "Null";
    std::array<double, 3> translation{0, 0, 0}, rotation{0, 0, 0}, scaling{1, 1, 1};
    // Further "Properties60" entries and fields after them.
    Body properties{}, fields{};
    // Makes the writer add the mesh's fields and leave out the "Type" field. The type above still
    // goes into the object's header, so a mesh sets it to "Mesh" as well.
    bool hasMesh = false;
    Mesh mesh{};
};

struct Material
{
    std::string name;  // without "Material::"
    std::array<double, 3> ambient{0.2, 0.2, 0.2}, diffuse{0.8, 0.8, 0.8}, specular{0.2, 0.2, 0.2},
        emissive{0, 0, 0};
    double shininess = 0.5, opacity = 1.0;
};

struct Texture
{
    std::string name;  // without "Texture::"
    std::string fileName;
    std::array<double, 3> translation{0, 0, 0}, rotation{0, 0, 0}, scaling{1, 1, 1};
    double alpha = 1.0;
    std::string alphaSource = "None";
};

struct Video
{
    std::string name;  // without "Video::"
    // The file name is written twice, as the "Path" property and as "Filename".
    std::string fileName, relativeName;
    // Embedded (binary files only) when set, with the version 101 fields.
    std::string embed;
    // This and the original name reach the file only when embed is set.
    int originalFormat = 1;
    std::string originalName;
};

struct Take
{
    std::string name;
    // One span serves as both the take's local and its reference time.
    std::int64_t start = 0, stop = 0;
    // Each model's channels ("Model::" added to the name).
    std::vector<std::pair<std::string, Body>> models;
};

struct Scene
{
    std::vector<Model> models;
    std::vector<Material> materials;
    std::vector<Texture> textures;
    std::vector<Video> videos;
    // Each "Connect" field's values after "OO"; models without a parent
    // here go under "Model::Scene" first.
    std::vector<std::pair<std::string, std::string>> connections;
    // Whole value lists, the leading "OO" included, written after all the others. They are not
    // looked at when models without a parent are sought, so a test can add a second parent, or a
    // cycle, here.
    std::vector<std::vector<std::string>> otherConnections;
    // Further objects after the videos ("Deformer", name, subtype, body).
    struct Extra
    {
        // The name is written as it stands, so it needs its prefix, as in "Deformer::Skin Strip".
        std::string type, name, subtype;
        Body body;
    };
    std::vector<Extra> objects;
    // Written only when there is at least one take.
    std::string currentTake;
    std::vector<Take> takes;
};

// The polygons in the file's form.
inline std::vector<int> PolygonIndex(const std::vector<std::vector<int>>& polygons)
{
    // The negative corner marks where a polygon ends, and the 1 added lets point 0 be last, since
    // -0 could not be told from 0. {0, 1, 3, 2} becomes 0, 1, 3, -3, and {2, 3, 0} becomes 2, 3,
    // -1. An empty polygon adds nothing, so it leaves no trace in the file.
    std::vector<int> out;
    for (const std::vector<int>& polygon : polygons)
        for (std::size_t j = 0; j < polygon.size(); ++j)
            out.push_back(j + 1 == polygon.size() ? -(polygon[j] + 1) : polygon[j]);
    return out;
}

// For use inside an open "Properties60" block: one property holding three numbers.
inline void Vector(ZuMox& mox, const char* name, const char* type, const std::array<double, 3>& v)
{
    moxtest::Property(mox, name, type, "A+", {v[0], v[1], v[2]});
}

// Writes one layer element as a block of its own. A null values or index name leaves that array
// out; an empty array under a given name is still passed on to be written.
inline void WriteElement(ZuMox& mox, const char* kind, const Element& element, const char* values,
                         const char* index)
{
    mox.BeginField(kind);
    // The element's number among those of its kind. It matches the "TypedIndex" 0 that WriteMesh
    // puts in the layer, so a mesh has at most one element of each kind.
    mox.WriteValueInt(0);
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", 100);
    mox.WriteStringField("MappingInformationType", element.mapping.c_str());
    mox.WriteStringField("ReferenceInformationType", element.reference.c_str());
    if (values)
        moxtest::Doubles(mox, values, element.values);
    if (index)
        moxtest::Ints(mox, index, element.index);
    mox.EndFieldBlock();
}

// Goes over the element kinds twice: first each present one is written with its data, then a
// single layer names the same ones by type and number. The caller must have the model's block
// open, as the fields go straight into it.
inline void WriteMesh(ZuMox& mox, const Mesh& mesh)
{
    moxtest::Doubles(mox, "Vertices", mesh.vertices);
    moxtest::Ints(mox, "PolygonVertexIndex", mesh.polygonVertexIndex);
    mox.WriteIntField("GeometryVersion", 124);
    struct Kind
    {
        const char* name;
        // Refers into the caller's mesh without copying it; the table lives only as long as this
        // call.
        const Element& element;
        const char* values;
        const char* index;
    };
    // A null third entry means the kind has no values, a null fourth that it has no index array.
    // Normals therefore never get indices, even when their reference mode asks for them.
    const Kind kinds[] = {
        {"LayerElementNormal", mesh.normals, "Normals", nullptr},
        {"LayerElementColor", mesh.colors, "Colors", "ColorIndex"},
        {"LayerElementUV", mesh.uvs, "UV", "UVIndex"},
        {"LayerElementMaterial", mesh.materials, nullptr, "Materials"},
        {"LayerElementTexture", mesh.textures, nullptr, "TextureId"},
    };
    for (const Kind& kind : kinds) {
        if (!kind.element.present)
            continue;
        // UVs set to "IndexToDirect" get their "UVIndex", while colors left at "Direct" get values
        // alone. Materials pass through the second test, having no values, and so keep their
        // indices in "Direct" mode too.
        bool indexed = kind.element.reference != "Direct" || !kind.values;
        // Textures carry a blend mode and an alpha between the modes and the indices, which
        // WriteElement has no place for, so their block is written out here.
        if (std::string(kind.name) == "LayerElementTexture") {
            mox.BeginField(kind.name);
            mox.WriteValueInt(0);
            mox.OpenFieldBlock();
            mox.WriteIntField("Version", 100);
            mox.WriteStringField("MappingInformationType", kind.element.mapping.c_str());
            mox.WriteStringField("ReferenceInformationType", kind.element.reference.c_str());
            mox.WriteStringField("BlendMode", "Translucent");
            mox.WriteDoubleField("TextureAlpha", 1.0);
            moxtest::Ints(mox, "TextureId", kind.element.index);
            mox.EndFieldBlock();
        } else {
            WriteElement(mox, kind.name, kind.element, kind.values, indexed ? kind.index : nullptr);
        }
    }
    mox.BeginField("Layer");
    mox.WriteValueInt(0);
    mox.OpenFieldBlock();
    mox.WriteIntField("Version", 100);
    for (const Kind& kind : kinds) {
        // The same test as in the first pass, so that the layer never names an element that was
        // not written.
        if (!kind.element.present)
            continue;
        mox.BeginField("LayerElement");
        mox.OpenFieldBlock();
        mox.WriteStringField("Type", kind.name);
        mox.WriteIntField("TypedIndex", 0);
        mox.EndFieldBlock();
    }
    mox.EndFieldBlock();
}

// Writes an object's header and runs the body while its block is open. The body must close
// whatever it opens, or the end here would close the wrong block. The name is taken in full,
// prefix included.
inline void Object(ZuMox& mox, const char* type, const std::string& name, const char* subtype, const Body& body)
{
    mox.BeginField(type);
    mox.WriteValueString(name.c_str());
    mox.WriteValueString(subtype);
    mox.OpenFieldBlock();
    body(mox);
    mox.EndFieldBlock();
}

inline void WriteScene(ZuMox& mox, const Scene& scene)
{
    // The total must equal the sum of the counts by type below, so a new kind of object has to be
    // added in both places. Connections, takes and "Model::Scene" are not counted.
    std::size_t count = scene.models.size() + scene.materials.size() + scene.textures.size() + scene.videos.size() +
                        scene.objects.size();
    moxtest::Block(mox, "Definitions", [&](ZuMox& m) {
        m.WriteIntField("Version", 100);
        m.WriteIntField("Count", int(count));
        const std::pair<const char*, std::size_t> types[] = {{"Model", scene.models.size()},
                                                             {"Material", scene.materials.size()},
                                                             {"Texture", scene.textures.size()},
                                                             {"Video", scene.videos.size()}};
        // The capture n = n makes a copy under the same name, because C++17 does not let a lambda
        // capture a structured binding directly.
        for (const auto& [type, n] : types)
            if (n > 0)
                moxtest::Block(m, "ObjectType", [n = n](ZuMox& b) { b.WriteIntField("Count", int(n)); }, type);
        // Counts the extra objects by type, in order of first appearance: a skin with two clusters
        // is three objects of type "Deformer" and gives the one entry ("Deformer", 3).
        std::vector<std::pair<std::string, int>> extra;
        for (const Scene::Extra& object : scene.objects) {
            auto at = std::find_if(extra.begin(), extra.end(), [&](const auto& e) { return e.first == object.type; });
            if (at == extra.end())
                extra.emplace_back(object.type, 1);
            else
                ++at->second;
        }
        for (const auto& [type, n] : extra)
            moxtest::Block(m, "ObjectType", [n = n](ZuMox& b) { b.WriteIntField("Count", n); }, type.c_str());
    });
    moxtest::Block(mox, "Objects", [&](ZuMox& m) {
        for (const Model& model : scene.models)
            Object(m, "Model", "Model::" + model.name, model.type.c_str(), [&](ZuMox& b) {
                b.WriteIntField("Version", 232);
                // A mesh is the model without a type.
                if (!model.hasMesh)
                    b.WriteStringField("Type", model.type.c_str());
                moxtest::Block(b, "Properties60", [&](ZuMox& p) {
                    Vector(p, "Lcl Translation", "Lcl Translation", model.translation);
                    Vector(p, "Lcl Rotation", "Lcl Rotation", model.rotation);
                    Vector(p, "Lcl Scaling", "Lcl Scaling", model.scaling);
                    // Calling an empty std::function throws, so the optional bodies are tested
                    // first.
                    if (model.properties)
                        model.properties(p);
                });
                if (model.fields)
                    model.fields(b);
                if (model.hasMesh)
                    WriteMesh(b, model.mesh);
                b.WriteIntField("MultiLayer", 0);
                b.WriteIntField("MultiTake", 1);
            });
        for (const Material& material : scene.materials)
            Object(m, "Material", "Material::" + material.name, "", [&](ZuMox& b) {
                b.WriteIntField("Version", 101);
                b.WriteStringField("ShadingModel", "phong");
                b.WriteIntField("MultiLayer", 0);
                moxtest::Block(b, "Properties60", [&](ZuMox& p) {
                    Vector(p, "Emissive", "Color", material.emissive);
                    Vector(p, "Ambient", "Color", material.ambient);
                    Vector(p, "Diffuse", "Color", material.diffuse);
                    Vector(p, "Specular", "Color", material.specular);
                    moxtest::Property(p, "Opacity", "Number", "A+", {material.opacity});
                    moxtest::Property(p, "Shininess", "Number", "A+", {material.shininess});
                });
            });
        for (const Video& video : scene.videos)
            Object(m, "Video", "Video::" + video.name, "Clip", [&](ZuMox& b) {
                b.WriteStringField("Type", "Clip");
                // The clip's file is its "Path" property.
                moxtest::Block(b, "Properties60", [&](ZuMox& p) {
                    p.BeginField("Property");
                    // The property is a single field of four strings: name, type, an empty third
                    // one, and then the path.
                    for (const char* text : {"Path", "charptr", ""})
                        p.WriteValueString(text);
                    p.WriteValueString(video.fileName.c_str());
                    p.EndField();
                });
                b.WriteIntField("UseMipMap", 0);
                // The embedding is written in two parts, because the original's format and name go
                // before the file names and the content after them.
                if (!video.embed.empty()) {
                    b.WriteIntField("Version", 101);
                    b.WriteIntField("OriginalFormat", video.originalFormat);
                    b.WriteStringField("OriginalFilename", video.originalName.c_str());
                }
                b.WriteStringField("Filename", video.fileName.c_str());
                b.WriteStringField("RelativeFilename", video.relativeName.c_str());
                if (!video.embed.empty()) {
                    b.BeginField("Content");
                    // Takes the path of a file on disk rather than its bytes, so the file has to
                    // be there before the scene is written.
                    b.WriteValueEmbeddedFile(ZuString(video.embed.c_str()), ZuString(""));
                    b.EndField();
                }
            });
        for (const Texture& texture : scene.textures)
            Object(m, "Texture", "Texture::" + texture.name, "TextureVideoClip", [&](ZuMox& b) {
                b.WriteStringField("Type", "TextureVideoClip");
                b.WriteIntField("Version", 202);
                b.WriteStringField("TextureName", ("Texture::" + texture.name).c_str());
                moxtest::Block(b, "Properties60", [&](ZuMox& p) {
                    Vector(p, "Translation", "Vector", texture.translation);
                    Vector(p, "Rotation", "Vector", texture.rotation);
                    Vector(p, "Scaling", "Vector", texture.scaling);
                    moxtest::Property(p, "Texture alpha", "Number", "A+", {texture.alpha});
                });
                b.WriteStringField("FileName", texture.fileName.c_str());
                b.WriteStringField("Texture_Alpha_Source", texture.alphaSource.c_str());
            });
        // These bodies are called without a test, so each extra object must have one.
        for (const Scene::Extra& object : scene.objects)
            Object(m, object.type.c_str(), object.name, object.subtype.c_str(), object.body);
    });
    moxtest::Block(mox, "Connections", [&](ZuMox& m) {
        auto connect = [&m](const std::vector<std::string>& values) {
            m.BeginField("Connect");
            for (const std::string& value : values)
                m.WriteValueString(value.c_str());
            m.EndField();
        };
        for (const Model& model : scene.models) {
            bool parented = false;
            // Only a connection to another model counts as a parent. A bone tied to nothing but
            // its cluster, like "Model::Upper" to "SubDeformer::Cluster Upper", still goes under
            // the scene, whereas "Model::Lower" under "Model::Upper" does not.
            for (const auto& [child, parent] : scene.connections)
                parented = parented || (child == "Model::" + model.name && parent.rfind("Model::", 0) == 0);
            if (!parented)
                connect({"OO", "Model::" + model.name, "Model::Scene"});
        }
        // The given order is kept, after the links to the scene, so a test controls which
        // connection the reader meets first.
        for (const auto& [child, parent] : scene.connections)
            connect({"OO", child, parent});
        for (const std::vector<std::string>& other : scene.otherConnections)
            connect(other);
    });
    // Without takes the whole section is left out, not written empty.
    if (scene.takes.empty())
        return;
    moxtest::Block(mox, "Takes", [&](ZuMox& m) {
        m.WriteIntField("Version", 101);
        m.WriteStringField("Current", scene.currentTake.c_str());
        for (const Take& take : scene.takes)
            moxtest::Block(
                m, "Take",
                [&](ZuMox& t) {
                    moxtest::WriteTimeSpanField(t, "LocalTime", take.start, take.stop);
                    moxtest::WriteTimeSpanField(t, "ReferenceTime", take.start, take.stop);
                    // The bare model name gets its prefix below and is not checked against the
                    // scene's models. The channels body must be set, as it is called untested.
                    for (const auto& [model, channels] : take.models)
                        moxtest::Block(
                            t, "Model",
                            [&](ZuMox& b) {
                                b.WriteDoubleField("Version", 1.1);
                                channels(b);
                            },
                            ("Model::" + model).c_str());
                },
                take.name.c_str());
    });
}

// Writes the scene into the folder; its path, empty on failure.
inline std::string WriteSceneFile(const ScratchDir& dir, const std::string& name, const Scene& scene,
                                  bool binary = false)
{
    moxtest::FileRecipe recipe;
    recipe.binary = binary;
    // The recipe holds the scene by reference, which is enough because WriteFile runs before this
    // function returns.
    recipe.sections.push_back([&scene](ZuMox& mox) { WriteScene(mox, scene); });
    // An empty result from WriteFile is passed on as an empty path, which callers test before they
    // import.
    return moxtest::WriteFile(dir, recipe, name).empty() ? std::string() : dir.Path(name);
}

}  // namespace scenefixture
