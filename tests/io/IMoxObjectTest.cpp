/*
 * Exercises a scene file object: its registry of names and handles, its interfaces and flags, the
 * retrieving and storing of objects, and the extraction of embedded files. The tests without a
 * scene work on the empty file that their fixture creates. The retrieve tests first write a small
 * scene with a callback, open the resulting bytes and then walk the fields in order, so a step
 * often depends on where the step before left the reading position. Objects made or retrieved go
 * into the fixture's list, which destroys them at the end and compares the count of live objects
 * with the one at the start.
 */
#include "io/IMoxObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SceneFileFixture.h"
#include "objects/ZuProperty.h"
#include "objects/ZuTemporaryFileManager.h"

using namespace moxtest;
using namespace moxsdk_2005_08_beta1;
namespace fs = std::filesystem;

namespace {

// An object of the model that is no ZuObject.
class BareObject : public IZuObject
{
public:
    // Null for ids other than its own is what marks it as no ZuObject: it can be registered under
    // a name, but gives no own name and leaves a handle empty. Destroy does nothing because the
    // tests keep these objects on the stack.
    void* QueryInterface(int id, int) override { return id == ZuInterfaceSelf ? this : nullptr; }
    void Destroy(int) override {}
};

// The caller owns the result. Make lists it for destruction; the holder test hands it to a file
// that destroys it.
ZuObject* Named(const char* name)
{
    ZuObject* object = new ZuObject;
    object->SetName(name);
    return object;
}

// Classes register on first use, with filters that stay: before counting.
int LiveCountAfterRegistration()
{
    ZuObject::ClassId();
    ZuProperty::ClassId();
    return ZuPlug::GetLiveCount();
}

// Owns the objects of a test. An object that something else destroys must not be put into made, or
// the destructor would destroy it a second time.
class SceneFileTest : public ::testing::Test
{
protected:
    SceneFileTest() : file(IMoxObject::Create()) {}
    ~SceneFileTest() override
    {
        // The file goes first, while the objects that its names and handles refer to still exist.
        // The objects follow, latest first, and the count comes last, so a retrieved object that a
        // test failed to list in made shows up here as a difference.
        file.reset();
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            HdlZuObject(*it).DestroyObject();
        ZuNamedEntryRegistry::Clear();
        EXPECT_EQ(ZuPlug::GetLiveCount(), liveAtStart);
    }
    ZuObject* Make(const char* name)
    {
        // The vector holds plain pointers, so a returned pointer stays good when later calls make
        // the vector grow.
        made.push_back(Named(name));
        return made.back();
    }

