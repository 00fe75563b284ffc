/*
 * Turns the rows of a QSqlQuery into typed column reads for the VO mapper. A reader either owns
 * its query or borrows a prepared one kept by the connection. On construction it reads the column
 * names and types once (LerColunas). Readers of a kept statement share that TDBXColunas, including
 * the per-class property targets that Alvos caches in it. Next() walks the rows, and the As*
 * methods convert the current row, throwing EQuorError on text that is not a valid date-time or
 * number.
 */
#include "persistence/DBXReader.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <cmath>
#include <cstdlib>
#include <sqlite3.h>

#include "persistence/GenericVO.h"
#include "util/QuorError.h"

namespace {

TDBXDataType TipoDoCampo(const QSqlField& campo) {
    switch (campo.metaType().id()) {
    case QMetaType::QString:
        return TDBXDataType::WideString;
    case QMetaType::Bool:
        return TDBXDataType::Boolean;
    case QMetaType::Short:
        return TDBXDataType::Int16;
    case QMetaType::UShort:
        return TDBXDataType::UInt16;
    case QMetaType::Int:
        return TDBXDataType::Int32;
    case QMetaType::UInt:
        return TDBXDataType::UInt32;
    case QMetaType::LongLong:
        return TDBXDataType::Int64;
    case QMetaType::ULongLong:
        return TDBXDataType::UInt64;
    case QMetaType::Char:
    case QMetaType::SChar:
        return TDBXDataType::Int8;
    case QMetaType::UChar:
        return TDBXDataType::UInt8;
    case QMetaType::Float:
        return TDBXDataType::Single;
    case QMetaType::Double:
        return TDBXDataType::Double;
    case QMetaType::QDate:
        return TDBXDataType::Date;
    case QMetaType::QTime:
        return TDBXDataType::Time;
    case QMetaType::QDateTime:
        return TDBXDataType::TimeStamp;
    case QMetaType::QByteArray:
        return TDBXDataType::Bytes;
    default:
        return TDBXDataType::Variant;
    }
}

// SQLite keeps date-times as text; the declared type of the column tells them apart.
TDBXDataType TipoSqlite(const QSqlQuery& query, int coluna, TDBXDataType tipo) {
    // Reaches the sqlite3_stmt behind the Qt result. When the result is not SQLite's, or no
    // statement or declared type is available, the type from the Qt field stands.
    const QSqlResult* resultado = query.result();
    if (!resultado)
        return tipo;
    const QVariant handle = resultado->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return tipo;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    if (!stmt)
        return tipo;
    const char* declarado = sqlite3_column_decltype(stmt, coluna);
    if (!declarado)
        return tipo;
    // Matching is on the upper-cased declared type. "timestamp(3)" starts with TIMESTAMP and
    // reports TimeStamp, and "NUMERIC(15,2)" reports Bcd. DATE must match the whole name.
    const QByteArray nome = QByteArray(declarado).toUpper();
    if (nome.startsWith("TIMESTAMP") || nome.startsWith("DATETIME"))
        return TDBXDataType::TimeStamp;
    if (nome == "DATE")
        return TDBXDataType::Date;
    if (nome.startsWith("NUMERIC") || nome.startsWith("DECIMAL"))
        return TDBXDataType::Bcd;
    return tipo;
}

}  // namespace

// Time parts that are absent capture empty text, which toInt reads as 0, so a date alone gives
// midnight. The result is marked UTC, and pResultado is written only on success.
bool ParseSqlDateTime(const QString& pTexto, QDateTime* pResultado) {
    static const QRegularExpression forma(
        QStringLiteral(R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)?\s*$)"));
    const QRegularExpressionMatch m = forma.match(pTexto);
    if (!m.hasMatch())
        return false;
    const QDate data(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!data.isValid())
        return false;
    int ms = 0;
    // The fraction is rounded to milliseconds: ".1235" gives 123.5, which rounds to 124. ".9996"
    // gives 1000, which the min below caps at 999 so the time never rolls into the next second.
    if (m.capturedLength(7) > 0)
        ms = static_cast<int>(std::lround((QStringLiteral("0.") + m.captured(7)).toDouble() * 1000));
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!hora.isValid())
        return false;
    *pResultado = QDateTime(data, hora.addMSecs(std::min(ms, 999)), Qt::UTC);
    return true;
}

TDBXReader::TDBXReader(std::unique_ptr<QSqlQuery> pQuery) : FDono(std::move(pQuery)), FQuery(FDono.get()) {
    FColunas = LerColunas();
}

TDBXReader::TDBXReader(QSqlQuery& pQuery) : FQuery(&pQuery) {
    FColunas = LerColunas();
}

// On a kept statement's first run pGuardadas is empty and is filled here. Later runs take it as it
// stands.
TDBXReader::TDBXReader(QSqlQuery& pQuery, std::shared_ptr<TDBXColunas>& pGuardadas) : FQuery(&pQuery) {
    if (!pGuardadas)
        pGuardadas = LerColunas();
    FColunas = pGuardadas;
}

