/*
 * Turns a TValue into the text it carries in a URL, or into its kind's name for error messages.
 */
#include "controller/Value.h"

QString TValue::ToText() const {
    if (IsText())
        return AsText();
    if (IsInteger())
        return QString::number(AsInteger());
    // Objects, lists and empty values give the empty text.
    return QString();
}

QString TValue::KindName() const {
    if (IsText())
        return QStringLiteral("texto");
    if (IsInteger())
        return QStringLiteral("inteiro");
    if (IsObject())
        return QStringLiteral("objeto");
    if (IsList())
        return QStringLiteral("lista");
    return QStringLiteral("vazio");
}
