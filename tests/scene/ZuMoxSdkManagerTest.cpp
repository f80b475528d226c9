/*
 * Checks how a ZuMoxSdkManager owns the objects it makes: listing them, finding them, refusing to
 * destroy what it does not list, and tearing them down in order, in part or in full. Objects that
 * go away leave a trace: strategies and nulls write to a log, registry objects bump a counter, and
 * under the address sanitizer a heap hook notes freed pointers. Those logs and counters are only
 * borrowed, so a test has to keep them alive longer than the objects that write to them. The
 * manager keeps its last error until it is cleared, with -1 for none, so the tests clear it
 * between a refusal and the next check. Several tests put lambdas in a table and run the same
 * checks on each row.
 */
#include "scene/ZuMoxSdkManager.h"

#include "SceneFixture.h"
#include "base/ZuHeap.h"
#include "base/ZuObjectName.h"
#include "objects/ZuObjectList.h"
#include "objects/ZuSdk.h"
#include "objects/ZuWorld.h"
#include "scene/ZuMoxCameraSwitcher.h"
#include "scene/ZuMoxNull.h"
#include "scene/ZuMoxOpticalReference.h"
#include "scene/ZuMoxSceneInfo.h"
#include "scene/ZuMoxSkeleton.h"
#include "scene/ZuMoxThumbnail.h"
#include "scene/ZuRenamingStrategy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's heap hooks (the compiler ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

using namespace scenetest;

namespace {

using Log = std::vector<std::string>;

// A strategy that tells when it is cleared and when it goes.
class RecordingStrategy : public ZuRenamingStrategy
{
public:
    // The log is borrowed and the name is copied. The destructor still writes to the log, so the
    // log must outlive the manager that owns the strategy.
    RecordingStrategy(Log* log, const char* name) : m_log(log), m_name(name) {}
    ~RecordingStrategy() override { m_log->push_back("delete " + m_name); }
    void Clear() override { m_log->push_back("clear " + m_name); }
    bool Rename(ZuObjectName&) override { return false; }
    // A clone shares the log and the name, so its lines cannot be told from those of the strategy
    // it was copied from.
    ZuRenamingStrategy* Clone() override { return new RecordingStrategy(m_log, m_name.c_str()); }

    Log* m_log;
    std::string m_name;
};

// A null that logs its deletion and may act through the manager first.
class ActingNull : public ZuMoxNull
{
public:
    ActingNull(ZuMoxSdkManager* manager, Log* log, std::string name)
        : ZuMoxNull(manager), m_log(log), m_name(std::move(name))
    {
    }
    // The name is logged before the action runs. When the action destroys another null, that one's
    // line therefore comes after this one: the log shows the order in which the destructors start,
    // not the order in which they finish.
    ~ActingNull() override
    {
        m_log->push_back(m_name);
        if (m_action)
            m_action();
    }

    Log* m_log;
    std::string m_name;
    // Empty unless a test sets it after creation. It runs inside the destructor, so whatever it
    // captures by reference must still exist when the null is destroyed.
    std::function<void()> m_action;
};

// A holder that may refuse to be connected anywhere.
class RegistryHolder : public ZuMoxPropertyHandler
{
public:
    ZU_CLASS(RegistryHolder, ZuMoxPropertyHandler)

    void OnCustomPropertyChanged(ZuMoxCustomProperty*) override {}
    ZuMoxTakeNodeContainer* GetTakeNodeContainer() override { return nullptr; }
    // Only the question whether a destination may be connected is turned down, and only when
    // m_refuse is set. Every other code goes to the base class, so an accepting holder connects
    // and disconnects as usual.
    bool NotifyConnect(const ZuNotifyChain* chain, int code, ZuPlug* plug, int index, ZuPlug* other, int flags,
                       ZuPlug* extra) override
    {
        if (m_refuse && code == ZuConnectMayDestination)
            return false;
        return ZuMoxPropertyHandler::NotifyConnect(chain, code, plug, index, other, flags, extra);
    }

    bool m_refuse = false;

protected:
    // Protected, so outside code cannot delete a holder directly. RegistryObject lets go of its
    // holder through Destroy() instead.
    ~RegistryHolder() override = default;
};

// An object of the kind the registry holds, counting its deletions.
class RegistryObject : public ZuMoxObject
{
public:
    // Without a holder, GetPropertyHandler() answers null and the registry has nothing to connect.
    // With refuse set, the holder exists but turns the connection down. These are the two ways in
    // which a registration is made to fail.
    RegistryObject(int* deleted, bool withHolder, bool refuse = false)
        : ZuMoxObject(nullptr, "Constraint::Test"), m_deleted(deleted),
          m_holder(withHolder ? new RegistryHolder() : nullptr)
    {
        // The flag is set after the holder is built, and there may be no holder to set it on.
        if (m_holder)
            m_holder->m_refuse = refuse;
    }
    // Counts the deletion in the test's own variable, which must still exist, and then takes the
    // holder along, since the object made it.
    ~RegistryObject() override
    {
        ++*m_deleted;
        if (m_holder)
            m_holder->Destroy();
    }
    int GetObjectType() const override { return eMoxObjectConstraint; }
    ZuMoxPropertyHandler* GetPropertyHandler() const override { return m_holder; }

