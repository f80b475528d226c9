#pragma once

#include "base/ZuString.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuObject.h"

#include <cstdint>

namespace moxsdk_2005_08_beta1 {

// A stream over one file that stores or retrieves a 64-bit value through
// it. A stream kind is a subclass made by a factory registered in the
// named-entry registry under a group path, with the lower-case file
// extension as its entry name; the factory answers the stream as an
// IZuObject. The base stores and retrieves nothing.
class ZuStream : public ZuObject
{
public:
    ZU_CLASS(ZuStream, ZuObject)

    virtual void SetFileName(const char* name);
    virtual const char* GetFileName();
    virtual bool FileExists();
    virtual bool IsValid();
    virtual int Reserved1();
    virtual int Reserved2();
    virtual void Reserved3(int value);
    virtual bool Store(HdlZuObject owner);
    virtual bool Retrieve(HdlZuObject owner);
    virtual bool Finish();
    virtual bool Reserved4();

    void SetValue(std::int64_t value) { m_value = value; }
    std::int64_t GetValue() const { return m_value; }

protected:
    ZuStream();
    ~ZuStream() override = default;

private:
    std::int64_t m_value;
    ZuString m_fileName;
};

// Where streams look for files that are not where they are named. Until a
// folder is set, the application folder followed by "/system", taken on the
// first call and kept.
bool ZuSetStreamSystemFolder(const char* folder);
const char* ZuGetStreamSystemFolder();

// A stream of the kind registered for the file's extension under the group
// path (null: the empty path), over the file when it exists, else, when
// asked, over the file of that name in the system folder; an empty handle
// when there is no kind or no file.
HdlZuObject ZuCreateStreamForFile(const char* fileName, const char* groupPath, bool trySystemFolder);
// The same without looking for the file.
HdlZuObject ZuCreateStreamForName(const char* fileName, const char* groupPath);
// The value a stream retrieves from the file, 0 when there is none.
std::int64_t ZuRetrieveFromFile(const char* fileName, std::int64_t value, const char* groupPath,
                                bool trySystemFolder);
// Whether a stream stored the value into the file.
bool ZuStoreToFile(const char* fileName, std::int64_t value, const char* groupPath);

}  // namespace moxsdk_2005_08_beta1
