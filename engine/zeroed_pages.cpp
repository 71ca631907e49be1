#include "zeroed_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

}  // namespace

// Mapped one huge page larger than asked, so that the memory handed out starts on a huge page's
// boundary. Anonymous mappings come zeroed; their pages are made at first touch.
ZeroedPages::ZeroedPages(std::size_t bytes)
{
    mapped_ = bytes + HugePageBytes;
    mapping_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapping_);
    const std::uintptr_t aligned = (start + HugePageBytes - 1) & ~(HugePageBytes - 1);
    data_ = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the memory works the same on ordinary ones.
    madvise(data_, bytes, MADV_HUGEPAGE);
}

ZeroedPages::~ZeroedPages()
{
    munmap(mapping_, mapped_);
}
