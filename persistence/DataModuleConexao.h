#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

struct TDBXColunas;

// The database connection of one thread.
//
// The two-tier client creates one module at start-up; the server creates one per
// worker thread, because a QSqlDatabase may only be used by the thread that
// opened it. Every module owns a connection name of its own, and the mapper
// works on the module that is current on the calling thread (see Atual()).
//
// Kinds and their parameter files (beside the program unless another folder is
// given): "<Kind>_DBExpress_conn.txt". The kind name is compared exactly.
//
//   kind         Qt driver   notes
//   "Oracle"     QODBC       Database = DSN or ODBC connection string
//   "MSSQL"      QODBC       idem
//   "Firebird"   QIBASE      connect option ISC_DPB_LC_CTYPE=UTF8 is always set
//   "Interbase"  QIBASE      idem
//   "MySQL"      QMYSQL      MariaDB or MySQL
//   "DB2"        QODBC       Database = DSN or ODBC connection string
//   "Postgres"   QPSQL
//   "SQLite"     QSQLITE     Database = file; a relative path is taken from the parameter folder
//
// Parameter file: one name=value a line; blank lines and lines starting with
// '#' or ';' are ignored; names are compared without regard to case; a value
// may hold '='. The names understood:
//   HostName        server host                      (QSqlDatabase::setHostName)
//   Port            server port                      (setPort)
//   Database        database name, file or DSN       (setDatabaseName)
//   User_Name       login                            (setUserName)
//   Password        password                         (setPassword)
//   ConnectOptions  driver options, "A=1;B=2"        (setConnectOptions)
// Other names (DriverName, GetDriverFunc, VendorLib, ...) are kept in
// Parametros() and have no effect. A file without any parameter is refused.
namespace TDialect {
struct TRow;
}

// A statement that the database refused: whoever called reads a short
// message, and the driver's text with the statement is the error's detail,
// which only a log shows. The one way every module reports a failed statement.
[[noreturn]] void FalhaComando(const QString& pErroDriver, const QString& pSql);

class TFDataModuleConexao {
public:
    enum class TCriacao {
        SemConexao,        // tests and worker threads connect explicitly
        ConectarOuFalhar,  // two tiers: a failure reaches the creator
        ConectarSemFalhar  // three tiers: a failure is kept in ErroConexao() and the module stays closed
    };

    // pPasta: the folder of the parameter files; empty means the program's folder.
    explicit TFDataModuleConexao(TCriacao pCriacao = TCriacao::SemConexao, const QString& pPasta = QString());
    ~TFDataModuleConexao();
    TFDataModuleConexao(const TFDataModuleConexao&) = delete;
    TFDataModuleConexao& operator=(const TFDataModuleConexao&) = delete;

    // The kind that a module created with ConectarOuFalhar/ConectarSemFalhar
    // connects to. Process-wide setting, "MySQL" unless changed.
    static QString BancoInicial();
    static void SetBancoInicial(const QString& pBanco);

    // Closes, configures kind BD, opens; getBanco() changes only on success.
    // Throws EQuorError (the module is then closed).
    void Conectar(const QString& BD);
    void Desconectar();
    QSqlDatabase getConexao() const;
    QString getBanco() const { return FBanco; }
    // The row of the connected kind: what differs between kinds is read there.
    // EQuorError before the first successful Conectar.
    const TDialect::TRow& Dialeto() const;
    bool Conectado() const;
    // The message of the last failed Conectar (empty after a success).
    QString ErroConexao() const { return FErro; }

    QString PastaParametros() const;
    void SetPastaParametros(const QString& pPasta) { FPasta = pPasta; }
    // A parameter file named by the caller instead of "<Kind>_DBExpress_conn.txt"
    // in the folder; its own folder becomes the parameter folder.
    void SetArquivoParametros(const QString& pArquivo);
    QStringList Parametros() const { return FParametros; }
    QString NomeConexao() const { return FNomeConexao; }
    QString DriverQt() const;

    // The file name of a kind ("Postgres_DBExpress_conn.txt"); empty for an unknown kind.
    static QString ArquivoParametros(const QString& pBanco);
    // The Qt driver of a kind; empty for an unknown kind.
    static QString DriverDoBanco(const QString& pBanco);
    static QStringList Bancos();

    // The module the mapper uses on the calling thread. A new module becomes
    // current on its thread when none is; its destruction clears it.
    static TFDataModuleConexao* Atual();
    static void SetAtual(TFDataModuleConexao* pModulo);
    // Atual(), or EQuorError when the thread has no open connection.
    static TFDataModuleConexao& Exigir();

    // A prepared query for a statement text that repeats (the writes of the
    // mapper, and its reads that are read to the end at once). Prepared once
    // per connection; dropped when the connection closes.
    QSqlQuery& Preparada(const QString& pSql) { return *ComandoPreparado(pSql).Query; }
    // The same with the columns of its result, which its readers keep there
    // for the next run (TDBXReader(QSqlQuery&, std::shared_ptr<TDBXColunas>&)).
    struct TComandoPreparado {
        std::unique_ptr<QSqlQuery> Query;
        std::shared_ptr<TDBXColunas> Colunas;
    };
    TComandoPreparado& ComandoPreparado(const QString& pSql);

    // Makes one of the program's own tables (beside the model's) when the
    // database does not have it yet; pColunas is the column list. Another
    // process making it meanwhile is no error.
    void CriarTabelaSeFaltar(const QString& pTabela, const QString& pColunas);
    bool TabelaExiste(const QString& pTabela);

    // The statements that the mapper has run on this connection since it was
    // created: what a test or a benchmark reads to see how many round trips a
    // read or a write costs.
    quint64 ComandosExecutados() const { return FComandos; }
    void ContarComando() { ++FComandos; }

    // Transaction depth kept by TTransacao.
    int ProfundidadeTransacao() const { return FProfundidade; }

private:
    friend class TTransacao;

    void ConfigurarConexao(const QString& BD);
    void AplicarParametros(QSqlDatabase& db, const QString& BD) const;

    QString FNomeConexao;
    // The open connection, kept so that each statement does not look it up by
    // name under Qt's global lock; released before the name is removed.
    QSqlDatabase FDb;
    QString FPasta;
    QString FArquivo;
    QString FBanco;
    const TDialect::TRow* FDialeto = nullptr;
    QString FErro;
    QStringList FParametros;
    int FProfundidade = 0;
    quint64 FComandos = 0;
    std::unordered_map<QString, TComandoPreparado> FPreparadas;
};
