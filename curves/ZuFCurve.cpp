/*
 * Keeps the keys of an animation curve in fixed-size blocks behind a growable table, and tells
 * registered receivers about edits. Storage helpers reserve blocks and move records; most edits
 * then write a record and report it through CallbackAddEvent, which merges it into one pending
 * event and delivers that event at once while callbacks are on. Begin and end calls switch
 * callbacks off in between, so a series of edits arrives as one event. Room has to be reserved
 * before a key is written past the count. The update stamp that the reports advance also tells
 * when a cached evaluation is stale.
 */
#include "curves/ZuFCurve.h"

#include "curves/ZuFCurveTreeStamp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Bytes of key blocks and block tables held by all curves. Kept wider than
// the reported figure so that no sum of curves can overflow it.
int64_t sKeyMemoryUsed = 0;
// Shared by all curves and set by the constructor, so it holds its default value until the first
// curve exists.
ZuTime sMinimumKeySpacing;

// Rounds the capacity up to whole table steps, so one key more than a step holds already costs two
// steps.
int TableBytes(int capacity)
{
    return (capacity + ZuFCurve::kKeysPerTableStep - 1) / ZuFCurve::kKeysPerTableStep * ZuFCurve::kTableStepBytes;
}

int TableSlots(int bytes)
{
    // A slot counts as four bytes whatever the size of a pointer. The tables themselves are
    // allocated with sizeof(ZuFCurveKey*), so the memory figure follows this rule and not the real
    // table size.
    return bytes / 4;
}

} // namespace

// A new curve owns no table and no blocks; mLastBlock is -1 until the first reservation.
ZuFCurve::ZuFCurve()
    : mDefaultValue(0.0f), mUpdateStamp(0), mCallbacksEnabled(true), mEventsRecorded(true), mReceiverCount(0),
      mCallbackRemovals(0), mFirstReceiver{nullptr, nullptr}, mMoreReceivers(16), mModifyNesting(0),
      mBlocks(nullptr), mKeyCount(0), mKeyCapacity(0), mLastBlock(-1), mPreExtrapolation(eExtrapolationConstant),
      mPreExtrapolationCount(0), mPostExtrapolation(eExtrapolationConstant), mPostExtrapolationCount(0), mTag(0),
      mSearchHint(0), mCandidateTime(ZuTimeInfinite), mCandidateValue(0.0f), mCandidateCached(false),
      mCandidateStamp(0), mColor{1.0f, 1.0f, 1.0f}, mEditCount(0), mEvaluationCache(nullptr)
{
    sMinimumKeySpacing.SetFromSeconds(0.00001);
}

ZuFCurve::~ZuFCurve()
{
    KeyClear();
    // Both switches are forced on so that receivers hear eDestroyed even from a curve that was
    // silenced. Anything still pending is merged into that last event, and by then the keys are
    // gone.
    mCallbacksEnabled = true;
    mEventsRecorded = true;
    CallbackAddEvent(ZuFCurveEvent::eDestroyed, -1);
    ReleaseEvaluationCache();
}

// Returns null instead of throwing when memory runs out.
ZuFCurve* ZuFCurve::Create()
{
    return new (std::nothrow) ZuFCurve();
}

void ZuFCurve::Destroy(ZuFCurve* curve)
{
    if (curve)
        curve->Destroy();
}

int ZuFCurve::GetKeyMemoryUsed()
{
    // The total is clamped to INT_MAX because it can outgrow the int that callers get.
    return sKeyMemoryUsed > INT_MAX ? INT_MAX : int(sKeyMemoryUsed);
}

ZuTime ZuFCurve::GetMinimumKeySpacing()
{
    return sMinimumKeySpacing;
}

// --- Storage -------------------------------------------------------------

bool ZuFCurve::AllocateBlock(int block)
{
    // Zeroed, because CopyFrom copies whole blocks, including slots that never held a key.
    void* bytes = std::calloc(1, kBlockBytes);
    if (!bytes)
        return false;
    mBlocks[block] = static_cast<ZuFCurveKey*>(bytes);
    sKeyMemoryUsed += kBlockBytes;
    if (block > mLastBlock)
        mLastBlock = block;
    return true;
}

// The block must exist, since the memory figure drops regardless. mLastBlock is left alone, so
// callers that go on using the table have to correct it.
void ZuFCurve::FreeBlock(int block)
{
    std::free(mBlocks[block]);
    mBlocks[block] = nullptr;
    sKeyMemoryUsed -= kBlockBytes;
}

// Makes room for n keys by growing the table first and then adding blocks without gaps. It never
// shrinks anything and leaves mKeyCount alone. If the table cannot be had, the curve is unchanged;
// if a block cannot, those already added stay for a later call.
bool ZuFCurve::ResizeKeyBuffer(int n)
{
    if (n > kMaxKeyCount)
        return false;
    if (n > mKeyCapacity) {
        int bytes = TableBytes(n);
        int slots = TableSlots(bytes);
        auto** table = static_cast<ZuFCurveKey**>(std::calloc(size_t(slots), sizeof(ZuFCurveKey*)));
        if (!table)
            return false;
        sKeyMemoryUsed += bytes;
        if (mBlocks) {
            // Only the block pointers move to the new table. The keys stay at their addresses, so
            // pointers to them survive the growth.
            std::memcpy(table, mBlocks, size_t(mKeyCapacity / kKeysPerBlock) * sizeof(ZuFCurveKey*));
            sKeyMemoryUsed -= TableBytes(mKeyCapacity);
            std::free(mBlocks);
        }
        mBlocks = table;
        // The capacity is a whole number of blocks, which is why dividing it by kKeysPerBlock
        // gives back the slot count everywhere else.
        mKeyCapacity = slots * kKeysPerBlock;
    }
    bool reserved = true;
    if (mBlocks) {
        // For n = 0 the division truncates -1 to block 0, so a curve that has a table still gets
        // its first block.
        int lastNeeded = (n - 1) / kKeysPerBlock;
        while (mLastBlock < lastNeeded) {
            if (!AllocateBlock(mLastBlock + 1)) {
                reserved = false;
                break;
            }
        }
    }
    ClearCandidate();
    return reserved;
}

