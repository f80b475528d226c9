// The host-scene file: the nodes, modifiers, custom attributes, Biped parts
// and solver bones present before an import.
#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/CustomAttributes.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Modifiers.h"
#include "platform/hostsdk/Nurbs.h"
#include "platform/hostsdk/TextLines.h"

#include <cmath>

namespace sbhost {

namespace {

// Settings of one node line, filled by ParseNode and read by Apply. The defaults stand for
// settings the line leaves out: a parent of -1 puts the node under the scene root, and an empty
// object word gives a node without an object.
struct NodeLine
{
    std::string name;
    int parent = -1;  // index of an earlier node line
    std::string object;
    std::string light;
    // Records that a position was given, so that an explicit 0 0 0 is still written to the
    // controller while a node without the setting keeps the position it was made with.
    bool at = false;
    double position[3] = {};
    bool hidden = false;
};

struct Command
{
    // Has no default value, so each verb branch in Parse must set it before the command is stored.
    enum Kind { Node, Modifier, Attribute, Part, SolverBone, RefuseControllers } kind;
    // Command index of the node the line acts on. Node lines leave it at -1 and keep their parent
    // in line.parent instead.
    int node = -1;
    NodeLine line;
    std::string word;                                           // modifier kind
    std::string attribute;                                      // attribute name
    std::vector<std::pair<ParameterType, std::string>> params;  // attribute parameters
    int group = 0, index = 0;
    // Used by part lines; the rotation is held in degrees and converted in Apply.
    double at[3] = {}, rotate[3] = {};
};

// The latest earlier node line of exactly that name.
int LatestNode(const std::vector<Command>& commands, const std::string& name)
{
    // The scan runs to the end instead of stopping at the first match, so a repeated name hides
    // the earlier one. With nodes named A at commands 0 and 2, a modifier at command 3 that names
    // A gets 2.
    int found = -1;
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (commands[i].kind == Command::Node && commands[i].line.name == name)
            found = int(i);
    return found;
}

// Reads a node name and turns it into a command index. The current line is not in the list until
// it has parsed completely, so a node cannot name itself as parent, and an index always points
// backwards to a node Apply has already made.
bool NodeReference(LineCursor& cursor, const std::vector<Command>& commands, int& node)
{
    std::string name;
    if (!cursor.Text(name))
        return false;
    node = LatestNode(commands, name);
    if (node < 0)
        return cursor.Fail("no earlier node " + Quote(name));
    return true;
}

// Stops at the first number that cannot be read, which can leave the array partly filled; callers
// then give up the whole line.
bool Triple(LineCursor& cursor, double* out)
{
    return cursor.Real(out[0]) && cursor.Real(out[1]) && cursor.Real(out[2]);
}

// Reads the name, then settings in any order until the line ends. A repeated setting overwrites
// the earlier one, so the last parent, object or position counts.
bool ParseNode(LineCursor& cursor, const std::vector<Command>& commands, NodeLine& n)
{
    if (!cursor.Text(n.name))
        return false;
    while (!cursor.AtEnd()) {
        std::string word;
        if (!cursor.Word(word))
            return false;
        if (word == "parent") {
            if (!NodeReference(cursor, commands, n.parent))
                return false;
        } else if (word == "object") {
            if (!cursor.Word(n.object))
                return false;
            // Light is the one object word that takes a second word. MakeObject relies on this
            // check, since it treats a kind other than omni or spot as directional.
            if (n.object == "light") {
                if (!cursor.Word(n.light))
                    return false;
                if (n.light != "omni" && n.light != "spot" && n.light != "directional")
                    return cursor.Fail("light omni, spot or directional expected, not " + n.light);
            } else if (n.object != "dummy" && n.object != "bone" && n.object != "camera" && n.object != "target" &&
                       n.object != "mesh" && n.object != "nurbs") {
                return cursor.Fail("unknown object " + n.object);
            }
        } else if (word == "at") {
            n.at = true;
            if (!Triple(cursor, n.position))
                return false;
        } else if (word == "hidden") {
            n.hidden = true;
        } else {
            return cursor.Fail("unknown node setting " + word);
        }
    }
    return true;
}

// The index must be that of a node command, as NodeReference delivers it. Modifier, attribute and
// solver-bone lines are checked with this because Apply uses the node's object without testing for
// null.
bool HasObject(const std::vector<Command>& commands, int node)
{
    return !commands[std::size_t(node)].line.object.empty();
}

// Checks each line against the host options and the earlier lines, and stops at the first error.
// It only fills the command list and makes no scene objects, so a new check on input belongs here
// and not in Apply.
bool Parse(const std::vector<Line>& lines, const char* name, std::vector<Command>& commands, std::string& error)
{
    const HostOptions& options = GetOptions();
    for (const Line& line : lines) {
        LineCursor cursor(line, name, error);
        std::string verb;
        if (!cursor.Word(verb))
            return false;
        Command c;
        if (verb == "node") {
            c.kind = Command::Node;
            if (!ParseNode(cursor, commands, c.line))
                return false;
        } else if (verb == "modifier") {
            c.kind = Command::Modifier;
            if (!NodeReference(cursor, commands, c.node) || !cursor.Word(c.word) || !cursor.End())
                return false;
            if (c.word != "skin" && c.word != "physique" && c.word != "morph")
                return cursor.Fail("skin, physique or morph expected, not " + c.word);
            // Skin and morph are present unless an option removes them, while physique needs the
            // character add-on. Apply makes the modifier without asking again.
            if ((c.word == "skin" && options.noSkin) || (c.word == "morph" && options.noMorph) ||
                (c.word == "physique" && !options.characterAddon))
                return cursor.Fail("the host has no " + c.word + " modifier class");
            if (!HasObject(commands, c.node))
                return cursor.Fail("a modifier needs a node with an object");
        } else if (verb == "attribute") {
            c.kind = Command::Attribute;
            if (!NodeReference(cursor, commands, c.node) || !cursor.Text(c.attribute))
                return false;
            if (!HasObject(commands, c.node))
                return cursor.Fail("an attribute needs a node with an object");
            // The rest of the line is pairs of type and name; an attribute with no pairs is
            // accepted and gets no added parameters.
            while (!cursor.AtEnd()) {
                std::string type, param;
                if (!cursor.Word(type) || !cursor.Text(param))
                    return false;
                ParameterType t;
                if (type == "float")
                    t = kParamFloat;
                else if (type == "integer")
                    t = kParamInt;
                else if (type == "colour")
                    t = kParamColor;
                else if (type == "boolean")
                    t = kParamBool;
                else
                    return cursor.Fail("float, integer, colour or boolean expected, not " + type);
                c.params.emplace_back(t, param);
            }
        } else if (verb == "part") {
            c.kind = Command::Part;
            if (!options.characterAddon)
                return cursor.Fail("part lines need the character add-on");
            if (!NodeReference(cursor, commands, c.node) || !cursor.Integer(c.group, 0, 24) ||
                !cursor.Integer(c.index, 0, 14))
                return false;
            while (!cursor.AtEnd()) {
                std::string word;
                if (!cursor.Word(word))
                    return false;
                if (word == "at") {
                    if (!Triple(cursor, c.at))
                        return false;
                } else if (word == "rotate") {
                    if (!Triple(cursor, c.rotate))
                        return false;
                } else {
                    return cursor.Fail("at or rotate expected, not " + word);
                }
            }
            // Compares node indices and not names, so two nodes that share a name can each become
            // a part.
            for (const Command& earlier : commands)
                if (earlier.kind == Command::Part && earlier.node == c.node)
                    return cursor.Fail("the node is a part already");
        } else if (verb == "solver-bone") {
            c.kind = Command::SolverBone;
            if (!options.solver)
                return cursor.Fail("solver-bone lines need the character solver");
            if (!NodeReference(cursor, commands, c.node) || !cursor.End())
                return false;
            if (!HasObject(commands, c.node))
                return cursor.Fail("a solver bone needs a node with an object");
        } else if (verb == "refuse-controllers") {
            c.kind = Command::RefuseControllers;
            if (!NodeReference(cursor, commands, c.node) || !cursor.End())
                return false;
        } else {
            return cursor.Fail("unknown line " + verb);
        }
        commands.push_back(std::move(c));
    }
    return true;
}

// Makes the object for a checked node line. Cameras are made as free ones, type 0. The final null
// is what a node line without an object setting gets, and the words tested here must match those
// ParseNode accepts.
HostObject* MakeObject(const NodeLine& n)
{
    HostCore& core = HostCore::Get();
    if (n.object == "dummy")
        return core.Make<DummyObject>();
    if (n.object == "bone")
        return core.Make<BoneObject>();
    if (n.object == "camera")
        return core.Make<CameraObject>(0);
    if (n.object == "target")
        return core.Make<TargetObject>();
    if (n.object == "mesh")
        return core.Make<TriangleObject>();
    if (n.object == "nurbs")
        return core.Make<NurbsObject>();
    if (n.object == "light")
        return core.Make<LightObject>(n.light == "omni"    ? hostid::OmniLight
                                      : n.light == "spot" ? hostid::SpotLight
                                                          : hostid::DirectionalLight);
    return nullptr;
}

// The object below the derived objects of a node.
HostObject* BaseObject(HostNode* node)
{
    HostObject* object = node->GetObjectRef();
    return object ? object->Evaluated() : nullptr;
}

// Carries out the commands in file order. The order matters because parents must exist before
// their children and each modifier line builds on the stack left by the one before.
void Apply(const std::vector<Command>& commands)
{
    HostCore& core = HostCore::Get();
    // Parallel to the command list, so a stored index can be used directly. Slots of commands that
    // are not nodes stay null.
    std::vector<HostNode*> nodes(commands.size(), nullptr);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Command& c = commands[i];
        HostNode* node = c.node >= 0 ? nodes[std::size_t(c.node)] : nullptr;
        switch (c.kind) {
        case Command::Node: {
            HostNode* made = core.Make<HostNode>(c.line.name.c_str());
            HostNode* parent = c.line.parent >= 0 ? nodes[std::size_t(c.line.parent)] : core.Root();
            parent->AttachChild(made, 0);
            made->SetObjectRef(MakeObject(c.line));
            if (c.line.at) {
                Point3 p(c.line.position[0], c.line.position[1], c.line.position[2]);
                // Written at time 0 to the position controller alone, so the setting leaves the
                // rotation and scale controllers as they were.
                made->GetTMController()->GetPositionController()->SetValue(0, &p);
            }
            if (c.line.hidden)
                made->Hide(true);
            nodes[i] = made;
            break;
        }
        case Command::Modifier: {
            HostObject* object = node->GetObjectRef();
            // The first modifier on a node wraps its object in a derived object; later ones reuse
            // that wrapper, so a node gets one stack and not nested ones. The class id test is
            // what makes the static cast valid.
            DerivedObject* derived = object->GetSuperClassId() == hostid::DerivedObject
                                         ? static_cast<DerivedObject*>(object)
                                         : CreateDerivedObject(object);
            node->SetObjectRef(derived);
            Modifier* modifier = nullptr;
            if (c.word == "skin")
                modifier = core.Make<SkinModifier>();
            else if (c.word == "morph")
                modifier = core.Make<MorphModifier>();
            else
                modifier = core.Make<PhysiqueModifier>();
            // Position 0 is the top, so later lines go above earlier ones: skin followed by morph
            // leaves morph at 0 and skin at 1.
            derived->AddModifier(modifier, nullptr, 0);
            break;
        }
        case Command::Attribute: {
            // The attribute goes on the base object and not on a derived object around it, so it
            // lands in the same place whether the modifier lines come before or after.
            HostObject* object = BaseObject(node);
            // The container has to be allocated before it is fetched for the append below.
            object->AllocCustAttribContainer();
            auto attribute = std::make_unique<CustomAttribute>(c.attribute.c_str());
            for (const auto& [type, name] : c.params)
                attribute->GetParamBlock(0)->Add(name.c_str(), type);
            object->GetCustAttribContainer()->AppendCustAttrib(std::move(attribute));
            break;
        }
        case Command::Part: {
            // Built as X, Y and Z rotations in that order, then the translation; changing the
            // order changes where parts stand. Degrees become radians, so 90 gives about 1.5708.
            Matrix3 world(true);
            world.RotateX(float(c.rotate[0] * M_PI / 180));
            world.RotateY(float(c.rotate[1] * M_PI / 180));
            world.RotateZ(float(c.rotate[2] * M_PI / 180));
            world.Translate(Point3(c.at[0], c.at[1], c.at[2]));
            std::string ignored;
            AddBipedPart(node, c.group, c.index, world, &ignored);
            break;
        }
        case Command::SolverBone:
            // Marks both the object the node refers to and the one at the bottom of its stack.
            // Without modifiers these are the same object, which is then marked twice.
            MarkSolverBone(node->GetObjectRef());
            MarkSolverBone(BaseObject(node));
            break;
        case Command::RefuseControllers:
            // A node whose transform controller is of another class is left unchanged.
            if (auto* tm = dynamic_cast<TransformController*>(node->GetTMController()))
                tm->SetRefuseControllers(true);
            break;
        }
    }
}

}  // namespace

// Parses the entire text before applying any of it, so an error on the last line still leaves the
// scene as it was. The name is passed along for the parsing steps, and the error pointer may be
// null, in which case messages go to a local string.
bool LoadHostSceneText(const std::string& text, const char* name, std::string* error)
{
    std::string ignored;
    std::string& err = error ? *error : ignored;
    std::vector<Line> lines;
    std::vector<Command> commands;
    if (!TokenizeText(text, name, lines, err) || !Parse(lines, name, commands, err))
        return false;
    Apply(commands);
    return true;
}

// Reads the file and hands its text on with the path as the name. A file that cannot be read
// returns false before any parsing.
bool LoadHostScene(const char* path, std::string* error)
{
    std::string ignored;
    std::string& err = error ? *error : ignored;
    std::string text;
    return ReadFileText(path, text, err) && LoadHostSceneText(text, path, &err);
}

}  // namespace sbhost
