/*
 * Holds level files in insertion order as entries pairing a raw pointer, used by look-ups and
 * iteration, with a holder that keeps the file alive only in an owning list. remove and extract
 * find a file by its address through indexOf's linear search.
 */
#include "recordings/LevFileList.h"

#include <stdexcept>

namespace snv {

TLevFile& TLevFileList::add(std::unique_ptr<TLevFile> file)
{
    if (!ownsObjects_)
        throw std::logic_error("This level file list does not own its files.");
    if (!file)
        throw std::invalid_argument("No level file to add.");
    TLevFile& added = *file;
    // Braced initializers are evaluated left to right, so get() reads the pointer before the
    // holder takes the file over.
    entries_.push_back({file.get(), std::shared_ptr<TLevFile>(std::move(file))});
    return added;
}

void TLevFileList::add(TLevFile& file)
{
    if (ownsObjects_)
        throw std::logic_error("An owning level file list takes its files over.");
    entries_.push_back({&file, nullptr});
}

int TLevFileList::indexOf(const TLevFile* file) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].file == file)
            return static_cast<int>(i);
    return -1;
}

bool TLevFileList::remove(const TLevFile* file)
{
    const int index = indexOf(file);
    if (index < 0)
        return false;
    entries_.erase(entries_.begin() + index);
    return true;
}

std::shared_ptr<const TLevFile> TLevFileList::shared(std::size_t index) const
{
    if (!ownsObjects_)
        throw std::logic_error("This level file list does not own its files.");
    return entries_.at(index).holder;
}

std::shared_ptr<TLevFile> TLevFileList::extract(const TLevFile* file)
{
    if (!ownsObjects_)
        throw std::logic_error("This level file list does not own its files.");
    const int index = indexOf(file);
    if (index < 0)
        return nullptr;
    // The holder is moved out before the erase, so the file outlives its entry and the caller may
    // become its last owner.
    std::shared_ptr<TLevFile> taken = std::move(entries_[static_cast<std::size_t>(index)].holder);
    entries_.erase(entries_.begin() + index);
    return taken;
}

} // namespace snv