    int* m_deleted;
    RegistryHolder* m_holder;
};

// A manager as a plug-in derives one: its nulls act, and its strategies
// are installed in its constructor.
class TestManager : public ZuMoxSdkManager
{
public:
    // Its nulls log into it: they go while the log is there.
    ~TestManager() override { DestroyAllObjects(); }
    // Supplies the nulls that CreateNull() hands out, which is what lets a test see them go. The
    // number is read before it is raised, so the first is "null 0"; clearing the log does not
    // restart the numbering.
    ZuMoxNull* NewNull() override
    {
        return new ActingNull(this, &m_log, "null " + std::to_string(m_nulls++));
    }

    using ZuMoxSdkManager::GetMaterialRenamingStrategy;
    using ZuMoxSdkManager::GetNodeRenamingStrategy;
    using ZuMoxSdkManager::GetObjectRegistry;
    using ZuMoxSdkManager::GetTextureRenamingStrategy;
    using ZuMoxSdkManager::GetVideoRenamingStrategy;
    using ZuMoxSdkManager::RegisterObject;
    using ZuMoxSdkManager::SetMaterialRenamingStrategy;
    using ZuMoxSdkManager::SetNodeRenamingStrategy;
    using ZuMoxSdkManager::SetTextureRenamingStrategy;
    using ZuMoxSdkManager::SetVideoRenamingStrategy;

    // The cast holds because NewNull() above builds nothing but ActingNull objects. Changing
    // NewNull() to build another type would make it invalid.
    ActingNull* Null() { return static_cast<ActingNull*>(CreateNull()); }

    Log m_log;
    int m_nulls = 0;
};

struct ManagerDelete
{
    void operator()(ZuMoxSdkManager* manager) const { delete manager; }
};
using ManagerPtr = std::unique_ptr<ZuMoxSdkManager, ManagerDelete>;

// Registered before the plugs are counted: registering makes plugs.
struct ManagerTestClasses
{
    // Asking for a class id registers the class. Doing it here keeps the plugs made by
    // registration from turning up in the middle of a test.
    ManagerTestClasses()
    {
        ZuMoxNullProperties::ClassId();
        ZuMoxSkeletonProperties::ClassId();
        RegistryHolder::ClassId();
        ZuGenericObjectList::ClassId();
    }
};

// The order of the bases matters: C++ constructs them from left to right, so the classes are
// registered before the SceneTest part of the fixture is built.
class ZuMoxSdkManagerTest : public ManagerTestClasses, public SceneTest
{
public:

    // Checks both the code and the text of the last error, then clears it. Without the clearing,
    // an old error would let the next check pass even if the call under test had reported nothing.
    void ExpectNotFound(ZuMoxSdkManager* manager, const char* what)
    {
        EXPECT_EQ(manager->GetLastErrorID(), ZuMoxSdkManager::eObjectNotFound) << what;
        EXPECT_STREQ(manager->GetLastErrorString(), "Object not found") << what;
        manager->GetError().Clear();
    }
};

TEST_F(ZuMoxSdkManagerTest, StartsEmptyAndAnswersNullOutsideItsLists)
{
    ManagerPtr manager(ZuMoxSdkManager::Create());
    ASSERT_NE(manager, nullptr);
    // The library stays started by the manager's own module.
    EXPECT_GE(GetSdkReferenceCount(), 1);
    EXPECT_GE(ZuSdkReference::GetCount(), 1);
    EXPECT_NE(GetWorld(), nullptr);
    // A fresh manager has no error, and -1 is how it says so. Later tests use the same value to
    // show that a call reported nothing.
    EXPECT_EQ(manager->GetLastErrorID(), -1);
    // Pairs the count and the getter of one list per row. Casting the results to const void* lets
    // getters with different return types share one std::function type.
    const struct
    {
        const char* name;
        std::function<int()> count;
        std::function<const void*(int)> get;
    } lists[] = {
        {"nodes", [&] { return manager->GetNodeCount(); }, [&](int i) { return (const void*)manager->GetNode(i); }},
        {"materials", [&] { return manager->GetMaterialCount(); },
         [&](int i) { return (const void*)manager->GetMaterial(i); }},
        {"textures", [&] { return manager->GetTextureCount(); },
         [&](int i) { return (const void*)manager->GetTexture(i); }},
        {"videos", [&] { return manager->GetVideoCount(); }, [&](int i) { return (const void*)manager->GetVideo(i); }},
        {"poses", [&] { return manager->GetPoseCount(); }, [&](int i) { return (const void*)manager->GetPose(i); }},
        {"links", [&] { return manager->GetLinkCount(); }, [&](int i) { return (const void*)manager->GetLink(i); }},
        {"attributes", [&] { return manager->GetNodeAttributeCount(); },
         [&](int i) { return (const void*)manager->GetNodeAttribute(i); }},
        {"handles", [&] { return manager->GetCustomPropertyCount(); },
         [&](int i) { return (const void*)manager->GetCustomProperty(i); }},
        {"thumbnails", [&] { return manager->GetThumbnailCount(); },
         [&](int i) { return (const void*)manager->GetThumbnail(i); }},
        {"scene infos", [&] { return manager->GetSceneInfoCount(); },
         [&](int i) { return (const void*)manager->GetSceneInfo(i); }},
    };
    for (const auto& list : lists) {
        EXPECT_EQ(list.count(), 0) << list.name;
        // On an empty list, index 0 is already past the end, so all three must give null: one
        // below the range and two above it.
        for (int index : {-1, 0, 1})
            EXPECT_EQ(list.get(index), nullptr) << list.name << " " << index;
    }
    // With one of each kind built, the neighbours of index 0 stay null.
    manager->CreateNull();
    // Now the attribute list and the thumbnail list hold one object each, so index 0 is valid
    // while -1 and 1 are just outside.
    manager->CreateThumbnail();
    EXPECT_EQ(manager->GetNodeAttribute(1), nullptr);
    EXPECT_EQ(manager->GetNodeAttribute(-1), nullptr);
    EXPECT_EQ(manager->GetThumbnail(1), nullptr);
}

TEST_F(ZuMoxSdkManagerTest, EachCreateListsItsObjectOnce)
{
    ManagerPtr manager(ZuMoxSdkManager::Create());
    TestContainer box;
    ZuMoxSdkManager* m = manager.get();
    // The first four rows all add to the node attribute list and the next two to the handle list.
    // Their order here fixes the indices used after the loop.
    const struct
    {
        const char* name;
        std::function<const void*()> create;
        std::function<int()> count;
        std::function<const void*(int)> get;
    } kinds[] = {
        {"null", [m] { return (const void*)m->CreateNull(); }, [m] { return m->GetNodeAttributeCount(); },
         [m](int i) { return (const void*)m->GetNodeAttribute(i); }},
        {"skeleton", [m] { return (const void*)m->CreateSkeleton(); }, [m] { return m->GetNodeAttributeCount(); },
         [m](int i) { return (const void*)m->GetNodeAttribute(i); }},
        {"optical reference", [m] { return (const void*)m->CreateOpticalReference(); },
         [m] { return m->GetNodeAttributeCount(); }, [m](int i) { return (const void*)m->GetNodeAttribute(i); }},
        {"camera switcher", [m] { return (const void*)m->CreateCameraSwitcher(); },
         [m] { return m->GetNodeAttributeCount(); }, [m](int i) { return (const void*)m->GetNodeAttribute(i); }},
        {"handle", [m, &box] { return (const void*)m->CreateCustomProperty(&box.m_holder->m_weight); },
         [m] { return m->GetCustomPropertyCount(); }, [m](int i) { return (const void*)m->GetCustomProperty(i); }},
        {"named handle", [m] { return (const void*)m->CreateNamedCustomProperty("Heat", "Real", "Heat"); },
         [m] { return m->GetCustomPropertyCount(); }, [m](int i) { return (const void*)m->GetCustomProperty(i); }},
        {"thumbnail", [m] { return (const void*)m->CreateThumbnail(); }, [m] { return m->GetThumbnailCount(); },
         [m](int i) { return (const void*)m->GetThumbnail(i); }},
        {"scene info", [m] { return (const void*)m->CreateSceneInfo(); }, [m] { return m->GetSceneInfoCount(); },
         [m](int i) { return (const void*)m->GetSceneInfo(i); }},
    };
    for (const auto& kind : kinds) {
        // The old count is also the index at which the new object must appear. The skeleton, for
        // example, is made when the null is already listed: before is 1, the count becomes 2 and
        // index 1 must give the skeleton.
        int before = kind.count();
        const void* object = kind.create();
        ASSERT_NE(object, nullptr) << kind.name;
        EXPECT_EQ(kind.count(), before + 1) << kind.name;
        EXPECT_EQ(kind.get(before), object) << kind.name;
    }
    // Each knows its manager; the kinds answer their own type.
    const int types[] = {ZuMoxNodeAttribute::eNull, ZuMoxNodeAttribute::eSkeleton,
                         ZuMoxNodeAttribute::eOpticalReference, ZuMoxNodeAttribute::eCameraSwitcher};
    // The four attribute rows ran first and in this order, so index i of the attribute list
    // matches types[i]. None was connected to a node, so GetNode() is null.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m->GetNodeAttribute(i)->GetAttributeType(), types[i]);
        EXPECT_EQ(m->GetNodeAttribute(i)->GetManager(), m);
        EXPECT_EQ(m->GetNodeAttribute(i)->GetNode(), nullptr);
    }
    // Index 0 is the handle made for the existing property m_weight, and index 1 is the one made
    // by name with the type "Real".
    EXPECT_EQ(m->GetCustomProperty(0)->GetManager(), m);
    EXPECT_EQ(m->GetCustomProperty(0)->GetProperty(), &box.m_holder->m_weight);
    EXPECT_EQ(m->GetCustomProperty(1)->GetType(), eCustomReal);
}

TEST_F(ZuMoxSdkManagerTest, HandlesNeedTheirRequiredArguments)
{
    ManagerPtr manager(ZuMoxSdkManager::Create());
    EXPECT_EQ(manager->CreateCustomProperty(nullptr), nullptr);
    EXPECT_EQ(manager->CreateNamedCustomProperty(nullptr, "Real", "Label"), nullptr);
    EXPECT_EQ(manager->CreateNamedCustomProperty("Name", "Real", nullptr), nullptr);
    // A refused call must not leave a half-made handle in the list.
    EXPECT_EQ(manager->GetCustomPropertyCount(), 0);
    // Unlike the name and the label, the type name may be null: the handle is still made and
    // listed, with an unidentified type.
    ZuMoxCustomProperty* untyped = manager->CreateNamedCustomProperty("Name", nullptr, "");
    ASSERT_NE(untyped, nullptr);
    EXPECT_EQ(untyped->GetType(), eCustomUnidentified);
    EXPECT_EQ(manager->GetCustomPropertyCount(), 1);
    // A kind outside 1 to 6 is no constraint, and no failure either.
    EXPECT_EQ(manager->CreateConstraint("Aim1", 7), nullptr);
    // No error was cleared in this test, so -1 also shows that the three refused handle calls
    // above reported nothing.
    EXPECT_EQ(manager->GetLastErrorID(), -1);
}

