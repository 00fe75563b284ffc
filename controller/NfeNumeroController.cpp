#include "controller/NfeNumeroController.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <optional>
#include <random>

#include "controller/EntityController.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace NfeNumeroControllerInterno {

// Attempts of one numbering call before the last conflict reaches the caller.
constexpr int kTentativas = 20;

// A failure that a new attempt can overcome: the database gave the
// transaction up because another till held or changed the numbering.
class EConflito : public EQuorError {
public:
    using EQuorError::EQuorError;
};

QString Tabela() {
    return TNfeNumeroVO::StaticClassInfo().TableName();
}

QString ColunaId() {
    return TNfeNumeroVO::StaticClassInfo().IdProperty->Id->NameField();
}

QString ColunaNumero() {
    const TProperty* numero = TNfeNumeroVO::StaticClassInfo().FindProperty(QStringLiteral("Numero"));
    if (!numero || !numero->Column)
        throw EQuorError(QStringLiteral("A numeração não mapeia a coluna do número."));
    return numero->Column->Name();
}

// The statement that makes this transaction the only one working on the
// numbering until it ends. It also covers the empty table where the kind
// allows: there is then no row to lock, and two tills would both create one.
QString SqlBloqueio(const TDialect::TRow& dialeto) {
    return TDialect::TRow::Statement(dialeto.NumberingLock, Tabela(), ColunaId(), ColunaNumero());
}

// InnoDB locks only the gap of an empty table, and gap locks do not exclude
// each other: every till passes SELECT ... FOR UPDATE, then their inserts of
// the first row deadlock, and a till given up as the victim takes the gap again
// at once. A named server lock, held across the attempts of one call, lets one
// till at a time in.
class TVezMySql {
public:
    explicit TVezMySql(TFDataModuleConexao& conexao) : FConexao(conexao) {
        QSqlQuery query(conexao.getConexao());
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT GET_LOCK(CONCAT(DATABASE(), '.%1'), 30)").arg(Tabela())) ||
            !query.next() || query.value(0).toInt() != 1) {
            const QString motivo = query.lastError().isValid() ? query.lastError().text()
                                                               : QStringLiteral("outro caixa não a liberou em 30 s");
            throw EConflito(QStringLiteral("Não foi possível reservar a numeração."), motivo);
        }
        FAtiva = true;
    }
    ~TVezMySql() {
        if (!FAtiva)
            return;
        // A connection that is gone took its lock with it.
        QSqlQuery query(FConexao.getConexao());
        query.exec(QStringLiteral("SELECT RELEASE_LOCK(CONCAT(DATABASE(), '.%1'))").arg(Tabela()));
    }
    TVezMySql(const TVezMySql&) = delete;
    TVezMySql& operator=(const TVezMySql&) = delete;

private:
    TFDataModuleConexao& FConexao;
    bool FAtiva = false;
};

// A short random pause before attempt n, growing with n, so that tills that
// lost to each other do not meet again at the same instant.
void EsperarAntesDaTentativa(int tentativa) {
    thread_local std::minstd_rand gerador(std::random_device{}());
    const int teto = 1 << std::min(tentativa, 6);  // at most 64 ms
    QThread::msleep(static_cast<unsigned long>(std::uniform_int_distribution<int>(1, teto)(gerador)));
}

void Bloquear(TFDataModuleConexao& conexao) {
    const QString sql = SqlBloqueio(conexao.Dialeto());
    QSqlQuery query(conexao.getConexao());
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw EConflito(QStringLiteral("Não foi possível reservar a numeração."), query.lastError().text());
    // Firebird locks the rows as they are fetched.
    while (query.next()) {
    }
    if (query.lastError().isValid())
        throw EConflito(QStringLiteral("Não foi possível reservar a numeração."), query.lastError().text());
}

// The largest ID among the rows of the filter, or -1 when none matches. A
// filter that the database refuses fails the call: it is not an empty table.
// The filter comes from the caller: the mapper parses it and binds its values,
// so that it can run nothing else while this transaction holds the numbering.
int MaiorId(const QString& filtro) {
    return TQuorORM::SelectMaxOuErro(Tabela(), filtro);
}

// Where a transaction that waited for the numbering's lock is given up when
// the holder commits (Firebird), several tills of one server waiting would
// lose nearly every attempt: there the tills of one process take turns here;
// tills of other processes still meet at the row lock and run again after a
// conflict.
std::mutex& VezDaNumeracao() {
    static std::mutex vez;
    return vez;
}

