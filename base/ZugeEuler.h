#pragma once

// Euler angles (degrees) to rotation matrices and back, for every rotation-
// order index 0 to 11 (index 12, Spheric XYZ, is ZuRotationOrder's). Only the
// 3x3 part of a matrix is read or written.

// The axes of an order index: index = 4 * i + 2 * odd + repeats.
struct ZugeEulerAxes
{
    int i;
    int j;
    int k;
    bool odd;
    bool repeats;
};

// False (and *axes untouched) for an index outside 0 to 11. Inline: the
// rotation filters ask for it once a key.
inline bool ZugeEulerAxesOfOrder(int index, ZugeEulerAxes* axes)
{
    if (index < 0 || index > 11) {
        return false;
    }
    axes->i = index / 4;
    axes->odd = (index & 2) != 0;
    axes->repeats = (index & 1) != 0;
    axes->j = (axes->i + (axes->odd ? 2 : 1)) % 3;
    axes->k = (axes->i + (axes->odd ? 1 : 2)) % 3;
    return true;
}

// 3x3 part = Rx(x) * Ry(y) * Rz(z): X applied first.
double* ZugeEulerXYZToMatrix(double* m, double x, double y, double z);
// ZugeEulerXYZToMatrix with one angle (axis 0 to 2) and the others 0, the
// same bits for one sine and cosine instead of three.
double* ZugeEulerAxisToMatrix(double* m, int axis, double degrees);
// m composed with that turn, in the operations of ZugeEulerAxisToMatrix and
// ZugeMatrixMultiplyRotation: with turnFirst, ZugeMatrixMultiplyRotation (m,
// m, turn), the turn applied first; otherwise ZugeMatrixMultiplyRotation (m,
// turn, m). Rows and columns 0 to 2 of m are read and written.
void ZugeMatrixTurnAbout(double* m, int axis, double degrees, bool turnFirst);
// Within 1e-6 of the gimbal (|m[0][2]| >= 0.999999) the whole X/Z rotation is
// reported in x and z is 0.
double* ZugeMatrixToEulerXYZ(double out[3], const double* m);
// a, b, c are the angles about the index's axes i, j, k in that order (i, j,
// i for a repeating order). An index outside 0 to 11 writes nothing.
double* ZugeEulerToMatrixByOrder(double* m, double a, double b, double c, int index);
double* ZugeMatrixToEulerByOrder(double out[3], const double* m, int index);
