#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace snv::test {

namespace detail {

// Whether object lies in a dialog that parent (or one of its children)
// opened, rather than in parent's own controls: a dialog on the way up from
// object to parent.  Menus, which are windows of their own too, count as
// the owner's.
inline bool inDialogOf(const QObject& parent, const QObject* object)
{
    for (; object && object != &parent; object = object->parent())
        if (object->inherits("QDialog"))
            return true;
    return false;
}

} // namespace detail

// The one control of type T named name among parent's descendants (or its
// children only), leaving out those of the dialogs parent opened.  A test
// reaches a window's controls by the names the window gives them; a missing
// or doubled name fails the test.
template <class T>
T* control(const QObject& parent, const char* name, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    T* match = nullptr;
    int count = 0;
    for (T* found : parent.findChildren<T*>(QString::fromLatin1(name), options))
        if (!detail::inDialogOf(parent, found)) {
            match = found;
            ++count;
        }
    if (count != 1)
        throw std::logic_error(std::to_string(count) + " controls named " + name);
    return match;
}

} // namespace snv::test
