#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class TProperty;
class TVOClass;

// Filters: the conditions that callers give the mapper ("ID>0", "[NOME] LIKE '*ARROZ*'", "1=1").
//
// A filter text is parsed into a Condition tree before anything runs, and the
// tree is rendered into SQL with every literal as a '?' placeholder whose value
// is bound in order. The language is small on purpose:
//   - the mapped columns of the class (its key and stored columns), a column in
//     square brackets being compared without regard to case;
//   - number literals (an optional minus, digits, an optional fraction) and text
//     literals in single or double quotes (the quote doubled inside);
//   - = <> != < > <= >=, [NOT] LIKE, IS [NOT] NULL, [NOT] IN (literal, ...),
//     AND, OR, NOT and parentheses;
//   - before parsing, "*" becomes "%", "|" becomes "/" and a backslash-quote
//     pair a double quote, as the client encodes them.
// Everything else (a semicolon, a comment, a sub-select, a function call, an
// unknown or secret column, UNION) is refused with an EQuorError that names
// the offending token, and no statement runs.
namespace Filter {

// Where a filter's column names are looked up.
class ColumnSet {
public:
    // The mapped columns of one class.
    static ColumnSet OfClass(const TVOClass& classe);
    // The mapped columns of every registered class: for a statement that the
    // calling code wrote itself, whose tables the mapper does not know.
    static ColumnSet AllClasses();
    // The class whose table has this name (case-insensitive), or an empty set.
    static ColumnSet OfTable(const QString& tabela);

    bool IsEmpty() const { return m_classes.empty(); }
    // The property mapped to the column (case-insensitive), or nullptr.
    const TProperty* Find(const QString& coluna) const;
    // Whether a class of the set keeps a secret in that column.
    bool IsSecret(const QString& coluna) const;

private:
    std::vector<const TVOClass*> m_classes;
};

// A secret column (a password, a certificate's passphrase) can be neither read
// nor probed through a filter.
bool IsSecret(const TProperty& p);

struct Operand {
    enum class Kind { None, Column, Text, Number };
    Kind kind = Kind::None;
    const TProperty* column = nullptr;  // Column
    bool caseInsensitive = false;       // a [COLUMN]
    QVariant value;                     // Text: QString; Number: qlonglong or double
    QString text;                       // the literal as written (numbers)
};

enum class Op { True, False, And, Or, Not, Compare, Like, NotLike, IsNull, IsNotNull, In, NotIn };

struct Condition {
    Op op = Op::True;
    QString comparison;            // Compare: "=", "<>", "<", ">", "<=", ">="
    Operand left;                  // Compare, Like, IsNull, In
    Operand right;                 // Compare, Like
    std::vector<Operand> list;     // In
    std::vector<Condition> terms;  // And, Or: two or more; Not: one
    // Like: the character that makes the next "%", "_" or itself stand for
    // itself in the pattern; none in a parsed filter (the language has no ESCAPE).
    QChar escape;
};

// What differs between database kinds when a filter is written, taken from
// the kind's row of the dialect table (persistence/Dialect.h).
struct Dialect {
    QString like;     // " LIKE " or the kind's case-insensitive operator, with the spaces
    QString ciOpen;   // around a bracketed column ...
    QString ciClose;  // ... so that it compares without regard to case
};

// The filter form of a database kind ("Postgres", "Firebird", ...); EQuorError for an unknown kind.
const Dialect& DialectOf(const QString& banco);

// The client's substitute characters: "*" becomes "%", "|" becomes "/" and a
// backslash-quote pair a double quote, everywhere in the text.
QString Translate(const QString& texto);

// Parses a filter text. An empty (or blank) text gives the condition True.
Condition Parse(const QString& texto, const ColumnSet& colunas);

// Appends the SQL of the condition to pSql and its values, in order, to pValores.
void Render(const Condition& condicao, const Dialect& dialeto, QString& pSql, QVariantList& pValores);

// The filter text of a condition, as another tier parses it back, in the
// compact form that the client has always sent ("ID=1", "A='x' or B='y'"). Throws for a
// text value that the client's substitute characters would change ("*", "|", \"), and
// for a LIKE with an escape character, which the language cannot say.
QString ToText(const Condition& condicao);

// A page argument: decimal integer text, or an EQuorError naming it.
int ParsePage(const QString& pagina);

}  // namespace Filter
