#pragma once
// Scenes for the version 6 writer's tests, the write through the writer
// into a scratch folder and the read back through the importer into a
// scene of a manager of its own.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "SceneDump.h"
#include "io/MoxReaderFixture.h"
#include "tests/FileSizeLimit.h"
#include "tests/ScratchDir.h"
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveTools.h"
#include "geometry/ZuMoxMesh.h"
#include "io/ZuMoxImporter.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxCharacter.h"
#include "rigging/ZuMoxConstraintParent.h"
#include "rigging/ZuMoxControlSetPlug.h"
#include "rigging/ZuMoxLight.h"
#include "rigging/ZuMoxMarker.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxGenericNode.h"
#include "scene/ZuMoxGlobalTimeSettings.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxTakeInfo.h"
#include "scene/ZuMoxTakeNode.h"
#include "scene/ZuMoxThumbnail.h"
#include "writers/ZuMoxWriterMox6.h"
#include "writers/ZuMoxWriters.h"

namespace mox6test {

using namespace moxsdk_2005_08_beta1;

using moxtest::NewOptions;
using moxtest::Options;

inline ZuMoxNode* Below(ZuMoxSdkManager* manager, ZuMoxNode* parent, const char* name, ZuMoxNodeAttribute* attribute)
{
    ZuMoxNode* node = manager->CreateNode(name);
    if (attribute)
        node->SetNodeAttribute(attribute);
    parent->AddChild(node);
    return node;
}

// TMPDIR set for the life of the object.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string& path)
    {
        const char* previous = std::getenv("TMPDIR");
        m_had = previous != nullptr;
        m_saved = previous ? previous : "";
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~TemporaryFolder()
    {
        if (m_had)
            setenv("TMPDIR", m_saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    bool m_had = false;
    std::string m_saved;
};

// Limits for a full-disk sweep of a finished file: a spread over it, the
// start of each instance of the named fields and 40 bytes in (binary files
// hold the names too), and its last 16 bytes.
inline std::set<long> FullDiskLimits(const std::string& bytes, long spread, std::initializer_list<const char*> names)
{
    const long size = static_cast<long>(bytes.size());
    std::set<long> limits;
    for (long at = 0; at < size; at += std::max(1L, size / spread))
        limits.insert(at);
    for (const char* name : names)
        for (std::size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1))
            for (long offset : {0, 40})
                limits.insert(static_cast<long>(at) + offset);
    for (long at = std::max(0L, size - 16); at < size; ++at)
        limits.insert(at);
    return limits;
}

// A mesh of the points, each with a normal along z and no polygon.
inline ZuMoxMesh* QuadMesh(ZuMoxSdkManager* manager, int points)
{
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i)
        mesh->SetControlPointAt(ZugeTVector(i, i * 0.5, -i, 1), ZugeTVector(0, 0, 1, 0), i);
    return mesh;
}

// One polygon of the vertices.
inline void Polygon(ZuMoxMesh* mesh, std::initializer_list<int> vertices)
{
    mesh->BeginPolygon();
    for (int v : vertices)
        mesh->AddPolygon(v);
    mesh->EndPolygon();
}

inline ZuMoxSkeleton* Skeleton(ZuMoxSdkManager* manager, int type)
{
    ZuMoxSkeleton* skeleton = manager->CreateSkeleton();
    skeleton->SetSkeletonType(type);
    return skeleton;
}

// The small scene of the golden file: a null with a limb and a limb node
// below it; a marker, two cameras, a light, an optical reference and the
// scene's switcher over the cameras; a generic node; scene information
// with a 64-pixel thumbnail; a rest and a bind pose; a parent constraint
// and a character with three links, one with a rotation space.
struct SmallScene
{
    ZuMoxSdkManager* manager = nullptr;
    ZuMoxSceneContainer* scene = nullptr;
    ZuMoxNode* hips = nullptr;
    ZuMoxNode* limb = nullptr;
    ZuMoxNode* limbNode = nullptr;
    ZuMoxNode* camera = nullptr;
    ZuMoxCharacter* character = nullptr;
};

inline SmallScene BuildSmallScene(ZuMoxSdkManager* manager)
{
    SmallScene s;
    s.manager = manager;
    s.scene = manager->CreateSceneContainer();
    ZuMoxSceneContainer* scene = s.scene;
    ZuMoxNode* root = scene->GetRootNode();
    s.hips = Below(manager, root, "Hips", manager->CreateNull());
    s.hips->SetLocalTranslation(ZugeTVector(1.5, -2.25, 3));
    s.hips->SetLocalRotation(ZugeTVector(10, 20, 30));
    s.limb = Below(manager, s.hips, "Limb", Skeleton(manager, 1));
    s.limb->SetShadingMode(3);
    s.limbNode = Below(manager, s.limb, "LimbNode", Skeleton(manager, 2));
    s.limbNode->SetCullingMode(2);
    s.limbNode->SetVisibility(false);
    ZuMoxMarker* marker = manager->CreateMarker();
    marker->SetType(1);
    Below(manager, root, "Marker", marker);
    ZuMoxCamera* camera = manager->CreateCamera();
    s.camera = Below(manager, root, "Camera", camera);
    camera->SetPosition(ZugeTVector(0, 10, 100));
    camera->SetShowAudio(true);
    Below(manager, root, "Camera Two", manager->CreateCamera());
    ZuMoxLight* light = manager->CreateLight();
    light->SetLightType(ZuMoxLight::eSpot);
    Below(manager, root, "Lamp", light);
    Below(manager, root, "Optical", manager->CreateOpticalReference());
    if (ZuMoxCameraSwitcher* switcher = scene->GetCameraSwitcherNode()->GetCameraSwitcher()) {
        switcher->AddCameraName("Model::Camera");
        switcher->AddCameraName("Model::Camera Two");
        switcher->SetDefaultCameraIndex(2);
    }

    scene->AddGenericNode(manager->CreateGenericNode("Extra"));

    ZuMoxSceneInfo* info = manager->CreateSceneInfo();
    info->mTitle = "Small";
    info->mAuthor = "Tests";
    info->mComment = "one of each";
    ZuMoxThumbnail* thumbnail = manager->CreateThumbnail();
    thumbnail->SetSize(64);
    for (int i = 0; i < thumbnail->GetSizeInBytes(); ++i)
        thumbnail->GetThumbnailImage()[i] = static_cast<unsigned char>(i * 7);
    info->SetThumbnail(thumbnail);
    scene->SetSceneInfo(info);

    ZugeMatrix identity;
    ZugeMatrix moved(ZugeTVector(1, 2, 3), ZugeTVector(0, 90, 0), ZugeTVector(1, 1, 1));
    ZuMoxPose* rest = manager->CreatePose("Rest", 0);
    rest->Add(s.hips->GetName(), identity);
    rest->Add(s.limb->GetName(), moved, true);
    scene->AddPose(rest);
    ZuMoxPose* bind = manager->CreatePose("Bind", 1);
    bind->Add(s.limb->GetName(), moved);
    scene->AddPose(bind);

    auto* parent = static_cast<ZuMoxConstraintParent*>(manager->CreateConstraint("Follow", 4));
    scene->AddConstraint(parent);
    parent->SetConstrainedObject(s.camera);
    parent->AddConstraintSource(s.limb, 100.0);
    parent->SetRotationOffset(s.limb, ZugeTVector(5, 6, 7));
    parent->SetTranslationOffset(s.limb, ZugeTVector(-1, -2, -3));

    s.character = scene->GetCharacter(scene->CreateCharacter("Hero"));
    ZuMoxNode* bones[] = {s.hips, s.limb, s.limbNode};
    const int ids[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        ZuMoxCharacterLinkRecord record;
        record.node = bones[i];
        record.name = bones[i]->GetName();
        record.translationOffset = ZugeTVector(i, 0.5, 0);
        record.rotationOrder = i;
        if (i == 1) {
            record.hasRotationSpace = true;
            record.preRotation = ZugeTVector(1, 2, 3);
            record.postRotation = ZugeTVector(-4, 5, -6);
            record.axisLength = 12.5;
            record.rotationLimits.SetMinActive(true, false, true);
            record.rotationLimits.SetMaxActive(false, true, false);
            record.rotationLimits.SetMin(ZugeTVector(-10, -20, -30));
            record.rotationLimits.SetMax(ZugeTVector(10, 20, 30));
        }
        s.character->SetLinkRecord(ids[i], record, true);
    }
    scene->CreateControlSetPlug("Rig");
    return s;
}

// A take of the name keying the hips' x translation at 1 s and 2.5 s, made
// the scene's current take.
inline void AddKeyedTake(SmallScene& s, const char* name)
{
    s.scene->AddTakeToAll(name);
    s.scene->MakeTakeCurrent(name);
    for (double seconds : {1.0, 2.5}) {
        ZuTime time;
        time.SetFromSeconds(seconds);
        ZuFCurveInsertCubicAutoKey(*s.hips->GetCurrentTakeNode()->GetTransformTX(), time, float(seconds * 2));
    }
}

// What the importer tells of a file before reading it: the current take,
// the template and password flags, the six counts and the takes.
inline std::string DescribeReadOptions(ZuMoxSdkManager* reading, const std::string& path)
{
    ZuMoxImporter* importer = reading->CreateImporter();
    if (!importer->Initialize(path.c_str()))
        return "(not opened)";
    Options options(static_cast<ZuStreamOptionsMox*>(importer->GetImportOptions(false)));
    if (!options)
        return "(no options)";
    std::ostringstream out;
    out << "current " << options->mCurrentTakeName.Buffer() << " template " << options->mTemplate << " password "
        << options->mPasswordProtection << "\n";
    for (int i = 0; i < eMoxCountCount; ++i)
        out << "count " << i << " " << options->GetContentCount(i) << "\n";
    for (int i = 0; i < options->mTakeInfo.GetCount(); ++i) {
        ZuMoxTakeInfo* take = options->mTakeInfo[i];
        out << "take " << take->mName.Buffer() << " \"" << take->mDescription.Buffer() << "\" "
            << take->mLocalTimeSpan.GetStart().Get() << " " << take->mLocalTimeSpan.GetStop().Get() << " "
            << take->mReferenceTimeSpan.GetStart().Get() << " " << take->mReferenceTimeSpan.GetStop().Get();
        if (ZuMoxThumbnail* thumbnail = take->GetTakeThumbnail())
            out << " thumbnail " << thumbnail->GetSize();
        out << "\n";
    }
    return out.str();
}

// "Start" at 0 s and "End", looping, at 2 s; "End" current.
inline void AddMarkers(ZuMoxGlobalTimeSettings* time)
{
    for (int i = 0; i < 2; ++i) {
        ZuMoxTimeMarker marker;
        marker.mName = i ? "End" : "Start";
        marker.mTime.SetFromSeconds(i * 2.0);
        marker.mLoop = i == 1;
        time->AddTimeMarker(marker);
    }
    time->SetCurrentTimeMarker(1);
}

// Lines of an ascii file without those holding the creation time.
inline std::string WithoutCreationTime(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    bool inStamp = false;
    while (std::getline(in, line)) {
        if (line.find("CreationTimeStamp") != std::string::npos)
            inStamp = true;
        bool skip = inStamp || line.find("CreationTime") != std::string::npos ||
                    line.find("FileId") != std::string::npos;
        if (inStamp && line.find('}') != std::string::npos)
            inStamp = false;
        if (!skip)
            out += line + "\n";
    }
    return out;
}

class Mox6Test : public ::testing::Test
{
protected:
    Mox6Test() : manager(ZuMoxSdkManager::Create()) { ZuRegisterMoxWriters(); }
    ~Mox6Test() override { delete manager; }

