#pragma once

#include "base/ZuString.h"
#include "formats/ZuHeapAllocator.h"
#include "io/ZuMoxReader.h"

class ZuFCurve;
#include "platform/tk3ds/Tk3ds.h"
#include "scene/ZuMoxNameSet.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxCamera;
class ZuMoxTakeNode;
class ZuMoxLight;
class ZuMoxMarker;
class ZuMoxMaterial;
class ZuMoxMesh;
class ZuMoxNode;
class ZuMoxTexture;

// Reads a 3D Studio file through the 3DS file kit: meshes split by smoothing
// group with their materials and textures, omni and spot lights and cameras
// with target markers, one node per keyframer node linked by parent names,
// the keyframer tracks as TCB curves of the take "default take", and the
// ambient and background colours.
//
// Records, nodes and materials are found through maps of the read's own,
// exact and first record of a name winning. Every kit record a read fetches
// or makes is released before Read returns, on every path.
class ZuMoxReader3DS : public ZuMoxReader
{
public:
    static constexpr const char* kTakeName = "default take";
    // Keys sit at whole frames of 30 frames per second.
    static constexpr int kTimeMode = 6;

    explicit ZuMoxReader3DS(ZuMoxSdkManager* manager);
    ~ZuMoxReader3DS() override;

    // Error 3 when the kit does not open the file (missing, unreadable, or
    // the kit's open files all taken). Clears the kit's error stack first.
    bool FileOpen(const char* name) override;
    // Frees this reader's file only; true.
    bool FileClose() override;
    bool IsFileOpen() override;
    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    // Error 6 without 3DS options, and the read goes on with the flags as
    // they are. A kit failure ends it with 0 for a file that is no 3DS file
    // or is damaged, else 7, each pending kit text appended to the status
    // text; 3 without an open file; 7 when the scene refuses an object.
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    virtual bool BuildScene(ZuMoxSceneContainer* scene);
    virtual bool CreateNodeAttributes();

    // The pair of textures made for a material record.
    struct TexturePair
    {
        ZuMoxTexture* first = nullptr;
        ZuMoxTexture* second = nullptr;
    };

private:
    // Option flags, as the last Read took them.
    struct Flags
    {
        bool createReferenceNode = false;
        bool materials = true;
        bool textureMapping = true;
        bool anim = true;
        bool geometries = true;
        bool lights = true;
        bool cameras = true;
        bool ambientLight = true;
        bool rescale = true;
        bool reduceKeys = false;
        bool smoothGroup = true;
    };

    // The records of one kind as the kit gave them, the scene objects made
    // for them and a map from name to the first record of that name.
    template <class Record>
    struct Records
    {
        ZuHeapVector<Record*> records;
        mutable ZuMoxNameSet firstOfName;
        // The index of the first record of the name, or -1.
        int Find(const char* name) const
        {
            int number = firstOfName.Find(name);
            return number < 0 ? -1 : firstOfName.Value(number);
        }
    };
    // A keyframer node of a kind: its records, the nodes made (and targets
    // for spot lights and cameras), the record index of the object each
    // node carries (-1 for none).
    template <class Record>
    struct NodeRecords : Records<Record>
    {
        ZuHeapVector<ZuMoxNode*> nodes;
        ZuHeapVector<ZuMoxNode*> targets;
        ZuHeapVector<int> carried;
    };

    // Whether the kit holds an error, which then becomes the reader's.
    bool KitFailed();
    // A kit call's result, false as well when it left an error pending.
    bool KitOk(bool result);
    bool Refused();
    void ClearReadState();
    bool FetchRecords();
    template <class Record, class Count, class Get>
    bool Fetch(Records<Record>& list, Count count, Get get);
    template <class Node, class Object, class Init>
    bool AddDefaultNodes(NodeRecords<Node>& nodes, const Records<Object>& objects, Init init);
    void ReleaseRecords();

    bool ConvertMaterials();
    bool ConvertMesh(const sb3ds::Mesh& record, ZuMoxMesh* mesh);
    void ConvertCamera(const sb3ds::Camera& record, ZuMoxCamera* camera);
    bool CreateNodes(ZuMoxSceneContainer* scene);
    bool LinkNodes(ZuMoxSceneContainer* scene);
    bool ReadTracks();
    ZuMoxTakeNode* BeginTake(ZuMoxNode* node);
    // The rotation and scale tracks are null for nodes without them.
    bool ReadTransformTracks(ZuMoxNode* node, ZuMoxTakeNode* take, const sb3ds::PositionTrack& position,
                             const sb3ds::RotationTrack* rotation, const sb3ds::PositionTrack* scale);
    bool ReadColorTrack(ZuMoxTakeNode* take, const sb3ds::ColorTrack& track, ZuMoxLight* light);
    template <class Set>
    bool ReadFloatTrack(ZuFCurve* curve, const sb3ds::FloatTrack& track, float fallback, Set set);
    // The keys on the curves when there are two or more and "Anim" is on
    // (keyed), else the value of the first key, or of fallback, in single.
    // False when a curve refuses its keys.
    template <class Value, class Convert>
    bool ConvertTrack(ZuFCurve* const* curves, int channels, const sb3ds::Track<Value>& track, const Value& fallback,
                      Convert convert, bool* keyed, float* single, bool reduce = true);
    // A node of the name, or of the name with the smallest counter that no
    // node of the scene or of this read has; the first node made with a
    // name is the one parent names find.
    ZuMoxNode* MakeNode(const char* name);
    ZuMoxNode* FindMadeNode(const char* name) const;

    sb3ds::File m_file;
    sb3ds::Database* m_database = nullptr;
    sb3ds::MeshSettings* m_meshSettings = nullptr;
    double m_unitFactor = 2.54;
    float m_ambient[3] = {0, 0, 0};
    float m_background[3] = {0, 0, 0};
    Flags m_flags;

    Records<sb3ds::Mesh> m_meshRecords;
    ZuHeapVector<ZuMoxMesh*> m_meshes;
    Records<sb3ds::Light> m_omniRecords;
    ZuHeapVector<ZuMoxLight*> m_omniLights;
    Records<sb3ds::Light> m_spotRecords;
    ZuHeapVector<ZuMoxLight*> m_spotLights;
    ZuHeapVector<ZuMoxMarker*> m_spotTargets;
    Records<sb3ds::Camera> m_cameraRecords;
    ZuHeapVector<ZuMoxCamera*> m_cameras;
    ZuHeapVector<ZuMoxMarker*> m_cameraTargets;
    Records<sb3ds::Material> m_materialRecords;
    ZuHeapVector<ZuMoxMaterial*> m_materials;
    ZuHeapVector<TexturePair> m_texturePairs;
    NodeRecords<sb3ds::ObjectNode> m_objectNodes;
    NodeRecords<sb3ds::OmniNode> m_omniNodes;
    NodeRecords<sb3ds::SpotNode> m_spotNodes;
    NodeRecords<sb3ds::CameraNode> m_cameraNodes;
    ZuMoxNode* m_referenceNode = nullptr;

    ZuMoxNameSet m_usedNames;     // full node names
    ZuMoxNameSet m_lastCounters;  // per renamed name, its last counter
    mutable ZuMoxNameSet m_madeNames;  // names asked for, to the first node made
    ZuHeapVector<ZuMoxNode*> m_madeNodes;
};

ZuMoxReader* ZuCreateReader3DS(ZuMoxSdkManager* manager);

}  // namespace moxsdk_2005_08_beta1
