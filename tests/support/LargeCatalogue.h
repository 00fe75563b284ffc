#pragma once

// A large catalogue stored in one statement: products "ITEM CATALOGO 000001"
// ..., each with the GTIN "79" and its number in 11 digits, the internal code
// "C" and its number in 6 digits, a price, the first unit of the database, sold. The database makes
// the rows itself (a recursive common table on SQLite, generate_series on
// PostgreSQL), so 50,000 of them take a moment, not a minute. For the tests
// and benchmarks of the catalogue against a real server's database.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include "util/QuorError.h"

namespace LargeCatalogue {

inline QString Nome(int numero) {
    return QStringLiteral("ITEM CATALOGO %1").arg(numero, 6, 10, QLatin1Char('0'));
}
inline QString Gtin(int numero) {
    return QStringLiteral("79%1").arg(numero, 11, 10, QLatin1Char('0'));
}
inline QString CodigoInterno(int numero) {
    return QStringLiteral("C%1").arg(numero, 6, 10, QLatin1Char('0'));
}

// Stores the products numbered pPrimeiro to pUltimo; pBanco is "SQLite" or "Postgres".
inline void Inserir(QSqlDatabase pDb, const QString& pBanco, int pPrimeiro, int pUltimo) {
    const QString colunas = QStringLiteral(
        "INSERT INTO PRODUTO (NOME, GTIN, CODIGO_INTERNO, VALOR_VENDA, ID_UNIDADE_PRODUTO, EXCLUIDO, INATIVO, "
        "QUANTIDADE_ESTOQUE, CODIGO_BALANCA) ");
    QString sql;
    if (pBanco == QLatin1String("SQLite"))
        sql = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) ") + colunas +
              QStringLiteral("SELECT printf('ITEM CATALOGO %06d', i), printf('79%011d', i), printf('C%06d', i), "
                             "1 + (i % 100) / 10.0, (SELECT MIN(ID) FROM UNIDADE_PRODUTO), 'N', 'N', 100, 0 FROM n");
    else if (pBanco == QLatin1String("Postgres"))
        sql =
            colunas +
            QStringLiteral(
                "SELECT 'ITEM CATALOGO ' || lpad(i::text, 6, '0'), '79' || lpad(i::text, 11, "
                "'0'), 'C' || lpad(i::text, 6, '0'), 1 + (i % 100) / 10.0, (SELECT MIN(ID) FROM UNIDADE_PRODUTO), 'N', "
                "'N', 100, 0 FROM generate_series(?::integer, ?::integer) AS i");
    else
        throw EQuorError(QStringLiteral("Catálogo grande não preparado para %1").arg(pBanco));
    QSqlQuery query(pDb);
    if (!query.prepare(sql))
        throw EQuorError(query.lastError().text());
    query.addBindValue(pPrimeiro);
    query.addBindValue(pUltimo);
    if (!query.exec())
        throw EQuorError(query.lastError().text());
}

}  // namespace LargeCatalogue
