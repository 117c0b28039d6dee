#pragma once
// A dialog control named after its control id, the name by which the language file, the
// tests and other code find it.
#include <QString>

#include <utility>

template <class Control, class... Args>
Control* NamedControl(int id, Args&&... args)
{
    auto* control = new Control(std::forward<Args>(args)...);
    control->setObjectName(QString::number(id));
    return control;
}
