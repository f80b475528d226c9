#pragma once
// Host NURBS objects, recorded as given: a set of CV surfaces with their
// orders, knots, closed flags and weighted control vertices.
#include "platform/hostsdk/HostObjects.h"

#include <memory>
#include <string>
#include <vector>

class NURBSControlVertex
{
public:
    void SetPosition(HostTime t, const Point3& p) { position = p, (void)t; }
    void SetWeight(HostTime t, double w) { weight = w, (void)t; }
    void SetName(const char* n) { name = n ? n : ""; }

    Point3 position;
    double weight = 1;
    std::string name;
};

class NURBSObject
{
public:
    virtual ~NURBSObject() = default;
    void SetName(const char* n) { name = n ? n : ""; }
    std::string name;
};

class NURBSSurface : public NURBSObject
{
public:
    void FlipNormals(int on) { flipped = on; }
    int flipped = 0;
};

class NURBSCVSurface : public NURBSSurface
{
public:
    void CloseInU() { closedU = true; }
    void CloseInV() { closedV = true; }
    // Counts outside 0 to 4096 in either direction are refused.
    bool SetNumCVs(int u, int v);
    void SetUOrder(int order) { uOrder = order; }
    void SetVOrder(int order) { vOrder = order; }
    bool SetNumUKnots(int count);
    bool SetNumVKnots(int count);
    void SetUKnot(int index, double value);
    void SetVKnot(int index, double value);
    void SetCV(int u, int v, const NURBSControlVertex& cv);

    bool closedU = false, closedV = false;
    int uCount = 0, vCount = 0, uOrder = 0, vOrder = 0;
    std::vector<double> uKnots, vKnots;
    std::vector<NURBSControlVertex> cvs;  // u + v * uCount
};

// Owns the surfaces appended to it.
class NURBSSet
{
public:
    int AppendObject(NURBSObject* object);
    int GetNumObjects() const { return int(objects.size()); }
    std::vector<std::unique_ptr<NURBSObject>> objects;
};

class NurbsObject : public HostObject
{
public:
    NurbsObject();
    // Copies of the set's surfaces.
    std::vector<NURBSCVSurface> surfaces;
};

// A NURBS object holding copies of the set's CV surfaces.
HostObject* CreateNURBSObject(void* parameters, NURBSSet* set, const Matrix3& tm);
