// Damaged copies of scene files, each written to disk and taken through the
// whole read road: open, read options with the content scan and its
// write-back, read. Every one must end well or with a code of the reader
// table, never read outside its bytes (the sanitizers watch) or ask the heap
// for a block larger than the file beyond the fixed tables; a file that did
// not open is never written, and a file that got a Summary gives the same
// options when opened again. Hangs are left to the test's timeout.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "HeapLargestRequest.h"
#include "MoxModelFixture.h"
#include "MoxMutations.h"
#include "MoxReaderFixture.h"
#include "MoxSettingsFixture.h"
#include "ReusedScene.h"
#include "TimeBound.h"

namespace {

using namespace moxtest;
namespace fmt = moxsdk_2005_08_beta1;

struct Sample
{
    const char* name;
    SceneRecipe recipe;
    bool plainLittle;
    // Model bodies of every kind instead of the recipe, when set.
    const ModelFileRecipe* models = nullptr;
};

std::vector<Sample> Samples()
{
    std::vector<Sample> samples;
    SceneRecipe counted = CountedScene();
    counted.takes.takes[0].fileName = "walk.tak";
    samples.push_back({"counted", counted, true});
    SceneRecipe summary = CountedScene();
    summary.appendedSections = 3;
    summary.summaryAt = 1;
    summary.summary.takes = counted.takes;
    summary.summary.counts[0] = 7;
    samples.push_back({"summary", summary, true});
    SceneRecipe six;
    six.password = "secret";
    six.takes = counted.takes;
    samples.push_back({"version 6 with a password", six, true});
    SceneRecipe big = CountedScene();
    big.encoding = Encoding::BinaryBig;
    samples.push_back({"big-endian", big, false});
    SceneRecipe ascii = CountedScene();
    ascii.encoding = Encoding::Ascii;
    samples.push_back({"ascii", ascii, false});
    SceneRecipe encrypted = CountedScene();
    encrypted.encrypted = true;
    samples.push_back({"encrypted", encrypted, false});
    samples.push_back({"animated", AnimatedScene(), true});
    samples.push_back({"characters", CharacterScene(), true});
    // The counts are read alike in both layouts: their number changes run once.
    samples.push_back({"version 5 settings and poses", SettingsScene(true), false});
    samples.push_back({"version 6 settings and poses", SettingsScene(false), true});
    static const ModelFileRecipe modelsFive = SampleModels(true);
    static const ModelFileRecipe modelsSix = SampleModels(false);
    samples.push_back({"version 5 model bodies", SceneRecipe(), true, &modelsFive});
    samples.push_back({"version 6 model bodies", SceneRecipe(), true, &modelsSix});
    return samples;
}

// Times written into a section older than ticks come back through seconds.
OptionsView Comparable(OptionsView view, bool secondsOnly)
{
    if (secondsOnly)
        for (TakeView& take : view.takes)
            take.localStart = take.localStop = take.referenceStart = take.referenceStop = 0;
    return view;
}

class ReaderMutationTest : public ReaderTest, public ::testing::WithParamInterface<std::size_t>
{
protected:
    // One variant through the road. Files it leaves in the folder are the
    // variant's own and what its media folder got.
    void Run(const std::string& variant, int index)
    {
        SCOPED_TRACE(index);
        std::set<std::string> before = Files();
        RunRoad(variant);
        for (const std::string& file : Files())
            if (!before.count(file) && file != "mutant.mox") {
                EXPECT_EQ(file.rfind("mutant.ptm/", 0), 0u) << file;
            }
        std::error_code ignored;
        std::filesystem::remove_all(dir.Path("mutant.ptm"), ignored);
    }

