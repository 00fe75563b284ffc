/*
 * Stores till operators with hashed passwords and checks logins against those hashes. Operators
 * handed out pass through SemSenha first, and writes go through ParaGravar, which works on a copy
 * so the caller's object keeps its Senha. Usuario collects the rows with the exact login through a
 * bound SQL query and checks the password against each hash in id order; AlteraSenha builds on it.
 * Hashing and verification use libsodium, started once per process by IniciarSodium.
 */
#include "controller/NfceOperadorController.h"

#include <QSqlError>
#include <QSqlQuery>
#include <sodium.h>
#include <vector>

#include "controller/EntityController.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "util/QuorError.h"

// Named after the module: the library is built in unity batches, where
// helpers of different modules share one translation unit.
namespace NfceOperadorControllerAux {

using TOperacoes = TEntityOperations<TNfceOperadorVO>;

// A stored text without this prefix is never taken as a hash.
const QLatin1String kPrefixoArgon2id("$argon2id$");

void IniciarSodium() {
    // sodium_init gives 0 or 1 on success and -1 on failure. The static is set on the first call
    // only, so after a failed start every later call throws again without retrying.
    static const bool iniciado = sodium_init() >= 0;
    if (!iniciado)
        throw EQuorError(QStringLiteral("Não foi possível iniciar a biblioteca de criptografia."));
}

// A null pointer is allowed, so callers can pass what a lookup returned without checking it.
void SemSenha(TNfceOperadorVO* pOperador) {
    if (pOperador)
        pOperador->Senha.clear();
}

void SemSenha(TObjectList<TNfceOperadorVO>* pLista) {
    if (pLista)
        for (TNfceOperadorVO* operador : *pLista)
            SemSenha(operador);
}

// The stored hash of an operator, or the empty text when there is none.
QString HashGravado(int pId) {
    std::unique_ptr<TNfceOperadorVO> gravado =
        TQuorORM::ConsultarUmObjeto<TNfceOperadorVO>(Filter::Build::c(&TNfceOperadorVO::Id) == pId, false);
    // Empty text also when no row has this id.
    return gravado ? gravado->Senha : QString();
}

// A copy of the operator carrying what SENHA must hold (see the class comment).
std::unique_ptr<TNfceOperadorVO> ParaGravar(const TNfceOperadorVO& pOperador, bool pAlteracao) {
    std::unique_ptr<TNfceOperadorVO> copia = CloneAs(pOperador);
    // The empty check comes first, so in Altera an empty Senha copies the stored hash instead of
    // being hashed. For example: Altera with "" keeps the stored hash, Insere with "" stores the
    // hash of "", and either one with "abc" stores a fresh hash.
    if (pAlteracao && copia->Senha.isEmpty())
        copia->Senha = HashGravado(copia->Id);
    else if (!TNfceOperadorController::EhHashSenha(copia->Senha))
        copia->Senha = TNfceOperadorController::HashSenha(copia->Senha);
    return copia;
}

}  // namespace NfceOperadorControllerAux

namespace OperadorAux = NfceOperadorControllerAux;

// The common set is registered first; the entries below replace its reading and writing methods so
// that blanking and hashing apply. Usuario is open at login access and AlteraSenha at own-password
// access.
void TNfceOperadorController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TNfceOperadorVO>(builder, Access::AdministratorRead, Access::Administrator)
        .Method(QStringLiteral("Consulta"), &TNfceOperadorController::Consulta, Access::AdministratorRead)
        .Method(QStringLiteral("ConsultaLista"), &TNfceOperadorController::ConsultaLista, Access::AdministratorRead)
        .Method(QStringLiteral("ConsultaObjeto"), &TNfceOperadorController::ConsultaObjeto, Access::AdministratorRead)
        .Method(QStringLiteral("Insere"), &TNfceOperadorController::Insere, Access::Administrator)
        .Method(QStringLiteral("Altera"), &TNfceOperadorController::Altera, Access::Administrator)
        .Method(QStringLiteral("Usuario"), &TNfceOperadorController::Usuario, Access::Login)
        .Method(QStringLiteral("AlteraSenha"), &TNfceOperadorController::AlteraSenha, Access::OwnPassword)
        .Register();
}

void TNfceOperadorController::Consulta(const QString& pFiltro, const QString& pPagina, bool pConsultaCompleta) {
    EntregarSemSenha(TQuorORM::ConsultarLista<TNfceOperadorVO>(pFiltro, pPagina, pConsultaCompleta));
}

void TNfceOperadorController::EntregarSemSenha(std::unique_ptr<TObjectList<TNfceOperadorVO>> pLista) {
    OperadorAux::SemSenha(pLista.get());
    // The list is upcast to the base list type that TratarRetorno takes.
    TratarRetorno(std::unique_ptr<TObjectListBase>(std::move(pLista)));
}

std::unique_ptr<TObjectList<TNfceOperadorVO>> TNfceOperadorController::ConsultaLista(const QString& pFiltro) {
    std::unique_ptr<TObjectList<TNfceOperadorVO>> lista = OperadorAux::TOperacoes::ConsultaLista(pFiltro);
    OperadorAux::SemSenha(lista.get());
    return lista;
}

