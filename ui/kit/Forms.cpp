/*
 * Creates the listed windows in order and destroys them in reverse; created_ keeps one slot per
 * entry, null for a placeholder, so each destroyed window's index names the entry whose reference
 * to clear.
 */
#include "ui/kit/Forms.h"

namespace snv {

TFormRegistry::~TFormRegistry()
{
    destroyAll();
}

void TFormRegistry::addPlaceholder(std::string name)
{
    entries_.push_back(TEntry{std::move(name), nullptr, [] {}});
}

std::vector<std::string> TFormRegistry::builtNames() const
{
    std::vector<std::string> result;
    for (const TEntry& entry : entries_)
        if (entry.create)
            result.push_back(entry.name);
    return result;
}

std::vector<std::string> TFormRegistry::names() const
{
    std::vector<std::string> result;
    result.reserve(entries_.size());
    for (const TEntry& entry : entries_)
        result.push_back(entry.name);
    return result;
}

void TFormRegistry::createAll()
{
    if (created())
        return;
    QWidget* owner = nullptr;
    for (const TEntry& entry : entries_) {
        created_.push_back(entry.create ? entry.create(owner) : nullptr);
        // The first window actually built owns all the later ones.
        if (!owner)
            owner = created_.back().get();
    }
}

void TFormRegistry::destroyAll()
{
    while (!created_.empty()) {
        // The later windows, children of the owner, go first, so when the owner is destroyed Qt
        // finds no children left to delete under their unique_ptrs.
        created_.pop_back();
        entries_[created_.size()].forget();
    }
}

} // namespace snv
