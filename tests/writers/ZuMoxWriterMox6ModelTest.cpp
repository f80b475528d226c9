// The fields of model blocks by node state and attribute, the progress a
// write reports, and the pinned ascii file of the small scene.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Mox6Fixture.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxExporter.h"
#include "io/ZuMoxHeaderInfo.h"
#include "rigging/ZuMoxMarker.h"

namespace mox6test {
namespace {

// The values of the top-level fields of one model block of an ascii file,
// as texts, by field name, instance after instance; absent fields have no
// entry.
using Fields = std::map<std::string, std::vector<std::string>>;

Fields ModelFields(const std::string& path, const std::string& fullName)
{
    Fields fields;
    ZuMox mox;
    // A file that cannot be opened, or a model that is not found, gives an empty map, for which
    // Values answers "(absent)" whatever the name.
    if (!mox.FileOpen(path.c_str(), false, true, nullptr) || !mox.FindField("Objects") || !mox.EnterFieldBlock())
        return fields;
    for (int k = 0; k < mox.GetFieldInstanceCount("Model"); ++k) {
        if (!mox.FindFieldInstance("Model", k))
            break;
        const char* name = mox.ReadValueString();
        if (!name || fullName != name || !mox.EnterFieldBlock())
            continue;
        for (int i = 0; i < mox.GetFieldCount(); ++i) {
            std::string field = mox.GetFieldName(i);
            // Left out of the map, so neither this block nor the properties in it can be asked for
            // through Values.
            if (field == "Properties60")
                continue;
            // Every instance's values, one after the other.
            std::vector<std::string>& values = fields[field];
            // Asking for the list above already made the entry, so a field that has a block but no
            // values ends up with an empty list and not as absent. Values of repeated fields are
            // joined without a mark between them.
            for (int n = 0; n < mox.GetFieldInstanceCount(field.c_str()) && mox.SelectField(i, n); ++n) {
                for (int v = mox.GetFieldValueCount(); v > 0; --v) {
                    const char* text = mox.ReadValueString();
                    values.push_back(text ? text : "");
                }
                mox.EndReadField();
            }
        }
        break;
    }
    return fields;
}

std::vector<std::string> Values(const Fields& fields, const std::string& name)
{
    // Looked up with find, since operator[] would need a map it can change and would add the
    // missing name. The text in parentheses tells a missing field from one without values.
    auto it = fields.find(name);
    return it == fields.end() ? std::vector<std::string>{"(absent)"} : it->second;
}

using V = std::vector<std::string>;

TEST_F(Mox6Test, ModelFieldsByVisibilityShadingAndCulling)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    // One node without attribute for each mode, with the mode in its name, so that the loops below
    // can find the block that belongs to a table entry.
    for (int mode = 0; mode <= 6; ++mode)
        Below(manager, root, ("S" + std::to_string(mode)).c_str(), nullptr)->SetShadingMode(mode);
    for (int mode = 0; mode <= 3; ++mode)
        Below(manager, root, ("C" + std::to_string(mode)).c_str(), nullptr)->SetCullingMode(mode);
    Below(manager, root, "Hidden", nullptr)->SetVisibility(false);
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "modes.mox"));
    std::string path = dir.Path("modes.mox");
    // Indexed by shading mode. Modes 0 and 6 have no letter, and for them the whole field is
    // expected to be missing.
    const char* const shading[] = {"(absent)", "W", "F", "Y", "T", "U", "(absent)"};
    for (int mode = 0; mode <= 6; ++mode) {
        Fields fields = ModelFields(path, "Model::S" + std::to_string(mode));
        EXPECT_EQ(Values(fields, "Shading"), V{shading[mode]}) << mode;
        EXPECT_EQ(Values(fields, "Hidden"), V{"(absent)"});
        EXPECT_EQ(Values(fields, "Version"), V{"232"});
    }
    // Mode 3 lies past the named modes and is expected to give the same text as mode 0.
    const char* const culling[] = {"CullingOff", "CullingOnCCW", "CullingOnCW", "CullingOff"};
    for (int mode = 0; mode <= 3; ++mode)
        EXPECT_EQ(Values(ModelFields(path, "Model::C" + std::to_string(mode)), "Culling"), V{culling[mode]}) << mode;
    EXPECT_EQ(Values(ModelFields(path, "Model::Hidden"), "Hidden"), V{"True"});
}

