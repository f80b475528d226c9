// The version 5 "Media" block: clip names for textures and camera
// backgrounds, embedding in binary files, conversion through image
// handlers, and files that are no media.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "Mox5Fixture.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuMoxTexture.h"
#include "io/ZuMox.h"
#include "scene/ZuMoxSceneContent.h"

namespace mox5test {
namespace {

using V = std::vector<std::string>;

// Passing an empty file leaves the file name unset, which is how the naming test gets a texture
// without a clip. The texture is added to the scene's content but connected to no node.
ZuMoxTexture* AddTexture(ZuMoxSdkManager* m, ZuMoxSceneContainer* scene, const std::string& name,
                         const std::string& file)
{
    ZuMoxTexture* texture = m->CreateTexture(name.c_str());
    if (!file.empty())
        texture->SetFileName(file.c_str());
    scene->GetSceneContent()->AddTexture(texture);
    return texture;
}

// One clip as read back from disk. The two marker strings in content let a test tell a "Content"
// field that is absent from one that is present but empty.
struct Clip
{
    std::string name;
    V fields;
    // "(none)" without a value, "(no field)" without the field.
    std::string content = "(no field)";
};

// The clips of a binary file's "Media" block, in file order.
std::vector<Clip> Clips(const std::string& path)
{
    std::vector<Clip> clips;
    ZuMox mox;
    // The clips sit two blocks deep: "Media" holds a block named "Video", whose own fields are
    // again named "Video", one for each clip. Failure at any step gives an empty list, so callers
    // check the size before they index.
    if (!mox.FileOpen(path.c_str(), false, true, nullptr) || !mox.FindField("Media") || !mox.EnterFieldBlock() ||
        !mox.FindField("Video") || !mox.EnterFieldBlock())
        return clips;
    for (int k = 0; k < mox.GetFieldInstanceCount("Video"); ++k) {
        if (!mox.FindFieldInstance("Video", k))
            break;
        Clip clip;
        // The clip's name is the value of the field itself, so it is read before its block is
        // entered. A null value becomes an empty name.
        const char* name = mox.ReadValueString();
        clip.name = name ? name : "";
        if (mox.EnterFieldBlock()) {
            for (int i = 0; i < mox.GetFieldCount(); ++i)
                clip.fields.push_back(mox.GetFieldName(i));
            if (mox.FindField("Content")) {
                // From here the field is known to exist. The marker stays if the field holds no
                // value or the read gives null, and is replaced only by real bytes.
                clip.content = "(none)";
                if (mox.GetFieldValueCount() > 0) {
                    int length = 0;
                    const void* bytes = mox.ReadValueBytes(&length);
                    // Assigning with an explicit length keeps zero bytes inside the content, which
                    // a plain C string copy would cut off.
                    if (bytes)
                        clip.content.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
                }
                // Each field found is ended again, and the block is left before the clip's own
                // field is ended. Nesting these in another order would upset the reader's position
                // for the next instance.
                mox.EndReadField();
            }
            mox.LeaveFieldBlock();
        }
        mox.EndReadField();
        clips.push_back(clip);
    }
    return clips;
}

// Content by clip name. Clips sharing a name would collapse into the last one, so this suits only
// tests whose clips have distinct names; the others use the list.
std::map<std::string, std::string> Contents(const std::string& path)
{
    std::map<std::string, std::string> out;
    for (const Clip& clip : Clips(path))
        out[clip.name] = clip.content;
    return out;
}

// The clip names of an ascii file, in file order.
V AsciiClipNames(const std::string& text)
{
    // Each entry is the whole line as it stands in the file, such as Video: "wood", not the bare
    // name.
    V names;
    for (const std::string& line : AsciiBlock(text, {"Media:", "Video:"}))
        names.push_back(line);
    return names;
}

// Four textures with files and one camera background give three clips. Textures share a clip when
// their paths are equal after tidying, so /maps/a/./wood.png joins /maps/a/wood.png, while
// /maps/b/wood.png needs a number. The background keeps its extension and so doesn't clash with
// "wood".
TEST_F(Mox5Test, ClipNamesForTexturesAndBackgrounds)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxTexture* first = AddTexture(manager, scene, "First", "/maps/a/wood.png");
    ZuMoxTexture* second = AddTexture(manager, scene, "Second", "/maps/b/wood.png");
    ZuMoxTexture* third = AddTexture(manager, scene, "Third", "/maps/a/wood.png");
    ZuMoxTexture* unnamed = AddTexture(manager, scene, "Unnamed", "");
    ZuMoxTexture* tidy = AddTexture(manager, scene, "Tidy", "/maps/a/./wood.png");
    ZuMoxCamera* camera = manager->CreateCamera();
    camera->SetBackgroundTextureName("/maps/c/wood.png");
    Below(manager, scene->GetRootNode(), "Camera", camera);
    ZuMoxCamera* bare = manager->CreateCamera();
    Below(manager, scene->GetRootNode(), "Bare", bare);
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), 0, "clips.mox")) << lastStatus.Buffer();

    EXPECT_STREQ(first->GetMediaName(), "wood");
    EXPECT_STREQ(second->GetMediaName(), "wood1");
    EXPECT_STREQ(third->GetMediaName(), "wood");
    EXPECT_STREQ(tidy->GetMediaName(), "wood");
    // Null and empty are both accepted, as either means that the texture has no clip.
    EXPECT_TRUE(!unnamed->GetMediaName() || !*unnamed->GetMediaName());
    EXPECT_STREQ(camera->GetBackgroundMediaName(), "wood.png");
    EXPECT_EQ(bare->GetBackgroundMediaName(), nullptr);
    std::string text = dir.ReadBytes("clips.mox");
    EXPECT_EQ(AsciiClipNames(text), (V{"Video: \"wood\"", "Video: \"wood1\"", "Video: \"wood.png\""}));
    V clip = AsciiBlock(text, {"Media:", "Video:", "Video: \"wood1\""});
    // This one must stop the test on failure, since the lines below index the second and third
    // entries.
    ASSERT_EQ(Names(clip), (V{"Type", "Filename", "RelativeFilename"}));
    EXPECT_EQ(clip[1], "Filename: \"\\maps\\b\\wood.png\"");
    // Relative to the scratch folder, however deep it lies.
    EXPECT_EQ(clip[2].substr(0, 22), "RelativeFilename: \"..\\");
    // The number of "..\" steps depends on the scratch folder's depth, so only the start and the
    // end of the path are checked.
    EXPECT_NE(clip[2].find("..\\maps\\b\\wood.png\""), std::string::npos);
}

