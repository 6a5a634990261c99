// The ten digest engines, for tests that run the same checks over each of them.
#pragma once

#include "DigestEngine.h"
#include "DigestHaval.h"
#include "DigestMD4.h"
#include "DigestMD5.h"
#include "DigestRipeMD128.h"
#include "DigestRipeMD160.h"
#include "DigestSHA1.h"
#include "DigestSHA256.h"
#include "DigestSHA512.h"
#include "DigestTiger.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct EngineInfo {
    std::string name;
    unsigned blockSize;
    std::function<std::unique_ptr<TDigestEngine>()> make;
    std::function<bool()> selfTest;
};

template <class T>
EngineInfo MakeInfo(const std::string& name)
{
    return {name, T::BlockBytes, [] { return std::make_unique<T>(); }, [] { return T::SelfTest(); }};
}

inline const std::vector<EngineInfo>& AllEngines()
{
    static const std::vector<EngineInfo> engines = {
        MakeInfo<TDigestHaval>("Haval"),         MakeInfo<TDigestMD4>("MD4"),
        MakeInfo<TDigestMD5>("MD5"),             MakeInfo<TDigestRipeMD128>("RipeMD128"),
        MakeInfo<TDigestRipeMD160>("RipeMD160"), MakeInfo<TDigestSHA1>("SHA1"),
        MakeInfo<TDigestSHA256>("SHA256"),       MakeInfo<TDigestSHA384>("SHA384"),
        MakeInfo<TDigestSHA512>("SHA512"),       MakeInfo<TDigestTiger>("Tiger"),
    };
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
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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
    for (std::size_t i = 0; i < head; ++i) data[i] = static_cast<std::uint8_t>((i + seed) % 251);
    // The period repeats: copy what is done, doubling, instead of computing every byte.
    for (std::size_t done = head; done < length;) {
        const std::size_t n = std::min(done - done % 251, length - done);
        std::memcpy(data.data() + done, data.data(), n);
        done += n;
    }
    return data;
}

// Names in test listings instead of a dump of the object's bytes.
inline void PrintTo(const EngineInfo& info, std::ostream* os) { *os << info.name; }