// Leaves mKeyCount as it is; KeyClear resets it right after, and KeyShrink calls this only when it
// is already 0.
void ZuFCurve::ReleaseAll()
{
    ReleaseEvaluationCache();
    if (!mBlocks)
        return;
    for (int b = 0; b < mKeyCapacity / kKeysPerBlock; ++b)
        if (mBlocks[b])
            FreeBlock(b);
    sKeyMemoryUsed -= TableBytes(mKeyCapacity);
    std::free(mBlocks);
    mBlocks = nullptr;
    mKeyCapacity = 0;
    mLastBlock = -1;
}

// Gives back the blocks past the last key and, where it pays, part of the table. The keys stay
// where they are, and an empty curve gives up everything.
void ZuFCurve::KeyShrink()
{
    if (!mBlocks)
        return;
    if (mKeyCount == 0) {
        ReleaseAll();
        return;
    }
    int k = (mKeyCount - 1) / kKeysPerBlock;
    int freed = 0;
    for (int b = k + 1; b <= mLastBlock && mBlocks[b]; ++b) {
        FreeBlock(b);
        ++freed;
    }
    mLastBlock -= freed;
    // The table is replaced only when it is clearly too large. With a table of four steps and keys
    // for one and a half, 1 + 1 < 4 holds and two steps remain; with a table of two steps it does
    // not, and the table stays.
    if (mKeyCount / kKeysPerTableStep + 1 < mKeyCapacity / kKeysPerTableStep) {
        int bytes = TableBytes(mKeyCount);
        auto** table = static_cast<ZuFCurveKey**>(std::calloc(size_t(TableSlots(bytes)), sizeof(ZuFCurveKey*)));
        if (!table)
            return; // the larger table keeps serving
        sKeyMemoryUsed += bytes;
        // Every block in use, which at a whole number of steps is one fewer
        // than count / 25 + 1.
        std::memcpy(table, mBlocks, size_t(mLastBlock + 1) * sizeof(ZuFCurveKey*));
        sKeyMemoryUsed -= TableBytes(mKeyCapacity);
        std::free(mBlocks);
        mBlocks = table;
        mKeyCapacity = TableSlots(bytes) * kKeysPerBlock;
    }
}

// Tells whether table, blocks and count agree: blocks must fill the table from slot 0 without
// gaps, and every slot after them must be null.
bool ZuFCurve::CheckKeyBlocks() const
{
    if (!mBlocks)
        return mLastBlock == -1 && mKeyCount == 0;
    int slots = mKeyCapacity / kKeysPerBlock;
    if (mLastBlock == -1) {
        for (int b = 0; b < slots; ++b)
            if (mBlocks[b])
                return false;
        return mKeyCount == 0;
    }
    int lastUsed = (mKeyCount - 1) / kKeysPerBlock;
    for (int b = 0; b < slots; ++b) {
        // Reserved blocks past the last key are legal, so a slot has to be empty only when it lies
        // beyond both the last used and the last allocated block.
        bool unused = b > lastUsed && b > mLastBlock;
        if (unused != (mBlocks[b] == nullptr))
            return false;
    }
    return true;
}

int ZuFCurve::KeyGetSelectionCount() const
{
    int n = 0;
    for (int i = 0; i < mKeyCount; ++i)
        if (KeyGetPtr(i)->GetSelected())
            ++n;
    return n;
}

void ZuFCurve::MoveRecords(int to, int from, int n)
{
    // Downward moves only (to < from), run by run inside the blocks.
    while (n > 0) {
        // A run ends where either the target or the source block ends. If blocks held 10 keys,
        // moving 5 records from 13 to 8 would take a run of 2 up to slot 9 and then a run of 3
        // from 15 to 10.
        int run = n;
        run = std::min(run, kKeysPerBlock - to % kKeysPerBlock);
        run = std::min(run, kKeysPerBlock - from % kKeysPerBlock);
        std::memmove(KeyGetPtr(to), KeyGetPtr(from), size_t(run) * sizeof(ZuFCurveKey));
        to += run;
        from += run;
        n -= run;
    }
}

void ZuFCurve::ShiftUpFrom(int p)
{
    // Index count is reserved, so every block up to count / 25 exists.
    int pBlock = p / kKeysPerBlock;
    // Runs before the count goes up, so mKeyCount is the index the last key will move to. Working
    // from the last block down lets each block take its neighbour's last record before that
    // neighbour is shifted over it.
    for (int b = mKeyCount / kKeysPerBlock; b > pBlock; --b) {
        std::memmove(&mBlocks[b][1], &mBlocks[b][0], size_t(kKeysPerBlock - 1) * sizeof(ZuFCurveKey));
        mBlocks[b][0] = mBlocks[b - 1][kKeysPerBlock - 1];
    }
    int slot = p % kKeysPerBlock;
    // When p is the last slot of its block, its record has already been carried into the next
    // block and nothing is left to shift.
    if (slot < kKeysPerBlock - 1)
        std::memmove(&mBlocks[pBlock][slot + 1], &mBlocks[pBlock][slot],
                     size_t(kKeysPerBlock - 1 - slot) * sizeof(ZuFCurveKey));
}

