// Motion imports against a bare parse of the same bytes, in the same run,
// with the file in the page cache (warm), with the filters the program
// starts with.
//
// - bvh_20000: a 30-joint skeleton, a six-channel root and 29 three-channel
//   joints, values of six significant digits, 20,000 frames (about 16 MB).
//   /baseline: every number of the bytes in memory converted with
//   std::from_chars, the blanks and line ends between them skipped; /ours:
//   the reader's options call and read into a fresh scene.
// - htr_20000: 30 segments in a chain, 20,000 frame lines a block of seven
//   values of six significant digits, read with the rotation-offset pass
//   (the settings file of a private configuration folder is absent).
// - amc_20000: a 30-bone ASF skeleton read, then the motion's header and
//   the read of its 20,000 frames on the options that hold the skeleton;
//   the baseline parses the AMC bytes.
// - bvh_scale, htr_scale, amc_scale: the same read of 20,000 and of 40,000
//   frames; the ratio shows the read stays linear (at most 2.2).
// - bvh_capture: a capture's shape, 31 joints (a six-channel root, 30
//   three-channel joints in legs, spine and arms, 7 End Sites), 994 frames at
//   120 Hz of smooth motion with noise of four decimals (about 0.7 MB): the
//   reducers keep most keys. Its /ours time is the one a capture of that size
//   takes.
// - BM_BvhShortFile: 2,000 frames with short values (about 0.7 MB).

#include "ScratchFolder.h"
#include "RatioReporter.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/AcclaimRead.h"
#include "motion/ZuMoxReaderBiovision.h"
#include "motion/ZuMoxReaderMotionAnalysisHtr.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

std::string Skeleton()
{
    std::string text = "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 6 Xposition Yposition Zposition Zrotation "
                       "Xrotation Yrotation\n";
    for (int j = 1; j < 30; ++j)
        text += " JOINT J" + std::to_string(j) + "\n {\n  OFFSET 0 " + std::to_string(j) +
                " 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n";
    text += "  End Site\n  {\n   OFFSET 0 1 0\n  }\n";
    for (int j = 1; j < 30; ++j)
        text += " }\n";
    return text + "}\n";
}

// The file of that many frames, written once per run.
const std::string& BvhFile(int frames, bool shortValues)
{
    static std::map<std::pair<int, bool>, std::string> paths;
    std::string& path = paths[{frames, shortValues}];
    if (!path.empty())
        return path;
    path = ScratchPath("motion_bench_" + std::to_string(frames) + (shortValues ? "s" : "") + ".bvh");
    std::ofstream out(path, std::ios::binary);
    out << Skeleton() << "MOTION\nFrames: " << frames << "\nFrame Time: 0.0083333\n";
    std::mt19937 random(1);
    std::uniform_real_distribution<double> angle(-179.0, 179.0);
    char number[32];
    for (int f = 0; f < frames; ++f) {
        std::string line;
        for (int v = 0; v < 6 + 29 * 3; ++v) {
            const double value = angle(random);
            int n = shortValues ? std::snprintf(number, sizeof number, "%.0f ", value)
                                : std::snprintf(number, sizeof number, "%.6g ", value);
            line.append(number, std::size_t(n));
        }
        line.back() = '\n';
        out << line;
    }
    return path;
}

// Six significant digits, as the files carry them.
void AppendValue(std::string& line, double value, const char* after)
{
    char number[32];
    const int n = std::snprintf(number, sizeof number, "%.6g%s", value, after);
    line.append(number, std::size_t(n));
}

std::string TempPath(const std::string& name)
{
    return ScratchPath(name);
}

// One joint of the capture skeleton: its parent (-1 for the root), its
// offset, and whether an End Site closes it.
struct CaptureJoint
{
    const char* name;
    int parent;
    double offset[3];
    bool endSite;
};