    // Declared before file, hence initialized before it: the baseline doesn't include the file or
    // anything it creates.
    int liveAtStart = LiveCountAfterRegistration();
    SceneFile file;
    std::vector<ZuObject*> made;
};

// In this table a tail of five characters with an ampersand at both ends counts as an instance
// suffix. "Model::A&001&" is entered as "Model::A" and is then found with another suffix such as
// "&002&". The tails of "a&bc&" and "::&x&" are shorter, so those names stay whole, and so does
// the incomplete "Model::A&0" in a lookup.
TEST_F(SceneFileTest, RegisteredNamesAndTheirInstanceSuffixes)
{
    struct Case
    {
        const char* name;
        const char* own;  // the object's own name, null for an object that is no ZuObject
        // False in the two rows whose name loses a suffix, although the object is entered there
        // too, as entries and found show.
        bool result;
        // Two where the object's own name is entered as well. In these rows that takes a "::" in
        // the registered name and an own name no longer than it: "Model::A" adds "A", but "Plain"
        // doesn't add "Own", and "M::B" doesn't add "MuchLongerName".
        int entries;
        std::vector<const char*> found;
        // Also holds spellings that differ in case only, since lookup tells "Plain" from "plain".
        std::vector<const char*> absent;
    } cases[] = {
        {"Plain", "Own", true, 1, {"Plain"}, {"Own", "plain"}},
        {"Model::A", "A", true, 2, {"Model::A", "A"}, {"model::A"}},
        {"Model::A", nullptr, true, 1, {"Model::A"}, {"A"}},
        {"Model::A&001&", "A", false, 2, {"Model::A", "Model::A&002&", "A"}, {"Model::A&0"}},
        {"a&bc&", "Own", true, 1, {"a&bc&"}, {"a", "Own"}},
        {"::&x&", "Own", true, 2, {"::&x&", "Own"}, {"::"}},
        {"x::&abc&", nullptr, false, 1, {"x::", "x::&zzz&"}, {"x::&abc"}},
        {"M::B", "MuchLongerName", true, 1, {"M::B"}, {"MuchLongerName"}},
    };
    // Declared outside the loop so that it outlives the files it is registered in.
    BareObject bare;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each row, so that entries counts the names of that row alone.
        SceneFile names(IMoxObject::Create());
        IZuObject* object = c.own ? static_cast<IZuObject*>(Make(c.own)) : &bare;
        EXPECT_EQ(names->RegisterObject(c.name, object), c.result);
        EXPECT_EQ(names->GetRegisteredNameCount(), c.entries);
        for (const char* key : c.found)
            EXPECT_EQ(names->FindObject(key), object) << key;
        for (const char* key : c.absent)
            EXPECT_EQ(names->FindObject(key), nullptr) << key;
    }
}

TEST_F(SceneFileTest, OwnNameIsAddedOnceAndForgettingRemovesEveryEntry)
{
    ZuObject* a = Make("A");
    ZuObject* b = Make("B");
    EXPECT_TRUE(file->RegisterObject("Model::A", a));
    EXPECT_TRUE(file->RegisterObject("Other::A", a));
    EXPECT_TRUE(file->RegisterObject("Model::B", b));
    // Model::A, A, Other::A, Model::B and B. The second registration of a finds "A" already there
    // and adds just "Other::A".
    EXPECT_EQ(file->GetRegisteredNameCount(), 5);
    EXPECT_FALSE(file->RegisterObject(nullptr, a));
    EXPECT_FALSE(file->RegisterObject("Model::C", nullptr));

    // Retrieved objects are listed only in the old layout, so without this the two calls below
    // would leave the list empty.
    file->SetOldLayout(true);
    file->AddRetrievedObject(a);
    file->AddRetrievedObject(a);
    file->ForgetObject(a);
    // Three of the five entries belonged to a; Model::B and B remain.
    EXPECT_EQ(file->GetRegisteredNameCount(), 2);
    EXPECT_EQ(file->FindObject("Model::A"), nullptr);
    EXPECT_EQ(file->FindObject("A"), nullptr);
    EXPECT_EQ(file->FindObject("Model::B"), b);
    EXPECT_EQ(file->GetRetrievedObjectCount(), 1) << "only the first listing goes";

    // The suffix is cut here as it is when registering, so this removes "Model::B". Unlike
    // forgetting an object, it leaves the entry under the own name in place.
    file->UnregisterObject("Model::B&001&");
    EXPECT_EQ(file->FindObject("Model::B"), nullptr);
    EXPECT_EQ(file->FindObject("B"), b);
}

