/*
 * Keeps one stamp, constant-initialised so that static constructors elsewhere can already use it.
 */
#include "objects/ZuPlugConnectionStamp.h"

namespace {

constinit ZuChangeStamp gStamp;

} // namespace

ZuChangeStamp& ZuPlugConnectionStamp()
{
    return gStamp;
}
