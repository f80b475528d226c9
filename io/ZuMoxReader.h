#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxNode;
class ZuMoxSceneContainer;
class ZuMoxSdkManager;
class ZuStreamOptions;

// The base of every scene reader: the manager that creates what a read
// makes, the reader error table, a status text for remarks to the caller,
// and the duplicate-name check of a freshly read hierarchy.
class ZuMoxReader
{
public:
    // Codes 0 to 4 are those of the field file, so its failures pass on
    // with their numbers.
    enum EError : int
    {
        eFileCorrupted = 0,
        eFileVersionNotSupportedYet = 1,
        eFileVersionNotSupportedAnymore = 2,
        eFileNotOpened = 3,
        eFileNotCreated = 4,
        eWrongPassword = 5,
        eStreamOptionsNotSet = 6,
        eUnidentifiedError = 7,
        eErrorCount = 8,
    };

    explicit ZuMoxReader(ZuMoxSdkManager* manager);
    virtual ~ZuMoxReader();
    ZuMoxReader(const ZuMoxReader&) = delete;
    ZuMoxReader& operator=(const ZuMoxReader&) = delete;

    virtual bool FileOpen(const char* name) = 0;
    virtual bool FileClose() = 0;
    virtual bool IsFileOpen() = 0;
    // A new options object the caller destroys, or null.
    virtual ZuStreamOptions* GetReadOptions(bool parseFile) = 0;
    virtual bool Read(ZuMoxSceneContainer* scene, ZuStreamOptions* options) = 0;
    // True when no two nodes of the hierarchy under and including root
    // share a full name (exactly); otherwise false, with "\n    " and the
    // name appended to message once per clashing name, in the order of the
    // name's second occurrence in a depth-first walk.
    virtual bool CheckDuplicateNodeNames(ZuMoxNode* root, ZuString& message);

    ZuMoxSdkManager* GetManager() const { return m_manager; }
    ZuError& GetError() { return m_error; }
    int GetErrorCode() const { return m_error.GetCode(); }
    const char* GetErrorText() const { return m_error.GetText(); }
    int GetLastErrorCode() const { return m_error.GetCode(); }
    const char* GetLastErrorText() const { return m_error.GetText(); }

    void GetStatusText(ZuString& out) const { out = m_statusText; }
    void ClearStatusText() { m_statusText.Empty(); }

protected:
    ZuMoxSdkManager* m_manager;
    ZuError m_error;
    ZuString m_statusText;
};

}  // namespace moxsdk_2005_08_beta1
