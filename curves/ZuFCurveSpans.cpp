/*
 * Edits stretches of a curve: keys its candidate, moves keys, replaces a time span with keys of
 * another curve, and appends one curve to another. Slopes depend on neighbouring keys, and a key's
 * left tangent is stored in the key before it, so the edits read the tangents around the change
 * first, alter the keys, and then write those tangents back. Where source and target are the same
 * curve, the replacing and appending methods read from a snapshot, since the edit would otherwise
 * change the keys being copied.
 */
#include "curves/ZuFCurve.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace {

using Key = ZuFCurveKey;

constexpr float kOneThird = Key::kDefaultWeightValue;
// Offsets up to this magnitude count as none. The mirror flags, too, take effect only with a
// larger offset.
constexpr double kNoOffset = 0.0000001;

// One tick outside a span end, saturating at the open ends so that an open
// end stays open instead of wrapping to the other one.
ZuTime TickBefore(ZuTime t)
{
    return t.Get() == INT64_MIN ? t : t - ZuTime(1);
}

ZuTime TickAfter(ZuTime t)
{
    return t == ZuTimeInfinite ? t : t + ZuTime(1);
}

// Tick difference b - a as a double, without 64-bit overflow.
double TickSpan(ZuTime a, ZuTime b)
{
    return double(__int128(b.Get()) - a.Get());
}

bool HasAutoOrUserBit(int flags)
{
    // Works on a bare tangent mode and on a full flag word alike, since it tests single bits and
    // ignores the others.
    return (flags & (Key::eTangentUser | Key::eTangentAuto)) != 0;
}

} // namespace

// How ReplaceOffset transforms the copied keys.
struct ZuFCurve::ReplaceCopy
{
    // Added to each copied value, or with mMirror the value is subtracted from it: with 10, a
    // source value of 3 becomes 13, or 7 when mirrored.
    float mOffset = 0.0f;
    // The same for the keys that follow the copied ones.
    float mOffsetAfter = 0.0f;
    bool mMirror = false;
    bool mMirrorAfter = false;
};

// Gives the index of a key at exactly this time; a time between keys gives -1, not the nearest
// key.
int ZuFCurve::KeyIndexAt(ZuTime time) const
{
    if (mKeyCount == 0)
        return -1;
    int hint = 0;
    Location at = Locate(time, &hint);
    return at.mKind == Location::eExact ? at.mIndex : -1;
}

// Turns the slopes of a user key around for mirrored values. Datum 0 belongs to the side leaving
// the key, datum 1 to the side arriving at the next key. With both false only datum 1 turns, for
// the key just before a mirrored run, whose own right side may stay as it is.
void ZuFCurve::NegateSlopes(int index, bool both)
{
    const Key* key = KeyGetPtr(index);
    // Other kinds keep parameters in these data, such as the tension and continuity of a TCB key,
    // and a change of sign there would not mirror the shape.
    if (!IsUserKey(index))
        return;
    float d0 = key->GetDataFloat(0);
    float d1 = key->GetDataFloat(1);
    if (both)
        KeySetData(index, 0, -d0);
    KeySetData(index, 1, -d1);
}

// --- Keying the candidate ------------------------------------------------

