#pragma once
#include "base/ZuTime.h"
// The numbers of the import steps that need no host: the conversion of the
// scene's root, the host's aiming correction of cameras and lights, dummy and
// bone sizes, progress and host time. Values from files may be anything:
// every function here answers a finite value or a documented fallback.

#include "base/ZugeTVector.h"

class ZuNameMap;

namespace moxsdk_2005_08_beta1 {

inline constexpr double kImportDegreesToRadians = 0.017453292519943295;
// Matrices within this of each other count as equal in the root conversion.
inline constexpr double kRootMatrixTolerance = 0.0001;

// The root conversion of an import, over its stored matrices: C followed by
// S (the unit scale on the diagonal of the scale matrix); with Z up, R (90
// degrees about X) in front of C and the root dummy's X angle 90 degrees in
// radians. Every call multiplies into C; R and the angle stay as they were
// without Z up.
void MultiplyConversionMatrix(double conversion[16], double rotation[16], double scale[16], double& rootAngleX,
                              double unitScale, bool zUp);

// True when a root holder's matrix followed by C is the identity: its
// transform undoes the conversion.
bool CancelsConversion(const double holderMatrix[16], const double conversion[16]);

// Cameras and lights without a target aim along another axis in the host:
// 90 degrees about X (about Y for a camera) in front of the post-rotation,
// both as Euler angles of the node's rotation order. Orders outside 0 to 6
// count as XYZ.
ZugeTVector CorrectedPostRotation(bool camera, const ZugeTVector& post, int order);

// The rotation space differs from the plain one: a pre- or post-rotation
// beyond 1e-6 or an order other than XYZ.
bool RotationSpaceDiffers(const ZugeTVector& pre, const ZugeTVector& post, int order);

// The entries of a host-name map in exact mode that the duplicate check
// names, in map order: equal names are adjacent, so an entry is named when
// the next one holds the same name and it is not "Mox_Root". Calls found
// with each such name.
void ForEachDuplicateName(const ZuNameMap& names, void (*found)(const char* name, void* context), void* context);

// 1 / s, or 1 when s is 0 or not finite: a scaling that cannot be inverted
// leaves what it would divide alone (dummy sizes, clip distances).
double InverseScaleFactor(double s);

// A dummy's box edge: the size over the mean of the ancestors' inverse-scale
// product, then over the unit scale. A product whose mean is 0 or not finite
// leaves the size to the unit scale alone.
double DummyBoxSize(double size, const ZugeTVector& inverseScaleProduct, double unitScale);

// A bone's length from the mean position of its children in its own frame:
// that distance when they lie on its X axis, else the larger of width and
// height (also for a position that is not finite).
double BoneLengthFromMean(const double mean[3], double width, double height);

// Every one of the 16 entries is finite.
bool IsFiniteMatrix(const double m[16]);

// counter / count x 100 in single precision, truncated, within 0 to 100.
int ProgressPercent(int counter, int count);

// Scene time as host ticks (4800 a second), computed exactly, truncated
// toward zero and clamped to the int range: a product through seconds in
// double precision can fall just below a whole tick.
int HostTicksFromTime(ZuTime time);
// Host ticks as scene time, truncated toward zero.
ZuTime TimeFromHostTicks(int ticks);

}  // namespace moxsdk_2005_08_beta1