// While another map is exchanged in, both lookup and registration go to it, and the names of the
// file's own map are out of reach but not lost.
TEST_F(SceneFileTest, AnExchangedNameMapStandsInForTheNames)
{
    ZuObject* a = Make("A");
    ZuObject* b = Make("B");
    ASSERT_TRUE(file->RegisterObject("Model::A", a));
    ZuNameMap nested(20);
    nested.SetExact(true);
    // Null is refused and leaves the current map in use, which is why the next exchange still
    // hands back the file's own map.
    EXPECT_EQ(file->ExchangeNameMap(nullptr), nullptr);
    ZuNameMap* own = file->ExchangeNameMap(&nested);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(file->FindObject("Model::A"), nullptr);
    EXPECT_TRUE(file->RegisterObject("Model::B", b));
    EXPECT_EQ(nested.Find("Model::B"), b);
    // Putting the own map back is needed beyond the check: nested dies with this test body, while
    // file lives until the fixture's destructor.
    EXPECT_EQ(file->ExchangeNameMap(own), &nested);
    EXPECT_EQ(file->FindObject("Model::A"), a);
    EXPECT_EQ(file->FindObject("Model::B"), nullptr);
    // Model::A and A, as before the exchange; what was registered meanwhile stayed in nested.
    EXPECT_EQ(file->GetRegisteredNameCount(), 2);
}

// Runs the same registrations on two files, then forgets a set of objects in one call on the first
// and one by one on the second. Both must answer alike afterwards.
TEST_F(SceneFileTest, ForgettingManyMatchesForgettingEach)
{
    std::vector<ZuObject*> objects;
    for (int i = 0; i < 40; ++i)
        objects.push_back(Make(("N" + std::to_string(i)).c_str()));
    SceneFile each(IMoxObject::Create());
    for (IMoxObject* target : {file.get(), each.get()})
        for (int i = 0; i < 200; ++i) {
            // The name repeats after 51 steps (3 times 17) while the object changes, so names are
            // shared. "Kind0::0" is registered at steps 0, 51, 102 and 153 with objects 0, 37, 34
            // and 31.
            std::string name = "Kind" + std::to_string(i % 3) + "::" + std::to_string(i % 17);
            target->RegisterObject(name.c_str(), objects[(i * 7) % objects.size()]);
        }
    int before = file->GetRegisteredNameCount();
    std::vector<IZuObject*> gone;
    // Takes objects 0, 3, 6 and so on up to 39, 14 of the 40. For "Kind0::0" that removes object 0
    // and leaves the other three, so the lookup below depends on which remaining entry answers.
    for (size_t i = 0; i < objects.size(); i += 3)
        gone.push_back(objects[i]);
    file->ForgetObjects(gone.data(), int(gone.size()));
    for (IZuObject* object : gone)
        each->ForgetObject(object);
    ASSERT_EQ(file->GetRegisteredNameCount(), each->GetRegisteredNameCount());
    // Without this, two files that had both forgotten nothing would pass the comparison.
    ASSERT_LT(file->GetRegisteredNameCount(), before);
    for (int i = 0; i < 200; ++i) {
        std::string name = "Kind" + std::to_string(i % 3) + "::" + std::to_string(i % 17);
        EXPECT_EQ(file->FindObject(name.c_str()), each->FindObject(name.c_str())) << name;
    }
    // Compares the own names too, including those of the forgotten objects.
    for (ZuObject* object : objects)
        EXPECT_EQ(file->FindObject(object->GetFullName()), each->FindObject(object->GetFullName()));
}

TEST_F(SceneFileTest, HandlesAreAddedOnce)
{
    ZuObject* a = Make("A");
    BareObject bare;
    HdlZuObject* handle = file->RegisterHandle("Model::A", a);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Get(), a);
    // The name decides: a second registration returns the existing handle, even with another
    // object.
    EXPECT_EQ(file->RegisterHandle("Model::A", Make("B")), handle);
    EXPECT_EQ(file->GetHandleCount(), 1);
    // An object that is no ZuObject still gets a handle, which is empty but counts, hence the 2
    // below. A null name adds none.
    HdlZuObject* empty = file->RegisterHandle("Bare", &bare);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsValid());
    EXPECT_EQ(file->RegisterHandle(nullptr, a), nullptr);
    EXPECT_EQ(file->GetHandleCount(), 2);
}

