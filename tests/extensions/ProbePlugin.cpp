// A plug-in module for the stand-in host: its import makes a fixed set of
// host calls, so that the host's dump of them can be pinned. Variants of it
// break the loader's checks one at a time (PROBE_* definitions).
#include "platform/hostsdk/Bitmaps.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Interface.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Mesh.h"
#include "platform/hostsdk/Modifiers.h"
#include "platform/hostsdk/PluginProtocol.h"
#include "platform/registry/Registry.h"
#include "platform/script/Script.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef PROBE_VERSION
#define PROBE_VERSION 0x17700D00
#endif
#ifndef PROBE_CLASSES
#define PROBE_CLASSES 1
#endif
#ifndef PROBE_SUPER_CLASS
#define PROBE_SUPER_CLASS 0xA10
#endif

namespace {

// Set by DllMain, then used to find this module's dialog, its string and the instance for the file
// dialog.
ModuleHandle g_module = nullptr;
// Stays 0 if the key or value is missing or the value is not a dword.
unsigned long g_registryValue = 0;
int g_attaches = 0;

constexpr const char* ProbeKey = "SOFTWARE\\Probe";

// Read at load, as the real plug-in reads its options.
struct RegistryReader
{
    RegistryReader()
    {
        sbreg::Key key;
        if (sbreg::OpenKey(sbreg::CurrentUser, ProbeKey, sbreg::ReadAccess, &key) == sbreg::Success) {
            std::uint32_t type = 0, size = 4, value = 0;
            // The value is read into a local first and taken over only when both the result and
            // the type are right, so a failed or mistyped read leaves the global at 0.
            if (sbreg::QueryValue(key, "Value", &type, &value, &size) == sbreg::Success && type == sbreg::TypeDword)
                g_registryValue = value;
            sbreg::CloseKey(key);
        }
        DebugPrint("probe read registry value %lu\n", g_registryValue);
    }
    // Written at unload, as the real plug-in saves its options.
    ~RegistryReader()
    {
        // This runs when the module's static objects are destroyed. The number saved is one more
        // than the number read: 5 read at load gives 6 here, and nothing read gives 1.
        sbreg::Key key;
        if (sbreg::CreateKey(sbreg::CurrentUser, ProbeKey, "", 0, sbreg::AllAccess, nullptr, &key) == sbreg::Success) {
            std::uint32_t saved = std::uint32_t(g_registryValue + 1);
            sbreg::SetValue(key, "Saved", sbreg::TypeDword, &saved, 4);
            const char text[] = "unloaded";
            // The size counts the terminating zero, so 9 bytes are written for the 8 letters.
            sbreg::SetValue(key, "State", sbreg::TypeString, text, sizeof text);
            sbreg::CloseKey(key);
        }
    }
};

// The script function takes exactly one argument and returns it plus one, so the import's call
// with 41 gives 42.
Value* ProbeHello(Value** args, int count)
{
    if (count != 1)
        return &unsupplied;
    return Integer::intern(args[0]->ToInteger() + 1);
}

Value* ProbeName(Value** args, int count)
{
    // The count is tested first, so args[0] is read only when there is an argument. A string
    // argument is refused too, as its kind is not Name.
    if (count != 1 || args[0]->Kind() != ValueKind::Name)
        return &unsupplied;
    return new String(args[0]->ToText().c_str());
}

// The three static objects are built in this order at load and destroyed in reverse, so g_reader
// saves its registry values before the two primitives go.
Primitive g_hello("ProbeHello", ProbeHello, 0);
Primitive g_name("ProbeName", ProbeName, 0);
RegistryReader g_reader;

// ---------------------------------------------------------- resources

const ControlResource ProbeControls[] = {
    {1, kDefaultPushButton, 0, "Ok"},
    {2, kPushButton, 0, "Cancel"},
    {10, kCheckBox, 0, "Enable"},
    {11, kRadioButton, 0, "A"},
    {12, kRadioButton, 0, "B"},
    {13, kEdit, kStyleDisabled, "text"},
    {14, kComboBox, 0, ""},
    {15, kListBox, kStyleSorted, ""},
    {16, kStaticText, 0, "label"},
    {17, kEdit, kStyleReadOnly | kStyleHidden, "hidden"},
};

// ImportFile opens the dialog by the number 200. The control count is computed from the array, so
// a control added there is counted without a change here.
const DialogResource ProbeDialogs[] = {
    {200, "Probe dialog", ProbeControls, int(sizeof ProbeControls / sizeof ProbeControls[0])},
};

const StringResource ProbeStrings[] = {{300, "Probe string"}};

// The two counts are written by hand and must grow with the dialog and string arrays.
const ResourceTable ProbeResources = {ProbeDialogs, 1, ProbeStrings, 1};

// Returns 1 for a message it handled and 0 for the rest. The dialog itself ends with 1 from the Ok
// button and with 0 from Cancel or closing, and ImportFile prints that answer.
std::intptr_t ProbeDialogProc(WindowHandle dialog, unsigned message, std::uintptr_t first, std::intptr_t)
{
    if (message == kDialogInit) {
        SetWindowTitle(dialog, "Probe dialog 1.0");
        // Button 11 starts as the checked one of the pair 11 and 12; the command cases below clear
        // the other when one is clicked.
        SetCheck(dialog, 11, 1);
        // The item text travels as a pointer in the integer argument, hence the cast.
        for (const char* item : {"zero", "one", "two"})
            SendControlMessage(dialog, 14, kListAddItem, 0, reinterpret_cast<std::intptr_t>(item));
        SendControlMessage(dialog, 14, kListSetSelection, 1, 0);
        // The items come out of order and in mixed case, into a list box with the sorted style, so
        // the order it ends up with tells how the host sorts.
        for (const char* item : {"beta", "Alpha", "gamma"})
            SendControlMessage(dialog, 15, kListAddItem, 0, reinterpret_cast<std::intptr_t>(item));
        CenterWindow(dialog, GetParentWindow(dialog));
        return 1;
    }
    if (message == kDialogClose) {
        EndModalDialog(dialog, 0);
        return 1;
    }
    if (message != kDialogCommand)
        return 0;
    // The first argument packs both the control's number and its notification; they are taken
    // apart by CommandId here and CommandNotification in case 13.
    int id = CommandId(first);
    switch (id) {
    case 1: {
        char text[32];
        // The text and the choice are read before EndModalDialog, while the dialog's controls are
        // still there to ask.
        GetControlText(dialog, 13, text, sizeof text);
        DebugPrint("probe dialog ok: text %s, choice %d\n", text,
                   int(SendControlMessage(dialog, 14, kListGetSelection, 0, 0)));
        EndModalDialog(dialog, 1);
        return 1;
    }
    case 2:
        EndModalDialog(dialog, 0);
        return 1;
    case 10:
        // Edit 13 starts disabled by its style, so it takes input only after box 10 is checked,
        // and loses it again when the box is cleared.
        EnableControl(dialog, 13, GetCheck(dialog, 10) != 0);
        return 1;
    case 11:
    case 12:
        // Only the other button is changed: a click on 11 clears 12, a click on 12 clears 11.
        SetCheck(dialog, id == 11 ? 12 : 11, 0);
        return 1;
    case 13:
        // Other notifications from the edit control count as handled too, but leave the label
        // alone.
        if (CommandNotification(first) == kNotifyTextChanged)
            SetControlText(dialog, 16, "edited");
        return 1;
    default:
        return 0;
    }
}

// ------------------------------------------------------------- import

std::string Base(const char* name)
{
    // A null name is treated as an empty one, since a std::string must not be built from null.
    std::string s = name ? name : "";
    std::size_t slash = s.find_last_of("/\\");
    // Either kind of slash ends the folder part, so "a\b/new.prb" gives "new.prb". ImportFile
    // looks for its key words in this result, which keeps folder names from switching a variant
    // on.
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Makes a node through the importer's interface: object and name are set on the handle before it
// joins the scene. The node gets no parent here; callers attach it where they want one.
HostNode* NewNode(ImportInterface* ii, const char* name, HostObject* object, ImportNodeHandle** handle = nullptr)
{
    ImportNodeHandle* h = ii->CreateNode();
    h->SetObjectReference(object);
    h->SetName(name);
    ii->AddNodeToScene(h);
    if (handle)
        *handle = h;
    return h->GetHostNode();
}

// K must be the key type that belongs to the controller's class, because SetKey gets only the
// address of the key and the compiler cannot check the match.
template <class K>
void WriteKeys(Controller* c, void (*fill)(K&, int))
{
    // A controller without the key interface is left as it is, with no keys and no error.
    KeyControl* keys = GetInterfaceAs<KeyControl>(c, hostid::KeyControlNumber);
    if (!keys)
        return;
    keys->SetNumKeys(3);
    for (int i = 0; i < 3; ++i) {
        K key;
        // The three keys fall at times 0, 2400 and 4800, inside the range 0 to 9600 that
        // ImportFile sets at the end.
        key.time = i * 2400;
        fill(key, i);
        keys->SetKey(i, &key);
    }
}

// The cast is unchecked, so the two ids must name a controller class.
Controller* MakeController(Interface* ip, SuperClassId s, ClassId c)
{
    return static_cast<Controller*>(ip->CreateInstance(s, c));
}

// Three nodes, one per key family, each with position, rotation, scale and
// visibility controllers keyed three times.
void KeyedNodes(ImportInterface* ii, Interface* ip, HostNode* parent)
{
    using namespace hostid;
    struct Family
    {
        const char* name;
        ClassId position, rotation, scale, visibility;
    };
    // The order of the rows matters: the branches below choose the key types by row number, so a
    // row moved without its branch would put keys of one family into controllers of another.
    const Family families[] = {
        {"TCB", TCBPosition, TCBRotation, TCBScale, TCBFloat},
        {"Bezier", BezierPosition, BezierRotation, BezierScale, BezierFloat},
        {"Linear", LinearPosition, LinearRotation, LinearScale, LinearFloat},
    };
    for (int f = 0; f < 3; ++f) {
        HostNode* node = NewNode(ii, families[f].name, static_cast<HostObject*>(ip->CreateInstance(Helper, Dummy)));
        parent->AttachChild(node, 1);
        Controller* tm = node->GetTMController();
        Controller* p = MakeController(ip, PositionController, families[f].position);
        Controller* r = MakeController(ip, RotationController, families[f].rotation);
        Controller* s = MakeController(ip, ScaleController, families[f].scale);
        Controller* v = MakeController(ip, FloatController, families[f].visibility);
        tm->SetPositionController(p);
        tm->SetRotationController(r);
        tm->SetScaleController(s);
        node->SetVisibilityController(v);
        if (f == 0) {
            // Position runs along X for this family, along Y for Bezier and along Z for Linear,
            // with the values 0, 1 and 2, so the three can be told apart in the dump.
            WriteKeys<ITCBPoint3Key>(p, [](ITCBPoint3Key& k, int i) { k.value = Point3(float(i), 0.0f, 0.0f); });
            WriteKeys<ITCBRotKey>(r, [](ITCBRotKey& k, int) { k.value = AngleAxis(Point3(0.0f, 0.0f, 1.0f), 0.5f); });
            WriteKeys<ITCBScaleKey>(s, [](ITCBScaleKey& k, int i) { k.value = ScaleValue(Point3(1.0f + i, 1.0f, 1.0f)); });
            // The remainder makes visibility go 0, 1, 0 over the three keys.
            WriteKeys<ITCBFloatKey>(v, [](ITCBFloatKey& k, int i) { k.value = float(i % 2); k.tension = 0.5f; });
        } else if (f == 1) {
            // Only the middle key carries flags, so the dump shows keys with and without them in
            // one controller.
            WriteKeys<IBezPoint3Key>(p, [](IBezPoint3Key& k, int i) {
                k.value = Point3(0.0f, float(i), 0.0f);
                k.flags = i == 1 ? 0x900 : 0;
            });
            WriteKeys<IBezQuatKey>(r, [](IBezQuatKey& k, int i) { k.value.SetEuler(0.0f, 0.0f, 0.25f * i); });
            WriteKeys<IBezScaleKey>(s, [](IBezScaleKey& k, int i) { k.value = ScaleValue(Point3(1.0f, 1.0f + i, 1.0f)); });
            WriteKeys<IBezFloatKey>(v, [](IBezFloatKey& k, int i) {
                k.value = float(i);
                k.outTangent = 0.001f;
                k.inLength = k.outLength = 0.33f;
            });
        } else {
            WriteKeys<ILinPoint3Key>(p, [](ILinPoint3Key& k, int i) { k.value = Point3(0.0f, 0.0f, float(i)); });
            // The angles go through a plain array that EulerToQuat turns into the key's
            // quaternion; the Y angle is 0, 0.1 and 0.2.
            WriteKeys<ILinRotKey>(r, [](ILinRotKey& k, int i) {
                float a[3] = {0.0f, 0.1f * i, 0.0f};
                EulerToQuat(a, k.value);
            });
            WriteKeys<ILinScaleKey>(s, [](ILinScaleKey& k, int i) { k.value = ScaleValue(Point3(1.0f, 1.0f, 1.0f + i)); });
            // Visibility falls from 1 through 0.5 to 0.
            WriteKeys<ILinFloatKey>(v, [](ILinFloatKey& k, int i) { k.value = 1.0f - 0.5f * i; });
        }
    }
}

// Builds a skinned, morphed and textured mesh and returns its node without a parent; ImportFile
// attaches it to the root. The bone must already be in place, since its transform is read here.
HostNode* MeshNode(ImportInterface* ii, Interface* ip, HostNode* bone)
{
    MNMesh poly;
    poly.VAlloc(5);
    poly.FAlloc(2);
    poly.setNumVerts(5);
    poly.setNumFaces(2);
    // Vertices 0 to 3 form a unit square, and 1, 4 and 2 a triangle that shares the square's edge
    // from 1 to 2. Both faces wind counter-clockwise seen from positive Z, so they face the same
    // way.
    const float xy[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}};
    for (int i = 0; i < 5; ++i)
        poly.P(i) = Point3(xy[i][0], xy[i][1], 0.0f);
    int quad[4] = {0, 1, 2, 3}, tri[3] = {1, 4, 2};
    poly.F(0)->MakePoly(4, quad);
    poly.F(1)->MakePoly(3, tri);
    // One material number for each face, while the shared smoothing group joins them across the
    // common edge.
    poly.F(0)->material = 0;
    poly.F(1)->material = 1;
    poly.F(0)->smGroup = poly.F(1)->smGroup = 1;
    poly.SetFlag(kPolyMeshNotTriangles);
    // Two maps are needed for the number 1 to be valid, as they count from 0.
    poly.SetMapNum(2);
    poly.InitMap(1);
    MNMap* uv = poly.M(1);
    uv->VAlloc(5);
    uv->FAlloc(2);
    uv->setNumVerts(5);
    uv->setNumFaces(2);
    // Texture vertex i belongs to mesh vertex i, which lets the map's faces reuse the same corner
    // arrays. X is halved to bring it into 0 to 1: vertex 4 at X 2 gets U 1.
    for (int i = 0; i < 5; ++i)
        *uv->V(i) = Point3(xy[i][0] / 2, xy[i][1], 0.0f);
    uv->F(0)->MakePoly(4, quad);
    uv->F(1)->MakePoly(3, tri);
    poly.buildNormals();
    // The polygon mesh is only a work copy: its triangles are written into this object, and it is
    // freed once that is done.
    TriangleObject* tri3 = CreateNewTriObject();
    poly.OutToTri(tri3->GetMesh());
    // The normals are set by hand after the conversion; (0, 0, 2) is normalized to (0, 0, 1). The
    // loop relies on the triangle mesh keeping the same five vertices.
    for (int i = 0; i < 5; ++i)
        tri3->GetMesh().setNormal(i, Normalize(Point3(0.0f, 0.0f, 2.0f)));
    poly.ClearAndFree();
    HostNode* node = NewNode(ii, "Mesh", tri3);

    // Skin on a new derived object.
    DerivedObject* derived = CreateDerivedObject(tri3);
    // The node now refers to the derived object, which wraps the mesh, so modifiers added to it
    // below apply to this node's mesh.
    node->SetObjectRef(derived);
    Modifier* skin = static_cast<Modifier*>(ip->CreateInstance(hostid::Modifier, hostid::Skin));
    // The flag is held only while the skin modifier is added and is cleared straight after.
    derived->SetAnimatableFlags(0x08000000);
    derived->AddModifier(skin, nullptr, 0);
    derived->ClearAnimatableFlags(0x08000000);
    SkinImportInterface* si = GetInterfaceAs<SkinImportInterface>(skin, hostid::SkinImportNumber);
    Matrix3 identity(true);
    si->SetSkinBaseTransforms(node, identity, identity);
    // The bone is made known to the skin before its transform and the vertex weights refer to it.
    si->AddBone(bone, 1);
    // This takes the bone's transform at time 0, so a change to its position after this call would
    // not be in the skin's record.
    si->SetBoneTransforms(bone, identity, bone->GetNodeTM(0));
    // Each vertex gets one bone with weight 1, so it follows that bone fully. The tables are new
    // for each vertex; kept outside the loop they would grow with each Append.
    for (int v = 0; v < 5; ++v) {
        Tab<HostNode*> bones;
        Tab<float> weights;
        HostNode* b = bone;
        float w = 1.0f;
        bones.Append(1, &b);
        weights.Append(1, &w);
        si->AddWeights(node, v, bones, weights);
    }

    // A morph modifier with one channel.
    Modifier* morph = static_cast<Modifier*>(ip->CreateInstance(hostid::Modifier, hostid::Morph));
    // If the host gives no morph modifier of this type, the channel is left out and the rest of
    // the mesh is still built.
    if (MorphModifier* m = dynamic_cast<MorphModifier*>(morph)) {
        MorphChannel* c = m->GetChannel(0);
        c->owner = m;
        // The channel must have its five points before the loop writes to them by index. The
        // target shape is the mesh lifted by 1 in Z.
        c->Resize(5);
        for (int i = 0; i < 5; ++i)
            c->points[std::size_t(i)] = Point3(xy[i][0], xy[i][1], 1.0f);
        c->inUse = 1;
        c->secondFlag = 1;
        c->upper = 100.0f;
        c->name = "Raised";
        derived->AddModifier(m, nullptr, 0);
    }

    // A material with a bitmap.
    StandardMaterial* mtl = NewDefaultStdMat();
    mtl->SetName(CStr("Probe_Material"));
    mtl->SetDiffuse(Color(0.25f, 0.5f, 1.0f), 0);
    mtl->SetShininess(0.75f, 0);
    BitmapTexture* tex = NewDefaultBitmapTex();
    tex->SetName(CStr("Probe_Texture"));
    tex->SetMapName("probe.tif");
    tex->GetTheUVGen()->SetUScale(2.0f, 0);
    tex->GetTheUVGen()->SetUOffset(-0.125f, 0);
    tex->SetAlphaSource(3);
    // The texture, its amount and its switch must all name the same slot, 1.
    mtl->SetSubTexmap(1, tex);
    mtl->SetTexmapAmount(1, 1.0f, 0);
    mtl->EnableMap(1, true);
    mtl->SetFlagBits(8);
    node->SetMaterial(mtl);
    MaterialEditor* editor = static_cast<MaterialEditor*>(GetCOREInterface(hostid::MaterialEditor));
    editor->PutMaterialInSlot(mtl, 0);
    return node;
}

// Compiles and runs one script in a value frame of its own, then prints the text and the result. A
// script error is swallowed, and the frame is taken down the same way as after success.
void RunScript(const char* text)
{
    ValueFrame frame;
    // The previous frame is remembered here and put back at the end, so calls can nest.
    frame.previous = GetValueFrame();
    SetValueFrame(&frame);
    init_thread_locals();
    push_alloc_frame();
    // This is what gets printed when the script throws, since result is assigned only after a
    // complete evaluation.
    Value* result = &undefined;
    try {
        StringStream* stream = new StringStream(text);
        Parser* parser = new Parser(GetCurrentOutput());
        // The stream, parser and code are entered into the frame as soon as each exists, so it
        // holds them while the script runs.
        frame.values[0] = stream;
        frame.values[1] = parser;
        stream->Prepare();
        Value* code = parser->compile_all(stream);
        frame.values[2] = code;
        stream->Close();
        // The result is printed after the allocation frame is popped, so it is made permanent
        // while that frame still stands.
        result = static_cast<CodeValue*>(code)->Evaluate()->make_heap_permanent();
    } catch (const ScriptError&) {
    }
    pop_alloc_frame();
    SetValueFrame(frame.previous);
    GetCurrentOutput()->Print("probe script %s gave %s\n", text, result->Print().c_str());
}

void Paths(const std::string& file)
{
    char small[4];
    // Four bytes are too few for the path, so the call returns the size it needs. That size
    // includes the terminating zero and the length from the second call does not, hence the
    // comparison with length + 1.
    unsigned long needed = GetTempPathA(sizeof small, small);
    char folder[1024];
    unsigned long length = GetTempPathA(sizeof folder, folder);
    DebugPrint("probe temp path: %s, %s\n", needed == length + 1 ? "one more byte needed" : "needs another size",
               length > 0 && folder[length - 1] == '/' ? "separator at the end" : "no separator");
    // The file name is joined on directly, which relies on the folder ending in a separator.
    std::string log = std::string(folder) + "probe.log";
    // Opened for appending, so entries of earlier imports stay. If the file cannot be opened, the
    // import goes on without an entry.
    if (std::FILE* f = std::fopen(log.c_str(), "a")) {
        std::fprintf(f, "\n\nDate: 1/2/2005 3:04\nImport:\n\n\tprobe imported %s\n", file.c_str());
        std::fclose(f);
    }
    char text[64];
    LoadStringResource(g_module, 300, text, sizeof text);
    DebugPrint("probe string %s\n", text);
}

// Does nothing unless the file's name contains "openfile", so other imports show no file dialog.
void PickFiles(const std::string& file)
{
    if (file.find("openfile") == std::string::npos)
        return;
    char buffer[2048] = "*.amc";
    OpenFileRequest request;
    request.owner = GetCOREInterface()->GetMainWindow();
    request.instance = g_module;
    request.filter = "Acclaim's motion file (*.AMC)";
    request.file = buffer;
    // With "small" in the name the dialog is told of 16 bytes although the buffer has 2048, to get
    // the answer for a buffer that is too short; the error and needed size are printed below.
    request.fileSize = file.find("small") != std::string::npos ? 16 : sizeof buffer;
    request.title = "Select Acclaim's motion file";
    request.defaultExtension = "amc";
    request.flags = kOpenExplorer | kOpenMultipleSelection;
    bool picked = ShowOpenFileDialog(&request);
    std::string picks;
    // The picks lie one after another, each ended by a zero, and an empty string ends the list.
    // When nothing was picked the loop is skipped, because the buffer may still hold the starting
    // pattern.
    for (const char* p = buffer; picked && *p; p += std::strlen(p) + 1)
        picks += std::string(" [") + p + "]";
    DebugPrint("probe picked %d error %d needed %lu%s\n", int(picked), request.error, request.neededSize, picks.c_str());
}

// The importer under test. Words in the file's name choose its variants, such as "new", "openfile"
// and "fail", so a test can pick a path without any special file content. The order of host calls
// in ImportFile is part of what the dump pins.
class ProbeImport : public SceneImport
{
public:
    int GetExtensionCount() override { return 2; }
    // Index 1 gives the second extension and any other index the first, so the count above must
    // stay 2.
    const char* GetExtension(int n) override { return n == 1 ? "prb2" : "prb"; }
    const char* GetLongDescription() override { return "Probe File"; }
    const char* GetShortDescription() override { return "Probe"; }
    const char* GetAuthorText() override { return "The probe"; }
    const char* GetLegalNotice() override { return "No notice"; }
    const char* GetExtraText1() override { return ""; }
    const char* GetExtraText2() override { return ""; }
    unsigned int GetPluginVersion() override { return 7; }
    void ShowAboutBox(WindowHandle) override {}

