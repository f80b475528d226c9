/*
 * Answers the host's main interface, import interface and global functions from the state that
 * HostCore keeps: options, node tree, progress count, selection and the record of the running
 * import. Classes are listed in one directory that joins the host's own descriptors with those of
 * plug-ins, while the CreateInstance calls all meet in MakeInstance, which searches the host's own
 * alone. An import asks for a node, fills it through its handle and then adds it under the root.
 * Wrong calls are recorded as faults and mostly answered with null or no action, so the caller
 * runs on. Each progress start needs its own end.
 */
#include "platform/hostsdk/Interface.h"

#include "platform/hostsdk/Character.h"
#include "platform/hostsdk/Controllers.h"
#include "platform/hostsdk/Dialogs.h"
#include "platform/hostsdk/HostCore.h"
#include "platform/hostsdk/HostIds.h"
#include "platform/hostsdk/HostNode.h"
#include "platform/hostsdk/HostObjects.h"
#include "platform/hostsdk/Materials.h"
#include "platform/hostsdk/Modifiers.h"
#include "platform/hostsdk/Nurbs.h"

#include <functional>
#include <memory>

namespace {

// A class of the host itself.
class HostClassDesc : public ClassDesc
{
public:
    using Maker = std::function<Animatable*()>;
    using Availability = bool (*)(const sbhost::HostOptions&);

    // A null maker gives a class that is listed but cannot be created. A null availability test
    // gives a class that is present under any options.
    HostClassDesc(SuperClassId superClass, const ClassId& classId, const char* name, const char* category, Maker maker,
                  Availability present = nullptr)
        : mSuper(superClass), mId(classId), mName(name), mCategory(category), mMaker(std::move(maker)),
          mPresent(present)
    {
    }
    int IsPublicClass() override { return 1; }
    // The void pointer is made from an Animatable pointer, so a caller must cast it back to
    // Animatable first, as MakeInstance does. A direct cast to a derived class could give a wrong
    // address where base classes are laid out at an offset.
    void* CreateInstance(bool) override { return mMaker ? mMaker() : nullptr; }
    const char* GetClassName() override { return mName; }
    SuperClassId GetSuperClassId() override { return mSuper; }
    ClassId GetClassId() override { return mId; }
    const char* GetCategory() override { return mCategory; }
    // The options are read on each call, so a changed option takes effect without building the
    // descriptors anew.
    bool Present() const { return !mPresent || mPresent(HostCore::Get().Options()); }
    bool CanCreate() const { return bool(mMaker); }

private:
    SuperClassId mSuper;
    ClassId mId;
    // Only the pointers are kept, so both texts must outlive the descriptor. The string literals
    // passed by Directory do.
    const char* mName;
    const char* mCategory;
    Maker mMaker;
    Availability mPresent;
};

// The arguments are captured by value because the maker outlives this call. They are fixed at
// registration: the maker built with 1 for the target camera passes 1 to each camera it makes.
template <class T, class... Args>
HostClassDesc::Maker MakerOf(Args... args)
{
    return [=]() -> Animatable* { return HostCore::Get().Make<T>(args...); };
}

// Controllers share one factory function that picks by id, so both ids are bound here instead of a
// C++ type.
HostClassDesc::Maker ControllerMaker(SuperClassId superClass, ClassId classId)
{
    return [=]() -> Animatable* { return NewController(superClass, classId); };
}

bool WithSkin(const sbhost::HostOptions& o)
{
    return !o.noSkin;
}

bool WithMorph(const sbhost::HostOptions& o)
{
    return !o.noMorph;
}

bool WithAddon(const sbhost::HostOptions& o)
{
    return o.characterAddon;
}

bool WithSolver(const sbhost::HostOptions& o)
{
    return o.solver;
}

// Holds the descriptors and the list made from them. The host's descriptors are owned and stay
// fixed after construction, plug-in descriptors are borrowed, and the entries point into both.
struct Directory
{
    std::vector<std::unique_ptr<HostClassDesc>> host;
    std::vector<ClassDesc*> plugins;
    // Rebuild destroys these, and every count, entry or class query runs it. An entry pointer is
    // therefore good only until the next such query, while the descriptor behind it lives on.
    std::vector<std::unique_ptr<ClassEntry>> entries;