// The usual case in one statement where the kind allows: the row that the
// filter chooses moves on and comes back as it was left, so no other till can
// slip in between. Nothing when no row matches (an empty table gets its first
// row under the lock below, and a filter that matches none fails there).
std::unique_ptr<TNfeNumeroVO> AvancarNumUnicoComando(TFDataModuleConexao& conexao, const QString& filtro) {
    const TQuorORM::TComando maior = TQuorORM::SqlSelectMax(conexao.getBanco(), Tabela(), filtro);
    TQuorORM::TComando comando;
    comando.Sql = QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = (%4) RETURNING *")
                      .arg(Tabela(), ColunaNumero(), ColunaId(), maior.Sql);
    comando.Valores = maior.Valores;
    try {
        std::unique_ptr<TDBXReader> reader = TQuorORM::ConsultarComando(comando);
        if (!reader->Next())
            return nullptr;
        return TGenericVO<TNfeNumeroVO>::FromDBXReader(*reader);
    } catch (const EQuorError& erro) {
        // A lock given up or a lost connection: another attempt may succeed.
        throw EConflito(erro.Message(), erro.Detail(), erro.Statement());
    }
}

std::unique_ptr<TNfeNumeroVO> ProximoNumero(TFDataModuleConexao& conexao, const QString& filtro) {
    if (conexao.Dialeto().NumberingInOneStatement)
        if (std::unique_ptr<TNfeNumeroVO> numeracao = AvancarNumUnicoComando(conexao, filtro))
            return numeracao;
    TTransacao transacao(conexao);
    Bloquear(conexao);
    int id = MaiorId(filtro);
    if (id < 0) {
        // Only an empty table gets its first row. Where rows exist, a filter
        // that matches none names a numbering that does not exist: another
        // row starting at 1 would issue invoice numbers a second time.
        if (MaiorId(QString()) >= 0)
            throw EQuorError(QStringLiteral("Nenhuma numeração de notas atende ao filtro \"%1\".").arg(filtro));
        TNfeNumeroVO primeira;
        primeira.IdEmpresa = 1;
        primeira.Serie = QStringLiteral("001");
        primeira.Numero = 1;
        try {
            id = TQuorORM::Inserir(primeira);
        } catch (const EQuorError& erro) {
            throw EConflito(erro.Message(), erro.Detail(), erro.Statement());
        }
    } else {
        // Only the row that the filter chose moves on, and that row is the one read back.
        QSqlQuery query(conexao.getConexao());
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("update %1 set %2 = %2 + 1 where %3 = ?").arg(Tabela(), ColunaNumero(), ColunaId()));
        query.addBindValue(id);
        if (!query.exec())
            throw EConflito(QStringLiteral("Não foi possível incrementar a numeração."), query.lastError().text());
    }
    std::unique_ptr<TNfeNumeroVO> numeracao =
        TQuorORM::ConsultarUmObjeto<TNfeNumeroVO>(Filter::Build::c(&TNfeNumeroVO::Id) == id, false);
    try {
        transacao.Commit();
    } catch (const EQuorError& erro) {
        throw EConflito(erro.Message(), erro.Detail(), erro.Statement());
    }
    return numeracao;
}

}  // namespace NfeNumeroControllerInterno

const QString& TNfeNumeroController::NomeQualificado() {
    static const QString nome = QStringLiteral("NfeNumeroController.TNfeNumeroController");
    return nome;
}

void TNfeNumeroController::Register() {
    TControllerClassBuilder(NomeQualificado())
        .Method(QStringLiteral("Consulta"), &TEntityOperations<TNfeNumeroVO>::Consulta, Access::SupervisorRead)
        .Method(QStringLiteral("ConsultaObjeto"), &TNfeNumeroController::ConsultaObjeto, Access::Till)
        .Register();
}

std::unique_ptr<TNfeNumeroVO> TNfeNumeroController::ConsultaObjeto(const QString& pFiltro) {
    namespace Numeracao = NfeNumeroControllerInterno;
    TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
    // Inside a caller's transaction a conflict dooms that transaction: there
    // is nothing left to run again.
    const bool podeRepetir = conexao.ProfundidadeTransacao() == 0;
    // Only outside a caller's transaction: a till that may already hold the
    // row lock must never wait here for a till that waits for that lock.
    std::unique_lock<std::mutex> vez;
    std::optional<Numeracao::TVezMySql> vezNoServidor;
    const TDialect::TRow& dialeto = conexao.Dialeto();
    if (podeRepetir && dialeto.NumberingTurnsInProcess)
        vez = std::unique_lock<std::mutex>(Numeracao::VezDaNumeracao());
    if (podeRepetir && dialeto.NumberingServerLock)
        vezNoServidor.emplace(conexao);
    for (int tentativa = 1;; ++tentativa) {
        try {
            return Numeracao::ProximoNumero(conexao, pFiltro);
        } catch (const Numeracao::EConflito& conflito) {
            if (!podeRepetir || tentativa >= Numeracao::kTentativas)
                throw EQuorError(conflito.Message(), conflito.Detail(), conflito.Statement());
            Numeracao::EsperarAntesDaTentativa(tentativa);
        }
    }
}
