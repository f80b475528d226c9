#include "writers/ZuMoxWriters.h"

#include <new>

#include "io/ZuMoxKindRegistry.h"
#include "writers/ZuMoxWriterMox6.h"

namespace moxsdk_2005_08_beta1 {

namespace {

template <int Mode>
ZuMoxWriter* NewMox6Writer(ZuMoxSdkManager* manager, ZuMoxExporter* exporter)
{
    auto* writer = new (std::nothrow) ZuMoxWriterMox6(manager, exporter);
    if (writer)
        writer->SetFileMode(Mode);
    return writer;
}

}  // namespace

void ZuRegisterMoxWriters()
{
    ZuSetWriterFactory(0, &NewMox6Writer<ZuMoxWriterMox6::eBinary>);
    ZuSetWriterFactory(1, &NewMox6Writer<ZuMoxWriterMox6::eAscii>);
    ZuSetWriterFactory(2, &NewMox6Writer<ZuMoxWriterMox6::eEncrypted>);
}

}  // namespace moxsdk_2005_08_beta1
