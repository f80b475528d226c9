// Writes the reader tests' scene files into a folder, as a starting corpus
// for mox_reader_fuzz: both layouts, every encoding, a password, Summary
// sections in the last and in a middle place, takes, the content the scan
// counts, model bodies of every kind, poses and scene settings, an old
// single-section file, and one model of each broken geometry.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "io/MoxGeometryCorpus.h"
#include "io/MoxModelFixture.h"
#include "io/MoxSceneFixture.h"
#include "io/MoxSettingsFixture.h"

using namespace moxtest;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::pair<std::string, SceneRecipe>> recipes;
    recipes.push_back({"counted", CountedScene()});
    SceneRecipe six;
    six.takes = CountedScene().takes;
    recipes.push_back({"version6", six});
    SceneRecipe locked = six;
    locked.password = "secret";
    recipes.push_back({"password", locked});
    SceneRecipe middle = CountedScene();
    middle.appendedSections = 3;
    middle.summaryAt = 1;
    middle.summary.takes = middle.takes;
    recipes.push_back({"summary-middle", middle});
    SceneRecipe last = middle;
    last.summaryAt = 2;
    last.summary.version = 100;
    recipes.push_back({"summary-last", last});
    SceneRecipe big = CountedScene();
    big.encoding = Encoding::BinaryBig;
    recipes.push_back({"big-endian", big});
    SceneRecipe ascii = CountedScene();
    ascii.encoding = Encoding::Ascii;
    recipes.push_back({"ascii", ascii});
    SceneRecipe encrypted = CountedScene();
    encrypted.encrypted = true;
    recipes.push_back({"encrypted", encrypted});
    SceneRecipe probe = six;
    probe.version = 5800;
    probe.definitions = true;
    recipes.push_back({"version5800", probe});
    recipes.push_back({"animated", AnimatedScene()});
    recipes.push_back({"characters", CharacterScene()});
    recipes.push_back({"settings-5", SettingsScene(true)});
    recipes.push_back({"settings-6", SettingsScene(false)});

    for (const GeometryCase& c : GeometryCorpus()) {
        SceneRecipe model;
        model.models = {"Model::Geometry"};
        model.oldLayout = c.kind == GeometryKind::Mesh5;
        model.version = model.oldLayout ? 5800 : 6000;
        model.definitions = !model.oldLayout;
        model.modelSubtype = c.kind == GeometryKind::Nurb ? "Nurb" : c.kind == GeometryKind::Patch ? "Patch" : "Mesh";
        model.modelBody = c.body;
        recipes.push_back({c.name, model});
    }

    ScratchDir dir;
    int failed = 0;
    for (const auto& [name, recipe] : recipes) {
        std::string bytes = WriteSceneFile(dir, recipe);
        if (bytes.empty()) {
            ++failed;
            continue;
        }
        std::ofstream(folder + "/" + name + ".mox", std::ios::binary) << bytes;
    }
    // Model bodies of every kind, both layouts, both encodings.
    for (bool oldLayout : {true, false})
        for (bool binary : {true, false}) {
            ModelFileRecipe models = SampleModels(oldLayout);
            models.binary = binary;
            std::string bytes = WriteModelFile(dir, models);
            if (bytes.empty()) {
                ++failed;
                continue;
            }
            std::ofstream(folder + "/models-" + (oldLayout ? "5" : "6") + (binary ? "" : "-ascii") + ".mox",
                          std::ios::binary)
                << bytes;
        }
    std::ofstream(folder + "/old.mox", std::ios::binary) << OldFile();
    return failed == 0 ? 0 : 1;
}
