/*
 * Loads the approximate-tax table from a semicolon-separated file into QUOR_TRIBUTOS_APROXIMADOS
 * and turns an item's value into approximate federal, state and municipal tax amounts. Import
 * decodes the bytes and Parse checks every line into TRow values before the database is touched.
 * Then CreateTable, a DELETE and one prepared INSERT per row run, inside a TTransacao committed at
 * the end. Lookup reads the rates for an 8-digit NCM and an origin through
 * TFDataModuleConexao::Exigir, and Amounts converts them to cents with integer arithmetic; ForItem
 * chains the two. Percentages travel as millionths of a percent, written as six-decimal text and
 * read back through MicroFromColumn.
 */
#include "fiscal/ApproximateTaxes.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringConverter>
#include <QStringList>
#include <cmath>
#include <vector>

#include "fiscal/Money.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace ApproximateTaxes {

namespace {

const QString kTable = QStringLiteral("QUOR_TRIBUTOS_APROXIMADOS");

// The first non-empty line must equal these names after each field is trimmed and lower-cased.
// Their count, 13, is also the field count every data line must have, and each name's position is
// the index Parse reads that field from.
const QStringList kHeader = {QStringLiteral("codigo"),
                             QStringLiteral("ex"),
                             QStringLiteral("tipo"),
                             QStringLiteral("descricao"),
                             QStringLiteral("nacionalfederal"),
                             QStringLiteral("importadosfederal"),
                             QStringLiteral("estadual"),
                             QStringLiteral("municipal"),
                             QStringLiteral("vigenciainicio"),
                             QStringLiteral("vigenciafim"),
                             QStringLiteral("chave"),
                             QStringLiteral("versao"),
                             QStringLiteral("fonte")};

// The widths of the text columns; a longer value is refused with its line.
constexpr int kCodeWidth = 10;
// Each width serves twice: Parse refuses a longer field, and CreateTable uses the same number as
// the VARCHAR size, so changing one keeps both in step.
constexpr int kExWidth = 3;
constexpr int kDescriptionWidth = 1000;
constexpr int kKeyWidth = 20;
constexpr int kVersionWidth = 20;
constexpr int kSourceWidth = 100;

// Percentages are kept in millionths of a percent: the six decimals of the
// database's decimal columns, so that an amount is computed in whole numbers.
constexpr qint64 kMicro = 1000000;

// One data line after checking: texts trimmed and percentages in millionths. Line is kept so that
// a database refusal during Import can still name the file line.
struct TRow {
    int Line = 0;
    QString Code;
    QString Ex;
    int Type = 0;
    QString Description;
    qint64 NationalFederal = 0;
    qint64 ImportedFederal = 0;
    qint64 State = 0;
    qint64 Municipal = 0;
    QDate ValidFrom;
    QDate ValidTo;
    QString Key;
    QString Version;
    QString Source;
};

// Every parse and insert refusal goes through here, so each message starts with the same table
// name and line number.
[[noreturn]] void RefuseLine(int pLine, const QString& pWhy) {
    throw EQuorError(QStringLiteral("Tabela de tributos aproximados, linha %1: %2").arg(pLine).arg(pWhy));
}

// The file as published is Latin-1; a newer one may be UTF-8. Bytes that are
// not valid UTF-8 can only be Latin-1, and pure ASCII reads the same either way.
QString Decode(QByteArray pBytes, QString& pEncoding) {
    // Removed before either decoding, so the Latin-1 fallback cannot leave those three bytes as
    // characters in front of the first header name.
    if (pBytes.startsWith("\xEF\xBB\xBF"))
        pBytes.remove(0, 3);
    // The whole file is decoded in one call, and hasError reports any invalid sequence anywhere in
    // it. For example, a Latin-1 "é" is the lone byte E9, which is not valid UTF-8, so such a file
    // falls through to Latin-1 as a whole.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(pBytes);
    if (!utf8.hasError()) {
        pEncoding = QStringLiteral("UTF-8");
        return text;
    }
    pEncoding = QStringLiteral("Latin-1");
    return QString::fromLatin1(pBytes);
}

// One line's fields: ";" between them, a field in double quotes may hold ";"
// and a doubled quote.
QStringList Fields(const QString& pLine, int pNumber) {
    // The last field is pushed after the loop, so a line yields one field more than its separators
    // outside quotes, and a trailing ";" adds an empty field. For example, 1;"a;b";"say ""hi"""
    // gives 1, a;b and say "hi".
    QStringList fields;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < pLine.size(); ++i) {
        const QChar c = pLine.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < pLine.size() && pLine.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !wasQuoted) {
            field.clear();
            quoted = true;
            wasQuoted = true;
        } else {
            field += c;
        }
    }
    // Parse splits the file on newlines first, so a quoted field cannot span lines, and an open
    // quote at line end refuses the line.
    if (quoted)
        RefuseLine(pNumber, QStringLiteral("aspas sem fechamento"));
    fields << field;
    return fields;
}