// Every texture has its own folder but the same file name, so each needs a clip of its own.
// Texture 0 gets "wood", texture 1 "wood1" and the last, 1999, "wood1999".
TEST_F(Mox5Test, ManyTexturesOfOneFileName)
{
    constexpr int kCount = 2000;
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    std::vector<ZuMoxTexture*> textures;
    for (int i = 0; i < kCount; ++i)
        textures.push_back(AddTexture(manager, scene, "T" + std::to_string(i),
                                      "/maps/" + std::to_string(i) + "/wood.png"));
    Options options = NewOptions();
    ASSERT_TRUE(Write5(scene, options.get(), 1, "many.mox")) << lastStatus.Buffer();
    EXPECT_STREQ(textures[0]->GetMediaName(), "wood");
    EXPECT_STREQ(textures[1]->GetMediaName(), "wood1");
    EXPECT_STREQ(textures[kCount - 1]->GetMediaName(), ("wood" + std::to_string(kCount - 1)).c_str());
    std::vector<Clip> clips = Clips(dir.Path("many.mox"));
    ASSERT_EQ(clips.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(clips[kCount - 1].name, "wood" + std::to_string(kCount - 1));
}

TEST_F(Mox5Test, EmbedsInBinaryFilesOnly)
{
    // The explicit length carries the text past its zero byte: 9 characters, the zero, 15 more,
    // and the literal's own terminator make 26. Content cut at the first zero would be only 9 long
    // and fail the comparison.
    const std::string bytes("PNG bytes\0 of the picture", 26);
    dir.WriteBytes("picture.png", bytes);
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxCamera* camera = manager->CreateCamera();
    camera->SetBackgroundTextureName(dir.Path("picture.png").c_str());
    Below(manager, scene->GetRootNode(), "Camera", camera);
    Options options = NewOptions();
    options->SetOption(eMoxOptionEmbedMedia, true);

    // The option is on, yet the ascii file, mode 0, must list the clip's three plain fields and no
    // "Content".
    ASSERT_TRUE(Write5(scene, options.get(), 0, "plain.mox"));
    EXPECT_EQ(Names(AsciiBlock(dir.ReadBytes("plain.mox"), {"Media:", "Video:", "Video:"})),
              (V{"Type", "Filename", "RelativeFilename"}));

    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        std::string name = "embedded" + std::to_string(mode) + ".mox";
        ASSERT_TRUE(Write5(scene, options.get(), mode, name)) << lastStatus.Buffer();
        std::vector<Clip> clips = Clips(dir.Path(name));
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0].fields, AsWritten({"Type", "Version", "OriginalFormat", "OriginalFilename", "Filename",
                                              "RelativeFilename", "Content"},
                                             mode));
        EXPECT_EQ(clips[0].content, bytes);
    }
    // Off, binary files embed nothing either.
    options->SetOption(eMoxOptionEmbedMedia, false);
    ASSERT_TRUE(Write5(scene, options.get(), 1, "bare.mox"));
    // A missing clip would make the map return an empty string, which differs from the marker, so
    // this also proves that the clip was written.
    EXPECT_EQ(Contents(dir.Path("bare.mox"))["picture.png"], "(no field)");

    // The reader takes the embedded copy when the original is gone.
    std::filesystem::remove(dir.Path("picture.png"));
    // The file comes from the mode 1 pass of the loop above. The picture has to be removed before
    // this read, or the reader could name the original instead.
    ZuMoxSceneContainer* read = ReadFile("embedded1.mox");
    ASSERT_NE(read, nullptr) << readCode;
    ZuMoxNode* node = read->GetRootNode()->FindChild("Model::Camera", false);
    ASSERT_NE(node, nullptr);
    const char* background = node->GetCamera<ZuMoxCamera>()->GetBackgroundTextureName();
    ASSERT_NE(background, nullptr);
    // Cleaned names separate with backslashes.
    std::string extracted = background;
    std::replace(extracted.begin(), extracted.end(), '\\', '/');
    EXPECT_NE(extracted, dir.Path("picture.png"));
    // If the extracted file can't be opened, the string read from it is empty and the comparison
    // below fails.
    std::ifstream in(extracted, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), bytes);
}

