// The digest engines of the catalogue, for tests that run the same checks over each of them.
#pragma once

#include "DigestBlake2.h"
#include "DigestBlake3.h"
#include "DigestEngine.h"
#include "DigestHaval.h"
#include "DigestMD4.h"
#include "DigestMD5.h"
#include "DigestRipeMD128.h"
#include "DigestRipeMD160.h"
#include "DigestSHA1.h"
#include "DigestSHA256.h"
#include "DigestSHA3.h"
#include "DigestSHA512.h"
#include "DigestTiger.h"
#include "DigestXXH128.h"
#include "HashCatalogue.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct EngineInfo {
    std::string name;
    unsigned blockSize;
    std::function<std::unique_ptr<TDigestEngine>()> make;
    std::function<bool()> selfTest;
};

// What the catalogue does not give of an engine: the block size and the self-test of its class.
struct EngineClassFacts {
    unsigned blockSize;
    bool (*selfTest)();
};

template <class T> EngineClassFacts FactsOf()
{
    return {T::BlockBytes, &T::SelfTest};
}

inline const std::map<std::string, EngineClassFacts>& EngineClassFactsByName()
{
    static const std::map<std::string, EngineClassFacts> facts = {
        {"Haval", FactsOf<TDigestHaval>()},
        {"MD4", FactsOf<TDigestMD4>()},
        {"MD5", FactsOf<TDigestMD5>()},
        {"RipeMD128", FactsOf<TDigestRipeMD128>()},
        {"RipeMD160", FactsOf<TDigestRipeMD160>()},
        {"SHA1", FactsOf<TDigestSHA1>()},
        {"SHA256", FactsOf<TDigestSHA256>()},
        {"SHA384", FactsOf<TDigestSHA384>()},
        {"SHA512", FactsOf<TDigestSHA512>()},
        {"Tiger", FactsOf<TDigestTiger>()},
        {"SHA224", FactsOf<TDigestSHA224>()},
        {"SHA3-224", FactsOf<TDigestSHA3_224>()},
        {"SHA3-256", FactsOf<TDigestSHA3_256>()},
        {"SHA3-384", FactsOf<TDigestSHA3_384>()},
        {"SHA3-512", FactsOf<TDigestSHA3_512>()},
        {"BLAKE2b", FactsOf<TDigestBlake2b>()},
        {"BLAKE2s", FactsOf<TDigestBlake2s>()},
        {"BLAKE3", FactsOf<TDigestBlake3>()},
        {"XXH128", FactsOf<TDigestXXH128>()},
    };
    return facts;
}

// Every catalogue row with a block engine, in catalogue order. A digest type added to the
// catalogue without its facts above stops the test program at once instead of going untested.
inline const std::vector<EngineInfo>& AllEngines()
{
    static const std::vector<EngineInfo> engines = [] {
        std::vector<EngineInfo> list;
        for (const THashTypeInfo& row : HashCatalogue()) {
            if (!row.CreateEngine) continue;
            const auto facts = EngineClassFactsByName().find(row.Name);
            if (facts == EngineClassFactsByName().end())
                throw std::logic_error(std::string("no block size or self-test for ") + row.Name);
            list.push_back({row.Name, facts->second.blockSize, row.CreateEngine, facts->second.selfTest});
        }
        return list;
    }();
    return engines;
}

inline const EngineInfo& EngineNamed(const std::string& name)
{
    for (const auto& e : AllEngines())
        if (e.name == name) return e;
    throw std::runtime_error("no engine " + name);
}

inline std::string Lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

inline std::string Finish(TDigestEngine& engine)
{
    std::uint8_t digest[64];
    engine.Final(digest);
    return Lower(DigestToHex(digest, engine.HashSize() / 8));
}

inline std::string DigestOf(const EngineInfo& info, const void* data, std::size_t length)
{
    auto engine = info.make();
    engine->Init();
    engine->Update(data, static_cast<std::uint32_t>(length));
    return Finish(*engine);
}

inline std::string DigestOf(const EngineInfo& info, const std::string& text)
{
    return DigestOf(info, text.data(), text.size());
}

// A repeating 0..250 pattern: no period that lines up with a block.
inline std::vector<std::uint8_t> Pattern(std::size_t length, unsigned seed = 0)
{
    std::vector<std::uint8_t> data(length);
    const std::size_t head = std::min<std::size_t>(length, 251);
    for (std::size_t i = 0; i < head; ++i)
        data[i] = static_cast<std::uint8_t>((i + seed) % 251);
    // The period repeats: copy what is done, doubling, instead of computing every byte.
    for (std::size_t done = head; done < length;) {
        const std::size_t n = std::min(done - done % 251, length - done);
        std::memcpy(data.data() + done, data.data(), n);
        done += n;
    }
    return data;
}

// A test name made of the given text: what is not a letter or digit becomes '_'.
inline std::string TestNameOf(std::string text)
{
    for (auto& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

// Names in test listings instead of a dump of the object's bytes.
inline void PrintTo(const EngineInfo& info, std::ostream* os)
{
    *os << info.name;
}
