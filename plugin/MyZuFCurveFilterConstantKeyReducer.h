#pragma once
#include "curves/ZuFCurveFilterConstantKeyReducer.h"

namespace moxsdk_2005_08_beta1 {

// The constant key reducer with the per-channel precisions of the import or
// the export options; on import a curve of constant keys keeps one.
class MyZuFCurveFilterConstantKeyReducer : public ZuFCurveFilterConstantKeyReducer
{
public:
    explicit MyZuFCurveFilterConstantKeyReducer(bool exportSide);
    ~MyZuFCurveFilterConstantKeyReducer() override;
};

}  // namespace moxsdk_2005_08_beta1
