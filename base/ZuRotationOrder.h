#pragma once

#include "base/ZugeEuler.h"

// The rotation orders of node properties, in their stored order. The
// underlying type is fixed: files may give a node any int.
enum ERotationOrder : int
{
    eEulerXYZ,
    eEulerXZY,
    eEulerYZX,
    eEulerYXZ,
    eEulerZXY,
    eEulerZYX,
    eSphericXYZ
};

// "Euler XYZ" ... "Spheric XYZ"; null outside 0 to 6.
const char* ZuRotationOrderName(int order);

// A rotation-order index 0 to 12: 4 * first axis + 2 * odd parity + repeats
// for the Euler orders 0 to 11, 12 for Spheric XYZ (a swing moving the X axis
// and a twist about X). A node's ERotationOrder e is index 2 * e. Euler
// vectors are always (about X, about Y, about Z) in degrees.
class ZuRotationOrder
{
public:
    explicit ZuRotationOrder(int index = 0) : mIndex(index) {}
    static ZuRotationOrder FromNodeOrder(ERotationOrder order) { return ZuRotationOrder(2 * order); }

    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    // The axes in the order they are applied; false for Spheric XYZ.
    bool GetAxes(int axes[3]) const
    {
        ZugeEulerAxes ax;
        if (!ZugeEulerAxesOfOrder(mIndex, &ax)) {
            return false;
        }
        axes[0] = ax.i;
        axes[1] = ax.j;
        axes[2] = ax.k;
        return true;
    }

    // Writes the 3x3 part of m.
    void EulerToMatrix(double* m, const double euler[3]) const;
    double* MatrixToEuler(double euler[3], const double* m) const;
    // The equivalent Euler triple nearest the reference (see ZuEulerClosest);
    // Spheric XYZ copies in to out and returns false.
    bool ClosestEuler(double out[3], const double in[3], const double reference[3]) const;

private:
    int mIndex;
};