    Directory()
    {
        using namespace hostid;
        auto add = [&](SuperClassId s, ClassId c, const char* name, const char* category, HostClassDesc::Maker m,
                       HostClassDesc::Availability p = nullptr) {
            host.push_back(std::make_unique<HostClassDesc>(s, c, name, category, std::move(m), p));
        };
        add(Helper, hostid::Dummy, "Dummy", "Helpers", MakerOf<DummyObject>());
        add(Helper, Target, "Target", "Helpers", MakerOf<TargetObject>());
        add(GeometricObject, Bone, "Bone", "Systems", MakerOf<BoneObject>());
        // Some names stand both for an id in hostid and for a global class. The qualifiers keep
        // them apart: the hostid one is the key, and the one with leading colons is the type to
        // make.
        add(GeometricObject, hostid::TriangleObject, "Editable Mesh", "Geometry", MakerOf<::TriangleObject>());
        add(GeometricObject, hostid::NurbsObject, "NURBS Surface", "Geometry", MakerOf<::NurbsObject>());
        add(Camera, FreeCamera, "Free camera", "Cameras", MakerOf<CameraObject>(0));
        add(Camera, TargetCamera, "Target camera", "Cameras", MakerOf<CameraObject>(1));
        add(Light, OmniLight, "Omni", "Lights", MakerOf<LightObject>(OmniLight));
        add(Light, DirectionalLight, "Directional", "Lights", MakerOf<LightObject>(DirectionalLight));
        add(Light, SpotLight, "Spot", "Lights", MakerOf<LightObject>(SpotLight));
        add(hostid::DerivedObject, hostid::Derived, "Derived object", "", MakerOf<::DerivedObject>());
        add(hostid::Modifier, Skin, "Skin", "Modifiers", MakerOf<SkinModifier>(), WithSkin);
        add(hostid::Modifier, Morph, "Morpher", "Modifiers", MakerOf<MorphModifier>(), WithMorph);
        add(hostid::Modifier, hostid::Physique, "Physique", "Modifiers", MakerOf<PhysiqueModifier>(), WithAddon);
        add(hostid::Material, hostid::StandardMaterial, "Standard", "Materials", MakerOf<::StandardMaterial>());
        add(hostid::Material, hostid::MultiMaterial, "Multi/Sub-Object", "Materials", MakerOf<::MultiMaterial>());
        add(Texture, hostid::BitmapTexture, "Bitmap", "Maps", MakerOf<::BitmapTexture>());
        // Both halves of a pair are needed, since a lookup matches the superclass as well as the
        // class id. The classes share one display name, so the name cannot tell them apart.
        const std::pair<SuperClassId, ClassId> controllers[] = {
            {FloatController, TCBFloat},          {PositionController, TCBPosition},
            {Point3Controller, TCBPoint3},        {RotationController, TCBRotation},
            {ScaleController, TCBScale},          {FloatController, BezierFloat},
            {PositionController, BezierPosition}, {Point3Controller, BezierPoint3},
            {Point3Controller, BezierColor},      {RotationController, BezierRotation},
            {ScaleController, BezierScale},       {FloatController, LinearFloat},
            {PositionController, LinearPosition}, {RotationController, LinearRotation},
            {ScaleController, LinearScale},       {PositionController, PositionXYZ},
            {RotationController, EulerXYZ},       {ScaleController, ScaleXYZ},
            {hostid::TransformController, Transform},
        };
        for (const auto& [s, c] : controllers)
            add(s, c, "Controller", "Controllers", ControllerMaker(s, c));
        // Listed, as the add-on and the utility list them, but made only by
        // the host-scene file or the solver's script functions.
        add(hostid::TransformController, BipedRoot, "Biped root", "Controllers", nullptr, WithAddon);
        add(hostid::TransformController, hostid::BipedPart, "Biped part", "Controllers", nullptr, WithAddon);
        add(PositionController, BipedSub, "Biped sub-controller", "Controllers", nullptr, WithAddon);
        add(Utility, Solver, "Limbrig", "Utilities", nullptr, WithSolver);
        add(Utility, SolverUtility, "Limbrig utility", "Utilities", nullptr, WithSolver);
    }

    // Done afresh for each query because the options decide which host classes are present. Host
    // classes come first, then plug-in classes in the order they were added, so with equal ids a
    // search from the front finds the host's class.
    void Rebuild()
    {
        entries.clear();
        for (const auto& d : host)
            if (d->Present())
                entries.push_back(std::make_unique<ClassEntry>(d.get()));
        for (ClassDesc* d : plugins)
            entries.push_back(std::make_unique<ClassEntry>(d));
    }

