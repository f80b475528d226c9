#pragma once
// HTR files read in a sandbox whose settings decide the rotation-offset
// pass, and the forward kinematics of a file's columns written out.
#include "BvhFixture.h"
#include "RowMatrix.h"
#include "SandboxEnvironment.h"
#include "base/ZuSettingsFile.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMoxReaderMotionAnalysisHtr.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace htrtest {

using namespace moxsdk_2005_08_beta1;
using namespace rowmatrix;

inline std::string Arm()
{
    return bvhtest::FixtureBytes("arm.htr");
}

// The text with the first from replaced.
inline std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class HtrTest : public bvhtest::SceneTest
{
protected:
    HtrTest() { std::filesystem::create_directories(sandbox.ConfigFolder() + "/scenebridge"); }

    // The settings key, or none.
    void SetPass(const char* value)
    {
        ZuSettingsFile settings("@Application.txt", false);
        if (value)
            EXPECT_TRUE(settings.SetValue("MotionImportHTR", "MinimizeRotationOffset", value, ""));
        else
            std::filesystem::remove(settings.GetFilePath().Buffer());
    }

    // Read as the importer does: its options, then the read; into the
    // scene given or the fixture's.
    bool Read(const std::string& path, int referenceNode = -1, ZuMoxSceneContainer* into = nullptr, int frames = -1)
    {
        ZuMoxReaderMotionAnalysisHtr reader(manager);
        code = -1;
        if (!reader.FileOpen(path.c_str()))
            return false;
        ZuStreamOptions* options = reader.GetReadOptions(true);
        if (!options) {
            code = reader.GetErrorCode();
            return false;
        }
        auto* motion = static_cast<ZuStreamOptionsMotion*>(options);
        if (referenceNode >= 0)
            motion->SetOption(8, referenceNode);
        if (frames >= 0)
            motion->SetFrameCount(frames);
        const bool read = reader.Read(into ? into : scene, options);
        code = reader.GetErrorCode();
        period = motion->GetFramePeriod();
        options->Destroy();
        return read;
    }

    SandboxEnvironment sandbox;
    ZuTime period;
};

// One line of a block: translation, then rotation, in file units.
struct Columns
{
    double t[3];
    double r[3];
};

// The file's turn of a frame line or base position: letters read right to
// left are applied first to last, "ZYX" turning about X first.
inline Mat FileTurn(const double* r, const char* order)
{
    Mat m = Identity();
    for (int i = 2; i >= 0; --i) {
        const int axis = order[i] - 'X';
        m = Times(m, AxisTurn(axis, r[axis]));
    }
    return m;
}

// World origins of segments from their parents (index, -1 for the root),
// base positions and a frame's columns: local = the frame's turn then the
// base turn at the frame's translation plus the base one, placed by the
// parent.
inline std::vector<std::array<double, 3>> ForwardKinematics(const std::vector<int>& parents,
                                                            const std::vector<Columns>& base,
                                                            const std::vector<Columns>& frame, const char* order,
                                                            double unit)
{
    std::vector<std::array<double, 3>> origins(parents.size());
    std::vector<Mat> turns(parents.size());
    for (size_t s = 0; s < parents.size(); ++s) {
        const Mat local = Times(FileTurn(frame[s].r, order), FileTurn(base[s].r, order));
        double t[3];
        for (int c = 0; c < 3; ++c)
            t[c] = (frame[s].t[c] + base[s].t[c]) * unit;
        if (parents[s] < 0) {
            turns[s] = local;
            for (int c = 0; c < 3; ++c)
                origins[s][size_t(c)] = t[c];
            continue;
        }
        const size_t p = size_t(parents[s]);
        turns[s] = Times(local, turns[p]);
        for (int c = 0; c < 3; ++c) {
            double v = origins[p][size_t(c)];
            for (int k = 0; k < 3; ++k)
                v += t[k] * turns[p][size_t(k)][size_t(c)];
            origins[s][size_t(c)] = v;
        }
    }
    return origins;
}

}  // namespace htrtest
