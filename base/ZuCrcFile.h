#pragma once

#include <cstdint>

#include "base/ZuChainedFile.h"

// A layer that protects a whole stream with a CRC-32/BZIP2 trailer in its last
// four bytes, most significant byte first. Closing in mode 2 appends the
// trailer, which needs a stream open for reading and writing; in mode 1
// CheckCrc tells whether stream and trailer are intact. The start offset plays
// no part here.
class ZuCrcFile : public ZuChainedFile
{
public:
    ZuCrcFile(std::uint32_t startOffset, ZuChainedFile* next, int mode, bool ownsNext);
    ~ZuCrcFile() override;

    // In mode 2 appends the trailer at the current position first; false, and
    // no trailer, when the stream could not be read back or the trailer written.
    bool Close() override;

    // The register over every byte of the stream, without the final XOR; the
    // stream position is left as it was found.
    std::uint32_t ComputeCrc();
    // True in mode 1 when the register over stream and trailer is the residue.
    bool CheckCrc();

private:
    // False when the stream could not be read to its end.
    bool RunCrc(std::uint32_t* reg, std::int64_t* length);
};
