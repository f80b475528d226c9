// Damaged copies of small field files, binary and ascii, each opened and read
// through: every one must open, or fail with the field file's own error, and
// in either case never read outside its bytes (the sanitizers watch), hang,
// or ask the heap for a block larger than the file (beyond the few fixed-size
// tables).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MoxFixture.h"
#include "MoxMutations.h"
#include "MoxWalk.h"
#include "HeapLargestRequest.h"

using moxsdk_2005_08_beta1::ZuMox;
using namespace moxtest;

namespace {

void WriteRichSection(ZuMox& mox, int index)
{
    if (index == 0)
        mox.WriteNodeId("password");
    mox.WriteIntField("Index", index);
    mox.OpenTypedFieldBlock("Model", "Model::Cube", "Mesh");
    mox.BeginField("Vertices");
    for (int i = 0; i < 24; ++i)
        mox.WriteValueDouble(i * 0.5);
    mox.EndField();
    mox.BeginField("Mixed");
    mox.WriteValueChar('c');
    mox.WriteValueInt(-1);
    mox.WriteValueInt64(1LL << 40);
    mox.WriteValueFloat(1.25f);
    mox.WriteValueString("Texture::Wood");
    mox.WriteValueString("second");
    mox.WriteValueTime(ZuTime(123456789));
    mox.EndField();
    const unsigned char raw[] = {1, 2, 3, 4, 5, 6, 7, 8};
    mox.WriteBytesField("Raw", raw, sizeof raw);
    mox.BeginField("Nested");
    mox.OpenFieldBlock();
    mox.WriteStringField("Deep", "value");
    mox.EndFieldBlock();
    mox.EndFieldBlock();
    mox.WriteIntField("Index", index + 100);
}

struct Sample
{
    const char* name;
    std::string bytes;
    bool plainLittle;  // records can be found by walking the bytes
    bool text = false;  // the ascii encoding
};

std::vector<Sample> Samples()
{
    ScratchDir dir;
    FileRecipe plain;
    for (int i = 0; i < 3; ++i)
        plain.sections.push_back([i](ZuMox& mox) { WriteRichSection(mox, i); });
    FileRecipe encrypted = plain;
    encrypted.encrypted = true;
    encrypted.sections.resize(2);
    FileRecipe ascii = plain;
    ascii.binary = false;
    ascii.sections.resize(1);
    std::vector<Sample> samples;
    std::string little = WriteFile(dir, plain);
    samples.push_back({"plain", little, true});
    samples.push_back({"big-endian", BigEndianTwin(little).Convert(), false});
    samples.push_back({"encrypted", WriteFile(dir, encrypted), false});
    samples.push_back({"ascii", WriteFile(dir, ascii), false, true});
    return samples;
}

bool IsFieldFileError(int code, const std::string& text)
{
    const std::string version = "MOX file version ", supported = " is not supported in this product";
    switch (code) {
    case ZuMox::eErrorCorrupted:
        return text == "File is corrupted" || text == "File is corrupted ";
    case ZuMox::eErrorVersionNotSupportedYet:
        return text == "Encryption type is not supported" ||
               (text.rfind(version, 0) == 0 && text.size() > version.size() + supported.size() &&
                text.compare(text.size() - supported.size(), supported.size(), supported) == 0);
    case ZuMox::eErrorFileNotOpened:
        return text == "Unable to open file ";
    default:
        return false;
    }
}

TEST(ZuMoxMutation, DamagedFilesOpenOrFailWithTheirError)
{
    std::vector<Sample> samples = Samples();
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        ASSERT_FALSE(sample.bytes.empty());
        // The intact file reads through without an error.
        WalkResult intact = MoxWalker().Walk(sample.bytes.data(), sample.bytes.size());
        ASSERT_TRUE(intact.opened);
        EXPECT_EQ(intact.errorCode, -1) << intact.errorText;
        EXPECT_GE(intact.values, 50);

        int opened = 0, variants = 0, failed = 0;
        HeapLargestRequest largest;
        for (const std::string& variant : Mutations(sample.bytes, sample.plainLittle, sample.text)) {
            ++variants;
            HeapLargestRequest::Largest() = 0;
            WalkResult result = MoxWalker().Walk(variant.data(), variant.size());
            opened += result.opened;
            failed += result.errorCode >= 0;
            if (result.errorCode >= 0) {
                ASSERT_TRUE(IsFieldFileError(result.errorCode, result.errorText))
                    << "variant " << variants << ": " << result.errorCode << " " << result.errorText;
            }
            ASSERT_LE(HeapLargestRequest::Largest(), variant.size() + 4096) << "variant " << variants;
        }
        // Every outcome occurs: the damage reaches past the header into the
        // sections. An ascii file's one section is read at its open.
        EXPECT_GT(opened, 0);
        EXPECT_LT(opened, variants);
        if (sample.text)
            EXPECT_EQ(failed, variants - opened);
        else
            EXPECT_GT(failed, variants - opened);
    }
}

}  // namespace
