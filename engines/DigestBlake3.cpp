// BLAKE3: the chunk in progress, the stack of finished subtrees, and whole subtrees hashed at
// once on the chosen path, so that wide vector paths see many chunks in one call.
#include "DigestBlake3.h"
#include "Blake3Compress.h"

#include <bit>

using namespace blake3_detail;

namespace {

// The largest subtree hashed in one piece; its chunks' values are kept in the engine.
constexpr std::size_t MaxSubtreeChunks = 1024;
// A stack entry per bit of a 64-bit chunk count.
constexpr std::size_t MaxDepth = 64;

} // namespace

struct TDigestBlake3::TState {
    TBlake3Chunks Chunks;
    TBlake3Parents Parents;

    // The chunk in progress: always holds the message's last bytes, since only at the end is it
    // known whether the last node is the root.
    std::uint32_t Cv[8];
    std::uint64_t ChunkCounter;
    std::uint8_t Block[BlockBytes];
    unsigned BlockLen;
    unsigned BlocksDone;

    // The values of the finished subtrees left of the chunk in progress, one per bit set in
    // ChunkCounter, largest first; adjacent entries are a parent's two children.
    std::uint32_t Stack[MaxDepth][8];
    unsigned StackSize;

    std::uint32_t Scratch[MaxSubtreeChunks * 8];
    bool ScratchUsed;

    // A fresh message; every value derived from the last one is cleared.
    void Reset()
    {
        std::memcpy(Cv, IV, sizeof Cv);
        ChunkCounter = 0;
        bytes::SecureZero(Block, sizeof Block);
        BlockLen = BlocksDone = 0;
        bytes::SecureZero(Stack, sizeof Stack);
        StackSize = 0;
        if (ScratchUsed) bytes::SecureZero(Scratch, sizeof Scratch);
        ScratchUsed = false;
    }

    unsigned ChunkLen() const { return BlocksDone * BlockBytes + BlockLen; }

    std::uint32_t StartFlag() const { return BlocksDone == 0 ? ChunkStart : 0; }

    void ChunkUpdate(const std::uint8_t* p, std::size_t n)
    {
        while (n > 0) {
            if (BlockLen == BlockBytes) {
                std::uint32_t m[16], out[16];
                LoadBlock(Block, m);
                Compress(Cv, m, ChunkCounter, BlockBytes, StartFlag(), out);
                std::memcpy(Cv, out, sizeof Cv);
                ++BlocksDone;
                BlockLen = 0;
            }
            const std::size_t take = std::min<std::size_t>(BlockBytes - BlockLen, n);
            std::memcpy(Block + BlockLen, p, take);
            BlockLen += static_cast<unsigned>(take);
            p += take;
            n -= take;
        }
    }

    // Adds the value of the subtree that brings the chunk count to Total, merging the subtrees
    // that are now complete.
    void Push(const std::uint32_t* Value, std::uint64_t Total)
    {
        std::memcpy(Stack[StackSize++], Value, sizeof Stack[0]);
        while (StackSize > static_cast<unsigned>(std::popcount(Total))) {
            ParentValue(Stack[StackSize - 2], Stack[StackSize - 2]);
            --StackSize;
        }
    }

    // The full chunk in progress is not the last one: finish it onto the stack.
    void FinishChunk()
    {
        std::uint32_t m[16], out[16];
        LoadBlock(Block, m);
        Compress(Cv, m, ChunkCounter, BlockLen, StartFlag() | ChunkEnd, out);
        Push(out, ChunkCounter + 1);
        const std::uint64_t next = ChunkCounter + 1;
        std::memcpy(Cv, IV, sizeof Cv);
        ChunkCounter = next;
        BlockLen = BlocksDone = 0;
        std::memset(Block, 0, sizeof Block);
    }

    // Count (a power of two) whole chunks from chunk number First: their subtree's value.
    void Subtree(const std::uint8_t* p, std::size_t Count, std::uint64_t First, std::uint32_t* Value)
    {
        ScratchUsed = true;
        Chunks(p, Count, First, Scratch);
        for (; Count > 1; Count /= 2)
            Parents(Scratch, Count / 2, Scratch);
        std::memcpy(Value, Scratch, 8 * sizeof(std::uint32_t));
    }

