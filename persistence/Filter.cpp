#include "persistence/Filter.h"

#include <QStringList>
#include <algorithm>
#include <array>

#include "model/VO.h"
#include "persistence/Dialect.h"
#include "util/QuorError.h"

namespace Filter {

namespace {

// Longer texts and deeper nesting than any screen builds are refused before
// they cost anything.
constexpr qsizetype kMaxLength = 4000;
constexpr int kMaxDepth = 32;

[[noreturn]] void Refuse(const QString& reason) {
    throw EQuorError(QStringLiteral("Filtro inválido: ") + reason);
}

// ---- tokens --------------------------------------------------------------------

enum class Tok { End, Word, Number, Text, Symbol };

struct Token {
    Tok kind = Tok::End;
    QString text;  // the word, the symbol, the number as written, or the text's value
    qsizetype position = 0;
};

bool IsWordStart(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           c == QLatin1Char('_');
}

bool IsWordChar(QChar c) {
    return IsWordStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString Quoted(const QString& s) {
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

std::vector<Token> Tokenize(const QString& s) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = i;
        if (IsWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsWordChar(s.at(j)))
                ++j;
            t.kind = Tok::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (IsDigit(c)) {
            qsizetype j = i + 1;
            while (j < n && IsDigit(s.at(j)))
                ++j;
            if (j + 1 < n && s.at(j) == QLatin1Char('.') && IsDigit(s.at(j + 1))) {
                j += 2;
                while (j < n && IsDigit(s.at(j)))
                    ++j;
            }
            if (j < n && IsWordChar(s.at(j)))
                Refuse(QStringLiteral("número malformado %1").arg(Quoted(s.mid(i, j - i + 1))));
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // The quote doubled inside stands for itself.
            QString value;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    Refuse(QStringLiteral("texto sem a aspa final a partir da posição %1").arg(i + 1));
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                value += s.at(j);
                ++j;
            }
            t.kind = Tok::Text;
            t.text = value;
            i = j + 1;
        } else {
            static const std::array<QLatin1String, 3> twoChar = {QLatin1String("<>"), QLatin1String("<="),
                                                                 QLatin1String(">=")};
            const QString two = s.mid(i, 2);
            // The text was translated first, so a "/*" arrives as "/%".
            if (two == QLatin1String("--") || two == QLatin1String("/%") || two == QLatin1String("%/")) {
                const QString written =
                    two == QLatin1String("--") ? two : QString(two).replace(QLatin1Char('%'), QLatin1Char('*'));
                Refuse(QStringLiteral("comentário %1 não é permitido").arg(Quoted(written)));
            }
            if (two == QLatin1String("!=")) {
                t.kind = Tok::Symbol;
                t.text = QStringLiteral("<>");
                i += 2;
            } else if (std::find(twoChar.begin(), twoChar.end(), two) != twoChar.end()) {
                t.kind = Tok::Symbol;
                t.text = two;
                i += 2;
            } else if (QStringLiteral("=<>(),[]-").contains(c)) {
                t.kind = Tok::Symbol;
                t.text = QString(c);
                ++i;
            } else if (c == QLatin1Char(';')) {
                Refuse(QStringLiteral("';' não é permitido: um filtro é uma só condição"));
            } else {
                Refuse(QStringLiteral("caractere %1 não é permitido (posição %2)").arg(Quoted(QString(c))).arg(i + 1));
            }
        }
        tokens.push_back(std::move(t));
    }
    Token end;
    end.position = n;
    tokens.push_back(end);
    return tokens;
}

// ---- literal types -------------------------------------------------------------------

// Binds a literal as the compared column keeps it, so that a quoted key
// ("ID = '7'", as the association loader and older callers write it) is an
// integer to the databases that type their parameters strictly.
void Coerce(Operand& literal, const Operand& column) {
    if (column.kind != Operand::Kind::Column || !column.column)
        return;
    switch (column.column->Kind) {
    case TPropertyKind::Integer:
        if (literal.kind == Operand::Kind::Text) {
            bool ok = false;
            const qlonglong v = literal.value.toString().trimmed().toLongLong(&ok);
            if (ok)
                literal.value = v;
        }
        break;
    case TPropertyKind::Extended:
        if (literal.kind == Operand::Kind::Text) {
            bool ok = false;
            const double v = literal.value.toString().trimmed().toDouble(&ok);
            if (ok)
                literal.value = v;
        }
        break;
    case TPropertyKind::String:
        if (literal.kind == Operand::Kind::Number)
            literal.value = literal.text;
        break;
    default:
        break;
    }
}

bool IsLiteral(const Operand& o) {
    return o.kind == Operand::Kind::Text || o.kind == Operand::Kind::Number;
}

// ---- parser ----------------------------------------------------------------------------

class Parser {
public:
    Parser(std::vector<Token> tokens, const ColumnSet& columns) : m_tokens(std::move(tokens)), m_columns(columns) {}

