// The operations between plugs, their source and destination objects and
// object lists.
#include "objects/ZuObjectList.h"
#include "objects/ZuObjectWalk.h"
#include "objects/ZuPlug.h"

namespace {

// Visits the items of one side from the last; an item that a visit removed
// or added does not disturb the walk, which takes each remaining one once.
template <class Visit>
void FromLast(ZuPlug* plug, bool sources, int classId, Visit visit)
{
    ZuPlugBusyScope busy(plug);
    int i = (sources ? plug->GetSrcCount(classId) : plug->GetDstCount(classId)) - 1;
    while (i >= 0) {
        ZuPlug* peer = sources ? plug->GetSrc(i, classId) : plug->GetDst(i, classId);
        if (peer)
            visit(peer);
        int count = sources ? plug->GetSrcCount(classId) : plug->GetDstCount(classId);
        // Continues one item down, or from the new last item if the visit removed more. At i = 4
        // of 5 items, removing one leaves 4 and gives 3; removing three leaves 2 and gives 1.
        i = count < i ? count - 1 : i - 1;
    }
}

HdlZuObject ObjectHandle(ZuPlug* plug)
{
    // A plug that is not an object gives an empty handle.
    return AsObject(plug) ? HdlZuObject(plug) : HdlZuObject();
}

void Collect(ZuObject* object, ZuGenericObjectList* list, int classId, bool selectedFirst)
{
    if (!list)
        return;
    ZuObject* first = object;
    auto add = [&](ZuObject* target) {
        // The selection test applies to the starting object alone; the others need only match the
        // class, where -1 matches every class.
        if ((classId == -1 || target->IsA(classId)) && (target != first || !selectedFirst || target->IsSelected()))
            list->Add(HdlZuObject(target));
        return true;
    };
    auto allSources = [](ZuObject*, int* sourceClass) {
        *sourceClass = -1;
        return true;
    };
    WalkOnce(object, add, allSources);
}

} // namespace

void ZuPlug::CollectSourcesToList(ZuGenericObjectList* list, int classId)
{
    if (!list)
        return;
    // Add is called once per source of the view, with an empty handle for a source that is not an
    // object.
    for (int i = 0; i < GetSrcCount(classId); ++i)
        list->Add(ObjectHandle(GetSrc(i, classId)));
}

void ZuPlug::CollectSourcesOfExactClass(ZuGenericObjectList* list, int classId)
{
    if (!list)
        return;
    // Comparing class ids directly leaves out subclasses, so all sources are scanned instead of
    // the class view.
    for (int i = 0; i < GetSrcCount(); ++i)
        if (ZuPlug* source = GetSrc(i); source && source->GetClassId() == classId)
            list->Add(ObjectHandle(source));
}

void ZuPlug::ConnectListObjects(const ZuGenericObjectList* list)
{
    if (!list)
        return;
    // Null entries and handles that are no longer valid are passed over.
    for (int i = 0; i < list->GetCount(); ++i)
        if (const HdlZuObject* item = list->GetAt(i); item && item->IsValid())
            ConnectSrc(item->Get());
}

void ZuPlug::DisconnectSrcObjects()
{
    // DisconnectSrc shortens the list being walked, which FromLast allows for. Sources that are
    // not objects stay connected.
    FromLast(this, true, -1, [&](ZuPlug* source) {
        if (AsObject(source))
            DisconnectSrc(source);
    });
}

void ZuPlug::DisconnectSrcObjectsOfClass(int classId)
{
    // Walks the view of classId, which shrinks along with the sources as they are disconnected.
    FromLast(this, true, classId, [&](ZuPlug* source) {
        if (AsObject(source))
            DisconnectSrc(source);
    });
}

void ZuPlug::DisconnectSrcObjectsOfExactClass(int classId)
{
    // Walks all sources and compares ids, because a class view would also bring in subclasses.
    FromLast(this, true, -1, [&](ZuPlug* source) {
        if (AsObject(source) && source->GetClassId() == classId)
            DisconnectSrc(source);
    });
}

HdlZuObject ZuPlug::GetSrcHandle(int index, int classId)
{
    return ObjectHandle(GetSrc(index, classId));
}

void ZuPlug::DestroySrcObjects()
{
    FromLast(this, true, -1, [&](ZuPlug* source) {
        if (ZuObject* object = AsObject(source)) {
            // The link is cut first, as the object may not be usable after Destroy.
            DisconnectSrc(object);
            object->Destroy();
        }
    });
}

void ZuPlug::LeaveDstObjects()
{
    // Each connection is cut from the destination's end, by removing this plug from the object's
    // sources.
    FromLast(this, false, -1, [&](ZuPlug* destination) {
        if (ZuObject* object = AsObject(destination))
            object->DisconnectSrc(this);
    });
}

void ZuPlug::DestroyOwnedOnlyDestinations(int all, int classId)
{
    FromLast(this, false, -1, [&](ZuPlug* destination) {
        ZuObject* object = AsObject(destination);
        // The class test takes in subclasses, and the ownership test comes last, with all passed
        // through to it unchanged.
        if (object && (classId == -1 || object->IsA(classId)) && object->IsOwnedOnly(all))
            object->Destroy();
    });
}

void CollectObjects(ZuObject* object, ZuGenericObjectList* list, int classId)
{
    // The starting object is added whether or not it is selected.
    Collect(object, list, classId, false);
}

void CollectSelectedObjects(ZuObject* object, ZuGenericObjectList* list, int classId)
{
    // An unselected starting object is left out itself, while the objects reached from it are
    // added without regard to selection.
    Collect(object, list, classId, true);
}