TEST_F(SceneFileTest, InterfacesFromTheObjectAndFromItsHolderPart)
{
    // The answer is a void pointer to the holder part, which lies at another address than the
    // file's IMoxObject part. It may therefore be cast to IPTObjectHolder only, and only for this
    // id.
    auto* holder = static_cast<IPTObjectHolder*>(file->QueryInterface(ZuInterfaceObjectHolder));
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(static_cast<void*>(holder), static_cast<void*>(file.get()));
    struct Case
    {
        int id;
        void* answer;
    } cases[] = {
        {ZuInterfaceSelf, file.get()},     {ZuInterfaceMoxObject, file.get()}, {ZuInterfaceObjectHolder, holder},
        {ZuInterfaceStorable, nullptr},    {ZuInterfaceObject, nullptr},        {ZuInterfaceSelfAlt, nullptr},
        {ZuInterfaceObjectHolder + 1, nullptr},
    };
    // Both parts have to give the same pointer for an id, whichever of them is asked.
    for (const Case& c : cases) {
        EXPECT_EQ(file->QueryInterface(c.id), c.answer) << c.id;
        EXPECT_EQ(holder->QueryInterface(c.id), c.answer) << c.id;
    }
}

TEST_F(SceneFileTest, HolderReleasesOnlyAnOwnedObject)
{
    ZuObject* kept = Make("Kept");
    // Made with Named rather than Make, because the file destroys this object and the fixture must
    // not do so again. The handle serves as the witness: it turns invalid when its object goes.
    HdlZuObject owned(Named("Owned"));
    {
        SceneFile first(IMoxObject::Create());
        first->GetHeldObjectRecord()->Set(static_cast<ZuObject*>(owned.Get()), true);
    }
    EXPECT_FALSE(owned.IsValid());
    {
        SceneFile second(IMoxObject::Create());
        auto* holder = static_cast<IPTObjectHolder*>(second->QueryInterface(ZuInterfaceObjectHolder));
        // Set through the holder part and read back through the file, which shows that both reach
        // one record.
        holder->GetHeldObjectRecord()->Set(kept, false);
        EXPECT_EQ(second->GetHeldObjectRecord()->Get(), kept);
    }
    // Reads the object after the file is gone; with the flag false it must still be alive, and the
    // fixture destroys it later.
    EXPECT_STREQ(kept->GetName(), "Kept");
}

TEST_F(SceneFileTest, ReferenceFilterAcceptsTheSourcesWhenRestricted)
{
    ZuObject* reference = Make("Reference");
    ZuObject* source = Make("Source");
    ZuObject* stranger = Make("Stranger");
    // Makes source the one object that passes once the filter is restricted.
    ASSERT_TRUE(reference->ConnectSrc(source, 0));
    BareObject bare;
    EXPECT_TRUE(file->IsObjectAccepted(nullptr));
    // With false the reference is stored but filters nothing, so even null and an object that is
    // no ZuObject pass.
    file->SetReferenceObject(reference, false);
    EXPECT_EQ(file->GetReferenceObject().Get(), reference);
    for (IZuObject* object : {static_cast<IZuObject*>(source), static_cast<IZuObject*>(stranger),
                              static_cast<IZuObject*>(&bare), static_cast<IZuObject*>(nullptr)})
        EXPECT_TRUE(file->IsObjectAccepted(object));
    file->SetReferenceObject(reference, true);
    EXPECT_TRUE(file->IsObjectAccepted(source));
    EXPECT_FALSE(file->IsObjectAccepted(stranger));
    // The reference is not among its own sources, so it is rejected like a stranger.
    EXPECT_FALSE(file->IsObjectAccepted(reference));
    EXPECT_FALSE(file->IsObjectAccepted(&bare));
    EXPECT_FALSE(file->IsObjectAccepted(nullptr));
}

