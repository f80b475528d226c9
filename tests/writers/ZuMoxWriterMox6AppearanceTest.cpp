// Materials, textures, deformers and videos in the version 6 layout: what
// the blocks hold, what reads back, and media embedded from regular files
// only, with the scene's names as they were.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <sys/stat.h>

#include "Mox6Fixture.h"
#include "base/ZugeAffineMatrix.h"
#include "base/ZugeMatrixMath.h"
#include "geometry/ZuImageBuffer.h"
#include "geometry/ZuImageHandlerRegistry.h"
#include "geometry/ZuMoxDeformer.h"
#include "geometry/ZuMoxLink.h"
#include "scene/ZuMoxPropertyHandler.h"
#include "geometry/ZuMoxMaterial.h"
#include "geometry/ZuMoxMesh.h"
#include "geometry/ZuMoxTexture.h"
#include "geometry/ZuMoxVideo.h"
#include "io/IMoxObject.h"
#include "scene/ZuMoxSceneContent.h"

namespace mox6test {
namespace {

using scenedump::DumpObject;
using scenedump::SameDump;

// The values of a field of one object block ("Kind", full name) as texts.
std::vector<std::string> BlockField(const std::string& path, const char* kind, const std::string& name,
                                    const char* field, const char* inner = nullptr)
{
    // Problems come back as a single text in brackets, so a test sees them as an ordinary mismatch
    // and can look at element 0. A field that is there but has no values gives an empty vector, so
    // element 0 may be used only where at least one value is certain.
    std::vector<std::string> values;
    ZuMox mox;
    if (!mox.FileOpen(path.c_str(), false, true, nullptr) || !mox.FindField("Objects") || !mox.EnterFieldBlock())
        return {"(no file)"};
    for (int k = 0; k < mox.GetFieldInstanceCount(kind); ++k) {
        if (!mox.FindFieldInstance(kind, k))
            break;
        // The block's first value is its full name. The block is entered only when that matches;
        // other instances are passed by without opening them.
        const char* value = mox.ReadValueString();
        if (!value || name != value || !mox.EnterFieldBlock())
            continue;
        // With inner given, the field is looked up one block deeper. A missing inner block and a
        // missing field give the same "(absent)".
        if (inner && (!mox.FindField(inner) || !mox.EnterFieldBlock()))
            return {"(absent)"};
        if (!mox.FindField(field))
            return {"(absent)"};
        // The count is taken once, before the first read, and then runs down, so reading values
        // cannot change the number of steps.
        for (int v = mox.GetFieldValueCount(); v > 0; --v) {
            // Binary numbers are turned into text by Number, which loses nothing: the tests can
            // compare them as texts or get the same double back with stod. Ascii values are taken
            // as the text in the file.
            if (mox.IsBinary() && mox.GetValueType() == 'D') {
                values.push_back(scenedump::Number(mox.ReadValueDouble()));
                continue;
            }
            if (mox.IsBinary() && mox.GetValueType() == 'I') {
                values.push_back(std::to_string(mox.ReadValueInt()));
                continue;
            }
            const char* text = mox.GetValueType() == 'R' ? "(raw)" : mox.ReadValueString();
            values.push_back(text ? text : "");
        }
        return values;
    }
    return {"(no block)"};
}

// Adds to the common object dump the fields that TextureDump reads through getters. The cropping
// values are printed without spaces: 1, 2, 3 and 0 appear as "crop 1230".
std::string TextureDump(ZuMoxTexture* texture)
{
    std::ostringstream out;
    out << DumpObject("Texture", texture) << "  type " << scenedump::Text(texture->GetTextureTypeName()) << " file "
        << scenedump::Text(texture->GetFileName()) << " relative " << scenedump::Text(texture->GetRelativeFileName())
        << " uv " << scenedump::Number(texture->GetUVTranslation()[0]) << " "
        << scenedump::Number(texture->GetUVTranslation()[1]) << " " << scenedump::Number(texture->GetUVScaling()[0])
        << " " << scenedump::Number(texture->GetUVScaling()[1]) << " alpha " << texture->GetAlphaSource() << " crop "
        << texture->GetCropping1() << texture->GetCropping2() << texture->GetCropping3() << texture->GetCropping4()
        << "\n";
    return out.str();
}

TEST_F(Mox6Test, MaterialsAndTexturesReadBack)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMaterial* material = manager->CreateMaterial("Steel");
    material->SetShadingModel("Phong");
    scene->GetSceneContent()->AddMaterial(material);
    std::vector<ZuMoxTexture*> textures;
    // One texture per alpha source. The last cropping value is the same number, so the textures
    // also differ in a field that is not the source.
    for (int alpha : {0, 1, 2, 3}) {
        ZuMoxTexture* texture = manager->CreateTexture(("Map" + std::to_string(alpha)).c_str());
        texture->SetUVTranslation(ZugeTVector2(0.25, -0.5));
        texture->SetUVScaling(ZugeTVector2(2, 4));
        texture->SetAlphaSource(alpha);
        texture->SetCropping(1, 2, 3, alpha);
        scene->GetSceneContent()->AddTexture(texture);
        textures.push_back(texture);
    }
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "looks.mox"));
    std::string path = dir.Path("looks.mox");
    // The name was set as "Phong"; the block holds it in lower case.
    EXPECT_EQ(BlockField(path, "Material", "Material::Steel", "ShadingModel"), std::vector<std::string>{"phong"});
    // Indexed by the alpha source that was set: 1 gives "RGB_Intensity", and 3, for which the file
    // has no name of its own, gives "None" just like 0.
    const char* const sources[] = {"None", "RGB_Intensity", "Alpha_Black", "None"};
    for (int alpha = 0; alpha < 4; ++alpha)
        EXPECT_EQ(BlockField(path, "Texture", "Texture::Map" + std::to_string(alpha), "Texture_Alpha_Source"),
                  std::vector<std::string>{sources[alpha]});
    // The same file is rewritten in each mode, so each read has to follow its own write directly.
    for (int mode : {0, 1, 2}) {
        ASSERT_TRUE(WriteFile(scene, options.get(), mode, "looks.mox"));
        ZuMoxSceneContainer* read = ReadFile("looks.mox");
        ASSERT_NE(read, nullptr);
        // Found by name: the content lists them once their connections are read.
        ZuMoxSdkManager* reading = readers.back().get();
        // The manager is the last one in readers, so no other read may come between ReadFile and
        // this lookup. The object was created as "Steel" but is looked up with its "Material::"
        // prefix, as in the file.
        ZuMoxMaterial* steel = reading->FindMaterial("Material::Steel", 0);
        ASSERT_NE(steel, nullptr);
        EXPECT_TRUE(SameDump(DumpObject("Material", material), DumpObject("Material", steel)));
        for (int i = 0; i < 4; ++i) {
            ZuMoxTexture* back = reading->FindTexture(textures[i]->GetName(), 0);
            ASSERT_NE(back, nullptr) << i;
            // Sources past the table come back as none.
            if (i == 3)
                textures[i]->SetAlphaSource(0);
            EXPECT_TRUE(SameDump(TextureDump(textures[i]), TextureDump(back))) << i;
            // Puts the out-of-table source back, so that the write of the next mode starts from it
            // again and not from 0.
            if (i == 3)
                textures[i]->SetAlphaSource(3);
        }
    }
}

