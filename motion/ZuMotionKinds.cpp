#include "motion/ZuMotionKinds.h"

#include "io/ZuMoxKindRegistry.h"
#include "motion/ZuMoxReaderAcclaimAmc.h"
#include "motion/ZuMoxReaderAcclaimAsf.h"
#include "motion/ZuMoxReaderBiovision.h"

#include <new>

namespace moxsdk_2005_08_beta1 {

namespace {

constexpr int kBvhReaderKind = 6;
constexpr int kAsfReaderKind = 9;
constexpr int kAmcReaderKind = 10;

template <class Reader>
ZuMoxReader* NewReader(ZuMoxSdkManager* manager)
{
    return new (std::nothrow) Reader(manager);
}

}  // namespace

void ZuRegisterMotionKinds()
{
    ZuSetReaderFactory(kBvhReaderKind, &NewReader<ZuMoxReaderBiovision>);
    ZuSetReaderFactory(kAsfReaderKind, &NewReader<ZuMoxReaderAcclaimAsf>);
    ZuSetReaderFactory(kAmcReaderKind, &NewReader<ZuMoxReaderAcclaimAmc>);
}

}  // namespace moxsdk_2005_08_beta1