namespace handlers {

// Counts calls across all three handlers and is never reset by them, so a test relying on it sets
// it to zero first.
int g_calls = 0;
std::string g_decoy;

// Decodes any ".pic" file into two pixels, asking for them to be stored,
// without a path of its own.
int Converting(int operation, ZuString&, ZuImageBuffer* image)
{
    ++g_calls;
    // Operation 0 is the only one served. The handlers return 0 for success and 1 to decline.
    if (operation != 0)
        return 1;
    // Two pixels by one, at three bytes each, make the six bytes filled below with 0, 40, 80, 120,
    // 160 and 200.
    image->Init(2, 1, true, 0, 3);
    for (int i = 0; i < 6; ++i)
        image->GetPixels()[i] = static_cast<unsigned char>(40 * i);
    return 0;
}

// Puts another name in and says it read the file, without pixels.
int Renaming(int operation, ZuString& fileName, ZuImageBuffer* image)
{
    ++g_calls;
    if (operation != 0)
        return 1;
    // The name is passed by reference, so this changes the caller's string. The test must set
    // g_decoy before this handler runs.
    fileName = g_decoy.c_str();
    image->Init(2, 1, false, 0, 3);
    return 0;
}

int Declining(int, ZuString&, ZuImageBuffer*)
{
    ++g_calls;
    return 1;
}

}  // namespace handlers

