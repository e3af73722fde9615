#pragma once

#include <cstddef>
#include <iterator>

namespace snv {

// A forward iterator over the objects that a container's elements lead to
// (its owning pointers, or entries holding a pointer): Lead(element) gives
// the object's address.
template <typename Value, typename Base, auto Lead>
class TIndirectIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    TIndirectIterator() = default;
    explicit TIndirectIterator(Base it) : it_(it) {}
    reference operator*() const { return *Lead(*it_); }
    pointer operator->() const { return Lead(*it_); }
    TIndirectIterator& operator++()
    {
        ++it_;
        return *this;
    }
    TIndirectIterator operator++(int)
    {
        TIndirectIterator old = *this;
        ++it_;
        return old;
    }
    bool operator==(const TIndirectIterator& other) const = default;

private:
    Base it_{};
};

} // namespace snv
