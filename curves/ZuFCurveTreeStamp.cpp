/*
 * Keeps one process-wide stamp, constant-initialized before dynamic initializers, returned by
 * reference.
 */
#include "curves/ZuFCurveTreeStamp.h"

namespace {

constinit ZuChangeStamp gStamp;

} // namespace

ZuChangeStamp& ZuFCurveTreeStamp()
{
    return gStamp;
}
