#include "server/RestFront.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/ControllerRegistry.h"
#include "controller/ErrorBox.h"
#include "controller/RestProtocol.h"
#include "controller/VendaController.h"
#include "model/NfceOperadorVO.h"
#include "model/NfeCabecalhoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "server/ServerDatabase.h"
#include "server/ServerLog.h"
#include "server/ServerStore.h"
#include "util/QuorError.h"

// Named after the module: the library is built in unity batches.
namespace RestFrontAux {

const QLatin1String kVenda("VendaController.TVendaController");
const QLatin1String kInsere("Insere");
const QLatin1String kGerarNFe("GerarNFe");
const QLatin1String kGerarXml("GerarXml");
const QLatin1String kRetomaVenda("RetomaVenda");

// A file larger than this is not sent: a DANFE is a few dozen kilobytes.
constexpr qint64 kMaxFileAnswer = 32 * 1024 * 1024;

// A name from the network, cut short for a message.
QString Shown(const QString& name) {
    return name.size() > 80 ? name.left(80) + QStringLiteral("…") : name;
}

// Errors that a controller shows instead of throwing go to the log on a worker.
class TWorkerErrorBox final : public TErrorBox {
public:
    void ShowError(const QString& caption, const QString& text) override {
        ServerLog::Warning(caption + QStringLiteral(": ") + text);
    }
};

// The request that the calling worker serves, for the call context's sale provider.
struct TCurrentRequest {
    QString SessionId;
    QString Address;
    std::optional<int> Sale;  // looked up on first use
};

// Who makes a request: a session bound to an operator (with the operator's
// role), or nobody in particular (an unbound session, or none), which on
// loopback without --require-login works as a cashier in the demo.
struct TCaller {
    bool Bound = false;
    TRole Role = TRole::Anyone;
};

// The sessions that this worker found bound in the database lately, with the
// time of that check, which was also written as the session's last use. A
// till sends several requests a second; checking and touching its session
// for each of them cost four statements a request. Within the recheck
// interval of a check (10 s, or half the idle time when that is shorter) the
// session cannot have gone idle, and only idleness removes a binding, so the
// check is skipped; the last use in the database is then never older than
// that interval, and every server process sees it.
class TConfirmedSessions {
public:
    explicit TConfirmedSessions(qint64 idleMs) : m_recheckMs(std::min<qint64>(10000, idleMs / 2)) {}

    // The role of a session checked lately, none when it must be checked again.
    std::optional<TRole> Fresh(const QString& sessionId, qint64 nowMs) const {
        const auto found = m_checked.find(sessionId);
        if (found == m_checked.end() || nowMs < found->second.At || nowMs - found->second.At >= m_recheckMs)
            return std::nullopt;
        return found->second.Role;
    }
    void Confirm(const QString& sessionId, TRole role, qint64 nowMs) {
        if (m_checked.size() >= kMaxSessions)
            std::erase_if(m_checked,
                          [this, nowMs](const auto& entry) { return nowMs - entry.second.At >= m_recheckMs; });
        if (m_checked.size() < kMaxSessions)
            m_checked[sessionId] = {nowMs, role};
    }

private:
    struct TChecked {
        qint64 At = 0;
        TRole Role = TRole::Cashier;
    };
    const qint64 m_recheckMs;
    static constexpr std::size_t kMaxSessions = 4096;
    std::unordered_map<QString, TChecked> m_checked;
};

// Failed password checks are counted per login and per address. A few are
// free; then each failure locks the key for twice as long as the last, and
// past the lockout count the key stays locked for a quarter of an hour. An
// attempt on a locked key is refused without checking the password, and
// counts as a failure too, so guessing on does not wear the lock out. An
// address takes more failures than a login: a store's tills may share one.
struct TThrottlePolicy {
    int FreeFailures;
    int LockoutFailures;
    qint64 LockMsAfter(int failures) const {
        if (failures >= LockoutFailures)
            return kLockoutMs;
        if (failures < FreeFailures)
            return 0;
        return std::min<qint64>(kLockoutMs, qint64(1000) << std::min(failures - FreeFailures, 20));
    }
    static constexpr qint64 kLockoutMs = 15 * 60 * 1000;
};
constexpr TThrottlePolicy kPerLogin{5, 10};
constexpr TThrottlePolicy kPerAddress{20, 60};

}  // namespace RestFrontAux

