// libFuzzer entry point of the curve file form: every curve of every block of
// every section of a field file, read and then evaluated.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "curves/ZuFCurve.h"
#include "io/ZuMox.h"

using moxsdk_2005_08_beta1::ZuMox;

namespace {

// Reads curves from the current block until Retrieve fails, then walks the block's fields and
// calls itself for each nested block it can enter. A section must already be open.
void ReadBlock(ZuMox& mox, int depth)
{
    ZuFCurve curve;
    while (curve.Retrieve(&mox, false, true)) {
        // A curve that Retrieve accepted must have sound key blocks and strictly rising key times,
        // so equal times trap too.
        if (!curve.CheckKeyBlocks())
            __builtin_trap();
        for (int i = 1; i < curve.KeyGetCount(); ++i)
            if (curve.KeyGetTime(i - 1) >= curve.KeyGetTime(i))
                __builtin_trap();
        // Runs one index past each end. With no keys it evaluates at ZuTime(-1) and ZuTime(0).
        for (int i = -1; i <= curve.KeyGetCount(); ++i)
            curve.Evaluate(curve.KeyGetCount() > 0 ? curve.KeyGetTimeAll(i) : ZuTime(i));
    }
    // Blocks at depths 0 to 9 have their curves read, but depth 9 goes no deeper, which bounds the
    // recursion.
    if (depth > 8)
        return;
    for (int i = 0; i < mox.GetFieldCount(); ++i) {
        for (int k = 0; k < mox.GetFieldInstanceCount(mox.GetFieldName(i)); ++k) {
            if (!mox.SelectField(i, k))
                break;
            if (mox.FieldHasBlock()) {
                if (mox.EnterFieldBlock())
                    ReadBlock(mox, depth + 1);
                mox.LeaveFieldBlock();
            }
            mox.EndReadField();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    ZuMox mox;
    if (!mox.FileOpenMemory(bytes.empty() ? nullptr : bytes.data(), int(bytes.size()), false, false, nullptr))
        return 0;
    for (int section = 0; section < mox.GetSectionCount(); ++section) {
        // Appended sections count from 0, so section 2 opens with OpenAppendedSection(1).
        if (section == 0 ? mox.OpenFirstSection() : mox.OpenAppendedSection(section - 1)) {
            ReadBlock(mox, 0);
            mox.FinishSection();
        }
    }
    return 0;
}