// Hips, two legs of five, a spine of six to the head, two arms of seven.
const CaptureJoint kCaptureJoints[] = {
    {"Hips", -1, {0, 0, 0}, false},           {"LeftHip", 0, {0, 0, 0}, false},
    {"LeftUpLeg", 1, {1.36, -1.79, 0.84}, false}, {"LeftLeg", 2, {2.45, -6.72, 0}, false},
    {"LeftFoot", 3, {2.56, -7.03, 0}, false},  {"LeftToe", 4, {0.15, -0.42, 2.13}, true},
    {"RightHip", 0, {0, 0, 0}, false},         {"RightUpLeg", 6, {-1.31, -1.79, 0.84}, false},
    {"RightLeg", 7, {-2.54, -6.98, 0}, false}, {"RightFoot", 8, {-2.57, -7.06, 0}, false},
    {"RightToe", 9, {-0.16, -0.44, 2.23}, true}, {"LowerBack", 0, {0, 0, 0}, false},
    {"Spine", 11, {0.03, 2.04, -0.02}, false}, {"Spine1", 12, {0.07, 2.07, -0.06}, false},
    {"Neck", 13, {0, 0, 0}, false},            {"Neck1", 14, {-0.05, 1.76, 0.03}, false},
    {"Head", 15, {0.01, 1.77, -0.06}, true},   {"LeftShoulder", 13, {0, 0, 0}, false},
    {"LeftArm", 17, {3.56, 1.2, -0.22}, false}, {"LeftForeArm", 18, {4.98, 0, 0}, false},
    {"LeftHand", 19, {3.48, 0, 0}, false},     {"LeftFingers", 20, {0.71, 0, 0}, false},
    {"LeftIndex", 21, {0.57, 0, 0}, true},     {"LeftThumb", 20, {0.52, 0, 0.52}, true},
    {"RightShoulder", 13, {0, 0, 0}, false},   {"RightArm", 24, {-3.27, 1.1, -0.3}, false},
    {"RightForeArm", 25, {-5.14, 0, 0}, false}, {"RightHand", 26, {-3.45, 0, 0}, false},
    {"RightFingers", 27, {-0.7, 0, 0}, false}, {"RightIndex", 28, {-0.56, 0, 0}, true},
    {"RightThumb", 27, {-0.51, 0, 0.51}, true},
};
constexpr int kCaptureJointCount = int(sizeof kCaptureJoints / sizeof kCaptureJoints[0]);

void AppendCaptureJoint(std::string& text, int joint, int depth)
{
    const CaptureJoint& j = kCaptureJoints[joint];
    const std::string indent(std::size_t(depth) * 2, ' ');
    char line[160];
    std::snprintf(line, sizeof line, "%s%s %s\n%s{\n%s  OFFSET %g %g %g\n", indent.c_str(),
                  j.parent < 0 ? "ROOT" : "JOINT", j.name, indent.c_str(), indent.c_str(), j.offset[0], j.offset[1],
                  j.offset[2]);
    text += line;
    text += indent + (j.parent < 0 ? "  CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n"
                                   : "  CHANNELS 3 Zrotation Yrotation Xrotation\n");
    for (int child = joint + 1; child < kCaptureJointCount; ++child) {
        if (kCaptureJoints[child].parent == joint)
            AppendCaptureJoint(text, child, depth + 1);
    }
    if (j.endSite)
        text += indent + "  End Site\n" + indent + "  {\n" + indent + "    OFFSET 0 1 0\n" + indent + "  }\n";
    text += indent + "}\n";
}

