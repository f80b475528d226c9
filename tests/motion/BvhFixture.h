/*
 * Loads motion test files, parses the walk text independently of the SDK, and reads BVH files into
 * a scene through the SDK's reader. Text from FixtureBytes can go to ParseWalk, giving expected
 * segments and frames to hold against what ReadBvh puts in a scene. SceneTest supplies the
 * manager, scene and scratch directory for such a read. The rotation filter mode and the key
 * reducer flag sit outside these objects, so FilterSettings changes them for one scope and
 * restores them on exit.
 */
#pragma once
// BVH fixtures and a scene to read them into.
#include "ScratchDir.h"
#include "curves/ZuFCurveSettings.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionKinds.h"
#include "motion/ZuMoxReaderBiovision.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bvhtest {

using namespace moxsdk_2005_08_beta1;

inline std::string FixtureBytes(const std::string& name)
{
    // Binary mode keeps line endings as stored. A file that can't be opened gives an empty string,
    // not an error.
    std::ifstream in(std::string(SB_MOTION_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The filters the program starts with, put back afterwards.
class FilterSettings
{
public:
    // The initializers save the current settings before the body overwrites them; the destructor
    // depends on that order.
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

// The walk fixture's segments with their frames, read without the reader.
struct Walk
{
    struct Segment
    {
        std::string name;
        int parent;
        std::vector<int> channels;
        double offset[3];
        bool endSite;
    };
    std::vector<Segment> segments;
    std::vector<std::vector<double>> frames;
};

// Works word by word and skips words it doesn't know, such as the frame count. The open stack
// holds the indices of segments whose braces are not yet closed.
inline Walk ParseWalk(const std::string& text)
{
    Walk walk;
    std::istringstream in(text);
    std::string word;
    std::vector<int> open;
    int last = -1;
    const char* names[] = {"Xposition", "Yposition", "Zposition", "Xrotation", "Yrotation", "Zrotation"};
    while (in >> word) {
        if (word == "ROOT" || word == "JOINT" || word == "End") {
            Walk::Segment s;
            in >> s.name;
            s.endSite = word == "End";
            // The word after End has just been read as the name; it is replaced by one built from
            // the enclosing segment, so Head gives Head_End.
            if (s.endSite)
                s.name = walk.segments[open.back()].name + "_End";
            // The innermost open segment is the parent, and -1 marks a root. With segment 0 open,
            // two sibling joints both get parent 0, because the first one's closing brace pops it.
            s.parent = open.empty() ? -1 : open.back();
            walk.segments.push_back(s);
            last = int(walk.segments.size()) - 1;
        } else if (word == "{") {
            open.push_back(last);
        } else if (word == "}") {
            open.pop_back();
        } else if (word == "OFFSET") {
            for (double& v : walk.segments[last].offset)
                in >> v;
        } else if (word == "CHANNELS") {
            int n;
            in >> n;
            for (int i = 0; i < n; ++i) {
                in >> word;
                // Stores the position in names, so Xposition is 0 and Zrotation is 5; a name not
                // listed gives 6.
                walk.segments[last].channels.push_back(int(std::find(names, names + 6, word) - names));
            }
        } else if (word == "Time:") {
            double t;
            in >> t;
            std::string line;
            // Consumes the rest of the frame time line, which would otherwise be taken as an empty
            // first frame.
            std::getline(in, line);
            while (std::getline(in, line)) {
                std::istringstream values(line);
                std::vector<double> frame;
                double v;
                while (values >> v)
                    frame.push_back(v);
                walk.frames.push_back(frame);
            }
        }
    }
    return walk;
}

// Opens and reads the file as the importer does: options twice, then the
// read. Option 8 is set unless referenceOption is -2.
inline bool ReadBvh(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, const std::string& path,
                    int referenceOption = -2, ZuStreamOptions::QueryCallback message = nullptr, int* code = nullptr,
                    ZuTime* period = nullptr, ZuMoxReaderBiovision* into = nullptr)
{
    // Used unless the caller passes a reader of its own, which stays available after the call.
    ZuMoxReaderBiovision own(manager);
    ZuMoxReaderBiovision& reader = into ? *into : own;
    if (!reader.FileOpen(path.c_str()))
        return false;
    ZuStreamOptions* first = reader.GetReadOptions(true);
    if (first)
        first->Destroy();
    auto* options = static_cast<ZuStreamOptionsMotion*>(reader.GetReadOptions(true));
    if (!options)
        options = ZuStreamOptionsMotion::Create();
    if (referenceOption != -2)
        options->SetOption(8, referenceOption);
    if (message)
        options->mMessage = message;
    const bool read = reader.Read(scene, options);
    // Reached only once the file has opened; a failed open leaves code and period untouched.
    if (code)
        *code = reader.GetErrorCode();
    // Must be taken before the options are destroyed below.
    if (period)
        *period = options->GetFramePeriod();
    options->Destroy();
    return read;
}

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
    // Declared before scene because the constructor's initializer for scene calls through it.
    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
    // The error code of the last read or write.
    int code = -1;
};

}  // namespace bvhtest
