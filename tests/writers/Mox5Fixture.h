#pragma once
// Scenes and file walks for the version 5 writer's tests, on the version 6
// writer's fixture: the write into a scratch folder and the read back.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Mox6Fixture.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTools.h"
#include "geometry/ZuMoxLayer.h"
#include "geometry/ZuMoxLayerElement.h"
#include "geometry/ZuMoxLink.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxTexture.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxGlobalLightSettings.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxTakeNode.h"
#include "writers/ZuMoxWriterMox.h"

namespace mox5test {

using namespace moxsdk_2005_08_beta1;
using mox6test::Below;
using mox6test::FullDiskLimits;
using mox6test::Skeleton;
using moxtest::NewOptions;
using moxtest::Options;

inline ZuMoxCustomProperty* AddUserProperty(ZuMoxSdkManager* manager, ZuMoxNode* node, const char* name,
                                            const char* type, const char* label = "")
{
    ZuMoxCustomProperty* property = manager->CreateNamedCustomProperty(name, type, label);
    if (!property)
        return nullptr;
    property->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
    property->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, true);
    node->AddCustomProperty(property);
    return property;
}

// The small scene of the golden file: a null with a marker below it, a
// limb, a camera with a wood.png background, a light and a user property.
struct SmallScene
{
    ZuMoxSceneContainer* scene = nullptr;
    ZuMoxNode* base = nullptr;
    ZuMoxNode* tip = nullptr;
    ZuMoxNode* arm = nullptr;
    ZuMoxNode* camera = nullptr;
    ZuMoxNode* lamp = nullptr;
};

inline SmallScene BuildSmallScene(ZuMoxSdkManager* manager)
{
    SmallScene s;
    s.scene = manager->CreateSceneContainer();
    ZuMoxNode* root = s.scene->GetRootNode();
    ZuMoxNull* null = manager->CreateNull();
    null->SetSize(50);
    s.base = Below(manager, root, "Base", null);
    s.base->SetLocalTranslation(ZugeTVector(1.5, -2.25, 3));
    s.base->SetLocalRotation(ZugeTVector(10, 20, 30));
    if (ZuMoxCustomProperty* weight = AddUserProperty(manager, s.base, "Weight (Real)", "Real", "How heavy"))
        weight->SetDoubleValue(0.75);
    ZuMoxMarker* marker = manager->CreateMarker();
    marker->SetSize(12);
    s.tip = Below(manager, s.base, "Tip", marker);
    s.arm = Below(manager, root, "Arm", Skeleton(manager, 1));
    s.arm->SetShadingMode(3);
    ZuMoxCamera* camera = manager->CreateCamera();
    s.camera = Below(manager, root, "Camera", camera);
    camera->SetPosition(ZugeTVector(0, 10, 100));
    camera->SetBackgroundTextureName("maps/wood.png");
    ZuMoxLight* light = manager->CreateLight();
    light->SetLightType(ZuMoxLight::eSpot);
    s.lamp = Below(manager, root, "Lamp", light);
    return s;
}

// The small scene with one of each block of the layout: a cube mesh with
// a material, a texture and UVs, skinned to the null; a take keying the
// null; a gobo on the light; ambient light and a time marker; a character
// with two links; a rest pose.
inline SmallScene BuildFullScene(ZuMoxSdkManager* manager)
{
    SmallScene s = BuildSmallScene(manager);
    ZuMoxMesh* cube = manager->CreateMesh();
    cube->InitControlPoints(8);
    for (int i = 0; i < 8; ++i)
        cube->GetControlPoints()[i] = ZugeTVector(i & 1, (i >> 1) & 1, (i >> 2) & 1, 1);
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces)
        mox6test::Polygon(cube, {face[0], face[1], face[2], face[3]});
    ZuMoxLayer* layer = cube->GetLayer(0) ? cube->GetLayer(0) : cube->GetLayer(cube->CreateLayer());
    ZuMoxLayerElementMaterial* materials = layer->GetOrCreateMaterials();
    materials->SetMappingMode(ZuMoxLayerElement::eAllSame);
    materials->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    materials->GetDirectArray().Add(manager->CreateMaterial("Paint"));
    materials->GetIndexArray().Add(0);
    ZuMoxTexture* bricks = manager->CreateTexture("Bricks");
    bricks->SetFileName("maps/bricks.png");
    ZuMoxLayerElementTexture* textures = layer->GetOrCreateTextures();
    textures->SetMappingMode(ZuMoxLayerElement::eByPolygon);
    textures->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    textures->GetDirectArray().Add(bricks);
    for (int p = 0; p < 6; ++p)
        textures->GetIndexArray().Add(0);
    ZuMoxLayerElementUV* uvs = layer->GetOrCreateUVs();
    uvs->SetMappingMode(ZuMoxLayerElement::eByPolygonVertex);
    uvs->SetReferenceMode(ZuMoxLayerElement::eIndexToDirect);
    for (int corner = 0; corner < 4; ++corner)
        uvs->GetDirectArray().Add(ZugeTVector2(corner & 1, corner >> 1));
    for (int p = 0; p < 6; ++p)
        for (int corner : {0, 1, 3, 2})
            uvs->GetIndexArray().Add(corner);
    ZuMoxLink* link = manager->CreateLink();
    link->SetLink(s.base);
    for (int i = 0; i < 4; ++i)
        link->AddControlPointIndex(i, 1.0);
    cube->AddLink(link);
    Below(manager, s.scene->GetRootNode(), "Box", cube);

    s.scene->AddTakeToAll("Walk");
    if (s.base->SetCurrentTakeNode("Walk"))
        for (int second : {0, 1}) {
            ZuTime time;
            time.SetFromSeconds(second);
            ZuFCurveInsertCubicAutoKey(*s.base->GetCurrentTakeNode()->GetTransformTX(), time, float(second * 4));
        }
    s.scene->MakeTakeCurrent("Walk");
    s.lamp->GetLight<ZuMoxLight>()->SetFileName("maps/gobo.png");
    s.scene->GetGlobalLightSettings()->SetAmbientColor(ZugeRGBVector(0.25, 0.5, 0.75, 1));
    ZuMoxTimeMarker marker;
    marker.mName = "Start";
    s.scene->GetGlobalTimeSettings()->AddTimeMarker(marker);

    ZuMoxCharacter* hero = s.scene->GetCharacter(s.scene->CreateCharacter("Hero"));
    ZuMoxNode* bones[2] = {s.base, s.tip};
    for (int i = 0; i < 2; ++i) {
        ZuMoxCharacterLinkRecord record;
        record.node = bones[i];
        record.name = bones[i]->GetName();
        record.translationOffset = ZugeTVector(0, i, 0);
        hero->SetLinkRecord(i + 1, record, true);
    }
    ZuMoxPose* rest = manager->CreatePose("Rest", 0);
    rest->Add(s.base->GetName(), ZugeMatrix(ZugeTVector(1, 2, 3), ZugeTVector(0, 90, 0), ZugeTVector(1, 1, 1)), true);
    s.scene->AddPose(rest);
    return s;
}