// --- Storage primitives --------------------------------------------------

int ZuFCurve::KeyInsert(ZuTime time, const ZuFCurveKey& key, int* hint)
{
    ZuFCurveKey copy = key; // the record may live in this curve
    // Room for one more key is reserved even if the time turns out to be taken. When that fails,
    // no key has been touched.
    if (!ResizeKeyBuffer(mKeyCount + 1))
        return -1;
    ClearCandidate();
    int p = 0;
    if (mKeyCount > 0) {
        // Exactness is decided on the times, not on the fractional index,
        // which can round onto a neighbour in long segments.
        Location at = Locate(time, hint);
        // A key at exactly this time is overwritten in place, so times stay unique and the count
        // does not change.
        if (at.mKind == Location::eExact) {
            copy.SetTime(time);
            KeySetRecord(at.mIndex, copy);
            return at.mIndex;
        }
        // The new key goes right after the one Locate names: if that is key 3, the new key becomes
        // 4 and the old keys from 4 on move up by one.
        p = at.mKind == Location::eBefore ? 0 : at.mIndex + 1;
    }
    if (p < mKeyCount)
        ShiftUpFrom(p);
    ++mKeyCount;
    ZuFCurveKey* slot = KeyGetPtr(p);
    *slot = copy;
    // The copied record still carries its own time, which may differ from the one asked for.
    slot->SetTime(time);
    if (hint)
        *hint = p;
    CallbackAddEvent(ZuFCurveEvent::eKeyAdded, p);
    return p;
}

// sourceIndex is not checked. The source may be this very curve, since KeyInsert copies the record
// before it shifts anything.
int ZuFCurve::KeyInsertFrom(ZuTime time, const ZuFCurve& source, int sourceIndex, int* hint)
{
    return KeyInsert(time, *source.KeyGetPtr(sourceIndex), hint);
}

// Overwrites a key, or appends when index equals the count and a reserved block has the slot. The
// time must lie strictly between those of the neighbours; otherwise it returns false and no key
// changes, though the candidate is dropped either way.
bool ZuFCurve::KeySetRecord(int index, const ZuFCurveKey& key)
{
    ClearCandidate();
    if (index < 0 || index > mKeyCount || (index == mKeyCount && index >= BlocksAvailable()))
        return false;
    if (index > 0 && KeyGetTime(index - 1) >= key.GetTime())
        return false;
    if (index < mKeyCount - 1 && key.GetTime() >= KeyGetTime(index + 1))
        return false;
    ZuFCurveKey copy = key;
    *KeyGetPtr(index) = copy;
    if (index < mKeyCount) {
        CallbackAddEvent(ZuFCurveEvent::eKeyRewritten, index);
    } else {
        // index equals the old count here, so both events name the same new key and the event
        // count rises by two.
        int old = mKeyCount;
        mKeyCount = index + 1;
        CallbackAddEvent(ZuFCurveEvent::eKeyAdded, old);
        CallbackAddEvent(ZuFCurveEvent::eKeyAdded, index);
    }
    return true;
}

bool ZuFCurve::KeySetFrom(int index, const ZuFCurve& source, int sourceIndex)
{
    return KeySetRecord(index, *source.KeyGetPtr(sourceIndex));
}

// Appends without comparing times, unlike KeySetRecord, so the caller must pass a time later than
// the last key's.
int ZuFCurve::KeyAppendFrom(ZuTime time, const ZuFCurve& source, int sourceIndex)
{
    ZuFCurveKey copy = *source.KeyGetPtr(sourceIndex);
    if (!ResizeKeyBuffer(mKeyCount + 1))
        return -1;
    copy.SetTime(time);
    int index = mKeyCount;
    *KeyGetPtr(index) = copy;
    ++mKeyCount;
    ClearCandidate();
    CallbackAddEvent(ZuFCurveEvent::eKeyAdded, index);
    return index;
}

// The quick way to append: no order check and no event. Callers supply increasing times and must
// not rely on receivers hearing of the key.
int ZuFCurve::KeyAppend(ZuTime time, float value)
{
    if (!ResizeKeyBuffer(mKeyCount + 1))
        return -1;
    int index = mKeyCount;
    ZuFCurveKey* key = KeyGetPtr(index);
    // The slot may hold a removed key; none of its flags carry over.
    WriteAutoCubic(key, time, value);
    ++mKeyCount;
    ClearCandidate();
    // No event is raised, so both counters are advanced by hand; otherwise a value cached by
    // EvaluateCached would still look current.
    ++mUpdateStamp;
    ++mEditCount;
    return index;
}

void ZuFCurve::SetColor(const float* color)
{
    if (color)
        std::memcpy(mColor, color, sizeof mColor);
}

// --- Change notification -------------------------------------------------

