#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "model/VO.h"
#include "util/DataHora.h"

// The data kinds that a reader column reports, numbered as the conversion of
// column values into VO properties (GenericVO) knows them.
enum class TDBXDataType : int {
    Unknown = 0,
    AnsiString = 1,
    Date = 2,
    Blob = 3,
    Boolean = 4,
    Int16 = 5,
    Int32 = 6,
    Double = 7,
    Bcd = 8,
    Bytes = 9,
    Time = 10,
    DateTime = 11,
    UInt16 = 12,
    UInt32 = 13,
    Int64 = 18,
    UInt64 = 19,
    TimeStamp = 24,
    Currency = 25,
    WideString = 26,
    Single = 27,
    Int8 = 28,
    UInt8 = 29,
    BinaryBlob = 33,
    Variant = 35,
};

// Reads the text form of a date-time that the writer binds (TDialect) (also with 'T', without seconds or milliseconds,
// or a date alone).
bool ParseSqlDateTime(const QString& pTexto, QDateTime* pResultado);

// The columns of a result: their names and types and, per class, the
// property that each column feeds. Reading them costs a record of the whole
// result from the driver; a statement kept prepared gives the same columns on
// every run, so its readers share the ones worked out on its first run.
struct TDBXColunas {
    std::vector<QString> Nomes;
    std::vector<TDBXDataType> Tipos;
    struct TAlvos {
        const TVOClass* Classe;
        bool Maiusculas;
        std::vector<const TProperty*> Propriedades;
    };
    std::vector<TAlvos> Alvos;
};

// A forward cursor over the result of one statement, owning the statement.
// Positioned before the first row; Next() moves to the following row.
// Column names are those of the database, except that on PostgreSQL (which
// folds unquoted identifiers to lower case) they are reported in upper case,
// as the schema declares them.
class TDBXReader {
public:
    explicit TDBXReader(std::unique_ptr<QSqlQuery> pQuery);
    // Over a statement that someone else keeps (a prepared one of the
    // connection): it is finished when the reader goes, ready for its next run.
    explicit TDBXReader(QSqlQuery& pQuery);
    // The same, with the columns kept for the statement: taken from pGuardadas,
    // or worked out now and left there for the next run.
    TDBXReader(QSqlQuery& pQuery, std::shared_ptr<TDBXColunas>& pGuardadas);
    ~TDBXReader();
    TDBXReader(const TDBXReader&) = delete;
    TDBXReader& operator=(const TDBXReader&) = delete;

    bool Next();
    int ColumnCount() const { return static_cast<int>(FColunas->Nomes.size()); }
    const QString& ColumnName(int pColuna) const { return FColunas->Nomes.at(static_cast<std::size_t>(pColuna)); }
    TDBXDataType ColumnType(int pColuna) const { return FColunas->Tipos.at(static_cast<std::size_t>(pColuna)); }
    bool IsNull(int pColuna) const;
    QVariant Value(int pColuna) const;

    // Typed reads of the current row, as the conversion table uses them.
    QString AsString(int pColuna) const;
    TDateTime AsDateTime(int pColuna) const;  // 0 for null
    long double AsExtended(int pColuna) const;
    qint64 AsInt64(int pColuna) const;
    int AsTimeMs(int pColuna) const;  // milliseconds since midnight, 0 for null

    QSqlQuery& Query() { return *FQuery; }
    const std::vector<QString>& ColumnNames() const { return FColunas->Nomes; }
    // The columns, shared with the other runs of a kept statement.
    const std::shared_ptr<TDBXColunas>& Colunas() const { return FColunas; }

    // The property that receives each column for a class, worked out once per
    // class for the columns (so once per kept statement): index = column,
    // nullptr = no target.
    const std::vector<const TProperty*>& Alvos(const TVOClass& pClasse, bool pMaiusculas);

private:
    std::shared_ptr<TDBXColunas> LerColunas() const;

    std::unique_ptr<QSqlQuery> FDono;
    QSqlQuery* FQuery;
    std::shared_ptr<TDBXColunas> FColunas;
};
