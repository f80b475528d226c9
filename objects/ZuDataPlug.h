#pragma once

#include "objects/ZuPlug.h"

// A plug that only carries its own class identity.
class ZuDataPlug : public ZuPlug
{
public:
    ZU_CLASS(ZuDataPlug, ZuPlug)
};