// A list that cannot grow leaves the new object to nobody: it is deleted.
TEST_F(ZuMoxSdkManagerTest, ACreateWithoutMemoryToListDeletesTheObject)
{
    ManagerPtr manager(ZuMoxSdkManager::Create());
    // Fills the list up to a point where the next thumbnail needs more room, so that the
    // seventeenth create meets the failing allocation.
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(manager->CreateThumbnail(), nullptr);
    // Returns true whatever the size, so allocations asked of the heap fail while it is set. The
    // scene info list is still empty and fails on its very first entry, while the thumbnail list
    // fails on growing.
    ZuHeapSetFailureHook([](size_t) { return true; });
    ZuMoxThumbnail* refused = manager->CreateThumbnail();
    ZuMoxSceneInfo* first = manager->CreateSceneInfo();
    // Taken off before the checks, so that the last create can succeed and show that the list
    // still works after a failed growth.
    ZuHeapSetFailureHook(nullptr);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(manager->GetThumbnailCount(), 16);
    EXPECT_EQ(manager->GetSceneInfoCount(), 0);
    EXPECT_NE(manager->CreateThumbnail(), nullptr);
}

TEST_F(ZuMoxSdkManagerTest, DestroyingWhatIsNotListedFailsAndLeavesItAlone)
{
    ManagerPtr manager(ZuMoxSdkManager::Create());
    ManagerPtr other(ZuMoxSdkManager::Create());
    ZuMoxSdkManager* m = manager.get();
    // Built with the manager but not through a Create call, so it is not in the manager's list. It
    // lives on the stack, and deleting it by mistake would corrupt memory.
    ZuMoxNull loose(m);
    // These have the right types and are alive, but belong to the other manager. The manager must
    // go by its own lists, not by the type of the pointer.
    ZuMoxThumbnail* foreign = other->CreateThumbnail();
    ZuMoxSceneInfo* foreignInfo = other->CreateSceneInfo();
    ZuMoxCustomProperty* foreignHandle = other->CreateNamedCustomProperty("Heat", "Real", "");
    ZuMoxSkeleton* foreignSkeleton = other->CreateSkeleton();
    const struct
    {
        const char* name;
        std::function<bool()> destroy;
    } refused[] = {
        {"loose null", [&] { return m->DestroyNodeAttribute(&loose); }},
        {"foreign skeleton", [&] { return m->DestroyNodeAttribute(foreignSkeleton); }},
        {"foreign thumbnail", [&] { return m->DestroyThumbnail(foreign); }},
        {"foreign scene info", [&] { return m->DestroySceneInfo(foreignInfo); }},
        {"foreign handle", [&] { return m->DestroyCustomProperty(foreignHandle); }},
        {"null scene", [&] { return m->DestroySceneContainer(nullptr, true); }},
        {"null node", [&] { return m->DestroyNode(nullptr, true); }},
        {"null attribute", [&] { return m->DestroyNodeAttribute(nullptr); }},
        {"null link", [&] { return m->DestroyLink(nullptr); }},
        {"null material", [&] { return m->DestroyMaterial(nullptr); }},
        {"null shape", [&] { return m->DestroyShape(nullptr); }},
        {"null texture", [&] { return m->DestroyTexture(nullptr); }},
        {"null video", [&] { return m->DestroyVideo(nullptr); }},
        {"null pose", [&] { return m->DestroyPose(nullptr); }},
        {"null handle", [&] { return m->DestroyCustomProperty(nullptr); }},
        {"null generic node", [&] { return m->DestroyGenericNode(nullptr); }},
        {"null registered", [&] { return m->DestroyRegisteredObject(nullptr); }},
        {"null registered, reader form", [&] { return m->DestroyRegisteredObjectIfAny(nullptr); }},
        {"null thumbnail", [&] { return m->DestroyThumbnail(nullptr); }},
        {"null scene info", [&] { return m->DestroySceneInfo(nullptr); }},
        {"null converter", [&] { return m->DestroyGeometryConverter(nullptr); }},
        {"null image handlers", [&] { return m->DestroyImageHandlerRegistry(nullptr); }},
        {"null exporter", [&] { return m->DestroyExporter(nullptr); }},
        {"null importer", [&] { return m->DestroyImporter(nullptr); }},
    };
    // Each refusal must report its own error. ExpectNotFound clears it after each row, so one row
    // cannot pass on the error of the row before.
    for (const auto& c : refused) {
        EXPECT_FALSE(c.destroy()) << c.name;
        ExpectNotFound(m, c.name);
    }
    // Still usable, so the refused call did not delete it. The counts below show the same for the
    // other manager's objects.
    loose.SetSize(3);
    EXPECT_EQ(loose.GetSize(), 3);
    EXPECT_EQ(other->GetThumbnailCount(), 1);
    EXPECT_EQ(other->GetSceneInfoCount(), 1);
    EXPECT_EQ(other->GetCustomPropertyCount(), 1);
    EXPECT_EQ(other->GetNodeAttribute(0), foreignSkeleton);
    // The refusals also left the ownership alone: the manager that lists the thumbnail can still
    // destroy it.
    EXPECT_TRUE(other->DestroyThumbnail(foreign));

    // Destroyed once, the object is gone: the second call does not touch it.
    ZuMoxThumbnail* thumbnail = m->CreateThumbnail();
    ZuMoxSceneInfo* info = m->CreateSceneInfo();
    ZuMoxCustomProperty* handle = m->CreateNamedCustomProperty("Heat", "Real", "");
    ZuMoxNull* null = m->CreateNull();
    EXPECT_TRUE(m->DestroyThumbnail(thumbnail));
    EXPECT_TRUE(m->DestroySceneInfo(info));
    EXPECT_TRUE(m->DestroyCustomProperty(handle));
    EXPECT_TRUE(m->DestroyNodeAttribute(null));
    // Must be checked before the repeated calls below, which set an error each.
    EXPECT_EQ(m->GetLastErrorID(), -1);
    // The pointers no longer lead to objects and may only be compared with list entries. Nothing
    // is created between the first and second round of calls, so no new listed object can have
    // taken over one of the old addresses.
    EXPECT_FALSE(m->DestroyThumbnail(thumbnail));
    ExpectNotFound(m, "thumbnail again");
    EXPECT_FALSE(m->DestroySceneInfo(info));
    ExpectNotFound(m, "scene info again");
    EXPECT_FALSE(m->DestroyCustomProperty(handle));
    ExpectNotFound(m, "handle again");
    EXPECT_FALSE(m->DestroyNodeAttribute(null));
    ExpectNotFound(m, "null again");
}