bool ZuFCurve::KeyAddCandidate(int* hint, int interpolation, int tangentMode, bool brk, bool replaceType,
                               ZuTime time, double tolerance)
{
    // A finite time moves the candidate there; ZuTimeInfinite means to key it at the time it
    // already has.
    if (time != ZuTimeInfinite) {
        mCandidateTime = time;
        mCandidateCached = false;
    }
    if (!IsCandidateSet())
        return false;
    // Taken as copies, so that the key gets this time and value whatever the calls below do to the
    // candidate.
    ZuTime candidateTime = mCandidateTime;
    float candidateValue = mCandidateValue;
    Bracket bracket(*this);

    bool cubic = interpolation == Key::eInterpolationCubic;
    bool tcb = cubic && tangentMode == Key::eTangentTCB;
    bool autoBreak = cubic && tangentMode == Key::eTangentAuto && brk;
    int mode = autoBreak ? int(Key::eTangentAutoBreak) : tangentMode;
    float data0 = autoBreak ? 100.0f : 0.0f;
    // Continuity -1 makes a corner. With tension and bias 0, a rise of 4 over the 2 s before the
    // key gives an arriving slope of 0.5 * (4 * 2 / 2 + 0) = 2, the plain chord, and the leaving
    // slope likewise follows only the segment after it.
    float continuity = brk ? -1.0f : 0.0f;
    Key built;
    built.Init();
    if (tcb)
        built.SetTCB(candidateTime, candidateValue, 0.0f, continuity, 0.0f);
    else
        built.Set(candidateTime, candidateValue, interpolation, cubic ? mode : tangentMode, data0, 0.0f, 0, kOneThird,
                  kOneThird, 0.0f, 0.0f);

    if (mKeyCount == 0)
        return KeyInsert(candidateTime, built, hint) >= 0;

    // Tolerances beyond one key step (or NaN) mean nothing more than "nearest".
    double w = tolerance > 0.0 ? std::min(tolerance, 1.0) : 0.0;
    double x = KeyFind(candidateTime, hint);
    // KeyFind gives a fractional index. For x = 2.3 without tolerance, a = 2 and b = 3 are the
    // neighbours of a new key; with tolerance 0.4, a = floor(2.7) and b = ceil(1.9) are both 2, so
    // key 2 is changed instead.
    int a = int(std::floor(x + w));
    int b = int(std::ceil(x - w));
    int d = -1;
    if (a >= b) {
        // Within the tolerance of a key; a wide tolerance takes the nearest.
        d = a == b ? a : int(std::floor(x + 0.5));
        d = std::clamp(d, 0, mKeyCount - 1);
        a = d - 1;
        b = d + 1;
    }
    // The neighbours' sides that face the key, read before anything changes and written back at
    // the end, so that both neighbours keep their tangents.
    ZuFCurveTangentInfo rightOfA, leftOfB;
    if (a >= 0)
        rightOfA = KeyGetRightTangentInfo(a);
    if (b < mKeyCount)
        leftOfB = KeyGetLeftTangentInfo(b);

    ZuFCurveTangentInfo left, right;
    if (d < 0) {
        // The slopes must be read before the insertion, while the curve still has its old shape at
        // this time.
        left.mDerivative = EvaluateLeftDerivative(candidateTime, hint);
        right.mDerivative = EvaluateRightDerivative(candidateTime, hint);
        d = KeyInsert(candidateTime, built, hint);
        if (d < 0)
            return false;
        // The insertion moved the following neighbour up by one; the one before stays at a.
        b = d + 1;
    } else {
        left = KeyGetLeftTangentInfo(d);
        right = KeyGetRightTangentInfo(d);
        if (!replaceType) {
            KeySetValue(d, candidateValue);
            KeySetTime(d, candidateTime);
        } else if (tcb) {
            KeySetTCB(d, candidateTime, candidateValue, 0.0f, continuity, 0.0f);
        } else {
            KeySet(d, candidateTime, candidateValue, interpolation, tangentMode, 0.0f, 0.0f, 0, kOneThird, kOneThird,
                   0.0f, 0.0f);
        }
    }

    if (brk) {
        left.mDerivative = 0.0f;
        right.mDerivative = 0.0f;
        left.mAutoParameter = 100.0f;
        right.mAutoParameter = 100.0f;
        if (cubic) {
            if (tangentMode == Key::eTangentAuto) {
                KeySetTangentMode(d, Key::eTangentAutoBreak);
            } else if (tangentMode == Key::eTangentUser) {
                KeySetTangentMode(d, Key::eTangentUser);
            } else if (tangentMode == Key::eTangentTCB) {
                KeySetTangentMode(d, Key::eTangentTCB);
                // Needed when an existing key kept its type above: its data may still be slopes,
                // and would be misread as tension and continuity.
                KeySetRawData(d, 0, 0.0f);
                KeySetRawData(d, 1, -1.0f);
                KeySetRawData(d, 2, 0.0f);
            }
        }
    }

    // Left before right: on a plain user key, setting the left derivative also overwrites the
    // right one, so the right record has to come last.
    KeySetLeftTangentInfo(d, left);
    KeySetRightTangentInfo(d, right);
    if (a >= 0)
        KeySetRightTangentInfo(a, rightOfA);
    if (b < mKeyCount)
        KeySetLeftTangentInfo(b, leftOfB);
    return true;
}