TEST_F(SceneFileTest, OptionFlagsByPosition)
{
    for (int position : {-1, 0, 3, 4, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(position);
        SceneFile flags(IMoxObject::Create());
        // The position comes back even when it is out of range, so the return value doesn't tell
        // whether a flag was set.
        EXPECT_EQ(flags->SetOptionFlag(position, true), position);
        bool inside = position >= 0 && position <= 3;
        EXPECT_EQ(flags->GetOptionFlag(position), inside);
        // Positions outside 0 to 3 must leave the four flags untouched: for 4 or INT_MIN all four
        // read false, for 3 just the last reads true.
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(flags->GetOptionFlag(other), other == position);
    }
    EXPECT_FALSE(file->IsOldLayout());
    EXPECT_FALSE(file->GetAuxiliaryFlag1());
    EXPECT_FALSE(file->GetAuxiliaryFlag2());
}

// Retrieves

class RetrieveTest : public SceneFileTest
{
protected:
    // Top level: "Model" fields of the given names and values, each with its
    // "Type" and "Value", then "After".
    std::string Models(const std::vector<std::pair<std::string, int>>& models, const char* type = "Mesh")
    {
        // Repeated "Model" fields are told apart by their order alone, so tests consume them in
        // the order given. "After" stands outside the blocks: it can be read at the top level but
        // not from within a model.
        return WriteScene(dir, Encoding::BinaryLittle, false, [&](IMoxObject& out) {
            for (const auto& [name, value] : models) {
                out.BeginField("Model");
                out.WriteValueString(name.c_str());
                out.OpenFieldBlock();
                out.WriteStringField("Type", type);
                out.WriteIntField("Value", value);
                out.CloseFieldBlock();
                out.EndField();
            }
            out.WriteIntField("After", 7);
        });
    }
    ScratchDir dir;
};

TEST_F(RetrieveTest, WithoutFactoryNothingIsMadeAndTheFieldIsPassed)
{
    OpenScene scene(Models({{"Model::A", 1}, {"Model::B", 2}}), false);
    ASSERT_TRUE(scene.opened);
    IMoxObject& in = *scene.file;
    // Starts as something other than null, so that the null below must come from the call.
    IZuObject* previous = &in;
    EXPECT_EQ(in.RetrieveObject("Model", 0, &previous), nullptr);
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ(in.RetrieveObject("Missing", 0), nullptr);
    EXPECT_EQ(in.ReadFieldInt("After", 0), 7) << "back at the top level";
    // Finds the second model: the first was passed by the retrieve, and neither the search for
    // "Missing" nor the reading of "After" moved the search for "Model" back.
    ASSERT_TRUE(in.FindField("Model"));
    EXPECT_STREQ(in.ReadValueString(), "Model::B");
    EXPECT_EQ(in.GetRegisteredNameCount(), 0);
}

TEST_F(RetrieveTest, FactoryObjectsAreRetrievedRegisteredOrDestroyed)
{
    ASSERT_TRUE(RegisterStorableFactory("MoxStorable/Model", "Mesh"));
    OpenScene scene(Models({{"Model::A", 5}, {"Model::B", -1}, {"Model::A", 6}}), false);
    ASSERT_TRUE(scene.opened);
    IMoxObject& in = *scene.file;
    // Taken after the scene is open, so from here the count grows only by what the retrieves leave
    // alive.
    int live = ZuPlug::GetLiveCount();

    // These casts check nothing at run time; they rely on the factory registered above making
    // TestStorable objects. The 4 reaches the object as its mode.
    auto* a = static_cast<TestStorable*>(static_cast<ZuObject*>(in.RetrieveObject("Model", 4)));
    ASSERT_NE(a, nullptr);
    made.push_back(a);
    EXPECT_EQ(a->m_value, 5);
    EXPECT_EQ(a->m_modes, std::vector<int>{4});
    EXPECT_EQ(in.FindObject("Model::A"), a->Self());
    // With a null object this serves as a lookup, since an existing handle is returned as it is.
    HdlZuObject* handle = in.RegisterHandle("Model::A", nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->Get(), a) << "the handle was registered with the object";
    EXPECT_EQ(in.ReadFieldInt("After", -1), -1) << "the block stays entered";
    // A successful retrieve leaves the model's block entered, so it needs this call before the
    // next field at the top level can be read. The failed retrieve below needs none.
    in.EndObject();

    // The value -1 makes the object's own retrieve fail. The live count then includes a but not
    // the failed object.
    EXPECT_EQ(in.RetrieveObject("Model", 0), nullptr) << "a failed retrieve";
    EXPECT_EQ(ZuPlug::GetLiveCount(), live + 1) << "the failed object is destroyed";

    IZuObject* previous = nullptr;
    // The third model is named "Model::A" again. Given previous, the call reports the object that
    // held the name and gives the name to the new one; a is not destroyed and remains in made.
    auto* second = static_cast<TestStorable*>(static_cast<ZuObject*>(in.RetrieveObject("Model", 0, &previous)));
    ASSERT_NE(second, nullptr);
    made.push_back(second);
    in.EndObject();
    EXPECT_EQ(previous, a->Self());
    EXPECT_EQ(in.FindObject("Model::A"), second->Self()) << "the previous object was forgotten";
    EXPECT_EQ(in.ReadFieldInt("After", 0), 7);
}

TEST_F(RetrieveTest, ModelFieldsFallBackToTheNullEntry)
{
    ASSERT_TRUE(RegisterStorableFactory("MoxStorable/Model", "Null"));
    OpenScene scene(Models({{"Model::N", -5}}, "Unknown"), false);
    ASSERT_TRUE(scene.opened);
    // No factory is registered for "Unknown", so the "Null" entry supplies the object. The
    // lower-case "model" still finds the field, and the value -5 causes no failure because the
    // object isn't asked to retrieve itself.
    auto* null = static_cast<TestStorable*>(static_cast<ZuObject*>(scene.file->RetrieveObject("model", 0)));
    ASSERT_NE(null, nullptr);
    made.push_back(null);
    EXPECT_TRUE(null->m_modes.empty()) << "taken without a retrieve";
    EXPECT_EQ(scene.file->FindObject("Model::N"), null->Self());
}

TEST_F(RetrieveTest, NamedObjectsLoseTheirSuffixRepetitions)
{
    ASSERT_TRUE(RegisterStorableFactory("MoxStorable/Model", "Mesh"));
    OpenScene scene(Models({{"Obj_s_s", 1}, {"Obj_s", 2}, {"Plain", 3}, {"Gone", -1}}), false);
    ASSERT_TRUE(scene.opened);
    IMoxObject& in = *scene.file;
    char name[8] = "unset";
    bool found = true;
    // Both repetitions of "_s" are cut from "Obj_s_s", giving "Obj" as the object's name and
    // handle. The registry uses "Obj" with one suffix, "Obj_s". The 3 is the room in name with its
    // terminator, which leaves two characters.
    auto* first = static_cast<TestStorable*>(static_cast<ZuObject*>(
        in.RetrieveNamedObject("_s", "Model", name, 3, 2, &found)));
    ASSERT_NE(first, nullptr);
    made.push_back(first);
    EXPECT_FALSE(found);
    EXPECT_STREQ(name, "Ob") << "cut to the buffer and terminated";
    EXPECT_EQ(first->m_name, "Obj");
    EXPECT_EQ(in.FindObject("Obj_s"), first->Self());
    EXPECT_EQ(in.RegisterHandle("Obj", nullptr)->Get(), first);
    in.EndObject();

    // "Obj_s" is cut to "Obj" and looked up as "Obj_s", the entry made by the first model, so no
    // new object is made. It must not be added to made again.
    EXPECT_EQ(in.RetrieveNamedObject("_s", "Model", 0, &found), first->Self());
    EXPECT_TRUE(found) << "registered under the lookup name already";
    EXPECT_EQ(in.ReadFieldInt("Value", 0), 2) << "its block is entered";
    in.EndObject();

    std::strcpy(name, "unset");
    auto* plain = static_cast<ZuObject*>(in.RetrieveNamedObject("Model", name, 0, 0));
    ASSERT_NE(plain, nullptr);
    made.push_back(plain);
    EXPECT_STREQ(name, "unset") << "no room, nothing written";
    EXPECT_EQ(in.FindObject("Plain"), plain) << "an empty suffix removes nothing";
    in.EndObject();

    // The last model has the value -1 and fails, after which reading goes on at the top level.
    EXPECT_EQ(in.RetrieveNamedObject("Model", 0), nullptr);
    EXPECT_EQ(in.ReadFieldInt("After", 0), 7);
}

TEST_F(RetrieveTest, ReferencesAndTheObjectsRetrievedAtTheEnd)
{
    OpenScene scene(Models({{"Model::R", 3}, {"Model::S", 4}}), true);
    ASSERT_TRUE(scene.opened);
    IMoxObject& in = *scene.file;
    auto* storable = new TestStorable("Stored");
    made.push_back(storable);
    ZuObject* plain = Make("Plain");

    EXPECT_FALSE(in.RetrieveReference(storable->Self(), "Missing", 1));
    EXPECT_FALSE(in.RetrieveReference(storable->Self(), "After", 1)) << "a field without block";
    // An object that can't retrieve itself still counts as a success: the field is used up and its
    // block entered, so the storable gets the second model, with 4.
    EXPECT_TRUE(in.RetrieveReference(plain, "Model", 1));
    EXPECT_EQ(in.ReadFieldInt("Value", 0), 3) << "the block is left open";
    in.EndObject();
    EXPECT_TRUE(in.RetrieveReference(storable->Self(), "Model", 1));
    in.EndObject();
    EXPECT_EQ(storable->m_value, 4);
    // The handle goes by the object's own name, not by the field's "Model::S".
    EXPECT_EQ(in.RegisterHandle("Stored", nullptr)->Get(), storable);

    in.AddRetrievedObject(storable->Self());
    in.AddRetrievedObject(plain);
    in.FinishRetrievedObjects();
    // Mode 1 came with the reference and 8 from the finishing call, which passes over plain.
    EXPECT_EQ(storable->m_modes, (std::vector<int>{1, 8}));
    in.SetOldLayout(false);
    in.AddRetrievedObject(storable->Self());
    // Still the two from before: finishing doesn't empty the list, and the last call added
    // nothing.
    EXPECT_EQ(in.GetRetrievedObjectCount(), 2) << "listed in the version 5 layout only";
}

TEST_F(RetrieveTest, StoredObjectsComeBackThroughTheirFactory)
{
    ASSERT_TRUE(RegisterStorableFactory("MoxStorable/Model", "Mesh"));
    auto* stored = new TestStorable("Model::Box");
    made.push_back(stored);
    stored->m_value = 42;
    ZuObject* target = Make("Target");
    BareObject bare;
    std::string bytes = WriteScene(dir, Encoding::BinaryLittle, false, [&](IMoxObject& out) {
        // The calls that return false must leave no "Model" field behind; the instance count of 1
        // below checks that.
        EXPECT_TRUE(out.StoreObject(stored->Self()));
        EXPECT_FALSE(out.StoreObject(target)) << "not storable";
        EXPECT_FALSE(out.BeginObject(&bare));
        out.WriteObjectReference("Link", target);
        out.BeginField("Names");
        out.WriteObjectName(stored->Self());
        out.WriteObjectName(&bare);
        out.EndField();
    });
    EXPECT_EQ(stored->m_modes, std::vector<int>{3});
    OpenScene scene(bytes, false);
    ASSERT_TRUE(scene.opened);
    IMoxObject& in = *scene.file;
    EXPECT_EQ(in.GetFieldInstanceCount("Model"), 1);
    auto* back = static_cast<TestStorable*>(static_cast<ZuObject*>(in.RetrieveObject("Model", 0)));
    ASSERT_NE(back, nullptr);
    made.push_back(back);
    EXPECT_EQ(back->m_value, 42);
    EXPECT_EQ(back->m_name, "Model::Box");
    in.EndObject();

    // The file holds just the target's name, so "Link" can be resolved only after an object is
    // registered under it.
    in.RegisterObject("Target", target);
    EXPECT_EQ(in.FindObjectByField("Link"), target);
    EXPECT_EQ(in.FindObjectByField("Absent"), nullptr);
    ASSERT_TRUE(in.FindField("Names"));
    // Yields back and not stored: the name is looked up in the reading file, where the retrieve
    // registered the new object. This also uses up the first value, so the next read gets the
    // second.
    EXPECT_EQ(in.FindObjectByValue(), back->Self());
    EXPECT_STREQ(in.ReadValueString(), "") << "an object without name writes an empty one";
}

// Media

class MediaRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Ok());
        dir.WriteBytes("tex.png", "image bytes");
        manager = ZuGetTemporaryFileManager();
        ASSERT_NE(manager, nullptr);
        // The manager is not owned by the test and may hold records already, while the test counts
        // from zero.
        manager->ClearRecords();
    }
    void TearDown() override { manager->ClearRecords(); }

    ScratchDir dir;
    ZuTemporaryFileManager* manager = nullptr;
};