// Only the length is checked here; empty values pass, and each caller decides whether empty is
// allowed.
QString Text(const QString& pValue, int pWidth, const QString& pName, int pLine) {
    const QString value = pValue.trimmed();
    if (value.size() > pWidth)
        RefuseLine(pLine, QStringLiteral("%1 passa de %2 caracteres").arg(pName).arg(pWidth));
    return value;
}

QString Digits(const QString& pValue, int pWidth, const QString& pName, int pLine) {
    const QString value = Text(pValue, pWidth, pName, pLine);
    // The pattern also matches the empty string, so an empty ex is accepted, and Parse checks the
    // code for emptiness separately.
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (!digits.match(value).hasMatch())
        RefuseLine(pLine, QStringLiteral("%1 \"%2\" deve ter só dígitos").arg(pName, value));
    return value;
}

// "13.45" -> 13450000 millionths of a percent; from 0 to 100, at most six decimals.
std::optional<qint64> ParsePercent(const QString& pText) {
    // Up to three whole digits and an optional dot with one to six decimals. A comma, a sign, an
    // exponent or a seventh decimal does not match.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,3})(?:\\.([0-9]{1,6}))?$"));
    const QRegularExpressionMatch m = form.match(pText.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 whole = m.captured(1).toLongLong();
    // The decimals are padded on the right: "7.5" captures "5", which becomes 500000, so the
    // result is 7500000. With no dot the capture is empty and pads to zero.
    const qint64 fraction = m.captured(2).leftJustified(6, QLatin1Char('0')).toLongLong();
    const qint64 micro = whole * kMicro + fraction;
    // "100.000001" gives 100000001 and is refused. "999" fits the pattern but gives 999000000 and
    // is refused here.
    if (micro > 100 * kMicro)
        return std::nullopt;
    return micro;
}

qint64 Percent(const QString& pText, const QString& pName, int pLine) {
    const std::optional<qint64> micro = ParsePercent(pText);
    if (!micro)
        RefuseLine(pLine, QStringLiteral("%1 \"%2\" não é um percentual de 0 a 100 com \".\" antes dos decimais")
                              .arg(pName, pText.trimmed()));
    return *micro;
}

QDate Date(const QString& pText, const QString& pName, int pLine) {
    // The format is strict: an impossible day such as the 31st of February gives an invalid QDate
    // and the line is refused.
    const QDate date = QDate::fromString(pText.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        RefuseLine(pLine, QStringLiteral("%1 \"%2\" não é uma data dd/mm/aaaa").arg(pName, pText.trimmed()));
    return date;
}

QString PercentText(qint64 pMicro) {
    // Six decimals always, 7500000 gives "7.500000". Values from ParsePercent are never negative,
    // so the sign never splits across the two parts.
    return QStringLiteral("%1.%2").arg(pMicro / kMicro).arg(pMicro % kMicro, 6, 10, QLatin1Char('0'));
}

// A decimal column read back: the text where the driver gives text, else the
// binary double of a six-decimal value, which rounds back to it.
qint64 MicroFromColumn(const QVariant& pValue) {
    // Text and byte arrays go through the same pattern as the file. Any other type, or text that
    // still does not match, falls to the double below.
    const int type = pValue.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        QString text = pValue.toString().trimmed();
        // "13.450000" or "13.45000000" (more zeros than six decimals).
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        // Digits past the sixth decimal are cut so the six-decimal pattern can match; with
        // six-decimal columns those extra digits are trailing zeros.
        if (dot >= 0 && text.size() - dot - 1 > 6)
            text.truncate(dot + 7);
        if (const std::optional<qint64> micro = ParsePercent(text))
            return *micro;
    }
    // A six-decimal value stored as a double is off by far less than half a millionth, so
    // multiplying by kMicro and rounding recovers the integer exactly.
    return std::llround(pValue.toDouble() * static_cast<double>(kMicro));
}

std::vector<TRow> Parse(const QString& pText) {
    // Each line drops a trailing "\r", so LF and CRLF files read alike. Blank lines are skipped
    // but still counted, so reported numbers match the file.
    const QStringList lines = pText.split(QLatin1Char('\n'));
    std::vector<TRow> rows;
    QHash<QString, int> seen;
    bool header = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = Fields(line, number);
        // The first non-empty line is taken as the header and compared; every later line is data.
        if (!header) {
            QStringList names;
            for (const QString& field : fields)
                names << field.trimmed().toLower();
            if (names != kHeader)
                RefuseLine(number, QStringLiteral("o cabeçalho não é o da tabela de tributos aproximados (%1)")
                                       .arg(kHeader.join(QLatin1Char(';'))));
            header = true;
            continue;
        }
        // The count is checked before any indexing, so each at() below is in range.
        if (fields.size() != kHeader.size())
            RefuseLine(number, QStringLiteral("%1 campos, e a tabela tem %2").arg(fields.size()).arg(kHeader.size()));
        TRow row;
        row.Line = number;
        // Dots are removed before the digit and width checks, so "2203.00.00" is stored as
        // "22030000".
        row.Code =
            Digits(QString(fields.at(0)).remove(QLatin1Char('.')), kCodeWidth, QStringLiteral("o código"), number);
        row.Ex = Digits(fields.at(1), kExWidth, QStringLiteral("o ex"), number);
        const QString type = fields.at(2).trimmed();
        if (type != QLatin1String("0") && type != QLatin1String("1") && type != QLatin1String("2"))
            RefuseLine(number, QStringLiteral("o tipo \"%1\" não é 0 (NCM), 1 (NBS) nem 2 (LC 116)").arg(type));
        row.Type = type.toInt();
        if (row.Code.isEmpty())
            RefuseLine(number, QStringLiteral("sem código"));
        // Only type 0 needs exactly eight digits; codes of types 1 and 2 need only one to ten.
        if (row.Type == 0 && row.Code.size() != 8)
            RefuseLine(number, QStringLiteral("o NCM \"%1\" não tem 8 dígitos").arg(row.Code));
        row.Description = Text(fields.at(3), kDescriptionWidth, QStringLiteral("a descrição"), number);
        row.NationalFederal = Percent(fields.at(4), QStringLiteral("nacionalfederal"), number);
        row.ImportedFederal = Percent(fields.at(5), QStringLiteral("importadosfederal"), number);
        row.State = Percent(fields.at(6), QStringLiteral("estadual"), number);
        row.Municipal = Percent(fields.at(7), QStringLiteral("municipal"), number);
        row.ValidFrom = Date(fields.at(8), QStringLiteral("vigenciainicio"), number);
        row.ValidTo = Date(fields.at(9), QStringLiteral("vigenciafim"), number);
        // Equal start and end dates are allowed; only an end before the start is refused.
        if (row.ValidTo < row.ValidFrom)
            RefuseLine(number, QStringLiteral("a vigência termina antes de começar"));
        row.Key = Text(fields.at(10), kKeyWidth, QStringLiteral("a chave"), number);
        row.Version = Text(fields.at(11), kVersionWidth, QStringLiteral("a versão"), number);
        row.Source = Text(fields.at(12), kSourceWidth, QStringLiteral("a fonte"), number);
        if (row.Source.isEmpty())
            RefuseLine(number, QStringLiteral("sem fonte, que o DANFE cita"));
        // Type, code and ex together identify a row. For example, "0/22030000/" is the row without
        // an ex, and the same code with ex "01" is a different row; a repeat is refused with the
        // earlier line's number.
        const QString identity = QStringLiteral("%1/%2/%3").arg(row.Type).arg(row.Code, row.Ex);
        if (const auto earlier = seen.constFind(identity); earlier != seen.constEnd())
            RefuseLine(number, QStringLiteral("o código %1 (ex \"%2\", tipo %3) já está na linha %4")
                                   .arg(row.Code, row.Ex)
                                   .arg(row.Type)
                                   .arg(*earlier));
        seen.insert(identity, number);
        rows.push_back(std::move(row));
    }
    // No header means the file had no non-empty line at all, which gets its own message before the
    // no-data case.
    if (!header)
        throw EQuorError(QStringLiteral("A tabela de tributos aproximados está vazia"));
    if (rows.empty())
        throw EQuorError(QStringLiteral("A tabela de tributos aproximados não tem nenhuma linha de dados"));
    return rows;
}

