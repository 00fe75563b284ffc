// The filter parser. The first byte picks the class whose columns the filter
// may name (past the classes: the columns of every class, as for a statement
// that the calling code wrote); the rest is the filter text in UTF-8.
//
// A filter that parses is written as SQL for every database kind, and its
// text form, which the client sends to the other tier, must parse back into
// the same SQL with the same values.

#include <optional>

#include "FuzzSupport.h"
#include "persistence/Dialect.h"
#include "persistence/Filter.h"
#include "util/QuorError.h"

namespace {

struct Rendered {
    QString sql;
    QVariantList values;
};

Rendered RenderIn(const Filter::Condition& condition, const Filter::Dialect& dialect) {
    Rendered out;
    Filter::Render(condition, dialect, out.sql, out.values);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::Start();
    if (size == 0)
        return 0;
    const auto& classes = FuzzSupport::Classes();
    const std::size_t choice = data[0] % (classes.size() + 1);
    const Filter::ColumnSet columns =
        choice < classes.size() ? Filter::ColumnSet::OfClass(*classes[choice]) : Filter::ColumnSet::AllClasses();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    Filter::Condition condition;
    try {
        condition = Filter::Parse(text, columns);
    } catch (const EQuorError&) {
        return 0;
    }

    // No text form for a text value that the client's substitutions would change: it is not sent.
    std::optional<QString> asText;
    try {
        asText = Filter::ToText(condition);
    } catch (const EQuorError&) {
    }
    Filter::Condition reparsed;
    if (asText) {
        try {
            reparsed = Filter::Parse(*asText, columns);
        } catch (const EQuorError& error) {
            FuzzSupport::Fail("the text form of a filter does not parse",
                              *asText + QStringLiteral("\n") + error.Message());
        }
    }
    for (const TDialect::TRow& row : TDialect::All()) {
        const Filter::Dialect& dialect = Filter::DialectOf(QString::fromLatin1(row.Kind));
        const Rendered first = RenderIn(condition, dialect);
        if (!asText)
            continue;
        const Rendered second = RenderIn(reparsed, dialect);
        FuzzSupport::Check(first.sql == second.sql && first.values == second.values,
                           "the text form of a filter means something else",
                           text + QStringLiteral("\n") + *asText + QStringLiteral("\n") + first.sql +
                               QStringLiteral("\n") + second.sql);
    }
    return 0;
}