// Writes the same scene with the geometry option on and off, and compares the type fields of each
// kind of attribute. The option decides whether some attributes give fields of their own or the
// block of a plain null.
TEST_F(Mox6Test, AttributeDispatchWithAndWithoutOwnWriters)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    Below(manager, root, "Plain", nullptr);
    Below(manager, root, "Null", manager->CreateNull());
    ZuMoxMarker* marker = manager->CreateMarker();
    marker->SetType(ZuMoxMarker::eIKEffector);
    ZuMoxNode* markerNode = Below(manager, root, "Marker", marker);
    for (int type = 0; type <= 3; ++type)
        Below(manager, root, ("Skeleton" + std::to_string(type)).c_str(), Skeleton(manager, type));
    Below(manager, root, "Mesh", manager->CreateMesh());
    // The walk goes down into Second before it reaches Lens A, so Lens B comes first in the scene
    // although it lies one level deeper.
    ZuMoxNode* second = Below(manager, root, "Second", nullptr);
    Below(manager, second, "Lens B", manager->CreateCamera());
    Below(manager, root, "Lens A", manager->CreateCamera());
    Below(manager, root, "Lamp", manager->CreateLight());
    Below(manager, root, "Optical", manager->CreateOpticalReference());
    // The switcher's own list in another order than the scene's cameras.
    ZuMoxCameraSwitcher* switcher = scene->GetCameraSwitcherNode()->GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    switcher->AddCameraName("Model::Lens A");
    switcher->AddCameraName("Model::Lens B");

    // The marker's expected type comes from the node itself, so the row only claims that the
    // writer passes that name on, with either option.
    const std::string markerType = markerNode->GetTypeName().Buffer();
    struct Row
    {
        const char* model;
        V typeWith;     // "Type" with option 0 on
        V typeWithout;  // and off
    };
    // Mesh, Optical and Camera Switcher are the rows that differ: with the option off they fall
    // back to "Null". The others keep their type either way.
    const Row rows[] = {
        {"Plain", {"Null"}, {"Null"}},
        {"Null", {"Null"}, {"Null"}},
        {"Marker", {markerType}, {markerType}},
        {"Skeleton0", {"Root"}, {"Root"}},
        {"Skeleton1", {"Limb"}, {"Limb"}},
        {"Skeleton2", {"LimbNode"}, {"LimbNode"}},
        {"Skeleton3", {"Effector"}, {"Effector"}},
        {"Mesh", {"(absent)"}, {"Null"}},
        {"Lens A", {"Camera"}, {"Camera"}},
        {"Lamp", {"Light"}, {"Light"}},
        {"Optical", {"Optical"}, {"Null"}},
        {"Camera Switcher", {"CameraSwitcher"}, {"Null"}},
    };
    for (bool own : {true, false}) {
        Options options = NewOptions();
        options->SetOption(eMoxOptionGeometry, own);
        ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "dispatch.mox"));
        std::string path = dir.Path("dispatch.mox");
        for (const Row& row : rows) {
            Fields fields = ModelFields(path, std::string("Model::") + row.model);
            EXPECT_EQ(Values(fields, "Type"), own ? row.typeWith : row.typeWithout) << row.model << " " << own;
        }
        Fields mesh = ModelFields(path, "Model::Mesh");
        EXPECT_EQ(Values(mesh, "TypeFlags"), own ? V{"(absent)"} : V{"Null"});
        if (own) {
            EXPECT_EQ(Values(ModelFields(path, "Model::Optical"), "TypeFlags"), V{"Marker"});
            Fields camera = ModelFields(path, "Model::Lens A");
            EXPECT_EQ(Values(camera, "GeometryVersion"), V{"124"});
            EXPECT_EQ(Values(camera, "Position").size(), 3u);
            EXPECT_EQ(Values(ModelFields(path, "Model::Lamp"), "TypeFlags"), V{"Light"});
            Fields switched = ModelFields(path, "Model::Camera Switcher");
            // ModelFields joins equal names, so 232 from the model block is followed by 101 from
            // the switcher's own fields.
            EXPECT_EQ(Values(switched, "Version"), (V{"232", "101"}));
            EXPECT_EQ(Values(switched, "Name"), V{"Model::Camera Switcher"});
            EXPECT_EQ(Values(switched, "CameraName"), V{"100"});
            // The scene's cameras in walk order, which the index values count.
            EXPECT_EQ(Values(switched, "CameraIndexName"), (V{"Model::Lens B", "Model::Lens A"}));
        }
        // A marker or skeleton gets its type fields alone.
        Fields skeleton = ModelFields(path, "Model::Skeleton1");
        EXPECT_EQ(Values(skeleton, "GeometryVersion"), V{"(absent)"});
    }
}