// The catalogue, not a query on the table: a failed statement would end an
// open transaction on some kinds (PostgreSQL).
bool TableExists(TFDataModuleConexao& pConexao) {
    // The name is compared ignoring case, since PostgreSQL reports unquoted names in lower case.
    return pConexao.getConexao().tables().contains(kTable, Qt::CaseInsensitive);
}

QVariant Nullable(const QString& pText) {
    // Oracle keeps an empty text as NULL: every kind does the same here, and the reader takes NULL as empty.
    return pText.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(pText);
}

// Passes the driver's message and the statement to FalhaComando; callers treat the call as ending
// their own.
[[noreturn]] void DatabaseError(const QSqlQuery& pQuery, const QString& pSql) {
    FalhaComando(pQuery.lastError().text(), pSql);
}

// Half away from zero, in whole numbers: pNumerator / pDenominator (pDenominator > 0).
qint64 RoundedQuotient(__int128 pNumerator, qint64 pDenominator) {
    // Integer division truncates toward zero, so adding half the divisor first rounds halves
    // outward. For example, 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives -((7 + 1) / 2) = -4.
    const __int128 half = pDenominator / 2;
    const __int128 quotient =
        pNumerator >= 0 ? (pNumerator + half) / pDenominator : -((-pNumerator + half) / pDenominator);
    return static_cast<qint64>(quotient);
}

}  // namespace

