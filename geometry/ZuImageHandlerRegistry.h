#pragma once

#include "base/ZuNameMap.h"
#include "base/ZuString.h"

namespace moxsdk_2005_08_beta1 {

class ZuImageBuffer;
class ZuMoxSdkManager;

// Reads the file into the image (operation 0) or writes the image to it
// (operation 1); 0 on success. A handler may put another name in fileName,
// such as that of a temporary file it made, and the caller sees it.
using ZuImageHandler = int (*)(int operation, ZuString& fileName, ZuImageBuffer* image);

// File extensions, without the dot and compared without regard to case,
// mapped to the handler of that kind of file. Made by the library manager,
// which keeps a list of them that callers try in order.
class ZuImageHandlerRegistry
{
public:
    enum EOperation : int
    {
        eRead = 0,
        eWrite = 1,
    };

    explicit ZuImageHandlerRegistry(ZuMoxSdkManager* manager);
    ~ZuImageHandlerRegistry();
    ZuImageHandlerRegistry(const ZuImageHandlerRegistry&) = delete;
    ZuImageHandlerRegistry& operator=(const ZuImageHandlerRegistry&) = delete;

    // The first registration of an extension stays; a null handler adds
    // nothing. True when the pair was added.
    bool RegisterHandler(const ZuString& extension, ZuImageHandler handler);
    // Removes the first entry of the handler in key order; the handler's
    // other extensions keep it.
    void UnregisterHandler(ZuImageHandler handler);
    // Runs the handler of the name's extension (the text after a last '.'
    // behind every separator, maybe empty). False when there is none or it
    // fails. The handler works on the caller's string; the const form hands
    // it a copy.
    bool HandleImage(int operation, ZuString& fileName, ZuImageBuffer* image);
    bool HandleImage(int operation, const ZuString& fileName, ZuImageBuffer* image);

    ZuImageHandler FindHandler(const char* extension) const;
    int GetHandlerCount() const { return m_handlers.GetCount(); }
    ZuMoxSdkManager* GetManager() const { return m_manager; }

private:
    ZuNameMap m_handlers;
    ZuMoxSdkManager* m_manager;
};

} // namespace moxsdk_2005_08_beta1
