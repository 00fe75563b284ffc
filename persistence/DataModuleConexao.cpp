/*
 * Keeps one database connection per module and makes one module current per thread for the mapper.
 * Each module takes a unique Qt connection name from a process-wide counter. Conectar always
 * disconnects first. ConfigurarConexao checks the kind and driver, reads the parameter file and
 * registers the connection, and AplicarParametros copies the parameters onto it. The kind and
 * dialect row are recorded only after a successful open and session setup. Prepared statements are
 * cached per exact SQL text and dropped on every Desconectar.
 */
#include "persistence/DataModuleConexao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <atomic>

#include "persistence/Dialect.h"
#include "util/QuorError.h"

namespace {

// Each thread has its own current module. The first module built on a thread becomes current
// there, and SetAtual may replace it.
thread_local TFDataModuleConexao* t_atual = nullptr;
std::atomic<int> g_sequencia{0};

QMutex g_bancoInicialMutex;
// A function-local static, initialized on first use; reads and writes take g_bancoInicialMutex.
QString& BancoInicialRef() {
    static QString banco = QStringLiteral("MySQL");
    return banco;
}

// A cache that grows past this many statements starts over; the writes of the
// mapper produce a few texts per table, so this is never reached in practice.
constexpr std::size_t kMaxPreparadas = 512;

}  // namespace

TFDataModuleConexao::TFDataModuleConexao(TCriacao pCriacao, const QString& pPasta)
    : FNomeConexao(QStringLiteral("QuorConexao-%1").arg(++g_sequencia)), FPasta(pPasta) {
    if (!t_atual)
        t_atual = this;
    if (pCriacao == TCriacao::ConectarOuFalhar) {
        Conectar(BancoInicial());
    } else if (pCriacao == TCriacao::ConectarSemFalhar) {
        // A failure here leaves FErro set and the module closed, because Conectar disconnects
        // before it rethrows.
        try {
            Conectar(BancoInicial());
        } catch (const EQuorError&) {
            // Kept in FErro; the three-tier client starts without a local database.
        }
    }
}

TFDataModuleConexao::~TFDataModuleConexao() {
    Desconectar();
    if (t_atual == this)
        t_atual = nullptr;
}

QString TFDataModuleConexao::BancoInicial() {
    QMutexLocker lock(&g_bancoInicialMutex);
    return BancoInicialRef();
}

void TFDataModuleConexao::SetBancoInicial(const QString& pBanco) {
    QMutexLocker lock(&g_bancoInicialMutex);
    BancoInicialRef() = pBanco;
}

QString TFDataModuleConexao::ArquivoParametros(const QString& pBanco) {
    const TDialect::TRow* tipo = TDialect::Find(pBanco);
    return tipo ? QString::fromLatin1(tipo->ParameterFile) : QString();
}

QString TFDataModuleConexao::DriverDoBanco(const QString& pBanco) {
    const TDialect::TRow* tipo = TDialect::Find(pBanco);
    return tipo ? QString::fromLatin1(tipo->Driver) : QString();
}

QStringList TFDataModuleConexao::Bancos() {
    QStringList nomes;
    for (const TDialect::TRow& tipo : TDialect::All())
        nomes << QString::fromLatin1(tipo.Kind);
    return nomes;
}

TFDataModuleConexao* TFDataModuleConexao::Atual() {
    return t_atual;
}

void TFDataModuleConexao::SetAtual(TFDataModuleConexao* pModulo) {
    t_atual = pModulo;
}

const TDialect::TRow& TFDataModuleConexao::Dialeto() const {
    if (!FDialeto)
        throw EQuorError(QStringLiteral("A conexão com o banco de dados não está aberta."));
    return *FDialeto;
}

// When FErro is empty the message ends with "."; otherwise it ends with ": " and the text of the
// last failed Conectar.
TFDataModuleConexao& TFDataModuleConexao::Exigir() {
    if (!t_atual)
        throw EQuorError(QStringLiteral("Não há conexão com o banco de dados nesta thread."));
    if (!t_atual->Conectado()) {
        throw EQuorError(
            QStringLiteral("A conexão com o banco de dados não está aberta%1")
                .arg(t_atual->FErro.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + t_atual->FErro));
    }
    return *t_atual;
}

// Both paths are made absolute. The file's folder then serves PastaParametros, so a relative
// SQLite Database resolves beside the file.
void TFDataModuleConexao::SetArquivoParametros(const QString& pArquivo) {
    const QFileInfo arquivo(pArquivo);
    FArquivo = arquivo.absoluteFilePath();
    FPasta = arquivo.absolutePath();
}