    // Writes through a writer of its own file; the writer's result, with
    // its code and status text kept.
    template <class Writer = ZuMoxWriterMox6>
    bool WriteFile(ZuMoxSceneContainer* scene, ZuStreamOptions* options, int mode, const std::string& name)
    {
        Writer writer(manager, nullptr);
        writer.SetFileMode(mode);
        if (!writer.FileCreate(dir.Path(name).c_str())) {
            lastCode = writer.GetLastErrorCode();
            return false;
        }
        bool ok = writer.Write(scene, options);
        lastCode = writer.GetLastErrorCode();
        lastText = writer.GetLastErrorText();
        writer.GetStatusText(lastStatus);
        return ok;
    }

    // One write into "limited.mox" on a disk that holds the limit's bytes:
    // it fails with error 3 naming the full disk (5 when not even the file
    // could be made), or succeeds with the whole file within the limit.
    template <class Writer = ZuMoxWriterMox6>
    void WriteOnFullDisk(ZuMoxSceneContainer* scene, ZuStreamOptions* options, int mode, long limit)
    {
        SCOPED_TRACE(limit);
        const ZuString rootName(scene->GetRootNode()->GetName());
        const ZuString currentTake(scene->GetCurrentTakeName());
        bool created = false, written = false;
        int code = -1;
        ZuString status;
        {
            FileSizeLimit full(static_cast<rlim_t>(limit));
            Writer writer(manager, nullptr);
            writer.SetFileMode(mode);
            created = writer.FileCreate(dir.Path("limited.mox").c_str());
            if (created)
                written = writer.Write(scene, options);
            code = writer.GetLastErrorCode();
            writer.GetStatusText(status);
            if (!created)
                status = writer.GetLastErrorText();
        }
        // Whatever the write got to, the scene has its root's own name and
        // its current take back.
        EXPECT_STREQ(scene->GetRootNode()->GetName(), rootName);
        EXPECT_STREQ(scene->GetCurrentTakeName(), currentTake);
        // The creation time's text can differ in length from one write to
        // the next: success is sound only when the whole file fit.
        if (created && written) {
            EXPECT_LE(static_cast<long>(dir.ReadBytes("limited.mox").size()), limit);
            return;
        }
        EXPECT_EQ(code, 3);
        if (created) {
            EXPECT_NE(std::string(status.Buffer()).find("No space left on device"), std::string::npos) << status.Buffer();
        }
    }

    // A scene read from the file by the importer into a manager of its own
    // (kept until the test ends), or null with the importer's code.
    ZuMoxSceneContainer* ReadFile(const std::string& name, const char* password = "")
    {
        readers.emplace_back(ZuMoxSdkManager::Create());
        ZuMoxSdkManager* reading = readers.back().get();
        ZuMoxSceneContainer* scene = reading->CreateSceneContainer();
        ZuMoxImporter* importer = reading->CreateImporter();
        if (!importer->Initialize(dir.Path(name).c_str())) {
            readCode = importer->GetLastErrorCode();
            return nullptr;
        }
        Options options(static_cast<ZuStreamOptionsMox*>(importer->GetImportOptions(false)));
        if (!options)
            return nullptr;
        options->mPassword = password;
        bool ok = importer->ImportScene(scene, options.get());
        readCode = importer->GetLastErrorCode();
        return ok ? scene : nullptr;
    }

    ScratchDir dir;
    ZuMoxSdkManager* manager;
    std::vector<std::unique_ptr<ZuMoxSdkManager>> readers;
    int lastCode = -1;
    std::string lastText;
    ZuString lastStatus;
    int readCode = -1;
};

}  // namespace mox6test