void ZuFCurve::CallbackAddEvent(int type, int keyIndex)
{
    // Counted even while events are not recorded, so mEditCount shows edits that neither receivers
    // nor the update stamp show.
    ++mEditCount;
    if (!mEventsRecorded)
        return;
    // Once the whole curve (-1) is named, later key indices do not narrow it.
    if (mEvent.mEventCount == 0 || keyIndex == -1)
        mEvent.mFirstIndex = keyIndex;
    else if (mEvent.mFirstIndex != -1 && keyIndex < mEvent.mFirstIndex)
        mEvent.mFirstIndex = keyIndex;
    // The whole-curve index -1 never raises the last index.
    if (keyIndex > mEvent.mLastIndex)
        mEvent.mLastIndex = keyIndex;
    mEvent.mType |= type;
    ++mEvent.mEventCount;
    // Selection changes count in the upper 16 bits and all others from bit 0: a stamp of 5 becomes
    // 0x10005 after a selection and 6 after a value edit.
    mUpdateStamp += (type & ZuFCurveEvent::eSelection) ? 0x10000u : 1u;
    // With callbacks off the event stays pending and goes on collecting until CallbackEnable
    // switches them on again.
    if (mCallbacksEnabled)
        Announce();
}

// mFirstReceiver means something only while the count is above 0; the other receivers are in
// mMoreReceivers.
bool ZuFCurve::IsRegistered(ZuFCurveCallback function, void* object) const
{
    auto same = [function, object](const Receiver& r) { return r.mFunction == function && r.mObject == object; };
    if (mReceiverCount > 0 && same(mFirstReceiver))
        return true;
    for (int i = 0; i < mMoreReceivers.GetCount(); ++i)
        if (same(mMoreReceivers[i]))
            return true;
    return false;
}

void ZuFCurve::Announce()
{
    int n = GetCallbackCount();
    if (n > 0) {
        // Delivery runs over the list as it was when the announcement began,
        // skipping receivers removed meanwhile; receivers added during it
        // hear from the next announcement on.
        Receiver local[8];
        std::unique_ptr<Receiver[]> heap;
        Receiver* snapshot = local;
        // Up to eight receivers fit on the stack, so the usual announcement allocates nothing.
        if (n > 8) {
            heap.reset(new (std::nothrow) Receiver[size_t(n)]);
            snapshot = heap.get();
        }
        if (snapshot) {
            snapshot[0] = mFirstReceiver;
            for (int i = 1; i < n; ++i)
                snapshot[i] = mMoreReceivers[i - 1];
            unsigned removals = mCallbackRemovals;
            for (int i = 0; i < n; ++i) {
                // The search through the list is needed only once a receiver has been removed
                // during this delivery, which the counter shows.
                if (mCallbackRemovals != removals && !IsRegistered(snapshot[i].mFunction, snapshot[i].mObject))
                    continue;
                snapshot[i].mFunction(this, &mEvent, snapshot[i].mObject);
            }
        } else {
            // No room for a snapshot: walk the live list, bounded by its count.
            for (int i = 0; i < GetCallbackCount(); ++i) {
                const Receiver& r = i == 0 ? mFirstReceiver : mMoreReceivers[i - 1];
                r.mFunction(this, &mEvent, r.mObject);
            }
        }
    }
    // The event is emptied even when nobody is registered, so old changes do not leak into a later
    // announcement.
    mEvent.Reset();
}

void ZuFCurve::CallbackEnable(bool enable)
{
    if (enable == mCallbacksEnabled)
        return;
    // Pending changes go out before the switch is set, so an edit a receiver makes meanwhile does
    // not start a nested announcement.
    if (enable && mEvent.mEventCount > 0)
        Announce();
    mCallbacksEnabled = enable;
}

// Duplicates are accepted: a pair added twice is called twice and has to be removed twice. If the
// list cannot grow, the receiver is not registered and the count stays as it was.
void ZuFCurve::AddCallback(ZuFCurveCallback function, void* object)
{
    if (mReceiverCount == 0)
        mFirstReceiver = Receiver{function, object};
    else if (mMoreReceivers.Add(Receiver{function, object}) < 0)
        return;
    ++mReceiverCount;
}

// Removes one registration of the pair, the newest first; an unknown pair changes nothing.
void ZuFCurve::RemoveCallback(ZuFCurveCallback function, void* object)
{
    for (int i = mMoreReceivers.GetCount() - 1; i >= 0; --i) {
        if (mMoreReceivers[i].mFunction == function && mMoreReceivers[i].mObject == object) {
            mMoreReceivers.RemoveAt(i);
            --mReceiverCount;
            ++mCallbackRemovals;
            return;
        }
    }
    if (mReceiverCount > 0 && mFirstReceiver.mFunction == function && mFirstReceiver.mObject == object) {
        // The oldest entry of the list moves up, because mFirstReceiver must be filled whenever
        // any receiver is left.
        if (mMoreReceivers.GetCount() > 0)
            mFirstReceiver = mMoreReceivers.RemoveAt(0);
        --mReceiverCount;
        ++mCallbackRemovals;
    }
}

// Opens a bracket, which may be nested, and returns whether callbacks were on before it. Each call
// needs its KeyModifyEnd.
bool ZuFCurve::KeyModifyBegin()
{
    ++mModifyNesting;
    bool wasEnabled = mCallbacksEnabled;
    mCallbacksEnabled = false;
    return wasEnabled;
}

void ZuFCurve::KeyModifyEnd()
{
    // Records written through pointers inside the bracket announce nothing.
    ++mEditCount;
    if (mModifyNesting <= 0)
        return; // an end without a begin closes nothing
    // Only the outermost end switches callbacks on, which delivers everything collected as one
    // event. It does so whatever their state was before the bracket.
    if (--mModifyNesting == 0) {
        ClearCandidate();
        CallbackEnable(true);
    }
}