TEST_F(ZuMoxSdkManagerTest, FindsCompareCurrentNames)
{
    ManagerPtr manager(ZuMoxSdkManager::Create());
    TestContainer box;
    ZuMoxCustomProperty* weight = manager->CreateCustomProperty(&box.m_holder->m_weight);
    // Two handles share the name and differ in type, and a third differs only in case. Together
    // they show that the search minds case and gives the earliest match.
    ZuMoxCustomProperty* first = manager->CreateNamedCustomProperty("Heat", "Real", "");
    ZuMoxCustomProperty* second = manager->CreateNamedCustomProperty("Heat", "Integer", "");
    manager->CreateNamedCustomProperty("heat", "Real", "");
    EXPECT_EQ(manager->FindCustomProperty("Weight"), weight);
    EXPECT_EQ(manager->FindCustomProperty("Heat"), first);
    EXPECT_TRUE(manager->DestroyCustomProperty(first));
    // With the first match destroyed, the same name now gives the next one in the list.
    EXPECT_EQ(manager->FindCustomProperty("Heat"), second);
    // Starts from no error, so that the -1 further down speaks only for the searches in between.
    manager->GetError().Clear();
    // Wrong case, a prefix, an empty name and a trailing space: only an exact match counts.
    for (const char* missing : {"HEAT", "Hea", "", "Heat "})
        EXPECT_EQ(manager->FindCustomProperty(missing), nullptr) << missing;
    EXPECT_EQ(manager->FindCustomProperty(nullptr), nullptr);
    // A handle that is not found is a plain null with no error. The searches in the table below
    // differ: they give null and also report "Object not found".
    EXPECT_EQ(manager->GetLastErrorID(), -1);

    // The other finds report what they did not find.
    const struct
    {
        const char* name;
        std::function<const void*()> find;
    } finds[] = {
        {"node", [&] { return (const void*)manager->FindNode("Cube", 0); }},
        {"second node", [&] { return (const void*)manager->FindNode("Cube", 1); }},
        {"material", [&] { return (const void*)manager->FindMaterial("Red", 0); }},
        {"texture", [&] { return (const void*)manager->FindTexture("Wood", 0); }},
        {"video", [&] { return (const void*)manager->FindVideo("Clip", 0); }},
        {"pose", [&] { return (const void*)manager->FindPose("Pose::Bind"); }},
        {"generic node", [&] { return (const void*)manager->FindGenericNode("Foo::Bar"); }},
    };
    for (const auto& f : finds) {
        EXPECT_EQ(f.find(), nullptr) << f.name;
        ExpectNotFound(manager.get(), f.name);
    }
}

