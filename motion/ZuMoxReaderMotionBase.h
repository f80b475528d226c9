#pragma once

#include "base/ZuString.h"
#include "io/ZuMoxReader.h"
#include "motion/IMoxFileMotionBase.h"

namespace moxsdk_2005_08_beta1 {

class ZuStreamOptionsMotion;

// Reads any marker file behind IMoxFileMotionBase into optical marker nodes
// under one reference node, keyed with translation and occlusion in a take
// named after the file. A failed read leaves the scene and the manager's
// lists as they were.
class ZuMoxReaderMotionBase : public ZuMoxReader
{
public:
    explicit ZuMoxReaderMotionBase(ZuMoxSdkManager* manager);
    ~ZuMoxReaderMotionBase() override;

    bool FileOpen(const char* name) override;
    bool FileClose() override;
    bool IsFileOpen() override { return m_file != nullptr; }
    ZuStreamOptions* GetReadOptions(bool parseFile) override;
    bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    const ZuString& GetDescription() const { return m_description; }
    const ZuString& GetNamePrefix() const { return m_namePrefix; }

protected:
    // The format's file object opened for reading, or null.
    virtual IMoxFileMotionBase* OpenMotionFile(const char* path) = 0;
    virtual void SetDefaultOptions(ZuStreamOptionsMotion* options) = 0;

    IMoxFileMotionBase* m_file;
    ZuString m_filePath;
    ZuString m_description;
    ZuString m_namePrefix;

private:
    struct ReadState;
    bool ReadFrames(ReadState& state, ZuStreamOptionsMotion& options);
    bool BuildNodes(ReadState& state, ZuStreamOptionsMotion& options);
    bool LoadFramesIntoNodes(ReadState& state, ZuStreamOptionsMotion& options);
};

// The names made unique as a fresh name hash table of 256 buckets makes them
// when they are entered in order; each renaming adds "old  -->  new\n" to
// report. False when memory ran out.
bool ZuMotionRenameDuplicates(ZuMotionNames& names, ZuString& report);

}  // namespace moxsdk_2005_08_beta1
