// One read of a file for every selected type: a consumer per type and a read buffer, made once
// per worker and used for file after file. Shared by `tessaly-cli sums` and the files window.
#pragma once

#include "HashCatalogue.h"
#include "ResultRow.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFileHasher {
public:
    TFileHasher(const std::vector<THashType>& Types, THashCase Case);

    // Hashes what Fd holds to its end. Hex then holds each type's hex, one after the other, in the
    // order of Types. Returns 0, the errno of a failed read, or -1 when Stop ended it. Every byte
    // read is added to BytesDone.
    int Hash(int Fd, std::string& Hex, const std::atomic<bool>& Stop, std::atomic<std::int64_t>& BytesDone);

    static constexpr std::size_t BufferSize = 256 * 1024;

private:
    void AppendHex(THashConsumer& Consumer, std::string& Out) const;

    bool fUpper;
    std::vector<std::unique_ptr<THashConsumer>> fConsumers;
    std::unique_ptr<std::uint8_t[]> fBuffer;
};
