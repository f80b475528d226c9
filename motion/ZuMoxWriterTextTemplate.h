#pragma once

#include "base/ZuString.h"
#include "io/ZuMoxWriter.h"
#include "io/ZuStreamOptionsMotion.h"
#include "motion/ZuMotionFrameTime.h"
#include "motion/ZuMotionOptions.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

// The file life of a writer over one text file class: created with mode
// "w", closed by the writer's destructor at the latest; and the steps the
// motion writers share.
template <class File>
class ZuMoxWriterTextTemplate : public ZuMoxWriter
{
public:
    explicit ZuMoxWriterTextTemplate(ZuMoxSdkManager* manager) : ZuMoxWriter(manager), m_file(nullptr) {}
    ~ZuMoxWriterTextTemplate() override { delete m_file; }

    bool FileCreate(const char* name) override
    {
        delete m_file;
        m_file = new (std::nothrow) File(false);
        m_path = name ? name : "";
        if (!m_file || !name || !m_file->OpenReplacing(name, "w")) {
            delete m_file;
            m_file = nullptr;
            // Built whole: a long path is never cut.
            ZuString text = "Cannot open file \"";
            text += name ? name : "";
            text += "\" for writing.";
            m_error.SetCodeAndText(eFileNotOpened, text.Buffer());
            return false;
        }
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
        return true;
    }

    bool IsFileOpen() override { return m_file != nullptr; }

protected:
    // The checks a write starts with: a file (error 1), the node written
    // from (error 2 with the text), motion options (error 4). Null after a
    // refusal.
    ZuMoxNode* BeginWrite(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions, const char* noRootText,
                          ZuStreamOptionsMotion*& options)
    {
        if (!m_file) {
            m_error.SetCode(eFileNotOpened);
            return nullptr;
        }
        ZuMoxNode* root = FindRootNode(scene);
        if (!root) {
            m_error.SetCodeAndText(eFileNotCreated, noRootText);
            return nullptr;
        }
        options = ZuAsMotionOptions(streamOptions);
        if (!options) {
            m_error.SetCode(eStreamOptionsNotSet);
            return nullptr;
        }
        return root;
    }

    // Error 5, and the message through the options' callback.
    bool Refuse(ZuStreamOptionsMotion* options, const char* message, const char* button)
    {
        options->mMessage("Error", message, button, nullptr, 0, 0);
        m_error.SetCode(eUnidentifiedError);
        return false;
    }

    // Names with white space under the Part's head, then the names the
    // format would read back as something else under the second head.
    bool CheckNames(ZuMoxNode* root, ZuStreamOptionsMotion* options, const char* spacesHead,
                    const char* charactersHead, bool (*refused)(const ZuMoxNode& node))
    {
        ZuString message = spacesHead;
        if (!CheckSpaceInNodeName(root, message))
            return Refuse(options, message.Buffer(), "OK");
        message = charactersHead;
        if (!CheckNodeNames(root, refused, message))
            return Refuse(options, message.Buffer(), "OK");
        return true;
    }

    // The checks of a sampling writer of the format: BeginWrite with "Can
    // not find root node.", the names, then the frame times. Null after a
    // refusal.
    ZuMoxNode* BeginSampledWrite(ZuMoxSceneContainer* scene, ZuStreamOptions* streamOptions, const char* format,
                                 bool (*refused)(const ZuMoxNode& node), ZuStreamOptionsMotion*& options)
    {
        ZuMoxNode* root = BeginWrite(scene, streamOptions, "Can not find root node.", options);
        if (!root)
            return nullptr;
        const ZuString spaces = ZuString("Spaces are not allowed in ") + format + " node names:";
        const ZuString characters = ZuString("Characters not allowed in ") + format + " node names:";
        if (!CheckNames(root, options, spaces.Buffer(), characters.Buffer(), refused) || !CheckFrameTimes(options))
            return nullptr;
        return root;
    }

    // Frames that move on in time and end on the time line, else error 4.
    bool CheckFrameTimes(const ZuStreamOptionsMotion* options)
    {
        const int count = options->GetFrameCount();
        const ZuTime period = options->GetFramePeriod();
        ZuTime last;
        if (count > 0 && (period.Get() <= 0 || !ZuMotionFrameTime(options->GetStart(), period, count - 1, last))) {
            m_error.SetCode(eStreamOptionsNotSet);
            return false;
        }
        return true;
    }

    // The options of a writer of the skeleton below one root: not from the
    // global position, a single root required.
    static ZuStreamOptionsMotion* NewSingleRootOptions()
    {
        ZuStreamOptionsMotion* options = ZuStreamOptionsMotion::Create();
        if (options) {
            options->SetOption(kExportFromGlobalPosition, 0);
            options->SetOption(kExportRequireSingleRootNode, 1);
        }
        return options;
    }

    // Every byte written reached the file, which then takes the place of
    // the file of its name; else error 3 (5 when the disk was not full).
    bool Finish()
    {
        return CommitReplacing(*m_file, m_path.Buffer());
    }

    static constexpr int kTranslation = 0;
    static constexpr int kExportFromGlobalPosition = 13;
    static constexpr int kExportRequireSingleRootNode = 14;
    static constexpr int kExportFrameRate = 15;
    static constexpr int kExportFrameRange = 16;

    File* m_file;
    ZuString m_path;
};

}  // namespace moxsdk_2005_08_beta1
