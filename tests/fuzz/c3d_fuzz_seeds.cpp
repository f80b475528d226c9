// Writes C3D files of the three number formats, with integer and float
// points, into a folder, as a starting corpus for the C3D entry points.
#include <cstdio>
#include <string>

#include "motion/C3dBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    int written = 0;
    for (c3dtest::Format f : c3dtest::kFormats)
        for (bool floats : {false, true})
        {
            c3dtest::File file = c3dtest::SampleFile(f, floats, floats ? 2 : 0);
            std::string path = std::string(argv[1]) + "/" + c3dtest::FormatName(f) + (floats ? "-float" : "-integer") + ".c3d";
            std::string bytes = c3dtest::Build(file);
            std::FILE* out = std::fopen(path.c_str(), "wb");
            if (!out)
                return 1;
            written += std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
            std::fclose(out);
        }
    return written == 6 ? 0 : 1;
}