void CreateTable(TFDataModuleConexao& pConexao) {
    // An existing table is used as it is; its columns are not compared with the statement below.
    if (TableExists(pConexao))
        return;
    const TDialect::TRow& dialeto = pConexao.Dialeto();
    // A dialect with an empty DecimalType has no type for the percentage columns, so the table is
    // refused with the database's name.
    if (dialeto.DecimalType[0] == '\0')
        throw EQuorError(
            QStringLiteral("O banco %1 não guarda a tabela de tributos aproximados").arg(pConexao.getBanco()));
    const QString decimal = QLatin1String(dialeto.DecimalType);
    // The %5 decimal type fills all four percentage columns. Dates are VARCHAR(10) to hold the ISO
    // yyyy-MM-dd text Import writes. The dialect's TableOptions follow the closing parenthesis.
    const QString sql = QStringLiteral("CREATE TABLE %1 (CODIGO VARCHAR(%2) NOT NULL, EX VARCHAR(%3), TIPO INTEGER NOT "
                                       "NULL, DESCRICAO VARCHAR(%4), NACIONAL_FEDERAL %5 NOT NULL, IMPORTADOS_FEDERAL "
                                       "%5 NOT NULL, ESTADUAL %5 NOT NULL, MUNICIPAL %5 NOT NULL, VIGENCIA_INICIO "
                                       "VARCHAR(10) NOT NULL, VIGENCIA_FIM VARCHAR(10) NOT NULL, CHAVE VARCHAR(%6), "
                                       "VERSAO VARCHAR(%7), FONTE VARCHAR(%8) NOT NULL)%9")
                            .arg(kTable)
                            .arg(kCodeWidth)
                            .arg(kExWidth)
                            .arg(kDescriptionWidth)
                            .arg(decimal)
                            .arg(kKeyWidth)
                            .arg(kVersionWidth)
                            .arg(kSourceWidth)
                            .arg(QLatin1String(dialeto.TableOptions));
    // If execution fails, TableExists is asked again, and only a table still missing raises an
    // error.
    QSqlQuery criar(pConexao.getConexao());
    // Another process making it meanwhile is no error.
    if (!criar.exec(sql) && !TableExists(pConexao))
        throw EQuorError(
            QStringLiteral("Não foi possível criar a tabela %1: %2").arg(kTable, criar.lastError().text()));
    // Releases this statement before the index statement runs on the same connection.
    criar.finish();
    // The look-up goes by code; a failed index costs speed, never an answer.
    QSqlQuery(pConexao.getConexao())
        .exec(QStringLiteral("CREATE INDEX QUOR_TRIB_APROX_CODIGO ON %1 (CODIGO)").arg(kTable));
}

