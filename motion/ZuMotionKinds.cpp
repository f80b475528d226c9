/*
 * Connects the motion file formats to the factories that make their readers and writers. Each
 * factory is a template instance reduced to a plain function pointer, and ZuRegisterMotionKinds
 * enters these pointers under the kind numbers below. A reader or writer is made only when its
 * factory is called, not at registration.
 */
#include "motion/ZuMotionKinds.h"

#include "io/ZuMoxKindRegistry.h"
#include "motion/ZuMoxReaderAcclaimAmc.h"
#include "motion/ZuMoxReaderAcclaimAsf.h"
#include "motion/ZuMoxReaderAdaptiveOptics.h"
#include "motion/ZuMoxReaderAscension.h"
#include "motion/ZuMoxReaderBiovision.h"
#include "motion/ZuMoxReaderMotionAnalysisHtr.h"
#include "motion/ZuMoxReaderMotionAnalysisTrc.h"
#include "motion/ZuMoxReaderPuppeteer.h"
#include "motion/ZuMoxReaderVicon.h"
#include "motion/ZuMoxReaderWavefrontMov.h"
#include "motion/ZuMoxWriterAcclaimAmc.h"
#include "motion/ZuMoxWriterAcclaimAsf.h"
#include "motion/ZuMoxWriterAdaptiveOptics.h"
#include "motion/ZuMoxWriterAscension.h"
#include "motion/ZuMoxWriterBiovision.h"
#include "motion/ZuMoxWriterMotionAnalysisHtr.h"
#include "motion/ZuMoxWriterMotionAnalysisTrc.h"
#include "motion/ZuMoxWriterPuppeteer.h"
#include "motion/ZuMoxWriterVicon.h"
#include "motion/ZuMoxWriterWavefrontMov.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

// Readers and writers are numbered apart, so one number can mean two formats: 8 is the TRC reader
// and also the BVH writer. Within each of the two groups a number must stay unique, or one format
// would take another's place. Each format's writer number is its reader number plus 2, as with BVH
// at 6 and 8.
constexpr int kBvhReaderKind = 6;
constexpr int kHtrReaderKind = 7;
constexpr int kBvhWriterKind = 8;
constexpr int kHtrWriterKind = 9;
constexpr int kAsfReaderKind = 9;
constexpr int kAmcReaderKind = 10;
constexpr int kAsfWriterKind = 11;
constexpr int kAmcWriterKind = 12;
constexpr int kTrcReaderKind = 8;
constexpr int kTrcWriterKind = 10;
constexpr int kC3dReaderKind = 11;
constexpr int kC3dWriterKind = 13;
constexpr int kAoaReaderKind = 12;
constexpr int kMcdReaderKind = 13;
constexpr int kVpmReaderKind = 14;
constexpr int kMovReaderKind = 15;
constexpr int kBrdReaderKind = 16;
constexpr int kAoaWriterKind = 14;
constexpr int kMcdWriterKind = 15;
constexpr int kVpmWriterKind = 16;
constexpr int kMovWriterKind = 17;
constexpr int kBrdWriterKind = 18;

// One instance per reader class gives them all the same signature, as the table needs. The nothrow
// new makes the result null when memory runs out, so the caller has to test it.
template <class Reader>
ZuMoxReader* NewReader(ZuMoxSdkManager* manager)
{
    return new (std::nothrow) Reader(manager);
}

// The exporter argument is part of the factory signature but is not passed on; the writers here
// are built from the manager alone.
template <class Writer>
ZuMoxWriter* NewWriter(ZuMoxSdkManager* manager, ZuMoxExporter*)
{
    return new (std::nothrow) Writer(manager);
}

// AOA and MCD share their classes, told apart by a flag.
template <int Flag>
ZuMoxReader* NewAdaptiveOpticsReader(ZuMoxSdkManager* manager)
{
    // The flag is a template argument because a plain function pointer carries no data of its own;
    // each value gives a separate function.
    return new (std::nothrow) ZuMoxReaderAdaptiveOptics(manager, Flag);
}

template <int Flag>
ZuMoxWriter* NewAdaptiveOpticsWriter(ZuMoxSdkManager* manager, ZuMoxExporter*)
{
    return new (std::nothrow) ZuMoxWriterAdaptiveOptics(manager, Flag);
}

}  // namespace

// The kinds are distinct within each table, so the order of these calls does not matter. A new
// format needs its constants above and a call here for each direction it supports.
void ZuRegisterMotionKinds()
{
    ZuSetReaderFactory(kBvhReaderKind, &NewReader<ZuMoxReaderBiovision>);
    ZuSetReaderFactory(kHtrReaderKind, &NewReader<ZuMoxReaderMotionAnalysisHtr>);
    ZuSetReaderFactory(kAsfReaderKind, &NewReader<ZuMoxReaderAcclaimAsf>);
    ZuSetReaderFactory(kAmcReaderKind, &NewReader<ZuMoxReaderAcclaimAmc>);
    ZuSetWriterFactory(kBvhWriterKind, &NewWriter<ZuMoxWriterBiovision>);
    ZuSetWriterFactory(kHtrWriterKind, &NewWriter<ZuMoxWriterMotionAnalysisHtr>);
    ZuSetWriterFactory(kAsfWriterKind, &NewWriter<ZuMoxWriterAcclaimAsf>);
    ZuSetWriterFactory(kAmcWriterKind, &NewWriter<ZuMoxWriterAcclaimAmc>);
    ZuSetReaderFactory(kTrcReaderKind, &NewReader<ZuMoxReaderMotionAnalysisTrc>);
    ZuSetWriterFactory(kTrcWriterKind, &NewWriter<ZuMoxWriterMotionAnalysisTrc>);
    ZuSetReaderFactory(kC3dReaderKind, &NewReader<ZuMoxReaderVicon>);
    ZuSetWriterFactory(kC3dWriterKind, &NewWriter<ZuMoxWriterVicon>);
    // Flag 0 stands for AOA and 1 for MCD; the writer registrations further down must use the same
    // values.
    ZuSetReaderFactory(kAoaReaderKind, &NewAdaptiveOpticsReader<0>);
    ZuSetReaderFactory(kMcdReaderKind, &NewAdaptiveOpticsReader<1>);
    ZuSetReaderFactory(kVpmReaderKind, &NewReader<ZuMoxReaderPuppeteer>);
    ZuSetReaderFactory(kMovReaderKind, &NewReader<ZuMoxReaderWavefrontMov>);
    ZuSetReaderFactory(kBrdReaderKind, &NewReader<ZuMoxReaderAscension>);
    ZuSetWriterFactory(kAoaWriterKind, &NewAdaptiveOpticsWriter<0>);
    ZuSetWriterFactory(kMcdWriterKind, &NewAdaptiveOpticsWriter<1>);
    ZuSetWriterFactory(kVpmWriterKind, &NewWriter<ZuMoxWriterPuppeteer>);
    ZuSetWriterFactory(kMovWriterKind, &NewWriter<ZuMoxWriterWavefrontMov>);
    ZuSetWriterFactory(kBrdWriterKind, &NewWriter<ZuMoxWriterAscension>);
}

}  // namespace moxsdk_2005_08_beta1
