#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>

namespace snv {

// A buffer on a 64-byte boundary: the FFT library runs its plan on the
// caller's arrays only when they are aligned as its own, and copies through
// them otherwise.
template <class T>
class AlignedBuffer {
public:
    explicit AlignedBuffer(std::size_t n)
        : n_(n), data_(static_cast<T*>(std::aligned_alloc(64, (n * sizeof(T) + 63) / 64 * 64)))
    {
        if (!data_)
            throw std::bad_alloc();
        std::uninitialized_value_construct_n(data_.get(), n);
    }
    std::span<T> span() { return {data_.get(), n_}; }
    T& operator[](std::size_t i) { return data_.get()[i]; }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::size_t n_;
    std::unique_ptr<T, Free> data_;
};

} // namespace snv