TEST_F(MediaRecordTest, ExtractedFilesAreDeletedOnlyWhenThisExtractionWroteThem)
{
    ZuMox writer;
    ASSERT_TRUE(writer.FileCreate(dir.Path("scene.mox").c_str(), true, false, nullptr));
    writer.BeginField("Content");
    // Embeds the image, so that extracting needs nothing but the scene file.
    ASSERT_TRUE(writer.WriteValueEmbeddedFile(ZuString(dir.Path("tex.png").c_str()), ZuString("")));
    writer.EndField();
    writer.FileClose();
    ASSERT_EQ(writer.GetErrorCode(), -1);

    struct Case
    {
        const char* folder;
        bool there;
        // An extracted copy is recorded for deletion, while a file that was there before is kept
        // and recorded without it.
        bool deletes;
    } cases[] = {{"fresh", false, true}, {"kept", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::create_directories(dir.Path(c.folder));
        if (c.there)
            dir.WriteBytes(std::string(c.folder) + "/tex.png", "older bytes");
        SceneFile file(IMoxObject::Create());
        ASSERT_TRUE(file->FileOpen(dir.Path("scene.mox").c_str(), false, true, nullptr));
        ASSERT_TRUE(file->FindField("Content"));
        ZuString fileName(dir.Path("tex.png").c_str());
        ZuString relative("");
        // Starts as the opposite of the expected result, so the call has to set it.
        bool extracted = !c.deletes;
        ZuString folder((dir.Path(c.folder) + "/").c_str());
        ASSERT_TRUE(file->ExtractEmbeddedMedia(fileName, relative, folder, &extracted));
        EXPECT_EQ(extracted, c.deletes);
        std::string target = dir.Path(std::string(c.folder) + "/tex.png");
        // The name goes in as the original path and comes out as the path in the target folder,
        // also when the file was there already.
        EXPECT_EQ(std::string(fileName.Buffer()), target);
        // The records outlive the file object of the first row, so the second row adds to them.
        // The expected counts thus depend on the order of the rows, and the newest record is the
        // last.
        ASSERT_EQ(manager->GetRecordCount(), c.there ? 2 : 1);
        int last = manager->GetRecordCount() - 1;
        EXPECT_EQ(std::string(manager->GetRecordPath(last)), target);
        EXPECT_EQ(manager->GetRecordDeletesFile(last), c.deletes);
        EXPECT_EQ(dir.ReadBytes(std::string(c.folder) + "/tex.png"), c.there ? "older bytes" : "image bytes");
    }
}

}  // namespace