TEST_F(ZuMoxSdkManagerTest, DestroyAllObjectsEmptiesTheManagerAndKeepsItsStrategies)
{
    // Declared before the manager and kept until the end of the test, because the strategies still
    // write to it while the manager is being deleted.
    Log strategies;
    // Held by a plain pointer, since the test deletes it by hand and then looks at what the
    // deletion logged.
    auto* manager = new TestManager();
    manager->SetNodeRenamingStrategy(new RecordingStrategy(&strategies, "node"));
    manager->SetMaterialRenamingStrategy(new RecordingStrategy(&strategies, "material"));
    manager->SetTextureRenamingStrategy(new RecordingStrategy(&strategies, "texture"));
    manager->SetVideoRenamingStrategy(new RecordingStrategy(&strategies, "old video"));
    // Installing over a strategy deletes the one it replaces.
    manager->SetVideoRenamingStrategy(new RecordingStrategy(&strategies, "video"));
    EXPECT_EQ(strategies, Log({"delete old video"}));
    // Kept only to compare addresses later: the same pointer after the teardown means that the
    // strategy was cleared, not replaced.
    ZuRenamingStrategy* node = manager->GetNodeRenamingStrategy();

    TestContainer box;
    manager->CreateNull();
    manager->CreateSkeleton();
    // Connecting the switcher gives the box's take a "Camera Index" channel, which is looked up
    // again after the teardown.
    manager->CreateCameraSwitcher()->ConnectToNode(&box);
    manager->CreateCustomProperty(&box.m_holder->m_weight);
    manager->CreateThumbnail();
    manager->CreateSceneInfo();
    // Drops the "delete old video" line, so that the next comparison sees only what
    // DestroyAllObjects() logs.
    strategies.clear();
    manager->DestroyAllObjects();
    EXPECT_EQ(strategies, Log({"clear node", "clear material", "clear texture", "clear video"}));
    EXPECT_EQ(manager->GetNodeAttributeCount(), 0);
    EXPECT_EQ(manager->GetCustomPropertyCount(), 0);
    EXPECT_EQ(manager->GetThumbnailCount(), 0);
    EXPECT_EQ(manager->GetSceneInfoCount(), 0);
    EXPECT_EQ(manager->GetNodeRenamingStrategy(), node);
    // The node the switcher was on keeps its channel: only the two forgot
    // each other.
    EXPECT_NE(CurveAt(box.GetDefaultTakeNode(), "Camera Index"), nullptr);

    // An emptied manager is still in working order: it makes and lists objects again, and these
    // are there for the destructor to take down.
    ASSERT_NE(manager->CreateNull(), nullptr);
    ASSERT_NE(manager->CreateThumbnail(), nullptr);
    EXPECT_EQ(manager->GetNodeAttributeCount(), 1);
    strategies.clear();
    // Both the derived and the base destructor tear down, then the
    // strategies go.
    delete manager;
    const Log clears = {"clear node", "clear material", "clear texture", "clear video"};
    // Two rounds of four clears, one for each destructor, and then four deletions: twelve lines in
    // all. The second round comes although the first has already emptied the lists.
    Log expected = clears;
    expected.insert(expected.end(), clears.begin(), clears.end());
    expected.insert(expected.end(), {"delete node", "delete material", "delete texture", "delete video"});
    EXPECT_EQ(strategies, expected);
}

#if defined(__SANITIZE_ADDRESS__)
// The objects of the kinds without a virtual destructor are seen going by
// the heap: each freed pointer that is watched is logged in order.
constexpr int kWatched = 32;
// Plain arrays of fixed size, so that the hook does not allocate while it is called from a free.
// s_freed holds positions in s_watched rather than addresses, which lets the test compare against
// fixed numbers.
const void* s_watched[kWatched];
// Doubles as the switch: at zero the loop in WatchFree has nothing to compare and frees go
// unnoticed.
int s_watchedCount = 0;
int s_freed[kWatched];
int s_freedCount = 0;

// Called for frees anywhere in the process once it is installed. It only compares the address and
// does not read the memory. A match needs the object to begin exactly where its heap block begins.
void WatchFree(const volatile void* pointer)
{
    for (int i = 0; i < s_watchedCount; ++i)
        if (s_watched[i] == pointer && s_freedCount < kWatched)
            s_freed[s_freedCount++] = i;
}

// Does nothing; it is there because the hooks are installed as a pair.
void WatchMalloc(const volatile void*, size_t) {}
#endif

TEST_F(ZuMoxSdkManagerTest, TeardownDeletesTheKindsInItsFixedOrder)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap is watched through the address sanitizer";
#else
    // Static, so the hooks go in once per process even when the test is repeated. They stay
    // installed afterwards, which is why watching is switched on and off through s_watchedCount.
    static bool hooked = __sanitizer_install_malloc_and_free_hooks(WatchMalloc, WatchFree) != 0;
    ASSERT_TRUE(hooked);
    ManagerPtr manager(ZuMoxSdkManager::Create());
    TestContainer box;
    // Created across the kinds, so that creation order alone would differ.
    const void* objects[] = {
        manager->CreateSceneInfo(),
        manager->CreateThumbnail(),
        manager->CreateNamedCustomProperty("Heat", "Real", ""),
        manager->CreateNull(),
        manager->CreateSceneInfo(),
        manager->CreateCustomProperty(&box.m_holder->m_weight),
        manager->CreateSkeleton(),
        manager->CreateThumbnail(),
        manager->CreateCameraSwitcher(),
        manager->CreateOpticalReference(),
    };
    s_watchedCount = 0;
    s_freedCount = 0;
    // A braced list is evaluated from left to right, so an object's position here is also its
    // place in the order of creation. Position 0 is the first scene info, position 3 the null.
    for (const void* object : objects)
        s_watched[s_watchedCount++] = object;
    manager->DestroyAllObjects();
    // Stops the watching at once. The frees that follow, from the vectors below or from the box,
    // could involve a reused address and add false entries.
    s_watchedCount = 0;
    // Attributes, handles, thumbnails, scene infos; creation order within each.
    const std::vector<int> expected = {3, 6, 8, 9, 2, 5, 1, 7, 0, 4};
    // Positions 3, 6, 8 and 9 are the null, skeleton, switcher and optical reference; 2 and 5 the
    // handles; 1 and 7 the thumbnails; 0 and 4 the scene infos. The count of freed entries is
    // compared too, so an object freed twice or not at all would show.
    EXPECT_EQ(std::vector<int>(s_freed, s_freed + s_freedCount), expected);
