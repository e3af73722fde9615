#pragma once

// An allocator whose blocks start on a boundary of Alignment bytes, for
// arrays handed to the FFT, which runs its vector code in place only on
// arrays aligned as it plans them (else it copies them in and out).

#include <cstddef>
#include <new>
#include <vector>

namespace snv {

template <class T, std::size_t Alignment>
struct TAlignedAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = TAlignedAllocator<U, Alignment>;
    };

    TAlignedAllocator() = default;
    template <class U>
    TAlignedAllocator(const TAlignedAllocator<U, Alignment>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{Alignment}));
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t{Alignment}); }

    template <class U>
    bool operator==(const TAlignedAllocator<U, Alignment>&) const noexcept
    {
        return true;
    }
};

// 64 bytes covers every vector width the FFT may plan for.
template <class T>
using TFFTBuffer = std::vector<T, TAlignedAllocator<T, 64>>;

} // namespace snv
