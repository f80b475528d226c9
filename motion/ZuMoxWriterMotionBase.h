#pragma once

#include "base/ZuString.h"
#include "io/ZuMoxWriter.h"
#include "motion/IMoxFileMotionBase.h"

namespace moxsdk_2005_08_beta1 {

class ZuStreamOptionsMotion;

// Writes the marked nodes of a scene through IMoxFileMotionBase: one sample
// per node and frame from its global position, relative to the start node.
// A write ends by closing the file's stream, so that a full disk fails it.
class ZuMoxWriterMotionBase : public ZuMoxWriter
{
public:
    explicit ZuMoxWriterMotionBase(ZuMoxSdkManager* manager);
    ~ZuMoxWriterMotionBase() override;

    bool FileCreate(const char* fileName) override;
    bool FileClose() override;
    bool IsFileOpen() override { return m_file != nullptr; }
    ZuStreamOptions* GetWriteOptions() override;
    bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) override;

    const ZuString& GetDescription() const { return m_description; }

protected:
    // The format's file object opened for writing, or null.
    virtual IMoxFileMotionBase* CreateMotionFile(const char* path) = 0;
    virtual void SetDefaultOptions(ZuStreamOptionsMotion* options) = 0;
    // After the header: false ends the write, with the error set here.
    virtual bool AcceptHeader() { return true; }
    // After the last frame, before the stream is closed.
    virtual void FinishWrite() {}

    IMoxFileMotionBase* m_file;
    ZuString m_description;
    ZuString m_path;
};

}  // namespace moxsdk_2005_08_beta1
