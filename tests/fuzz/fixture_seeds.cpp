// Writes the starting corpus of an entry point from every fixture file of
// its format under tests/, each in the entry point's input form:
//   fixture_seeds bvh_fuzz|htr_fuzz|asf_amc_fuzz|motion_text_fuzz|mox FOLDER
// asf_amc_fuzz gets each skeleton alone and followed by each motion of its
// folder; motion_text_fuzz each file after the byte of each reader of its
// extension; mox the scene files, for every MOX entry point.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MotionTextFuzzKinds.h"
#include "SeedFiles.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The fixtures of one extension, in a fixed order.
std::vector<fs::path> Fixtures(const std::string& extension)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SB_TESTS_DIR))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// A seed named after the fixture's place under tests/.
std::string SeedName(const fs::path& fixture, const std::string& suffix = "")
{
    std::string name = fs::relative(fixture, SB_TESTS_DIR).string() + suffix;
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s bvh_fuzz|htr_fuzz|asf_amc_fuzz|motion_text_fuzz|mox folder\n", argv[0]);
        return 2;
    }
    const std::string entry = argv[1];
    std::map<std::string, std::string> seeds;
    if (entry == "bvh_fuzz" || entry == "htr_fuzz" || entry == "mox") {
        const std::string extension = entry == "bvh_fuzz" ? ".bvh" : entry == "htr_fuzz" ? ".htr" : ".mox";
        for (const fs::path& fixture : Fixtures(extension))
            seeds[SeedName(fixture)] = Read(fixture);
    } else if (entry == "asf_amc_fuzz") {
        const std::vector<fs::path> motions = Fixtures(".amc");
        for (const fs::path& skeleton : Fixtures(".asf")) {
            seeds[SeedName(skeleton)] = Read(skeleton);
            for (const fs::path& motion : motions)
                if (motion.parent_path() == skeleton.parent_path())
                    seeds[SeedName(skeleton, "+" + motion.filename().string())] =
                        Read(skeleton) + "#--amc--\n" + Read(motion);
        }
    } else if (entry == "motion_text_fuzz") {
        for (int i = 0; i < kMotionTextFuzzKindCount; ++i)
            for (const fs::path& fixture : Fixtures(kMotionTextFuzzKinds[i].extension))
                seeds[SeedName(fixture, "-" + std::to_string(i))] = char(i) + Read(fixture);
    } else {
        std::fprintf(stderr, "%s: no such entry point\n", argv[1]);
        return 2;
    }
    int failed = 0;
    for (const auto& [name, bytes] : seeds)
        failed |= !WriteSeed(argv[2], name, bytes);
    std::printf("%zu seeds\n", seeds.size());
    return failed || seeds.empty();
}