// Adds a cubic automatic key with the value the curve has at this time. Unlike KeyAddKeepShape it
// does not save the neighbours' tangents.
int ZuFCurve::KeyAdd(ZuTime time, int* hint)
{
    ClearCandidate();
    Key key;
    key.Init();
    key.Set(time, Evaluate(time, hint), Key::eInterpolationCubic, Key::eTangentAuto, 0.0f, 0.0f, 0, kOneThird,
            kOneThird, 0.0f, 0.0f);
    return KeyInsert(time, key, hint);
}

// Keys the curve at a time and lets KeyAddCandidate preserve the tangents around it. Returns the
// index of the key, of an existing key if one is already there, or -1.
int ZuFCurve::KeyAddKeepShape(ZuTime time, int* hint)
{
    if (mKeyCount == 0)
        return KeyAdd(time, hint) >= 0 ? 0 : -1;
    int p = std::min(CeilIndex(time, hint), mKeyCount - 1);
    if (KeyGetTime(p) == time)
        return p;
    int source = p < 1 ? 0 : p - 1;
    int interpolation = KeyGetInterpolation(source);
    int tangentMode = KeyGetTangentMode(source);
    // Asked before the insertion. With keys at 0, 10 and 20, both 15 and 30 give p = 2, but the
    // key for 15 lands at index 2 and the one for 30 at the end, index 3.
    bool after = time > KeyGetTime(mKeyCount - 1);
    // A candidate already at this time is keyed with its own value; otherwise the curve's value
    // becomes the candidate.
    if (mCandidateTime != time)
        SetCandidate(time, Evaluate(time, hint));
    KeyAddCandidate(hint, interpolation, tangentMode, false, true, ZuTimeInfinite, 0.0);
    int index = after ? mKeyCount - 1 : p;
    return index < mKeyCount && KeyGetTime(index) == time ? index : -1;
}

// --- Moving keys ---------------------------------------------------------

int ZuFCurve::Reinsert(int index, ZuTime time)
{
    Key copy = KeyGet(index);
    ZuTime spacing = GetMinimumKeySpacing();
    // Each step passes one key at most, so count steps always suffice.
    for (int step = 0; step <= mKeyCount && HasKeyAt(time, index); ++step)
        time = time + spacing;
    // The key that will follow the new place, counted with the key still in.
    int follower = std::max(CeilIndex(time, nullptr), 0);
    // The key found is the moving one itself, which is about to leave, so the real follower is the
    // next.
    if (follower == index)
        ++follower;
    bool hasNext = index + 1 < mKeyCount;
    bool hasFollower = follower < mKeyCount;
    ZuFCurveTangentInfo own = KeyGetLeftTangentInfo(index);
    ZuFCurveTangentInfo next, follows;
    if (hasNext)
        next = KeyGetLeftTangentInfo(index + 1);
    if (hasFollower)
        follows = KeyGetLeftTangentInfo(follower);
    KeyRemoveAt(index);
    int q = KeyInsert(time, copy);
    if (q < 0)
        return -1;
    KeySetLeftTangentInfo(q, own);
    if (hasFollower)
        KeySetLeftTangentInfo(q + 1, follows);
    // Moved forward, the key left a gap and its old neighbour slid down to index. Moved back, the
    // removal and the insertion cancel out there and the neighbour is still at index + 1.
    if (hasNext)
        KeySetLeftTangentInfo(index >= q ? index + 1 : index, next);
    return q;
}

// Changes the time in place while the key keeps the minimum spacing to the neighbour it moves
// towards, and otherwise goes through Reinsert. Returns the key's index afterwards, or -1.
int ZuFCurve::KeyMove(int index, ZuTime time)
{
    if (index < 0 || index >= mKeyCount)
        return -1;
    Bracket bracket(*this);
    // 128 bits, because two 64-bit times can lie further apart than 64 bits can express.
    __int128 spacing = GetMinimumKeySpacing().Get();
    bool reinsert;
    if (time <= KeyGetTime(index))
        reinsert = index > 0 && __int128(time.Get()) - KeyGetTime(index - 1).Get() < spacing;
    else
        reinsert = index < mKeyCount - 1 && __int128(KeyGetTime(index + 1).Get()) - time.Get() < spacing;
    if (!reinsert) {
        KeySetTime(index, time);
        return index;
    }
    return Reinsert(index, time);
}