    // Whole chunks at a chunk boundary, with more input after them: the largest subtrees that
    // the chunk count's alignment allows.
    void WholeChunks(const std::uint8_t* p, std::size_t Count)
    {
        while (Count > 0) {
            std::size_t size = std::bit_floor(std::min(Count, MaxSubtreeChunks));
            if (ChunkCounter != 0) size = std::min<std::size_t>(size, ChunkCounter & (~ChunkCounter + 1));
            std::uint32_t value[8];
            Subtree(p, size, ChunkCounter, value);
            ChunkCounter += size;
            Push(value, ChunkCounter);
            p += size * ChunkBytes;
            Count -= size;
        }
    }
};

TDigestBlake3::TDigestBlake3(TBlake3Chunks Chunks, TBlake3Parents Parents)
    : fState(new TState)
{
    fState->Chunks = Chunks;
    fState->Parents = Parents;
    fState->ScratchUsed = true;
    fState->Reset();
}

TDigestBlake3::~TDigestBlake3()
{
    if (fInitialized) Burn();
    delete fState;
}

void TDigestBlake3::Burn()
{
    fState->Reset();
    fInitialized = false;
}

void TDigestBlake3::Init()
{
    fState->Reset();
    fInitialized = true;
}

void TDigestBlake3::Update(const void* Buffer, std::uint32_t Size)
{
    RequireInitialized();
    TState& s = *fState;
    const auto* p = static_cast<const std::uint8_t*>(Buffer);
    while (Size > 0) {
        if (s.ChunkLen() == ChunkBytes) s.FinishChunk();
        if (s.ChunkLen() == 0 && Size > ChunkBytes) {
            const std::size_t whole = (Size - 1) / ChunkBytes;
            s.WholeChunks(p, whole);
            p += whole * ChunkBytes;
            Size -= static_cast<std::uint32_t>(whole * ChunkBytes);
            continue;
        }
        const std::size_t take = std::min<std::size_t>(ChunkBytes - s.ChunkLen(), Size);
        s.ChunkUpdate(p, take);
        p += take;
        Size -= static_cast<std::uint32_t>(take);
    }
}

void TDigestBlake3::Final(void* Digest)
{
    RequireInitialized();
    TState& s = *fState;
    // The last chunk's output node, then a parent for each finished subtree; the last is the root.
    std::uint32_t cv[8], m[16], out[16];
    std::memcpy(cv, s.Cv, sizeof cv);
    std::memset(s.Block + s.BlockLen, 0, BlockBytes - s.BlockLen);
    LoadBlock(s.Block, m);
    std::uint64_t counter = s.ChunkCounter;
    std::uint32_t blockLen = s.BlockLen;
    std::uint32_t flags = s.StartFlag() | ChunkEnd;
    while (s.StackSize > 0) {
        Compress(cv, m, counter, blockLen, flags, out);
        std::memcpy(m, s.Stack[--s.StackSize], 8 * sizeof(std::uint32_t));
        std::memcpy(m + 8, out, 8 * sizeof(std::uint32_t));
        std::memcpy(cv, IV, sizeof cv);
        counter = 0;
        blockLen = BlockBytes;
        flags = Parent;
    }
    Compress(cv, m, 0, blockLen, flags | Root, out);
    auto* digest = static_cast<std::uint8_t*>(Digest);
    for (int i = 0; i < 8; ++i)
        bytes::StoreLE32(digest + 4 * i, out[i]);
    bytes::SecureZero(out, sizeof out);
    bytes::SecureZero(m, sizeof m);
    Burn();
}

void TDigestBlake3::PortableChunks(const std::uint8_t* Chunks, std::size_t Count, std::uint64_t FirstChunk,
                                   std::uint32_t* Values)
{
    for (std::size_t i = 0; i < Count; ++i)
        ChunkValue(Chunks + i * ChunkBytes, FirstChunk + i, Values + 8 * i);
}

void TDigestBlake3::PortableParents(const std::uint32_t* Children, std::size_t Count, std::uint32_t* Values)
{
    for (std::size_t i = 0; i < Count; ++i)
        ParentValue(Children + 16 * i, Values + 8 * i);
}

// The BLAKE3 team's published vectors: input byte i is i mod 251; one chunk exactly, and one
// byte into the second chunk.
bool TDigestBlake3::SelfTest()
{
    auto pattern = [](std::size_t n) {
        std::string s(n, '\0');
        for (std::size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(i % 251);
        return s;
    };
    return RunSelfTest<TDigestBlake3>(pattern(1024), "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7",
                                      pattern(1025),
                                      "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444");
}