// Reserves n slots for keys that the caller then writes directly. The bracket is open even when
// this returns false, so KeyBatchEnd is still due.
bool ZuFCurve::KeyBatchBegin(int n)
{
    KeyModifyBegin();
    return ResizeKeyBuffer(n);
}

void ZuFCurve::KeyBatchEnd(int n)
{
    // The count cannot pass the keys the blocks hold.
    mKeyCount = n < 0 ? 0 : std::min(n, BlocksAvailable());
    ++mEditCount;
    if (mCandidateCached)
        ClearCandidate(); // written keys announce nothing, so no stamp marks the cache stale
    if (mModifyNesting <= 0)
        return;
    if (--mModifyNesting == 0) {
        ClearCandidate();
        CallbackEnable(true);
    }
}

// --- Curve settings ------------------------------------------------------

void ZuFCurve::StoreDefaultValue(float value)
{
    // Raises no event and leaves the update stamp alone; that is up to the callers.
    mDefaultValue = value;
    ZuFCurveTreeStamp().Touch();
}

void ZuFCurve::SetDefaultValue(float value)
{
    StoreDefaultValue(value);
    CallbackAddEvent(ZuFCurveEvent::eDefaultValue, -1);
}

// Receivers are not told, but the stamp moves, so cached evaluations are still noticed as stale.
void ZuFCurve::SetDefaultValueSilently(float value)
{
    StoreDefaultValue(value);
    ++mUpdateStamp;
    ++mEditCount;
}

// Extrapolation concerns the curve as a whole, hence the index -1 in the events of these four
// setters.
void ZuFCurve::SetPreExtrapolation(int type)
{
    mPreExtrapolation = type;
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, -1);
}

void ZuFCurve::SetPreExtrapolationCount(int count)
{
    mPreExtrapolationCount = count;
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, -1);
}

void ZuFCurve::SetPostExtrapolation(int type)
{
    mPostExtrapolation = type;
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, -1);
}

void ZuFCurve::SetPostExtrapolationCount(int count)
{
    mPostExtrapolationCount = count;
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, -1);
}

void ZuFCurve::WriteAutoCubic(ZuFCurveKey* key, ZuTime time, float value)
{
    // What Init then Set write, encoded once; field by field, so the slot's
    // padding stays as Set leaves it.
    static const ZuFCurveKey shape = [] {
        ZuFCurveKey fresh;
        fresh.Set(ZuTime(), 0.0f, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAuto, 0.0f, 0.0f, 0,
                  ZuFCurveKey::kDefaultWeightValue, ZuFCurveKey::kDefaultWeightValue, 0.0f, 0.0f);
        return fresh;
    }();
    key->SetTime(time);
    key->SetValue(value);
    // The flags are replaced and not merged, which clears whatever an earlier key left in the
    // slot.
    key->SetFlags(shape.GetFlags());
    std::memcpy(key->GetDataPtr(), shape.GetDataPtr(), sizeof(float) * 4);
}

// --- Single-key edits ----------------------------------------------------

bool ZuFCurve::PrepareKeyWrite(int index)
{
    // index may equal the count, which means append. Times are not compared here, so KeySet,
    // KeySetAutoCubic and KeySetTCB leave the order of keys to their callers.
    if (index < 0 || index > mKeyCount)
        return false;
    if (index == mKeyCount) {
        if (index >= BlocksAvailable())
            return false;
        KeyGetPtr(index)->Init(); // a fresh key, whatever the slot held
    }
    return true;
}

// Second half of a write that PrepareKeyWrite allowed. Only here does an appended key enter the
// count, so it is complete before receivers can see it.
void ZuFCurve::FinishKeyWrite(int index)
{
    if (index < mKeyCount) {
        CallbackAddEvent(ZuFCurveEvent::eKeyRewritten, index);
        return;
    }
    int old = mKeyCount;
    mKeyCount = index + 1;
    CallbackAddEvent(ZuFCurveEvent::eKeyAdded, old);
    CallbackAddEvent(ZuFCurveEvent::eKeyAdded, index);
}

// Does not reserve room: appending fails unless ResizeKeyBuffer or KeyBatchBegin has provided the
// slot.
bool ZuFCurve::KeySet(int index, ZuTime time, float value, int interpolation, int tangentMode, float data0,
                      float data1, int weightMode, float rightWeight, float nextLeftWeight, float rightVelocity,
                      float nextLeftVelocity)
{
    if (!PrepareKeyWrite(index))
        return false;
    KeyGetPtr(index)->Set(time, value, interpolation, tangentMode, data0, data1, weightMode, rightWeight,
                          nextLeftWeight, rightVelocity, nextLeftVelocity);
    FinishKeyWrite(index);
    return true;
}

bool ZuFCurve::KeySetAutoCubic(int index, ZuTime time, float value)
{
    // An existing key takes the full Set; only an append uses the shorter path with the prepared
    // flags and data.
    if (index != mKeyCount)
        return KeySet(index, time, value, ZuFCurveKey::eInterpolationCubic, ZuFCurveKey::eTangentAuto, 0.0f, 0.0f, 0,
                      ZuFCurveKey::kDefaultWeightValue, ZuFCurveKey::kDefaultWeightValue, 0.0f, 0.0f);
    if (!PrepareKeyWrite(index))
        return false;
    WriteAutoCubic(KeyGetPtr(index), time, value);
    FinishKeyWrite(index);
    return true;
}

