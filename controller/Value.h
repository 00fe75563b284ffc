#pragma once

#include <QString>
#include <variant>
#include <vector>

class TVO;
template <class T>
class TObjectList;
using TVOList = TObjectList<TVO>;

// One argument of a controller operation: a text, an integer, a VO or a list
// of VOs. Objects and lists stay the caller's; the controller only reads them.
class TValue {
public:
    TValue() = default;
    TValue(const QString& text) : m_value(text) {}
    TValue(const char* text) : m_value(QString::fromUtf8(text)) {}
    TValue(int number) : m_value(number) {}
    TValue(TVO* vo) : m_value(vo) {}
    TValue(TVOList* list) : m_value(list) {}

    bool IsText() const { return std::holds_alternative<QString>(m_value); }
    bool IsInteger() const { return std::holds_alternative<int>(m_value); }
    bool IsObject() const { return std::holds_alternative<TVO*>(m_value); }
    bool IsList() const { return std::holds_alternative<TVOList*>(m_value); }

    const QString& AsText() const { return std::get<QString>(m_value); }
    int AsInteger() const { return std::get<int>(m_value); }
    TVO* AsObject() const { return std::get<TVO*>(m_value); }
    TVOList* AsList() const { return std::get<TVOList*>(m_value); }

    // The text form that travels in a URL: a text unchanged, a number in decimal.
    QString ToText() const;
    // "texto", "inteiro", "objeto", "lista" or "vazio", for error messages.
    QString KindName() const;

private:
    std::variant<std::monostate, QString, int, TVO*, TVOList*> m_value;
};

using TParametros = std::vector<TValue>;