void ZuFCurve::KeyOffset(bool selectedOnly, ZuTime timeOffset, float valueOffset)
{
    ClearCandidate();
    Bracket bracket(*this);
    int n = mKeyCount;
    if (n == 0) {
        if (!selectedOnly)
            SetDefaultValue(mDefaultValue + valueOffset);
        return;
    }
    // Keys move in the order that never brings one onto a key not yet moved.
    bool backward = timeOffset > ZuTime();
    for (int step = 0; step < n; ++step) {
        int i = backward ? n - 1 - step : step;
        if (!selectedOnly) {
            // Every key shifts by the same amount, so their order holds and none needs
            // reinserting.
            KeyIncTime(i, timeOffset.Get());
            KeyIncValue(i, valueOffset);
        } else if (KeyGetSelected(i)) {
            // A selected key may pass unselected ones, so the value goes to the index KeyMove
            // returns. The loop runs against the direction of the move, which leaves the indices
            // still to be visited unchanged.
            int moved = KeyMove(i, KeyGetTime(i) + timeOffset);
            if (moved >= 0)
                KeyIncValue(moved, valueOffset);
        }
    }
}

// --- Replacing spans -----------------------------------------------------

void ZuFCurve::FillSpan(const ZuFCurve& source, ZuTime start, ZuTime end)
{
    bool startOpen = start == ZuTimeMinusInfinite;
    bool endOpen = end == ZuTimeInfinite;
    // Keys the candidate at its own time, so each call must follow one that sets the candidate.
    auto keyUser = [this] {
        KeyAddCandidate(nullptr, Key::eInterpolationCubic, Key::eTangentUser, false, true, ZuTimeInfinite, 0.0);
    };
    // Keys just outside the span hold the shape there.
    if (!startOpen) {
        EvaluateCached(TickBefore(start));
        keyUser();
    }
    if (!endOpen) {
        EvaluateCached(TickAfter(end));
        keyUser();
    }
    // An open end gets no key at the end of time; with both ends open the
    // default value alone carries the fill.
    if (!startOpen) {
        SetCandidate(start, source.mDefaultValue);
        keyUser();
    }
    if (!endOpen) {
        SetCandidate(end, source.mDefaultValue);
        keyUser();
    }
    if (startOpen && endOpen)
        SetDefaultValue(source.mDefaultValue);
    // The source has no slopes: its derivatives, 0, are the slopes on both
    // sides of the keys at the span's ends, so the filled span is flat.
    auto flatten = [this](ZuTime at) {
        int index = KeyIndexAt(at);
        if (index < 0)
            return;
        // The leaving slope is in the key itself, the arriving one in datum 1 of the key before.
        KeySetData(index, 0, 0.0f);
        if (index >= 1)
            KeySetData(index - 1, 1, 0.0f);
    };
    if (!startOpen)
        flatten(start);
    if (!endOpen)
        flatten(end);
}

// Copies whole records into an emptied curve, from key from up to and including time end. Returns
// false before writing a key if there are none to copy, their times do not strictly rise, or the
// buffer cannot grow; the caller then inserts them one at a time.
bool ZuFCurve::AppendInOrder(const ZuFCurve& source, int from, ZuTime end, int* hint)
{
    // Block by block: the records of a block lie side by side.
    int to = from;
    ZuTime previous = ZuTimeMinusInfinite;
    while (to < source.mKeyCount) {
        const Key* run = source.KeyGetPtr(to);
        const int length = std::min(kKeysPerBlock - to % kKeysPerBlock, source.mKeyCount - to);
        int k = 0;
        for (; k < length && run[k].GetTime() <= end; ++k) {
            if (to + k > from && !(previous < run[k].GetTime()))
                return false;
            previous = run[k].GetTime();
        }
        to += k;
        if (k < length)
            break;
    }
    int n = to - from;
    if (n == 0 || !ResizeKeyBuffer(n))
        return false;
    ++mEditCount;
    for (int j = 0; j < n;) {
        // A piece stops at the end of the target block, the source block or the keys. With blocks
        // of 4 and from = 3, eight keys go as 1, 3, 1 and 3.
        const int length = std::min({kKeysPerBlock - j % kKeysPerBlock, kKeysPerBlock - (from + j) % kKeysPerBlock, n - j});
        std::memcpy(static_cast<void*>(mBlocks[j / kKeysPerBlock] + j % kKeysPerBlock), source.KeyGetPtr(from + j),
                    sizeof(Key) * std::size_t(length));
        j += length;
    }
    // The hint is left on the last copied key, where ReplaceSpan looks for it.
    mKeyCount = n;
    *hint = n - 1;
    // The events of n insertions at 0 to n - 1, one after the other: the
    // first and the last decide the indices, each counts.
    if (mEventsRecorded) {
        CallbackAddEvent(ZuFCurveEvent::eKeyAdded, 0);
        if (n > 1)
            CallbackAddEvent(ZuFCurveEvent::eKeyAdded, n - 1);
        // For n = 5, two insertions are reported above and the other 3 are added to the counters
        // here.
        if (n > 2) {
            mEvent.mEventCount += n - 2;
            mUpdateStamp += uint32_t(n - 2);
        }
    }
    return true;
}

