#pragma once

#include <QString>
#include <QVariant>
#include <span>

#include "model/VO.h"
#include "util/DataHora.h"

// Everything that differs between the database kinds, one row per kind.
// The mapper, the schema and the numbering look a row up once per statement
// or per connection (TFDataModuleConexao::Dialeto()) and read its fields;
// nothing else compares kind names.
namespace TDialect {

// Where a page of rows is asked for.
enum class TPaging {
    None,         // the whole result, whatever the page
    FirstSkip,    // "SELECT first 50 skip N * FROM ..."
    LimitOffset,  // "... limit 50 offset N"
};

// How an INSERT hands back the id that the database generated.
enum class TNewId {
    Returning,       // "INSERT ... RETURNING ID": the statement's one row
    LastInsertId,    // a second statement on the same connection
    OutputInserted,  // "INSERT INTO T (...) OUTPUT INSERTED.ID VALUES (...)"
    ReturningInto,   // "INSERT ... RETURNING ID INTO ?": an output parameter
    FinalTable,      // "SELECT ID FROM FINAL TABLE (INSERT ...)"
};

struct TRow {
    const char* Kind;           // the name a till is configured with: "Postgres"
    const char* ParameterFile;  // beside the program: "Postgres_DBExpress_conn.txt"
    const char* Driver;         // the Qt driver: "QPSQL"

    // ---- reads ----
    TPaging Paging;
    // Whether a forward-only read may stay open while another statement runs
    // on the connection. Where it may not (or nobody knows), the association
    // loader reads the outer rows to the end before it nests.
    bool NestedReadsSafe;

    // ---- new ids ----
    TNewId NewId;
    // The INSERT of a row without a column value (marks {table} and {id}).
    const char* InsertDefaults;
    // The statement that reads a generated id back (TNewId::LastInsertId).
    const char* LastInsertId;
    // Whether a statement may stay prepared between calls on the connection.
    bool ReusePrepared;

    // ---- case-insensitive comparison ----
    // The column side of a comparison without regard to case (and, where the
    // collation allows, accents); %1 is the column. The text side is compared
    // as it stands: the collation or the operator below does the rest.
    const char* CaseInsensitiveColumn;
    // The operator that takes the place of LIKE in such a comparison.
    const char* CaseInsensitiveLike;

    // ---- DDL: empty when the kind has no schema here ----
    const char* IdColumnType;  // after the id column's name
    const char* DecimalType;
    const char* DateTimeType;
    const char* TableOptions;  // after the closing parenthesis of CREATE TABLE
    // The query (one bound table name) that finds a table in the catalogue
    // before it is dropped; empty where DROP TABLE IF EXISTS does.
    const char* TableExists;

    // ---- numbering ----
    // The statement that makes a transaction the only one working on the
    // numbering (marks {table}, {id} and {number}: the table and its columns).
    const char* NumberingLock;
    // The till also takes a named server lock around its attempts, because
    // the row lock alone does not cover an empty table.
    bool NumberingServerLock;
    // The tills of one process take turns, because a transaction that waited
    // for the lock is given up when the holder commits.
    bool NumberingTurnsInProcess;
    // "UPDATE ... RETURNING" moves a number on and hands the row back in one
    // statement, whose row lock ends with it: no lock held across round trips.
    bool NumberingInOneStatement = false;

    // ---- date-times ----
    // Bound as a date-time value; otherwise as the text of DateTimeText().
    bool NativeDateTime;

    // The column type of a document kept whole as bytes (a signed invoice); empty where there is no schema.
    const char* BinaryType = "";

    // Run once on each new connection, its failure ignored; empty for none.
    const char* SessionSetup = "";

    bool HasSchema() const { return IdColumnType[0] != '\0'; }
    // The column compared without regard to case, for a condition.
    QString CaseInsensitive(const QString& pColumn) const;
    // A statement template of the row with its marks replaced.
    static QString Statement(const char* pTemplate, const QString& pTable, const QString& pId,
                             const QString& pNumber = QString());
    // The value of a date-time column for a write: a QDateTime or its text.
    QVariant DateTimeValue(TDateTime pValue) const;
};

// The row of a kind, compared exactly; EQuorError for a kind that has none.
const TRow& Of(const QString& pKind);
// The row of a kind, or nullptr.
const TRow* Find(const QString& pKind);
// Every row, in the order the kinds are offered.
std::span<const TRow> All();

}  // namespace TDialect

// "yyyy-MM-dd hh:mm:ss.zzz", the text form of a date-time bound into statements.
QString DateTimeToSqlText(TDateTime pDataHora);
