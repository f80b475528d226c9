// Writes a starting corpus for obj_reader_fuzz: the sample files of the
// reader's tests, each with its MTL library after a line "#--mtl--".
#include <cstdio>

#include "SeedFiles.h"
#include "formats/ObjSamples.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (const objtest::ObjSample& sample : objtest::SampleFiles())
        failed |= !WriteSeed(argv[1], sample.name + ".obj",
                             sample.obj + (sample.mtl.empty() ? "" : "#--mtl--\n" + sample.mtl));
    return failed;
}