struct TWorkerScope::TState {
    TServerSettings Settings;
    std::unique_ptr<TFDataModuleConexao> Connection;
    RestFrontAux::TWorkerErrorBox Box;
    TCallContext Context;
    RestFrontAux::TCurrentRequest Request;
    std::optional<RestFrontAux::TConfirmedSessions> Sessions;
    std::optional<TCallContextScope> Scope;
};

namespace RestFrontAux {

thread_local TWorkerScope::TState* t_worker = nullptr;

TFDataModuleConexao& WorkerConnection() {
    TWorkerScope::TState& worker = *t_worker;
    // A connection lost since the last request (database restarted) is opened again.
    if (!worker.Connection || !worker.Connection->Conectado()) {
        worker.Connection.reset();
        worker.Connection = ServerDatabase::Open(worker.Settings);
    }
    TFDataModuleConexao::SetAtual(worker.Connection.get());
    return *worker.Connection;
}

// After a failed request: a connection that no longer answers (the database
// restarted or went away) is dropped, and the next request opens a new one.
// The failed request itself is not run again: its statements may have
// reached the database before the connection broke.
void DropDeadConnection() {
    TWorkerScope::TState& worker = *t_worker;
    if (!worker.Connection || ServerStore::Responds(*worker.Connection))
        return;
    ServerLog::Warning(QStringLiteral("Conexão com o banco perdida: a próxima requisição abre outra."));
    if (TFDataModuleConexao::Atual() == worker.Connection.get())
        TFDataModuleConexao::SetAtual(nullptr);
    worker.Connection.reset();
}

// Whether pProva is what the till kept of the session that started the sale;
// compared in full whatever the first difference, so that the time taken
// tells nothing about the kept text.
bool SameProof(const QString& expected, const QString& given) {
    const QByteArray a = expected.toLatin1();
    const QByteArray b = given.toLatin1();
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// A till that started again takes its open sale back: only a sale that came
// through the server, only with the proof of the session that started it,
// and only into a session of its own. Whether the sale is still open is the
// controller's check, in the same transaction as the move.
void ClaimSale(TFDataModuleConexao& connection, const TParametros& arguments, const QString& sessionId,
               const QString& address) {
    if (arguments.size() != 2)
        throw EQuorError(QStringLiteral("RetomaVenda espera a venda e a prova do caixa."));
    const int saleId = arguments[0].AsInteger();
    const QString proof = arguments[1].AsText();
    const QString refused = QStringLiteral("A venda %1 não foi iniciada por este caixa e não pode ser retomada.");
    if (sessionId.isEmpty())
        throw EQuorError(QStringLiteral("A retomada de uma venda pede a sessão do caixa."));
    const std::optional<ServerStore::TSaleHolder> holder = ServerStore::SaleHolder(connection, saleId);
    if (!holder || holder->SessionId.isEmpty() || !SameProof(TVendaController::ProvaRetomada(holder->SessionId), proof))
        throw EQuorError(refused.arg(saleId));
    ServerStore::MoveSale(connection, saleId, sessionId, address);
    t_worker->Request.Sale = saleId;
}

// Whether the request's caller holds the sale: the session that inserted it
// (or took it back), or, for a sale started without a session, the same
// address without one.
bool RequestHoldsSale(int saleId) {
    const TCurrentRequest& request = t_worker->Request;
    if (request.Sale && *request.Sale == saleId)
        return true;
    const std::optional<ServerStore::TSaleHolder> holder = ServerStore::SaleHolder(WorkerConnection(), saleId);
    if (!holder)
        return false;
    if (!request.SessionId.isEmpty())
        return holder->SessionId == request.SessionId;
    return holder->SessionId.isEmpty() && holder->Address == request.Address;
}

int CurrentSaleOfRequest() {
    TCurrentRequest& request = t_worker->Request;
    if (!request.Sale)
        request.Sale = ServerStore::CurrentSale(WorkerConnection(), request.SessionId, request.Address);
    return *request.Sale;
}

qint64 NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

QByteArray ErrorBody(const QString& message) {
    return RestProtocol::WriteErrorAnswer(message);
}

// A refusal that the caller reads as it is: it names what was refused and
// why, and shows nothing of the server's inside.
struct TRefusal {
    int Status;  // 200: the call's own ["ERRO", …]; otherwise the HTTP status
    QString Message;
};

// A failure's answer: a short message with an id that the server's log
// repeats beside what the caller must not see (the statement, the driver's
// text, the exception).
TRestResponse FailureAnswer(int status, const QString& shown, const QString& logged, const QString& where) {
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(10);
    ServerLog::Warning(QStringLiteral("erro %1 em %2: %3").arg(id, where, logged));
    return {status, ErrorBody(QStringLiteral("%1 (erro %2)").arg(shown, id))};
}

// Whether a browser page of another site sent the request: it carries an
// Origin that is not allowed, or says it is cross-site. The till sends neither.
bool FromForeignPage(const TRestRequest& request, const QStringList& allowed) {
    const QString origin = QString::fromUtf8(request.Origin).trimmed();
    if (!origin.isEmpty())
        return !allowed.contains(origin, Qt::CaseInsensitive);
    const QByteArray site = request.FetchSite.trimmed().toLower();
    return site == "cross-site" || site == "same-site";
}

QString LoginKey(const QString& login) {
    return QStringLiteral("login:") + login.left(120);
}

QString AddressKey(const QString& address) {
    return QStringLiteral("endereco:") + address.left(120);
}

// A wrong password (or an attempt while locked) counted against the login
// and the address; a lockout is worth a line in the log, the password never is.
void RecordWrongPassword(TFDataModuleConexao& connection, const QString& login, const QString& address, qint64 now) {
    const int byLogin = ServerStore::RecordFailure(connection, LoginKey(login), now,
                                                   [](int failures) { return kPerLogin.LockMsAfter(failures); });
    const int byAddress = ServerStore::RecordFailure(connection, AddressKey(address), now,
                                                     [](int failures) { return kPerAddress.LockMsAfter(failures); });
    if (byLogin == kPerLogin.LockoutFailures)
        ServerLog::Warning(QStringLiteral("Login \"%1\" bloqueado após %2 senhas erradas (último endereço %3).")
                               .arg(Shown(login))
                               .arg(byLogin)
                               .arg(address));
    if (byAddress == kPerAddress.LockoutFailures)
        ServerLog::Warning(QStringLiteral("Endereço %1 bloqueado após %2 senhas erradas.").arg(address).arg(byAddress));
}

// Refuses a password check while the login or the address is locked; the
// attempt counts as a wrong one (see TThrottlePolicy).
void RequireNotLocked(TFDataModuleConexao& connection, const QString& login, const QString& address, qint64 now) {
    const qint64 until = std::max(ServerStore::LockedUntil(connection, LoginKey(login)),
                                  ServerStore::LockedUntil(connection, AddressKey(address)));
    if (until <= now)
        return;
    RecordWrongPassword(connection, login, address, now);
    throw EQuorError(QStringLiteral("Muitas tentativas de senha erradas: o login está bloqueado por %1 s.")
                         .arg((until - now + 999) / 1000));
}

void RecordPasswordOutcome(TFDataModuleConexao& connection, const QString& login, const QString& address, bool right,
                           qint64 now) {
    if (right)
        ServerStore::ClearFailures(connection, LoginKey(login));
    else
        RecordWrongPassword(connection, login, address, now);
}

// The texts of the URL typed to the operation's signature. A missing trailing
// text is read as empty (an empty argument leaves nothing in the URL); pieces
// past the last argument, when that is a text, are its own "|" put back (the
// product lookup reads "15|x" as one text).
TParametros TypedArguments(const QString& method, const TAssinatura& signature, QStringList texts, TVO* body,
                           bool withBody) {
    const std::size_t fromUrl = signature.size() - (withBody ? 1 : 0);
    if (!signature.empty() && signature.back() == TTipoArgumento::Texto && fromUrl > 0 &&
        static_cast<std::size_t>(texts.size()) > fromUrl) {
        const qsizetype last = static_cast<qsizetype>(fromUrl) - 1;
        texts[last] = texts.mid(last).join(QLatin1Char('|'));
        texts.erase(texts.begin() + last + 1, texts.end());
    }
    TParametros arguments;
    std::size_t next = 0;
    if (withBody) {
        if (signature.empty() || signature.front() != TTipoArgumento::Objeto)
            throw EQuorError(QStringLiteral("%1 não recebe um objeto no corpo da requisição.").arg(method));
        arguments.emplace_back(body);
        next = 1;
    }
    const std::size_t available = next + static_cast<std::size_t>(texts.size());
    if (available > signature.size())
        throw EQuorError(
            QStringLiteral("%1 espera %2 argumento(s) e recebeu %3").arg(method).arg(signature.size()).arg(available));
    for (std::size_t position = next; position < signature.size(); ++position) {
        const qsizetype index = static_cast<qsizetype>(position - next);
        const bool given = index < texts.size();
        switch (signature[position]) {
        case TTipoArgumento::Texto:
            arguments.emplace_back(given ? texts[index] : QString());
            break;
        case TTipoArgumento::Inteiro: {
            bool ok = false;
            const int number = given ? texts[index].trimmed().toInt(&ok) : 0;
            if (!ok)
                throw EQuorError(
                    QStringLiteral("Argumento %1 de %2: esperado um número inteiro.").arg(position + 1).arg(method));
            arguments.emplace_back(number);
            break;
        }
        case TTipoArgumento::Logico:
            if (!given)
                throw EQuorError(
                    QStringLiteral("Argumento %1 de %2: esperado um valor lógico.").arg(position + 1).arg(method));
            arguments.emplace_back(texts[index]);
            break;
        case TTipoArgumento::Objeto:
        case TTipoArgumento::Lista:
            throw EQuorError(QStringLiteral("Argumento %1 de %2: um objeto só viaja no corpo de PUT ou POST.")
                                 .arg(position + 1)
                                 .arg(method));
        }
    }
    return arguments;
}

// The file that an "Arquivo" call produced, as a file answer; "RESPOSTA" when there is none.
QByteArray FileAnswer(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return RestProtocol::WriteNoFileAnswer();
    if (info.size() > kMaxFileAnswer)
        throw EQuorError(QStringLiteral("O arquivo gerado é grande demais para a resposta."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EQuorError(QStringLiteral("Não foi possível ler o arquivo gerado: %1").arg(file.errorString()));
    const QString type = info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("application/pdf")
                             : QStringLiteral("application/octet-stream");
    return RestProtocol::WriteFileAnswer(file.readAll(), info.fileName(), type);
}

}  // namespace RestFrontAux

using namespace RestFrontAux;

TWorkerScope::TWorkerScope(const TServerSettings& settings) : m_state(std::make_unique<TState>()) {
    m_state->Settings = settings;
    m_state->Sessions.emplace(qint64(settings.SessionIdleMinutes) * 60000);
    m_state->Context.Tiers = 2;
    m_state->Context.Box = &m_state->Box;
    m_state->Context.SettingsFile = settings.IniFile;
    m_state->Context.CurrentSale = [] { return CurrentSaleOfRequest(); };
    m_state->Context.HoldsSale = [](int saleId) { return RequestHoldsSale(saleId); };
    m_state->Context.CashierDiscountLimitPercent = settings.DiscountLimitPercent;
    m_state->Scope.emplace(m_state->Context);
    t_worker = m_state.get();
    TQuorORM::SetLimiteLinhas(settings.ListLimit);
    try {
        WorkerConnection();
    } catch (const EQuorError& error) {
        // Each request tries again and answers the error until the database is back.
        ServerLog::Error(QStringLiteral("Worker sem conexão com o banco: %1").arg(error.Message()));
    }
}

TWorkerScope::~TWorkerScope() {
    TQuorORM::SetLimiteLinhas(0);
    t_worker = nullptr;
    m_state->Scope.reset();
    if (m_state->Connection && TFDataModuleConexao::Atual() == m_state->Connection.get())
        TFDataModuleConexao::SetAtual(nullptr);
}

TParametros TRestFront::TypedArguments(const QString& method, const TAssinatura& signature, QStringList texts,
                                       TVO* body, bool withBody) {
    return RestFrontAux::TypedArguments(method, signature, std::move(texts), body, withBody);
}

TRestFront::TRestFront(const TServerSettings& settings) : m_settings(settings) {}

QString TRestFront::LogPath(const QByteArray& target) {
    if (RestProtocol::IsBasePath(target))
        return RestProtocol::BasePath;
    try {
        const RestProtocol::TRestCall call = RestProtocol::ParseCallTarget(target);
        return RestProtocol::BasePath + (call.SessionId.isEmpty() ? QString() : QStringLiteral("***")) +
               QLatin1Char('/') + call.Controller + QLatin1Char('/') + call.Method + QLatin1Char('/') + call.Kind +
               QLatin1Char('/');
    } catch (const EQuorError&) {
        return QStringLiteral("(caminho inválido, %1 bytes)").arg(target.size());
    }
}

TRestResponse TRestFront::Handle(const TRestRequest& request) const {
    if (!t_worker)
        return {500, ErrorBody(QStringLiteral("Requisição fora de um worker do servidor."))};
    const QByteArray& verb = request.Method;
    const bool putOrPost = verb == "PUT" || verb == "POST";
    if (!putOrPost && verb != "GET" && verb != "DELETE")
        return {405, ErrorBody(QStringLiteral("Método HTTP não aceito."))};
    // A page in a browser on a till could otherwise make the till's own
    // calls on its behalf: nothing a web page sends is served.
    if (FromForeignPage(request, m_settings.AllowedOrigins))
        return {403, ErrorBody(QStringLiteral("Requisições de páginas da web não são atendidas."))};
    if (RestProtocol::IsBasePath(request.Target)) {
        if (verb != "GET")
            return {405, ErrorBody(QStringLiteral("O endereço base só atende GET."))};
        return {200, RestProtocol::WriteEmptyAnswer()};
    }

    RestProtocol::TRestCall call;
    try {
        call = RestProtocol::ParseCallTarget(request.Target);
    } catch (const EQuorError& error) {
        const bool outside =
            !request.Target.startsWith(QByteArray(RestProtocol::BasePath.data(), RestProtocol::BasePath.size()));
        return {outside ? 404 : 400, ErrorBody(error.Message())};
    }
    const QString where = Shown(call.Controller) + QLatin1Char('.') + Shown(call.Method);

    t_worker->Request = TCurrentRequest{call.SessionId, request.Address, std::nullopt};
    t_worker->Context.CallerRole = TRole::Anyone;
    try {
        const TControllerClass* controller = TControllerRegistry::Find(call.Controller);
        if (!controller)
            throw EQuorError(QStringLiteral("Controller desconhecido: %1").arg(Shown(call.Controller)));
        const TAssinatura* signature = controller->FindSignature(call.Method);
        const TAccess* access = controller->FindAccess(call.Method);
        if (!controller->HasMethod(call.Method) || !signature || !access)
            throw EQuorError(QStringLiteral("%1 não tem o método %2").arg(call.Controller, Shown(call.Method)));
        // A link or an image tag makes a GET: it never changes anything.
        if (access->Writes && verb == "GET")
            return {405,
                    ErrorBody(
                        QStringLiteral("%1 altera dados e não é atendido por GET; use POST.").arg(Shown(call.Method)))};

        TFDataModuleConexao& connection = WorkerConnection();
        const TCaller caller = Caller(connection, call.SessionId, *access);
        if (!RoleSuffices(caller.Role, access->Role))
            throw EQuorError(
                caller.Bound || access->Role == TRole::Cashier
                    ? QStringLiteral("%1 pede o login de um %2.").arg(Shown(call.Method), RoleName(access->Role))
                    : QStringLiteral("%1 pede o login de um %2, também neste computador.")
                          .arg(Shown(call.Method), RoleName(access->Role)));
        t_worker->Context.CallerRole = caller.Role;

        // An object travels in the body of PUT and POST; an operation that
        // takes none has its arguments in the URL whatever the verb.
        const bool withBody = putOrPost && !signature->empty() && signature->front() == TTipoArgumento::Objeto;
        std::unique_ptr<TVO> body;
        if (withBody)
            body = RestProtocol::ReadRequestBody(request.Body);
        const TParametros arguments = TypedArguments(
            call.Method, *signature, withBody ? QStringList() : RestProtocol::DecodificarParametros(call.Parameters),
            body.get(), withBody);

        // The login of a password check, which is throttled per login and address.
        const QString login = access->ChecksPassword && !arguments.empty() ? arguments[0].AsText() : QString();
        if (access->ChecksPassword)
            RequireNotLocked(connection, login, request.Address, NowMs());

        if (call.Controller == kVenda && call.Method == kGerarNFe) {
            if (CurrentSaleOfRequest() == 0)
                return {200, RestProtocol::WriteNoFileAnswer()};
            // Rendered in memory: the workers never share a file on disk.
            return {200, RestProtocol::WriteFileAnswer(TVendaController::GerarNFePdf(), QStringLiteral("DANFeNFCe.pdf"),
                                                       QStringLiteral("application/pdf"))};
        }
        if (call.Controller == kVenda && call.Method == kGerarXml) {
            if (CurrentSaleOfRequest() == 0)
                return {200, RestProtocol::WriteNoFileAnswer()};
            // The kept invoice itself, never a copy on the server's disk.
            return {200, RestProtocol::WriteFileAnswer(TVendaController::GerarXmlBytes(), QStringLiteral("NFeNFCe.xml"),
                                                       QStringLiteral("application/xml"))};
        }

        // A new sale and the record of whose it is, or a sale taken back and
        // its new owner, are stored together or not at all: a server killed
        // in between leaves no header that no till can find again.
        const bool insert = call.Controller == kVenda && call.Method == kInsere;
        const bool claim = call.Controller == kVenda && call.Method == kRetomaVenda;
        std::optional<TTransacao> together;
        if (insert || claim)
            together.emplace(connection);
        if (claim)
            ClaimSale(connection, arguments, call.SessionId, request.Address);

        TController::TChamadaServida served =
            TController::ServirChamada(call.Controller, call.Method, arguments, call.Kind);

        if (access->ChecksPassword) {
            const auto* operador = dynamic_cast<const TNfceOperadorVO*>(served.Objeto.get());
            RecordPasswordOutcome(connection, login, request.Address, operador || served.Flag, NowMs());
            // A login binds the session that made it to its operator.
            if (operador && !call.SessionId.isEmpty()) {
                const qint64 now = NowMs();
                ServerStore::BindSession(connection, call.SessionId, operador->Id, now);
                t_worker->Sessions->Confirm(call.SessionId, RoleOfLevel(operador->NivelAutorizacao), now);
            }
        }
        if (insert)
            if (const auto* venda = dynamic_cast<const TNfeCabecalhoVO*>(served.Objeto.get()))
                ServerStore::RecordSale(connection, venda->Id, call.SessionId, request.Address, NowMs());
        if (together)
            together->Commit();

        if (call.Kind == RestProtocol::KindObjeto)
            return {200, RestProtocol::WriteObjectAnswer(served.Objeto.get())};
        if (call.Kind == RestProtocol::KindLista) {
            if (!served.Lista)
                return {200, RestProtocol::WriteListAnswer(TVOList())};
            if (served.Lista->Count() > m_settings.ListLimit)
                throw EQuorError(QStringLiteral("A consulta traz mais de %1 registros. Peça o resultado em páginas.")
                                     .arg(m_settings.ListLimit));
            return {200, RestProtocol::WriteListAnswer(*served.Lista)};
        }
        if (call.Kind == RestProtocol::KindBoolean)
            return {200, RestProtocol::WriteBooleanAnswer(served.Flag)};
        if (call.Kind == RestProtocol::KindArquivo)
            return {200, FileAnswer(served.Texto)};
        return {200, RestProtocol::WriteEmptyAnswer()};
    } catch (const EQuorError& error) {
        DropDeadConnection();
        QString logged = error.Message();
        if (!error.Detail().isEmpty())
            logged += QStringLiteral(" | ") + error.Detail();
        if (!error.Statement().isEmpty())
            logged += QStringLiteral(" | Comando: ") + error.Statement();
        return FailureAnswer(200, error.Message(), logged, where);
    } catch (const std::exception& error) {
        DropDeadConnection();
        return FailureAnswer(200, QStringLiteral("Erro interno do servidor."), QString::fromUtf8(error.what()), where);
    }
}

TCaller TRestFront::Caller(TFDataModuleConexao& connection, const QString& sessionId, const TAccess& access) const {
    // Nobody in particular: enough for a password check, and for a cashier's
    // work on loopback without --require-login (the demo).
    const TCaller unbound{false, m_settings.LoginRequired() ? TRole::Anyone : TRole::Cashier};
    if (sessionId.isEmpty() || access.Role == TRole::Anyone)
        return unbound;
    const qint64 now = NowMs();
    if (const std::optional<TRole> role = t_worker->Sessions->Fresh(sessionId, now))
        return {true, *role};
    const std::optional<ServerStore::TBoundSession> bound =
        ServerStore::TouchSession(connection, sessionId, qint64(m_settings.SessionIdleMinutes) * 60000, now);
    if (!bound) {
        if (m_settings.LoginRequired())
            throw EQuorError(QStringLiteral("Sessão não autenticada ou expirada: faça o login do operador."));
        return unbound;
    }
    const TRole role = RoleOfLevel(bound->Level);
    t_worker->Sessions->Confirm(sessionId, role, now);
    return {true, role};
}