// Compares all 16 elements by absolute difference; one that equals the tolerance still passes.
bool Near(const ZugeAffineMatrix& a, const ZugeAffineMatrix& b, double tolerance)
{
    const double* x = a;
    const double* y = b;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(x[i] - y[i]) > tolerance)
            return false;
    return true;
}

TEST_F(Mox6Test, SkinsAndClustersFromLinks)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxNode* root = scene->GetRootNode();
    ZuMoxNode* bone = Below(manager, root, "Bone", Skeleton(manager, 1));
    ZuMoxNode* holder = Below(manager, root, "Holder", nullptr);
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->InitControlPoints(3);
    Below(manager, root, "Body", mesh);
    struct Row
    {
        ZugeTVector t, r, s;
    };
    // Each link takes one row for its own transform and the other row for the transform of its
    // link node, so a mix-up of the two matrices cannot pass. The second row adds a uniform scale
    // and a rotation of 90 degrees.
    const Row rows[] = {{ZugeTVector(1, 2, 3), ZugeTVector(10, 20, 30), ZugeTVector(1, 1, 1)},
                        {ZugeTVector(-4, 0, 2), ZugeTVector(0, 90, -45), ZugeTVector(2, 2, 2)}};
    for (int i = 0; i < 2; ++i) {
        ZuMoxLink* link = manager->CreateLink();
        link->SetLink(bone);
        // Only the first link gets an associate model and a parent transform. The second goes
        // without, which lets the test check that the blocks for them are left out.
        if (i == 0) {
            link->SetAssociateModel(holder);
            link->SetTransformParentMatrix(ZugeAffineMatrix(ZugeTVector(0, 5, 0), ZugeTVector(0, 0, 90),
                                                            ZugeTVector(1, 1, 1)));
        }
        link->SetLinkMode(i);
        // The control point index equals the row number and serves later to tell which link a
        // cluster came from. The weights are 0.25 and 1.25.
        link->AddControlPointIndex(i, 0.25 + i);
        link->SetTransformTranslation(rows[i].t);
        link->SetTransformRotation(rows[i].r);
        link->SetTransformScaling(rows[i].s);
        // Translation and rotation come from the other row, and no scaling is set for the link
        // transform; the check below therefore expects a scale of 1.
        link->SetTransformLinkTranslation(rows[1 - i].t);
        link->SetTransformLinkRotation(rows[1 - i].r);
        mesh->AddLink(link);
    }
    // A deformer of the caller's own, sheared: it stays, and is written rebuilt.
    ZuMoxDeformer* own = manager->CreateDeformer("Own", "Cluster");
    ZugeAffineMatrix sheared;
    double* m = sheared;
    // Row 1 becomes (0.5, 1, 0), of length sqrt(0.25 + 1) = sqrt(1.25), and is no longer at a
    // right angle to row 0.
    m[4] = 0.5;  // row 1 leans on x
    m[12] = 3;
    own->SetTransformLinkMatrix(sheared);
    scene->AddDeformer(own);
    // Counted after the caller's deformer was added, so the check after the write shows both that
    // this one stays and that none made for the links remains.
    const int before = scene->GetDeformerCount(0);

    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "skin.mox"));
    EXPECT_EQ(scene->GetDeformerCount(0), before);
    EXPECT_EQ(scene->GetDeformer(0, 0), own);
    std::string path = dir.Path("skin.mox");
    ZuMox probe;
    ASSERT_TRUE(probe.FileOpen(path.c_str(), false, true, nullptr));
    ASSERT_TRUE(probe.FindField("Objects") && probe.EnterFieldBlock());
    std::vector<std::string> skins, clusters;
    for (int k = 0; k < probe.GetFieldInstanceCount("Deformer"); ++k) {
        // The two reads below rely on the order of the values in the block: first the name, then
        // the type.
        probe.FindFieldInstance("Deformer", k);
        std::string name = probe.ReadValueString();
        std::string type = probe.ReadValueString();
        (type == "Skin" ? skins : clusters).push_back(name);
    }
    // One skin for the mesh, and three clusters: one for each of the two links plus "Own". These
    // are assertions because skins[0] is used right after.
    ASSERT_EQ(skins.size(), 1u);
    ASSERT_EQ(clusters.size(), 3u);
    EXPECT_NE(BlockField(path, "Deformer", skins[0], "Link_DeformAcuracy")[0], "(absent)");
    // The rebuilt link transform keeps the rows' lengths and loses the shear.
    std::vector<std::string> link = BlockField(path, "Deformer", "SubDeformer::Own", "TransformLink");
    // Guards the conversion below; a marker such as "(absent)" has size 1 and would make stod
    // throw.
    ASSERT_EQ(link.size(), 16u);
    double r[16];
    for (int i = 0; i < 16; ++i)
        r[i] = std::stod(link[i]);
    // The product of rows 0 and 1 was 0.5 before the write. Zero shows that the shear is gone, and
    // the next check that row 1 kept its length.
    double dot = r[0] * r[4] + r[1] * r[5] + r[2] * r[6];
    EXPECT_NEAR(dot, 0.0, 1e-12);
    EXPECT_NEAR(std::sqrt(r[4] * r[4] + r[5] * r[5] + r[6] * r[6]), std::sqrt(1.25), 1e-12);
    // Compared exactly: the translation is carried over as it was, and the text form of a binary
    // double keeps its full value.
    EXPECT_EQ(r[12], 3.0);
    EXPECT_EQ(BlockField(path, "Deformer", "SubDeformer::Own", "Mode")[0], "(absent)");
    EXPECT_EQ(BlockField(path, "Deformer", "SubDeformer::Own", "TransformParent")[0], "(absent)");
    EXPECT_EQ(BlockField(path, "Deformer", "SubDeformer::Own", "AssociateModel")[0], "(absent)");

    // Rigid and uniformly scaled transforms come back within 1e-9 once
    // "Transform" is taken out of the link's space again, as readers do.
    int matched = 0;
    for (const std::string& name : clusters) {
        std::vector<std::string> indexes = BlockField(path, "Deformer", name, "Indexes");
        // "Own" was given no control points, so it has no single index and is passed over. The
        // count after the loop makes sure that neither link cluster was passed over too.
        if (indexes.size() != 1)
            continue;
        int row = std::stoi(indexes[0]);
        ASSERT_TRUE(row == 0 || row == 1);
        EXPECT_EQ(BlockField(path, "Deformer", name, "Weights"),
                  std::vector<std::string>{scenedump::Number(0.25 + row)});
        // Mode 0 leaves the field out; mode 1, set on the second link, is written as "Additive".
        EXPECT_EQ(BlockField(path, "Deformer", name, "Mode")[0], row == 1 ? "Additive" : "(absent)");
        // Reads 16 texts into a matrix. With any other number of values the matrix stays as
        // constructed, and the comparison that follows has to catch it.
        auto matrix = [&](const char* field, const char* inner) {
            std::vector<std::string> values = BlockField(path, "Deformer", name, field, inner);
            ZugeAffineMatrix out;
            double* m = out;
            for (int i = 0; i < 16 && values.size() == 16; ++i)
                m[i] = std::stod(values[i]);
            return out;
        };
        ZugeAffineMatrix linkMatrix = matrix("TransformLink", nullptr);
        ZugeAffineMatrix relative = matrix("Transform", nullptr);
        ZugeAffineMatrix back;
        // The file holds the transform relative to the link, so link times relative gives the
        // original back. The order of the factors matters, as the two do not commute.
        ZugeMatrixMultiply(back, linkMatrix, relative);
        EXPECT_TRUE(Near(back, ZugeAffineMatrix(rows[row].t, rows[row].r, rows[row].s), 1e-9)) << row;
        EXPECT_TRUE(Near(linkMatrix, ZugeAffineMatrix(rows[1 - row].t, rows[1 - row].r, ZugeTVector(1, 1, 1)), 1e-9));
        // Only the link with an associate model has its block, only the
        // one with a parent transform that matrix.
        EXPECT_EQ(BlockField(path, "Deformer", name, "Transform", "AssociateModel").size(), row == 0 ? 16u : 1u);
        if (row == 0)
            EXPECT_TRUE(Near(matrix("TransformParent", nullptr),
                             ZugeAffineMatrix(ZugeTVector(0, 5, 0), ZugeTVector(0, 0, 90), ZugeTVector(1, 1, 1)), 1e-9));
        else
            EXPECT_EQ(BlockField(path, "Deformer", name, "TransformParent")[0], "(absent)");
        ++matched;
    }
    // Without this the test would pass even if the loop had skipped all clusters.
    EXPECT_EQ(matched, 2);
}

