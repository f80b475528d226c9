#pragma once

#include "base/ZuChangeStamp.h"

// The stamp of what lookups in channel trees find, of the shape their
// evaluation takes and of the default values curves hold: it moves at every
// change of a tree's children, of a node's curve, name, layers, time warp,
// layer type or quaternion interpolation, and of a curve's default value, in
// any tree. Keys do not move it.
ZuChangeStamp& ZuFCurveTreeStamp();
