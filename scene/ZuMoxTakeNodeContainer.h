#pragma once

#include "base/ZuArrayTemplate.h"
#include "base/ZuTime.h"
#include "objects/HdlZuObject.h"
#include "scene/ZuMoxCustomPropertyList.h"
#include "scene/ZuMoxObject.h"

class ZuDataType;
class ZuError;
class ZuFCurve;
class ZuFCurveNode;
class ZuProperty;
struct ZuFCurveEvent;

namespace moxsdk_2005_08_beta1 {

class ZuMoxTakeNode;
class ZuMoxTakeNodeContainer;
struct ZuMoxHandleView;

// One curve of a take that drives one component of a property: whenever
// the curve's default value changes, the component takes it. The property
// is held weakly, so a binding whose property is gone writes nothing.
struct ZuMoxPropertyCurveBinding
{
    HdlZuObject mProperty;
    int mComponent;
    ZuFCurve* mCurve;
    ZuMoxTakeNodeContainer* mContainer;
    // The record's place in the container's array, for removal in one step.
    int mIndex;
};

// The base of every animatable scene object: its takes, take 0 being
// "Default", of which one is current, and the bindings through which the
// curves of the default take drive the properties of the object's holder.
// Animatable properties get a channel in every take; user properties added
// and removed through handles bring and take their channels.
//
// Messages go to the error object of the derived class, all with code 0.
// Derived destructors call ReleaseTakeNodes before destroying their holder.
class ZuMoxTakeNodeContainer : public ZuMoxObject
{
public:
    // The error object stays the derived class's.
    ZuMoxTakeNodeContainer(ZuMoxSdkManager* manager, const char* name, ZuError* error);
    ~ZuMoxTakeNodeContainer() override;

    // The holder's properties, in their order.
    void FillPropertyList(ZuArrayTemplate<ZuProperty*>& list) override;
    void PropertyAdded(ZuMoxCustomProperty* handle) override;
    void PropertyRemoved(ZuMoxCustomProperty* handle) override;
    // By name the first take of exactly that name. A name or index that
    // matches no take makes take 0 current and answers false.
    virtual bool SetCurrentTakeNode(const char* name);
    virtual bool SetCurrentTakeNode(int index);
    // Widens the interval by the keys of the current take.
    virtual bool GetAnimationInterval(ZuTime* start, ZuTime* stop);
    // Fills a brand-new take with the object's channels.
    virtual void InitTakeNode(ZuMoxTakeNode* take) = 0;
    // Fills a take whose channels were deferred (ZuMoxTakeNode::DeferFill)
    // with what they were when it was made; the tree is asked for first.
    virtual void FillDeferredTakeNode(ZuMoxTakeNode* take) { InitTakeNode(take); }
    virtual ZuMoxCustomProperty* CreateCustomProperty(ZuProperty* property) = 0;

    // Takes.
    int GetTakeNodeCount() const { return m_takes.GetCount(); }
    int GetCurrentTakeNodeIndex() const { return m_current; }
    ZuMoxTakeNode* GetTakeNode(int index);
    const char* GetTakeNodeName(int index);
    ZuMoxTakeNode* GetCurrentTakeNode();
    const char* GetCurrentTakeNodeName();
    ZuMoxTakeNode* GetDefaultTakeNode() const;
    // Take 0, or the take being made while the container has none: the
    // take whose curves drive the properties.
    bool IsDefaultTake(const ZuMoxTakeNode* take) const;
    // A copy of take 0 under the name, or a take that InitTakeNode fills
    // when there is none yet. Null when the name is taken.
    ZuMoxTakeNode* CreateTakeNode(const char* name);
    void CreateDefaultTakeNode();
    // Take 0 made as CreateDefaultTakeNode does, its channels made by
    // FillDeferredTakeNode when something first asks for them. Until
    // EndDeferredTakeConstruction the container's own steps leave the take
    // alone: they would only find the channels at the values it will have.
    void CreateDeferredDefaultTakeNode();
    void EndDeferredTakeConstruction() { m_constructingDeferredTake = false; }
    void ResetTakeNodes();
    // The current take stays current when an earlier one goes; when it goes
    // itself, the take before it is made current.
    bool RemoveTakeNode(int index);
    bool RemoveTakeNode(const char* name);
    // Names from an object of the same kind, then copies of its takes; no
    // binding follows the copied curves. A container copied onto itself
    // stays as it is.
    void CopyTakeNodes(ZuMoxTakeNodeContainer* other);
    // Keys at the path in a take other than take 0.
    bool IsAnimatedInAnyTake(const char* a, const char* b, const char* c);
    bool IsAnimatedInAnyTakeByDataType(const char* a, const char* b, const ZuDataType* dataType);

