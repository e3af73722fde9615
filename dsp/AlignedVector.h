#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace snv {

// Allocates on 64-byte boundaries: a vector load of a whole cache line never
// straddles two, and the FFT library runs its plan on such arrays directly.
template <class T>
struct TAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t alignment{64};

    TAlignedAllocator() = default;
    template <class U>
    TAlignedAllocator(const TAlignedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), alignment)); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, alignment); }
    template <class U>
    bool operator==(const TAlignedAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using TAlignedVector = std::vector<T, TAlignedAllocator<T>>;

} // namespace snv