#endif
}

// Destructors that destroy through the manager while it tears down find
// the lists as they are: each object goes exactly once.
TEST_F(ZuMoxSdkManagerTest, DestroyingFromDestructorsDuringTeardownWorksOnTheLiveLists)
{
    TestManager manager;
    // The four are named "null 0" to "null 3" in this order, which is how they appear in the log
    // below.
    ActingNull* a = manager.Null();
    ActingNull* b = manager.Null();
    ActingNull* c = manager.Null();
    ActingNull* d = manager.Null();
    ZuMoxThumbnail* thumbnail = manager.CreateThumbnail();
    ZuMoxSceneInfo* info = manager.CreateSceneInfo();
    Log results;
    // Stores the label and the outcome as text, "thumbnail 1" for success and "thumbnail 0" for
    // refusal, so that one comparison covers both the order and the results.
    auto note = [&results](const char* what, bool result) { results.push_back(what + std::string(result ? " 1" : " 0")); };
    // Runs while the second null is going. The first is already gone, so destroying it is refused;
    // the fourth is still listed and goes right here, ahead of the third. The thumbnail goes too,
    // although its kind is not due yet.
    b->m_action = [&] {
        note("earlier null", manager.DestroyNodeAttribute(a));
        note("later null", manager.DestroyNodeAttribute(d));
        note("thumbnail", manager.DestroyThumbnail(thumbnail));
        // What is made while the manager tears down goes with the rest.
        ZuMoxSceneInfo* late = manager.CreateSceneInfo();
        note("new scene info", late != nullptr);
        ActingNull* e = manager.Null();
        note("new null", e != nullptr);
    };
    // Runs while the third null is going and asks again for the thumbnail that the second null's
    // action destroyed, then for a scene info that is still listed.
    c->m_action = [&] {
        note("thumbnail again", manager.DestroyThumbnail(thumbnail));
        note("scene info", manager.DestroySceneInfo(info));
        note("later null again", manager.DestroyNodeAttribute(d));
    };
    manager.DestroyAllObjects();
    // "null 3" stands before "null 2" because it was destroyed from within null 1's destructor.
    // "null 4" was made there as well, joined the end of the list and went last.
    EXPECT_EQ(manager.m_log, Log({"null 0", "null 1", "null 3", "null 2", "null 4"}));
    EXPECT_EQ(results, Log({"earlier null 0", "later null 1", "thumbnail 1", "new scene info 1", "new null 1",
                            "thumbnail again 0", "scene info 1", "later null again 0"}));
    EXPECT_EQ(manager.GetNodeAttributeCount(), 0);
    EXPECT_EQ(manager.GetThumbnailCount(), 0);
    EXPECT_EQ(manager.GetSceneInfoCount(), 0);
    // The refusals came from destructors inside the teardown, and the error they set is still
    // there when it ends.
    ExpectNotFound(&manager, "last refusal");
}

// What was listed at the mark stays, of every kind; what came since goes,
// the newest first, with what its destructors make, as often as asked.
TEST_F(ZuMoxSdkManagerTest, DestroyingSinceTheMarkLeavesWhatWasListedThen)
{
    TestManager manager;
    TestContainer box;
    ActingNull* kept = manager.Null();
    ZuMoxThumbnail* thumbnail = manager.CreateThumbnail();
    ZuMoxCustomProperty* handle = manager.CreateCustomProperty(&box.m_holder->m_weight);
    // At this point one null, one thumbnail and one handle are listed, and no scene info. This is
    // the state that both rounds must come back to.
    ASSERT_TRUE(manager.MarkObjects());

    // The second round starts without a new mark, which shows that using the mark does not use it
    // up.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        manager.m_log.clear();
        manager.Null();
        ActingNull* last = manager.Null();
        // Adds a scene info while the newer objects are already being destroyed. It came after the
        // mark, so it has to go as well, and the scene info count must still end at 0.
        last->m_action = [&manager] { manager.CreateSceneInfo(); };
        manager.CreateThumbnail();
        manager.CreateSceneInfo();
        manager.CreateNamedCustomProperty("Heat", "Real", "");
        // Fails on purpose to leave an error behind. After DestroyObjectsSinceMark() the last
        // error must be -1 again.
        EXPECT_FALSE(manager.DestroyThumbnail(nullptr));
        manager.DestroyObjectsSinceMark();
        // The kept null took number 0 and each round uses two more: 1 and 2 in the first round, 3
        // and 4 in the second. The log lists the higher number first, since the newest goes first.
        const std::string first = "null " + std::to_string(1 + 2 * round);
        const std::string second = "null " + std::to_string(2 + 2 * round);
        EXPECT_EQ(manager.m_log, Log({second, first}));
        EXPECT_EQ(manager.GetNodeAttributeCount(), 1);
        EXPECT_EQ(manager.GetNodeAttribute(0), kept);
        EXPECT_EQ(manager.GetThumbnailCount(), 1);
        EXPECT_EQ(manager.GetThumbnail(0), thumbnail);
        EXPECT_EQ(manager.GetCustomPropertyCount(), 1);
        EXPECT_EQ(manager.GetCustomProperty(0), handle);
        EXPECT_EQ(manager.GetSceneInfoCount(), 0);
        EXPECT_EQ(manager.GetLastErrorID(), -1);
    }
    // A new mark takes in what is listed by then.
    ActingNull* later = manager.Null();
    // Moves the mark past the later null. Nothing was made after it, so the call below removes
    // nothing and both nulls stay.
    ASSERT_TRUE(manager.MarkObjects());
    manager.DestroyObjectsSinceMark();
    EXPECT_EQ(manager.GetNodeAttributeCount(), 2);
    EXPECT_EQ(manager.GetNodeAttribute(1), later);
}