    // By default a class switched off by the options is not found. With absentToo it is, which
    // lets MakeInstance tell a class that is switched off from one the host does not know.
    HostClassDesc* FindHost(SuperClassId s, const ClassId& c, bool absentToo = false)
    {
        for (const auto& d : host)
            if ((absentToo || d->Present()) && d->GetSuperClassId() == s && d->GetClassId() == c)
                return d.get();
        return nullptr;
    }
};

Directory& TheDirectory()
{
    // Made on first use and never destroyed, so calls made while static objects are torn down at
    // exit still find it.
    static Directory* directory = new Directory();
    return *directory;
}

Interface& TheInterface()
{
    static Interface* main = new Interface();
    return *main;
}

// There are three outcomes: a class switched off by the options gives null with no fault, an
// unknown class or one without a maker gives null and a fault, and the rest give a new object.
// Plug-in classes are not searched, so asking for one counts as unknown.
Animatable* MakeInstance(SuperClassId superClass, const ClassId& classId, const char* caller)
{
    HostCore& core = HostCore::Get();
    HostClassDesc* desc = TheDirectory().FindHost(superClass, classId, true);
    // A class the host lacks (--no-skin, no add-on) answers null, as a host
    // without it does.
    if (desc && desc->CanCreate() && !desc->Present()) {
        if (core.Tracing())
            core.Trace("%s (0x%lX, (0x%lX, 0x%lX)) absent", caller, superClass, classId.PartA(), classId.PartB());
        return nullptr;
    }
    // A class without a maker ends here whatever the options say. Skin under noSkin has a maker
    // and has already left quietly above, while the biped root is a fault with or without the
    // add-on.
    if (!desc || !desc->CanCreate()) {
        core.Fault(Format("%s of class (0x%lX, (0x%lX, 0x%lX)) not modelled", caller, superClass, classId.PartA(),
                          classId.PartB()));
        return nullptr;
    }
    Animatable* made = static_cast<Animatable*>(desc->CreateInstance(false));
    // Serial 0 in the trace stands for a maker that gave no object.
    if (core.Tracing())
        core.Trace("%s (0x%lX, (0x%lX, 0x%lX)) #%d", caller, superClass, classId.PartA(), classId.PartB(),
                   made ? made->Serial() : 0);
    return made;
}

}  // namespace

// ---------------------------------------------------------- ClassDirectory

ClassDesc* ClassDirectory::FindClass(SuperClassId superClass, const ClassId& classId)
{
    // The descriptor does not belong to the entry, so this answer stays good when the next query
    // discards the entries.
    ClassEntry* entry = FindClassEntry(superClass, classId);
    return entry ? entry->GetClassDesc() : nullptr;
}

ClassEntry* ClassDirectory::FindClassEntry(SuperClassId superClass, const ClassId& classId)
{
    Directory& d = TheDirectory();
    d.Rebuild();
    for (const auto& e : d.entries)
        if (e->GetSuperClassId() == superClass && e->GetClassId() == classId)
            return e.get();
    return nullptr;
}

// The count follows the options of the moment. A loop over the entries must not change options or
// plug-in classes, or the indexes shift under it.
int ClassDirectory::Count()
{
    TheDirectory().Rebuild();
    return int(TheDirectory().entries.size());
}

ClassEntry* ClassDirectory::GetEntry(int index)
{
    Directory& d = TheDirectory();
    d.Rebuild();
    // A negative index is refused before the cast, which would turn it into a huge unsigned
    // number. An index equal to the count is null too.
    return index >= 0 && std::size_t(index) < d.entries.size() ? d.entries[std::size_t(index)].get() : nullptr;
}

// Only the pointer is stored, so the descriptor must stay alive until RemovePluginClasses. A null
// is ignored, and a descriptor added twice is listed twice.
void ClassDirectory::AddPluginClass(ClassDesc* desc)
{
    if (desc)
        TheDirectory().plugins.push_back(desc);
}

void ClassDirectory::RemovePluginClasses()
{
    TheDirectory().plugins.clear();
    // The entries must go too, because they hold pointers to the plug-in descriptors. The next
    // query rebuilds them from the host classes.
    TheDirectory().entries.clear();
}