QString TFDataModuleConexao::PastaParametros() const {
    if (!FPasta.isEmpty())
        return FPasta;
    return QCoreApplication::applicationDirPath();
}

QString TFDataModuleConexao::DriverQt() const {
    return DriverDoBanco(FBanco);
}

bool TFDataModuleConexao::Conectado() const {
    return FDb.isValid() && FDb.isOpen();
}

// When FDb is not valid, the connection is looked up by name without opening it.
QSqlDatabase TFDataModuleConexao::getConexao() const {
    return FDb.isValid() ? FDb : QSqlDatabase::database(FNomeConexao, false);
}

// The order matters. The cached queries and FDb go first, and the local handle closes in its own
// scope, so no QSqlDatabase copy of the name remains when removeDatabase runs. The method returns
// early when the name was never registered.
void TFDataModuleConexao::Desconectar() {
    FPreparadas.clear();
    FProfundidade = 0;
    FDb = QSqlDatabase();
    if (!QSqlDatabase::contains(FNomeConexao))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(FNomeConexao, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(FNomeConexao);
}

// Any EQuorError leaves FErro set and the module disconnected, then propagates. FBanco and
// FDialeto change only after the open and the session setup.
void TFDataModuleConexao::Conectar(const QString& BD) {
    Desconectar();
    try {
        ConfigurarConexao(BD);
        FDb = QSqlDatabase::database(FNomeConexao, false);
        QSqlDatabase& db = FDb;
        if (!db.open()) {
            const QString motivo = db.lastError().text();
            throw EQuorError(QStringLiteral("Não foi possível conectar ao banco %1: %2")
                                 .arg(BD, motivo.isEmpty() ? QStringLiteral("erro desconhecido") : motivo));
        }
        if (const char* ajuste = TDialect::Of(BD).SessionSetup; ajuste[0] != '\0') {
            QSqlQuery sessao(db);
            sessao.exec(QString::fromLatin1(ajuste));
        }
    } catch (const EQuorError& e) {
        FErro = e.Message();
        Desconectar();
        throw;
    }
    FErro.clear();
    FBanco = BD;
    FDialeto = &TDialect::Of(BD);
}

// The checks run in order: known kind, installed driver, readable file, at least one parameter.
// Only then is the connection registered under the module's name.
void TFDataModuleConexao::ConfigurarConexao(const QString& BD) {
    const TDialect::TRow* tipo = TDialect::Find(BD);
    if (!tipo) {
        throw EQuorError(QStringLiteral("Tipo de banco de dados desconhecido: \"%1\". Os tipos são: %2.")
                             .arg(BD, Bancos().join(QStringLiteral(", "))));
    }
    const QString driver = QString::fromLatin1(tipo->Driver);
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw EQuorError(QStringLiteral("O driver %1 do banco %2 não está instalado.").arg(driver, BD));
    }

    const QString caminho =
        FArquivo.isEmpty() ? QDir(PastaParametros()).filePath(QString::fromLatin1(tipo->ParameterFile)) : FArquivo;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw EQuorError(
            QStringLiteral("Não foi possível ler o arquivo de parâmetros %1: %2").arg(caminho, arquivo.errorString()));
    }
    QStringList linhas;
    QTextStream leitor(&arquivo);
    while (!leitor.atEnd()) {
        const QString linha = leitor.readLine().trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#')) || linha.startsWith(QLatin1Char(';')))
            continue;
        linhas << linha;
    }
    // FParametros is replaced even when the file holds no parameter and the call then throws.
    FParametros = linhas;
    if (linhas.isEmpty())
        throw EQuorError(QStringLiteral("O arquivo de parâmetros %1 não tem nenhum parâmetro.").arg(caminho));

    QSqlDatabase db = QSqlDatabase::addDatabase(driver, FNomeConexao);
    AplicarParametros(db, BD);
}