    int ImportFile(const char* name, ImportInterface* ii, Interface* ip, bool suppressPrompts) override
    {
        std::string file = Base(name);
        // Only a name that starts with the word counts: "new.prb" asks for a new scene,
        // "renew.prb" does not. If the host declines, the import returns 1 before progress is
        // started or anything suspended, so there is nothing to undo.
        if (file.rfind("new", 0) == 0 && !ii->NewScene())
            return 1;
        ip->ProgressStart("Probe import", true, nullptr, nullptr);
        ip->ProgressUpdate(50, false, "half way");
        // Both suspensions last for the whole import and are lifted in reverse order just before
        // the return.
        SuspendSetKeyMode();
        SuspendAnimate();
        AnimateOff();
        int unit = 0;
        float scale = 0;
        GetMasterUnitInfo(&unit, &scale);
        DebugPrint("probe host: application %d unit %d scale %g frame rate %d\n", GetAppID(), unit, double(scale),
                   GetFrameRate());

        // The root: a dummy turned 90 degrees about X, as the plug-in's root.
        DummyObject* dummy = static_cast<DummyObject*>(ip->CreateInstance(hostid::Helper, hostid::Dummy));
        dummy->SetBox(Box3(Point3(-0.5f, -0.5f, -0.5f), Point3(0.5f, 0.5f, 0.5f)));
        dummy->SetColor(Point3(1.0f, 0.0f, 0.0f));
        HostNode* root = NewNode(ii, "Probe_Root", dummy);
        Quat turn;
        // The angles are in radians, so half of pi is the quarter turn.
        turn.SetEuler(float(M_PI / 2), 0.0f, 0.0f);
        root->GetTMController()->GetRotationController()->SetValue(0, &turn);

        BoneObject* boneObject = static_cast<BoneObject*>(ip->CreateInstance(hostid::GeometricObject, hostid::Bone));
        HostNode* bone = NewNode(ii, "Bone", boneObject);
        root->AttachChild(bone, 1);
        Point3 at(5.0f, 0.0f, 0.0f);
        bone->GetTMController()->GetPositionController()->SetValue(0, &at);
        bone->SetBoneOption(1, 1, 0);
        bone->SetBoneOption(2, 1);
        bone->SetBoneOption(4, 1);
        bone->SetWireColor(0xCBBAAE);
        bone->SetFurtherSwitch(0);
        ParameterBlock* pb = boneObject->GetParameterBlock(0);
        pb->SetValue(0, 0, 2.0f);
        pb->SetValue(1, 0, 3.0f);
        pb->SetValue(3, 0, 5.0f);
        bone->UpdateBone(0);
        bone->SetBoneDisplay(1);

        // An object offset from a geometric rotation of (10, 20, 30) degrees.
        Quat offset;
        offset.SetEuler(float(10 * M_PI / 180), float(20 * M_PI / 180), float(30 * M_PI / 180));
        bone->SetObjectOffsetPosition(Point3(0.0f, 1.0f, 0.0f));
        // The rotation is handed over inverted, while position and scale go in as they are.
        bone->SetObjectOffsetRotation(Inverse(offset));
        bone->SetObjectOffsetScale(ScaleValue(Point3(1.0f, 1.0f, 1.0f)));

        CameraObject* camera = ip->CreateCameraObject(1);
        camera->SetDisplayOption(0, 0);
        camera->SetDisplayOption(1, 1);
        camera->SetDisplayOption(2, 1);
        camera->SetManualClip(1);
        camera->SetTargetDistance(0, 160.0f);
        camera->SetClipDistance(0, 1, 10.0f);
        camera->SetClipDistance(0, 2, 5000.0f);
        HostNode* cameraNode = NewNode(ii, "Camera", camera);
        HostNode* target = NewNode(ii, "Camera.Target", ip->CreateTargetObject());
        // Both nodes must exist before they are bound, and the target is marked as one afterwards.
        ip->BindToTarget(cameraNode, target);
        target->SetIsTarget(true);

        LightObject* light = static_cast<LightObject*>(ip->CreateInstance(hostid::Light, hostid::SpotLight));
        light->SetOn(1);
        light->SetLightType(3);
        light->SetHotspot(0, 30.0f);
        light->SetFalloff(0, 35.0f);
        light->SetRGBColor(0, Point3(1.0f, 0.5f, 0.25f));
        HostNode* lightNode = NewNode(ii, "Light", light);
        // A second, inner suspension: animation is switched on just for the two intensities, 1 at
        // time 0 and 1.5 at time 4800. The resume after them ends this one; the outer one lasts
        // until the end.
        SuspendAnimate();
        AnimateOn();
        light->SetIntensity(0, 1.0f);
        light->SetIntensity(4800, 1.5f);
        ResumeAnimate();
        lightNode->Hide(true);

        KeyedNodes(ii, ip, root);
        // The bone has its position and offsets by now, which MeshNode needs for the skin.
        HostNode* mesh = MeshNode(ii, ip, bone);
        root->AttachChild(mesh, 1);

        if (file.find("dangling") != std::string::npos) {
            HostNode* gone = NewNode(ii, "Gone", nullptr);
            gone->Delete(0, 1);
            gone->SetName("again");
            gone->GetTMController();
        }

        std::intptr_t answer = RunModalDialog(g_module, 200, ip->GetMainWindow(), ProbeDialogProc, 0);
        DebugPrint("probe dialog answered %ld\n", long(answer));
        PickFiles(file);
        // The script calls the function registered by g_hello above, and 42 is printed as its
        // result.
        RunScript("ProbeHello 41");
        // The script adds its attributes to the node named Mesh, so it has to run after MeshNode.
        // It defines _ca0 first and uses it in the last statement.
        RunScript("_ca0=attributes Probe_Attributes (parameters main rollout:params (Weight type:#float ui:Weight "
                  "default:0.0 ) rollout params \"Probe_Attributes\" (spinner Weight \"Weight\" "
                  "range:[0.000000,10.000000,0.000000] type:#float ));custAttributes.add $'Mesh' _ca0 #unique");
        Paths(file);

        ip->SetAmbient(0, Point3(0.1f, 0.1f, 0.1f));
        ip->SetAnimRange(Interval(0, 9600));
        ip->ProgressEnd();
        // The first redraw is one tick past the current time; the second asks the host for its
        // time again, so it shows whether the first one moved it.
        HostTime t = ip->GetTime();
        ip->RedrawViews(t + 1, 8, nullptr);
        ip->RedrawViews(ip->GetTime(), 8, nullptr);
        ResumeAnimate();
        ResumeSetKeyMode();
        (void)suppressPrompts;
        // A "fail" file reports 0 only here, after all the work, so the scene has been filled
        // although the import says it failed.
        return file.find("fail") != std::string::npos ? 0 : 1;
    }
};

class ProbeClassDesc : public ClassDesc
{
public:
    int IsPublicClass() override { return 1; }
    // A new importer for each call; the module keeps no pointer to it.
    void* CreateInstance(bool) override { return new ProbeImport(); }
    const char* GetClassName() override { return "PROBE"; }
    SuperClassId GetSuperClassId() override { return PROBE_SUPER_CLASS; }
    ClassId GetClassId() override { return ClassId(0x0BADF00D, 1); }
    const char* GetCategory() override { return "Scene Import"; }
    const char* GetInternalName() override { return "ProbeImporter"; }
};

// The one descriptor, a static object that lives as long as the module. LibClassDesc hands out its
// address, so callers must not delete it.
ProbeClassDesc g_desc;

}  // namespace