// -------------------------------------------------------- ImportInterface

ImportNodeHandle::ImportNodeHandle(HostNode* node) : mNode(node) {}

// Guards each operation that goes through the handle and names it in the fault. A null node counts
// as dead. The test reads the node itself, so a deleted node has to stay allocated with its mark
// set.
bool ImportNodeHandle::Dead(const char* operation)
{
    if (mNode && !mNode->IsDeleted())
        return false;
    HostCore::Get().Fault(Format("%s through the import node of a deleted node", operation));
    return true;
}

// Asking a dead handle for its node is itself a fault. Node() in the header gives the raw pointer
// without this check.
HostNode* ImportNodeHandle::GetHostNode()
{
    return Dead("ImportNodeHandle::GetHostNode") ? nullptr : mNode;
}

void ImportNodeHandle::SetObjectReference(HostObject* object)
{
    if (!Dead("ImportNodeHandle::SetObjectReference"))
        mNode->SetObjectRef(object);
}

void ImportNodeHandle::SetName(const char* name)
{
    if (!Dead("ImportNodeHandle::SetName"))
        mNode->SetName(name);
}

void ImportNodeHandle::SetTransform(HostTime t, const Matrix3& tm)
{
    if (!Dead("ImportNodeHandle::SetTransform"))
        mNode->SetNodeTM(t, tm);
}

// The question and its answer go into the import record before anything is deleted, so a declined
// request is recorded as well. Declining leaves the scene untouched.
int ImportInterface::NewScene()
{
    HostCore& core = HostCore::Get();
    int answer = core.Options().declineNewScene ? 0 : 1;
    if (sbhost::ImportRecord* record = core.CurrentImport()) {
        record->newSceneAsked = true;
        record->newSceneAnswer = answer;
    }
    if (core.Tracing())
        core.Trace("NewScene -> %d", answer);
    if (answer) {
        // AllNodes answers a separate list, so deleting does not disturb the loop. The mark is
        // tested at each step, as deleting one node may already have taken a later one with it.
        // The root is not in the list and stays.
        for (HostNode* node : sbhost::AllNodes())
            if (!node->IsDeleted())
                node->Delete(0, 0);
    }
    return answer;
}

// The node starts with an empty name and no parent. HostCore makes both the node and its handle,
// and nothing here attaches the node to the tree.
ImportNodeHandle* ImportInterface::CreateNode()
{
    HostCore& core = HostCore::Get();
    HostNode* node = core.Make<HostNode>("");
    if (core.Tracing())
        core.Trace("CreateNode %s", Format("#%d", node->Serial()).c_str());
    return core.MakeHandle(node);
}

void ImportInterface::AddNodeToScene(ImportNodeHandle* handle)
{
    HostCore& core = HostCore::Get();
    if (!handle || handle->Dead("ImportInterface::AddNodeToScene"))
        return;
    // The flag belongs to the handle and is never set back, so a second add is a fault and leaves
    // the tree as it is.
    if (handle->mInScene) {
        core.Fault(Format("ImportInterface::AddNodeToScene of %s twice", sbhost::Quote(handle->mNode->GetName()).c_str()));
        return;
    }
    handle->mInScene = true;
    core.Root()->AttachChild(handle->mNode, 0);
}

Animatable* ImportInterface::CreateInstance(SuperClassId superClass, const ClassId& classId)
{
    return MakeInstance(superClass, classId, "ImportInterface::CreateInstance");
}

// -------------------------------------------------------------- Interface

HostNode* Interface::GetRootNode()
{
    return HostCore::Get().Root();
}

WindowHandle Interface::GetMainWindow()
{
    return sbhost::MainWindowHandle();
}

// A start while another display is open is a fault but still counts: the counter goes to 2 and
// needs two ends. The counter runs without an import too, while title and bar are recorded only
// during one. The progress function is not called, and the answer is true in each case.
bool Interface::ProgressStart(const char* title, bool showBar, ProgressFunction, void*)
{
    HostCore& core = HostCore::Get();
    sbhost::ImportRecord* record = core.CurrentImport();
    if (core.Main().openProgress)
        core.Fault(Format("progress display %s started while another is open", sbhost::Quote(title ? title : "").c_str()));
    ++core.Main().openProgress;
    if (record) {
        record->progress.emplace_back();
        record->progress.back().title = title ? title : "";
        record->progress.back().showBar = showBar;
    }
    if (core.Tracing())
        core.Trace("ProgressStart %s", sbhost::Quote(title ? title : "").c_str());
    return true;
}

