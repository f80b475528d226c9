/*
 * Looks up image handlers by file extension and runs them. Registration fills a name map, and
 * HandleImage takes the extension from the file name, finds its handler and turns the result code
 * into a bool. Handlers are plain function pointers, so the registry has nothing of theirs to
 * free.
 */
#include "geometry/ZuImageHandlerRegistry.h"

#include "base/ZuPath.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// The table holds object pointers; handlers go in and out through these.
void* AsValue(ZuImageHandler handler)
{
    return reinterpret_cast<void*>(handler);
}

ZuImageHandler AsHandler(void* value)
{
    return reinterpret_cast<ZuImageHandler>(value);
}

} // namespace

ZuImageHandlerRegistry::ZuImageHandlerRegistry(ZuMoxSdkManager* manager) : m_handlers(20), m_manager(manager)
{
}

ZuImageHandlerRegistry::~ZuImageHandlerRegistry() = default;

bool ZuImageHandlerRegistry::RegisterHandler(const ZuString& extension, ZuImageHandler handler)
{
    // The lookup must precede Add: it is what keeps an extension's first handler in place.
    if (!handler || !extension.IsValid() || m_handlers.Find(extension))
        return false;
    int count = m_handlers.GetCount();
    return m_handlers.Add(extension, AsValue(handler)) > count;
}

void ZuImageHandlerRegistry::UnregisterHandler(ZuImageHandler handler)
{
    if (!handler)
        return;
    for (int i = 0; i < m_handlers.GetCount(); ++i) {
        if (AsHandler(m_handlers.GetAt(i)) == handler) {
            // Removal ends the scan at once, so the loop never continues over shifted indices.
            m_handlers.RemoveAt(i);
            return;
        }
    }
}

ZuImageHandler ZuImageHandlerRegistry::FindHandler(const char* extension) const
{
    return extension ? AsHandler(m_handlers.Find(extension)) : nullptr;
}

bool ZuImageHandlerRegistry::HandleImage(int operation, ZuString& fileName, ZuImageBuffer* image)
{
    ZuString extension = ZuExtractFileExtension(fileName);
    ZuImageHandler handler = extension.IsValid() ? FindHandler(extension) : nullptr;
    return handler && handler(operation, fileName, image) == 0;
}

bool ZuImageHandlerRegistry::HandleImage(int operation, const ZuString& fileName, ZuImageBuffer* image)
{
    ZuString copy(fileName);
    // copy is not const, so this picks the other overload rather than calling itself. A name the
    // handler puts in it is dropped on return.
    return HandleImage(operation, copy, image);
}

} // namespace moxsdk_2005_08_beta1