// Each channel a sum of two waves around a pose of its own, a gait's
// cycle a second, plus noise well above the reducer's precision.
const std::string& CaptureFile()
{
    static const std::string path = [] {
        std::string path = TempPath("motion_bench_capture.bvh");
        std::string text = "HIERARCHY\n";
        AppendCaptureJoint(text, 0, 0);
        text += "MOTION\nFrames: 994\nFrame Time: 0.00833333\n";
        std::mt19937 random(4);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        std::normal_distribution<double> noise(0.0, 0.05);
        struct Wave
        {
            double pose, amplitude, frequency, phase, second;
        };
        std::vector<Wave> waves;
        for (int c = 0; c < 6 + (kCaptureJointCount - 1) * 3; ++c)
            waves.push_back({uniform(random) * 16.0 - 8.0, 1.0 + uniform(random) * 9.0,
                             1.0 + std::floor(uniform(random) * 2.0), uniform(random) * 6.283, uniform(random) * 3.0});
        for (int f = 0; f < 994; ++f) {
            const double t = f / 120.0;
            std::string line;
            for (std::size_t c = 0; c < waves.size(); ++c) {
                const Wave& w = waves[c];
                double value = w.pose + w.amplitude * std::sin(6.283 * w.frequency * t + w.phase) +
                               w.second * std::sin(6.283 * 3.0 * w.frequency * t) + noise(random);
                if (c == 0)
                    value += 30.0 * t;
                else if (c == 1)
                    value += 17.0;
                char number[32];
                const int n = std::snprintf(number, sizeof number, c + 1 < waves.size() ? "%.4f " : "%.4f\n", value);
                line.append(number, std::size_t(n));
            }
            text += line;
        }
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }();
    return path;
}


const std::string& HtrFile(int frames)
{
    static std::map<int, std::string> paths;
    std::string& path = paths[frames];
    if (!path.empty())
        return path;
    path = TempPath("motion_bench_" + std::to_string(frames) + ".htr");
    std::ofstream out(path, std::ios::binary);
    out << "[Header]\nFileType htr\nDataType HTRS\nFileVersion 1\nNumSegments 30\nNumFrames " << frames
        << "\nDataFrameRate 120\nEulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\n"
           "GlobalAxisofGravity Y\nBoneLengthAxis Y\nScaleFactor 1.0\n[SegmentNames&Hierarchy]\n";
    for (int s = 0; s < 30; ++s)
        if (s)
            out << "S" << s << "\tS" << s - 1 << "\n";
        else
            out << "S0\tGLOBAL\n";
    out << "[BasePosition]\n";
    for (int s = 0; s < 30; ++s)
        out << "S" << s << "\t0\t100\t0\t5\t-5\t10\t100\n";
    std::mt19937 random(2);
    std::uniform_real_distribution<double> angle(-179.0, 179.0);
    for (int s = 0; s < 30; ++s) {
        out << "[S" << s << "]\n";
        for (int f = 0; f < frames; ++f) {
            std::string line = std::to_string(f + 1) + "\t";
            for (int v = 0; v < 6; ++v)
                AppendValue(line, angle(random), "\t");
            line += "1.0\n";
            out << line;
        }
    }
    out << "[EndOfFile]\n";
    return path;
}

// The skeleton, and the motion of that many frames beside it.
const std::string& AsfFile()
{
    static const std::string path = [] {
        std::string path = TempPath("motion_bench.asf");
        std::ofstream out(path, std::ios::binary);
        out << ":version 1.10\n:name bench\n:units\n  mass 1.0\n  length 1.0\n  angle deg\n:root\n"
               "   order TX TY TZ RX RY RZ\n   axis XYZ\n   position 0 0 0\n   orientation 0 0 0\n:bonedata\n";
        for (int b = 1; b < 30; ++b)
            out << "  begin\n     id " << b << "\n     name B" << b
                << "\n     direction 0 1 0\n     length 10\n     axis 0 0 0 XYZ\n     dof rx ry rz\n  end\n";
        out << ":hierarchy\n  begin\n    root B1\n";
        for (int b = 1; b < 29; ++b)
            out << "    B" << b << " B" << b + 1 << "\n";
        out << "  end\n";
        return path;
    }();
    return path;
}

