// The file passes of the Compute command: a pass per selected checksum, then one read in
// 16384-byte blocks that feeds every selected digest engine.
#pragma once

#include "HashCatalogue.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class THashComputer {
public:
    static constexpr int BlockSize = 16384;

    // Asked afresh at every point where the run needs to know.
    using TIsSelected = std::function<bool(THashType)>;
    // Receives each result as upper-case hex: checksums as they complete, then digests in
    // enumeration order.
    using TDisplay = std::function<void(THashType, const QString&)>;

    THashComputer();

    // Starts every selected digest engine afresh.
    void InitSelected(const TIsSelected& IsSelected);

    // Reads the file and hands each selected type's hex to Display. Returns false when opening,
    // reading or finishing failed (or Display threw); results already handed over stand.
    bool ReadAndFinish(const QString& FileName, const TIsSelected& IsSelected, const TDisplay& Display);

    TDigestEngine& Engine(THashType HashType) { return *fEngines[HashType]; }

private:
    void ReadAndFinishOrThrow(const QString& FileName, const TIsSelected& IsSelected, const TDisplay& Display);

    // One long-lived engine per digest type, indexed by THashType (checksum slots stay empty).
    std::array<std::unique_ptr<TDigestEngine>, HashTypeCount> fEngines;
    std::unique_ptr<std::array<std::uint8_t, BlockSize>> fBuffer;
};

// A checksum rendered as exactly 4 (CRC16) or 8 (CRC32) upper-case hex digits.
QString ChecksumToHex(std::uint32_t Value, int Digits);