void Interface::ProgressUpdate(int percent, bool, const char* title)
{
    HostCore& core = HostCore::Get();
    if (!core.Main().openProgress) {
        core.Fault(Format("progress update %d with no display open", percent));
        return;
    }
    if (sbhost::ImportRecord* record = core.CurrentImport()) {
        if (!record->progress.empty()) {
            sbhost::ProgressRecord& p = record->progress.back();
            ++p.updates;
            p.lastPercent = percent;
            // A title is kept only when it differs from the last one kept: A, A, B, A is stored as
            // A, B, A. The update count still rises by 4.
            if (title && (p.titles.empty() || p.titles.back() != title))
                p.titles.push_back(title);
        }
    }
}

void Interface::ProgressEnd()
{
    HostCore& core = HostCore::Get();
    // Refusing an end without a start keeps the counter from falling below zero, where the tests
    // for an open display would take it for an open one.
    if (!core.Main().openProgress) {
        core.Fault("progress end with no display open");
        return;
    }
    --core.Main().openProgress;
    if (sbhost::ImportRecord* record = core.CurrentImport())
        if (!record->progress.empty())
            record->progress.back().ended = true;
    if (core.Tracing())
        core.Trace("ProgressEnd");
}

HostTime Interface::GetTime()
{
    return HostCore::Get().Options().time;
}

void Interface::RedrawViews(HostTime t, unsigned long flag, const Animatable* changed)
{
    HostCore& core = HostCore::Get();
    // A redraw that names no changed object is recorded with serial 0.
    if (sbhost::ImportRecord* record = core.CurrentImport())
        record->redraws.push_back({t, int(flag), changed ? changed->Serial() : 0});
    if (core.Tracing())
        core.Trace("RedrawViews t=%d flag=%lu", t, flag);
}

// One colour is held for all times. The time goes only into the event line, so after sets at 0 and
// 4800 GetAmbient answers the colour of the later call for any time.
void Interface::SetAmbient(HostTime t, const Point3& colour)
{
    HostCore::Get().Main().ambient = colour;
    HostCore::Get().Main().ambientSet = true;
    HostCore::Get().Event("ambient t=%d (%g %g %g)", t, double(colour.x), double(colour.y), double(colour.z));
}

Point3 Interface::GetAmbient(HostTime)
{
    return HostCore::Get().Main().ambient;
}

void Interface::SetAnimRange(const Interval& range)
{
    HostCore::Get().Main().range = range;
    HostCore::Get().Event("animation range %d %d", range.Start(), range.End());
}

Interval Interface::GetAnimRange()
{
    return HostCore::Get().Main().range;
}

Animatable* Interface::CreateInstance(SuperClassId superClass, const ClassId& classId)
{
    return MakeInstance(superClass, classId, "Interface::CreateInstance");
}

// Made directly and not through MakeInstance, so no instance trace is written here. A type other
// than 0 and 1 is a fault and gives null.
CameraObject* Interface::CreateCameraObject(int type)
{
    if (type != 0 && type != 1) {
        HostCore::Get().Fault(Format("Interface::CreateCameraObject of type %d not modelled", type));
        return nullptr;
    }
    return HostCore::Get().Make<CameraObject>(type);
}

HostObject* Interface::CreateTargetObject()
{
    return HostCore::Get().Make<TargetObject>();
}

void Interface::BindToTarget(HostNode* node, HostNode* target)
{
    HostCore& core = HostCore::Get();
    // Null is tested before the deleted marks are read, and a node cannot be its own target. After
    // this test the names can be read for the trace.
    if (!node || !target || node->IsDeleted() || target->IsDeleted() || node == target) {
        core.Fault("Interface::BindToTarget needs two live nodes");
        return;
    }
    if (core.Tracing())
        core.Trace("BindToTarget %s %s", sbhost::Quote(node->GetName()).c_str(), sbhost::Quote(target->GetName()).c_str());
    node->BindTarget(target);
}

void Interface::SetCommandPanelTask(int task)
{
    HostCore::Get().Event("command panel task %d", task);
}

