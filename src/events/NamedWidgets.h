#pragma once

#include <QLineEdit>

// Gives a widget the object name the program's code and tests look it up by.
template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A named one-line entry box holding at most the field's width.
inline QLineEdit* LineEdit(const char* name, int maxLength) {
    auto* edit = Named(new QLineEdit, name);
    edit->setMaxLength(maxLength);
    return edit;
}
