// BLAKE3: the chunk in progress, the stack of finished subtrees, and runs of whole chunks hashed
// many at a time on the chosen path, split over the shared workers when a run is long.
#include "DigestBlake3.h"
#include "Blake3Compress.h"
#include "WorkerPool.h"

#include <bit>

using namespace blake3_detail;

namespace {

// Whole chunks taken in one pass of an Update; their values are kept in the engine.
constexpr std::size_t PassChunks = 4096;
// The pieces of a pass that run in parallel, and the least chunks worth a piece of its own.
constexpr std::size_t MaxPieces = 16;
constexpr std::size_t MinPieceChunks = 32;
// A stack entry per bit of a 64-bit chunk count, and the one being pushed.
constexpr std::size_t MaxDepth = 65;
// A piece of a pass reduces to at most two aligned subtrees per tree level.
constexpr std::size_t MaxSubtreesPerPiece = 2 * (std::bit_width(PassChunks) + 1);

// A run of chunks whose number is a power of two and whose first chunk's number is a multiple
// of it: a node of the tree.
struct TSubtree {
    std::uint64_t First;
    std::uint32_t Value[8];
};

// One piece of a pass: its chunks, their values, and the subtrees they reduce to, in order.
struct TPiece {
    const std::uint8_t* Input;
    std::uint64_t First;
    std::size_t Count;
    std::uint32_t* Values;
    TSubtree Subtrees[MaxSubtreesPerPiece];
    unsigned SubtreeCount;
};

} // namespace

struct TDigestBlake3::TState {
    TBlake3Chunks Chunks;
    TBlake3Parents Parents;

    // The chunk in progress. Chunk 0 stays here until more input comes, since a message of one
    // chunk has that chunk as its root; any later chunk is finished as soon as it is full.
    std::uint32_t Cv[8];
    std::uint64_t ChunkCounter;
    std::uint8_t Block[BlockBytes];
    unsigned BlockLen;
    unsigned BlocksDone;

    // The values of the finished subtrees left of the chunk in progress, largest first. Two
    // entries are merged only once a later one is pushed, so the root is always made in Final.
    std::uint32_t Stack[MaxDepth][8];
    unsigned StackSize;

    std::uint32_t Scratch[PassChunks * 8];
    bool ScratchUsed;
    TPiece Pieces[MaxPieces];

