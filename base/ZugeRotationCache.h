#pragma once

// A rotation held as a matrix or a quaternion whose Euler XYZ angles are
// computed once, on first request.
class ZugeRotationCache
{
public:
    explicit ZugeRotationCache(const double* m);

    void SetMatrix(const double* m);
    void SetQuaternion(const double q[4]);

    double GetEulerX() const { return Euler()[0]; }
    double GetEulerY() const { return Euler()[1]; }
    double GetEulerZ() const { return Euler()[2]; }

private:
    enum
    {
        kFromMatrix = 1,
        kEulerValid = 2
    };

    const double* Euler() const;

    double mMatrix[16];
    double mQuaternion[4];
    mutable double mEuler[3];
    mutable int mFlags;
};