TEST_F(Mox6Test, VideosEmbedRegularFilesOnly)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    // The explicit length keeps the zero byte in the middle, where a plain literal would end the
    // string: 9 + 1 + 15 characters and the closing zero make 26. Embedding has to carry such
    // bytes through unchanged.
    dir.WriteBytes("picture.png", std::string("PNG bytes\0 of the picture", 26));
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // does. A writer that opened it would hang the test.
    ASSERT_EQ(mkfifo(dir.Path("pipe.png").c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path("folder.png")));
    // A FIFO, a folder and a device without end: none is read.
    for (const char* name : {"picture.png", "pipe.png", "folder.png", "zero.png"}) {
        ZuMoxVideo* video = manager->CreateVideo(name);
        // "zero.png" is only a video name; its file is the device, which would deliver bytes for
        // as long as it is read.
        video->SetFileName(std::string(name) == "zero.png" ? "/dev/zero" : dir.Path(name).c_str());
        scene->GetSceneContent()->AddVideo(video);
    }
    Options options = NewOptions();
    options->SetOption(eMoxOptionEmbedMedia, true);
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eAscii, "plain.mox"));
    std::string ascii = dir.Path("plain.mox");
    // Embedding is switched on for this write too, yet the ascii block has none of these fields,
    // even for the regular file.
    for (const char* field : {"Content", "Version", "OriginalFormat", "OriginalFilename"})
        EXPECT_EQ(BlockField(ascii, "Video", "Video::picture.png", field)[0], "(absent)") << field;

    // Neither hangs the write: their content values are missing.
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "embedded.mox")) << lastStatus.Buffer();
    ZuMox mox;
    ASSERT_TRUE(mox.FileOpen(dir.Path("embedded.mox").c_str(), false, true, nullptr));
    ASSERT_TRUE(mox.FindField("Objects") && mox.EnterFieldBlock());
    int found = 0;
    for (int k = 0; k < mox.GetFieldInstanceCount("Video"); ++k) {
        mox.FindFieldInstance("Video", k);
        std::string name = mox.ReadValueString();
        ASSERT_TRUE(mox.EnterFieldBlock());
        // The field must be there for all four videos. Those that cannot be embedded differ by
        // having no value in it.
        ASSERT_TRUE(mox.FindField("Content"));
        int length = 0;
        // Asks for bytes only where a value exists. They are compared before EndReadField below,
        // while the field is still open.
        const void* bytes = mox.GetFieldValueCount() > 0 ? mox.ReadValueBytes(&length) : nullptr;
        if (name == "Video::picture.png") {
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length)),
                      dir.ReadBytes("picture.png"));
            ++found;
        } else {
            EXPECT_EQ(mox.GetFieldValueCount(), 0);
            ++found;
        }
        // Closes in reverse order of opening: the content field, the video's block, then the video
        // field, so that the next instance is looked up at the level of "Objects".
        mox.EndReadField();
        mox.LeaveFieldBlock();
        mox.EndReadField();
    }
    // Both branches count, so this confirms that all four videos were written, including the three
    // without content.
    EXPECT_EQ(found, 4);
    EXPECT_EQ(dir.ReadBytes("picture.png"), std::string("PNG bytes\0 of the picture", 26));
}

