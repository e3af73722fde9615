#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>
#include <utility>

namespace snv {

// Gives each object the name it goes by in its window's code, by which style
// sheets and tests find it.
inline void nameObjects(std::initializer_list<std::pair<QObject*, const char*>> objects)
{
    for (const auto& [object, name] : objects)
        object->setObjectName(QString::fromLatin1(name));
}

} // namespace snv
