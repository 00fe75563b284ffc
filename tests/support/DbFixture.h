#pragma once

// A database for the persistence tests, of the kind a test program is built for.
//
// "SQLite" lives in a temporary folder of the process. "MySQL", "Postgres" and
// "Firebird" are the throwaway servers of scripts/dbservers, found through the
// QUOR_TEST_MYSQL_*, QUOR_TEST_PG_* and QUOR_TEST_FB_* variables (HOST, PORT,
// DATABASE, USER, PASSWORD). A missing variable fails the test that needs it.
//
// The schema is created once per database and marked with a digest of its
// script, so that the many small test processes of ctest reuse it; every test
// starts by emptying the tables it uses.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

#include "persistence/DataModuleConexao.h"
#include "persistence/Schema.h"
#include "util/QuorError.h"

namespace DbFixture {

struct TServidor {
    const char* Banco;
    const char* Prefixo;  // of the environment variables; nullptr for SQLite
};

inline TServidor ServidorDe(const QString& banco) {
    if (banco == QLatin1String("MySQL"))
        return {"MySQL", "QUOR_TEST_MYSQL_"};
    if (banco == QLatin1String("Postgres"))
        return {"Postgres", "QUOR_TEST_PG_"};
    if (banco == QLatin1String("Firebird"))
        return {"Firebird", "QUOR_TEST_FB_"};
    return {"SQLite", nullptr};
}

// The lines of the parameter file for the kind; throws EQuorError naming the
// variable that is missing.
inline QStringList LinhasParametros(const QString& banco, const QString& senha = QString()) {
    const TServidor servidor = ServidorDe(banco);
    if (!servidor.Prefixo)
        return {QStringLiteral("Database=quor-test.sqlite")};
    auto ler = [&](const char* nome) {
        const QByteArray variavel = QByteArray(servidor.Prefixo) + nome;
        const QByteArray valor = qgetenv(variavel.constData());
        if (valor.isEmpty())
            throw EQuorError(QStringLiteral("A variável de ambiente %1 não está definida: inicie os servidores com "
                                            "eval \"$(scripts/dbservers start DIR)\" (./test faz isso).")
                                 .arg(QString::fromLatin1(variavel)));
        return QString::fromLocal8Bit(valor);
    };
    return {QStringLiteral("HostName=") + ler("HOST"), QStringLiteral("Port=") + ler("PORT"),
            QStringLiteral("Database=") + ler("DATABASE"), QStringLiteral("User_Name=") + ler("USER"),
            QStringLiteral("Password=") + (senha.isEmpty() ? ler("PASSWORD") : senha)};
}

inline void EscreverArquivo(const QString& pasta, const QString& banco, const QStringList& linhas) {
    QFile arquivo(QDir(pasta).filePath(TFDataModuleConexao::ArquivoParametros(banco)));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw EQuorError(QStringLiteral("Não foi possível escrever %1").arg(arquivo.fileName()));
    QTextStream saida(&arquivo);
    for (const QString& linha : linhas)
        saida << linha << '\n';
}

// Runs a statement that must succeed.
inline void Sql(TFDataModuleConexao& conexao, const QString& sql) {
    QSqlQuery query(conexao.getConexao());
    if (!query.exec(sql))
        throw EQuorError(QStringLiteral("%1\n%2").arg(query.lastError().text(), sql));
}

class TBanco {
public:
    explicit TBanco(const QString& banco) : FBanco(banco) {
        if (!FPasta.isValid())
            throw EQuorError(QStringLiteral("Pasta temporária indisponível"));
        EscreverArquivo(FPasta.path(), banco, LinhasParametros(banco));
        FConexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
        FConexao->Conectar(banco);
        TFDataModuleConexao::SetAtual(FConexao.get());
        GarantirEsquema();
    }

    TFDataModuleConexao& Conexao() { return *FConexao; }
    QString Pasta() const { return FPasta.path(); }

    void Limpar(const QStringList& tabelas) {
        for (const QString& tabela : tabelas)
            Sql(*FConexao, QStringLiteral("DELETE FROM ") + tabela);
    }

private:
    void GarantirEsquema() {
        const QString script = TSchema::ScriptCriacao(FBanco, TClassRegistry::All()).join(QLatin1Char('\n'));
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha1).toHex());
        {
            QSqlQuery query(FConexao->getConexao());
            if (query.exec(QStringLiteral("SELECT DIGEST FROM QUOR_TESTE_ESQUEMA")) && query.next() &&
                query.value(0).toString() == digest)
                return;
        }
        TSchema::CriarEsquema(*FConexao);
        QSqlQuery limpar(FConexao->getConexao());
        limpar.exec(QStringLiteral("DROP TABLE QUOR_TESTE_ESQUEMA"));
        limpar.finish();
        Sql(*FConexao, QStringLiteral("CREATE TABLE QUOR_TESTE_ESQUEMA (DIGEST VARCHAR(64))"));
        Sql(*FConexao, QStringLiteral("INSERT INTO QUOR_TESTE_ESQUEMA (DIGEST) VALUES ('%1')").arg(digest));
    }

    QString FBanco;
    QTemporaryDir FPasta;
    std::unique_ptr<TFDataModuleConexao> FConexao;
};

// One database per test process, released by the gtest environment below
// before the QCoreApplication of the test main goes away.
inline std::unique_ptr<TBanco>& Instancia() {
    static std::unique_ptr<TBanco> banco;
    return banco;
}

class TAmbiente : public ::testing::Environment {
public:
    void TearDown() override { Instancia().reset(); }
};

// The database of the kind; creates it on first use. Throws EQuorError.
inline TBanco& Banco(const QString& banco) {
    static ::testing::Environment* const ambiente = ::testing::AddGlobalTestEnvironment(new TAmbiente);
    (void)ambiente;
    if (!Instancia())
        Instancia() = std::make_unique<TBanco>(banco);
    return *Instancia();
}

}  // namespace DbFixture
