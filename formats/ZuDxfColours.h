#pragma once

#include "base/ZugeRGBVector.h"

namespace moxsdk_2005_08_beta1 {

// The drawing colour numbers of DXF files. The reader turns a number into
// a diffuse colour; the writer finds the number nearest a diffuse colour,
// so that the reader's colours survive a write and a read back.

// Colour number 1 to 255 as (r, g, b) in 0..1; black outside.
ZugeRGBVector ZuDxfPaletteColour(int number);
// The number nearest (r, g, b): 1 to 255.
int ZuDxfColourNumber(double r, double g, double b);

}  // namespace moxsdk_2005_08_beta1
