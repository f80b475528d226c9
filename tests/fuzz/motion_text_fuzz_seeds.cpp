// Writes the text motion fixtures into a folder, each after the byte that
// picks its reader, as a starting corpus for motion_text_fuzz.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "MotionTextFuzzKinds.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    int written = 0;
    for (int i = 0; i < kMotionTextFuzzKindCount; ++i) {
        std::ifstream in(std::string(SB_MOTION_FIXTURES_DIR) + "/" + kMotionTextFuzzKinds[i].fixture,
                         std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in)
            return 1;
        std::ofstream out(std::string(argv[1]) + "/seed-" + std::to_string(i), std::ios::binary);
        out << char(i) << bytes.str();
        written += bool(out);
    }
    return written == kMotionTextFuzzKindCount ? 0 : 1;
}
