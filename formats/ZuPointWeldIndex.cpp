/*
 * Hashes finite points by the cell they lie in, one open-addressed slot per occupied cell, with a
 * cell's points chained by index through m_next. Add appends to a chain's tail; Find walks the
 * chains of the cells its search box touches and keeps the lowest matching index. Only indices are
 * stored, so both calls need the same list, with its entered points unchanged.
 */
#include "formats/ZuPointWeldIndex.h"

#include <bit>
#include <cmath>

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kCell = ZuPointWeldIndex::kCellWidth;
// The search box edge, beyond the tolerance by more than the rounding of
// the subtraction below kLinearLimit.
constexpr double kReach = 1.001e-6;
// From here on the cells are runs of 2^16 consecutive doubles, at least
// 1.5e-5 wide, so that the cell numbers stay in range at any magnitude.
constexpr double kLinearLimit = 1048576.0;
constexpr int kRunBits = 16;

std::int64_t CellOfPositive(double v)
{
    if (v < kLinearLimit)
        return std::int64_t(std::floor(v / kCell));
    static const std::int64_t junction = std::int64_t(std::floor(kLinearLimit / kCell));
    // Bit patterns of positive doubles rise with their values, so the difference counts doubles
    // above 2^20 and the numbering goes on from the last linear cell.
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v) - std::bit_cast<std::uint64_t>(kLinearLimit);
    return junction + std::int64_t(bits >> kRunBits);
}

}  // namespace

std::int64_t ZuPointWeldIndex::CellOf(double value)
{
    // The -1 keeps the two sides of zero apart: 1e-6 lies in cell 0, -1e-6 in cell -1.
    return value >= 0.0 ? CellOfPositive(value) : -1 - CellOfPositive(-value);
}

bool ZuPointWeldIndex::IsFinite(const ZugeTVector& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Gives the key's slot, or the free one where it belongs. The mask needs a power-of-two size, and
// the probe for a new key ends only because Add keeps slots free.
size_t ZuPointWeldIndex::SlotOf(const std::int64_t key[3]) const
{
    std::uint64_t h = std::uint64_t(key[0]) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(key[1]) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= std::uint64_t(key[2]) * 0x165667B19E3779F9ull + (h >> 32);
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    size_t mask = m_slots.size() - 1;
    size_t at = size_t(h) & mask;
    while (m_slots[at].head >= 0 &&
           (m_slots[at].key[0] != key[0] || m_slots[at].key[1] != key[1] || m_slots[at].key[2] != key[2]))
        at = (at + 1) & mask;
    return at;
}

int ZuPointWeldIndex::Find(const ZugeTVector* points, const ZugeTVector& p) const
{
    if (m_slots.empty() || !IsFinite(p))
        return -1;
    std::int64_t low[3], high[3];
    for (int c = 0; c < 3; ++c) {
        // At 5e-6 both ends fall in cell 0, at 0 they fall in -1 and 0: one to eight cells a
        // search.
        low[c] = CellOf(p[c] - kReach);
        high[c] = CellOf(p[c] + kReach);
    }
    int best = -1;
    std::int64_t key[3];
    for (key[0] = low[0]; key[0] <= high[0]; ++key[0])
        for (key[1] = low[1]; key[1] <= high[1]; ++key[1])
            for (key[2] = low[2]; key[2] <= high[2]; ++key[2]) {
                const Slot& slot = m_slots[SlotOf(key)];
                // A cell's points are in list order: its first match is its best.
                for (int i = slot.head; i >= 0 && (best < 0 || i < best); i = m_next[size_t(i)])
                    if (points[i] == p) {
                        best = i;
                        break;
                    }
            }
    return best;
}

void ZuPointWeldIndex::Add(const ZugeTVector* points, int index)
{
    const ZugeTVector& p = points[index];
    if (!IsFinite(p))
        return;
    if (m_next.size() <= size_t(index))
        m_next.resize(size_t(index) + 1, -1);
    // Comes before the slot lookup, since growing moves the slots. With 32 cells used, the next
    // point takes 64 slots to 128.
    if ((m_used + 1) * 2 > m_slots.size())
        Grow();
    std::int64_t key[3] = {CellOf(p[0]), CellOf(p[1]), CellOf(p[2])};
    Slot& slot = m_slots[SlotOf(key)];
    if (slot.head < 0) {
        slot.key[0] = key[0], slot.key[1] = key[1], slot.key[2] = key[2];
        slot.head = slot.tail = index;
        ++m_used;
    } else {
        m_next[size_t(slot.tail)] = index;
        slot.tail = index;
    }
}

void ZuPointWeldIndex::Grow()
{
    ZuHeapVector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 64 : old.size() * 2, Slot());
    // Chains link point indices, not slot positions, so copying a slot carries its chain over
    // whole.
    for (const Slot& slot : old)
        if (slot.head >= 0)
            m_slots[SlotOf(slot.key)] = slot;
}

void ZuPointWeldIndex::Clear()
{
    m_slots.clear();
    m_next.clear();
    m_used = 0;
}
