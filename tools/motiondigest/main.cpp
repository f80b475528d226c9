// Prints one digest per motion file and filter setting: every key record
// (time, value, flags, data) and default of each node's translation,
// rotation and scaling curves in every take, node names, local transforms
// and the local matrix at sampled times, after a read in rotation filter
// modes 0, 1 and 2 with the constant key reducer off and on. Two builds
// whose outputs compare equal read the files to the same bits.
//
//   motiondigest file.bvh file.htr skeleton.asf:motion.amc ...

#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveSettings.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/AcclaimRead.h"
#include "motion/ZuMoxReaderBiovision.h"
#include "motion/ZuMoxReaderMotionAnalysisHtr.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace moxsdk_2005_08_beta1;

// FNV-1a over 64 bits.
class Digest
{
public:
    // Each byte is XORed in before the multiplication, so the result depends on the order of the
    // bytes as well as their values. Every caller must therefore feed its data in a fixed order.
    void Add(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            m_value = (m_value ^ bytes[i]) * 0x100000001b3ull;
    }
    // Hashes the value as it lies in memory, so the width of T counts, and 0.0 and -0.0 give
    // different digests. T should be a plain scalar: padding or pointers would make the result
    // vary between runs.
    template <class T>
    void AddValue(T value)
    {
        Add(&value, sizeof value);
    }
    // The terminator is hashed too, which keeps neighbouring texts apart: "ab" then "c" differs
    // from "a" then "bc". Null counts as an empty text.
    void AddText(const char* text) { Add(text ? text : "", std::strlen(text ? text : "") + 1); }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325ull;
};

void AddVector(Digest& digest, const ZugeTVector& v)
{
    for (int i = 0; i < 4; ++i)
        digest.AddValue(v[i]);
}

void AddCurve(Digest& digest, ZuFCurve* curve)
{
    // A marker goes in even for a missing curve, so curves that exist only as RX or only as RY do
    // not hash alike.
    digest.AddValue(curve != nullptr);
    if (!curve)
        return;
    digest.AddValue(curve->GetValue());
    // The count precedes the keys, which marks where this curve's records stop and the next curve
    // begins.
    digest.AddValue(curve->KeyGetCount());
    for (int i = 0; i < curve->KeyGetCount(); ++i) {
        const ZuFCurveKey* key = curve->KeyGetPtr(i);
        digest.AddValue(key->GetTime().Get());
        digest.AddValue(key->GetValue());
        digest.AddValue(key->GetFlags());
        digest.Add(key->GetDataPtr(), 4 * sizeof(float));
    }
}

// Takes stop from the whole scene, not from this node, so all nodes are sampled at the same times.
void AddNode(Digest& digest, ZuMoxNode* node, ZuTime stop)
{
    digest.AddText(node->GetName());
    AddVector(digest, node->GetLocalTranslation());
    AddVector(digest, node->GetLocalRotation());
    AddVector(digest, node->GetLocalScaling());
    for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
        ZuMoxTakeNode* take = node->GetTakeNode(t);
        digest.AddText(node->GetTakeNodeName(t));
        for (ZuFCurve* curve : {take->GetTransformTX(), take->GetTransformTY(), take->GetTransformTZ(),
                                take->GetTransformRX(), take->GetTransformRY(), take->GetTransformRZ(),
                                take->GetTransformSX(), take->GetTransformSY(), take->GetTransformSZ()})
            AddCurve(digest, curve);
    }
    // Seventeen samples, a sixteenth of stop apart, beginning at time zero.
    for (int s = 0; s <= 16; ++s) {
        const ZugeAffineMatrix& m = node->EvaluateLocalTransform(ZuTime(stop.Get() / 16 * s));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                digest.AddValue(m.GetElement(r, c));
    }
}

// Every node under the root, parents before children, without recursion.
std::uint64_t SceneDigest(ZuMoxSceneContainer* scene)
{
    Digest digest;
    ZuTime stop;
    // A first walk finds the latest animation end of all nodes; it must finish before any node is
    // hashed, because AddNode samples up to that time.
    for (std::vector<ZuMoxNode*> nodes{scene->GetRootNode()}; !nodes.empty();) {
        ZuMoxNode* node = nodes.back();
        nodes.pop_back();
        ZuTime start, end;
        if (node->GetAnimationInterval(&start, &end) && end.Get() > stop.Get())
            stop = end;
        // Pushed last to first, so that the stack hands out child 0 first.
        for (int c = node->GetChildCount() - 1; c >= 0; --c)
            nodes.push_back(node->GetChild(c));
    }
    for (std::vector<ZuMoxNode*> nodes{scene->GetRootNode()}; !nodes.empty();) {
        ZuMoxNode* node = nodes.back();
        nodes.pop_back();
        AddNode(digest, node, stop);
        // The names alone would not show the tree's shape: A with children B and C gives counts 2,
        // 0, 0, while the chain A, B, C gives 1, 1, 0.
        digest.AddValue(node->GetChildCount());
        for (int c = node->GetChildCount() - 1; c >= 0; --c)
            nodes.push_back(node->GetChild(c));
    }
    return digest.Value();
}

// Returns false when the file does not open, no options are to be had or the read fails. The scene
// is the caller's in each case and may then hold only part of the data, or none.
template <class Reader>
bool ReadInto(ZuMoxSdkManager* manager, ZuMoxSceneContainer* scene, const std::string& path)
{
    Reader reader(manager);
    if (!reader.FileOpen(path.c_str()))
        return false;
    ZuStreamOptions* options = reader.GetReadOptions(true);
    if (!options)
        return false;
    const bool read = reader.Read(scene, options);
    // Destroyed whether or not the read succeeded, and only after the reader is done with them.
    options->Destroy();
    return read;
}

bool EndsWith(const std::string& text, const char* end)
{
    const std::size_t n = std::strlen(end);
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending. The comparison is case-sensitive.
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        for (int mode = 0; mode <= 2; ++mode) {
            for (int reducer = 0; reducer <= 1; ++reducer) {
                // Both settings are made anew before every read, and each read gets its own
                // manager and scene, so nothing carries over between the six combinations per
                // argument.
                SetRotationFilterMode(mode);
                SetApplyConstantKeyReducer(reducer != 0);
                ZuMoxSdkManager* manager = ZuMoxSdkManager::Create();
                ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
                bool read = false;
                // Tested before the extensions: an argument with a colon goes to the Acclaim
                // reader, split at the first colon into skeleton and motion.
                const std::size_t colon = arg.find(':');
                if (colon != std::string::npos)
                    read = acclaimtest::ReadAcclaimPair(manager, scene, arg.substr(0, colon), arg.substr(colon + 1));
                else if (EndsWith(arg, ".bvh"))
                    read = ReadInto<ZuMoxReaderBiovision>(manager, scene, arg);
                else if (EndsWith(arg, ".htr"))
                    read = ReadInto<ZuMoxReaderMotionAnalysisHtr>(manager, scene, arg);
                // A line is printed for a failed or unrecognised file as well, with read 0 and the
                // digest of whatever the scene holds. The exit code stays 0, so the read column is
                // the place to see failures.
                std::printf("%s mode %d reducer %d read %d digest %016llx\n", arg.c_str(), mode, reducer, int(read),
                            static_cast<unsigned long long>(SceneDigest(scene)));
                // Only after the digest, which still walks the scene this manager created.
                delete manager;
            }
        }
    }
    return 0;
}
