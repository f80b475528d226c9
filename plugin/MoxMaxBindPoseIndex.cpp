/*
 * Walks the scenes of a manager in order and maps each node name found in a bind pose to a pose
 * and an entry index, so that later lookups need no search. Since emplace ignores a name already
 * in the map, the first pose that holds it wins.
 */
#include "plugin/MoxMaxBindPoseIndex.h"

#include "scene/ZuMoxPose.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

namespace moxsdk_2005_08_beta1 {

MoxMaxBindPoseIndex::MoxMaxBindPoseIndex(ZuMoxSdkManager* manager)
{
    for (int s = 0; manager && s < manager->GetSceneContainerCount(); ++s) {
        ZuMoxSceneContainer* scene = manager->GetSceneContainer(s);
        for (int p = 0; scene && p < scene->GetPoseCount(); ++p) {
            ZuMoxPose* pose = scene->GetPose(p);
            if (!pose || !pose->IsBindPose())
                continue;
            for (int e = 0; e < pose->GetCount(); ++e) {
                const char* name = pose->GetNodeName(e).Buffer();
                // The pose's own lookup answers its entry of the name.
                m_first.emplace(name, Entry{pose, pose->Find(name)});
            }
        }
    }
}

bool MoxMaxBindPoseIndex::Find(const char* name, const ZuMoxPose*& pose, int& index) const
{
    // A null name is turned away before the map would build a string from it. On failure pose and
    // index keep their values.
    auto found = name ? m_first.find(name) : m_first.end();
    if (found == m_first.end())
        return false;
    pose = found->second.pose;
    index = found->second.index;
    return true;
}

}  // namespace moxsdk_2005_08_beta1
