#pragma once
// Large zeroed memory straight from the system, on huge pages where the system allows them. A
// poster's grid takes 64 MB at K = 8: on ordinary pages every 4 KiB costs a page fault at first
// touch, and a cleared std::vector writes each byte once more before the sweep does.

#include <cstddef>
#include <memory>

class ZeroedPages {
public:
    // `bytes` zeroed bytes; throws std::bad_alloc when the system has none to give.
    explicit ZeroedPages(std::size_t bytes);
    ~ZeroedPages();

    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    void* Data() const { return data_; }

private:
    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    void* data_ = nullptr;
};
