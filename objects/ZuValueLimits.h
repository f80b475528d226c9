#pragma once

#include <limits>

// The largest and smallest values of the value shapes data types carry: one
// component, three and four component vectors, 4x4 matrices. Limits that
// stand for "no limit".
inline constexpr double ZuValueMax = std::numeric_limits<double>::infinity();
inline constexpr double ZuValueMin = -std::numeric_limits<double>::infinity();

inline constexpr double ZuVector3Max[3] = {ZuValueMax, ZuValueMax, ZuValueMax};
inline constexpr double ZuVector3Min[3] = {ZuValueMin, ZuValueMin, ZuValueMin};
inline constexpr double ZuVector4Max[4] = {ZuValueMax, ZuValueMax, ZuValueMax, ZuValueMax};
inline constexpr double ZuVector4Min[4] = {ZuValueMin, ZuValueMin, ZuValueMin, ZuValueMin};
inline constexpr double ZuMatrixMax[16] = {ZuValueMax, ZuValueMax, ZuValueMax, ZuValueMax, ZuValueMax, ZuValueMax,
                                           ZuValueMax, ZuValueMax, ZuValueMax, ZuValueMax, ZuValueMax, ZuValueMax,
                                           ZuValueMax, ZuValueMax, ZuValueMax, ZuValueMax};
inline constexpr double ZuMatrixMin[16] = {ZuValueMin, ZuValueMin, ZuValueMin, ZuValueMin, ZuValueMin, ZuValueMin,
                                           ZuValueMin, ZuValueMin, ZuValueMin, ZuValueMin, ZuValueMin, ZuValueMin,
                                           ZuValueMin, ZuValueMin, ZuValueMin, ZuValueMin};
