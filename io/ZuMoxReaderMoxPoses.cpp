// Bind, rest and character poses. A character pose holds a small scene of
// its own, read by a second importer over the same open file.
#include <cstring>

#include "base/ZugeMatrix.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxImporter.h"
#include "io/ZuMoxReaderMox.h"
#include "io/ZuStreamOptionsMox.h"
#include "rigging/ZuMoxCharacterPose.h"
#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The options a pose scene is read without: it holds a character and its pose only.
const int kPoseSceneOff[] = {eMoxOptionGeometry,        eMoxOptionMaterials, eMoxOptionTextures,
                             eMoxOptionShapes,          eMoxOptionGobos,     eMoxOptionVersion5Pivots,
                             eMoxOptionAnimation,       eMoxOptionGlobalSettings};

}  // namespace

bool ZuMoxReaderMox::ReadPoseList(ZuMoxSceneContainer* scene, bool characterPoses)
{
    bool none = true;
    // Each field is consumed once: the turns are the fields present.
    while (m_file->FindField("Pose")) {
        ZuString name(m_file->ReadValueString());
        if (EnterBlock()) {
            ZuString type(m_file->ReadFieldString("Type", ""));
            if (type == "CharacterPose") {
                if (characterPoses && m_file->FindField("PoseScene")) {
                    if (EnterBlock()) {
                        int index = scene->CreateCharacterPose(name);
                        if (index >= 0 && !ImportPoseScene(scene->GetCharacterPose(index)))
                            scene->DestroyCharacterPose(index);
                        m_file->LeaveFieldBlock();
                    }
                    m_file->EndReadField();
                }
            } else if (type == "BindPose" || type == "RestPose") {
                bool bind = type == "BindPose";
                if (ZuMoxPose* pose = m_manager ? m_manager->CreatePose(name, bind ? 1 : 0) : nullptr) {
                    ReadPoseNodes(pose, bind);
                    scene->AddPose(pose);
                }
                none = false;
            }
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    return none;
}

bool ZuMoxReaderMox::ReadPoses(ZuMoxSceneContainer* scene)
{
    return scene && ReadPoseList(scene, true);
}

void ZuMoxReaderMox::ReadBindPoses(ZuMoxSceneContainer* scene)
{
    if (scene)
        ReadPoseList(scene, false);
}

bool ZuMoxReaderMox::ReadPoseNodes(ZuMoxPose* pose, bool bindPose)
{
    int count = m_file->ReadFieldInt("NbPoseNodes", 0);
    // The turns end with the "PoseNode" fields, whatever the count says.
    for (int i = 0; i < count && m_file->FindField("PoseNode"); ++i) {
        if (EnterBlock()) {
            ZuString name(m_file->ReadFieldString("Node", ""));
            if (!std::strstr(name, "Model::"))
                name = ZuString("Model::") + name;
            ZugeMatrix matrix;
            ZugeMatrix identity;
            m_file->ReadFieldDoubleArray("Matrix", static_cast<double*>(matrix), static_cast<const double*>(identity),
                                         16);
            bool local = m_file->ReadFieldInt("Local", 0) != 0 && !bindPose;
            if (pose)
                pose->Add(name, matrix, local);
            m_file->LeaveFieldBlock();
        }
        m_file->EndReadField();
    }
    return true;
}

bool ZuMoxReaderMox::ImportPoseScene(ZuMoxCharacterPose* pose)
{
    ZuMoxSceneContainer* scene = pose ? pose->GetScene() : nullptr;
    if (!scene || !m_file || !m_manager)
        return false;
    // Each level is an importer and a reader of its own: the depth is capped.
    if (m_file->GetNestedReadCount() + 1 >= kMaxPoseSceneDepth) {
        RecordDamage(ZuString("the character pose ") + pose->GetName() + " (nested too deep)");
        return false;
    }
    ZuMoxImporter* importer = m_manager->CreateImporter();
    if (!importer)
        return false;
    m_file->RaiseNestedReads();
    bool ok = false;
    if (ZuStreamOptions* options = importer->GetImportOptions(m_file)) {
        if (options->IsA(ZuStreamOptionsMox::ClassId())) {
            auto* mox = static_cast<ZuStreamOptionsMox*>(options);
            for (int option : kPoseSceneOff)
                mox->SetOption(option, false);
        }
        ok = importer->ImportScene(scene, options, m_file);
        // What the nested read dropped, or could not read, this read drops.
        if (!ok)
            RecordDamage(ZuString("the character pose ") + pose->GetName() + " (its scene does not read)");
        else if (importer->GetLastErrorCode() >= 0)
            RecordDamage(ZuString("part of the scene of the character pose ") + pose->GetName());
        options->Destroy();
    }
    m_file->LowerNestedReads();
    m_manager->DestroyImporter(importer);
    return ok;
}

}  // namespace moxsdk_2005_08_beta1
