#include "game/record.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace tvx::game {

bool MoveDetails::Empty() const {
    return Result.Score == engine::NoScore && Result.Reason == engine::LeafNone &&
           Result.Length == 0 && Stats.Nodes == 0 && Stats.ElapsedMs == 0 &&
           CommentBefore.empty() && Comment.empty();
}

const MoveDetails& MoveNode::Info() const {
    static const MoveDetails none;
    return Details ? *Details : none;
}

MoveDetails& MoveNode::Edit() {
    if (!Details) Details = std::make_unique<MoveDetails>();
    return *Details;
}

void MoveNode::Tidy() {
    if (Details && Details->Empty()) Details.reset();
}

MoveEntries::~MoveEntries() {
    if (Inline()) {
        if (size_ > 0) one_.~MoveNode();
        return;
    }
    for (size_t i = 0; i < size_; ++i)
        many_[i].~MoveNode();
    ::operator delete(many_);
}

MoveNode& MoveEntries::emplace_back() {
    if (Inline() ? size_ == 1 : size_ == capacity_) {
        const uint16_t capacity = Inline() ? 2 : static_cast<uint16_t>(2 * capacity_);
        auto* array = static_cast<MoveNode*>(::operator new(capacity * sizeof(MoveNode)));
        MoveNode* old = Data();
        for (size_t i = 0; i < size_; ++i) {
            new (&array[i]) MoveNode(std::move(old[i]));
            old[i].~MoveNode();
        }
        if (!Inline()) ::operator delete(many_);
        many_ = array;
        capacity_ = capacity;
    }
    MoveNode* node = new (Data() + size_) MoveNode();
    ++size_;
    return *node;
}

MoveNode* MoveEntries::erase(MoveNode* at) {
    MoveNode* data = Data();
    for (MoveNode* p = at; p + 1 < data + size_; ++p)
        *p = std::move(*(p + 1));
    data[size_ - 1].~MoveNode();
    --size_;
    return at;
}

void MoveEntries::resize(size_t n) {
    while (size_ > n)
        erase(Data() + size_ - 1);
    while (size_ < n)
        emplace_back();
}

namespace {

// Blocks of one size, carved one after the other from slabs of 2 MB as they are taken; freed
// blocks wait in a chain for the next one. Slabs stay with the pool for the records of the
// next file. The sanitizer builds take every block from the general allocator, so that its
// checks see them.
//
// A slab is aligned to its size and the system is asked to back it with one large page where
// it can: a file of a million moves then takes a few dozen page faults for its lists instead
// of ten thousand.
template <size_t BlockBytes>
class BlockPool {
  public:
    void* Take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (free_ != nullptr) {
            Block* block = free_;
            free_ = block->Next;
            return block;
        }
        if (left_ < BlockBytes) {
            // A new slab, not cleared: every record is constructed in its block.
            void* slab = std::aligned_alloc(SlabBytes, SlabBytes);
            if (slab == nullptr) throw std::bad_alloc();
#ifdef __linux__
            madvise(slab, SlabBytes, MADV_HUGEPAGE);
#endif
            slabs_.emplace_back(static_cast<std::byte*>(slab));
            next_ = slabs_.back().get();
            left_ = SlabBytes;
        }
        void* block = next_;
        next_ += BlockBytes;
        left_ -= BlockBytes;
        return block;
    }
    void Give(void* p) {
        const std::lock_guard<std::mutex> lock(mutex_);
        auto* block = static_cast<Block*>(p);
        block->Next = free_;
        free_ = block;
    }

  private:
    struct Block {
        Block* Next;
    };
    static constexpr size_t SlabBytes = size_t{2} << 20;
    // Blocks follow each other from the slab's start: each is aligned as the records are
    // (their size is a multiple of their alignment) and can hold the chain's link.
    static_assert(BlockBytes % alignof(Block) == 0 && BlockBytes >= sizeof(Block));
    static_assert(BlockBytes <= SlabBytes);

    std::mutex mutex_;
    Block* free_ = nullptr;
    std::byte* next_ = nullptr;  // the rest of the newest slab
    size_t left_ = 0;
    struct Free {
        void operator()(std::byte* slab) const { std::free(slab); }
    };
    std::vector<std::unique_ptr<std::byte, Free>> slabs_;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UsePool = false;
#else
constexpr bool UsePool = true;
#endif

// The pool of the records of type T. Never destroyed: records may still be freed while the
// program ends.
template <class T>
BlockPool<sizeof(T)>& Pool() {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    static auto* const pool = new BlockPool<sizeof(T)>;
    return *pool;
}

template <class T>
void* TakeBlock(size_t size) {
    if (!UsePool) return ::operator new(size);
    return Pool<T>().Take();
}

template <class T>
void GiveBlock(void* block) {
    if (block == nullptr) return;
    if (!UsePool) {
        ::operator delete(block);
        return;
    }
    Pool<T>().Give(block);
}

}  // namespace

void* MoveList::operator new(size_t size) {
    return TakeBlock<MoveList>(size);
}

void MoveList::operator delete(void* block) {
    GiveBlock<MoveList>(block);
}

void* TGame::operator new(size_t size) {
    return TakeBlock<TGame>(size);
}

void TGame::operator delete(void* block) {
    GiveBlock<TGame>(block);
}

MoveList::~MoveList() {
    // Lines can be thousands of moves long: the lists below are taken over one by one and
    // freed from here, never by a chain of nested destructors.
    std::vector<std::unique_ptr<MoveList>> pending;
    for (MoveNode& node : Entries)
        if (node.Next) pending.push_back(std::move(node.Next));
    while (!pending.empty()) {
        std::unique_ptr<MoveList> list = std::move(pending.back());
        pending.pop_back();
        for (MoveNode& node : list->Entries)
            if (node.Next) pending.push_back(std::move(node.Next));
    }
}

void FreeMoveList(std::unique_ptr<MoveList>& list) {
    list.reset();
}

void ClearGameRecord(TGame& game) {
    game = TGame{};
}

int32_t MainLineLength(const TGame& game, bool main) {
    int32_t length = 0;
    for (const MoveList* list = game.FirstMoves.get(); list != nullptr;) {
        ++length;
        const MoveNode& node = main ? list->MainEntry() : list->CurrentEntry();
        list = node.Next.get();
    }
    return length;
}

}  // namespace tvx::game
