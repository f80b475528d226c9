#pragma once

// A polygon as the bare-loop baselines keep it: where its vertices start,
// how many it has, and its group.
struct PolygonRecord
{
    int mFirst;
    int mSize;
    int mGroup;
};