// Swaps the keys of a span for those of the source, then restores the slopes the curve had at the
// span's edges and shifts the keys behind it. The source must be another curve, because the
// removal comes first.
void ZuFCurve::ReplaceSpan(const ZuFCurve& source, ZuTime start, ZuTime end, bool keepSpan, bool fillWhenEmpty,
                           const ReplaceCopy& copy)
{
    Bracket bracket(*this);
    const ZuFCurve& s = source;
    int sourceCount = s.mKeyCount;
    if (sourceCount > 0) {
        if (start == ZuTimeMinusInfinite)
            start = s.KeyGetTime(0);
        if (end == ZuTimeInfinite)
            end = s.KeyGetTime(sourceCount - 1);
        // Shrinks the span to the source keys inside it: for a span of 0 to 100 and source keys at
        // 20 and 60, keys of this curve before 20 or after 60 survive. With keepSpan the whole
        // span is cleared.
        if (!keepSpan) {
            int first = std::clamp(s.CeilIndex(start, nullptr), 0, sourceCount - 1);
            int last = std::clamp(s.FloorIndex(end, nullptr), 0, sourceCount - 1);
            start = s.KeyGetTime(first);
            end = s.KeyGetTime(last);
        }
    }
    int ins = std::max(CeilIndex(start, nullptr), 0);
    // Both slopes must be read while the old keys are still there.
    float ld = EvaluateLeftDerivative(start);
    float rd = EvaluateRightDerivative(end);
    KeyRemoveBetween(TickBefore(start), TickAfter(end));
    if (sourceCount == 0) {
        if (fillWhenEmpty)
            FillSpan(source, start, end);
        return;
    }

    ClearCandidate();
    bool mirror = std::fabs(copy.mOffset) > kNoOffset && copy.mMirror;
    bool offset = std::fabs(copy.mOffset) > kNoOffset && !copy.mMirror;
    int hint = 0;
    int firstCopied = -1;
    int copyFrom = std::max(s.CeilIndex(start, nullptr), 0);
    // Into an emptied curve the keys go one after the other: copied at once.
    if (mKeyCount == 0 && !mirror && !offset && AppendInOrder(s, copyFrom, end, &hint)) {
        firstCopied = 0;
        // Leaves nothing for the loop below.
        copyFrom = sourceCount;
    }
    for (int j = copyFrom; j < sourceCount && s.KeyGetTime(j) <= end; ++j) {
        int p = KeyInsert(s.KeyGetTime(j), *s.KeyGetPtr(j), &hint);
        if (p < 0)
            break;
        if (firstCopied < 0)
            firstCopied = p;
        if (mirror) {
            KeySetValue(p, copy.mOffset - s.KeyGetValue(j));
            NegateSlopes(p, true);
        } else if (offset) {
            KeySetValue(p, copy.mOffset + s.KeyGetValue(j));
        }
    }
    // The slope arriving at the first mirrored key is held by the key before it, so that side
    // turns too.
    if (mirror && firstCopied >= 1)
        NegateSlopes(firstCopied - 1, false);

    if (start != ZuTimeMinusInfinite) {
        int left = ins;
        if (left < mKeyCount && KeyGetTime(left) < start)
            ++left;
        if (left < mKeyCount && KeyGetTime(left) <= end && HasAutoOrUserBit(KeyGetTangentMode(left)))
            KeySetLeftDerivative(left, ld);
    }
    if (end != ZuTimeInfinite && mKeyCount > 0) {
        // The hint is at the last copied key; with none copied, key 0 takes its place.
        int right = firstCopied >= 0 ? hint : 0;
        if (HasAutoOrUserBit(int(KeyGetPtr(right)->GetFlags())))
            KeySetRightDerivative(right, rd);
    }

    if (std::fabs(copy.mOffsetAfter) > kNoOffset) {
        int from = (firstCopied >= 0 ? hint : 0) + 1;
        for (int i = from; i < mKeyCount; ++i) {
            if (copy.mMirrorAfter) {
                KeySetValue(i, copy.mOffsetAfter - KeyGetValue(i));
                NegateSlopes(i, true);
            } else {
                KeyIncValue(i, copy.mOffsetAfter);
            }
        }
        // As above, the last key before the mirrored ones holds the slope arriving at them.
        if (copy.mMirrorAfter && from < mKeyCount && from >= 1)
            NegateSlopes(from - 1, false);
    }
}

