#pragma once
// The host's main interface, the import interface with its import-node
// handles, the class directory and class descriptors, the scene-import
// interface plug-ins implement, and the global functions of units, modes and
// application identity.
#include "platform/hostsdk/Animatable.h"

#include <string>
#include <vector>

class HostNode;
class HostObject;
class CameraObject;

// ---------------------------------------------------------- descriptors

// What a plug-in or the host tells about a class. The operations stand in
// this order; a plug-in descriptor answers all of them.
class ClassDesc
{
public:
    virtual ~ClassDesc() = default;
    virtual int IsPublicClass() = 0;
    // A new instance the caller owns.
    virtual void* CreateInstance(bool loading = false) = 0;
    virtual const char* GetClassName() = 0;
    virtual SuperClassId GetSuperClassId() = 0;
    virtual ClassId GetClassId() = 0;
    virtual const char* GetCategory() = 0;
    virtual const char* GetInternalName() { return nullptr; }
};

// A class the directory lists.
class ClassEntry
{
public:
    explicit ClassEntry(ClassDesc* desc) : mDesc(desc) {}
    ClassDesc* GetClassDesc() const { return mDesc; }
    SuperClassId GetSuperClassId() const { return mDesc->GetSuperClassId(); }
    ClassId GetClassId() const { return mDesc->GetClassId(); }
    const char* GetClassName() const { return mDesc->GetClassName(); }

private:
    ClassDesc* mDesc;
};

class ClassDirectory
{
public:
    // Null when the class is not listed.
    ClassDesc* FindClass(SuperClassId superClass, const ClassId& classId);
    ClassEntry* FindClassEntry(SuperClassId superClass, const ClassId& classId);
    int Count();
    ClassEntry* GetEntry(int index);
    // The loader lists a plug-in's classes; they go with the module.
    void AddPluginClass(ClassDesc* desc);
    void RemovePluginClasses();
};

// ------------------------------------------------------------ interfaces

class ImportNodeHandle;

class ImportInterface
{
public:
    // 1 when the host emptied its scene, 0 when it declined.
    int NewScene();
    // A new node outside the scene until AddNodeToScene.
    ImportNodeHandle* CreateNode();
    void AddNodeToScene(ImportNodeHandle* handle);
    Animatable* CreateInstance(SuperClassId superClass, const ClassId& classId);
};

// What an import node handle answers; its calls fail once its node was
// deleted.
class ImportNodeHandle
{
public:
    explicit ImportNodeHandle(HostNode* node);
    HostNode* GetHostNode();
    void SetObjectReference(HostObject* object);
    void SetName(const char* name);
    void SetTransform(HostTime t, const Matrix3& tm);
    bool InScene() const { return mInScene; }
    HostNode* Node() const { return mNode; }

private:
    bool Dead(const char* operation);

    HostNode* mNode;
    bool mInScene = false;
    friend class ImportInterface;
};

using ProgressFunction = unsigned long (*)(void* argument);

class Interface
{
public:
    HostNode* GetRootNode();
    WindowHandle GetMainWindow();
    bool ProgressStart(const char* title, bool showBar, ProgressFunction function, void* argument);
    void ProgressUpdate(int percent, bool showPercent = true, const char* title = nullptr);
    void ProgressEnd();
    HostTime GetTime();
    void RedrawViews(HostTime t, unsigned long flag = 0, const Animatable* changed = nullptr);
    void SetAmbient(HostTime t, const Point3& colour);
    Point3 GetAmbient(HostTime t);
    void SetAnimRange(const Interval& range);
    Interval GetAnimRange();
    Animatable* CreateInstance(SuperClassId superClass, const ClassId& classId);
    // type 1 targeted, 0 free.
    CameraObject* CreateCameraObject(int type);
    HostObject* CreateTargetObject();
    void BindToTarget(HostNode* node, HostNode* target);
    void SetCommandPanelTask(int task);
    void SelectNode(HostNode* node, int clearSelection = 1);
    // The one-argument operation beside the node selection: empties the
    // selection.
    void ResetSelection(int argument);
    int GetRenderWidth();
    int GetRenderHeight();
    ClassDirectory& GetClassDirectory();
};

Interface* GetCOREInterface();
// The function interface of that id, or null.
HostInterface* GetCOREInterface(const InterfaceId& id);

// The global instance factory: the same classes as the main interface's.
Animatable* CreateInstance(SuperClassId superClass, const ClassId& classId);

// ------------------------------------------------------- the scene import

class SceneImport
{
public:
    virtual ~SceneImport() = default;
    virtual int GetExtensionCount() = 0;
    virtual const char* GetExtension(int n) = 0;
    virtual const char* GetLongDescription() = 0;
    virtual const char* GetShortDescription() = 0;
    virtual const char* GetAuthorText() = 0;
    virtual const char* GetLegalNotice() = 0;
    virtual const char* GetExtraText1() = 0;
    virtual const char* GetExtraText2() = 0;
    virtual unsigned int GetPluginVersion() = 0;
    virtual void ShowAboutBox(WindowHandle owner) = 0;
    // 1 when the import counts as done.
    virtual int ImportFile(const char* name, ImportInterface* importInterface, Interface* mainInterface,
                           bool suppressPrompts) = 0;
    // The host's default: no option is supported.
    virtual int GetOptionSupport(int extension, unsigned long options);
};

// ------------------------------------------------- units, modes, identity

// The system unit type (0 inch, 1 foot, 2 mile, 3 mm, 4 cm, 5 m, 6 km, 7
// generic) and how many of them make one system unit.
void GetMasterUnitInfo(int* type, float* scale);
// How many units of the type one system unit is.
double GetMasterScale(int type);
int GetFrameRate();
// 1 full application, 2 design edition, 3 other.
int GetAppID();
void SuspendAnimate();
void ResumeAnimate();
void AnimateOn();
void AnimateOff();
bool IsAnimating();
void SuspendSetKeyMode();
void ResumeSetKeyMode();
void InitCustomControls(ModuleHandle module);
void InitCommonControls();
