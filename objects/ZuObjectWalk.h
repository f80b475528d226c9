#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuPointerSet.h"
#include "objects/HdlZuObject.h"
#include "objects/ZuObject.h"

// The handles of an object's source objects of a class view, taken before
// the sources change.
inline ZuArrayTemplate<HdlZuObject> SourceObjects(ZuObject* object, int classId = -1)
{
    ZuArrayTemplate<HdlZuObject> handles(16);
    for (int i = 0; i < object->GetSrcCount(classId); ++i)
        if (ZuObject* source = object->GetSrcObject(i, classId))
            handles.Add(HdlZuObject(source));
    return handles;
}

// Depth first from object, each object once (sources may form a cycle),
// on a stack of its own however deep the sources go: visit answers whether
// to go on below the object, and descend names the class view of the
// sources to go on to.
template <class Visit, class Descend>
void WalkOnce(ZuObject* object, Visit visit, Descend descend)
{
    ZuPointerSet seen;
    ZuArrayTemplate<HdlZuObject> pending(16);
    if (object)
        pending.Add(HdlZuObject(object));
    while (pending.GetCount() > 0) {
        ZuObject* next = AsObject(pending.RemoveLast().Get());
        if (!next || seen.Add(next) <= 0 || !visit(next))
            continue;
        int classId = -1;
        if (!descend(next, &classId))
            continue;
        ZuArrayTemplate<HdlZuObject> sources = SourceObjects(next, classId);
        for (int i = sources.GetCount() - 1; i >= 0; --i)
            pending.Add(sources[i]);
    }
}