// Declared ahead because the next test uses it before its definition further down.
std::map<std::string, std::string> EmbeddedContents(const std::string& path);

TEST_F(Mox6Test, RelativeMediaPathsResolveBesideTheSceneFile)
{
    ASSERT_EQ(mkdir(dir.Path("scene").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.Path("scene/media").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.Path("work").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.Path("work/media").c_str(), 0700), 0);
    // Same relative path below two folders, with different contents: which text ends up embedded
    // tells which folder the path was resolved against.
    dir.WriteBytes("scene/media/pic.png", "the original");
    dir.WriteBytes("work/media/pic.png", "a decoy");
    // The stored form separates with a backslash, which names a file here.
    dir.WriteBytes("work/media\\pic.png", "a decoy");
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxVideo* video = manager->CreateVideo("Pic");
    video->SetFileName(dir.Path("scene/media/pic.png").c_str());
    scene->GetSceneContent()->AddVideo(video);
    Options options = NewOptions();
    options->SetOption(eMoxOptionEmbedMedia, true);
    // The working folder belongs to the whole process. It is put back before the result is
    // asserted, since a failed ASSERT leaves the test at once and later tests would run in the
    // wrong folder.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path("work"));
    bool ok = WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "scene/pic.mox");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(ok) << lastStatus.Buffer();
    // Relative to the folder of the scene file, not to the working folder, and with a backslash as
    // separator.
    EXPECT_EQ(BlockField(dir.Path("scene/pic.mox"), "Video", "Video::Pic", "RelativeFilename"),
              std::vector<std::string>{"media\\pic.png"});
    EXPECT_EQ(EmbeddedContents(dir.Path("scene/pic.mox"))["Video::Pic"], "the original");
}