    // A fresh message; every value derived from the last one is cleared.
    void Reset()
    {
        std::memcpy(Cv, IV, sizeof Cv);
        ChunkCounter = 0;
        bytes::SecureZero(Block, sizeof Block);
        BlockLen = BlocksDone = 0;
        bytes::SecureZero(Stack, sizeof Stack);
        StackSize = 0;
        if (ScratchUsed) {
            bytes::SecureZero(Scratch, sizeof Scratch);
            bytes::SecureZero(Pieces, sizeof Pieces);
        }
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

    // Adds the value of the subtree that starts at chunk First, after merging the entries that
    // the subtrees before it complete (as many as First has bits set remain).
    void Push(const std::uint32_t* Value, std::uint64_t First)
    {
        MergeBefore(First);
        std::memcpy(Stack[StackSize++], Value, sizeof Stack[0]);
    }

    // Merges the entries that the subtrees before chunk First complete: as many remain as First
    // has bits set.
    void MergeBefore(std::uint64_t First)
    {
        while (StackSize > static_cast<unsigned>(std::popcount(First))) {
            ParentValue(Stack[StackSize - 2], Stack[StackSize - 2]);
            --StackSize;
        }
    }

    // The full chunk in progress is not the last one: onto the stack with it.
    void FinishChunk()
    {
        std::uint32_t m[16], out[16];
        LoadBlock(Block, m);
        Compress(Cv, m, ChunkCounter, BlockLen, StartFlag() | ChunkEnd, out);
        Push(out, ChunkCounter);
        std::memcpy(Cv, IV, sizeof Cv);
        ++ChunkCounter;
        BlockLen = BlocksDone = 0;
        bytes::SecureZero(Block, sizeof Block);
    }

    // A piece's chunk values, then the tree levels above them as far as whole aligned pairs go;
    // what has no partner inside the piece is a subtree of its own.
    void HashPiece(TPiece& Piece) const
    {
        Chunks(Piece.Input, Piece.Count, Piece.First, Piece.Values);
        TSubtree right[MaxSubtreesPerPiece];
        unsigned leftCount = 0, rightCount = 0;
        std::uint32_t* values = Piece.Values;
        std::uint64_t index = Piece.First; // of the first node at this level
        std::size_t count = Piece.Count;
        for (int level = 0; count > 0; ++level) {
            if (index & 1) {
                TSubtree& s = Piece.Subtrees[leftCount++];
                s.First = index << level;
                std::memcpy(s.Value, values, sizeof s.Value);
                values += 8;
                ++index;
                --count;
            }
            if (count & 1) {
                --count;
                TSubtree& s = right[rightCount++];
                s.First = (index + count) << level;
                std::memcpy(s.Value, values + 8 * count, sizeof s.Value);
            }
            if (count == 0) break;
            Parents(values, count / 2, values);
            count /= 2;
            index /= 2;
        }
        while (rightCount > 0)
            Piece.Subtrees[leftCount++] = right[--rightCount];
        Piece.SubtreeCount = leftCount;
    }

    static void HashPieceTask(void* Context, std::size_t Index)
    {
        auto* state = static_cast<TState*>(Context);
        state->HashPiece(state->Pieces[Index]);
    }

    // Count whole chunks, not the message's last, at a chunk boundary: in pieces aligned to a
    // power of two, so each piece's subtrees are nodes of the tree, on the workers when many.
    void WholeChunks(const std::uint8_t* p, std::size_t Count)
    {
        ScratchUsed = true;
        while (Count > 0) {
            const std::size_t pass = std::min(Count, PassChunks);
            const std::size_t pieceSize =
                std::max(MinPieceChunks, std::bit_ceil((pass + MaxPieces - 2) / (MaxPieces - 1)));
            std::size_t pieces = 0, done = 0;
            while (done < pass) {
                const std::uint64_t first = ChunkCounter + done;
                const std::size_t n = std::min<std::size_t>(pieceSize - first % pieceSize, pass - done);
                Pieces[pieces++] = {p + done * ChunkBytes, first, n, Scratch + 8 * done, {}, 0};
                done += n;
            }
            TWorkerPool::Shared().Run(&HashPieceTask, this, pieces);
            for (std::size_t i = 0; i < pieces; ++i)
                for (unsigned j = 0; j < Pieces[i].SubtreeCount; ++j)
                    Push(Pieces[i].Subtrees[j].Value, Pieces[i].Subtrees[j].First);
            ChunkCounter += pass;
            p += pass * ChunkBytes;
            Count -= pass;
        }
    }
};

TDigestBlake3::TDigestBlake3(TBlake3Chunks Chunks, TBlake3Parents Parents)
    : fState(new TState)
{
    fState->Chunks = Chunks;
    fState->Parents = Parents;
    // The scratch space is written before it is read: no need to clear it here.
    fState->ScratchUsed = false;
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
    if (Size == 0) return; // an empty buffer may come as a null pointer, which memcpy must not see
    TState& s = *fState;
    const auto* p = static_cast<const std::uint8_t*>(Buffer);
    while (Size > 0) {
        if (s.ChunkLen() == ChunkBytes) s.FinishChunk(); // chunk 0, now known not to be the last
        if (s.ChunkLen() == 0 && Size >= ChunkBytes) {
            // Chunk 0 is hashed here only with input after it.
            const std::size_t whole = s.ChunkCounter == 0 ? (Size - 1) / ChunkBytes : Size / ChunkBytes;
            if (whole != 0) {
                s.WholeChunks(p, whole);
                p += whole * ChunkBytes;
                Size -= static_cast<std::uint32_t>(whole * ChunkBytes);
                continue;
            }
        }
        const std::size_t take = std::min<std::size_t>(ChunkBytes - s.ChunkLen(), Size);
        s.ChunkUpdate(p, take);
        p += take;
        Size -= static_cast<std::uint32_t>(take);
        if (s.ChunkLen() == ChunkBytes && s.ChunkCounter != 0) s.FinishChunk();
    }
}

void TDigestBlake3::Final(void* Digest)
{
    RequireInitialized();
    TState& s = *fState;
    // The rightmost node: the chunk in progress, or, when the message ended on a chunk boundary,
    // the parent of the last two subtrees. Then a parent per subtree left; the last is the root.
    std::uint32_t cv[8], m[16], out[16];
    std::uint64_t counter = 0;
    std::uint32_t blockLen = BlockBytes;
    std::uint32_t flags = Parent;
    if (s.ChunkLen() != 0 || s.ChunkCounter == 0) {
        s.MergeBefore(s.ChunkCounter);
        std::memcpy(cv, s.Cv, sizeof cv);
        std::memset(s.Block + s.BlockLen, 0, BlockBytes - s.BlockLen);
        LoadBlock(s.Block, m);
        counter = s.ChunkCounter;
        blockLen = s.BlockLen;
        flags = s.StartFlag() | ChunkEnd;
    } else {
        std::memcpy(cv, IV, sizeof cv);
        s.StackSize -= 2;
        std::memcpy(m, s.Stack[s.StackSize], 16 * sizeof(std::uint32_t));
    }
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
