#pragma once
// What the export direction reads of a host node's controllers before it
// builds curves from them.
class Controller;
class HostNode;
class ZuFCurve;

namespace moxsdk_2005_08_beta1 {

// Records position, rotation, scale and visibility of a host node: each
// its main controller and the X, Y, Z controllers below it, each with a
// status.
class ControllerSummary
{
public:
    enum ERecord
    {
        ePosition = 0,
        eRotation = 1,
        eScale = 2,
        eVisibility = 3,
        eRecordCount = 4,
    };
    enum EStatus
    {
        eAnimated = 0,      // two keys or more
        eStill = 1,         // at most one key
        eMissing = 2,
        eNoKeyControl = 3,  // no key-control interface
    };
    // Main, X, Y, Z.
    struct Record
    {
        Controller* controllers[4] = {nullptr, nullptr, nullptr, nullptr};
        int status[4] = {eMissing, eMissing, eMissing, eMissing};
    };

    explicit ControllerSummary(HostNode* node);
    void FillRecord(int record, HostNode* node);
    bool HasAxisControllers(int record) const;
    // 2: a transform part has neither a controller nor all three axes; 3: an
    // axis controller has no key control; 0: something is animated; else 1.
    int Classify() const;
    const Record& GetRecord(int record) const { return m_records[record]; }

private:
    Record m_records[eRecordCount];
};

// Opens the curves for n keys each, to be written through KeyGetPtr; false,
// with the brackets closed and the curves as they were, when a reservation
// is refused.
bool BeginKeyBatch(ZuFCurve* const* curves, int count, int n);
// Closes them with n keys each.
void EndKeyBatch(ZuFCurve* const* curves, int count, int n);

// For every key of the first curve, the keys of all three at that index
// agree in interpolation and, when cubic, in tangent mode; false when the
// other two have fewer keys.
bool KeysAgreeInMode(ZuFCurve* curves[3]);

}  // namespace moxsdk_2005_08_beta1