void ZuFCurve::Replace(const ZuFCurve& source, ZuTime start, ZuTime end, bool keepSpan, bool fillWhenEmpty)
{
    ReplaceOffset(source, start, end, 0.0f, 0.0f, false, false, keepSpan, fillWhenEmpty);
}

void ZuFCurve::ReplaceOffset(const ZuFCurve& source, ZuTime start, ZuTime end, float offset, float offsetAfter,
                             bool mirror, bool mirrorAfter, bool keepSpan, bool fillWhenEmpty)
{
    ReplaceCopy copy;
    copy.mOffset = offset;
    copy.mOffsetAfter = offsetAfter;
    copy.mMirror = mirror;
    copy.mMirrorAfter = mirrorAfter;
    if (&source == this) {
        // The span is removed before it is copied: copy from a snapshot.
        ZuFCurve snapshot;
        // A failed snapshot leaves this curve as it was.
        if (!snapshot.CopyFrom(*this, true))
            return;
        ReplaceSpan(snapshot, start, end, keepSpan, fillWhenEmpty, copy);
        return;
    }
    ReplaceSpan(source, start, end, keepSpan, fillWhenEmpty, copy);
}

// Like ReplaceSpan, but multiplies the copied values by a factor that changes linearly over the
// span.
void ZuFCurve::ReplaceScaledSpan(const ZuFCurve& source, ZuTime start, ZuTime end, float scaleAtStart,
                                 float scaleAtEnd, bool keepSpan, bool fillWhenEmpty)
{
    Bracket bracket(*this);
    const ZuFCurve& s = source;
    int sourceCount = s.mKeyCount;
    if (sourceCount > 0) {
        // An open end with the span kept would put the ramp beyond 64 bits:
        // it becomes the source's end key, as Replace does.
        if (keepSpan && start == ZuTimeMinusInfinite)
            start = s.KeyGetTime(0);
        if (keepSpan && end == ZuTimeInfinite)
            end = s.KeyGetTime(sourceCount - 1);
        int first = 0;
        s.KeyFind(TickBefore(start), &first);
        int last = 0;
        s.KeyFind(end, &last);
        last = std::min(last, sourceCount - 1);
        // The ramp then runs between these source keys, not between the times asked for.
        if (!keepSpan) {
            start = s.KeyGetTime(std::min(first, sourceCount - 1));
            end = s.KeyGetTime(last);
        }
    }
    int h = 0;
    KeyFind(start, &h);
    float ld = EvaluateLeftDerivative(start);
    float rd = EvaluateRightDerivative(end);
    KeyRemoveBetween(start, TickAfter(end));
    if (sourceCount == 0) {
        if (fillWhenEmpty)
            FillSpan(source, start, end);
        return;
    }

    ClearCandidate();
    double length = TickSpan(start, end);
    int hint = 0;
    for (int j = std::max(s.CeilIndex(start, nullptr), 0); j < sourceCount && s.KeyGetTime(j) <= end; ++j) {
        // With scales 1 and 3, a key a quarter into the span gets 0.75 * 1 + 0.25 * 3 = 1.5. A
        // span of zero length uses the start scale.
        double fraction = length != 0.0 ? TickSpan(start, s.KeyGetTime(j)) / length : 0.0;
        float factor = float((1 - fraction) * scaleAtStart + fraction * scaleAtEnd);
        int p = KeyInsert(s.KeyGetTime(j), *s.KeyGetPtr(j), &hint);
        if (p < 0)
            break;
        KeyMultValue(p, factor);
    }
    if (start != ZuTimeMinusInfinite) {
        int left = h;
        if (left < mKeyCount && KeyGetTime(left) < start)
            ++left;
        if (left < mKeyCount)
            KeySetLeftDerivative(left, ld);
    }
    if (end != ZuTimeInfinite && mKeyCount > 0 && hint < mKeyCount &&
        HasAutoOrUserBit(int(KeyGetPtr(hint)->GetFlags())))
        KeySetRightDerivative(hint, rd);
}

