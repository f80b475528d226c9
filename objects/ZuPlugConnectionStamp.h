#pragma once

#include "base/ZuChangeStamp.h"

// The stamp of the connections of every plug: it moves whenever a plug's
// list of sources or destinations, or that of one of its views, changes.
ZuChangeStamp& ZuPlugConnectionStamp();