TEST_F(Mox6Test, TheSceneAfterWrite)
{
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxMesh* mesh = manager->CreateMesh();
    mesh->InitControlPoints(3);
    ZuMoxNode* node = Below(manager, scene->GetRootNode(), "Body", mesh);
    ZuMoxNode* bone = Below(manager, scene->GetRootNode(), "Bone", Skeleton(manager, 1));
    ZuMoxMaterial* material = manager->CreateMaterial("Skin");
    ZuMoxTexture* texture = manager->CreateTexture("Freckles");
    texture->SetFileName(dir.Path("freckles.png").c_str());
    mesh->AddMaterial(material, 0);
    mesh->AddTexture(texture, 0);
    ZuMoxLink* link = manager->CreateLink();
    link->SetLink(bone);
    link->AddControlPointIndex(1, 1.0);
    mesh->AddLink(link);
    // A copy taken before the write, so the final comparison is not made against the very text it
    // checks.
    ZuString textureName(texture->GetFileName());
    Options options = NewOptions();
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "after.mox"));
    ZuMoxPropertyHandler* holder = node->GetPropertyHandler();
    // The material and the texture were added through the mesh, but their connections sit on the
    // node that holds it. Both must still be there after the write.
    EXPECT_TRUE(holder->IsConnectedSrc(material->GetPropertyHandler()));
    EXPECT_TRUE(holder->IsConnectedSrc(texture->GetPropertyHandler()));
    // The test adds no video itself. The one that is there afterwards was made for the texture's
    // file during the write, and it stays connected to the texture.
    EXPECT_EQ(scene->GetSceneContent()->GetVideoCount(), 1);
    EXPECT_NE(texture->GetConnectedVideo(), nullptr);
    // What is made from links for the file does not stay in the scene, while the link itself
    // remains on the mesh.
    EXPECT_EQ(scene->GetDeformerCount(0), 0);
    EXPECT_EQ(mesh->GetLinkCount(), 1);
    EXPECT_STREQ(texture->GetFileName(), textureName);
}