std::unique_ptr<TNfceOperadorVO> TNfceOperadorController::ConsultaObjeto(const QString& pFiltro) {
    std::unique_ptr<TNfceOperadorVO> operador = OperadorAux::TOperacoes::ConsultaObjeto(pFiltro);
    OperadorAux::SemSenha(operador.get());
    return operador;
}

void TNfceOperadorController::Insere(TNfceOperadorVO* pObjeto) {
    // Only the copy is hashed; the temporary lives until the end of this statement, and pObjeto is
    // left unchanged.
    const int id = TQuorORM::Inserir(*OperadorAux::ParaGravar(*pObjeto, false));
    EntregarSemSenha(TQuorORM::ConsultarLista<TNfceOperadorVO>(Filter::Build::c(&TNfceOperadorVO::Id) == id,
                                                               QStringLiteral("0"), false));
}

bool TNfceOperadorController::Altera(TNfceOperadorVO* pObjeto) {
    return OperadorAux::TOperacoes::Altera(OperadorAux::ParaGravar(*pObjeto, true).get());
}

bool TNfceOperadorController::AlteraSenha(const QString& pLogin, const QString& pSenhaAtual,
                                          const QString& pNovaSenha) {
    // Usuario checks the current password and returns the operator with Senha already blanked; the
    // new hash then replaces it before the whole object is stored.
    const std::unique_ptr<TNfceOperadorVO> operador = Usuario(pLogin, pSenhaAtual);
    bool alterada = false;
    if (operador && !pNovaSenha.isEmpty()) {
        operador->Senha = HashSenha(pNovaSenha);
        alterada = TQuorORM::Alterar(*operador);
    }
    // The result goes both to the controller's return and to a direct caller.
    TratarRetorno(alterada);
    return alterada;
}

std::unique_ptr<TNfceOperadorVO> TNfceOperadorController::Usuario(const QString& pLogin, const QString& pSenha) {
    // The query names only the table, taken from the class info; the login arrives as a bound
    // value.
    const TVOClass& classe = TNfceOperadorVO::StaticClassInfo();
    struct TCandidato {
        int Id;
        QString Hash;
    };
    std::vector<TCandidato> candidatos;
    {
        QSqlQuery query(TFDataModuleConexao::Exigir().getConexao());
        query.setForwardOnly(true);
        if (!query.prepare(
                QStringLiteral("SELECT ID, LOGIN, SENHA FROM %1 WHERE LOGIN = ? ORDER BY ID").arg(classe.TableName())))
            FalhaComando(query.lastError().text(), query.lastQuery());
        query.addBindValue(pLogin);
        if (!query.exec())
            FalhaComando(query.lastError().text(), query.lastQuery());
        // Databases whose collation ignores case or trailing blanks would widen
        // the match: only the exact login counts.
        while (query.next())
            if (query.value(1).toString() == pLogin)
                candidatos.push_back({query.value(0).toInt(), query.value(2).toString()});
    }

    if (candidatos.empty()) {
        // The same work as for a known login, so the time taken does not tell
        // which logins exist.
        static const QString hashFicticio = HashSenha(QStringLiteral("quor"));
        SenhaConfere(pSenha, hashFicticio);
        return nullptr;
    }
    for (const TCandidato& candidato : candidatos) {
        if (!SenhaConfere(pSenha, candidato.Hash))
            continue;
        std::unique_ptr<TNfceOperadorVO> operador =
            TQuorORM::ConsultarUmObjeto<TNfceOperadorVO>(Filter::Build::c(&TNfceOperadorVO::Id) == candidato.Id, true);
        OperadorAux::SemSenha(operador.get());
        return operador;
    }
    return nullptr;
}

QString TNfceOperadorController::HashSenha(const QString& pSenha) {
    OperadorAux::IniciarSodium();
    // With a random salt, hashing the same password twice gives different strings, so hashes are
    // compared with SenhaConfere, never by equality.
    const QByteArray senha = pSenha.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, senha.constData(), static_cast<unsigned long long>(senha.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EQuorError(QStringLiteral("Memória insuficiente para proteger a senha."));
    return QString::fromLatin1(hash);
}

bool TNfceOperadorController::SenhaConfere(const QString& pSenha, const QString& pHash) {
    // A stored text that is not a hash, the empty one included, never matches, and libsodium is
    // not called for it. EhHashSenha has already started libsodium before the verify below.
    if (!EhHashSenha(pHash))
        return false;
    const QByteArray senha = pSenha.toUtf8();
    const QByteArray hash = pHash.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), senha.constData(),
                                    static_cast<unsigned long long>(senha.size())) == 0;
}

bool TNfceOperadorController::EhHashSenha(const QString& pTexto) {
    if (!pTexto.startsWith(OperadorAux::kPrefixoArgon2id) ||
        pTexto.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES))
        return false;
    OperadorAux::IniciarSodium();
    const QByteArray texto = pTexto.toLatin1();
    // -1: not a well-formed hash string; 0 or 1: a hash (with our limits or others).
    return crypto_pwhash_str_needs_rehash(texto.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}
