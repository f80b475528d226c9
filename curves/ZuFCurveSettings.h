#pragma once

#include "base/ZuTime.h"

class ZuFCurveNode;
class ZuSortedPairArray;

// Process-wide curve settings. Plain variables: the library runs on one thread.

// Rotation filter run after import: 1 gimbal killer, 2 unroll filter, other values none.
int GetRotationFilterMode();
void SetRotationFilterMode(int mode);
double GetUnrollPrecision();
void SetUnrollPrecision(double precision);
bool GetUnrollPath();
void SetUnrollPath(bool path);
bool GetApplyConstantKeyReducer();
void SetApplyConstantKeyReducer(bool apply);
ZuTime GetDefaultFramePeriod();
void SetDefaultFramePeriod(ZuTime period);
// When set, the left derivative of a TCB key equals its right derivative.
bool GetContinuousTcb();
void SetContinuousTcb(bool continuous);

// Time-warp nodes by id for the channel blocks of a scene file. The registry
// holds (id, node) pairs; it is not owned, and null means none.
void SetTimeWarpRegistry(ZuSortedPairArray* registry);
ZuFCurveNode* FindTimeWarpById(int id);
// Writes the id of the first pair holding the node; false without registry,
// with a null node or without a match.
bool FindTimeWarpId(int& id, ZuFCurveNode* node);
