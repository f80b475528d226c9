#pragma once
// BVH fixtures and a scene to read them into.
#include "ScratchDir.h"
#include "curves/ZuFCurveSettings.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace bvhtest {

using namespace moxsdk_2005_08_beta1;

inline std::string FixtureBytes(const std::string& name)
{
    std::ifstream in(std::string(SB_MOTION_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The filters the program starts with, put back afterwards.
class FilterSettings
{
public:
    FilterSettings(int rotationMode, bool reducer) : m_mode(GetRotationFilterMode()), m_reducer(GetApplyConstantKeyReducer())
    {
        SetRotationFilterMode(rotationMode);
        SetApplyConstantKeyReducer(reducer);
    }
    ~FilterSettings()
    {
        SetRotationFilterMode(m_mode);
        SetApplyConstantKeyReducer(m_reducer);
    }
    FilterSettings(const FilterSettings&) = delete;
    FilterSettings& operator=(const FilterSettings&) = delete;

private:
    int m_mode;
    bool m_reducer;
};

class SceneTest : public testing::Test
{
protected:
    SceneTest() : manager(ZuMoxSdkManager::Create()), scene(manager->CreateSceneContainer())
    {
        ZuRegisterMotionKinds();
    }
    ~SceneTest() override { delete manager; }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        dir.WriteBytes(name, bytes);
        return dir.Path(name);
    }

    ZuMoxNode* Find(const char* name) { return scene->GetRootNode()->FindChild(name, true); }

    ScratchDir dir;
    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
};

}  // namespace bvhtest