    // Properties and curves.
    // The property's channel in the take, seeded from its value, and in the
    // default take bound to it. Nothing when the channel exists, for a
    // property of more than four components, and for the transform names.
    void CreatePropertyCurveNode(ZuProperty* property, ZuMoxTakeNode* take);
    // The channel of every animatable holder property, in holder order: the
    // whole take of an object with no channels of its own.
    void CreateAnimatableCurveNodes(ZuMoxTakeNode* take);
    void BindPropertyToCurve(ZuProperty* property, int component, ZuFCurve* curve);
    // The handle's value as the defaults of its channel in the current take
    // and in take 0, written silently.
    void UpdatePropertyCurveDefaults(ZuMoxCustomProperty* handle);
    // The same for a handle wrapping the property, without the handle.
    void UpdateCurveDefaultsOfProperty(ZuProperty* property);
    // Every property value as the defaults of its channel in take 0; the
    // twin does the same to the given take, binding nothing.
    void UpdateDefaultTakeFromProperties();
    void UpdateTakeFromProperties(ZuMoxTakeNode* take);
    // What a binding of take 0 writes into its property when its curve's
    // default changes.
    static void WriteBoundValue(ZuProperty* property, int component, double value);
    // A handle for every holder property that has none. With mayDefer, a
    // container of a manager that shows no handle yet defers them: they are
    // made when first asked for, and what adding them does to the takes is
    // done now. A container that defers already defers the new ones too
    // when its block is the last of the manager's list.
    void CreateCustomPropertyHandles(bool mayDefer = false);
    void MakeDeferredCustomProperties() override;
    void ForgetDeferredCustomProperties() override;
    // The property the first deferred handle of that name wraps; null when
    // the container defers none of that name.
    ZuProperty* FindDeferredCustomProperty(const char* name) const;
    int GetBindingCount() const
    {
        FillDefaultTake();
        return m_bindings.GetCount();
    }
    const ZuMoxPropertyCurveBinding* GetBinding(int index) const
    {
        FillDefaultTake();
        return m_bindings.GetAt(index);
    }

protected:
    // Deletes the takes and the bindings left; current becomes -1.
    void ReleaseTakeNodes();
    // The channels of the holder's animatable properties in take, in the
    // holder's order: what InitTakeNode makes for most kinds.
    void CreateHolderCurveNodes(ZuMoxTakeNode* take);

private:
    struct BindingBlock;

    // Take 0's channels made if they were deferred.
    void FillDefaultTake() const;
    // A take the container's own construction steps pass over.
    bool SkipsTake(const ZuMoxTakeNode* take) const;

    static void OnBoundCurveChanged(ZuFCurve* curve, ZuFCurveEvent* event, void* data);
    ZuMoxPropertyCurveBinding* NewBinding();
    void RemoveBinding(ZuMoxPropertyCurveBinding* binding);
    void Report(const char* text);
    void DeleteTakes();
    // Deletes take index (not 0); the current index follows its take.
    void DeleteTake(int index);
    ZuMoxTakeNode* CurrentTake() const;
    // The channel made for a handle's property in take.
    ZuFCurveNode* AddHandleChannel(const ZuMoxHandleView& handle, ZuMoxTakeNode* take);
    // What PropertyAdded does for the handle to the takes.
    void AddHandleChannels(const ZuMoxHandleView& handle);
    void WriteCurveDefaults(const ZuMoxHandleView& handle);
    // The deferred handles' properties that are animatable get their
    // channels as their handles would have given them.
    void AddDeferredChannels(int first, int end);
    // The block's handles will be made by nobody.
    void OrphanDeferredCustomProperties();
    void BindComponents(ZuProperty* property, ZuFCurveNode* channel, int components);

    ZuArrayTemplate<ZuMoxTakeNode*> m_takes;
    ZuArrayTemplate<ZuMoxPropertyCurveBinding*> m_bindings;
    // The records come from blocks of the container's own, so that the
    // records of one object's curves lie together; freed ones are reused.
    BindingBlock* m_bindingBlocks;
    ZuArrayTemplate<ZuMoxPropertyCurveBinding*> m_freeBindings;
    int m_current;
    ZuError* m_error;
    // The take InitTakeNode fills while the container has none yet.
    const ZuMoxTakeNode* m_takeBeingMade;
    // The holder properties, from the first on, whose handles stand as that
    // block in the manager's list.
    ZuMoxCustomPropertyList::Block* m_deferredBlock;
    bool m_constructingDeferredTake = false;
};

} // namespace moxsdk_2005_08_beta1
