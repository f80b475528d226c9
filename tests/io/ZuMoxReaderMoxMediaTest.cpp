/*
 * Writes small scene files into a scratch folder, reads them back through a HookReader and checks
 * which file names end up on videos, textures, cameras and lights. For a single video, Open writes
 * the scene and leaves the reader inside its "Video" block. ReadVideo then extracts the embedded
 * file into "scene.ptm", and the test compares the names, the folder listing and the
 * temporary-file records. The version 5 tests run a whole Read instead, with the objects supplied
 * by a callback. The image handlers report through one shared log, which has to be cleared before
 * each reading that is checked.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "MoxHookReader.h"
#include "MoxReaderFixture.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "geometry/ZuTiffImage.h"
#include "io/IMoxObject.h"
#include "io/ZuMoxReaderMox.h"
#include "objects/ZuTemporaryFileManager.h"
#include "rigging/ZuMoxCamera.h"
#include "rigging/ZuMoxLight.h"
#include "scene/ZuMoxNode.h"
#include "scene/ZuMoxSceneContainer.h"
#include "scene/ZuMoxSceneContent.h"
#include "scene/ZuMoxSdkManager.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;
using fmt::ZuImageBuffer;
using fmt::ZuImageHandlerRegistry;
using fmt::ZuMoxVideo;

// Every file below the folder, relative to it.
std::set<std::string> Listing(const std::string& root)
{
    // A sorted set makes two listings comparable whatever order the directory is walked in.
    // Folders are left out, so an empty new folder does not show up as a difference.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (!entry.is_directory())
            files.insert(std::filesystem::relative(entry.path(), root).string());
    return files;
}

// Paths of the field file in the one form the tests compare.
std::string Slashes(const char* path)
{
    // A null path becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    std::string text(path ? path : "");
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// Whether the temporary-file manager's last record of the file deletes it;
// -1 without a record.
int DeletesAtTheEnd(const std::string& path)
{
    ZuTemporaryFileManager* files = ZuGetTemporaryFileManager();
    // Runs from the newest record to the oldest, so a later record of the same path wins. Without
    // a manager the index starts at -1 and the loop is skipped.
    for (int i = files ? files->GetRecordCount() - 1 : -1; i >= 0; --i)
        if (Slashes(files->GetRecordPath(i)) == path)
            return files->GetRecordDeletesFile(i) ? 1 : 0;
    return -1;
}

// Log of the handler calls, one string for each. It lives outside the fixture because the handlers
// are plain functions without access to a test's members.
std::vector<std::string> handled;

int RecordingHandler(int operation, ZuString& fileName, ZuImageBuffer* image)
{
    // An entry reads operation, name, width, for example "1 /folder/photo.tif 3". A width of -1
    // stands for a call without an image.
    handled.push_back(std::to_string(operation) + " " + fileName.Buffer() + " " +
                      std::to_string(image ? image->GetWidth() : -1));
    return 0;
}

// Converts back as an image handler does: the TIFF under the name becomes
// a ".png" beside it, and the name follows.
int ConvertingHandler(int operation, ZuString& fileName, ZuImageBuffer* image)
{
    // Logged before the name is changed, so the entry holds the name the handler was given.
    RecordingHandler(operation, fileName, image);
    std::string tiff = Slashes(fileName.Buffer());
    // Cuts at the last dot, so the name itself must have an extension: ".../photo.tif" gives
    // ".../photo.png".
    std::string png = tiff.substr(0, tiff.rfind('.')) + ".png";
    // The unnamed stream is closed at the end of this statement, so the new file is complete
    // before the TIFF goes.
    std::ofstream(png) << "converted";
    std::remove(tiff.c_str());
    // The name is passed by reference; this assignment is how the caller learns of the new file.
    fileName = png.c_str();
    return 0;
}

// A version 5 scene without models.
SceneRecipe Version5Scene()
{
    SceneRecipe recipe;
    recipe.oldLayout = true;
    recipe.version = 5000;
    recipe.definitions = false;
    // Empties the model list, so the objects in the scene are the ones a test adds itself.
    recipe.models = {};
    return recipe;
}

// Gives each test its own scratch folder and a manager with one empty scene. The manager is
// deleted by the fixture, while scenes, videos and other objects created through it are not
// deleted one by one.
class MediaFilesTest : public ::testing::Test
{
protected:
    MediaFilesTest() : manager(ZuMoxSdkManager::Create()), scene(manager->CreateSceneContainer())
    {
        // Removes the registries the manager may start with, so a test meets no image handlers but
        // those it registers. Taking index 0 each time works because the count shrinks with every
        // removal.
        while (manager->GetImageHandlerRegistryCount() > 0)
            manager->DestroyImageHandlerRegistry(manager->GetImageHandlerRegistry(0));
        handled.clear();
    }
    // The scratch folder is a member and is destroyed after this body, so it still exists while
    // the manager shuts down.
    ~MediaFilesTest() override { delete manager; }

    // A TIFF of 3 x 2 pixels, as libtiff writes it.
    std::string Tiff()
    {
        ZuImageBuffer image;
        image.Init(3, 2, true, ZuImageBuffer::eRGB, 3);
        // The multiples of 7 give neighbouring bytes different values; the cast wraps them at 256.
        for (size_t i = 0; i < image.GetSizeInBytes(); ++i)
            image.GetPixels()[i] = static_cast<unsigned char>(i * 7);
        // EXPECT is used here and in Open because ASSERT returns without a value and does not
        // compile in a function that returns one. The width of 3 is what the tests later look for
        // in the log and in the converted file.
        EXPECT_TRUE(fmt::WriteTiffImage(ZuString(dir.Path("source.tif").c_str()), false, &image));
        return dir.Path("source.tif");
    }

    // Filled by position, as in {101, 0, source, "photo"}, so the order of the fields matters.
    // With originalFormat 1 the embedded bytes keep their name, with 0 they are an image that ends
    // up under a TIFF name.
    struct Video
    {
        int version = 101;
        int originalFormat = 1;
        std::string source;
        std::string relative = "photo.jpg";
    };
    // A version 6 scene whose one "Video" block embeds the source, opened
    // with the block entered.
    std::unique_ptr<HookReader> Open(const Video& video, const std::string& scene = "scene.mox")
    {
        FileRecipe file;
        // The callback holds its own copy of the description, so it does not depend on the
        // caller's argument once it is stored in the recipe.
        file.sections.push_back([video](ZuMox& mox) {
            mox.BeginField("Video");
            mox.WriteValueString("Video::Clip");
            mox.OpenFieldBlock();
            mox.WriteIntField("Version", video.version);
            mox.WriteIntField("OriginalFormat", video.originalFormat);
            mox.WriteStringField("OriginalFilename", "original.jpg");
            mox.WriteStringField("RelativeFilename", video.relative.c_str());
            mox.BeginField("Content");
            mox.WriteValueEmbeddedFile(ZuString(video.source.c_str()), ZuString(""));
            mox.EndField();
            mox.EndFieldBlock();
        });
        EXPECT_FALSE(WriteFile(dir, file, scene).empty());
        auto reader = std::make_unique<HookReader>(manager);
        EXPECT_TRUE(reader->FileOpen(dir.Path(scene).c_str()));
        // ReadVideo starts from inside the block, so the order is fixed: open the section, find
        // the field, enter its block.
        EXPECT_TRUE(reader->File()->OpenFirstSection());
        reader->File()->SetOldLayout(false);
        EXPECT_TRUE(reader->File()->FindField("Video"));
        EXPECT_TRUE(reader->File()->EnterFieldBlock());
        return reader;
    }
    ZuMoxVideo* Clip(const char* fileName)
    {
        // The name given here is only a starting value. ReadVideo replaces it with the place where
        // the media was extracted or found.
        ZuMoxVideo* video = manager->CreateVideo("Clip");
        video->SetFileName(fileName);
        return video;
    }

    ScratchDir dir;
    // Must stay declared before the scene: members are initialised in declaration order, and the
    // scene is created from the manager.
    ZuMoxSdkManager* manager;
    ZuMoxSceneContainer* scene;
};

// A name that already ends in "tif" or "tiff", in either case, is left alone; otherwise the last
// extension is replaced or one is added. Dots before the last slash or backslash belong to a
// folder and do not count, so "a.b\photo" gains ".tif" instead of losing "b\photo".
TEST_F(MediaFilesTest, TiffNamesOfTheNamePart)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a/photo.jpg", "/a/photo.tif"},   {"/a/photo.TIFF", "/a/photo.TIFF"}, {"/a/photo.Tif", "/a/photo.Tif"},
        {"/media.v2/photo", "/media.v2/photo.tif"}, {"photo", "photo.tif"},     {"a.b\\photo", "a.b\\photo.tif"},
        {"/a/photo.tar.gz", "/a/photo.tar.tif"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(HookReader::ToTiffFileName(ZuString(c.in)), c.out) << c.in;
}

TEST_F(MediaFilesTest, NamesResolvedBesideTheScene)
{
    // The one media file that exists. The names "missing.jpg" and "gone.jpg" in the table have
    // nothing behind them.
    dir.WriteBytes("beside.jpg", "x");
    dir.WriteBytes("scene.mox", "");
    FileRecipe file;
    file.sections.push_back([](ZuMox& mox) { mox.WriteIntField("Nothing", 0); });
    WriteFile(dir, file, "scene.mox");
    HookReader reader(manager);
    ASSERT_TRUE(reader.FileOpen(dir.Path("scene.mox").c_str()));
    // Whichever of the two names exists beside the scene is the result. If neither exists, the
    // plain name is still completed with the scene's folder, or the relative one if the plain name
    // is empty. Two empty names give an empty result.
    struct Case
    {
        const char* name;
        const char* relative;
        std::string expected;
    } cases[] = {
        {"missing.jpg", "beside.jpg", dir.Path("beside.jpg")},
        {"beside.jpg", "missing.jpg", dir.Path("beside.jpg")},
        {"missing.jpg", "gone.jpg", dir.Path("missing.jpg")},
        {"", "gone.jpg", dir.Path("gone.jpg")},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Slashes(reader.ResolveMediaFileName(ZuString(c.name), ZuString(c.relative)).Buffer()),
                  c.expected)
            << c.name << " " << c.relative;
}

TEST_F(MediaFilesTest, VideosInTheirOriginalFormat)
{
    dir.WriteBytes("photo.jpg", "JPEG bytes");
    // Both versions extract the same bytes under the same name; they differ in the original file
    // name.
    for (int version : {100, 101}) {
        SCOPED_TRACE(version);
        std::unique_ptr<HookReader> reader = Open({version, 1, dir.Path("photo.jpg")});
        // The folder of this name plays no part in the result: the file lands in "scene.ptm"
        // beside the scene.
        ZuMoxVideo* video = Clip("/elsewhere/photo.jpg");
        EXPECT_TRUE(reader->ReadVideo(video));
        EXPECT_EQ(Slashes(video->GetFileName()), dir.Path("scene.ptm/photo.jpg"));
        EXPECT_EQ(Slashes(video->GetRelativeFileName()), "scene.ptm/photo.jpg");
        EXPECT_EQ(dir.ReadBytes("scene.ptm/photo.jpg"), "JPEG bytes");
        // "OriginalFilename" is written in both rounds, but it is taken over from version 101 and
        // ignored in version 100.
        EXPECT_EQ(std::string(video->GetOriginalFileName()), version == 101 ? "original.jpg" : "");
        reader.reset();
        // The next round extracts to the same path, and a file left there would be taken as it is
        // instead of being written anew.
        std::filesystem::remove_all(dir.Path("scene.ptm"));
    }
}

TEST_F(MediaFilesTest, ConvertedVideosBecomeTiffFiles)
{
    std::string source = Tiff();
    // The round without a registry has to come first, since nothing in the loop removes the
    // registry from the manager again.
    for (bool registry : {false, true}) {
        SCOPED_TRACE(registry);
        handled.clear();
        if (registry)
            manager->CreateImageHandlerRegistry()->RegisterHandler(ZuString("tif"), RecordingHandler);
        std::unique_ptr<HookReader> reader = Open({101, 0, source});
        // Taken after Open, so the scene file is already counted and what is new later comes from
        // ReadVideo.
        std::set<std::string> before = Listing(dir.Path(""));
        ZuMoxVideo* video = Clip("photo.jpg");
        EXPECT_TRUE(reader->ReadVideo(video));
        EXPECT_EQ(Slashes(video->GetFileName()), dir.Path("scene.ptm/photo.tif"));
        // A name other than the one written out has no relative name.
        EXPECT_STREQ(video->GetRelativeFileName(), "");
        // Temporary as the extracted file is.
        EXPECT_EQ(DeletesAtTheEnd(dir.Path("scene.ptm/photo.tif")), 1);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("scene.ptm/photo.jpg")));
        if (registry) {
            ASSERT_EQ(handled.size(), 1u);
            // Operation 1, the TIFF name rather than the extracted ".jpg" name, and the width of 3
            // from the source image.
            EXPECT_EQ(Slashes(handled[0].c_str()), "1 " + dir.Path("scene.ptm/photo.tif") + " 3");
        } else {
            ZuImageBuffer image;
            // Without a handler the result must itself be a readable TIFF that still has the
            // source's width.
            EXPECT_TRUE(fmt::ReadTiffImage(ZuString(video->GetFileName()), &image, false));
            EXPECT_EQ(image.GetWidth(), 3);
        }
        for (const std::string& file : Listing(dir.Path("")))
            if (!before.count(file)) {
                // Searching backwards from position 0 can match at the start alone, so this tests
                // for the prefix. It catches intermediate files left outside the media folder.
                EXPECT_EQ(file.rfind("scene.ptm/", 0), 0u) << file;
            }
        reader.reset();
        std::filesystem::remove_all(dir.Path("scene.ptm"));
    }
}

TEST_F(MediaFilesTest, TheNameAHandlerConvertedToIsTaken)
{
    std::string source = Tiff();
    // Registered once, this handler serves both rounds.
    manager->CreateImageHandlerRegistry()->RegisterHandler(ZuString("tif"), ConvertingHandler);
    // Extracted under another name, or already under a TIFF name: the
    // handler gets the ".tif" name either way.
    for (const char* relative : {"photo.jpg", "photo.tif"}) {
        SCOPED_TRACE(relative);
        handled.clear();
        std::unique_ptr<HookReader> reader = Open({101, 0, source, relative});
        ZuMoxVideo* video = Clip(relative);
        EXPECT_TRUE(reader->ReadVideo(video));
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(Slashes(handled[0].c_str()), "1 " + dir.Path("scene.ptm/photo.tif") + " 3");
        // The name the handler assigned, not the one it was given, reaches the video. The
        // temporary-file record checked below has to follow it too, or the ".png" would be left
        // behind.
        EXPECT_EQ(Slashes(video->GetFileName()), dir.Path("scene.ptm/photo.png"));
        EXPECT_EQ(dir.ReadBytes("scene.ptm/photo.png"), "converted");
        EXPECT_EQ(DeletesAtTheEnd(dir.Path("scene.ptm/photo.png")), 1);
        // The handler deletes the ".tif" itself, while the extracted ".jpg" of the first round has
        // to be removed by the reader.
        for (const char* gone : {"scene.ptm/photo.jpg", "scene.ptm/photo.tif"})
            EXPECT_FALSE(std::filesystem::exists(dir.Path(gone))) << gone;
        reader.reset();
        std::filesystem::remove_all(dir.Path("scene.ptm"));
    }
}

TEST_F(MediaFilesTest, FilesOfTheUserAreNeverTouched)
{
    std::string source = Tiff();
    struct Case
    {
        const char* label;
        const char* userFile;
        const char* expected;
    } cases[] = {
        // Taken as it is: not read as TIFF, not renamed, not deleted.
        {"media-existing-user-file", "photo.jpg", "photo.jpg"},
        // The TIFF name is taken: used as it is, the extracted original removed.
        {"existing tif", "photo.tif", "photo.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder and the user's file are put in place before the read, exactly where the
        // reader would extract or convert to.
        ASSERT_EQ(mkdir(dir.Path("scene.ptm").c_str(), 0700), 0);
        dir.WriteBytes(std::string("scene.ptm/") + c.userFile, "the user's own");
        std::unique_ptr<HookReader> reader = Open({101, 0, source});
        // Includes the scene and the user's file, so equal listings afterwards mean that nothing
        // was added, renamed or removed. Listings hold names alone, which is why the content is
        // compared separately.
        std::set<std::string> before = Listing(dir.Path(""));
        ZuMoxVideo* video = Clip("photo.jpg");
        EXPECT_TRUE(reader->ReadVideo(video));
        EXPECT_EQ(Slashes(video->GetFileName()), dir.Path(std::string("scene.ptm/") + c.expected));
        EXPECT_EQ(dir.ReadBytes(std::string("scene.ptm/") + c.userFile), "the user's own");
        // Both 0 and -1 are fine here: a record that keeps the file, or no record. Only 1 would
        // delete the user's file.
        EXPECT_NE(DeletesAtTheEnd(dir.Path(std::string("scene.ptm/") + c.userFile)), 1);
        std::set<std::string> after = Listing(dir.Path(""));
        EXPECT_EQ(after, before);
        reader.reset();
        std::filesystem::remove_all(dir.Path("scene.ptm"));
    }
}

TEST_F(MediaFilesTest, ADotInTheFolderAndANameWithoutExtension)
{
    SCOPED_TRACE("media-dot-in-folder, media-name-without-extension");
    std::string source = Tiff();
    ASSERT_EQ(mkdir(dir.Path("media.v2").c_str(), 0700), 0);
    // Taken before Open, unlike in the other tests, so the scene file counts as new and is
    // excepted by name below.
    std::set<std::string> before = Listing(dir.Path(""));
    // The extracted path ends in "media.v2/scene.ptm/photo". Cutting at the last dot of the whole
    // path would give "media.v2/scene.tif", outside the media folder; the name and the listing
    // checks both rule that out.
    std::unique_ptr<HookReader> reader = Open({101, 0, source, "photo"}, "media.v2/scene.mox");
    ZuMoxVideo* video = Clip("photo");
    EXPECT_TRUE(reader->ReadVideo(video));
    EXPECT_EQ(Slashes(video->GetFileName()), dir.Path("media.v2/scene.ptm/photo.tif"));
    for (const std::string& file : Listing(dir.Path("")))
        if (!before.count(file) && file != "media.v2/scene.mox") {
            EXPECT_EQ(file.rfind("media.v2/scene.ptm/", 0), 0u) << file;
        }
}

TEST_F(MediaFilesTest, TheVersion5MediaSection)
{
    dir.WriteBytes("clip.avi", "clip");
    dir.WriteBytes("other.avi", "other");
    SceneRecipe recipe = Version5Scene();
    recipe.extraTop.push_back([](ZuMox& mox) {
        mox.BeginField("Media");
        mox.OpenFieldBlock();
        mox.BeginField("Video");
        mox.OpenFieldBlock();
        // The first block of a name is the one used.
        for (const char* file : {"clip.avi", "other.avi"}) {
            mox.BeginField("Video");
            mox.WriteValueString("Video::Clip1");
            mox.OpenFieldBlock();
            mox.WriteStringField("Type", "Clip");
            mox.WriteIntField("Version", 100);
            mox.WriteStringField("Filename", file);
            mox.EndFieldBlock();
        }
        // A block whose type is not "Clip". The texture that names it is expected to keep its own
        // file name.
        mox.BeginField("Video");
        mox.WriteValueString("Video::Still");
        mox.OpenFieldBlock();
        mox.WriteStringField("Type", "Still");
        mox.WriteStringField("Filename", "other.avi");
        mox.EndFieldBlock();
        mox.EndFieldBlock();
        mox.EndFieldBlock();
    });
    ASSERT_FALSE(WriteSceneFile(dir, recipe).empty());
    HookReader reader(manager);
    ASSERT_TRUE(reader.FileOpen(dir.Path("scene.mox").c_str()));
    fmt::ZuMoxTexture* texture = nullptr;
    fmt::ZuMoxTexture* still = nullptr;
    fmt::ZuMoxCamera* camera = nullptr;
    fmt::ZuMoxLight* light = nullptr;
    // Called during Read to supply the objects the media names are resolved for. The pointers are
    // captured by reference so they can be checked after the read.
    reader.objects = [&](HookReader&, ZuMoxSceneContainer* into) {
        fmt::ZuMoxSceneContent* content = into->GetSceneContent();
        texture = manager->CreateTexture("Wood");
        texture->SetMediaName("Video::Clip1");
        still = manager->CreateTexture("Stone");
        still->SetMediaName("Video::Still");
        still->SetFileName("kept.png");
        content->AddTexture(texture);
        content->AddTexture(still);
        ZuMoxNode* cameraNode = manager->CreateNode("Camera");
        camera = manager->CreateCamera();
        cameraNode->SetNodeAttribute(camera);
        camera->SetBackgroundMediaName("Video::Clip1");
        ZuMoxNode* lightNode = manager->CreateNode("Light");
        light = manager->CreateLight();
        lightNode->SetNodeAttribute(light);
        // The light has its media name in the file name itself, and the read replaces it with the
        // path.
        light->SetFileName("Video::Clip1");
        into->GetRootNode()->AddChild(cameraNode);
        into->GetRootNode()->AddChild(lightNode);
    };
    Options options = NewOptions();
    options->SetOption(fmt::eMoxOptionTextures, true);
    ASSERT_TRUE(reader.Read(scene, options.get()));
    // The absolute name is built from the scene's folder, the relative one stays as written in the
    // block.
    EXPECT_EQ(Slashes(texture->GetFileName()), dir.Path("clip.avi"));
    EXPECT_EQ(Slashes(texture->GetRelativeFileName()), "clip.avi");
    EXPECT_STREQ(still->GetFileName(), "kept.png");
    EXPECT_EQ(Slashes(camera->GetBackgroundTextureName()), dir.Path("clip.avi"));
    EXPECT_EQ(Slashes(light->GetFileName()), dir.Path("clip.avi"));
}

TEST_F(MediaFilesTest, GobosReachTheLightsThatNameThem)
{
    SceneRecipe recipe = Version5Scene();
    recipe.extraTop.push_back([](ZuMox& mox) {
        mox.BeginField("GoboManager");
        mox.OpenFieldBlock();
        // The three flags arrive on the light as ground projection on, volumetric light off and
        // front facing volumetric light on.
        WriteGobo(mox, "G1", "/gobos/one.png", {1, 0, 1});
        // The first link carries the "Model::" prefix and still reaches the node "Lamp". The
        // second names a gobo that is not defined, so its light must stay unchanged.
        for (const char* light : {"Model::Lamp", "Lamp2"}) {
            mox.BeginField("LightGobo");
            mox.WriteValueString(light);
            mox.WriteValueString(std::string(light) == "Lamp2" ? "Unknown" : "G1");
            mox.EndField();
        }
        mox.EndFieldBlock();
    });
    ASSERT_FALSE(WriteSceneFile(dir, recipe).empty());
    // Through the read's option, or with the option off by a read of the
    // "GoboManager" field on its own at the top level.
    for (bool byOption : {true, false}) {
        SCOPED_TRACE(byOption ? "by the option" : "on its own");
        // Each round starts from an empty manager. The scene pointer has to be renewed with it,
        // since the old container is gone.
        manager->DestroyAllObjects();
        scene = manager->CreateSceneContainer();
        HookReader reader(manager);
        ASSERT_TRUE(reader.FileOpen(dir.Path("scene.mox").c_str()));
        fmt::ZuMoxLight* lights[2] = {};
        reader.objects = [&](HookReader&, ZuMoxSceneContainer* into) {
            const char* names[] = {"Lamp", "Lamp2"};
            for (int i = 0; i < 2; ++i) {
                ZuMoxNode* node = manager->CreateNode(names[i]);
                lights[i] = manager->CreateLight();
                node->SetNodeAttribute(lights[i]);
                // The flags start as the opposite of the gobo's 1, 0, 1, so each one that is
                // applied shows as a change.
                lights[i]->SetFileName("before.png");
                lights[i]->SetDrawGroundProjection(false);
                lights[i]->SetDrawVolumetricLight(true);
                lights[i]->SetDrawFrontFacingVolumetricLight(false);
                into->GetRootNode()->AddChild(node);
            }
        };
        ZuMoxSceneContainer* into = scene;
        // Reads the gobos here only when the option is off, so in either round they come from a
        // single source.
        reader.beforeMerges = [&](HookReader& r) {
            if (!byOption)
                r.ReadGoboManager(into);
        };
        Options options = NewOptions();
        options->SetOption(fmt::eMoxOptionGobos, byOption);
        ASSERT_TRUE(reader.Read(scene, options.get()));
        EXPECT_STREQ(lights[0]->GetFileName(), "/gobos/one.png");
        EXPECT_TRUE(lights[0]->GetDrawGroundProjection());
        EXPECT_FALSE(lights[0]->GetDrawVolumetricLight());
        EXPECT_TRUE(lights[0]->GetDrawFrontFacingVolumetricLight());
        // The light linked to "Unknown" keeps the file name and the three flags it started with.
        EXPECT_STREQ(lights[1]->GetFileName(), "before.png");
        EXPECT_FALSE(lights[1]->GetDrawGroundProjection());
        EXPECT_TRUE(lights[1]->GetDrawVolumetricLight());
        EXPECT_FALSE(lights[1]->GetDrawFrontFacingVolumetricLight());
    }
}

}  // namespace