    Condition Run() {
        Condition c = Expression(0);
        if (Peek().kind != Tok::End)
            Unexpected(Peek());
        return c;
    }

private:
    const Token& Peek() const { return m_tokens[m_pos]; }
    const Token& Next() { return m_tokens[m_pos++]; }

    bool IsWord(const Token& t, const char* word) const {
        return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(const Token& t, const char* symbol) const {
        return t.kind == Tok::Symbol && t.text == QLatin1String(symbol);
    }
    bool AcceptWord(const char* word) {
        if (!IsWord(Peek(), word))
            return false;
        ++m_pos;
        return true;
    }
    void ExpectSymbol(const char* symbol) {
        if (!IsSymbol(Peek(), symbol))
            Unexpected(Peek(), QStringLiteral("esperava %1").arg(Quoted(QLatin1String(symbol))));
        ++m_pos;
    }

    [[noreturn]] void Unexpected(const Token& t, const QString& detail = QString()) const {
        if (t.kind == Tok::End)
            Refuse(QStringLiteral("o filtro termina antes da hora") +
                   (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
        const QString shown = t.kind == Tok::Text ? Quoted(t.text) : t.text;
        const std::size_t index = static_cast<std::size_t>(&t - m_tokens.data());
        if (IsSymbol(t, "(") && index + 1 < m_tokens.size() &&
            (IsWord(m_tokens[index + 1], "SELECT") || IsWord(m_tokens[index + 1], "WITH")))
            Refuse(QStringLiteral("%1: uma subconsulta não é permitida").arg(Quoted(m_tokens[index + 1].text)));
        if (t.kind == Tok::Word) {
            const QString upper = t.text.toUpper();
            if (upper == QLatin1String("SELECT") || upper == QLatin1String("WITH"))
                Refuse(QStringLiteral("%1: uma subconsulta não é permitida").arg(Quoted(t.text)));
            if (upper == QLatin1String("UNION"))
                Refuse(QStringLiteral("%1 não é permitido").arg(Quoted(t.text)));
        }
        Refuse(QStringLiteral("%1 inesperado na posição %2").arg(Quoted(shown)).arg(t.position + 1) +
               (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')')));
    }

    void Enter(int depth) const {
        if (depth > kMaxDepth)
            Refuse(QStringLiteral("parênteses ou NOT aninhados demais"));
    }

    Condition Expression(int depth) {
        Enter(depth);
        Condition first = Conjunction(depth);
        if (!IsWord(Peek(), "OR"))
            return first;
        Condition c;
        c.op = Op::Or;
        c.terms.push_back(std::move(first));
        while (AcceptWord("OR"))
            c.terms.push_back(Conjunction(depth));
        return c;
    }

    Condition Conjunction(int depth) {
        Condition first = Negation(depth);
        if (!IsWord(Peek(), "AND"))
            return first;
        Condition c;
        c.op = Op::And;
        c.terms.push_back(std::move(first));
        while (AcceptWord("AND"))
            c.terms.push_back(Negation(depth));
        return c;
    }

    Condition Negation(int depth) {
        if (AcceptWord("NOT")) {
            Enter(depth + 1);
            Condition c;
            c.op = Op::Not;
            // "NOT (...)" is one level, as ToText writes every NOT: so the
            // text form of a filter nests no deeper than the filter it came from.
            if (IsSymbol(Peek(), "(")) {
                ++m_pos;
                c.terms.push_back(Expression(depth + 1));
                ExpectSymbol(")");
            } else {
                c.terms.push_back(Negation(depth + 1));
            }
            return c;
        }
        if (IsSymbol(Peek(), "(")) {
            ++m_pos;
            Condition c = Expression(depth + 1);
            ExpectSymbol(")");
            return c;
        }
        return Predicate();
    }

    Operand Column(const Token& t, bool caseInsensitive) {
        if (IsSymbol(Peek(), "("))
            Refuse(QStringLiteral("a função %1 não é permitida").arg(Quoted(t.text)));
        const TProperty* p = m_columns.Find(t.text);
        if (!p) {
            if (t.text.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
                t.text.compare(QLatin1String("UNION"), Qt::CaseInsensitive) == 0 ||
                t.text.compare(QLatin1String("WITH"), Qt::CaseInsensitive) == 0)
                Unexpected(t);
            Refuse(QStringLiteral("a coluna %1 não existe").arg(Quoted(t.text)));
        }
        if (m_columns.IsSecret(t.text))
            Refuse(QStringLiteral("a coluna %1 não pode ser usada em um filtro").arg(Quoted(t.text)));
        Operand o;
        o.kind = Operand::Kind::Column;
        o.column = p;
        o.caseInsensitive = caseInsensitive;
        return o;
    }

    Operand Literal() {
        const Token& t = Peek();
        Operand o;
        if (IsSymbol(t, "-")) {
            ++m_pos;
            if (Peek().kind != Tok::Number)
                Unexpected(Peek(), QStringLiteral("esperava um número depois de '-'"));
            const Token& number = Next();
            o.kind = Operand::Kind::Number;
            o.text = QLatin1Char('-') + number.text;
        } else if (t.kind == Tok::Number) {
            ++m_pos;
            o.kind = Operand::Kind::Number;
            o.text = t.text;
        } else if (t.kind == Tok::Text) {
            ++m_pos;
            o.kind = Operand::Kind::Text;
            o.value = t.text;
            return o;
        } else {
            Unexpected(t, QStringLiteral("esperava um valor"));
        }
        bool ok = false;
        const qlonglong integer = o.text.toLongLong(&ok);
        if (ok) {
            o.value = integer;
        } else {
            const double real = o.text.toDouble(&ok);
            if (!ok)
                Refuse(QStringLiteral("número inválido %1").arg(Quoted(o.text)));
            o.value = real;
        }
        return o;
    }

    Operand Term() {
        const Token& t = Peek();
        if (IsSymbol(t, "[")) {
            ++m_pos;
            const Token& name = Next();
            if (name.kind != Tok::Word)
                Unexpected(name, QStringLiteral("esperava uma coluna entre colchetes"));
            Operand o = Column(name, true);
            ExpectSymbol("]");
            return o;
        }
        if (t.kind == Tok::Word) {
            ++m_pos;
            return Column(t, false);
        }
        return Literal();
    }

    Operand ColumnTerm() {
        const Token& t = Peek();
        Operand o = Term();
        if (o.kind != Operand::Kind::Column)
            Unexpected(t, QStringLiteral("esperava uma coluna"));
        return o;
    }

    Condition Predicate() {
        const Token& start = Peek();
        Operand left = Term();
        Condition c;
        if (AcceptWord("IS")) {
            if (left.kind != Operand::Kind::Column)
                Unexpected(start, QStringLiteral("IS NULL pede uma coluna"));
            c.op = AcceptWord("NOT") ? Op::IsNotNull : Op::IsNull;
            if (!AcceptWord("NULL"))
                Unexpected(Peek(), QStringLiteral("esperava NULL"));
            c.left = std::move(left);
            return c;
        }
        const bool negated = AcceptWord("NOT");
        if (AcceptWord("LIKE")) {
            if (left.kind != Operand::Kind::Column)
                Unexpected(start, QStringLiteral("LIKE pede uma coluna à esquerda"));
            Operand pattern = Literal();
            pattern.value = pattern.kind == Operand::Kind::Number ? QVariant(pattern.text) : pattern.value;
            pattern.kind = Operand::Kind::Text;
            c.op = negated ? Op::NotLike : Op::Like;
            c.left = std::move(left);
            c.right = std::move(pattern);
            return c;
        }
        if (AcceptWord("IN")) {
            if (left.kind != Operand::Kind::Column)
                Unexpected(start, QStringLiteral("IN pede uma coluna à esquerda"));
            ExpectSymbol("(");
            do {
                Operand item = Literal();
                Coerce(item, left);
                c.list.push_back(std::move(item));
            } while (IsSymbol(Peek(), ",") && (++m_pos, true));
            ExpectSymbol(")");
            c.op = negated ? Op::NotIn : Op::In;
            c.left = std::move(left);
            return c;
        }
        if (negated)
            Unexpected(Peek(), QStringLiteral("esperava LIKE ou IN depois de NOT"));

        const Token& op = Peek();
        static const std::array<const char*, 6> comparisons = {"=", "<>", "<", ">", "<=", ">="};
        if (op.kind != Tok::Symbol || std::none_of(comparisons.begin(), comparisons.end(),
                                                   [&](const char* s) { return op.text == QLatin1String(s); }))
            Unexpected(op, QStringLiteral("esperava uma comparação"));
        ++m_pos;
        Operand right = Term();
        c.comparison = op.text;
        if (IsLiteral(left) && IsLiteral(right))
            return Constant(left, c.comparison, right, start);
        Coerce(left, right);
        Coerce(right, left);
        c.op = Op::Compare;
        c.left = std::move(left);
        c.right = std::move(right);
        return c;
    }

    // "1=1" and its kind: decided here, so that no literal meets another in the SQL.
    static Condition Constant(const Operand& a, const QString& op, const Operand& b, const Token& at) {
        int order = 0;
        if (a.kind == Operand::Kind::Number && b.kind == Operand::Kind::Number) {
            const double x = a.value.toDouble();
            const double y = b.value.toDouble();
            order = x < y ? -1 : (x > y ? 1 : 0);
        } else if (a.kind == Operand::Kind::Text && b.kind == Operand::Kind::Text &&
                   (op == QLatin1String("=") || op == QLatin1String("<>"))) {
            order = a.value.toString() == b.value.toString() ? 0 : 1;
        } else {
            Refuse(QStringLiteral("a comparação na posição %1 não envolve uma coluna").arg(at.position + 1));
        }
        bool result = false;
        if (op == QLatin1String("="))
            result = order == 0;
        else if (op == QLatin1String("<>"))
            result = order != 0;
        else if (op == QLatin1String("<"))
            result = order < 0;
        else if (op == QLatin1String(">"))
            result = order > 0;
        else if (op == QLatin1String("<="))
            result = order <= 0;
        else
            result = order >= 0;
        Condition c;
        c.op = result ? Op::True : Op::False;
        return c;
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    const ColumnSet& m_columns;
};

// ---- rendering ------------------------------------------------------------------------------

void RenderOperand(const Operand& o, const Dialect& d, QString& sql, QVariantList& values) {
    if (o.kind == Operand::Kind::Column) {
        if (o.caseInsensitive)
            sql += d.ciOpen + o.column->ColumnName() + d.ciClose;
        else
            sql += o.column->ColumnName();
        return;
    }
    // The value side is bound as it stands: the kind's operator or collation
    // on the column side makes the comparison ignore case.
    sql += QLatin1Char('?');
    values << o.value;
}

void RenderTerms(const Condition& c, const QLatin1String& joint, const Dialect& d, QString& sql, QVariantList& values) {
    bool first = true;
    for (const Condition& term : c.terms) {
        if (!first)
            sql += joint;
        first = false;
        const bool group = term.op == Op::And || term.op == Op::Or;
        if (group)
            sql += QLatin1Char('(');
        Render(term, d, sql, values);
        if (group)
            sql += QLatin1Char(')');
    }
}

QString TextOperand(const Operand& o) {
    switch (o.kind) {
    case Operand::Kind::Column:
        return o.caseInsensitive ? QLatin1Char('[') + o.column->ColumnName() + QLatin1Char(']')
                                 : o.column->ColumnName();
    case Operand::Kind::Number:
        if (!o.text.isEmpty())
            return o.text;
        return o.value.typeId() == QMetaType::Double ? QString::number(o.value.toDouble(), 'g', 17)
                                                     : QString::number(o.value.toLongLong());
    case Operand::Kind::Text: {
        QString value = o.value.toString();
        if (value.contains(QLatin1Char('*')) || value.contains(QLatin1Char('|')) ||
            value.contains(QLatin1String("\\\"")))
            Refuse(QStringLiteral("o valor %1 não pode seguir em um filtro de texto").arg(Quoted(value)));
        value.replace(QLatin1Char('\''), QLatin1String("''"));
        return Quoted(value);
    }
    case Operand::Kind::None:
        break;
    }
    return QString();
}

// A group inside a group keeps its parentheses, except an AND inside an OR:
// AND binds tighter, and the source needed none there. So the text has no more
// parentheses than the filter it came from, and nests no deeper.
QString TextTerms(const Condition& c, const char* joint) {
    QString text;
    for (const Condition& term : c.terms) {
        if (!text.isEmpty())
            text += QLatin1String(joint);
        const bool group = term.op == Op::Or || (term.op == Op::And && c.op == Op::And);
        text += group ? QLatin1Char('(') + ToText(term) + QLatin1Char(')') : ToText(term);
    }
    return text;
}

}  // namespace

// ---- columns ------------------------------------------------------------------------------------

ColumnSet ColumnSet::OfClass(const TVOClass& classe) {
    ColumnSet set;
    set.m_classes.push_back(&classe);
    return set;
}

ColumnSet ColumnSet::AllClasses() {
    ColumnSet set;
    set.m_classes = TClassRegistry::All();
    return set;
}

ColumnSet ColumnSet::OfTable(const QString& tabela) {
    ColumnSet set;
    for (const TVOClass* classe : TClassRegistry::All()) {
        if (classe->Table && classe->TableName().compare(tabela, Qt::CaseInsensitive) == 0)
            set.m_classes.push_back(classe);
    }
    return set;
}

const TProperty* ColumnSet::Find(const QString& coluna) const {
    for (const TVOClass* classe : m_classes) {
        const TProperty* p = classe->FindColumn(coluna);
        if (p && p->IsStoredColumn())
            return p;
    }
    return nullptr;
}

bool ColumnSet::IsSecret(const QString& coluna) const {
    for (const TVOClass* classe : m_classes) {
        const TProperty* p = classe->FindColumn(coluna);
        if (p && Filter::IsSecret(*p))
            return true;
    }
    return false;
}

bool IsSecret(const TProperty& p) {
    return p.Secret;
}

// ---- dialects -----------------------------------------------------------------------------------

const Dialect& DialectOf(const QString& banco) {
    // Built once from the dialect table. Every LIKE takes the kind's
    // case-insensitive operator (ILIKE on Postgres) as the filters of the
    // client expect; a bracketed column takes the kind's case-insensitive form.
    static const std::vector<Dialect> dialects = [] {
        std::vector<Dialect> all;
        for (const TDialect::TRow& row : TDialect::All()) {
            const QString column = QString::fromLatin1(row.CaseInsensitiveColumn);
            const qsizetype mark = column.indexOf(QLatin1String("%1"));
            Dialect d;
            d.like = QLatin1Char(' ') + QString::fromLatin1(row.CaseInsensitiveLike) + QLatin1Char(' ');
            d.ciOpen = mark < 0 ? QString() : column.left(mark);
            d.ciClose = mark < 0 ? QString() : column.mid(mark + 2);
            all.push_back(d);
        }
        return all;
    }();
    const TDialect::TRow& row = TDialect::Of(banco);
    return dialects[static_cast<std::size_t>(&row - TDialect::All().data())];
}

// ---- entry points --------------------------------------------------------------------------------

QString Translate(const QString& texto) {
    QString translated = texto;
    translated.replace(QLatin1Char('*'), QLatin1Char('%'));
    translated.replace(QLatin1Char('|'), QLatin1Char('/'));
    translated.replace(QLatin1String("\\\""), QLatin1String("\""));
    return translated;
}

Condition Parse(const QString& texto, const ColumnSet& colunas) {
    if (texto.size() > kMaxLength)
        Refuse(QStringLiteral("o filtro passa de %1 caracteres").arg(kMaxLength));
    const QString translated = Translate(texto);
    if (translated.trimmed().isEmpty())
        return Condition{};
    return Parser(Tokenize(translated), colunas).Run();
}

void Render(const Condition& c, const Dialect& d, QString& sql, QVariantList& values) {
    switch (c.op) {
    case Op::True:
        sql += QLatin1String("1 = 1");
        break;
    case Op::False:
        sql += QLatin1String("1 = 0");
        break;
    case Op::And:
        RenderTerms(c, QLatin1String(" AND "), d, sql, values);
        break;
    case Op::Or:
        RenderTerms(c, QLatin1String(" OR "), d, sql, values);
        break;
    case Op::Not:
        sql += QLatin1String("NOT (");
        Render(c.terms.front(), d, sql, values);
        sql += QLatin1Char(')');
        break;
    case Op::Compare:
        RenderOperand(c.left, d, sql, values);
        sql += QLatin1Char(' ') + c.comparison + QLatin1Char(' ');
        RenderOperand(c.right, d, sql, values);
        break;
    case Op::Like:
    case Op::NotLike:
        RenderOperand(c.left, d, sql, values);
        sql += c.op == Op::NotLike ? QLatin1String(" NOT") + d.like : QString(d.like);
        RenderOperand(c.right, d, sql, values);
        // A constant of the code (Build::Col::Contains), never the caller's text.
        if (!c.escape.isNull())
            sql += QLatin1String(" ESCAPE '") + c.escape + QLatin1Char('\'');
        break;
    case Op::IsNull:
    case Op::IsNotNull:
        RenderOperand(c.left, d, sql, values);
        sql += c.op == Op::IsNull ? QLatin1String(" IS NULL") : QLatin1String(" IS NOT NULL");
        break;
    case Op::In:
    case Op::NotIn: {
        RenderOperand(c.left, d, sql, values);
        sql += c.op == Op::In ? QLatin1String(" IN (") : QLatin1String(" NOT IN (");
        bool first = true;
        for (const Operand& item : c.list) {
            if (!first)
                sql += QLatin1String(", ");
            first = false;
            RenderOperand(item, d, sql, values);
        }
        sql += QLatin1Char(')');
        break;
    }
    }
}

QString ToText(const Condition& c) {
    switch (c.op) {
    case Op::True:
        return QStringLiteral("1=1");
    case Op::False:
        return QStringLiteral("1=0");
    case Op::And:
        return TextTerms(c, " and ");
    case Op::Or:
        return TextTerms(c, " or ");
    case Op::Not:
        return QLatin1String("NOT (") + ToText(c.terms.front()) + QLatin1Char(')');
    case Op::Compare:
        return TextOperand(c.left) + c.comparison + TextOperand(c.right);
    case Op::Like:
    case Op::NotLike:
        if (!c.escape.isNull())
            throw EQuorError(QStringLiteral("Um LIKE com caractere de escape não tem forma de texto no filtro."));
        return TextOperand(c.left) + (c.op == Op::Like ? QLatin1String(" LIKE ") : QLatin1String(" NOT LIKE ")) +
               TextOperand(c.right);
    case Op::IsNull:
        return TextOperand(c.left) + QLatin1String(" IS NULL");
    case Op::IsNotNull:
        return TextOperand(c.left) + QLatin1String(" IS NOT NULL");
    case Op::In:
    case Op::NotIn: {
        QStringList items;
        for (const Operand& item : c.list)
            items << TextOperand(item);
        return TextOperand(c.left) + (c.op == Op::In ? QLatin1String(" IN (") : QLatin1String(" NOT IN (")) +
               items.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    }
    return QString();
}

int ParsePage(const QString& pagina) {
    bool ok = false;
    const int numero = pagina.trimmed().toInt(&ok);
    if (!ok)
        throw EQuorError(QStringLiteral("'%1' não é um número de página válido").arg(pagina));
    return numero;
}

}  // namespace Filter