TImportResult Import(TFDataModuleConexao& pConexao, const QString& pFile) {
    QFile file(pFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EQuorError(QStringLiteral("Não foi possível ler a tabela de tributos aproximados %1: %2")
                             .arg(pFile, file.errorString()));
    TImportResult result;
    // The whole file is parsed before the database is touched, so a malformed file throws while
    // the loaded table is still as it was.
    const std::vector<TRow> rows = Parse(Decode(file.readAll(), result.Encoding));

    CreateTable(pConexao);
    // The DELETE and every INSERT share this transaction, and Commit runs only after the last row,
    // so the table is replaced whole rather than merged.
    TTransacao transacao(pConexao);
    QSqlQuery apagar(pConexao.getConexao());
    const QString sqlApagar = QStringLiteral("DELETE FROM %1").arg(kTable);
    if (!apagar.exec(sqlApagar))
        DatabaseError(apagar, sqlApagar);
    apagar.finish();

    QSqlQuery inserir(pConexao.getConexao());
    const QString sql = QStringLiteral("INSERT INTO %1 (CODIGO, EX, TIPO, DESCRICAO, NACIONAL_FEDERAL, "
                                       "IMPORTADOS_FEDERAL, ESTADUAL, MUNICIPAL, VIGENCIA_INICIO, VIGENCIA_FIM, CHAVE, "
                                       "VERSAO, FONTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(kTable);
    // Prepared once and rebound for each row; a refused row stops the import with its file line.
    if (!inserir.prepare(sql))
        DatabaseError(inserir, sql);
    for (const TRow& row : rows) {
        inserir.bindValue(0, row.Code);
        inserir.bindValue(1, Nullable(row.Ex));
        inserir.bindValue(2, row.Type);
        inserir.bindValue(3, Nullable(row.Description));
        // Percentages are bound as six-decimal text, so the decimal column receives the exact
        // value rather than a binary double.
        inserir.bindValue(4, PercentText(row.NationalFederal));
        inserir.bindValue(5, PercentText(row.ImportedFederal));
        inserir.bindValue(6, PercentText(row.State));
        inserir.bindValue(7, PercentText(row.Municipal));
        inserir.bindValue(8, row.ValidFrom.toString(Qt::ISODate));
        inserir.bindValue(9, row.ValidTo.toString(Qt::ISODate));
        inserir.bindValue(10, Nullable(row.Key));
        inserir.bindValue(11, Nullable(row.Version));
        inserir.bindValue(12, row.Source);
        if (!inserir.exec())
            RefuseLine(row.Line, QStringLiteral("o banco recusou a linha: %1").arg(inserir.lastError().text()));
    }
    inserir.finish();
    transacao.Commit();

    result.Rows = static_cast<int>(rows.size());
    // front() is always present because Parse refuses a file without data rows; the first row's
    // source and version stand for the table.
    result.Source = rows.front().Source;
    result.Version = rows.front().Version;
    return result;
}

bool IsLoaded(TFDataModuleConexao& pConexao) {
    if (!TableExists(pConexao))
        return false;
    QSqlQuery consulta(pConexao.getConexao());
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(kTable);
    if (!consulta.exec(sql))
        DatabaseError(consulta, sql);
    // True only when the table exists and holds at least one row.
    return consulta.next() && consulta.value(0).toLongLong() > 0;
}

bool IsNational(int pOrigin) {
    // Origins 0, 3, 4, 5 and 8 read the national federal rate, and 1, 2, 6 and 7 read the imported
    // one. Any other value throws, and Lookup calls this first, so a bad origin fails even with a
    // bad NCM.
    switch (pOrigin) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 8:
        return true;
    case 1:
    case 2:
    case 6:
    case 7:
        return false;
    default:
        throw EQuorError(QStringLiteral("A origem da mercadoria %1 não existe: vai de 0 a 8").arg(pOrigin));
    }
}

std::optional<TRates> Lookup(const QString& pNcm, int pOrigin) {
    const bool national = IsNational(pOrigin);
    // "2203.00.00" becomes "22030000". Anything that is not then exactly eight digits returns no
    // rates without a query.
    const QString ncm = QString(pNcm).remove(QLatin1Char('.')).trimmed();
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    if (!eightDigits.match(ncm).hasMatch())
        return std::nullopt;
    // A missing table gives no rates rather than an error, so an item simply gets no estimate.
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    if (!TableExists(conexao))
        return std::nullopt;
    QSqlQuery consulta(conexao.getConexao());
    consulta.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT EX, NACIONAL_FEDERAL, IMPORTADOS_FEDERAL, ESTADUAL, MUNICIPAL, FONTE, "
                                       "VERSAO FROM %1 WHERE TIPO = ? AND CODIGO = ?")
                            .arg(kTable);
    if (!consulta.prepare(sql))
        DatabaseError(consulta, sql);
    // Only type 0 rows, the NCM codes, are searched here.
    consulta.addBindValue(0);
    consulta.addBindValue(ncm);
    if (!consulta.exec())
        DatabaseError(consulta, sql);
    std::optional<TRates> rates;
    // The first row with an empty ex wins. If a code has only ex rows, no rates are returned.
    while (consulta.next()) {
        // The rows with an "ex" are for goods that the table singles out: the NCM alone is the row without one.
        if (!consulta.value(0).toString().trimmed().isEmpty())
            continue;
        TRates found;
        // The federal column depends on the origin, and each value is divided back into a
        // percentage: 7500000 gives 7.5.
        found.Federal = static_cast<long double>(MicroFromColumn(consulta.value(national ? 1 : 2))) / kMicro;
        found.State = static_cast<long double>(MicroFromColumn(consulta.value(3))) / kMicro;
        found.Municipal = static_cast<long double>(MicroFromColumn(consulta.value(4))) / kMicro;
        found.Source = consulta.value(5).toString().trimmed();
        found.Version = consulta.value(6).toString().trimmed();
        rates = found;
        break;
    }
    consulta.finish();
    return rates;
}

