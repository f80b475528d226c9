/*
 * Keeps the process-wide curve settings in file-local variables behind getters and setters that
 * store the given value unchecked. It also holds a registry pointer that must be set before the
 * two time-warp lookups can find anything. Both lookups walk the pairs from index 0 and stop at
 * the first match, one going from id to node and the other from node to id.
 */
#include "curves/ZuFCurveSettings.h"

#include "base/ZuSortedPairArray.h"

namespace {

int sRotationFilterMode = 2;
double sUnrollPrecision = 0.25;
bool sUnrollPath = false;
bool sApplyConstantKeyReducer = true;
ZuTime sDefaultFramePeriod{1539538600}; // 1/30 s
bool sContinuousTcb = false;
ZuSortedPairArray* sTimeWarpRegistry = nullptr;

} // namespace

int GetRotationFilterMode() { return sRotationFilterMode; }
void SetRotationFilterMode(int mode) { sRotationFilterMode = mode; }
double GetUnrollPrecision() { return sUnrollPrecision; }
void SetUnrollPrecision(double precision) { sUnrollPrecision = precision; }
bool GetUnrollPath() { return sUnrollPath; }
void SetUnrollPath(bool path) { sUnrollPath = path; }
bool GetApplyConstantKeyReducer() { return sApplyConstantKeyReducer; }
void SetApplyConstantKeyReducer(bool apply) { sApplyConstantKeyReducer = apply; }
ZuTime GetDefaultFramePeriod() { return sDefaultFramePeriod; }
void SetDefaultFramePeriod(ZuTime period) { sDefaultFramePeriod = period; }
bool GetContinuousTcb() { return sContinuousTcb; }
void SetContinuousTcb(bool continuous) { sContinuousTcb = continuous; }

void SetTimeWarpRegistry(ZuSortedPairArray* registry)
{
    sTimeWarpRegistry = registry;
}

ZuFCurveNode* FindTimeWarpById(int id)
{
    if (!sTimeWarpRegistry)
        return nullptr;
    // Ids are stored as unsigned 32-bit keys.
    ZuSortedPairKey wanted = ZuSortedPairKey(uint32_t(id));
    for (int i = 0; i < sTimeWarpRegistry->GetCount(); ++i) {
        ZuSortedPairKey key = 0;
        void* value = sTimeWarpRegistry->GetAt(i, &key);
        // Comparing in the stored key form lets a negative id match too.
        if (key == wanted)
            return static_cast<ZuFCurveNode*>(value);
    }
    return nullptr;
}

bool FindTimeWarpId(int& id, ZuFCurveNode* node)
{
    if (!sTimeWarpRegistry || !node)
        return false;
    for (int i = 0; i < sTimeWarpRegistry->GetCount(); ++i) {
        ZuSortedPairKey key = 0;
        if (sTimeWarpRegistry->GetAt(i, &key) == node) {
            // Reverses the conversion in FindTimeWarpById: id -1 is looked up as 4294967295, and
            // that key becomes -1 again here.
            id = int(uint32_t(key));
            return true;
        }
    }
    return false;
}
