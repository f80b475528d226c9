// A long random run of what readers, writers and the plug-in do to nodes:
// property writes by every road (property, handle, curve binding), children
// and targets, takes and their curves, user and dynamic properties, handle
// lists of nodes and of the manager, listeners, attributes, copies. The
// state every part of it shows is pinned after each stretch of the run, as
// digests per node in a golden file: the nodes' storage may change, what
// they show may not.
#include "curves/ZuFCurve.h"
#include "curves/ZuFCurveNode.h"
#include "objects/ZuDataType.h"
#include "objects/ZuProperty.h"
#include "scene/ZuMoxCustomProperty.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxNodeProperties.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxSdkManager.h"
#include "scene/ZuMoxTakeNode.h"

#include "GoldenFile.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace moxsdk_2005_08_beta1;

namespace {

// Counts what reaches the listeners of properties.
class EditCounter : public ICallback
{
public:
    // The counter is a member of NodeModel and not a heap object of its own, so Destroy has
    // nothing to free.
    void* QueryInterface(int, int) override { return nullptr; }
    void Destroy(int) override {}
    // Logs the code alone: the pointers passed in may change from run to run, and the digest of
    // the events would change with them.
    void OnEdit(const ZuNotifyChain*, int code, ZuPlug*, const void*, const void*, const void*)
    {
        m_events += "e" + std::to_string(code);
    }
    void OnState(const ZuNotifyChain*, int code, ZuPlug*, const void*, const void*, const void*)
    {
        m_events += "s" + std::to_string(code);
    }
    // The index is logged as well, so a connection that lands in another place shows. Code 3 at
    // index 0 adds "c3:0".
    void OnConnect(const ZuNotifyChain*, int code, ZuPlug*, int index, ZuPlug*, int, ZuPlug*)
    {
        m_events += "c" + std::to_string(code) + ":" + std::to_string(index);
    }

