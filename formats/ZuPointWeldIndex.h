#pragma once

#include "base/ZugeTVector.h"
#include "formats/ZuHeapAllocator.h"

#include <cstdint>

// Finds the first point of a growing list that equals a new one as the
// array search of points does (x, y and z each within 1e-6), in a few steps
// instead of a pass over the list. Points fall into cells a little larger
// than the tolerance; a search looks at the cells the tolerance box around
// its point touches. Points with a coordinate that is not finite are never
// entered and never found: the tolerance compare takes NaN as equal to
// everything. Growth that the heap refuses throws std::bad_alloc.
class ZuPointWeldIndex
{
public:
    // The first entered index whose point equals p, or -1.
    int Find(const ZugeTVector* points, const ZugeTVector& p) const;
    // Enters points[index]; indices are entered in increasing order.
    void Add(const ZugeTVector* points, int index);
    void Clear();

    // The width of the cells below 2^20: many times the tolerance, so that a
    // search box mostly lies in one cell per axis (about one probe a search)
    // while a cell still holds few of the points a drawing has; not a round
    // number, or points on a round grid would all sit on cell boundaries.
    static constexpr double kCellWidth = 1.5707963e-5;

    static bool IsFinite(const ZugeTVector& p);
    // The cell coordinate of a value: non-decreasing in the value, so that
    // the cells between those of v - d and v + d hold every value within d.
    static std::int64_t CellOf(double value);

private:
    struct Slot
    {
        std::int64_t key[3];
        int head = -1;
        int tail = -1;
    };
    size_t SlotOf(const std::int64_t key[3]) const;
    void Grow();

    ZuHeapVector<Slot> m_slots;
    ZuHeapVector<int> m_next;
    size_t m_used = 0;
};
