#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"

class ZuFile;

namespace moxsdk_2005_08_beta1 {

class ZuMoxMaterial;
class ZuMoxNode;
class ZuMoxSceneContainer;
class ZuMoxSdkManager;
class ZuMoxTexture;
class ZuStreamOptions;

// The base of every scene writer: the manager, the writer error table, a
// status text the exporter takes over after a write, the search for the node
// a skeleton is written from, and the check for node names with white space.
class ZuMoxWriter
{
public:
    enum EError : int
    {
        eFileCorrupted = 0,
        eFileNotOpened = 1,
        eFileNotCreated = 2,
        eOutOfDiskSpace = 3,
        eStreamOptionsNotSet = 4,
        eUnidentifiedError = 5,
        eErrorCount = 6,
    };

    explicit ZuMoxWriter(ZuMoxSdkManager* manager);
    virtual ~ZuMoxWriter();
    ZuMoxWriter(const ZuMoxWriter&) = delete;
    ZuMoxWriter& operator=(const ZuMoxWriter&) = delete;

    virtual bool FileCreate(const char* fileName) = 0;
    virtual bool FileClose() = 0;
    virtual bool IsFileOpen() = 0;
    // A new options object the caller destroys, or null.
    virtual ZuStreamOptions* GetWriteOptions() = 0;
    virtual bool Write(ZuMoxSceneContainer* scene, ZuStreamOptions* options) = 0;
    // Down from the root through nodes of one child each, the first that
    // carries the root mark; null when the root has not exactly one child or
    // the chain ends first.
    virtual ZuMoxNode* FindRootNode(ZuMoxSceneContainer* scene);
    // True when no name in the subtree holds a blank, a tab or a newline;
    // otherwise false, with "\n    " and each such name appended in
    // depth-first child order. The walk keeps its own stack, so any depth
    // passes.
    virtual bool CheckSpaceInNodeName(ZuMoxNode* node, ZuString& message);
    // Of an ascii file: true when no name in the subtree holds a double
    // quote or a line end, which the encoding cannot hold; otherwise error 5
    // whose text lists each such name as CheckSpaceInNodeName does.
    bool CheckAsciiNames(ZuMoxNode* node);
    // Error 3 when a write ran out of space, else error 5 with the path.
    void SetWriteFailure(bool outOfSpace, const char* path);
    // Puts a replacing file in place, with SetWriteFailure when it cannot.
    template <class File>
    bool CommitReplacing(File& file, const char* path)
    {
        if (file.Commit())
            return true;
        SetWriteFailure(file.IsOutOfSpace(), path);
        return false;
    }
    // The end of a write into a file from ZuFile::CreateReplacing: after a
    // write that succeeded, its last bytes go out and it takes its name
    // (error 3 or 5 when it cannot); otherwise it is removed and the file
    // it was to replace stays. The result of the write.
    bool EndReplacingFile(ZuFile& file, bool ok);
    // The same walk and message for a test of the writer's own: true when
    // refused answers false for every node of the subtree.
    bool CheckNodeNames(ZuMoxNode* node, bool (*refused)(const ZuMoxNode& node), ZuString& message);

    ZuMoxSdkManager* GetManager() const { return m_manager; }
    ZuError& GetError() { return m_error; }
    int GetLastErrorCode() const { return m_error.GetCode(); }
    const char* GetLastErrorText() const { return m_error.GetText(); }
    void GetStatusText(ZuString& out) const { out = m_statusText; }
    void ClearStatusText() { m_statusText.Empty(); }

protected:
    ZuMoxSdkManager* m_manager;
    ZuError m_error;
    ZuString m_statusText;
};

// The name a writer gives a material and texture pair.
struct ZuMoxMaterialNameRecord
{
    ZuMoxMaterialNameRecord(const char* name, ZuMoxMaterial* material, ZuMoxTexture* texture)
        : mMaterial(material), mTexture(texture), mName(name)
    {
    }

    ZuMoxMaterial* mMaterial;
    ZuMoxTexture* mTexture;
    ZuString mName;
};

}  // namespace moxsdk_2005_08_beta1