SB_PLUGIN_EXPORT const char* LibDescription()
{
    return "Probe plug-in";
}

SB_PLUGIN_EXPORT int LibNumberClasses()
{
    // The count comes from the build and is independent of LibClassDesc, which has a class at
    // index 0 alone. With a count of 2, index 1 would give null.
    return PROBE_CLASSES;
}

SB_PLUGIN_EXPORT ClassDesc* LibClassDesc(int i)
{
#ifdef PROBE_NULL_DESC
    (void)i;
    // Null even for index 0, while LibNumberClasses still reports its count.
    return nullptr;
#else
    return i == 0 ? &g_desc : nullptr;
#endif
}

SB_PLUGIN_EXPORT unsigned long LibVersion()
{
    return PROBE_VERSION;
}

SB_PLUGIN_EXPORT int CanAutoDefer()
{
    return 1;
}

SB_PLUGIN_EXPORT int DllMain(ModuleHandle instance, unsigned long reason, void*)
{
    // The handle is stored whatever the reason for the call, while attaches are counted
    // separately.
    g_module = instance;
    if (reason == kModuleAttach)
        ++g_attaches;
    InitCustomControls(instance);
    InitCommonControls();
    return 1;
}

SB_PLUGIN_EXPORT const ResourceTable* ModuleResources()
{
    return &ProbeResources;
}
