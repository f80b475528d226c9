// The dump: what the host holds after a run, as stable text.
#include "platform/hostrun/HostRun.h"

#include "platform/hostsdk/Bitmaps.h"
#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Mesh.h"
#include "platform/hostsdk/Modifiers.h"
#include "platform/hostsdk/Nurbs.h"
#include "platform/registry/Registry.h"
#include "platform/script/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace sbhost {

namespace {

// 180 divided by pi.
constexpr double RadiansToDegrees = 57.29577951308232;

// Exact mode gives the fewest digits that read back to the same T; otherwise six significant
// digits, so 1234567 becomes "1.23457e+06". Infinities, NaN and zero are handled first so that
// their text is fixed: negative zero prints as "0", and a NaN's sign is dropped.
template <class T>
std::string Shortest(T value, bool exact)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    if (value == 0)
        return "0";
    char buffer[64];
    auto result = exact ? std::to_chars(buffer, buffer + sizeof buffer, value)
                        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

// 64-bit FNV-1a over the exact bytes.
struct Digest
{
    // The standard 64-bit starting value, which is also the digest of no data: an empty array
    // shows cbf29ce484222325.
    std::uint64_t h = 14695981039346656037ull;
    void Add(const void* data, std::size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    std::string Text() const { return Format("%016llx", static_cast<unsigned long long>(h)); }
};

// Builds the dump in out, one line at a time. The small methods turn values into text at the
// precision set by exact, and Line and Bulk append. The formatting helpers read exact at the
// moment of the call, which is what lets Bulk switch precision for a while.
class Writer
{
public:
    explicit Writer(bool exact) : exact(exact) {}

    std::string N(double v) const { return DumpNumber(v, exact); }
    std::string N(float v) const { return DumpNumber(v, exact); }
    // Full precision whatever the writer's setting, for values that must be seen to the last
    // digit.
    std::string Exact(float v) const { return DumpNumber(v, true); }
    std::string P(const Point3& p) const { return "(" + N(p.x) + " " + N(p.y) + " " + N(p.z) + ")"; }
    std::string M(const Matrix3& m) const
    {
        return P(m.row[0]) + " " + P(m.row[1]) + " " + P(m.row[2]) + " " + P(m.row[3]);
    }
    // XYZ Euler angles in degrees.
    std::string Euler(const Quat& q) const
    {
        float a[3];
        // The angles come back in radians and are scaled to degrees below.
        QuatToEuler(q, a);
        return P(Point3(a[0] * RadiansToDegrees, a[1] * RadiansToDegrees, a[2] * RadiansToDegrees));
    }
    // Accepts null, so callers can pass an optional reference straight in.
    std::string Id(const Animatable* a) const { return a ? Format("#%d", a->Serial()) : std::string("none"); }

    // Deep scenes would fill the dump with blanks: past kIndentLimit levels
    // a line keeps that indentation and names its level.
    static constexpr int kIndentLimit = 64;
    void Line(int depth, const std::string& text)
    {
        // Two blanks a level, capped at 128. Level 64 is the last without a label; level 70 has
        // the same 128 blanks followed by "[70] ".
        out.append(std::size_t(2 * std::min(depth, kIndentLimit)), ' ');
        if (depth > kIndentLimit) {
            out += '[';
            out += std::to_string(depth);
            out += "] ";
        }
        out += text;
        out += '\n';
    }

    // A bulk array: count and a digest of its entries' exact values, then
    // all entries up to eight, else the first and last four.
    template <class T>
    void Bulk(int depth, const std::string& label, const T* data, int count,
              const std::function<std::string(const T&)>& show)
    {
        // The digest covers the text that show makes, not the raw memory, so padding and fields
        // that are not shown have no influence on it.
        Digest d;
        bool wasExact = exact;
        // show must format through this same writer for the switch to reach it. Full precision
        // here makes the digest the same in both modes and lets it reveal a difference that six
        // digits would hide.
        exact = true;
        for (int i = 0; i < count; ++i) {
            std::string value = show(data[i]);
            // The terminating zero is hashed too, which keeps neighbours apart: "1" then "23"
            // differs from "12" then "3".
            d.Add(value.c_str(), value.size() + 1);
        }
        // Restored before anything is printed, because the entries below follow the dump's own
        // precision.
        exact = wasExact;
        Line(depth, Format("%s %d digest %s", label.c_str(), count, d.Text().c_str()));
        for (int i = 0; i < count; ++i) {
            // With 20 entries this prints 0 to 3, the dots, then 16 to 19. With 9 it jumps from 4
            // to 5 and leaves out a single entry. An empty array has just its heading line.
            if (count > 8 && i == 4) {
                Line(depth + 1, "...");
                i = count - 4;
            }
            Line(depth + 1, Format("%d ", i) + show(data[i]));
        }
    }