// Every path below the folder, sorted.
V Listing(const std::string& folder)
{
    // Directory iteration has no specified order, so two listings can be compared only after
    // sorting. Paths alone are gathered; changed contents have to be checked separately.
    V paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

using mox6test::TemporaryFolder;

TEST_F(Mox5Test, ImageHandlersConvertIntoThePrivateFolderOnly)
{
    // The count of 22 covers 16 characters, the zero byte and 5 more, without the terminator.
    const std::string original = std::string("original picture\0bytes", 22);
    handlers::g_decoy = dir.Path("decoy.pic");
    dir.WriteBytes("decoy.pic", "decoy bytes");
    ASSERT_EQ(mkdir(dir.Path("tmp").c_str(), 0700), 0);
    // A regular file where the temporary folder should be: no TIFF can be written.
    dir.WriteBytes("not a folder", "");
    struct Row
    {
        // Names the trace, and also serves as the stem of the row's .pic and .mox files, so labels
        // must be unique.
        const char* label;
        ZuImageHandler handler;
        const char* temporary;
        // True when the clip should hold the converted picture, false when it should fall back to
        // the original file's bytes.
        bool converted;
    };
    const Row rows[] = {
        {"converting", &handlers::Converting, "tmp", true},
        {"renaming", &handlers::Renaming, "tmp", false},
        {"declining", &handlers::Declining, "tmp", false},
        {"failing", &handlers::Converting, "not a folder", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Declared before the manager and writer, so it is destroyed after them and stays in place
        // for as long as they live.
        TemporaryFolder temporary(dir.Path(row.temporary) + "/");
        // A manager for each row keeps its registry to the one handler under test, with nothing
        // carried over from the row before.
        std::unique_ptr<ZuMoxSdkManager> local(ZuMoxSdkManager::Create());
        local->CreateImageHandlerRegistry()->RegisterHandler("pic", row.handler);
        ZuMoxSceneContainer* scene = local->CreateSceneContainer();
        std::string file = std::string(row.label) + ".pic";
        dir.WriteBytes(file, original);
        ZuMoxTexture* texture = AddTexture(local.get(), scene, "Tex", dir.Path(file));
        // Taken once the picture exists and before the writer does, so the output file is the only
        // difference allowed. Output of earlier rows appears in both listings.
        V before = Listing(dir.Root());

        Options options = NewOptions();
        options->SetOption(eMoxOptionEmbedMedia, true);
        ZuMoxWriterMox writer(local.get(), nullptr);
        writer.SetFileMode(1);
        std::string out = dir.Path(std::string(row.label) + ".mox");
        ASSERT_TRUE(writer.FileCreate(out.c_str()));
        EXPECT_TRUE(writer.Write(scene, options.get()));
        EXPECT_TRUE(writer.FileClose());

        std::vector<Clip> clips = Clips(out);
        ASSERT_EQ(clips.size(), 1u);
        // A little-endian TIFF starts with the bytes "II", while the original starts with "or", so
        // two bytes are enough to tell them apart.
        if (row.converted)
            EXPECT_EQ(clips[0].content.substr(0, 2), "II");  // a TIFF of its own
        else
            EXPECT_EQ(clips[0].content, original);
        // The original and the decoy are untouched, the texture names what
        // it named, and nothing is left behind but the file written.
        EXPECT_EQ(dir.ReadBytes(file), original);
        EXPECT_EQ(dir.ReadBytes("decoy.pic"), "decoy bytes");
        EXPECT_EQ(std::string(texture->GetFileName()), dir.Path(file));
        // The writer and manager are still alive here, so temporary files must already be gone
        // once the file is closed, not merely when those objects are destroyed.
        V after = Listing(dir.Root());
        after.erase(std::remove(after.begin(), after.end(), out), after.end());
        EXPECT_EQ(after, before);
    }
}

TEST_F(Mox5Test, FilesThatAreNoMediaAddNoValue)
{
    // Opening a pipe for reading normally blocks until someone opens it for writing, and /dev/zero
    // never reaches an end. A writer that simply read these files could hang or run out of memory.
    ASSERT_EQ(mkfifo(dir.Path("pipe.pic").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.Path("folder.pic").c_str(), 0700), 0);
    handlers::g_calls = 0;
    ZuImageHandlerRegistry* registry = manager->CreateImageHandlerRegistry();
    registry->RegisterHandler("pic", &handlers::Declining);
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    AddTexture(manager, scene, "Pipe", dir.Path("pipe.pic"));
    AddTexture(manager, scene, "Folder", dir.Path("folder.pic"));
    AddTexture(manager, scene, "Device", "/dev/zero");
    Options options = NewOptions();
    options->SetOption(eMoxOptionEmbedMedia, true);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Write5(scene, options.get(), 1, "special.mox")) << lastStatus.Buffer();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    std::map<std::string, std::string> contents = Contents(dir.Path("special.mox"));
    // The clips are still written, named after the files without extension, and each has a
    // "Content" field that holds no value.
    EXPECT_EQ(contents, (std::map<std::string, std::string>{{"pipe", "(none)"}, {"folder", "(none)"}, {"zero", "(none)"}}));
    // No handler is asked about them.
    EXPECT_EQ(handlers::g_calls, 0);
}

TEST_F(Mox5Test, RelativeClipPathsResolveBesideTheSceneFile)
{
    // Parents come before their children, because mkdir creates a single level at a time.
    for (const char* folder : {"scene", "scene/media", "work", "work/media"})
        ASSERT_EQ(mkdir(dir.Path(folder).c_str(), 0700), 0);
    dir.WriteBytes("scene/media/pic.png", "the original");
    dir.WriteBytes("work/media/pic.png", "a decoy");
    // The stored form separates with a backslash, which names a file here.
    dir.WriteBytes("work/media\\pic.png", "a decoy");
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    AddTexture(manager, scene, "Pic", "media/pic.png");
    Options options = NewOptions();
    options->SetOption(eMoxOptionEmbedMedia, true);
    std::filesystem::path previous = std::filesystem::current_path();
    // With "work" as the current folder, resolving media/pic.png against it would find a decoy,
    // while resolving it beside the scene file finds the original.
    std::filesystem::current_path(dir.Path("work"));
    bool ok = Write5(scene, options.get(), 1, "scene/pic.mox");
    // The current folder belongs to the whole process, so it is restored before the assertion,
    // which could leave the test early and affect later ones.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(ok) << lastStatus.Buffer();
    std::vector<Clip> clips = Clips(dir.Path("scene/pic.mox"));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].content, "the original");
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(dir.Path("scene/pic.mox").c_str(), false, true, nullptr));
    ASSERT_TRUE(mox.FindField("Media") && mox.EnterFieldBlock() && mox.FindField("Video") && mox.EnterFieldBlock() &&
                mox.FindField("Video") && mox.EnterFieldBlock());
    // Both names keep the relative form the texture was given, with the separator turned round,
    // although the content was found through the scene's folder.
    EXPECT_STREQ(mox.ReadFieldString("Filename", ""), "media\\pic.png");
    EXPECT_STREQ(mox.ReadFieldString("RelativeFilename", ""), "media\\pic.png");
}

}  // namespace
}  // namespace mox5test
