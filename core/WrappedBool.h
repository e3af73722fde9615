#pragma once

#include <atomic>

namespace snv {

// A cancel flag shared by reference: the owner hands it to long steps, which
// read it between units of work; a Cancel button only sets it.
struct TWrappedBool {
    std::atomic<bool> b{false};

    bool isSet() const { return b.load(std::memory_order_relaxed); }
    void set(bool value = true) { b.store(value, std::memory_order_relaxed); }
};

// For long steps whose caller may hand them no flag.
inline bool isCancelled(const TWrappedBool* cancel) { return cancel && cancel->isSet(); }

} // namespace snv
