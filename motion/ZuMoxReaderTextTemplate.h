#pragma once

#include "base/ZuString.h"
#include "io/ZuMoxReader.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionOptions.h"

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