TEST_F(ZuMoxSdkManagerTest, TheRegistryOwnsWhatItHoldsUntilDestroyed)
{
    // Declared first so that it outlives the manager and the objects, including the one on the
    // stack, which still counts its own deletion at the end of the test.
    int deleted = 0;
    auto manager = std::make_unique<TestManager>();
    auto* object = new RegistryObject(&deleted, true);
    ASSERT_TRUE(manager->RegisterObject(object));
    ZuGenericObjectList* registry = manager->GetObjectRegistry();
    ASSERT_NE(registry, nullptr);
    // The registry is connected to the object's holder, not to the object itself. That is why an
    // object without a holder cannot be registered.
    EXPECT_TRUE(registry->IsConnectedSrc(object->m_holder));
    EXPECT_EQ(registry->GetSrcCount(), 1);
    EXPECT_TRUE(manager->DestroyRegisteredObject(object));
    EXPECT_EQ(deleted, 1);
    // The holder went with its object, and its connection to the registry went too.
    EXPECT_EQ(registry->GetSrcCount(), 0);
    EXPECT_FALSE(manager->DestroyRegisteredObject(object));
    ExpectNotFound(manager.get(), "destroyed again");
    EXPECT_EQ(deleted, 1);

    // What the registry cannot hold has no owner, so it goes at once.
    EXPECT_FALSE(manager->RegisterObject(new RegistryObject(&deleted, true, true)));
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(manager->RegisterObject(new RegistryObject(&deleted, false)));
    EXPECT_EQ(deleted, 3);
    EXPECT_FALSE(manager->RegisterObject(nullptr));
    EXPECT_EQ(registry->GetSrcCount(), 0);

    // An object whose holder is of no kind the teardown owns stays
    // registered and alive.
    auto* kept = new RegistryObject(&deleted, true);
    ASSERT_TRUE(manager->RegisterObject(kept));
    // On the stack and not registered: the refused call must leave it alone, as deleting it would
    // be invalid.
    RegistryObject unregistered(&deleted, true);
    EXPECT_FALSE(manager->DestroyRegisteredObjectIfAny(&unregistered));
    ExpectNotFound(manager.get(), "never registered");
    manager->DestroyAllObjects();
    // Still 3: DestroyAllObjects() passed over the registered object, which is then destroyed by
    // an explicit call and brings the count to 4.
    EXPECT_EQ(deleted, 3);
    EXPECT_TRUE(registry->IsConnectedSrc(kept->m_holder));
    EXPECT_TRUE(manager->DestroyRegisteredObjectIfAny(kept));
    EXPECT_EQ(deleted, 4);

    // Left registered when the manager goes, it is let go, not deleted.
    auto* survivor = new RegistryObject(&deleted, true);
    ASSERT_TRUE(manager->RegisterObject(survivor));
    // Destroys the manager now, while the survivor is still registered. The registry pointer must
    // not be used after this.
    manager.reset();
    EXPECT_EQ(deleted, 4);
    // No destination is left on the holder, so it does not stay tied to a registry that is gone.
    // From here on the test owns the object and deletes it itself.
    EXPECT_EQ(survivor->m_holder->GetDstCount(), 0);
    delete survivor;
}

// The attribute leaves its node's takes before it is deleted: nothing of
// it stays behind in the node.
TEST_F(ZuMoxSdkManagerTest, DestroyingAnAttachedAttributeDetachesItFirst)
{
    ManagerPtr manager(ZuMoxSdkManager::Create());
    TestContainer box;
    // Two takes on top of the default one at index 0, so the loops below go over indices 0 to 2.
    box.CreateTakeNode("Take 1");
    box.CreateTakeNode("Take 2");
    ZuMoxCameraSwitcher* switcher = manager->CreateCameraSwitcher();
    switcher->ConnectToNode(&box);
    // Makes sure the channel is present in all three takes first; otherwise finding none after the
    // destruction would prove nothing.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(CurveAt(box.GetTakeNode(i), "Camera Index"), nullptr) << i;
    EXPECT_TRUE(manager->DestroyNodeAttribute(switcher));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CurveAt(box.GetTakeNode(i), "Camera Index"), nullptr) << i;
    // Takes made afterwards copy take 0, which no longer has it.
    box.CreateTakeNode("Take 3");
    // The new take is at index 3. A channel left over in take 0 would have been copied into it.
    EXPECT_EQ(CurveAt(box.GetTakeNode(3), "Camera Index"), nullptr);
}

} // namespace
