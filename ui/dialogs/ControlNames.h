#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>

namespace snv {

// A control of a dialog and its name: the name of the field that holds it.
struct TNamedControl {
    QObject* control;
    const char* name;
};

// Gives each control its name as objectName, by which tests and style
// sheets find it.
inline void nameControls(std::initializer_list<TNamedControl> controls)
{
    for (const TNamedControl& named : controls)
        named.control->setObjectName(QString::fromLatin1(named.name));
}

} // namespace snv