void ZuFCurve::ReplaceScaled(const ZuFCurve& source, ZuTime start, ZuTime end, float scaleAtStart, float scaleAtEnd,
                             bool keepSpan, bool fillWhenEmpty)
{
    if (&source == this) {
        ZuFCurve snapshot;
        if (!snapshot.CopyFrom(*this, true))
            return;
        ReplaceScaledSpan(snapshot, start, end, scaleAtStart, scaleAtEnd, keepSpan, fillWhenEmpty);
        return;
    }
    ReplaceScaledSpan(source, start, end, scaleAtStart, scaleAtEnd, keepSpan, fillWhenEmpty);
}

// --- Appending curves ----------------------------------------------------

void ZuFCurve::AppendSpan(const ZuFCurve& source, ZuTime startTime, const ZuFCurveTangentInfo& leftTangent)
{
    const ZuFCurve& s = source;
    int sourceCount = s.mKeyCount;
    if (sourceCount == 0)
        return;
    ZuTime offset = startTime - s.KeyGetTime(0);
    // Room for all keys is made before the first is added, so a refusal leaves none half appended.
    if (!ResizeKeyBuffer(mKeyCount + sourceCount))
        return;
    Bracket bracket(*this);
    // If the last key is not before the first new one, the keys have to be merged by insertion;
    // otherwise they simply go on the end.
    bool overlap = mKeyCount > 0 && KeyGetTime(mKeyCount - 1) >= s.KeyGetTime(0) + offset;
    if (overlap) {
        int hint = mSearchHint;
        for (int j = 0; j < sourceCount; ++j) {
            int before = mKeyCount;
            int l = KeyInsert(s.KeyGetTime(j) + offset, *s.KeyGetPtr(j), &hint);
            if (l < 0)
                break;
            if (mKeyCount > before && l >= 1) {
                // The key after the new one keeps the left tangent it had.
                const Key* prev = KeyGetPtr(l - 1);
                float slope = prev->GetDataFloat(1);
                float weight = prev->GetDataDouble(3);
                int weighted = int(prev->GetFlags() & Key::eWeightedNextLeft);
                KeySetData(l, 1, slope);
                KeySetData(l, 3, weight);
                KeySetTangentWeightMode(l, weighted, Key::eWeightedNextLeft);
            }
        }
        // Left tangents once every key is in, so automatic ones see their
        // final neighbours.
        for (int j = 0; j < sourceCount; ++j) {
            // Looked up by time, since later insertions may have moved the key.
            int l = KeyIndexAt(s.KeyGetTime(j) + offset);
            if (l < 0)
                continue;
            // The source has no key before its first to supply a left tangent, so the caller's is
            // used.
            if (j == 0) {
                KeySetLeftTangentInfo(l, leftTangent);
                continue;
            }
            KeySetLeftTangentWeight(l, s.KeyGetLeftTangentWeight(j));
            KeySetLeftTangentWeighted(l, s.KeyIsLeftTangentWeighted(j));
            KeySetLeftTangentInfo(l, s.KeyGetLeftTangentInfo(j));
        }
    } else {
        int first = -1;
        for (int j = 0; j < sourceCount; ++j) {
            int l = KeyAppendFrom(s.KeyGetTime(j) + offset, s, j);
            if (first < 0)
                first = l;
        }
        // Only the first key needs this: the left tangent of each later one sits in the source key
        // before it.
        if (first >= 0)
            KeySetLeftTangentInfo(first, leftTangent);
    }
    ClearCandidate();
}

void ZuFCurve::AppendCurve(const ZuFCurve& source, ZuTime startTime, ZuFCurveTangentInfo leftTangent)
{
    if (&source == this) {
        ZuFCurve snapshot;
        if (!snapshot.CopyFrom(*this, true))
            return;
        AppendSpan(snapshot, startTime, leftTangent);
        return;
    }
    AppendSpan(source, startTime, leftTangent);
}

// AppendCurve with a tangent record built from a slope and weight; the other fields keep their
// defaults.
void ZuFCurve::AppendCurveAt(const ZuFCurve& source, ZuTime startTime, float derivative, bool weighted, float weight)
{
    ZuFCurveTangentInfo info;
    info.mDerivative = derivative;
    info.mWeight = weight;
    info.mWeighted = weighted;
    AppendCurve(source, startTime, info);
}
