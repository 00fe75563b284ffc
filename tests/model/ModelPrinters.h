#pragma once

#include <QString>
#include <ostream>

#include "model/Atributos.h"

// Readable failure messages for the Qt and attribute types the model tests
// compare; gtest finds these by argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const TLocalDisplayColumn& places, std::ostream* os) {
    static const char* const names[] = {"ldGrid", "ldLookup", "ldComboBox"};
    *os << '[';
    const char* separator = "";
    for (int ordinal = 0; ordinal < 3; ++ordinal) {
        if (places.Contains(ordinal)) {
            *os << separator << names[ordinal];
            separator = ", ";
        }
    }
    *os << ']';
}