void TFDataModuleConexao::AplicarParametros(QSqlDatabase& db, const QString& BD) const {
    QStringList opcoes;
    for (const QString& linha : FParametros) {
        // The line is split at the first '=' only, so "ConnectOptions=A=1;B=2" gives the name
        // ConnectOptions and the value "A=1;B=2". A line with no '=' becomes a name with an empty
        // value. Names not listed fall through every branch.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        const QString nome = (igual < 0 ? linha : linha.left(igual)).trimmed();
        const QString valor = igual < 0 ? QString() : linha.mid(igual + 1).trimmed();
        if (nome.compare(QLatin1String("HostName"), Qt::CaseInsensitive) == 0) {
            db.setHostName(valor);
        } else if (nome.compare(QLatin1String("Port"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int porta = valor.toInt(&ok);
            // A Port value that is not an integer aborts the connection.
            if (!ok)
                throw EQuorError(
                    QStringLiteral("Porta inválida no arquivo de parâmetros do banco %1: %2").arg(BD, valor));
            db.setPort(porta);
        } else if (nome.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) {
            QString banco = valor;
            // Empty names and ":memory:" are left as they are. Other relative SQLite paths are
            // joined to the parameter folder.
            if (db.driverName() == QLatin1String("QSQLITE") && !banco.isEmpty() && banco != QLatin1String(":memory:") &&
                QDir::isRelativePath(banco))
                banco = QDir(PastaParametros()).filePath(banco);
            db.setDatabaseName(banco);
        } else if (nome.compare(QLatin1String("User_Name"), Qt::CaseInsensitive) == 0) {
            db.setUserName(valor);
        } else if (nome.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0) {
            db.setPassword(valor);
        } else if (nome.compare(QLatin1String("ConnectOptions"), Qt::CaseInsensitive) == 0) {
            if (!valor.isEmpty())
                opcoes << valor;
        }
    }
    // Several ConnectOptions lines are joined with ';'. On QIBASE the UTF8 character set is
    // appended unless some option already names ISC_DPB_LC_CTYPE, in any letter case.
    if (db.driverName() == QLatin1String("QIBASE") &&
        !opcoes.join(QLatin1Char(';')).contains(QLatin1String("ISC_DPB_LC_CTYPE"), Qt::CaseInsensitive))
        opcoes << QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
    db.setConnectOptions(opcoes.join(QLatin1Char(';')));
}

// A hit on the exact SQL text returns the same entry, whose Colunas a reader may already have
// filled. References to entries survive later inserts, because unordered_map keeps element
// addresses on rehash; only evicted entries go.
TFDataModuleConexao::TComandoPreparado& TFDataModuleConexao::ComandoPreparado(const QString& pSql) {
    auto achado = FPreparadas.find(pSql);
    if (achado != FPreparadas.end())
        return achado->second;
    // Only queries that are not active are evicted, so the map can stay above the limit while
    // readers hold many of them open.
    if (FPreparadas.size() >= kMaxPreparadas) {
        // A statement whose rows a reader still walks stays; the others are prepared again when they return.
        std::erase_if(FPreparadas, [](const auto& par) { return !par.second.Query->isActive(); });
    }
    auto query = std::make_unique<QSqlQuery>(getConexao());
    query->setForwardOnly(true);
    // Reads keep decimals exact (as text); the writes read back integer ids only.
    query->setNumericalPrecisionPolicy(QSql::HighPrecision);
    // A failed prepare throws through FalhaComando and nothing is cached. Colunas starts null
    // until the first reader fills it.
    if (!query->prepare(pSql))
        FalhaComando(query->lastError().text(), pSql);
    return FPreparadas.emplace(pSql, TComandoPreparado{std::move(query), nullptr}).first->second;
}

void FalhaComando(const QString& pErroDriver, const QString& pSql) {
    throw EQuorError(QStringLiteral("O banco de dados recusou a operação."), pErroDriver.trimmed(), pSql);
}

bool TFDataModuleConexao::TabelaExiste(const QString& pTabela) {
    QSqlQuery consulta(getConexao());
    // WHERE 1 = 0 returns no rows, so only whether the statement runs matters. Any failure counts
    // as absent, not only a missing table.
    const bool existe = consulta.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 1 = 0").arg(pTabela));
    consulta.finish();
    return existe;
}

void TFDataModuleConexao::CriarTabelaSeFaltar(const QString& pTabela, const QString& pColunas) {
    if (TabelaExiste(pTabela))
        return;
    // Dialeto() throws here when no connection was ever made.
    const QString sql =
        QStringLiteral("CREATE TABLE %1 (%2)%3").arg(pTabela, pColunas, QLatin1String(Dialeto().TableOptions));
    QSqlQuery criar(getConexao());
    // Existence is checked again after a failed CREATE, so the call throws only when the table is
    // still missing.
    if (!criar.exec(sql) && !TabelaExiste(pTabela))
        throw EQuorError(
            QStringLiteral("Não foi possível criar a tabela %1: %2").arg(pTabela, criar.lastError().text()));
}
