#pragma once

#include "base/ZugeTVector.h"

namespace moxsdk_2005_08_beta1 {

// What the mesh code keeps of one polygon vertex: two indexes, a point
// (homogeneous, w 1) and a texture coordinate.
struct ZuMoxPolygonVertex
{
    int mFirstIndex = 0;
    int mSecondIndex = 0;
    ZugeTVector mPoint{0.0, 0.0, 0.0, 1.0};
    ZugeTVector2 mUV{0.0, 0.0};
};

// A pair of ints set one at a time and cleared together.
struct ZuMoxIndexPair
{
    void SetFirst(int value) { mFirst = value; }
    void SetSecond(int value) { mSecond = value; }
    void Clear() { mFirst = mSecond = 0; }

    int mFirst = 0;
    int mSecond = 0;
};

}  // namespace moxsdk_2005_08_beta1
