/*
 * Holds the state that the whole client shares. The constructor points the call context at the
 * owned HTTP client, at the sale in progress through a callback, and at the server named in
 * QuorPDV.ini. Instance builds the one session and makes its context the process default, so each
 * TController call after that goes out as this session. AutenticaUsuario draws a new session id
 * before it asks for the operator. PopulaObjetosPrincipais then loads the movement, the
 * configuration and the payment types through the same controllers.
 */
#include "session/SessaoUsuario.h"

#include <QCoreApplication>
#include <QSettings>

#include "controller/Controller.h"
#include "controller/ErrorBox.h"
#include "controller/RestProtocol.h"
#include "persistence/FilterBuilder.h"
#include "util/Biblioteca.h"

namespace {

// Each controller is named by a "Unit.Class" string, and that string is the first argument of
// every BuscarObjetoAs and BuscarLista call below.
constexpr auto kControllerMovimento = "NfceMovimentoController.TNfceMovimentoController";
constexpr auto kControllerConfiguracao = "NfceConfiguracaoController.TNfceConfiguracaoController";
constexpr auto kControllerTipoPagamento = "NfceTipoPagamentoController.TNfceTipoPagamentoController";
constexpr auto kControllerOperador = "NfceOperadorController.TNfceOperadorController";

// Moves the elements of a generic list into a typed one; elements of another class are dropped.
template <class T>
std::unique_ptr<TObjectList<T>> Typed(std::unique_ptr<TVOList> list) {
    // When no list came back, the result is null and not an empty typed list.
    if (!list)
        return nullptr;
    auto typed = std::make_unique<TObjectList<T>>();
    // Each element is extracted from the front. An element of another class is freed when item
    // goes out of scope at the end of the pass.
    while (list->Count() > 0) {
        std::unique_ptr<TVO> item = list->ExtractAt(0);
        if (dynamic_cast<T*>(item.get()))
            typed->Add(std::unique_ptr<T>(static_cast<T*>(item.release())));
    }
    return typed;
}

}  // namespace

// The context holds raw pointers into this object, so it works only while the session is alive.
TSessaoUsuario::TSessaoUsuario() : m_http(std::make_unique<THttpClient>()) {
    m_contexto.Tiers = 3;
    m_contexto.Http = m_http.get();
    // Read at each call, so it follows SetVendaAtual and LiberaVendaAtual. Gives 0 when there is
    // no sale in progress.
    m_contexto.CurrentSale = [this] { return m_vendaAtual ? m_vendaAtual->Id : 0; };
    const QSettings settings(QCoreApplication::applicationDirPath() + QStringLiteral("/QuorPDV.ini"),
                             QSettings::IniFormat);
    DefinirServidor(settings.value(QStringLiteral("Servidor/Host"), QStringLiteral("127.0.0.1")).toString(),
                    settings.value(QStringLiteral("Servidor/Porta"), 8080).toInt());
}

TSessaoUsuario::~TSessaoUsuario() = default;

TSessaoUsuario& TSessaoUsuario::Instance() {
    // The lambda runs once, when the static is first initialized, so SetProcessDefault is also
    // called only once.
    static TSessaoUsuario& instance = []() -> TSessaoUsuario& {
        static TSessaoUsuario session;
        // From now on the controller layer calls as this session.
        TCallContext::SetProcessDefault(&session.m_contexto);
        return session;
    }();
    return instance;
}

void TSessaoUsuario::DefinirServidor(const QString& servidor, int porta) {
    m_servidor = servidor;
    m_porta = porta;
    // The URL is recomputed here, so the context never keeps the old server's address.
    m_contexto.BaseUrl = RestProtocol::BaseUrl(servidor, porta);
}

void TSessaoUsuario::PopulaObjetosPrincipais() {
    using namespace Filter::Build;
    const QString get = QStringLiteral("GET");
    // The filters travel as text: written over the members, so no column name is typed here.
    const Filter::Condition movimentoAberto =
        c(&TNfceMovimentoVO::StatusMovimento) == "A" || c(&TNfceMovimentoVO::StatusMovimento) == "T";
    m_movimento = TController::BuscarObjetoAs<TNfceMovimentoVO>(kControllerMovimento, QStringLiteral("ConsultaObjeto"),
                                                                {Filter::ToText(movimentoAberto)}, get);
    m_configuracao =
        TController::BuscarObjetoAs<TNfceConfiguracaoVO>(kControllerConfiguracao, QStringLiteral("ConsultaObjeto"),
                                                         {Filter::ToText(c(&TNfceConfiguracaoVO::Id) == 1)}, get);
    // Typed returns null when BuscarLista gave no list.
    m_listaTipoPagamento =
        Typed<TNfceTipoPagamentoVO>(TController::BuscarLista(kControllerTipoPagamento, QStringLiteral("ConsultaLista"),
                                                             {Filter::ToText(c(&TNfceTipoPagamentoVO::Id) > 0)}, get));
}

void TSessaoUsuario::NovoIdSessao() {
    m_contexto.SessionId = GeraHashMd5(GeraGuidTexto());
}

bool TSessaoUsuario::AutenticaUsuario(const QString& pLogin, const QString& pSenha) {
    // A fresh id for every attempt, kept whatever the outcome.
    NovoIdSessao();
    try {
        // Assigned whether or not an operator is found, so a failed login leaves m_usuario null.
        m_usuario = TController::BuscarObjetoAs<TNfceOperadorVO>(kControllerOperador, QStringLiteral("Usuario"),
                                                                 {pLogin, pSenha}, QStringLiteral("GET"));
        // The password that was typed is kept on the operator that was found.
        if (m_usuario)
            m_usuario->Senha = pSenha;
    } catch (...) {
        ErrorBox::Current().ShowError(QStringLiteral("Erro de Login"), QStringLiteral("Erro ao autenticar usuário."));
        // Rethrown after the box, so the caller still sees the failure.
        throw;
    }
    return Autenticado();
}

void TSessaoUsuario::LiberaVendaAtual() {
    // reset() empties the field before it frees the sale and all that the sale owns.
    m_vendaAtual.reset();
}