struct Note
{
    std::string text;
    float percent;
    bool operator==(const Note& other) const { return text == other.text && percent == other.percent; }
};
// The progress callback takes no pointer for the caller's data, so the list it fills has to be
// reached through a global. While this is null, reports are dropped.
std::vector<Note>* g_notes = nullptr;

void Record(int, const char* text, float percent)
{
    if (g_notes)
        g_notes->push_back(Note{text ? text : "(none)", percent});
}

// Exports three nodes and compares every progress report in order, then writes and reads back each
// file kind through the same exporter.
TEST_F(Mox6Test, ProgressThroughTheExporter)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* a = Below(manager, scene->GetRootNode(), "A", nullptr);
    Below(manager, a, "B", nullptr);
    Below(manager, scene->GetRootNode(), "C", nullptr);
    ZuMoxExporter* exporter = manager->CreateExporter();
    ASSERT_TRUE(exporter->Initialize(dir.Path("progress.mox").c_str()));
    exporter->SetFileKind(1);
    Options options = NewOptions();
    options->mProgress = &Record;
    std::vector<Note> notes;
    g_notes = &notes;
    // An EXPECT and not an ASSERT, so that a failed export still reaches the next line. The global
    // would otherwise keep pointing at a local list after the test has returned.
    EXPECT_TRUE(exporter->Export(scene, options.get()));
    g_notes = nullptr;
    // Three models and eight more: a percentage before each node's children.
    const float total = 11.0f;
    const std::vector<Note> expected = {
        {"Storing models", 0.0f},
        {"(none)", 0.0f},
        {"(none)", static_cast<float>(1 * 100.0 / total)},
        {"(none)", static_cast<float>(2 * 100.0 / total)},
        {"(none)", static_cast<float>(3 * 100.0 / total)},
    };
    // Has to stop the test on a mismatch, as the loop indexes both lists by the same counter.
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].text, expected[i].text) << i;
        EXPECT_FLOAT_EQ(notes[i].percent, expected[i].percent) << i;
    }
    // Every kind of the layout goes through the exporter.
    for (int kind : {0, 1, 2}) {
        std::string name = "kind" + std::to_string(kind) + ".mox";
        // The exporter is used again, so each round sets a new path and kind before it exports,
        // this time without options.
        ASSERT_TRUE(exporter->Initialize(dir.Path(name).c_str()));
        exporter->SetFileKind(kind);
        EXPECT_TRUE(exporter->Export(scene)) << kind;
        EXPECT_NE(ReadFile(name), nullptr) << kind;
    }
}

TEST_F(Mox6Test, GoldenAsciiFileOfTheSmallScene)
{
    SmallScene s = BuildSmallScene(manager);
    AddKeyedTake(s, "Take 001");
    Options options = NewOptions();
    // The file object is made by hand and given a fixed time before it is created, so that the
    // output does not change with the clock and can be compared whole.
    IMoxObject* file = IMoxObject::Create();
    file->SetCreationTime(moxtest::FixedTime());
    ZuMoxHeaderInfo header;
    header.m_version = 6000;
    ASSERT_TRUE(file->FileCreateAt(dir.Path("golden.mox").c_str(), false, false, &header));
    ZuMoxWriterMox6 writer(manager, nullptr);
    writer.SetFileMode(ZuMoxWriterMox6::eAscii);
    EXPECT_TRUE(writer.Write(s.scene, options.get(), file));
    // Closed before the bytes are read back, so that everything written has reached the disk.
    file->FileClose();
    file->Destroy();
    std::string text = dir.ReadBytes("golden.mox");
    const std::string golden = std::string(SB_GOLDEN_DIR) + "/small_scene_v6.mox";
    // When the variable is set, whatever its value, the pinned file is replaced before it is read,
    // so the comparison below then holds the output against itself. The stream is a temporary,
    // closed at the end of the statement and thus before the file is opened again.
    if (std::getenv("SB_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << text;
    std::ifstream in(golden, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A pinned file
    // that cannot be opened gives an empty string, which the comparison reports as a difference.
    std::string pinned((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(scenedump::SameDump(pinned, text));

    // The same scene through the fixture's own way of writing, which does not get the fixed time.
    // The creation time is therefore cut from both texts, and all the rest has to agree.
    ASSERT_TRUE(WriteFile(s.scene, options.get(), ZuMoxWriterMox6::eAscii, "own.mox"));
    EXPECT_TRUE(scenedump::SameDump(WithoutCreationTime(pinned), WithoutCreationTime(dir.ReadBytes("own.mox"))));
}

}  // namespace
}  // namespace mox6test
