#pragma once

namespace moxsdk_2005_08_beta1 {

class ZuMoxExporter;
class ZuMoxReader;
class ZuMoxSdkManager;
class ZuMoxWriter;

// The process-wide tables through which the folders above io/ give the
// importer and the exporter the readers and writers of their file kinds,
// each with one registration call made at load or at a test program's
// start. A factory answers a new object (deleted with delete by the front
// end) or null.
using ZuReaderFactory = ZuMoxReader* (*)(ZuMoxSdkManager* manager);
using ZuWriterFactory = ZuMoxWriter* (*)(ZuMoxSdkManager* manager, ZuMoxExporter* exporter);

// Importer kinds 3 to 16 (0 to 2 are the importer's own MOX reader) and
// exporter kinds 0 to 18. Each answers the factory it replaces, so that it
// can be put back; a kind outside the range is refused (null, nothing kept).
ZuReaderFactory ZuSetReaderFactory(int kind, ZuReaderFactory factory);
ZuWriterFactory ZuSetWriterFactory(int kind, ZuWriterFactory factory);
// The factory of the kind, or null.
ZuReaderFactory ZuGetReaderFactory(int kind);
ZuWriterFactory ZuGetWriterFactory(int kind);

constexpr int kZuFirstFactoryReaderKind = 3;
constexpr int kZuReaderKindCount = 17;
constexpr int kZuWriterKindCount = 19;

}  // namespace moxsdk_2005_08_beta1
