// Throughput of every engine of the hash type catalogue at 16 KiB updates, with OpenSSL measured
// in the same run for the algorithms it also has, and the ratio ours / OpenSSL.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "ChecksumCRC.h"
#include "HashCatalogue.h"
#include "Stream.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/md4.h>
#include <openssl/md5.h>
#include <openssl/ripemd.h>
#include <openssl/sha.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The number of bytes passed to each Update call; every iteration counts this many bytes.
constexpr std::size_t kBlock = 16384;

const std::vector<std::uint8_t>& Input()
{
    // Built once on first use and shared, so every engine and OpenSSL hash the same bytes.
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d(kBlock);
        for (std::size_t i = 0; i < d.size(); ++i)
            d[i] = static_cast<std::uint8_t>(i * 131 + 17);
        return d;
    }();
    return data;
}

// One engine serves the whole run: it is initialised once, gets one Update per iteration, and runs
// Final only after the loop, so the timing covers updates alone. For example, 100000 iterations
// report 1638400000 bytes.
void Ours(benchmark::State& state, std::unique_ptr<TDigestEngine> (*createEngine)())
{
    const std::unique_ptr<TDigestEngine> engine = createEngine();
    engine->Init();
    const auto& data = Input();
    for (auto _ : state)
        engine->Update(data.data(), kBlock);
    std::uint8_t digest[64];
    engine->Final(digest);
    benchmark::DoNotOptimize(digest);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

template <class TChecksumEngine> void OursChecksum(benchmark::State& state)
{
    const auto& data = Input();
    // HashValue reads a whole stream, so each iteration builds a fresh stream and engine; unlike
    // the digest rows, this setup is timed too.
    for (auto _ : state) {
        TMemoryStream stream(data.data(), kBlock);
        benchmark::DoNotOptimize(TChecksumEngine().HashValue(stream));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

// The low-level OpenSSL calls, which OpenSSL marks deprecated, hence the define before the
// includes; these are timed the same way as Ours.
template <class TCtx, int (*Init)(TCtx*), int (*Update)(TCtx*, const void*, size_t),
          int (*Final)(unsigned char*, TCtx*)>
void OpenSsl(benchmark::State& state)
{
    TCtx ctx;
    Init(&ctx);
    const auto& data = Input();
    for (auto _ : state)
        Update(&ctx, data.data(), kBlock);
    unsigned char digest[64];
    Final(digest, &ctx);
    benchmark::DoNotOptimize(digest);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

// The algorithms OpenSSL has only behind its EVP interface.
template <const EVP_MD* (*Md)()> void OpenSslEvp(benchmark::State& state)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, Md(), nullptr);
    const auto& data = Input();
    for (auto _ : state)
        EVP_DigestUpdate(ctx, data.data(), kBlock);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(ctx, digest, &size);
    // The context is freed only after Final, once the timing is over.
    EVP_MD_CTX_free(ctx);
    benchmark::DoNotOptimize(digest);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
}

// The reference for each catalogue name OpenSSL also has.
const std::map<std::string, void (*)(benchmark::State&)>& OpenSslPairs()
{
    // The keys must equal the catalogue's Name exactly; a name missing here gets only an ours row
    // and dashes in the ratio table.
    static const std::map<std::string, void (*)(benchmark::State&)> pairs = {
        {"MD4", &OpenSsl<MD4_CTX, MD4_Init, MD4_Update, MD4_Final>},
        {"MD5", &OpenSsl<MD5_CTX, MD5_Init, MD5_Update, MD5_Final>},
        {"SHA1", &OpenSsl<SHA_CTX, SHA1_Init, SHA1_Update, SHA1_Final>},
        {"SHA256", &OpenSsl<SHA256_CTX, SHA256_Init, SHA256_Update, SHA256_Final>},
        {"SHA384", &OpenSsl<SHA512_CTX, SHA384_Init, SHA384_Update, SHA384_Final>},
        {"SHA512", &OpenSsl<SHA512_CTX, SHA512_Init, SHA512_Update, SHA512_Final>},
        {"RipeMD160", &OpenSsl<RIPEMD160_CTX, RIPEMD160_Init, RIPEMD160_Update, RIPEMD160_Final>},
        {"SHA224", &OpenSsl<SHA256_CTX, SHA224_Init, SHA224_Update, SHA224_Final>},
        {"SHA3-224", &OpenSslEvp<EVP_sha3_224>},
        {"SHA3-256", &OpenSslEvp<EVP_sha3_256>},
        {"SHA3-384", &OpenSslEvp<EVP_sha3_384>},
        {"SHA3-512", &OpenSslEvp<EVP_sha3_512>},
        {"BLAKE2b", &OpenSslEvp<EVP_blake2b512>},
        {"BLAKE2s", &OpenSslEvp<EVP_blake2s256>},
    };
    return pairs;
}

// Each digest row of the catalogue, next to its OpenSSL counterpart when there is one; then the
// two checksums, which have no block engine in the catalogue.
void RegisterAll()
{
    for (const THashTypeInfo& row : HashCatalogue()) {
        // Rows without a block engine are left out.
        if (!row.CreateEngine) continue;
        const std::string name = row.Name;
        // The part of the name before the slash groups both sides of one algorithm in
        // RatioReporter.
        benchmark::RegisterBenchmark((name + "/ours").c_str(), Ours, row.CreateEngine);
        const auto pair = OpenSslPairs().find(name);
        if (pair != OpenSslPairs().end()) benchmark::RegisterBenchmark((name + "/openssl").c_str(), pair->second);
    }
    benchmark::RegisterBenchmark("CRC16/ours", OursChecksum<TChecksumCRC16>);
    benchmark::RegisterBenchmark("CRC32/ours", OursChecksum<TChecksumCRC32>);
}

// Prints the usual table, then one line per algorithm with the ratio to OpenSSL.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Only single runs and the "mean" aggregate are kept; a later run with the same name
            // overwrites an earlier one.
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "mean") continue;
            const std::string name = run.run_name.function_name;
            const auto slash = name.find('/');
            auto it = run.counters.find("bytes_per_second");
            if (slash == std::string::npos || it == run.counters.end()) continue;
            // The name is split at the first slash: "MD5/openssl" stores its rate under
            // fRates["MD5"]["openssl"].
            fRates[name.substr(0, slash)][name.substr(slash + 1)] = it->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-10s %14s %14s %8s\n", "algorithm", "ours MB/s", "OpenSSL MB/s", "ratio");
        // Rows come out in the map's alphabetical order of algorithm names.
        for (const auto& [algorithm, rates] : fRates) {
            // Rates become MB/s by dividing by 1e6, and the ratio is ours over OpenSSL: 500
            // against 625 MB/s prints 0.80. A missing ours row counts as 0.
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
    // Initialize takes the library's own flags, such as a filter, out of argc and argv before
    // anything is registered or run.
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    RatioReporter reporter;
    // The ratio reporter replaces the default console reporter, and it still prints the usual
    // table first.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