namespace handlers {

// A handler is a plain function and carries no data of its own, so the name reaches it through
// this variable. It has to be set before a write that uses Renaming.
std::string g_decoy;

// Decodes any ".pic" file into two pixels.
int Converting(int operation, ZuString&, ZuImageBuffer* image)
{
    // Accepts operation 0 only. As in the other handlers, 1 means declined and 0 means done.
    if (operation != 0)
        return 1;
    image->Init(2, 1, true, 0, 3);
    // Two pixels of three bytes each, filled with 0, 40, 80, 120, 160 and 200, which all fit into
    // a byte.
    for (int i = 0; i < 6; ++i)
        image->GetPixels()[i] = static_cast<unsigned char>(40 * i);
    return 0;
}

// Puts another name in and says it read the file, without pixels.
int Renaming(int operation, ZuString& fileName, ZuImageBuffer* image)
{
    if (operation != 0)
        return 1;
    // The name is passed by reference, so the caller sees the new one. The test checks that
    // neither the embedded bytes nor the video's file name follow it.
    fileName = g_decoy.c_str();
    image->Init(2, 1, false, 0, 3);
    return 0;
}

int Declining(int, ZuString&, ZuImageBuffer*)
{
    return 1;
}

}  // namespace handlers

// The bytes of each video's "Content" by video name, "(none)" without one.
std::map<std::string, std::string> EmbeddedContents(const std::string& path)
{
    std::map<std::string, std::string> out;
    ZuMox mox;
    if (!mox.FileOpen(path.c_str(), false, true, nullptr) || !mox.FindField("Objects") || !mox.EnterFieldBlock())
        return out;
    for (int k = 0; k < mox.GetFieldInstanceCount("Video"); ++k) {
        mox.FindFieldInstance("Video", k);
        std::string name = mox.ReadValueString();
        std::string& content = out[name];
        // Set first and replaced only when a value is found, so a video whose block or content is
        // missing keeps this marker. Bytes that cannot be read give an empty text instead, which
        // keeps the two cases apart.
        content = "(none)";
        if (!mox.EnterFieldBlock())
            continue;
        if (mox.FindField("Content") && mox.GetFieldValueCount() > 0) {
            int length = 0;
            const void* bytes = mox.ReadValueBytes(&length);
            content = bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length)) : "";
            mox.EndReadField();
        }
        mox.LeaveFieldBlock();
        mox.EndReadField();
    }
    return out;
}