bool ZuFCurve::KeySetTCB(int index, ZuTime time, float value, float tension, float continuity, float bias)
{
    if (!PrepareKeyWrite(index))
        return false;
    KeyGetPtr(index)->SetTCB(time, value, tension, continuity, bias);
    FinishKeyWrite(index);
    return true;
}

// Like the other setters of a single field below, this does not check the index, which must name
// an existing key. The write comes before the event, so receivers read the new state.
void ZuFCurve::KeySetInterpolation(int index, int interpolation)
{
    KeyGetPtr(index)->SetInterpolation(interpolation);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

void ZuFCurve::KeySetConstantMode(int index, int mode)
{
    KeyGetPtr(index)->SetConstantMode(mode);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

void ZuFCurve::KeySetTangentMode(int index, int mode)
{
    KeyGetPtr(index)->SetTangentMode(mode);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

void ZuFCurve::KeySetTangentWeightMode(int index, int mode, int mask)
{
    KeyGetPtr(index)->SetTangentWeightMode(mode, mask);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

void ZuFCurve::KeySetTangentVelocityMode(int index, int mode, int mask)
{
    KeyGetPtr(index)->SetTangentVelocityMode(mode, mask);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

void ZuFCurve::KeySetData(int index, int dataIndex, float value)
{
    KeyGetPtr(index)->SetDataFloat(dataIndex, value);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

void ZuFCurve::KeySetRawData(int index, int dataIndex, float value)
{
    KeyGetPtr(index)->SetRawData(dataIndex, value);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

void ZuFCurve::KeySetValue(int index, float value)
{
    KeyGetPtr(index)->SetValue(value);
    CallbackAddEvent(ZuFCurveEvent::eKeyValue, index);
}

// Reports values that the caller has already written for first to last, both included; it changes
// no key itself.
void ZuFCurve::KeyValuesSet(int first, int last)
{
    if (first > last)
        return;
    // The shortcut below suits only a pending event. With callbacks on, each key is announced
    // separately; with recording off, only edits are counted; and an index of -1 would mean the
    // whole curve.
    if (mCallbacksEnabled || !mEventsRecorded || first < 0) {
        for (int i = first; i <= last; ++i)
            CallbackAddEvent(ZuFCurveEvent::eKeyValue, i);
        return;
    }
    // The events of increasing indices: only the first can lower the
    // event's first index, only the last raise its last one.
    const int n = last - first + 1;
    CallbackAddEvent(ZuFCurveEvent::eKeyValue, first);
    // For keys 4 to 9, n is 6: the call above accounts for key 4, and the other five are added
    // here and to the event count and stamp below.
    mEditCount += uint64_t(n - 1);
    if (last > mEvent.mLastIndex)
        mEvent.mLastIndex = last;
    mEvent.mEventCount += n - 1;
    mUpdateStamp += uint32_t(n - 1);
}

void ZuFCurve::KeyIncValue(int index, float x)
{
    KeyGetPtr(index)->IncValue(x);
    CallbackAddEvent(ZuFCurveEvent::eKeyValue, index);
}

void ZuFCurve::KeyMultValue(int index, float x)
{
    KeyGetPtr(index)->MultValue(x);
    CallbackAddEvent(ZuFCurveEvent::eKeyValue, index);
}

void ZuFCurve::KeyMultDerivative(int index, float factor)
{
    KeyGetPtr(index)->MultDerivative(factor);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

// The keys are not sorted again, so the new time has to stay between those of the neighbours for
// searches by time to work.
void ZuFCurve::KeySetTime(int index, ZuTime time)
{
    KeyGetPtr(index)->SetTime(time);
    CallbackAddEvent(ZuFCurveEvent::eKeyTime, index);
}

void ZuFCurve::KeyIncTime(int index, int64_t ticks)
{
    KeyGetPtr(index)->IncTime(ticks);
    CallbackAddEvent(ZuFCurveEvent::eKeyTime, index);
}

// Reported as a selection event, which moves the upper half of the stamp and not the part that
// counts changes to the curve itself.
void ZuFCurve::KeySetSelected(int index, bool selected)
{
    KeyGetPtr(index)->SetSelected(selected);
    CallbackAddEvent(ZuFCurveEvent::eSelection, index);
}

void ZuFCurve::KeySetTangentMarks(int index, int marks)
{
    KeyGetPtr(index)->SetTangentMarks(marks);
    CallbackAddEvent(ZuFCurveEvent::eSelection, index);
}

void ZuFCurve::KeySetBreak(int index, bool brk)
{
    KeyGetPtr(index)->SetBreak(brk);
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, index);
}

// --- Edits over all keys -------------------------------------------------

void ZuFCurve::KeySelectAll()
{
    Bracket bracket(*this);
    // Keys that are already selected are skipped, so they raise no event; the two loops below do
    // the same.
    for (int i = mKeyCount - 1; i >= 0; --i)
        if (!KeyGetSelected(i))
            KeySetSelected(i, true);
}

void ZuFCurve::KeyUnselectAll()
{
    Bracket bracket(*this);
    for (int i = mKeyCount - 1; i >= 0; --i)
        if (KeyGetSelected(i))
            KeySetSelected(i, false);
}

void ZuFCurve::KeyClearTangentMarks()
{
    Bracket bracket(*this);
    for (int i = mKeyCount - 1; i >= 0; --i)
        if (KeyGetTangentMarks(i) != 0)
            KeySetTangentMarks(i, 0);
}

bool ZuFCurve::KeySetValues(bool selectedOnly, float value)
{
    ClearCandidate();
    Bracket bracket(*this);
    if (mKeyCount > 0) {
        for (int i = 0; i < mKeyCount; ++i)
            if (!selectedOnly || KeyGetSelected(i))
                KeySetValue(i, value);
    } else if (!selectedOnly) {
        // A curve without keys is represented by its default value, so that takes the new value,
        // unless only selected keys were meant.
        SetDefaultValue(value);
    }
    return true;
}

bool ZuFCurve::ScaleKeys(bool selectedOnly, float factor, bool values, bool derivatives)
{
    ClearCandidate();
    Bracket bracket(*this);
    if (mKeyCount == 0) {
        if (!selectedOnly && values)
            SetDefaultValue(mDefaultValue * factor);
        return true;
    }
    if (!selectedOnly)
        SetDefaultValue(mDefaultValue * factor);
    for (int i = 0; i < mKeyCount; ++i) {
        if (selectedOnly && !KeyGetSelected(i))
            continue;
        if (values)
            KeyMultValue(i, factor);
        if (derivatives)
            KeyMultDerivative(i, factor);
    }
    return true;
}

bool ZuFCurve::KeyMultValues(bool selectedOnly, float factor)
{
    return ScaleKeys(selectedOnly, factor, true, false);
}

// Values and slopes are scaled together, which stretches the shape: with factor 2, a key of value
// 3 and slope 2 becomes value 6 and slope 4.
bool ZuFCurve::KeyScaleValue(bool selectedOnly, float factor)
{
    return ScaleKeys(selectedOnly, factor, true, true);
}

bool ZuFCurve::KeyMultDerivatives(bool selectedOnly, float factor)
{
    return ScaleKeys(selectedOnly, factor, false, true);
}

// --- Key count changes ---------------------------------------------------

void ZuFCurve::KeyClear()
{
    ClearCandidate();
    Bracket bracket(*this);
    // Read before the reset, since the second event below still needs the old count.
    int old = mKeyCount;
    ReleaseAll();
    mKeyCount = 0;
    CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, 0);
    CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, old);
}

bool ZuFCurve::KeyRemoveAt(int index)
{
    if (index < 0 || index >= mKeyCount)
        return false;
    Bracket bracket(*this);
    if (mKeyCount == 1) {
        // The value of the only key becomes the default, so it is not lost when the curve runs
        // empty.
        StoreDefaultValue(KeyGetValue(0));
        CallbackAddEvent(ZuFCurveEvent::eDefaultValue, -1);
    }
    if (index < mKeyCount - 1) {
        // A record also carries the left side of the key after it, as the nextLeft arguments of
        // KeySet show. Removing this record would take that tangent along, so it is read first and
        // put back once the next key has moved down.
        ZuFCurveTangentInfo left = KeyGetLeftTangentInfo(index + 1);
        MoveRecords(index, index + 1, mKeyCount - index - 1);
        // The tangent goes back on a curve that no longer counts the
        // stale last slot, so neighbour slopes see the real last key.
        --mKeyCount;
        KeySetLeftTangentInfo(index, left);
    } else {
        --mKeyCount;
    }
    CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, index);
    return true;
}

// Removes the keys from first to last, both included, after clamping them to the existing ones. A
// range that is empty after that removes nothing and still returns true; only a curve without keys
// returns false.
bool ZuFCurve::KeyRemove(int first, int last)
{
    if (mKeyCount == 0)
        return false;
    ClearCandidate();
    // Read now because the key may be gone by the time the emptied curve needs it as its default
    // value.
    float firstValue = KeyGetValue(0);
    Bracket bracket(*this);
    if (first < 0)
        first = 0;
    if (last > mKeyCount - 1)
        last = mKeyCount - 1;
    if (first == last) {
        KeyRemoveAt(first);
    } else if (first == 0 && last == mKeyCount - 1) {
        KeyClear();
    } else if (first < last) {
        ZuFCurveTangentInfo left;
        if (last + 1 < mKeyCount)
            left = KeyGetLeftTangentInfo(last + 1);
        // Blocks holding only removed keys go whole.
        int firstBlock = first / kKeysPerBlock;
        // Suppose blocks held 10 keys and 5 to 32 were removed from 45. Blocks 1 and 2 are freed
        // and blocks 3 and 4 slide into their place. Key 33 is then at 33 - 20 = 13 and the end at
        // 25, so 12 records move from 13 to 5, and 17 keys remain.
        int nextBlock = (last + 1) / kKeysPerBlock;
        int freed = nextBlock - firstBlock - 1;
        if (freed > 0) {
            for (int b = firstBlock + 1; b < nextBlock; ++b)
                FreeBlock(b);
            for (int b = nextBlock; b <= mLastBlock; ++b)
                mBlocks[b - freed] = mBlocks[b];
            for (int b = mLastBlock - freed + 1; b <= mLastBlock; ++b)
                mBlocks[b] = nullptr;
            mLastBlock -= freed;
        } else {
            // A range inside one block gives -1, which would spoil the offsets below.
            freed = 0;
        }
        int from = last + 1 - freed * kKeysPerBlock;
        int end = mKeyCount - freed * kKeysPerBlock;
        MoveRecords(first, from, end - from);
        mKeyCount -= last - first + 1;
        // If the range reached the last key, no key follows that would need its left tangent back.
        if (first < mKeyCount)
            KeySetLeftTangentInfo(first, left);
        CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, first);
        CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, last);
    }
    if (mKeyCount == 0) {
        StoreDefaultValue(firstValue);
        CallbackAddEvent(ZuFCurveEvent::eDefaultValue, -1);
    }
    return true;
}

// Both ends are exclusive. With keys at times 1, 2, 3 and 4, start 2 and end 4, first becomes
// index 2 and last is lowered from 3 to 2, so only the key at time 3 goes.
bool ZuFCurve::KeyRemoveBetween(ZuTime start, ZuTime end)
{
    if (mKeyCount == 0)
        return false;
    // Stays at the count when start lies after the last key, so the range is empty and KeyRemove
    // takes nothing away.
    int first = mKeyCount;
    Location at = Locate(start, nullptr);
    if (at.mKind == Location::eBefore)
        first = 0;
    else if (at.mKind != Location::eAfter)
        first = at.mIndex + 1;
    int hint = mKeyCount - 1;
    int last = FloorIndex(end, &hint);
    if (last >= 0 && KeyGetTime(last) == end)
        --last;
    return KeyRemove(first, last);
}

// --- Whole curves --------------------------------------------------------

bool ZuFCurve::CopyFrom(const ZuFCurve& source, bool withKeys)
{
    if (&source == this)
        return true;
    Bracket bracket(*this);
    bool copied = true;
    if (!withKeys) {
        KeyClear();
        StoreDefaultValue(source.mDefaultValue);
        CallbackAddEvent(ZuFCurveEvent::eDefaultValue, -1);
    } else {
        StoreDefaultValue(source.mDefaultValue);
        if (source.mKeyCount == 0)
            CallbackAddEvent(ZuFCurveEvent::eDefaultValue, -1);
        // Room is reserved before the count changes, because blocks up to the source's last one
        // must exist for the copy below.
        if (ResizeKeyBuffer(source.mKeyCount)) {
            CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, 0);
            // On a curve that had no keys this index is -1, which names the whole curve.
            CallbackAddEvent(ZuFCurveEvent::eKeyRemoved, mKeyCount - 1);
            mKeyCount = source.mKeyCount;
            if (mKeyCount > 0) {
                // Whole blocks are copied up to the one with the last key. Any further blocks this
                // curve has reserved remain for later keys.
                for (int b = 0; b <= (mKeyCount - 1) / kKeysPerBlock; ++b)
                    std::memcpy(static_cast<void*>(mBlocks[b]), source.mBlocks[b], kBlockBytes);
                CallbackAddEvent(ZuFCurveEvent::eKeyAdded, 0);
                CallbackAddEvent(ZuFCurveEvent::eKeyAdded, mKeyCount - 1);
            }
        } else {
            copied = false; // no room: this curve keeps its keys
        }
    }
    std::memcpy(mColor, source.mColor, sizeof mColor);
    mTag = source.mTag;
    mCandidateTime = source.mCandidateTime;
    mCandidateValue = source.mCandidateValue;
    mCandidateCached = false;
    mPreExtrapolation = source.mPreExtrapolation;
    mPreExtrapolationCount = source.mPreExtrapolationCount;
    mPostExtrapolation = source.mPostExtrapolation;
    mPostExtrapolationCount = source.mPostExtrapolationCount;
    CallbackAddEvent(ZuFCurveEvent::eKeyAttributes, -1);
    return copied;
}

// The caller owns the returned curve. It is null when memory runs out, also when only the keys
// found no room, so nobody receives a full-range copy that lacks its keys.
ZuFCurve* ZuFCurve::Copy(ZuTime start, ZuTime end) const
{
    ZuFCurve* curve = Create();
    if (!curve)
        return nullptr;
    if (start == ZuTimeMinusInfinite && end == ZuTimeInfinite) {
        if (!curve->CopyFrom(*this, true)) {
            delete curve;
            return nullptr;
        }
        return curve;
    }
    curve->mDefaultValue = mDefaultValue;
    curve->mTag = mTag;
    curve->mCandidateTime = mCandidateTime;
    curve->mCandidateValue = mCandidateValue;
    curve->mUpdateStamp = mUpdateStamp;
    return curve;
}

// --- Candidate slot ------------------------------------------------------

bool ZuFCurve::ClearCandidate()
{
    // The infinite time marks the slot as empty, the same state the constructor sets up.
    mCandidateTime = ZuTimeInfinite;
    mCandidateValue = 0.0f;
    mCandidateCached = false;
    return true;
}

bool ZuFCurve::SetCandidate(ZuTime time, double value)
{
    mCandidateTime = time;
    mCandidateValue = float(value);
    // Marks the value as set by hand and not computed, so EvaluateCached does not test it against
    // the update stamp.
    mCandidateCached = false;
    return true;
}

float ZuFCurve::EvaluateCached(ZuTime time, int* hint)
{
    // A hand-set candidate answers for its time even after keys have changed, until it is cleared
    // or replaced. A computed one answers only while the stamp is the one it was stored with.
    bool held = IsCandidateSet() && time == mCandidateTime && (!mCandidateCached || mCandidateStamp == mUpdateStamp);
    if (held)
        return mCandidateValue;
    // A miss reuses the same slot, so asking for another time also displaces a candidate set by
    // hand.
    mCandidateValue = Evaluate(time, hint);
    mCandidateTime = time;
    mCandidateCached = true;
    mCandidateStamp = mUpdateStamp;
    return mCandidateValue;
}
