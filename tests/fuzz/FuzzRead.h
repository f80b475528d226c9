#pragma once
// The read of one input as the importer does it: the file opened, its read
// options taken (or made, for a reader that gives none) and set, and the
// file read into the scene. One manager and scene serve every input of the
// process, back to new after each read.
#include <functional>
#include <memory>
#include <string>

#include "ReusedScene.h"
#include "io/ZuMoxReader.h"
#include "io/ZuStreamOptions.h"

namespace fuzzread {

using moxsdk_2005_08_beta1::ZuMoxReader;
using moxsdk_2005_08_beta1::ZuMoxSdkManager;
using moxsdk_2005_08_beta1::ZuStreamOptions;

// The properties' values are compared every 16th input: a value a read
// left changed reaches at most the 15 inputs after it.
inline ReusedScene& Reused()
{
    static ReusedScene reused(16);
    return reused;
}

struct ReadSteps
{
    // Whether the options come from a scan of the file.
    bool parseFile = false;
    // The options of a reader that gives none; without it such a file is
    // not read.
    std::function<ZuStreamOptions*()> fallback;
    std::function<void(ZuStreamOptions&)> set;
};

// The reader is made over the process's manager and goes before the scene
// is made new.
inline void ReadOnce(const std::function<ZuMoxReader*(ZuMoxSdkManager*)>& make, const std::string& path,
                     const ReadSteps& steps)
{
    ReusedScene& reused = Reused();
    if (!reused.GetScene() || !make)
        return;
    if (std::unique_ptr<ZuMoxReader> reader{make(reused.GetManager())}; reader && reader->FileOpen(path.c_str())) {
        ZuStreamOptions* options = reader->GetReadOptions(steps.parseFile);
        if (!options && steps.fallback)
            options = steps.fallback();
        if (options) {
            if (steps.set)
                steps.set(*options);
            reader->Read(reused.GetScene(), options);
            options->Destroy();
        }
    }
    reused.Reset();
}

// A reader of one class over the manager.
template <class Reader>
ZuMoxReader* Make(ZuMoxSdkManager* manager)
{
    return new Reader(manager);
}

}  // namespace fuzzread