class Mox5Test : public mox6test::Mox6Test
{
protected:
    bool Write5(ZuMoxSceneContainer* scene, ZuStreamOptions* options, int mode, const std::string& name)
    {
        return WriteFile<ZuMoxWriterMox>(scene, options, mode, name);
    }
};

// The lines of one block of an ascii file, its own fields only (the lines
// of nested blocks left out), each "Name: values" as the file holds it. The
// block is the first whose opening line, trimmed, starts with the header
// (as `Model: "Model::Base"`); inside it, the path names nested blocks the
// same way. Empty when there is none.
inline std::vector<std::string> AsciiBlock(const std::string& text, const std::vector<std::string>& path)
{
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> out;
    std::size_t step = 0;
    int depth = 0;  // of the line read, inside the block sought
    int target = path.empty() ? 0 : -1;
    auto trimmed = [](const std::string& l) {
        std::size_t first = l.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : l.substr(first);
    };
    while (std::getline(in, line)) {
        std::string t = trimmed(line);
        if (t.empty() || t[0] == ';')
            continue;
        bool opens = t.size() >= 2 && t.compare(t.size() - 2, 2, " {") == 0;
        bool closes = t == "}";
        if (target >= 0) {
            if (closes && depth == target)
                break;
            if (depth == target)
                out.push_back(opens ? t.substr(0, t.size() - 2) : t);
        } else if (opens && step < path.size() && depth == static_cast<int>(step) &&
                   t.compare(0, path[step].size(), path[step]) == 0) {
            if (++step == path.size())
                target = depth + 1;
        }
        if (opens)
            ++depth;
        else if (closes)
            --depth;
    }
    return out;
}

// The names of the lines, before their colons.
inline std::vector<std::string> Names(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    for (const std::string& line : lines)
        names.push_back(line.substr(0, line.find(':')));
    return names;
}

// The names of a block's fields: in file order for an ascii file (the
// block found by its path as AsciiBlock finds it), sorted for a binary one,
// whose field lists are kept by name. The header's fields are left out.
inline std::vector<std::string> BlockNames(const std::string& path, const std::vector<std::string>& blocks = {},
                                           const char* password = nullptr)
{
    static const std::vector<std::string> kHeader = {"FileId", "CreationTime", "Creator", "MOXHeaderExtension"};
    std::vector<std::string> names;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty() && text[0] == ';') {
        for (const std::string& name : Names(AsciiBlock(text, blocks)))
            if (std::find(kHeader.begin(), kHeader.end(), name) == kHeader.end())
                names.push_back(name);
        return names;
    }
    ZuMox mox;
    if (!mox.FileOpen(path.c_str(), false, true, nullptr))
        return {"(not opened)"};
    if (password)
        mox.CheckPassword(password);
    for (const std::string& block : blocks) {
        std::string field = block.substr(0, block.find(':'));
        if (!mox.FindField(field.c_str()) || !mox.EnterFieldBlock())
            return {"(no block)"};
    }
    for (int i = 0; i < mox.GetFieldCount(); ++i) {
        std::string name = mox.GetFieldName(i);
        if (std::find(kHeader.begin(), kHeader.end(), name) != kHeader.end())
            continue;
        for (int k = mox.GetFieldInstanceCount(name.c_str()); k > 0; --k)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The expected names as BlockNames gives them for a file of the mode.
inline std::vector<std::string> AsWritten(std::vector<std::string> names, int mode)
{
    if (mode != 0)
        std::sort(names.begin(), names.end());
    return names;
}

// The line of the field, "(absent)" without one.
inline std::string Line(const std::vector<std::string>& lines, const std::string& name)
{
    for (const std::string& line : lines)
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return line;
    return "(absent)";
}

}  // namespace mox5test
