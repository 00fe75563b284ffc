#pragma once

#include <QString>
#include <QVariant>
#include <ostream>

// Readable gtest messages for Qt values in the persistence tests.
inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QVariant& valor, std::ostream* saida) {
    *saida << (valor.isNull() ? std::string("NULL") : '\'' + valor.toString().toStdString() + '\'');
}
