// Writes a starting corpus for dxf_reader_fuzz: the sample drawings of the
// reader's tests.
#include <cstdio>

#include "SeedFiles.h"
#include "formats/DxfDrawing.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    int failed = 0;
    for (const auto& [name, text] : dxftest::SampleDrawings())
        failed |= !WriteSeed(argv[1], name + ".dxf", text);
    return failed;
}