const std::string& AmcFile(int frames)
{
    static std::map<int, std::string> paths;
    std::string& path = paths[frames];
    if (!path.empty())
        return path;
    path = TempPath("motion_bench_" + std::to_string(frames) + ".amc");
    std::ofstream out(path, std::ios::binary);
    out << ":FULLY-SPECIFIED\n:DEGREES\n";
    std::mt19937 random(3);
    std::uniform_real_distribution<double> angle(-179.0, 179.0);
    for (int f = 0; f < frames; ++f) {
        std::string block = std::to_string(f + 1) + "\nroot ";
        for (int v = 0; v < 6; ++v)
            AppendValue(block, angle(random), v < 5 ? " " : "\n");
        for (int b = 1; b < 30; ++b) {
            block += 'B';
            block += std::to_string(b);
            block += ' ';
            for (int v = 0; v < 3; ++v)
                AppendValue(block, angle(random), v < 2 ? " " : "\n");
        }
        out << block;
    }
    return path;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

template <class Reader>
bool Import(const std::string& path)
{
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    bool read = false;
    {
        Reader reader(manager);
        if (reader.FileOpen(path.c_str())) {
            if (ZuStreamOptions* options = reader.GetReadOptions(true)) {
                read = reader.Read(scene, options);
                options->Destroy();
            }
        }
    }
    delete manager;
    return read;
}

// The skeleton read, then the motion on the options holding it, as the
// plug-in reads them.
bool ImportAcclaim(const std::string& amc)
{
    ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    const bool read = acclaimtest::ReadAcclaimPair(manager, scene, AsfFile(), amc);
    delete manager;
    return read;
}

template <class Read>
void ReadPath(benchmark::State& state, const std::string& path, Read read)
{
    for (auto _ : state) {
        if (!read(path))
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
}

void ReadFrames(benchmark::State& state, int frames)
{
    ReadPath(state, BvhFile(frames, false), &Import<ZuMoxReaderBiovision>);
}

void ReadHtr(benchmark::State& state, int frames)
{
    ReadPath(state, HtrFile(frames), &Import<ZuMoxReaderMotionAnalysisHtr>);
}

void ReadAmc(benchmark::State& state, int frames)
{
    ReadPath(state, AmcFile(frames), &ImportAcclaim);
}

void ParseBytes(benchmark::State& state, const std::string& path)
{
    const std::string bytes = Bytes(path);
    for (auto _ : state) {
        double sum = 0;
        const char* p = bytes.data();
        const char* end = p + bytes.size();
        while (p < end) {
            // A failed conversion costs more than the test of a separator.
            if (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r') {
                ++p;
                continue;
            }
            double value = 0;
            std::from_chars_result r = std::from_chars(p, end, value);
            if (r.ec == std::errc()) {
                sum += value;
                p = r.ptr;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}

void BM_BvhShortFile(benchmark::State& state)
{
    const std::string& path = BvhFile(2000, true);
    for (auto _ : state) {
        if (!Import<ZuMoxReaderBiovision>(path))
            state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_BvhShortFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The HTR reader's pass follows settings of a folder of this run's own.
    const std::string config = TempPath("motion_import_bench_config");
    std::filesystem::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    RegisterRatioCase("bvh_capture", [](benchmark::State& s) { ParseBytes(s, CaptureFile()); },
                      [](benchmark::State& s) { ReadPath(s, CaptureFile(), &Import<ZuMoxReaderBiovision>); });
    RegisterRatioCase("bvh_20000", [](benchmark::State& s) { ParseBytes(s, BvhFile(20000, false)); },
                      [](benchmark::State& s) { ReadFrames(s, 20000); });
    RegisterRatioCase("htr_20000", [](benchmark::State& s) { ParseBytes(s, HtrFile(20000)); },
                      [](benchmark::State& s) { ReadHtr(s, 20000); });
    RegisterRatioCase("htr_scale", [](benchmark::State& s) { ReadHtr(s, 20000); },
                      [](benchmark::State& s) { ReadHtr(s, 40000); });
    RegisterRatioCase("amc_20000", [](benchmark::State& s) { ParseBytes(s, AmcFile(20000)); },
                      [](benchmark::State& s) { ReadAmc(s, 20000); });
    RegisterRatioCase("amc_scale", [](benchmark::State& s) { ReadAmc(s, 20000); },
                      [](benchmark::State& s) { ReadAmc(s, 40000); });
    RegisterRatioCase("bvh_scale", [](benchmark::State& s) { ReadFrames(s, 20000); },
                      [](benchmark::State& s) { ReadFrames(s, 40000); });
    return RunWithRatios(argc, argv);
}