std::shared_ptr<TDBXColunas> TDBXReader::LerColunas() const {
    auto colunas = std::make_shared<TDBXColunas>();
    const QSqlRecord registro = FQuery->record();
    const bool postgres = FQuery->driver() && FQuery->driver()->dbmsType() == QSqlDriver::PostgreSQL;
    const bool sqlite = FQuery->driver() && FQuery->driver()->dbmsType() == QSqlDriver::SQLite;
    colunas->Nomes.reserve(static_cast<std::size_t>(registro.count()));
    for (int i = 0; i < registro.count(); ++i) {
        const QSqlField campo = registro.field(i);
        colunas->Nomes.push_back(postgres ? campo.name().toUpper() : campo.name());
        TDBXDataType tipo = TipoDoCampo(campo);
        if (sqlite)
            tipo = TipoSqlite(*FQuery, i, tipo);
        colunas->Tipos.push_back(tipo);
    }
    return colunas;
}

// Only a borrowed query is finished, which releases its result so the kept statement can run
// again. An owned query goes away with FDono.
TDBXReader::~TDBXReader() {
    if (!FDono)
        FQuery->finish();
}

bool TDBXReader::Next() {
    return FQuery->next();
}

bool TDBXReader::IsNull(int pColuna) const {
    return FQuery->isNull(pColuna);
}

QVariant TDBXReader::Value(int pColuna) const {
    return FQuery->value(pColuna);
}

QString TDBXReader::AsString(int pColuna) const {
    return FQuery->value(pColuna).toString();
}

TDateTime TDBXReader::AsDateTime(int pColuna) const {
    const QVariant valor = FQuery->value(pColuna);
    if (valor.isNull())
        return 0;
    switch (valor.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        return DateTimeFromQDateTime(QDateTime(dt.date(), dt.time(), Qt::UTC));
    }
    case QMetaType::QDate:
        return DateTimeFromQDateTime(QDateTime(valor.toDate(), QTime(0, 0), Qt::UTC));
    case QMetaType::QString: {
        QDateTime dt;
        if (!ParseSqlDateTime(valor.toString(), &dt))
            throw EQuorError(QStringLiteral("'%1' não é uma data e hora válida").arg(valor.toString()));
        return DateTimeFromQDateTime(dt);
    }
    default:
        return valor.toDouble();
    }
}

// Text, the form that HighPrecision reads give decimals in, is trimmed and parsed whole with
// strtold. Empty text or any trailing character throws. Int and LongLong values convert exactly.
long double TDBXReader::AsExtended(int pColuna) const {
    const QVariant valor = FQuery->value(pColuna);
    if (valor.metaType().id() == QMetaType::QString) {
        const QByteArray texto = valor.toString().trimmed().toLatin1();
        char* fim = nullptr;
        const long double numero = std::strtold(texto.constData(), &fim);
        if (texto.isEmpty() || (fim && *fim != '\0'))
            throw EQuorError(QStringLiteral("'%1' não é um número válido").arg(valor.toString()));
        return numero;
    }
    if (valor.metaType().id() == QMetaType::Int || valor.metaType().id() == QMetaType::LongLong)
        return static_cast<long double>(valor.toLongLong());
    // Stored with six decimals: rounding the binary double there gives back the
    // nearest extended value of the decimal that was written.
    const long double numero = valor.toDouble();
    // Infinities, NaN and magnitudes of 1e12 or more skip the rounding. Example: 0.1 read as a
    // double is slightly above one tenth; multiplied by one million and rounded it gives 100000,
    // and dividing back gives the long double nearest one tenth.
    if (!std::isfinite(numero) || std::fabs(numero) >= 1e12L)
        return numero;
    return std::roundl(numero * 1000000.0L) / 1000000.0L;
}

qint64 TDBXReader::AsInt64(int pColuna) const {
    return FQuery->value(pColuna).toLongLong();
}

// A QTime value gives its milliseconds directly. Text is parsed as an ISO time, so "14:07:09.500"
// gives 50829500, and text that does not parse gives 0, as null does.
int TDBXReader::AsTimeMs(int pColuna) const {
    const QVariant valor = FQuery->value(pColuna);
    if (valor.isNull())
        return 0;
    if (valor.metaType().id() == QMetaType::QTime)
        return valor.toTime().msecsSinceStartOfDay();
    const QTime hora = QTime::fromString(valor.toString(), Qt::ISODateWithMs);
    return hora.isValid() ? hora.msecsSinceStartOfDay() : 0;
}

// Entries are keyed by class and by the upper-case flag. On a miss, TargetsOf works out the
// targets from the column names, upper-cased first when pMaiusculas is set. The result is appended
// to the shared columns so later readers of the same kept statement find it.
const std::vector<const TProperty*>& TDBXReader::Alvos(const TVOClass& pClasse, bool pMaiusculas) {
    for (const TDBXColunas::TAlvos& alvos : FColunas->Alvos) {
        if (alvos.Classe == &pClasse && alvos.Maiusculas == pMaiusculas)
            return alvos.Propriedades;
    }
    TDBXColunas::TAlvos novo{&pClasse, pMaiusculas, {}};
    if (pMaiusculas) {
        std::vector<QString> nomes;
        nomes.reserve(FColunas->Nomes.size());
        for (const QString& coluna : FColunas->Nomes)
            nomes.push_back(coluna.toUpper());
        novo.Propriedades = TargetsOf(pClasse, nomes);
    } else {
        novo.Propriedades = TargetsOf(pClasse, FColunas->Nomes);
    }
    FColunas->Alvos.push_back(std::move(novo));
    return FColunas->Alvos.back().Propriedades;
}