    // Grows over the whole run and is not cleared at a checkpoint, so an event that differs early
    // changes the digests of the later checkpoints too.
    std::string m_events;
};

// Nine significant digits tell any two floats apart, while doubles that differ only beyond them
// print alike. 12.625 gives "12.625", and negative zero gives "-0", so its sign shows.
std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Writes one line per property. The optional parts carry marks of their own (e:, l:) and are left
// out when the getter returns null, so a label set to null and a label with text give different
// lines.
void DumpProperty(std::string& out, ZuProperty* property)
{
    ZuDataType* dataType = property->GetDataType();
    out += property->GetName();
    out += " t" + std::to_string(property->GetType()) + " f" + std::to_string(property->GetFlagWord()) + " s" +
           std::to_string(property->GetState()) + " [" + Number(property->GetMinLimit()) + "," +
           Number(property->GetMaxLimit()) + "] " + (dataType ? dataType->GetName() : "-") + " =";
    // Zeroed first, so a component that GetDoubleArray leaves unwritten prints as 0 and not as
    // whatever was on the stack.
    double values[4] = {};
    // Three numbers for a 3D vector or an RGB color, four for other vector types, one for the
    // rest. If the call fails no number is printed, and the text form that follows has to show the
    // value.
    if (property->GetDoubleArray(values))
        for (int i = 0; i < (property->IsVector() ? (property->GetType() == ZuPropertyVector3D ||
                                                               property->GetType() == ZuPropertyColorRGB
                                                           ? 3
                                                           : 4)
                                                     : 1);
             ++i)
            out += " " + Number(values[i]);
    out += " '" + std::string(PropertyValueToText(property).Buffer()) + "'";
    if (const char* text = property->GetEnumText(property->GetInt()))
        out += std::string(" e:") + text;
    if (const char* label = property->GetLabel())
        out += std::string(" l:") + label;
    out += " src" + std::to_string(property->GetSrcCount()) + " dst" + std::to_string(property->GetDstCount()) +
           " p" + std::to_string(property->GetPlugFlags()) + "\n";
}

// Walks the channel tree from the top down, parents before children. Each level is indented by one
// more space, so moving a channel to another parent changes the text even if names and order stay.
void DumpChannel(std::string& out, const ZuFCurveNode* node, int depth)
{
    out += std::string(size_t(depth), ' ') + node->GetName() + " " +
           (node->GetDataType() ? node->GetDataType()->GetName() : "-");
    if (const ZuFCurve* curve = node->GetFCurve()) {
        // Key times are written as whole ticks and so are exact; the values go through Number and
        // are rounded to nine digits.
        out += " d" + Number(curve->GetValue()) + " k" + std::to_string(curve->KeyGetCount());
        for (int i = 0; i < curve->KeyGetCount(); ++i)
            out += " " + std::to_string(curve->KeyGetTime(i).Get()) + ":" + Number(curve->KeyGetValue(i));
    }
    out += "\n";
    for (int i = 0; i < node->GetCount(); ++i)
        DumpChannel(out, node->Get(i), depth + 1);
}

void DumpHandle(std::string& out, ZuMoxCustomProperty* handle)
{
    // A getter that refuses and leaves its arguments alone shows as -7, so the dump also tells
    // whether a handle gave a value at all.
    double x = -7, y = -7, z = -7;
    handle->GetVectorValue(x, y, z);
    double value = -7;
    handle->GetDoubleValue(value);
    // For the property and its handler only "is there one" is printed (w and h), as the addresses
    // themselves would differ between runs.
    out += std::string(handle->GetName().Buffer()) + " t" + std::to_string(handle->GetType()) + " f" +
           std::to_string(handle->GetFlag(1)) + std::to_string(handle->GetFlag(2)) +
           std::to_string(handle->GetFlag(4)) + " w" + std::to_string(handle->GetProperty() != nullptr) + " h" +
           std::to_string(handle->GetPropertyHandler() != nullptr) + " v" + Number(x) + "," + Number(y) + "," +
           Number(z) + "/" + Number(value) + " l'" + handle->GetLabel(true).Buffer() + "'\n";
}

std::string DumpProperties(ZuMoxNode* node)
{
    std::string out;
    ZuMoxNodeProperties* holder = node->GetProperties();
    out += "count " + std::to_string(holder->GetPropertyCount()) + " users " +
           std::to_string(holder->GetUserPropertyCount()) + "\n";
    for (int i = 0; i < holder->GetPropertyCount(); ++i)
        DumpProperty(out, holder->GetProperty(i));
    // The list is filled by a road of its own, so its count is pinned next to the holder's count.
    ZuArrayTemplate<ZuProperty*> list;
    node->FillPropertyList(list);
    out += "list " + std::to_string(list.GetCount()) + "\n";
    return out;
}

std::string DumpHandles(ZuMoxNode* node)
{
    std::string out = "handles " + std::to_string(node->GetCustomPropertyCount()) + " animatable " +
                      std::to_string(node->GetCustomPropertyCountWithFlag(1)) + " user " +
                      std::to_string(node->GetCustomPropertyCountWithFlag(2)) + "\n";
    for (int i = 0; i < node->GetCustomPropertyCount(); ++i)
        DumpHandle(out, node->GetCustomProperty(i));
    return out;
}

// Take 0 is included. Takes are listed by index, so a change of their order shows as well as a
// change of their curves.
std::string DumpTakes(ZuMoxNode* node)
{
    std::string out = "takes " + std::to_string(node->GetTakeNodeCount()) + " current " +
                      std::to_string(node->GetCurrentTakeNodeIndex()) + " bindings " +
                      std::to_string(node->GetBindingCount()) + "\n";
    for (int t = 0; t < node->GetTakeNodeCount(); ++t) {
        ZuMoxTakeNode* take = node->GetTakeNode(t);
        out += std::string("take ") + take->GetName() + "\n";
        DumpChannel(out, take->GetRootCurveNode(), 0);
    }
    ZuTime start(ZuTimeInfinite), stop(ZuTimeMinusInfinite);
    out += "interval " + std::to_string(node->GetAnimationInterval(&start, &stop)) + " " +
           std::to_string(start.Get()) + " " + std::to_string(stop.Get()) + "\n";
    return out;
}

// Related nodes are written by name, with "-" for none, which keeps addresses out of the digest.
// The last error is part of the text, so calls whose results Step ignores can still leave a mark
// here.
std::string DumpShape(ZuMoxNode* node)
{
    std::string out = std::string(node->GetName()) + " parent " +
                      (node->GetParent() ? node->GetParent()->GetName() : "-") + " children " +
                      std::to_string(node->GetChildCount(true)) + " look " +
                      (node->GetLookAtTarget() ? node->GetLookAtTarget()->GetName() : "-") + " up " +
                      (node->GetUpVectorTarget() ? node->GetUpVectorTarget()->GetName() : "-") + " attribute " +
                      std::to_string(node->GetNodeAttribute() ? node->GetNodeAttribute()->GetAttributeType() : 0) +
                      " visible " + std::to_string(node->GetVisibility()) + " " +
                      Number(node->GetVisibilityValue()) + " error " + std::to_string(node->GetLastErrorID()) + "\n";
    for (const ZugeTVector& v : {node->GetLocalTranslation(), node->GetLocalRotation(), node->GetLocalScaling()})
        out += Number(v[0]) + "," + Number(v[1]) + "," + Number(v[2]) + " ";
    // Half a second lies before the first key that Step appends to an empty curve, which sits at
    // one second, so such curves are evaluated ahead of their keys.
    const ZugeAffineMatrix& global = node->EvaluateGlobalTransform(ZuTime(ZuTimeTicksPerSecond / 2));
    // i runs over the sixteen elements with the first index changing slowest: i = 6 asks for
    // element (1, 2).
    for (int i = 0; i < 16; ++i)
        out += " " + Number(global.GetElement(i / 4, i % 4));
    out += "\n";
    return out;
}

// Xors in each byte, then multiplies, wrapping modulo 2^64, so the order of the bytes counts. The
// bytes are taken as unsigned, which gives the same result whether plain char is signed or not.
// Changing either constant changes the digests in the golden file.
uint64_t Digest(const std::string& text)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Padded to sixteen digits, so the columns of the golden file line up: 255 gives
// "00000000000000ff". With the terminator that takes 17 of the 20 characters.
std::string Hex(uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Holds the manager, the nodes still alive and the one generator that the choices of the run are
// drawn from. The draws form a single sequence: adding, dropping or moving one shifts what the
// later steps do, and the golden file with it.
class NodeModel
{
public:
    NodeModel() : m_manager(ZuMoxSdkManager::Create()), m_random(20050801) {}
    // The counter is detached before the manager goes, so that tearing down the scene does not
    // call into it. A handle may give null here, hence the test; a plug listened to twice is in
    // the list twice.
    ~NodeModel()
    {
        for (auto& listened : m_listened)
            if (ZuPlug* plug = listened.Get())
                plug->RemoveCallback(&m_counter);
        delete m_manager;
    }

    // Gives 0 to count - 1. A count of zero or less gives 0 without a draw, so the sequence
    // depends on the state of the nodes too. The numbers of mt19937 are fixed by the standard,
    // while the results of the standard distributions are not, and a golden file needs the former.
    int Pick(int count) { return count > 0 ? int(m_random() % unsigned(count)) : 0; }
    // Steps of one eighth from -125 to 125: a draw of 0 gives -1000 / 8 = -125, a draw of 1001
    // gives 0.125. These values fit a float exactly, so passing one through a curve loses nothing.
    double Value() { return double(int(m_random() % 2001) - 1000) / 8.0; }

    // Null while there are no nodes. Step can live with that, since below eight nodes it only
    // creates one and does not touch the node picked.
    ZuMoxNode* AnyNode() { return m_nodes.empty() ? nullptr : m_nodes[size_t(Pick(int(m_nodes.size())))]; }

    // Callers use the result without a test, so the node has to hold at least one property.
    ZuProperty* AnyProperty(ZuMoxNode* node)
    {
        ZuMoxNodeProperties* holder = node->GetProperties();
        return holder->GetProperty(Pick(holder->GetPropertyCount()));
    }

    // A curve of a take of the node, or null.
    ZuFCurve* AnyCurve(ZuMoxNode* node)
    {
        // The node needs at least one take, which holds as long as Step leaves take 0 in place.
        ZuMoxTakeNode* take = node->GetTakeNode(Pick(node->GetTakeNodeCount()));
        std::vector<ZuFCurve*> curves;
        std::vector<const ZuFCurveNode*> stack = {take->GetRootCurveNode()};
        while (!stack.empty()) {
            const ZuFCurveNode* at = stack.back();
            stack.pop_back();
            if (at->GetFCurve())
                curves.push_back(at->GetFCurve());
            // Children are pushed last to first, so they are popped first to last and the curves
            // are gathered in the order DumpChannel prints them. That order decides which curve a
            // given draw picks.
            for (int i = at->GetCount() - 1; i >= 0; --i)
                stack.push_back(at->Get(i));
        }
        return curves.empty() ? nullptr : curves[size_t(Pick(int(curves.size())))];
    }

    void WriteProperty(ZuProperty* property)
    {
        // The four values are drawn before the road is chosen, so the first three roads use the
        // same number of draws, even where one value is enough.
        double values[4] = {Value(), Value(), Value(), Value()};
        switch (Pick(4)) {
        case 0:
            property->SetDoubleArray(values);
            break;
        case 1:
            property->SetDouble(values[0]);
            break;
        case 2:
            // The cast cuts toward zero: 12.625 writes 12 and -0.875 writes 0.
            property->SetInt(int(values[0]));
            break;
        default:
            // The source may have another type, or be the property itself.
            property->CopyValue(AnyProperty(AnyNode()));
            break;
        }
    }

    void Step()
    {
        ZuMoxNode* node = AnyNode();
        // The first steps only create nodes, until there are eight; from then on the 34 operations
        // are equally likely. Two of them create and one destroys, so the scene tends to grow.
        int op = m_nodes.size() < 8 ? 0 : Pick(34);
        ++m_step;
        switch (op) {
        case 0:
        case 1: {
            // m_made also numbers the user and dynamic properties below, so a number is not used
            // twice in a run.
            ZuMoxNode* made = m_manager->CreateNode(("N" + std::to_string(m_made++)).c_str());
            if (made)
                m_nodes.push_back(made);
            break;
        }
        case 2: {
            // Destroying starts at twelve nodes and so leaves eleven or more, which keeps the run
            // from falling back to creating only.
            if (m_nodes.size() < 12)
                break;
            size_t at = size_t(Pick(int(m_nodes.size())));
            m_manager->DestroyNode(m_nodes[at], false);
            // The entry has to go together with the node: later steps and Checkpoint follow the
            // pointers in m_nodes without a test.
            m_nodes.erase(m_nodes.begin() + long(at));
            break;
        }
        case 3:
        case 4:
            WriteProperty(AnyProperty(node));
            break;
        case 5: {
            ZugeTVector value(Value(), Value(), Value(), 1.0);
            int which = Pick(3);
            if (which == 0)
                node->SetLocalTranslation(value);
            else if (which == 1)
                node->SetLocalRotation(value);
            else
                node->SetLocalScaling(value);
            break;
        }
        case 6:
            // Dividing by 100 gives -1.25 to 1.25, so values below 0 and above 1 are written too.
            if (Pick(2))
                node->SetVisibilityValue(Value() / 100.0);
            else
                node->SetVisibility(Pick(2) != 0);
            break;
        case 7:
            // The child may be the node itself, one of its own ancestors, or a node that already
            // has a parent. The result is not looked at here; parent, child count and last error
            // show in DumpShape.
            node->AddChild(AnyNode());
            break;
        case 8:
            if (node->GetChildCount() > 0)
                node->RemoveChild(node->GetChild(Pick(node->GetChildCount())));
            break;
        case 9:
            if (Pick(2))
                node->SetLookAtTarget(AnyNode());
            else
                node->SetUpVectorTarget(AnyNode());
            break;
        case 10:
            // Just four names, so a node is soon asked for a take name it already has.
            node->CreateTakeNode(("Take" + std::to_string(Pick(4))).c_str());
            break;
        case 11:
        case 12:
            if (ZuFCurve* curve = AnyCurve(node)) {
                // A curve with two keys gets its third at three seconds, so the keys appended here
                // come in rising order of time.
                if (Pick(2))
                    curve->SetDefaultValue(float(Value()));
                else
                    curve->KeyAppend(ZuTime(ZuTimeTicksPerSecond * (curve->KeyGetCount() + 1)),
                                     float(Value()));
            }
            break;
        case 13:
            // The extra one also asks for the index just past the last take: with three takes the
            // draw is 0 to 3.
            node->SetCurrentTakeNode(Pick(node->GetTakeNodeCount() + 1));
            break;
        case 14:
            // With three takes this asks for 1, 2 or 3. Take 0 is thus not asked for, and AnyCurve
            // relies on it, while 3 lies past the end.
            node->RemoveTakeNode(1 + Pick(node->GetTakeNodeCount()));
            break;
        case 15:
            if (node->GetCustomPropertyCount() > 0) {
                ZuMoxCustomProperty* handle = node->GetCustomProperty(Pick(node->GetCustomPropertyCount()));
                if (Pick(2))
                    handle->SetVectorValue(Value(), Value(), Value());
                else
                    handle->SetDoubleValue(Value());
            }
            break;
        case 16: {
            const char* const types[] = {"Real", "Vector", "Bool", "Color", "Integer"};
            ZuMoxCustomProperty* handle = m_manager->CreateNamedCustomProperty(
                ("U" + std::to_string(m_made++)).c_str(), types[Pick(5)], Pick(2) ? "Label" : "");
            if (handle) {
                // The flags are set before the handle is added to the node, and the value is
                // written after it, so the write goes through a handle the node already holds.
                // Vector and color handles get a single double as well.
                handle->SetFlag(ZuMoxCustomProperty::eFlagUser, true);
                handle->SetFlag(ZuMoxCustomProperty::eFlagAnimatable, Pick(2) != 0);
                node->AddCustomProperty(handle);
                handle->SetDoubleValue(Value());
            }
            break;
        }
        case 17:
            if (node->GetCustomPropertyCount() > 0 && Pick(3) == 0)
                node->RemoveCustomProperty(node->GetCustomProperty(Pick(node->GetCustomPropertyCount())));
            break;
        case 18: {
            ZuProperty* made = node->GetProperties()->CreateProperty(("D" + std::to_string(m_made++)).c_str(),
                                                                     Pick(2) ? ZuPropertyDouble : ZuPropertyVector3D,
                                                                     nullptr, Pick(2) != 0);
            // The handles are asked for in only about half of the cases, so some properties exist
            // for a while before that call is made.
            if (made && Pick(2))
                node->CreateCustomPropertyHandles();
            break;
        }
        case 19: {
            ZuProperty* property = AnyProperty(node);
            // Restricted to dynamic properties that are not animatable. Pick comes last in the
            // condition, so for other properties nothing is drawn.
            if (property->IsDynamic() && !property->IsAnimatable() && Pick(2))
                node->GetProperties()->RemoveProperty(property);
            break;
        }
        case 20: {
            int count = m_manager->GetCustomPropertyCount();
            m_trace += "m" + std::to_string(count);
            // The index may be one past the last handle, and then the lookup has to give null or a
            // handle; either way the trace shows which.
            if (ZuMoxCustomProperty* handle = m_manager->GetCustomProperty(Pick(count + 1)))
                m_trace += ":" + std::string(handle->GetName().Buffer());
            ZuProperty* property = AnyProperty(node);
            if (ZuMoxCustomProperty* found = m_manager->FindCustomProperty(property->GetName()))
                m_trace += "=" + std::string(found->GetName().Buffer()) + std::to_string(found->GetType());
            m_trace += "\n";
            break;
        }
        case 21: {
            ZuProperty* property = AnyProperty(node);
            int which = Pick(4);
            // Renames the property to the name it already has. A draw of 0 on a property that does
            // not qualify ends up in the last branch and sets the label instead.
            if (which == 0 && property->IsDynamic() && !property->IsAnimatable())
                property->Rename(property->GetName(), true);
            else if (which == 1)
                property->SetLimits(Value(), Value());
            else if (which == 2)
                property->SetStateFlag(ZuProperty::StateDisabled, Pick(2) != 0);
            else
                property->SetLabel(Pick(2) ? "Shown" : nullptr);
            break;
        }
        case 22:
            node->UpdateDefaultTakeFromProperties();
            break;
        case 23: {
            ZuProperty* property = AnyProperty(node);
            // Cases 23 and 33 share the limit of 40 listeners. Once it is reached AddCallback is
            // no longer called, so the event log grows from a fixed set of plugs.
            if (m_listened.size() < 40 &&
                property->AddCallback(&m_counter, &EditCounter::OnEdit, &EditCounter::OnState, &EditCounter::OnConnect))
                m_listened.push_back(HdlZuObject(property));
            break;
        }
        case 24:
            if (ZuMoxNode* other = AnyNode(); other != node)
                node->CopyTakeNodes(other);
            break;
        case 25:
            if (!node->GetNodeAttribute() && Pick(3) == 0)
                node->SetNodeAttribute(m_manager->CreateNull());
            break;
        case 26:
            if (ZuMoxNode* other = AnyNode(); other != node && Pick(4) == 0)
                node->Copy(*other);
            break;
        case 27:
            if (ZuMoxCustomProperty* handle = node->FindCustomProperty(AnyProperty(node)->GetName()))
                m_trace += std::string(handle->GetName().Buffer()) + std::to_string(handle->GetType()) + "\n";
            break;
        case 28:
            // Asks for flag 1, 2 or 4, the same three that DumpHandle prints.
            m_trace += std::to_string(node->GetCustomPropertyCountWithFlag(1 << Pick(3))) + " ";
            break;
        case 30:
        case 31: {
            ZuProperty* property = AnyProperty(node);
            ZuProperty* other = AnyProperty(AnyNode());
            // The result is traced as 0 or 1, so a refused connection is pinned too. Both ends may
            // be the same property.
            m_trace += std::to_string(property->ConnectSrc(other)) + "c ";
            break;
        }
        case 32: {
            ZuProperty* property = AnyProperty(node);
            // Sources are cut first; a destination is cut only if the property has no source.
            if (property->GetSrcCount() > 0)
                m_trace += std::to_string(property->DisconnectSrcAt(Pick(property->GetSrcCount()))) + "d ";
            else if (property->GetDstCount() > 0)
                m_trace += std::to_string(property->DisconnectDstAt(Pick(property->GetDstCount()))) + "d ";
            break;
        }
        case 33: {
            ZuPlug* watched = node->GetProperties();
            if (m_listened.size() < 40 &&
                watched->AddCallback(&m_counter, &EditCounter::OnEdit, &EditCounter::OnState, &EditCounter::OnConnect))
                m_listened.push_back(HdlZuObject(watched));
            break;
        }
        // Reached by the one value without a case, 29. Looks a property up by its name and then
        // asks for its index, so both lookups have to agree with the order of the list.
        default: {
            ZuProperty* property = node->GetProperties()->FindProperty(AnyProperty(node)->GetName());
            m_trace += std::to_string(node->GetProperties()->FindPropertyIndex(property)) + " ";
            break;
        }
        }
    }

    // Digests of what every node shows, then of the manager's lists.
    std::string Checkpoint()
    {
        std::string out = "after " + std::to_string(m_step) + ": " + std::to_string(m_nodes.size()) + " nodes\n";
        // Each node gets a line with four digests, so a mismatch tells which node changed and
        // whether in shape, properties, takes or handles.
        for (ZuMoxNode* node : m_nodes)
            out += std::string(node->GetName()) + " shape " + Hex(Digest(DumpShape(node))) + " properties " +
                   Hex(Digest(DumpProperties(node))) + " takes " + Hex(Digest(DumpTakes(node))) + " handles " +
                   Hex(Digest(DumpHandles(node))) + "\n";
        std::string handles;
        for (int i = 0; i < m_manager->GetCustomPropertyCount(); ++i)
            DumpHandle(handles, m_manager->GetCustomProperty(i));
        out += "manager handles " + std::to_string(m_manager->GetCustomPropertyCount()) + " " +
               Hex(Digest(handles)) + " nodes " + std::to_string(m_manager->GetNodeCount()) + "\n";
        // Both logs run from the start of the test, so the first checkpoint where one differs
        // marks the stretch in which the change happened.
        out += "trace " + Hex(Digest(m_trace)) + " events " + Hex(Digest(m_counter.m_events)) + "\n";
        return out;
    }

    ZuMoxSdkManager* m_manager;
    std::mt19937 m_random;
    // Plain pointers to nodes of the manager, listing just those not yet destroyed.
    std::vector<ZuMoxNode*> m_nodes;
    std::vector<HdlZuObject> m_listened;
    // Its address is handed to the plugs, so the model must stay where it is while they listen.
    EditCounter m_counter;
    std::string m_trace;
    int m_made = 0;
    int m_step = 0;
};

// Runs 6 times 400 steps, 2400 in all, with a checkpoint after each 400. The checkpoints read the
// nodes between steps and so belong to the run: moving one may change what is pinned.
TEST(ZuMoxNodeModelTest, ARandomRunShowsWhatItAlwaysShowed)
{
    NodeModel model;
    std::string pinned;
    for (int stretch = 0; stretch < 6; ++stretch) {
        // Some stretches leave the nodes' handles alone until their end.
        for (int i = 0; i < 400; ++i)
            model.Step();
        pinned += model.Checkpoint();
    }
    ExpectGolden(pinned, "node_model.txt");
}

} // namespace
