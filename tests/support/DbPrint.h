#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <ostream>

// Readable gtest messages for Qt values in the persistence tests.
inline void PrintTo(const QString& texto, std::ostream* saida) {
    *saida << '"' << texto.toStdString() << '"';
}

// The bound values of a statement as one text: texts quoted, numbers bare ("'%A%', 7").
inline QString ValoresTexto(const QVariantList& valores) {
    QStringList partes;
    for (const QVariant& v : valores) {
        const bool texto = v.typeId() == QMetaType::QString;
        partes << (texto ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'') : v.toString());
    }
    return partes.join(QLatin1String(", "));
}

inline void PrintTo(const QVariant& valor, std::ostream* saida) {
    *saida << (valor.isNull() ? std::string("NULL") : '\'' + valor.toString().toStdString() + '\'');
}
