/*
 * Keeps two process-wide tables of factory pointers, one for readers and one for writers, indexed
 * directly by file kind. Registration swaps a slot and answers its old content, lookup answers the
 * slot, and both check the range before indexing.
 */
#include "io/ZuMoxKindRegistry.h"

namespace moxsdk_2005_08_beta1 {

namespace {

// Made on first use, so no order of static initialisers matters.
ZuReaderFactory* ReaderTable()
{
    // The index is the kind without an offset, so slots 0 to 2 exist but stay null:
    // IsFactoryReaderKind refuses them.
    static ZuReaderFactory table[kZuReaderKindCount] = {};
    return table;
}

ZuWriterFactory* WriterTable()
{
    static ZuWriterFactory table[kZuWriterKindCount] = {};
    return table;
}

bool IsFactoryReaderKind(int kind)
{
    return kind >= kZuFirstFactoryReaderKind && kind < kZuReaderKindCount;
}

bool IsWriterKind(int kind)
{
    return kind >= 0 && kind < kZuWriterKindCount;
}

}  // namespace

ZuReaderFactory ZuSetReaderFactory(int kind, ZuReaderFactory factory)
{
    if (!IsFactoryReaderKind(kind))
        return nullptr;
    ZuReaderFactory previous = ReaderTable()[kind];
    // Storing null unregisters the kind, and lookups then answer null again.
    ReaderTable()[kind] = factory;
    return previous;
}

ZuWriterFactory ZuSetWriterFactory(int kind, ZuWriterFactory factory)
{
    if (!IsWriterKind(kind))
        return nullptr;
    ZuWriterFactory previous = WriterTable()[kind];
    WriterTable()[kind] = factory;
    return previous;
}

ZuReaderFactory ZuGetReaderFactory(int kind)
{
    return IsFactoryReaderKind(kind) ? ReaderTable()[kind] : nullptr;
}

ZuWriterFactory ZuGetWriterFactory(int kind)
{
    return IsWriterKind(kind) ? WriterTable()[kind] : nullptr;
}

}  // namespace moxsdk_2005_08_beta1
