#pragma once

#include "base/ZuString.h"
#include "io/ZuMoxReader.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionOptions.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxTakeInfo.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

// The file life of a reader over one text file class: open with mode "r",
// closed by the reader's destructor at the latest.
template <class File>
class ZuMoxReaderTextTemplate : public ZuMoxReader
{
public:
    explicit ZuMoxReaderTextTemplate(ZuMoxSdkManager* manager) : ZuMoxReader(manager), m_file(nullptr) {}
    ~ZuMoxReaderTextTemplate() override { delete m_file; }

    bool FileOpen(const char* name) override
    {
        if (m_file)
            FileClose();
        m_file = new (std::nothrow) File(false);
        if (!m_file || !m_file->Open(name, "r")) {
            FileClose();
            m_error.SetCode(eFileNotOpened);
            return false;
        }
        m_path = name;
        return true;
    }

    bool FileClose() override
    {
        if (!m_file) {
            m_error.SetCode(eFileNotOpened);
            return false;
        }
        delete m_file;
        m_file = nullptr;
        m_path.Empty();
        return true;
    }

    bool IsFileOpen() override { return m_file != nullptr; }

protected:
    // The motion options and the scene root of a read: null without a file
    // (error 3), without motion options or a scene (error 6).
    ZuStreamOptionsMotion* BeginRead(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions, ZuMoxNode*& sceneRoot)
    {
        if (!m_file) {
            m_error.SetCode(eFileNotOpened);
            return nullptr;
        }
        ZuStreamOptionsMotion* options = AsMotionOptions(streamOptions);
        sceneRoot = scene ? scene->GetRootNode() : nullptr;
        if (!options || !sceneRoot) {
            m_error.SetCode(eStreamOptionsNotSet);
            return nullptr;
        }
        return options;
    }

    // New options the file's header fills through read (file, options):
    // null without a file (error 3) or memory, or when the header does not
    // read (error 0).
    template <class ReadHeader>
    ZuStreamOptionsMotion* NewHeaderOptions(ReadHeader read)
    {
        if (!m_file) {
            m_error.SetCode(eFileNotOpened);
            return nullptr;
        }
        ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
        if (!options || !read(*m_file, options)) {
            m_error.SetCode(eFileCorrupted);
            if (options)
                options->Destroy();
            return nullptr;
        }
        return options;
    }

    // The take read, from start to stop, made the scene's current one.
    static void SetReadTake(ZuMoxSceneContainer* scene, const ZuString& take, ZuTime start, ZuTime stop)
    {
        ZuMoxTakeInfo info;
        info.mName = take;
        info.mLocalTimeSpan.Set(start, stop);
        info.mReferenceTimeSpan.Set(start, stop);
        scene->SetTakeInfo(info);
        scene->MakeTakeCurrent(take.Buffer());
    }

    static ZuStreamOptionsMotion* AsMotionOptions(ZuStreamOptions* options) { return ZuAsMotionOptions(options); }
    // New options of a skeleton or motion read: a reference node, no dummy
    // bones, no limits. Null without a file (error 3) or memory.
    ZuStreamOptionsMotion* NewAcclaimOptions()
    {
        if (!m_file) {
            m_error.SetCode(eFileNotOpened);
            return nullptr;
        }
        ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
        if (options) {
            options->SetOption(kCreateReferenceNode, 1);
            options->SetOption(kImportDummyNodes, 0);
            options->SetOption(kImportLimits, 0);
        }
        return options;
    }

    static constexpr int kCreateReferenceNode = 8;
    static constexpr int kImportDummyNodes = 9;
    static constexpr int kImportLimits = 10;

    File* m_file;
    ZuString m_path;
};

}  // namespace moxsdk_2005_08_beta1