TEST_F(Mox6Test, ImageHandlersConvertIntoThePrivateFolderOnly)
{
    // 16 characters, a zero byte and 5 more make 22, here without the literal's closing zero.
    const std::string original = std::string("original picture\0bytes", 22);
    handlers::g_decoy = dir.Path("decoy.pic");
    dir.WriteBytes("decoy.pic", "decoy bytes");
    struct Row
    {
        const char* label;
        ZuImageHandler handler;
        bool converted;
    };
    // The last member tells what to expect: a converted image, or the bytes of the original where
    // the handler gives no pixels or declines.
    const Row rows[] = {
        {"converting", &handlers::Converting, true},
        {"renaming", &handlers::Renaming, false},
        {"declining", &handlers::Declining, false},
    };
    // The writer's temporary folder goes into a folder of the test's own.
    const std::string temporary = dir.Path("tmp") + "/";
    ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
    TemporaryFolder scope(temporary);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A manager per row, so that a handler registered for one row cannot act in the next. The
        // objects of the row are created through it and are used only before it is deleted at the
        // end.
        ZuMoxSdkManager* local = ZuMoxSdkManager::Create();
        ZuImageHandlerRegistry* registry = local->CreateImageHandlerRegistry();
        registry->RegisterHandler("pic", row.handler);
        ZuMoxSceneContainer* scene = local->CreateSceneContainer();
        std::string file = std::string(row.label) + ".pic";
        dir.WriteBytes(file, original);
        ZuMoxVideo* video = local->CreateVideo("Clip");
        video->SetFileName(dir.Path(file).c_str());
        video->SetRelativeFileName(file.c_str());
        ZuMoxTexture* texture = local->CreateTexture("Tex");
        scene->GetSceneContent()->AddVideo(video);
        scene->GetSceneContent()->AddTexture(texture);
        texture->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler());
        // Copied before the write, as the handler may try to change the name during it.
        ZuString before(video->GetFileName());

        Options options = NewOptions();
        options->SetOption(eMoxOptionEmbedMedia, true);
        // Built on the row's own manager, whose registry holds the handler under test.
        ZuMoxWriterMox6 writer(local, nullptr);
        ASSERT_TRUE(writer.FileCreate(dir.Path("media.mox").c_str()));
        EXPECT_TRUE(writer.Write(scene, options.get()));
        EXPECT_TRUE(writer.FileClose());

        std::string content = EmbeddedContents(dir.Path("media.mox"))["Video::Clip"];
        if (row.converted)
            EXPECT_EQ(content.substr(0, 2), "II");  // a TIFF of its own
        else
            EXPECT_EQ(content, original);
        // The original is untouched and still there, the decoy too, and the
        // video names what it named before.
        EXPECT_EQ(dir.ReadBytes(file), original);
        EXPECT_EQ(dir.ReadBytes("decoy.pic"), "decoy bytes");
        EXPECT_STREQ(video->GetFileName(), before);
        // The converted image passes through this folder; once the file is closed, nothing of it
        // may remain.
        EXPECT_TRUE(std::filesystem::is_empty(temporary));
        delete local;
    }
}

