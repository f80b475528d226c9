// sbhost: the stand-in host on the command line. Everything it does is the
// host runner's; see platform/hostsdk/README.md.
#include "platform/hostrun/HostRun.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    int code = sbhost::RunCommandLine(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return code;
}
