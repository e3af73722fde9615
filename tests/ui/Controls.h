#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace snv::test {

// The one control of type T named name among parent's descendants (or its
// children only).  A test reaches a window's controls by the names the
// window gives them; a missing or doubled name fails the test.
template <class T>
T* control(const QObject& parent, const char* name, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    const QList<T*> found = parent.findChildren<T*>(QString::fromLatin1(name), options);
    if (found.size() != 1)
        throw std::logic_error(std::to_string(found.size()) + " controls named " + name);
    return found.front();
}

} // namespace snv::test
