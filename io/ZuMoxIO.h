#pragma once

#include "base/ZuError.h"
#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

class ZuMoxSdkManager;
class ZuStreamOptions;

// The base of the importer and the exporter: the file name, the front-end
// error table, the manager, the options of the read or write that runs (and
// only while it runs), and the status text the reader or writer left.
class ZuMoxIO
{
public:
    enum EError : int
    {
        eFileCorrupted = 0,
        eFileVersionNotSupportedYet = 1,
        eFileVersionNotSupportedAnymore = 2,
        eFileNotOpened = 3,
        eFileNotCreated = 4,
        eOutOfDiskSpace = 5,
        eUninitializedFilename = 6,
        eUnidentifiedError = 7,
        eIndexOutOfRange = 8,
        ePasswordError = 9,
        eStreamOptionsNotSet = 10,
        eErrorCount = 11,
    };

    explicit ZuMoxIO(ZuMoxSdkManager* manager);
    virtual ~ZuMoxIO();
    ZuMoxIO(const ZuMoxIO&) = delete;
    ZuMoxIO& operator=(const ZuMoxIO&) = delete;

    // Stores the name; true.
    virtual bool Initialize(const char* fileName);
    virtual ZuString GetFileName();
    // To the current options' progress callback, the detail joined to the
    // text with " - " when there is one; nothing outside a read or write.
    virtual void Notify(int code, const char* text, const char* detail, float percent);

    ZuMoxSdkManager* GetManager() const { return m_manager; }
    ZuError& GetError() { return m_error; }
    int GetLastErrorCode() const { return m_error.GetCode(); }
    const char* GetLastErrorText() const { return m_error.GetText(); }
    void GetStatusText(ZuString& out) const { out = m_statusText; }
    ZuStreamOptions* GetCurrentOptions() const { return m_currentOptions; }

    // The version this library writes: 6.0.0.
    static void GetCurrentFileVersion(int& major, int& minor, int& revision);
    // Options a front end handed out; null is ignored.
    static void DestroyStreamOptions(ZuStreamOptions* options);

protected:
    // A flag table by position: outside it a set is ignored and a get false.
    template <int N>
    static void SetFlag(bool (&flags)[N], int position, bool value)
    {
        if (position >= 0 && position < N)
            flags[position] = value;
    }
    template <int N>
    static bool GetFlag(const bool (&flags)[N], int position)
    {
        return position >= 0 && position < N && flags[position];
    }

    ZuError m_error;
    ZuString m_fileName;
    ZuMoxSdkManager* m_manager;
    ZuStreamOptions* m_currentOptions;
    ZuString m_statusText;
};

}  // namespace moxsdk_2005_08_beta1
