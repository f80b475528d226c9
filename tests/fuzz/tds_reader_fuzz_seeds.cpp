// Writes a starting corpus for tds_reader_fuzz: the sample scenes of the
// reader's tests, saved through the 3DS file kit.
#include <cstdio>
#include <string>

#include "formats/Tds3dsRecipe.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (const auto& [name, scene] : tdstest::SampleScenes())
        if (!scene.Save(std::string(argv[1]) + "/" + name + ".3ds")) {
            std::fprintf(stderr, "%s: not saved\n", name.c_str());
            failed = 1;
        }
    return failed;
}
