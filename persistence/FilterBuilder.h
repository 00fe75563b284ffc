#pragma once

#include <initializer_list>

#include "model/VO.h"
#include "persistence/Filter.h"
#include "util/QuorError.h"

// Conditions written in code over the VO members, so that no caller types a
// column name again:
//   using namespace Filter::Build;
//   where(c(&TNfceMovimentoVO::StatusMovimento) == "A" || c(&TNfceMovimentoVO::StatusMovimento) == "T")
//   where(c(&TNfeDetalheVO::NumeroItem) == 3 && c(&TNfeDetalheVO::IdNfeCabecalho) == idVenda)
//   where(ci(&TProdutoVO::Nome).Like("%ARROZ%"))
// The result is the same tree that a parsed filter gives; it renders with
// bound values, or back into filter text (ToText) for a call to another tier.
namespace Filter::Build {

// A mapped column of a VO class, found by its member.
class Col {
public:
    explicit Col(Operand operand) : m_operand(std::move(operand)) {}
    const Operand& operand() const { return m_operand; }

    Condition Like(const QString& pattern) const { return Match(Op::Like, pattern); }
    // The column holds the text anywhere, or starts with it; "%" and "_" in
    // the text stand for themselves, not for any characters.
    Condition Contains(const QString& text) const {
        return Literally(QLatin1Char('%') + Escaped(text) + QLatin1Char('%'));
    }
    Condition StartsWith(const QString& text) const { return Literally(Escaped(text) + QLatin1Char('%')); }
    Condition NotLike(const QString& pattern) const { return Match(Op::NotLike, pattern); }
    Condition IsNull() const { return Unary(Op::IsNull); }
    Condition IsNotNull() const { return Unary(Op::IsNotNull); }
    template <class V>
    Condition In(std::initializer_list<V> values) const {
        Condition c = Unary(Op::In);
        for (const V& v : values)
            c.list.push_back(Literal(v));
        return c;
    }

    static Operand Literal(int v) { return Number(qlonglong(v)); }
    static Operand Literal(qlonglong v) { return Number(v); }
    static Operand Literal(double v) { return Number(v); }
    static Operand Literal(long double v) { return Number(double(v)); }
    static Operand Literal(const QString& v) { return Text(v); }
    static Operand Literal(const char* v) { return Text(QString::fromUtf8(v)); }
    static Operand Literal(const Col& v) { return v.m_operand; }

private:
    static Operand Number(QVariant v) {
        Operand o;
        o.kind = Operand::Kind::Number;
        o.value = std::move(v);
        return o;
    }
    static Operand Text(const QString& v) {
        Operand o;
        o.kind = Operand::Kind::Text;
        o.value = v;
        return o;
    }
    Condition Unary(Op op) const {
        Condition c;
        c.op = op;
        c.left = m_operand;
        return c;
    }
    Condition Match(Op op, const QString& pattern) const {
        Condition c = Unary(op);
        c.right = Text(pattern);
        return c;
    }
    static constexpr QChar kEscape = QLatin1Char('!');
    static QString Escaped(const QString& text) {
        QString escaped;
        escaped.reserve(text.size());
        for (const QChar ch : text) {
            if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == kEscape)
                escaped += kEscape;
            escaped += ch;
        }
        return escaped;
    }
    Condition Literally(const QString& pattern) const {
        Condition c = Match(Op::Like, pattern);
        c.escape = kEscape;
        return c;
    }

    Operand m_operand;
};

// The property of a member; throws for a member that is no filterable column.
template <class T, class V>
const TProperty& PropertyOf(V T::*member) {
    const auto base = static_cast<V TVO::*>(member);
    for (const TProperty& p : T::StaticClassInfo().Properties) {
        if (!p.Is(base))
            continue;
        if (!p.IsStoredColumn())
            break;
        if (IsSecret(p))
            throw EQuorError(
                QStringLiteral("Filtro inválido: a coluna %1 não pode ser usada em um filtro").arg(p.ColumnName()));
        return p;
    }
    throw EQuorError(
        QStringLiteral("Filtro inválido: o membro não é uma coluna de %1").arg(T::StaticClassInfo().QualifiedName));
}

template <class T, class V>
Col c(V T::*member) {
    Operand o;
    o.kind = Operand::Kind::Column;
    o.column = &PropertyOf(member);
    return Col(std::move(o));
}

// The bracket form: compared without regard to case.
template <class T, class V>
Col ci(V T::*member) {
    Col col = c(member);
    Operand o = col.operand();
    o.caseInsensitive = true;
    return Col(std::move(o));
}

namespace detail {
inline Condition Compare(const Col& a, const char* op, Operand b) {
    Condition c;
    c.op = Op::Compare;
    c.comparison = QLatin1String(op);
    c.left = a.operand();
    c.right = std::move(b);
    return c;
}
inline Condition Join(Op op, Condition a, Condition b) {
    Condition c;
    c.op = op;
    for (Condition* term : {&a, &b}) {
        if (term->op == op) {
            for (Condition& inner : term->terms)
                c.terms.push_back(std::move(inner));
        } else {
            c.terms.push_back(std::move(*term));
        }
    }
    return c;
}
}  // namespace detail

template <class V>
Condition operator==(const Col& a, const V& b) {
    return detail::Compare(a, "=", Col::Literal(b));
}
template <class V>
Condition operator!=(const Col& a, const V& b) {
    return detail::Compare(a, "<>", Col::Literal(b));
}
template <class V>
Condition operator<(const Col& a, const V& b) {
    return detail::Compare(a, "<", Col::Literal(b));
}
template <class V>
Condition operator>(const Col& a, const V& b) {
    return detail::Compare(a, ">", Col::Literal(b));
}
template <class V>
Condition operator<=(const Col& a, const V& b) {
    return detail::Compare(a, "<=", Col::Literal(b));
}
template <class V>
Condition operator>=(const Col& a, const V& b) {
    return detail::Compare(a, ">=", Col::Literal(b));
}

inline Condition where(Condition c) {
    return c;
}

// Every row.
inline Condition all() {
    return Condition{};
}

}  // namespace Filter::Build

// In the namespace of Condition, where argument-dependent lookup finds them.
namespace Filter {
inline Condition operator&&(Condition a, Condition b) {
    return Build::detail::Join(Op::And, std::move(a), std::move(b));
}
inline Condition operator||(Condition a, Condition b) {
    return Build::detail::Join(Op::Or, std::move(a), std::move(b));
}
inline Condition operator!(Condition a) {
    Condition c;
    c.op = Op::Not;
    c.terms.push_back(std::move(a));
    return c;
}
}  // namespace Filter