void Interface::SelectNode(HostNode* node, int clearSelection)
{
    HostCore& core = HostCore::Get();
    if (!node || node->IsDeleted()) {
        core.Fault("Interface::SelectNode needs a live node");
        return;
    }
    // A nonzero value makes the node the whole selection, and zero adds it at the end. Selecting
    // A, then B with zero, leaves A and B.
    if (clearSelection)
        core.Main().selection.clear();
    core.Main().selection.push_back(node);
    core.Event("select %s clear=%d", sbhost::Quote(node->GetName()).c_str(), clearSelection);
}

void Interface::ResetSelection(int argument)
{
    HostCore::Get().Main().selection.clear();
    HostCore::Get().Event("selection reset %d", argument);
}

int Interface::GetRenderWidth()
{
    return HostCore::Get().Options().renderWidth;
}

int Interface::GetRenderHeight()
{
    return HostCore::Get().Options().renderHeight;
}

ClassDirectory& Interface::GetClassDirectory()
{
    // A ClassDirectory has no fields of its own. Its methods work on the one shared Directory, so
    // this object is only a way to reach them.
    static ClassDirectory directory;
    return directory;
}

Interface* GetCOREInterface()
{
    return &TheInterface();
}

// Only the material editor is answered here. Any other id is passed on, and its answer is returned
// as it is.
HostInterface* GetCOREInterface(const InterfaceId& id)
{
    static MaterialEditor editor;
    if (id == hostid::MaterialEditor)
        return &editor;
    return CharacterCoreInterface(id);
}

Animatable* CreateInstance(SuperClassId superClass, const ClassId& classId)
{
    return MakeInstance(superClass, classId, "CreateInstance");
}

int SceneImport::GetOptionSupport(int, unsigned long)
{
    return 0;
}

// ------------------------------------------------- units, modes, identity

namespace {

// Sizes of the unit types in inches.
double UnitSize(int type)
{
    switch (type) {
    case sbhost::Inch:
    case sbhost::Generic:
        return 1;
    case sbhost::Foot:
        return 12;
    case sbhost::Mile:
        return 63360;
    case sbhost::Millimetre:
        return 1 / 25.4;
    case sbhost::Centimetre:
        return 1 / 2.54;
    case sbhost::Metre:
        return 100 / 2.54;
    case sbhost::Kilometre:
        return 100000 / 2.54;
    default:
        return 0;
    }
}

}  // namespace

// Either pointer may be null when the caller wants only the other value.
void GetMasterUnitInfo(int* type, float* scale)
{
    const sbhost::HostOptions& o = HostCore::Get().Options();
    if (type)
        *type = o.unitType;
    if (scale)
        *scale = o.unitScale;
}

// Converts through inches. With the system unit at 1 foot, asking for inches gives 1 * 12 / 1 =
// 12, and asking for feet gives 12 / 12 = 1.
double GetMasterScale(int type)
{
    const sbhost::HostOptions& o = HostCore::Get().Options();
    double size = UnitSize(type);
    // Tested before the division. The answer 1 after the fault leaves a caller's lengths unscaled.
    if (size == 0) {
        HostCore::Get().Fault(Format("GetMasterScale of unit type %d not modelled", type));
        return 1;
    }
    return o.unitScale * UnitSize(o.unitType) / size;
}

int GetFrameRate()
{
    return HostCore::Get().Options().frameRate;
}

int GetAppID()
{
    return HostCore::Get().Options().applicationId;
}

// This and the animate and set-key functions below only pass the call on. The modes live in
// HostCore, so callers of these functions and code using HostCore directly see the same state.
void SuspendAnimate()
{
    HostCore::Get().SuspendAnimate();
}

void ResumeAnimate()
{
    HostCore::Get().ResumeAnimate();
}

void AnimateOn()
{
    HostCore::Get().AnimateOn();
}

void AnimateOff()
{
    HostCore::Get().AnimateOff();
}

bool IsAnimating()
{
    return HostCore::Get().Animating();
}

void SuspendSetKeyMode()
{
    HostCore::Get().SuspendSetKeyMode();
}

void ResumeSetKeyMode()
{
    HostCore::Get().ResumeSetKeyMode();
}

// The module is only compared with null for the event text and is not used otherwise.
void InitCustomControls(ModuleHandle module)
{
    HostCore::Get().Event("custom controls initialised for module %s", module ? "given" : "none");
}

// Only an event is recorded, which leaves the call visible in the order it was made.
void InitCommonControls()
{
    HostCore::Get().Event("common controls initialised");
}
