/*
 * Builds writers through one template, which yields a plain factory function per writer class and
 * file mode; registration stores these under their kind numbers, so a writer comes out of its
 * factory with the mode already set.
 */
#include "writers/ZuMoxWriters.h"

#include <new>

#include "io/ZuMoxKindRegistry.h"
#include "writers/ZuMoxWriterMox.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

namespace {

template <class Writer, int Mode>
ZuMoxWriter* NewMoxWriter(ZuMoxSdkManager* manager, ZuMoxExporter* exporter)
{
    // When memory runs out this gives null, which goes back to the caller.
    auto* writer = new (std::nothrow) Writer(manager, exporter);
    if (writer)
        writer->SetFileMode(Mode);
    return writer;
}

}  // namespace

void ZuRegisterMoxWriters()
{
    ZuSetWriterFactory(0, &NewMoxWriter<ZuMoxWriterMox6, ZuMoxWriterMox6::eBinary>);
    ZuSetWriterFactory(1, &NewMoxWriter<ZuMoxWriterMox6, ZuMoxWriterMox6::eAscii>);
    ZuSetWriterFactory(2, &NewMoxWriter<ZuMoxWriterMox6, ZuMoxWriterMox6::eEncrypted>);
    ZuSetWriterFactory(3, &NewMoxWriter<ZuMoxWriterMox, ZuMoxWriterMox::eBinary>);
    ZuSetWriterFactory(4, &NewMoxWriter<ZuMoxWriterMox, ZuMoxWriterMox::eAscii>);
}

}  // namespace moxsdk_2005_08_beta1