    bool exact;
    std::string out;
};

std::string Hex(unsigned long v)
{
    return Format("0x%lX", v);
}

std::string IdText(const ClassId& id)
{
    return Format("(0x%lX, 0x%lX)", id.PartA(), id.PartB());
}

// ---------------------------------------------------------- controllers

std::string KeyLine(const Writer& w, KeyKind kind, const KeyController::Key& k)
{
    // Builds the line in two parts: the value, chosen by the value type of the kind, then the
    // extras that belong to the kind itself. A kind named in none of the tests below ends after
    // its value.
    std::string s = Format("t=%d", k.time);
    ValueType type = ValueTypeOfKind(kind);
    switch (type) {
    case ValueType::Float:
        s += " " + w.N(k.value.f);
        break;
    case ValueType::Point3:
        s += " " + w.P(k.value.p);
        break;
    case ValueType::Rotation:
        // Rotations of this kind are shown as an angle in degrees about an axis, the other
        // rotation kinds as Euler angles.
        if (kind == KeyKind::TCBRot) {
            AngleAxis a(k.value.q);
            s += " turn " + w.N(a.angle * RadiansToDegrees) + " about " + w.P(a.axis);
        } else {
            s += " euler " + w.Euler(k.value.q);
        }
        break;
    default:
        // The scale's axis rotation is printed just when it is not the identity, which keeps plain
        // scales short. The parentheses are needed, as + binds tighter than the conditional.
        s += " scale " + w.P(k.value.s.s) + (k.value.s.q.IsIdentity() ? "" : " axis " + w.Euler(k.value.s.q));
        break;
    }
    // The five numbers of tcb are split in two groups: three after "tcb", two after "ease".
    if (kind == KeyKind::TCBFloat || kind == KeyKind::TCBPoint3 || kind == KeyKind::TCBRot || kind == KeyKind::TCBScale)
        s += " tcb " + w.N(k.tcb[0]) + " " + w.N(k.tcb[1]) + " " + w.N(k.tcb[2]) + " ease " + w.N(k.tcb[3]) + " " +
             w.N(k.tcb[4]);
    // A float key has its tangents and lengths in the x component; the three-component kinds below
    // print whole points.
    if (kind == KeyKind::BezFloat)
        s += Format(" flags %s", Hex(k.flags).c_str()) + " in " + w.N(k.inTangent.x) + " out " + w.N(k.outTangent.x) +
             " lengths " + w.N(k.inLength.x) + " " + w.N(k.outLength.x);
    if (kind == KeyKind::BezPoint3 || kind == KeyKind::BezScale)
        s += Format(" flags %s", Hex(k.flags).c_str()) + " in " + w.P(k.inTangent) + " out " + w.P(k.outTangent) +
             " lengths " + w.P(k.inLength) + " " + w.P(k.outLength);
    if (kind == KeyKind::BezQuat)
        s += Format(" flags %s", Hex(k.flags).c_str());
    return s;
}

// A track moved as a whole, exactly as it moved: every number in full.
std::string MoveLine(const Writer& w, ValueType type, const KeyController::Move& move)
{
    std::string s = Format("track moved at t=%d ", move.time);
    // A float track moves by one number, taken from x, and has no turn.
    if (type == ValueType::Float)
        return s + "by " + w.Exact(move.by.x);
    // Assembled by hand because P would round to the dump's precision.
    const std::string by = "(" + w.Exact(move.by.x) + " " + w.Exact(move.by.y) + " " + w.Exact(move.by.z) + ")";
    const std::string turn = "quat(" + w.Exact(move.turn.x) + " " + w.Exact(move.turn.y) + " " +
                             w.Exact(move.turn.z) + " " + w.Exact(move.turn.w) + ")";
    switch (type) {
    case ValueType::Point3:
        return s + "by " + by;
    case ValueType::Rotation:
        return s + "turned by " + turn;
    // For scales the same three numbers are multipliers, hence the different word.
    default:
        return s + "factors " + by + " turned by " + turn;
    }
}

// Describes a controller and, by calling itself, the controllers below it. role is the label the
// parent gives it. Null prints "none", so a caller that wants silence for a missing controller has
// to test first, as is done for roll and visibility.
void ControllerLines(Writer& w, int depth, const std::string& role, Controller* c)
{
    if (!c) {
        w.Line(depth, role + " none");
        return;
    }
    std::string head = role + " " + w.Id(c) + " " + c->Kind() + " " + IdText(c->GetClassId());
    // Returns before any value or child of a deleted controller is read; its kind, serial and
    // class still appear.
    if (c->IsDeleted()) {
        w.Line(depth, head + " deleted");
        return;
    }
    if (KeyController* k = dynamic_cast<KeyController*>(c)) {
        const auto& keys = k->Keys();
        // Without keys the controller is a constant, and one value on the heading line says it
        // all. This path returns early, so recorded moves are listed just for tracks that have
        // keys.
        if (keys.empty()) {
            const ValueBox& v = k->Constant();
            std::string value;
            switch (c->GetValueType()) {
            case ValueType::Float:
                value = w.N(v.f);
                break;
            case ValueType::Point3:
                value = w.P(v.p);
                break;
            case ValueType::Rotation:
                value = "euler " + w.Euler(v.q);
                break;
            default:
                // For a constant scale just the three factors are shown, without the axis rotation
                // that KeyLine would add.
                value = "scale " + w.P(v.s.s);
                break;
            }
            w.Line(depth, head + " value " + value);
            return;
        }
        w.Line(depth, head + Format(" keys %d", int(keys.size())));
        // Up to 16 keys are listed in full. From 17 on they go through Bulk, which prints the
        // first and last four and lets the digest stand for the rest.
        if (keys.size() <= 16) {
            for (std::size_t i = 0; i < keys.size(); ++i)
                w.Line(depth + 1, Format("%d ", int(i)) + KeyLine(w, k->GetKeyKind(), keys[i]));
        } else {
            KeyKind kind = k->GetKeyKind();
            w.Bulk<KeyController::Key>(depth + 1, "key list", keys.data(), int(keys.size()),
                                       [&](const KeyController::Key& key) { return KeyLine(w, kind, key); });
        }
        // The moves come after the keys, in the order they were recorded.
        for (const KeyController::Move& move : k->Moves())
            w.Line(depth + 1, MoveLine(w, c->GetValueType(), move));
        return;
    }
    w.Line(depth, head);
    // A transform is either a biped controller, which prints its local matrix and the calls made
    // on it, or one split into position, rotation and scale parts, which are described by
    // recursion.
    if (c->GetValueType() == ValueType::Transform) {
        if (BipedController* b = dynamic_cast<BipedController*>(c)) {
            w.Line(depth + 1, "local " + w.M(b->Local()));
            // Printed if either count is set, so an opening without a closing shows as two unequal
            // numbers.
            if (b->editing.begins || b->editing.ends)
                w.Line(depth + 1, Format("key editing opened %d closed %d", b->editing.begins, b->editing.ends));
            for (const std::string& call : b->editing.calls)
                w.Line(depth + 1, "key editing " + call);
            for (const std::string& call : b->query.calls)
                w.Line(depth + 1, "transform query " + call);
            return;
        }
        ControllerLines(w, depth + 1, "position", c->GetPositionController());
        ControllerLines(w, depth + 1, "rotation", c->GetRotationController());
        ControllerLines(w, depth + 1, "scale", c->GetScaleController());
        // Roll is optional, so its absence gives no line, unlike the three parts above.
        if (c->GetRollController())
            ControllerLines(w, depth + 1, "roll", c->GetRollController());
        return;
    }
    // The x controller stands for the group: with it present, a missing y or z prints "none";
    // without it nothing is printed for the three.
    if (c->GetXController()) {
        ControllerLines(w, depth + 1, "x", c->GetXController());
        ControllerLines(w, depth + 1, "y", c->GetYController());
        ControllerLines(w, depth + 1, "z", c->GetZController());
    }
}

void ParameterLines(Writer& w, int depth, const char* label, const AnimatedParameter& p)
{
    // The value is sampled at time 0. Types other than Point3 are read as floats, which covers
    // integers and booleans too.
    std::string value = p.Type() == ValueType::Point3 ? w.P(p.GetPoint3(0)) : w.N(p.GetFloat(0));
    if (!p.GetController()) {
        w.Line(depth, std::string(label) + " " + value);
        return;
    }
    // A controlled parameter shows both its value at time 0 and the controller that produces it,
    // one level deeper.
    w.Line(depth, std::string(label) + " " + value + " controlled");
    ControllerLines(w, depth + 1, "controller", p.GetController());
}

void BlockLines(Writer& w, int depth, const ParameterBlock& block)
{
    // p.type indexes this table directly, so it must be from 0 to 4. A new type needs its name at
    // the matching position.
    static const char* const types[] = {"float", "integer", "colour", "?", "boolean"};
    for (int i = 0; i < block.Count(); ++i) {
        const ParameterBlock::Parameter& p = block.Parameters()[std::size_t(i)];
        std::string label = Format("param %d %s ", i, types[p.type]) + Quote(p.name);
        ParameterLines(w, depth, label.c_str(), p.value);
    }
}

// ------------------------------------------------------------- objects

void MeshLines(Writer& w, int depth, Mesh& mesh)
{
    // Array sizes and contents go through Bulk, so a change in one vertex out of thousands still
    // shows in the digest.
    w.Bulk<Point3>(depth, "vertices", mesh.Verts().Data(), mesh.Verts().Count(),
                   [&](const Point3& p) { return w.P(p); });
    w.Bulk<Face>(depth, "faces", mesh.Faces().Data(), mesh.Faces().Count(), [&](const Face& f) {
        // The mask keeps the three lowest flag bits, so flags of 13 print as 5. The remaining bits
        // reach neither the text nor the digest; the material is printed from its own accessor.
        return Format("%d %d %d group %s material %d edges %lu", f.v[0], f.v[1], f.v[2], Hex(f.smGroup).c_str(),
                      f.getMatID(), f.flags & 7);
    });
    // Left out when there are none, whereas vertices and faces print a count of 0.
    if (mesh.getNumNormals())
        w.Bulk<Point3>(depth, "normals", mesh.Normals().Data(), mesh.Normals().Count(),
                       [&](const Point3& p) { return w.P(p); });
    // One block for each map channel, with its own vertices and faces; the faces index that
    // channel's vertices, not the mesh's.
    for (const auto& [channel, map] : mesh.Maps()) {
        w.Line(depth, Format("map %d", channel));
        w.Bulk<Point3>(depth + 1, "vertices", map.verts.Data(), map.verts.Count(),
                       [&](const Point3& p) { return w.P(p); });
        w.Bulk<TVFace>(depth + 1, "faces", map.faces.Data(), map.faces.Count(),
                       [](const TVFace& f) { return Format("%d %d %d", f.t[0], f.t[1], f.t[2]); });
    }
    // The counts tell whether the caches were invalidated after the mesh was changed; the line is
    // missing when neither was.
    if (mesh.TopologyInvalidations() || mesh.GeometryInvalidations())
        w.Line(depth, Format("caches invalidated: topology %d geometry %d", mesh.TopologyInvalidations(),
                             mesh.GeometryInvalidations()));
}

void AttributeLines(Writer& w, int depth, Animatable* a)
{
    // An object without a container prints nothing, while an empty container still prints a count
    // of 0.
    CustomAttributeContainer* container = a->GetCustAttribContainer();
    if (!container)
        return;
    w.Line(depth, Format("custom attributes %d", container->GetNumCustAttribs()));
    for (int i = 0; i < container->GetNumCustAttribs(); ++i) {
        CustomAttribute* ca = container->GetCustAttrib(i);
        w.Line(depth + 1, "attribute " + Quote(ca->GetName()));
        // Block 0 is used without a test, so an attribute has to have one before the dump is
        // taken.
        BlockLines(w, depth + 2, *ca->GetParamBlock(0));
        for (const std::string& line : ca->rollout)
            w.Line(depth + 2, "rollout " + line);
    }
}

std::string NodeRef(HostNode* node)
{
    // A reference may outlive its node's deletion, so the mark is put beside the name and the node
    // stays recognisable.
    if (!node)
        return "none";
    return Quote(node->GetName()) + (node->IsDeleted() ? " (deleted)" : "");
}

void ModifierLines(Writer& w, int depth, Modifier* m)
{
    // Unlike a controller or an object, a deleted modifier is still described in full after the
    // mark. Kinds outside the three tested below have just this line.
    w.Line(depth, "modifier " + w.Id(m) + " " + m->Kind() + (m->IsDeleted() ? " deleted" : ""));
    if (SkinModifier* s = dynamic_cast<SkinModifier*>(m)) {
        for (std::size_t i = 0; i < s->bones.size(); ++i) {
            const SkinModifier::Bone& b = s->bones[i];
            w.Line(depth + 1, Format("bone %d ", int(i)) + NodeRef(b.node) + Format(" update %d", b.update));
            // The matrices are printed just when they were given, so unset ones are not mistaken
            // for real values.
            if (b.transforms)
                w.Line(depth + 2, "object " + w.M(b.objectTm) + " node " + w.M(b.nodeTm));
        }
        // One block for each node the modifier skins, with the base matrices again shown just when
        // present.
        for (const SkinModifier::Skinned& k : s->skinned) {
            w.Line(depth + 1, "skinned " + NodeRef(k.node) + Format(" weight calls %d", k.weightCalls));
            if (k.base)
                w.Line(depth + 2, "base object " + w.M(k.objectTm) + " node " + w.M(k.nodeTm));
            // One entry is printed for each vertex; a span tells where its weights lie in the
            // bones and weights arrays, which run in parallel.
            w.Bulk<SkinModifier::Span>(depth + 2, "weights", k.vertices.data(), int(k.vertices.size()),
                                       [&](const SkinModifier::Span& a) {
                                           // Walks the entries from first up to first + count. A
                                           // span of two might read "3:0.5 7:0.5", bone number
                                           // before weight; the last blank is cut off, and an
                                           // empty span reads "none" instead of a blank line.
                                           std::string t;
                                           for (int j = a.first; j < a.first + a.count; ++j)
                                               t += Format("%d:", k.bones[std::size_t(j)]) +
                                                    w.N(k.weights[std::size_t(j)]) + " ";
                                           return t.empty() ? std::string("none") : t.substr(0, t.size() - 1);
                                       });
        }
    } else if (MorphModifier* morph = dynamic_cast<MorphModifier*>(m)) {
        for (int i = 0; i < MorphModifier::ChannelCount; ++i) {
            const MorphChannel& c = morph->Channel(i);
            // Channels with no use, points, name or owner are skipped. The others keep their index
            // i in the label, so gaps in the numbering show where channels were left alone.
            if (!c.inUse && c.pointCount == 0 && c.name.isNull() && !c.owner)
                continue;
            // The owner is mentioned just when it is not this modifier: the line ends with "other
            // owner" or "no owner" in those cases.
            w.Line(depth + 1, Format("channel %d ", i) + Quote(c.name.Text()) +
                                  Format(" in use %d second flag %d points %d", c.inUse, c.secondFlag, c.pointCount) +
                                  " range " + w.N(c.lower) + " " + w.N(c.upper) +
                                  (c.owner == m ? "" : c.owner ? " other owner" : " no owner"));
            if (c.pointCount)
                w.Bulk<Point3>(depth + 2, "points", c.points.data(), int(c.points.size()),
                               [&](const Point3& p) { return w.P(p); });
            BlockLines(w, depth + 2, c.weightBlock);
        }
    } else if (PhysiqueModifier* p = dynamic_cast<PhysiqueModifier*>(m)) {
        for (const std::string& call : p->setUps)
            w.Line(depth + 1, "set-up " + call);
        // Both counts are printed even when zero, so an interface asked for and not given back can
        // be seen.
        w.Line(depth + 1, Format("import interface asked %d released %d", p->importInterfaces, p->importReleases));
        for (const auto& [node, context] : p->contexts) {
            w.Line(depth + 1, "context " + NodeRef(node) + (context->released ? " released" : ""));
            for (const auto& [vertex, v] : context->vertices) {
                // Any type other than kPhysiqueRigid is called blended.
                std::string t = Format("vertex %d %s", vertex, v->type == kPhysiqueRigid ? "rigid" : "blended");
                for (std::size_t j = 0; j < v->bones.size(); ++j) {
                    t.append(" ").append(NodeRef(v->bones[j]));
                    // Weights are read for blended vertices alone, where weights must run in
                    // parallel with bones. A rigid vertex lists its bones without numbers.
                    if (v->type != kPhysiqueRigid)
                        t.append(":").append(w.N(v->weights[j]));
                }
                w.Line(depth + 2, t + (v->released ? "" : " not released"));
            }
        }
    }
}

// Prints a heading for the object's kind and then the details of that kind. The casts are tried in
// order and the first match wins, so a class derived from another one tested here would have to
// come before it. Parameter block, solver mark and attributes follow for every kind.
void ObjectLines(Writer& w, int depth, HostObject* o)
{
    if (!o) {
        w.Line(depth, "object none");
        return;
    }
    std::string head = "object " + w.Id(o) + " " + o->Kind();
    // Returns early, so no fields, parameters or attributes of a deleted object are read.
    if (o->IsDeleted()) {
        w.Line(depth, head + " deleted");
        return;
    }
    if (DummyObject* d = dynamic_cast<DummyObject*>(o)) {
        w.Line(depth, head + " box " + w.P(d->GetBox().pmin) + " " + w.P(d->GetBox().pmax) + " colour " +
                          w.P(d->GetColor()));
    } else if (CameraObject* c = dynamic_cast<CameraObject*>(o)) {
        w.Line(depth, head + Format(" options %d %d %d manual clip %d orthographic %d fov type %d",
                                    c->GetDisplayOption(0), c->GetDisplayOption(1), c->GetDisplayOption(2),
                                    c->GetManualClip(), c->IsOrthographic(), c->GetFieldOfViewType()));
        ParameterLines(w, depth + 1, "target distance", c->TargetDistance());
        ParameterLines(w, depth + 1, "near", c->NearClip());
        ParameterLines(w, depth + 1, "far", c->FarClip());
        ParameterLines(w, depth + 1, "field of view", c->FieldOfView());
    } else if (LightObject* l = dynamic_cast<LightObject*>(o)) {
        w.Line(depth, head + Format(" on %d type %d use %d", l->GetOn(), l->GetLightType(), l->GetUseLight()));
        ParameterLines(w, depth + 1, "hotspot", l->Hotspot());
        ParameterLines(w, depth + 1, "falloff", l->Falloff());
        ParameterLines(w, depth + 1, "colour", l->Colour());
        ParameterLines(w, depth + 1, "intensity", l->Intensity());
    } else if (TriangleObject* t = dynamic_cast<TriangleObject*>(o)) {
        w.Line(depth, head);
        MeshLines(w, depth + 1, t->GetMesh());
    } else if (NurbsObject* n = dynamic_cast<NurbsObject*>(o)) {
        w.Line(depth, head + Format(" surfaces %d", int(n->surfaces.size())));
        for (const NURBSCVSurface& s : n->surfaces) {
            w.Line(depth + 1, "surface " + Quote(s.name) +
                                  Format(" orders %d %d cvs %d x %d closed %d %d flipped %d", s.uOrder, s.vOrder,
                                         s.uCount, s.vCount, int(s.closedU), int(s.closedV), s.flipped));
            w.Bulk<double>(depth + 2, "u knots", s.uKnots.data(), int(s.uKnots.size()),
                           [&](const double& k) { return w.N(k); });
            w.Bulk<double>(depth + 2, "v knots", s.vKnots.data(), int(s.vKnots.size()),
                           [&](const double& k) { return w.N(k); });
            // Position and weight are flattened to four doubles for each control vertex: vertex i
            // begins at 4 * i. The count given to Bulk is that of the vertices, so each one makes
            // a single line.
            std::vector<double> cvs;
            for (const NURBSControlVertex& cv : s.cvs)
                cvs.insert(cvs.end(), {double(cv.position.x), double(cv.position.y), double(cv.position.z), cv.weight});
            struct Cv
            {
                double v[4];
            };
            w.Bulk<Cv>(depth + 2, "cvs", reinterpret_cast<const Cv*>(cvs.data()), int(s.cvs.size()),
                       [&](const Cv& cv) { return w.P(Point3(cv.v[0], cv.v[1], cv.v[2])) + " weight " + w.N(cv.v[3]); });
        }
    } else if (DerivedObject* d = dynamic_cast<DerivedObject*>(o)) {
        w.Line(depth, head + Format(" modifiers %d flags %s", d->NumModifiers(), Hex(d->GetAnimatableFlags()).c_str()));
        // Modifiers are listed in the order the entries are stored. The context line sits one
        // level below its modifier, beside that modifier's own details.
        for (const DerivedObject::Entry& e : d->Entries()) {
            ModifierLines(w, depth + 1, e.modifier);
            w.Line(depth + 2, std::string("context ") + (e.context ? "given" : "none") + " added with flags " +
                                  Hex(e.flags));
        }
        // The wrapped object comes after the modifiers and may itself be a derived object; the
        // recursion ends at one that is not, or at "object none".
        ObjectLines(w, depth + 1, d->GetObjectRef());
    } else if (SolverCharacterObject* s = dynamic_cast<SolverCharacterObject*>(o)) {
        w.Line(depth, head);
        for (const auto& [slot, node] : s->character.bones)
            w.Line(depth + 1, "bone " + slot + " " + NodeRef(node));
        for (const auto& [name, value] : s->character.values)
            w.Line(depth + 1, "value " + name + " " + w.N(value));
        for (const std::string& pose : s->character.poses)
            w.Line(depth + 1, "initial pose " + pose);
        for (const std::string& call : s->character.calls)
            w.Line(depth + 1, call);
    } else {
        // A kind without a branch above still gets its heading here and its parameters below.
        w.Line(depth, head);
    }
    // Depends on the object and not on its branch, so new kinds get their parameters dumped
    // without a change here.
    if (ParameterBlock* block = o->GetParameterBlock(0))
        BlockLines(w, depth + 1, *block);
    if (IsSolverBone(o))
        w.Line(depth + 1, "solver bone");
    AttributeLines(w, depth + 1, o);
}

// --------------------------------------------------------------- nodes

void NodeLines(Writer& w, int depth, HostNode* node)
{
    // Describes one node without its children; SceneLines walks the tree and passes the depth.
    w.Line(depth, "node " + Quote(node->GetName()) + " " + w.Id(node));
    int d = depth + 1;
    ObjectLines(w, d, node->GetObjectRef());
    Point3 offsetPosition = node->GetObjectOffsetPosition();
    Quat offsetRotation = node->GetObjectOffsetRotation();
    ScaleValue offsetScale = node->GetObjectOffsetScale();
    // The line is printed when position, rotation or the three scale factors differ from the
    // neutral values. The scale's axis rotation is neither tested nor printed. The rotation shown
    // is the inverse of the stored one.
    if (!(offsetPosition == Point3()) || !offsetRotation.IsIdentity() || !(offsetScale.s == Point3(1.0f, 1.0f, 1.0f)))
        w.Line(d, "offset position " + w.P(offsetPosition) + " rotation " + w.Euler(Inverse(offsetRotation)) +
                      " scale " + w.P(offsetScale.s));
    Matrix3 world = node->GetNodeTM(0);
    // The world matrix is the local one times the parent's, so multiplying by the parent's inverse
    // on the right recovers the local matrix. Both are taken at time 0.
    w.Line(d, "local " + w.M(world * Inverse(node->GetParentTM(0))));
    w.Line(d, "world " + w.M(world));
    if (node->IsHidden())
        w.Line(d, "hidden");
    if (node->GetWireColor())
        w.Line(d, "wire colour " + Hex(node->GetWireColor()));
    if (node->GetBoneDisplay())
        w.Line(d, Format("bone display %d", node->GetBoneDisplay()));
    // Options are numbered from 1 to 6. Combining them by OR gives a value that is zero just when
    // all six are.
    int options = 0;
    for (int n = 1; n <= 6; ++n)
        options |= node->GetBoneOption(n);
    // A time alone is enough to print the line, which shows that options were written even if all
    // of them are zero.
    if (options || node->BoneOptionTime())
        w.Line(d, Format("bone options %d %d %d %d %d %d at %d", node->GetBoneOption(1), node->GetBoneOption(2),
                         node->GetBoneOption(3), node->GetBoneOption(4), node->GetBoneOption(5), node->GetBoneOption(6),
                         node->BoneOptionTime()));
    // A negative value means there is nothing to report; 0 is a real setting and is printed. The
    // same holds for the node setting below.
    if (node->FurtherSwitch() >= 0)
        w.Line(d, Format("further switch %d", node->FurtherSwitch()));
    if (node->NodeSetting() >= 0)
        w.Line(d, Format("node setting %d", node->NodeSetting()));
    if (node->BoneUpdates())
        w.Line(d, Format("bone updates %d", node->BoneUpdates()));
    if (node->GetTarget())
        w.Line(d, "target " + NodeRef(node->GetTarget()));
    if (node->IsTarget())
        w.Line(d, "marked as target");
    // The pose fields are shown once the pose has been written; until then they say nothing about
    // the run.
    const SkinPose& pose = node->Pose();
    if (pose.written)
        w.Line(d, Format("skin pose switches %d %d in use %d %d %d", pose.firstSwitch, pose.secondSwitch,
                         pose.positionInUse, pose.rotationInUse, pose.scaleInUse) +
                      " position " + w.P(pose.position) + " rotation " + w.P(pose.rotation) + " scale " +
                      w.P(pose.scale));
    if (node->Refreshes() || node->TreeRefreshes())
        w.Line(d, Format("refreshes %d tree refreshes %d", node->Refreshes(), node->TreeRefreshes()));
    ControllerLines(w, d, "transform", node->GetTMController());
    // Tested first because ControllerLines would print "visibility none" for each node without
    // one.
    if (node->GetVisibilityController())
        ControllerLines(w, d, "visibility", node->GetVisibilityController());
    if (node->GetMaterial())
        w.Line(d, "material " + w.Id(node->GetMaterial()) + " " + Quote(node->GetMaterial()->GetName().Text()));
    AttributeLines(w, d, node);
}

void SceneLines(Writer& w)
{
    w.Line(0, "scene");
    // Depth first without recursion: scenes may be deep.
    std::vector<std::pair<HostNode*, int>> stack;
    // The root itself gets no line: its children start the walk at depth 1.
    const std::vector<HostNode*>& top = RootNode()->Children();
    // Pushed in reverse so that the first child is popped first. For A and B the stack holds B,
    // then A, and A's whole subtree is printed before B.
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        stack.emplace_back(*it, 1);
    while (!stack.empty()) {
        // Copied by value: pop_back destroys the entry, and the pushes below may move the stack's
        // storage.
        auto [node, depth] = stack.back();
        stack.pop_back();
        NodeLines(w, depth, node);
        const std::vector<HostNode*>& children = node->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    // Nodes that exist but were not put in the scene would be missed by the walk, so they are
    // named here; deleted ones are passed over.
    for (const auto& handle : HostCore::Get().Handles())
        if (!handle->InScene() && !handle->Node()->IsDeleted())
            w.Line(1, "not in the scene: node " + Quote(handle->Node()->GetName()) + " " + w.Id(handle->Node()));
}

void MaterialLines(Writer& w)
{
    w.Line(0, "materials");
    HostCore& core = HostCore::Get();
    // Empty slots print nothing, and the slot number in the label tells which ones are filled.
    for (int slot = 0; slot < 24; ++slot)
        if (MtlBase* m = core.SampleSlot(slot))
            w.Line(1, Format("slot %d ", slot) + w.Id(m) + " " + Quote(m->GetName().Text()));
    // Goes over the objects the host holds, not the nodes, so a material that no node uses is
    // listed too. Objects of other kinds are passed over.
    for (Animatable* object : core.Objects()) {
        if (StandardMaterial* m = dynamic_cast<StandardMaterial*>(object)) {
            w.Line(1, w.Id(m) + " standard " + Quote(m->GetName().Text()) +
                          Format(" flags %s shading %d self-illum colour %d", Hex(m->GetFlags()).c_str(), m->GetShading(),
                                 int(m->GetSelfIllumColorOn())));
            // Name i labels Value(i), so the order here must stay in step with the material's
            // numbering of its values.
            static const char* const names[] = {"ambient", "diffuse",  "specular",   "shininess",
                                                "shine strength", "opacity", "self-illum", "self-illum colour"};
            for (int i = 0; i < 8; ++i)
                ParameterLines(w, 2, names[i], m->Value(i));
            for (int i = 0; i < StandardMaterial::MapSlots; ++i) {
                const StandardMaterial::MapSlot& s = m->Slot(i);
                // A slot is worth a line if it has a map or is switched on; one switched on
                // without a map prints "none" for the map.
                if (s.map || s.enabled)
                    w.Line(2, Format("map %d ", i) + w.Id(s.map) + " amount " + w.N(s.amount) +
                                  (s.enabled ? " enabled" : " disabled"));
            }
        } else if (MultiMaterial* mm = dynamic_cast<MultiMaterial*>(object)) {
            // Sub-materials are given by serial, with "none" for an empty position, so their order
            // in the line matches their index.
            std::string subs;
            for (int i = 0; i < mm->NumSubMtls(); ++i)
                subs += " " + w.Id(mm->GetSubMtl(i));
            w.Line(1, w.Id(mm) + " multi " + Quote(mm->GetName().Text()) + Format(" subs %d", mm->NumSubMtls()) + subs);
        } else if (BitmapTexture* b = dynamic_cast<BitmapTexture*>(object)) {
            const UVGenerator* uv = b->GetTheUVGen();
            w.Line(1, w.Id(b) + " bitmap " + Quote(b->GetName().Text()) + " map " + Quote(b->GetMapName()) +
                          Format(" alpha source %d", b->GetAlphaSource()));
            w.Line(2, "tiling " + w.N(uv->uScale) + " " + w.N(uv->vScale) + " offset " + w.N(uv->uOffset) + " " +
                          w.N(uv->vOffset) + " angles " + w.N(uv->uAngle) + " " + w.N(uv->vAngle) + " " +
                          w.N(uv->wAngle) + Format(" mapping source %d", uv->mappingSource));
        }
    }
}

void ImportLines(Writer& w, const ImportRecord& r)
{
    w.Line(0, "import " + Quote(r.file));
    w.Line(1, Format("suppress prompts %d", int(r.suppressPrompts)));
    w.Line(1, Format("result %d", r.result));
    // The answer means nothing unless the question was asked, so the line depends on that.
    if (r.newSceneAsked)
        w.Line(1, Format("new scene asked, answered %d", r.newSceneAnswer));
    for (const ProgressRecord& p : r.progress) {
        w.Line(1, "progress " + Quote(p.title) +
                      Format(" bar %d updates %d last %d%s", int(p.showBar), p.updates, p.lastPercent,
                             p.ended ? "" : " not ended"));
        // Up to 16 titles are listed. Longer lists are reduced to a count and a digest, with the
        // terminating zero hashed so that the borders between titles count.
        if (p.titles.size() <= 16) {
            for (const std::string& t : p.titles)
                w.Line(2, "title " + Quote(t));
        } else {
            Digest d;
            for (const std::string& t : p.titles)
                d.Add(t.c_str(), t.size() + 1);
            w.Line(2, Format("titles %d digest %s", int(p.titles.size()), d.Text().c_str()));
        }
    }
    // An object number of 0 prints "none". The string made by the inner Format lives until the
    // whole Line call is done, so its c_str stays valid while the outer one reads it.
    for (const RedrawRecord& rd : r.redraws)
        w.Line(1, Format("redraw t=%d flag %d object %s", rd.time, rd.flag,
                         rd.object ? Format("#%d", rd.object).c_str() : "none"));
    for (const std::string& e : r.events)
        w.Line(1, e);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // An empty from would match at the current position again and again without moving on, and the
    // loop would not end.
    if (from.empty())
        return text;
    std::string out;
    std::size_t at = 0;
    while (true) {
        std::size_t hit = text.find(from, at);
        if (hit == std::string::npos)
            break;
        out.append(text, at, hit - at);
        out += to;
        // Continues behind the match in the original text, so inserted text is not searched again
        // and to may contain from. In "a/b/a/", replacing "a/" by "x" gives "xb/x".
        at = hit + from.size();
    }
    // The rest after the last match, or the whole text when there was none.
    out.append(text, at, std::string::npos);
    return out;
}

}  // namespace

std::string DumpNumber(double value, bool exact)
{
    return Shortest(value, exact);
}

// Kept apart from the double version because exact digits depend on the type: 0.1f prints as "0.1"
// here, but widened to double it would print as 0.10000000149011612.
std::string DumpNumber(float value, bool exact)
{
    return Shortest(value, exact);
}

// Joins the sections in a fixed order, so that two dumps can be compared line by line, and
// replaces folder names at the very end, over the whole text. It reads the host's state as it
// stands, so it has to be called after the run and before that state is cleared.
std::string DumpText(const DumpInput& input)
{
    HostCore& core = HostCore::Get();
    Writer w(input.exact);
    // The plugin, log and registry texts are appended as they come, without indentation or an
    // added line end; the caller has to supply both.
    w.out += input.plugin;
    for (const ImportRecord& r : core.Imports())
        ImportLines(w, r);
    w.Line(0, "dialogs");
    for (const DialogRecord& d : core.Dialogs()) {
        // Splits the text so that each line of a dialog is indented. A final line feed adds no
        // empty line, but an empty line in the middle is kept.
        std::size_t at = 0;
        while (at < d.text.size()) {
            std::size_t end = d.text.find('\n', at);
            // Without a further line feed, end is npos and the length becomes huge; substr then
            // stops at the end of the text.
            w.Line(1, d.text.substr(at, end - at));
            at = end == std::string::npos ? d.text.size() : end + 1;
        }
    }
    w.Line(0, "scripts");
    for (const sbscript::ScriptRecord& s : sbscript::Records())
        w.Line(1, "text " + Quote(s.text) + " value " + s.value + (s.error.empty() ? "" : " error " + Quote(s.error)));
    // This heading appears just when there are events, while "scripts" above is printed even with
    // no records.
    if (!sbscript::ExtensionEvents().empty()) {
        w.Line(0, "script extensions");
        for (const std::string& event : sbscript::ExtensionEvents())
            w.Line(1, event);
    }
    w.Line(0, "listener");
    // The parts are joined before splitting, because a line may be spread over several: "ab" and
    // "c\nd" give the lines "abc" and "d".
    std::string listener;
    for (const std::string& part : core.Listener())
        listener += part;
    std::size_t at = 0;
    while (at < listener.size()) {
        std::size_t end = listener.find('\n', at);
        w.Line(1, Quote(listener.substr(at, end == std::string::npos ? std::string::npos : end - at)));
        at = end == std::string::npos ? listener.size() : end + 1;
    }
    SceneLines(w);
    MaterialLines(w);
    w.Line(0, "log");
    w.out += input.logText;
    // Depends on the flag and not on the text, so a registry that was asked for but is empty still
    // shows its heading.
    if (input.registry) {
        w.Line(0, "registry");
        w.out += input.registryText;
    }
    if (core.Tracing()) {
        w.Line(0, "trace");
        for (const std::string& line : core.TraceLines())
            w.Line(1, line);
    }
    // The heading is printed even without faults, so a run with none is visible as such.
    w.Line(0, "faults");
    for (const std::string& f : core.Faults())
        w.Line(1, Quote(f));
    // The replacements work on a copy of the finished text and so reach quoted names, logs and
    // trace lines alike. They make dumps from different folders comparable.
    std::string text = w.out;
    const std::string& temp = core.TempFolder();
    // Done before the input folders, so a temporary folder inside one of them still gets its own
    // label. The replacement brings its own slash, which takes the place of the one at the end of
    // the folder's name.
    if (!temp.empty())
        text = ReplaceAll(text, temp, "<temp>/");
    // Limited to absolute folders below the root: a relative one such as "a" would also match
    // inside "data/". Folders are replaced in list order, so with "/a" before "/a/b" the text
    // "/a/b/c" becomes "<input>/b/c".
    for (const std::string& folder : input.inputFolders)
        if (!folder.empty() && folder[0] == '/' && folder != "/")
            text = ReplaceAll(text, folder + "/", "<input>/");
    return text;
}

// ------------------------------------------------------------- registry

namespace {

// Appends the key's path and its values to out. The values are collected first, so a key without
// any leaves no line, though its subkeys may still be listed by the caller.
void ListKey(sbreg::Key key, const std::string& path, std::string& out)
{
    std::string values;
    char name[16384];
    std::vector<unsigned char> data(1 << 20);
    for (std::uint32_t i = 0;; ++i) {
        // Set afresh on each round: the two lengths go in as the room available and come back as
        // the lengths used, so the next call would otherwise be told of too small a buffer.
        std::uint32_t nameLength = sizeof name, type = 0, size = std::uint32_t(data.size());
        long r = sbreg::EnumValue(key, i, name, &nameLength, &type, data.data(), &size);
        if (r != sbreg::Success)
            break;
        std::string line = "  " + Quote(name) + " ";
        if ((type == sbreg::TypeString || type == sbreg::TypeExpandString)) {
            // Strips the terminating zeros that are stored with a string, however many there are:
            // five bytes "abc" and two zeros give 3. Empty data gives an empty string.
            std::size_t n = size;
            while (n > 0 && data[n - 1] == 0)
                --n;
            line += std::string(type == sbreg::TypeString ? "string " : "expand string ") +
                    Quote(std::string(reinterpret_cast<const char*>(data.data()), n));
        } else if (type == sbreg::TypeDword && size == 4) {
            // The same four bytes are shown as a number and as a float, since either may be meant:
            // 0x3F800000 is followed by 1. Copying with memcpy avoids reading the buffer through a
            // pointer of another type.
            std::uint32_t v;
            std::memcpy(&v, data.data(), 4);
            float f;
            std::memcpy(&f, &v, 4);
            line += Format("dword 0x%08X ", v) + DumpNumber(f, false);
        } else {
            // Other types, and a dword whose size is not 4, are shown as bytes. At most 64 are
            // printed, but the size before them is the full one.
            line += Format("type %u bytes %u", type, size);
            for (std::uint32_t b = 0; b < size && b < 64; ++b)
                line += Format(" %02X", data[b]);
        }
        values += line + "\n";
    }
    if (!values.empty())
        out += path + "\n" + values;
}

}  // namespace

// Lists the five hives in the order of the table. Each is walked with its own stack of pairs: the
// path to print, which begins with the hive's name, and the path relative to the hive, which is
// what OpenKey needs.
std::string ListRegistry()
{
    static const std::pair<sbreg::Key, const char*> hives[] = {
        {sbreg::ClassesRoot, "HKEY_CLASSES_ROOT"}, {sbreg::CurrentUser, "HKEY_CURRENT_USER"},
        {sbreg::LocalMachine, "HKEY_LOCAL_MACHINE"}, {sbreg::Users, "HKEY_USERS"},
        {sbreg::CurrentConfig, "HKEY_CURRENT_CONFIG"}};
    std::string out;
    for (const auto& [hive, hiveName] : hives) {
        // Keys in the order they were made, depth first, without recursion.
        std::vector<std::pair<std::string, std::string>> stack{{hiveName, ""}};
        while (!stack.empty()) {
            auto [path, relative] = stack.back();
            stack.pop_back();
            // The hive itself has an empty relative path and is used directly; opened remembers
            // this, so that just the keys opened here are closed.
            sbreg::Key key = hive;
            bool opened = !relative.empty();
            // A key that cannot be opened is skipped together with everything below it, and the
            // walk goes on with the rest.
            if (opened && sbreg::OpenKey(hive, relative.c_str(), sbreg::ReadAccess, &key) != sbreg::Success)
                continue;
            ListKey(key, path, out);
            // The names are collected while the key is open, so it can be closed before its
            // children are visited and no more than one opened key is held at a time.
            std::vector<std::string> children;
            char name[16384];
            for (std::uint32_t i = 0;; ++i) {
                std::uint32_t length = sizeof name;
                if (sbreg::EnumKey(key, i, name, &length) != sbreg::Success)
                    break;
                children.push_back(name);
            }
            if (opened)
                sbreg::CloseKey(key);
            // Reversed so that the first child is visited first. The child "B" of "A" gets the
            // relative path "A\B"; directly below a hive no backslash is put in front.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.emplace_back(path + "\\" + *it, relative.empty() ? *it : relative + "\\" + *it);
        }
    }
    return out;
}

}  // namespace sbhost