TItemTaxes Amounts(const TRates& pRates, long double pNetValue) {
    // Worked through: 1999 cents at 7.5% is 1999 × 7500000 = 14992500000, and adding half of
    // 100000000 then dividing gives 150 cents. Exactly, 19.99 × 7.5% is 1.49925.
    const qint64 cents = Money::ToCents(pNetValue);
    // cents x millionths of a percent / (100 x 1 000 000): exact, then rounded once.
    const auto amount = [cents](long double pRate) {
        const qint64 micro = std::llroundl(pRate * kMicro);
        return RoundedQuotient(static_cast<__int128>(cents) * micro, 100 * kMicro);
    };
    const qint64 federal = amount(pRates.Federal);
    const qint64 state = amount(pRates.State);
    const qint64 municipal = amount(pRates.Municipal);
    TItemTaxes taxes;
    taxes.Federal = Money::FromCents(federal);
    taxes.State = Money::FromCents(state);
    taxes.Municipal = Money::FromCents(municipal);
    // The total is the sum of the three already-rounded amounts, so it always equals Federal +
    // State + Municipal.
    taxes.Total = Money::FromCents(federal + state + municipal);
    taxes.Source = pRates.Source;
    taxes.Version = pRates.Version;
    return taxes;
}

// No rates from Lookup means no taxes for the item; otherwise Amounts computes them from
// pNetValue.
std::optional<TItemTaxes> ForItem(const QString& pNcm, int pOrigin, long double pNetValue) {
    const std::optional<TRates> rates = Lookup(pNcm, pOrigin);
    if (!rates)
        return std::nullopt;
    return Amounts(*rates, pNetValue);
}

}  // namespace ApproximateTaxes
