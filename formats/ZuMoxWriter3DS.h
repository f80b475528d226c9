#pragma once

#include "base/ZuString.h"
#include "base/ZuTime.h"
#include "base/ZugeTVector.h"
#include "formats/ZuRenamingStrategy3DS.h"
#include "io/ZuMoxWriter.h"
#include "platform/tk3ds/Tk3ds.h"

#include <cstdint>
#include <vector>

class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

class ZuMoxCamera;
class ZuMoxExporter;
class ZuMoxLight;
class ZuMoxMesh;
class ZuMoxNode;
class ZuMoxObject;
class ZuMoxTakeNode;

// Writes a scene as a 3DS file through the 3DS file kit: meshes placed in
// their parent's space, their materials and texture maps, lights, cameras
// and one keyframer node per written node, its tracks sampled at whole
// frames of 30 per second. The scene is changed on the way, and keeps the
// changes: every node and material of the manager gets a name of 3DS
// length, NURBS and patches are triangulated, meshes may be split per
// polygon vertex or given a "Default" material, and camera field-of-view
// keys are converted.
class ZuMoxWriter3DS : public ZuMoxWriter
{
public:
    explicit ZuMoxWriter3DS(ZuMoxSdkManager* manager);
    // Releases what a Write that stopped early still holds; the target file
    // then stays as it was.
    ~ZuMoxWriter3DS() override;

    // Frees the writer's earlier handle first.
    bool FileCreate(const char* path) override;
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetWriteOptions() override;
    // Error 4 without 3DS options (the write goes on with the switches as
    // they were); error 5 for the kit's errors, whose texts go to the status
    // text, and for animation longer than the format takes.
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    // Y up to Z up.
    static ZugeTVector ConvertPosition(const ZugeTVector& v);
    static ZugeTVector ConvertScaling(const ZugeTVector& v);
    // Euler XYZ degrees.
    static ZugeTVector ConvertRotation(const ZugeTVector& v);

    // The most frames a node's tracks may hold.
    static constexpr std::int64_t kMaxFrames = std::int64_t(1) << 24;
    static constexpr double kInchesPerUnit = 0.3937007874015748;

    // Records of one node; each caller puts and releases what it gets.
    sb3ds::Material* BuildMaterial(ZuMoxMesh* mesh, int materialIndex, int textureIndex, int secondTextureIndex);
    bool CopyTextureFile(const char* path);
    ZuMoxMesh* SplitPolygonVertices(ZuMoxMesh* source);
    sb3ds::ObjectNode* BuildObjectNode(ZuMoxNode* node);
    sb3ds::Light* BuildOmniLight(ZuMoxLight* light, const char* name, const ZugeTVector& translation);
    sb3ds::Light* BuildSpotLight(ZuMoxLight* light, const char* name, const ZugeTVector& translation);
    sb3ds::Camera* BuildCamera(ZuMoxCamera* camera, const char* name, const ZugeTVector& translation);
    sb3ds::OmniNode* BuildOmniNode(ZuMoxNode* node);
    sb3ds::SpotNode* BuildSpotNode(ZuMoxNode* node);
    sb3ds::CameraNode* BuildCameraNode(ZuMoxNode* node);

    // A curve or, where the scene has none, a value that holds at every
    // time: what a one-key curve of the value gives.
    struct Channel
    {
        const ZuFCurve* curve = nullptr;
        float value = 0;
        float At(const ZuTime& time) const;
    };
    // Key i at frame i of 30 per second, for count keys.
    static ZuTime FrameTime(int frame);
    static bool SamplePositionTrack(const Channel c[3], int count, sb3ds::PositionTrack& track);
    static bool SampleScaleTrack(const Channel c[3], int count, sb3ds::PositionTrack& track);
    static bool SampleColorTrack(const Channel c[3], int count, sb3ds::ColorTrack& track);
    static bool SampleFloatTrack(const Channel& c, int count, sb3ds::FloatTrack& track);
    static bool SampleRotationTrack(const Channel c[3], int count, sb3ds::RotationTrack& track);

    // The type prefix dropped: the text after the first "::".
    static ZuString ShortName(const ZuMoxObject* object);

private:
    struct Values
    {
        ZugeTVector t, r, s;
    };
    struct MeshFaces;

    bool PrepareWrite(ZuStreamOptions* options);
    bool WriteNodeTree(ZuMoxNode* root);
    // False when the write must stop.
    bool WriteNode(ZuMoxNode* node);
    bool WriteGeometry(ZuMoxNode* node, int type, const Values& values);
    bool WriteLight(ZuMoxNode* node, const Values& values);
    bool WriteCamera(ZuMoxNode* node, const Values& values);
    bool SaveAndRelease();
    bool KitOk();
    // The kit's pending texts go to the status text; error 5.
    bool KitFailed();
    void ReleaseAll();
    // The kit counts freeing no file as an error.
    void ReleaseOwnFile();

    // The mesh records of the node's mesh, with the names of its pieces: one
    // unless a count passes the format's 16 bits.
    bool BuildMesh(ZuMoxMesh* mesh, ZuMoxNode* node, const Values& values, std::vector<ZuString>& pieces);
    bool PutPieces(ZuMoxMesh* mesh, ZuMoxNode* node, const Values& values, MeshFaces& pass,
                   std::vector<ZuString>& pieces);

    // Frames of a node's tracks: 1 when not animated or without a take,
    // else the last keyed frame at 30 per second (from 0) plus 1; -1, with
    // the status line, beyond kMaxFrames.
    std::int64_t FrameCount(ZuMoxNode* node, ZuMoxTakeNode* take, bool animated);
    void TransformChannels(ZuMoxNode* node, ZuMoxTakeNode* take, Channel t[3], Channel r[3], Channel s[3]);
    void LightColor(ZuMoxLight* light, ZuMoxTakeNode* take, Channel color[3]);
    // What an omni and a spot node both sample: false for a node that is no
    // light or whose frame count is refused.
    struct LightChannels
    {
        ZuMoxLight* light = nullptr;
        ZuMoxTakeNode* take = nullptr;
        int frames = 0;
        Channel t[3], r[3], s[3], color[3];
    };
    bool BuildLightChannels(ZuMoxNode* node, LightChannels& c);
    ZuString ParentName(ZuMoxNode* node, bool referenceCase);
    bool TargetTrack(ZuMoxNode* node, int count, const Channel t[3], const Channel r[3], bool spot,
                     sb3ds::PositionTrack& track, sb3ds::Text& parentName);

    bool m_textureMapping = true;
    bool m_materials = true;
    bool m_animation = true;
    bool m_geometries = true;
    bool m_lights = true;
    bool m_cameras = true;
    bool m_ambientLight = true;
    bool m_rescale = true;
    bool m_createReferenceNode = false;
    bool m_uvPerPolygon = false;

    sb3ds::File m_file;
    ZuString m_path;
    sb3ds::Database* m_database = nullptr;
    sb3ds::MeshSettings* m_meshSettings = nullptr;
    double m_unitScale = kInchesPerUnit;
    int m_meshCounter = 0;
    ZuMoxSceneContainer* m_scene = nullptr;
    ZuMoxNode* m_root = nullptr;
    ZuTime m_animationStart;
    ZuTime m_animationStop;
    ZuRenamingStrategy3DS m_names;
    // Set when the write must stop: the status text says why.
    bool m_stop = false;
};

ZuMoxWriter* ZuCreateWriter3DS(ZuMoxSdkManager* manager, ZuMoxExporter* exporter);

}  // namespace moxsdk_2005_08_beta1
