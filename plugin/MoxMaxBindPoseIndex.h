#pragma once

#include <string>
#include <unordered_map>

namespace moxsdk_2005_08_beta1 {

class ZuMoxPose;
class ZuMoxSdkManager;

// Of the bind poses of a manager's scenes, the first pose and entry that
// hold each node name: what ZuMoxPose::GetBindPoseContaining reports first
// (scenes in order, then their poses), found in one step. Built once per
// pass; the poses must not change while it is used.
class MoxMaxBindPoseIndex
{
public:
    explicit MoxMaxBindPoseIndex(ZuMoxSdkManager* manager);

    // False when no bind pose holds the name.
    bool Find(const char* name, const ZuMoxPose*& pose, int& index) const;

private:
    struct Entry
    {
        const ZuMoxPose* pose;
        int index;
    };
    std::unordered_map<std::string, Entry> m_first;
};

}  // namespace moxsdk_2005_08_beta1
