#include "persistence/Schema.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "util/QuorError.h"

namespace {

// The row of a kind that has a schema here.
const TDialect::TRow& Checar(const QString& banco) {
    const TDialect::TRow* dialeto = TDialect::Find(banco);
    if (!dialeto || !dialeto->HasSchema())
        throw EQuorError(QStringLiteral("Não há esquema para o banco %1.").arg(banco));
    return *dialeto;
}

void ExecutarDDL(QSqlQuery& query, const QString& sql) {
    if (!query.exec(sql))
        FalhaComando(query.lastError().text(), sql);
    query.finish();
}

bool ExisteNoCatalogo(QSqlDatabase db, const QString& sql, const QString& nome) {
    QSqlQuery query(db);
    query.prepare(sql);
    query.addBindValue(nome);
    return query.exec() && query.next();
}

QString TipoDaColuna(const TDialect::TRow& dialeto, const TProperty& p) {
    switch (p.Kind) {
    case TPropertyKind::Integer:
        return QStringLiteral("INTEGER");
    case TPropertyKind::String: {
        const int largura = p.Column ? p.Column->Length() : 0;
        return largura >= 450 ? QStringLiteral("VARCHAR(500)") : QStringLiteral("VARCHAR(255)");
    }
    case TPropertyKind::Extended:
        return QString::fromLatin1(dialeto.DecimalType);
    case TPropertyKind::DateTime:
        return QString::fromLatin1(dialeto.DateTimeType);
    case TPropertyKind::Child:
    case TPropertyKind::List:
        break;
    }
    return QString();
}

QString CriarTabela(const TDialect::TRow& dialeto, const TVOClass& classe) {
    QStringList colunas;
    QSet<QString> vistas;
    for (const TProperty& p : classe.Properties) {
        if (p.Kind == TPropertyKind::Child || p.Kind == TPropertyKind::List)
            continue;
        if (p.Id) {
            if (!vistas.contains(p.Id->NameField())) {
                vistas.insert(p.Id->NameField());
                colunas << p.Id->NameField() + QLatin1String(dialeto.IdColumnType);
            }
            continue;
        }
        if (!p.Column || p.Column->Transiente() || vistas.contains(p.Column->Name()))
            continue;
        vistas.insert(p.Column->Name());
        colunas << p.Column->Name() + QLatin1Char(' ') + TipoDaColuna(dialeto, p);
    }
    return QStringLiteral("CREATE TABLE ") + classe.TableName() + QLatin1String(" (") +
           colunas.join(QLatin1String(", ")) + QLatin1Char(')') + QLatin1String(dialeto.TableOptions);
}

// The class that an association of a property reads, or none.
const TVOClass* Destino(const TProperty& p) {
    if (!p.Association)
        return nullptr;
    if (p.Kind == TPropertyKind::Child)
        return &p.Child().ChildClass();
    if (p.Kind == TPropertyKind::List)
        return &p.List().ElementClass();
    return nullptr;
}

// "CREATE INDEX IX_<digest> ON <table> (<column>)", named by a digest so that
// the name stays within the 31 characters that Firebird allows.
QString CriarIndice(const QString& tabela, const QString& coluna) {
    const QByteArray digest =
        QCryptographicHash::hash((tabela + QLatin1Char('.') + coluna).toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("CREATE INDEX IX_%1 ON %2 (%3)")
        .arg(QString::fromLatin1(digest.left(16)).toUpper(), tabela, coluna);
}

// The association loader reads each child table by its foreign column (the
// items of a sale, the ICMS record of an item). Without an index every such
// read scans the whole table, so storing an item would cost more with every
// sale kept. One index per column that an association reads and that is not
// the key; then one per column that its class marks as looked up by value
// (a product's barcode), so that reading one row of a large table stays one
// index probe.
QStringList CriarIndices(const std::vector<const TVOClass*>& classes) {
    QSet<const TVOClass*> criadas;
    for (const TVOClass* classe : classes)
        if (classe->Table)
            criadas.insert(classe);
    QSet<QString> feitos;
    QStringList script;
    const auto indexar = [&](const TVOClass& classe, const TProperty& coluna) {
        const QString chave = classe.TableName() + QLatin1Char('.') + coluna.ColumnName();
        if (feitos.contains(chave))
            return;
        feitos.insert(chave);
        script << CriarIndice(classe.TableName(), coluna.ColumnName());
    };
    for (const TVOClass* classe : classes) {
        for (const TProperty& p : classe->Properties) {
            const TVOClass* destino = Destino(p);
            if (!destino || !criadas.contains(destino))
                continue;
            const TProperty* coluna = destino->FindColumn(p.Association->ForeingColumn());
            if (coluna && !coluna->Id && coluna->IsStoredColumn())
                indexar(*destino, *coluna);
        }
    }
    for (const TVOClass* classe : classes) {
        if (!classe->Table)
            continue;
        for (const TProperty& p : classe->Properties)
            if (p.Indexed)
                indexar(*classe, p);
    }
    return script;
}

}  // namespace

namespace TSchema {

QString TipoColuna(const QString& pBanco, const TProperty& pPropriedade) {
    return TipoDaColuna(Checar(pBanco), pPropriedade);
}

QString CreateTable(const QString& pBanco, const TVOClass& pClasse) {
    return CriarTabela(Checar(pBanco), pClasse);
}

QStringList ScriptCriacao(const QString& pBanco, const std::vector<const TVOClass*>& pClasses) {
    const TDialect::TRow& dialeto = Checar(pBanco);
    QStringList script;
    for (const TVOClass* classe : pClasses) {
        if (classe->Table)
            script << CriarTabela(dialeto, *classe);
    }
    return script + CriarIndices(pClasses);
}

void CriarEsquema(TFDataModuleConexao& pConexao, const std::vector<const TVOClass*>& pClasses) {
    const TDialect::TRow& dialeto = Checar(pConexao.getBanco());
    QSqlDatabase db = pConexao.getConexao();
    if (!db.isOpen())
        throw EQuorError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    // Each step in one transaction: Firebird commits every statement otherwise, which is slow.
    // MySQL commits DDL implicitly, so its transaction only groups the statements.
    const auto emTransacao = [&](const auto& passo) {
        const bool transacao = db.transaction();
        {
            QSqlQuery query(db);
            try {
                passo(query);
            } catch (...) {
                query.finish();
                if (transacao)
                    db.rollback();
                throw;
            }
        }
        if (transacao && !db.commit())
            throw EQuorError(QStringLiteral("Erro ao criar o esquema: %1").arg(db.lastError().text()));
    };
    emTransacao([&](QSqlQuery& query) {
        for (const TVOClass* classe : pClasses) {
            if (!classe->Table)
                continue;
            const QString tabela = classe->TableName();
            if (dialeto.TableExists[0] != '\0') {
                if (ExisteNoCatalogo(db, QString::fromLatin1(dialeto.TableExists), tabela))
                    ExecutarDDL(query, QStringLiteral("DROP TABLE ") + tabela);
            } else {
                ExecutarDDL(query, QStringLiteral("DROP TABLE IF EXISTS ") + tabela);
            }
        }
    });
    const QStringList script = ScriptCriacao(pConexao.getBanco(), pClasses);
    // The indexes once their tables are committed: Firebird defers DDL to the commit.
    qsizetype tabelas = 0;
    while (tabelas < script.size() && script[tabelas].startsWith(QLatin1String("CREATE TABLE ")))
        ++tabelas;
    emTransacao([&](QSqlQuery& query) {
        for (qsizetype i = 0; i < tabelas; ++i)
            ExecutarDDL(query, script[i]);
    });
    emTransacao([&](QSqlQuery& query) {
        for (qsizetype i = tabelas; i < script.size(); ++i)
            ExecutarDDL(query, script[i]);
    });
}

void CriarEsquema(TFDataModuleConexao& pConexao) {
    CriarEsquema(pConexao, TClassRegistry::All());
}

}  // namespace TSchema