    std::set<std::string> Files()
    {
        std::set<std::string> files;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(dir.Path(""), error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (!it->is_directory())
                files.insert(std::filesystem::relative(it->path(), dir.Path("")).string());
        return files;
    }

    void RunRoad(const std::string& variant)
    {
        dir.WriteBytes("mutant.mox", variant);
        std::string path = dir.Path("mutant.mox");
        OptionsView first;
        bool gotOptions = false;
        bool secondsOnly = false;
        {
            // Each copy starts from a scene as made, with nothing an earlier
            // copy made: its requests of the heap are its own.
            ASSERT_NE(m_reused.GetScene(), nullptr);
            ZuMoxReaderMox reader(m_reused.GetManager(), nullptr);
            HeapLargestRequest::Largest() = 0;
            if (!reader.FileOpen(path.c_str())) {
                ExpectReaderCode(reader);
                EXPECT_EQ(dir.ReadBytes("mutant.mox"), variant);
                ++m_refused;
                m_reused.Reset();
                return;
            }
            Options options(reader.GetReadOptions(nullptr, true));
            if (options) {
                first = ViewOf(*options);
                gotOptions = true;
            }
            Options read = options ? std::move(options) : NewOptions();
            if (!reader.Read(m_reused.GetScene(), read.get())) {
                ExpectReaderCode(reader);
                ++m_failedReads;
            }
            EXPECT_LE(HeapLargestRequest::Largest(), variant.size() + 4096 + m_fixedTables);
            reader.FileClose();
        }
        m_reused.Reset();
        ZuMoxReaderMox again(manager, nullptr);
        if (!gotOptions || !again.FileOpen(path.c_str()))
            return;
        int major = 0, minor = 0, revision = 0;
        again.GetFileVersion(major, minor, revision);
        secondsOnly = major < 2 || (major == 2 && minor == 0 && revision < 1);
        Options summary(again.GetReadOptions(nullptr, false));
        if (summary) {
            ++m_summaries;
            EXPECT_EQ(Comparable(ViewOf(*summary), secondsOnly), Comparable(first, secondsOnly));
        }
    }

    static void ExpectReaderCode(const ZuMoxReaderMox& reader)
    {
        EXPECT_GE(reader.GetErrorCode(), 0);
        EXPECT_LT(reader.GetErrorCode(), ZuMoxReader::eErrorCount) << reader.GetErrorText();
    }

    // The fixed tables a read of several models asks for at once.
    std::size_t m_fixedTables = 0;
    ReusedScene m_reused;
    int m_refused = 0;
    int m_failedReads = 0;
    int m_summaries = 0;
};

TEST_P(ReaderMutationTest, DamagedScenesReadOrFailWithAReaderCode)
{
    const TimeBound bound("MOX damaged scenes", std::chrono::seconds(600));
    HeapLargestRequest largest;
    const std::vector<Sample> samples = Samples();
    const Sample& sample = samples[GetParam()];
    SCOPED_TRACE(sample.name);
    std::string bytes = sample.models ? WriteModelFile(dir, *sample.models, "sample.mox")
                                      : WriteSceneFile(dir, sample.recipe, "sample.mox");
    ASSERT_FALSE(bytes.empty());
    m_refused = m_failedReads = m_summaries = 0;
    // A character's holder indexes its few hundred properties, and the
    // manager lists their handles, in tables of up to 64 KiB.
    m_fixedTables = 65536;
    std::vector<std::string> variants = Mutations(bytes, sample.plainLittle, false);
    for (std::size_t i = 0; i < variants.size(); ++i)
        Run(variants[i], static_cast<int>(i));
    // The damage reaches every step of the road.
    EXPECT_GT(m_refused, 0);
    EXPECT_LT(m_refused, static_cast<int>(variants.size()));
    if (sample.recipe.encoding != Encoding::Ascii && !sample.recipe.encrypted) {
        EXPECT_GT(m_summaries, 0);
    }
}

// One sample a case, so that the samples run side by side.
INSTANTIATE_TEST_SUITE_P(Samples, ReaderMutationTest, ::testing::Range<std::size_t>(0, Samples().size()));

}  // namespace