// A disk that fills while a converted image is made and embedded: each
// case fails or fits whole, the original stays as it was, and nothing the
// writer made is left behind.
TEST_F(Mox6Test, FullDiskWhileConvertingLeavesNothingBehind)
{
    const std::string temporary = dir.Path("tmp") + "/";
    ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
    TemporaryFolder scope(temporary);
    manager->CreateImageHandlerRegistry()->RegisterHandler("pic", &handlers::Converting);
    const std::string original = std::string("original picture\0bytes", 22);
    dir.WriteBytes("clip.pic", original);
    ZuMoxSceneContainer* scene = manager->CreateSceneContainer();
    ZuMoxVideo* video = manager->CreateVideo("Clip");
    video->SetFileName(dir.Path("clip.pic").c_str());
    scene->GetSceneContent()->AddVideo(video);
    Options options = NewOptions();
    options->SetOption(eMoxOptionEmbedMedia, true);
    // A write without a limit comes first. It gives the size the loop works with, and the next
    // check confirms that conversion really takes place; otherwise the loop would test nothing of
    // it.
    ASSERT_TRUE(WriteFile(scene, options.get(), ZuMoxWriterMox6::eBinary, "whole.mox"));
    ASSERT_EQ(EmbeddedContents(dir.Path("whole.mox"))["Video::Clip"].substr(0, 2), "II");
    const long size = static_cast<long>(dir.ReadBytes("whole.mox").size());
    // Collects bare names from all levels, so a file left in any subfolder shows up as an extra
    // name.
    auto listing = [this] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path("")))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> expected = {"clip.pic", "tmp", "whole.mox", "limited.mox"};
    // Spreads about 40 limits from 0 up to just below the full size. A size of 20000 gives steps
    // of 500; the lower bound of 1 keeps the loop moving for sizes under 40, where the division
    // gives 0.
    for (long limit = 0; limit < size; limit += std::max(1L, size / 40)) {
        WriteOnFullDisk(scene, options.get(), ZuMoxWriterMox6::eBinary, limit);
        EXPECT_EQ(dir.ReadBytes("clip.pic"), original);
        EXPECT_TRUE(std::filesystem::is_empty(temporary)) << limit;
        std::set<std::string> names = listing();
        // Inserting a name that is already there changes nothing, so the comparison holds whether
        // or not the limited file exists.
        names.insert("limited.mox");  // made or not, as the limit allows
        EXPECT_EQ(names, expected) << limit;
        EXPECT_STREQ(video->GetFileName(), dir.Path("clip.pic").c_str());
    }
}

}  // namespace
}  // namespace mox6test
