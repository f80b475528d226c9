// The stream layers against their baselines, each pair timed in the same
// iterations over the same 64 MiB:
// - BM_CrcCheckRatio: ZuCrcFile::CheckCrc against a plain chunked read of the
//   same stream; ratio = check time / read time (target: at most 1.5).
// - BM_EncryptedReadRatio: reading through ZuEncryptedFile against nettle
//   deciphering the same bytes in memory; ratio = bare cipher time / layer time,
//   the layer's share of the bare cipher's speed (target: at least 0.7).
// Argument 0 puts the stream in memory, 1 in a disk file (in the page cache
// after the first pass).

#include "RatioReporter.h"

#include "base/ZuChainedFile.h"
#include "base/ZuCrc32.h"
#include "base/ZuCrcFile.h"
#include "base/ZuEncryptedFile.h"

#include <benchmark/benchmark.h>
#include <nettle/twofish.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64 << 20;
constexpr int kChunk = 32 << 10;   // the CRC layer's own chunk
const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The test streams: data with its CRC trailer, and the same size enciphered.
struct Streams
{
    std::vector<char> crc;
    std::vector<char> cipher;
    std::string dir, crcName, cipherName;

    Streams() : crc(kSize), cipher(kSize)
    {
        std::uint32_t x = 12345;
        for (int i = 0; i < kSize - 4; ++i)
        {
            x = x * 1103515245u + 12345u;
            crc[i] = static_cast<char>(x >> 24);
        }
        std::uint32_t t = ZuCrc32Update(ZuCrc32Initial, crc.data(), kSize - 4) ^ ZuCrc32FinalXor;
        for (int k = 0; k < 4; ++k)
            crc[kSize - 4 + k] = static_cast<char>(t >> (24 - 8 * k));
        twofish_ctx ctx;
        twofish128_set_key(&ctx, kKey);
        twofish_encrypt(&ctx, kSize, reinterpret_cast<uint8_t*>(cipher.data()),
                        reinterpret_cast<const uint8_t*>(crc.data()));

        std::string pattern = (std::filesystem::temp_directory_path() / "sbbench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
        {
            dir = pattern;
            crcName = dir + "/crc";
            cipherName = dir + "/cipher";
            std::ofstream(crcName, std::ios::binary).write(crc.data(), kSize);
            std::ofstream(cipherName, std::ios::binary).write(cipher.data(), kSize);
        }
    }
    ~Streams()
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
};

Streams& Data()
{
    static Streams streams;
    return streams;
}

// A bottom layer over the stream: in memory, or the disk file.
bool OpenBottom(ZuChainedFile& bottom, std::vector<char>& memory, const std::string& name, bool disk)
{
    return disk ? bottom.Open(name.c_str(), "rb") : bottom.OpenMemory(memory.data(), kSize);
}

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, Clock::duration subject, Clock::duration baseline, bool subjectOverBaseline)
{
    const double iterations = double(state.iterations());
    state.counters["subject_ms"] = std::chrono::duration<double, std::milli>(subject).count() / iterations;
    state.counters["baseline_ms"] = std::chrono::duration<double, std::milli>(baseline).count() / iterations;
    double s = double(subject.count()), b = double(baseline.count());
    state.counters["ratio"] = subjectOverBaseline ? (b > 0 ? s / b : 0) : (s > 0 ? b / s : 0);
    state.SetBytesProcessed(state.iterations() * std::int64_t(kSize));
}

void BM_CrcCheckRatio(benchmark::State& state)
{
    Streams& data = Data();
    const bool disk = state.range(0) != 0;
    std::vector<char> chunk(kChunk);
    Clock::duration check{}, plain{};
    for (auto _ : state)
    {
        ZuChainedFile bottom(0, nullptr, 0, true);
        if (!OpenBottom(bottom, data.crc, data.crcName, disk))
        {
            state.SkipWithError("no stream");
            return;
        }
        Clock::time_point t0 = Clock::now();
        bottom.SetPosition(0);
        std::int64_t total = 0;
        for (int n; (n = bottom.Read(chunk.data(), kChunk)) > 0;)
            total += n;
        benchmark::DoNotOptimize(total);
        Clock::time_point t1 = Clock::now();
        ZuCrcFile layer(0, &bottom, 1, false);
        bool ok = layer.CheckCrc();
        Clock::time_point t2 = Clock::now();
        if (!ok || total != kSize)
        {
            state.SkipWithError("check failed");
            return;
        }
        plain += t1 - t0;
        check += t2 - t1;
    }
    Report(state, check, plain, true);
}

void BM_EncryptedReadRatio(benchmark::State& state)
{
    Streams& data = Data();
    const bool disk = state.range(0) != 0;
    std::vector<char> out(kSize), chunk(kChunk);
    twofish_ctx ctx;
    twofish128_set_key(&ctx, kKey);
    Clock::duration layerTime{}, bare{};
    for (auto _ : state)
    {
        Clock::time_point t0 = Clock::now();
        twofish_decrypt(&ctx, kSize, reinterpret_cast<uint8_t*>(out.data()),
                        reinterpret_cast<const uint8_t*>(data.cipher.data()));
        benchmark::DoNotOptimize(out.data());
        Clock::time_point t1 = Clock::now();
        auto* bottom = new ZuChainedFile(0, nullptr, 0, true);
        if (!OpenBottom(*bottom, data.cipher, data.cipherName, disk))
        {
            delete bottom;
            state.SkipWithError("no stream");
            return;
        }
        ZuEncryptedFile layer(kKey, 0, bottom, 1, true);
        std::int64_t total = 0;
        for (int n; (n = layer.Read(chunk.data(), kChunk)) > 0;)
            total += n;
        benchmark::DoNotOptimize(chunk.data());
        Clock::time_point t2 = Clock::now();
        if (total != kSize || std::memcmp(chunk.data(), data.crc.data() + kSize - kChunk, kChunk) != 0)
        {
            state.SkipWithError("layer read failed");
            return;
        }
        bare += t1 - t0;
        layerTime += t2 - t1;
    }
    Report(state, layerTime, bare, false);
}

BENCHMARK(BM_CrcCheckRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(1);
BENCHMARK(BM_EncryptedReadRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(1);

}  // namespace

int main(int argc, char** argv)
{
    return RunWithRatios(argc, argv);
}
