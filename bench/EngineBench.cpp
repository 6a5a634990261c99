// Throughput of every engine at 16 KiB updates, with OpenSSL measured in the same run for the
// seven algorithms it also has, and the ratio ours / OpenSSL.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "ChecksumCRC.h"
#include "DigestHaval.h"
#include "DigestMD4.h"
#include "DigestMD5.h"
#include "DigestRipeMD128.h"
#include "DigestRipeMD160.h"
#include "DigestSHA1.h"
#include "DigestSHA256.h"
#include "DigestSHA512.h"
#include "DigestTiger.h"
#include "Stream.h"

#include <benchmark/benchmark.h>
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/ripemd.h>
#include <openssl/sha.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = 16384;

const std::vector<std::uint8_t>& Input()
{
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d(kBlock);
        for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(i * 131 + 17);
        return d;
    }();
    return data;
}

template <class TEngine>
void Ours(benchmark::State& state)
{
    TEngine engine;
    engine.Init();
    const auto& data = Input();
    for (auto _ : state) engine.Update(data.data(), kBlock);
    std::uint8_t digest[64];
    engine.Final(digest);
    benchmark::DoNotOptimize(digest);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

template <class TChecksumEngine>
void OursChecksum(benchmark::State& state)
{
    const auto& data = Input();
    for (auto _ : state) {
        TMemoryStream stream(data.data(), kBlock);
        benchmark::DoNotOptimize(TChecksumEngine().HashValue(stream));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

template <class TCtx, int (*Init)(TCtx*), int (*Update)(TCtx*, const void*, size_t), int (*Final)(unsigned char*, TCtx*)>
void OpenSsl(benchmark::State& state)
{
    TCtx ctx;
    Init(&ctx);
    const auto& data = Input();
    for (auto _ : state) Update(&ctx, data.data(), kBlock);
    unsigned char digest[64];
    Final(digest, &ctx);
    benchmark::DoNotOptimize(digest);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

BENCHMARK(Ours<TDigestMD4>)->Name("MD4/ours");
BENCHMARK(OpenSsl<MD4_CTX, MD4_Init, MD4_Update, MD4_Final>)->Name("MD4/openssl");
BENCHMARK(Ours<TDigestMD5>)->Name("MD5/ours");
BENCHMARK(OpenSsl<MD5_CTX, MD5_Init, MD5_Update, MD5_Final>)->Name("MD5/openssl");
BENCHMARK(Ours<TDigestSHA1>)->Name("SHA1/ours");
BENCHMARK(OpenSsl<SHA_CTX, SHA1_Init, SHA1_Update, SHA1_Final>)->Name("SHA1/openssl");
BENCHMARK(Ours<TDigestSHA256>)->Name("SHA256/ours");
BENCHMARK(OpenSsl<SHA256_CTX, SHA256_Init, SHA256_Update, SHA256_Final>)->Name("SHA256/openssl");
BENCHMARK(Ours<TDigestSHA384>)->Name("SHA384/ours");
BENCHMARK(OpenSsl<SHA512_CTX, SHA384_Init, SHA384_Update, SHA384_Final>)->Name("SHA384/openssl");
BENCHMARK(Ours<TDigestSHA512>)->Name("SHA512/ours");
BENCHMARK(OpenSsl<SHA512_CTX, SHA512_Init, SHA512_Update, SHA512_Final>)->Name("SHA512/openssl");
BENCHMARK(Ours<TDigestRipeMD160>)->Name("RipeMD160/ours");
BENCHMARK(OpenSsl<RIPEMD160_CTX, RIPEMD160_Init, RIPEMD160_Update, RIPEMD160_Final>)->Name("RipeMD160/openssl");
BENCHMARK(Ours<TDigestRipeMD128>)->Name("RipeMD128/ours");
BENCHMARK(Ours<TDigestHaval>)->Name("Haval/ours");
BENCHMARK(Ours<TDigestTiger>)->Name("Tiger/ours");
BENCHMARK(OursChecksum<TChecksumCRC16>)->Name("CRC16/ours");
BENCHMARK(OursChecksum<TChecksumCRC32>)->Name("CRC32/ours");

// Prints the usual table, then one line per algorithm with the ratio to OpenSSL.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "mean") continue;
            const std::string name = run.run_name.function_name;
            const auto slash = name.find('/');
            auto it = run.counters.find("bytes_per_second");
            if (slash == std::string::npos || it == run.counters.end()) continue;
            fRates[name.substr(0, slash)][name.substr(slash + 1)] = it->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %14s %14s %8s\n", "algorithm", "ours MB/s", "OpenSSL MB/s", "ratio");
        for (const auto& [algorithm, rates] : fRates) {
            const double ours = rates.count("ours") ? rates.at("ours") / 1e6 : 0;
            if (rates.count("openssl")) {
                const double ref = rates.at("openssl") / 1e6;
                std::printf("%-10s %14.1f %14.1f %8.2f\n", algorithm.c_str(), ours, ref, ours / ref);
            } else {
                std::printf("%-10s %14.1f %14s %8s\n", algorithm.c_str(), ours, "-", "-");
            }
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> fRates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
