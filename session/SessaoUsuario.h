#pragma once

#include <QString>
#include <memory>

#include "controller/CallContext.h"
#include "controller/HttpClient.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfceOperadorVO.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "session/Tipos.h"

// What the whole client shares: how to reach the application server (HTTP
// client, base URL, session id, tier count), the operator, the till
// configuration, the open movement, the payment types, the sale in progress
// and the till status. Used from the user-interface thread only.
//
// The server's host and port come from "QuorPDV.ini" beside the program
// ([Servidor] Host, Porta), defaulting to the local machine on port 8080.
//
// The controller layer never looks up here: the session keeps its tier count,
// base URL, session id, HTTP client and sale in progress in a call context,
// which the singleton makes the process's default when it is created.
class TSessaoUsuario {
public:
    TSessaoUsuario();
    ~TSessaoUsuario();
    TSessaoUsuario(const TSessaoUsuario&) = delete;
    TSessaoUsuario& operator=(const TSessaoUsuario&) = delete;

    // The process-wide session, created on first use; its call context becomes
    // the one that the controller layer uses (the start-up makes this call
    // before any other).
    static TSessaoUsuario& Instance();

    THttpClient& HTTP() { return *m_http; }
    const QString& URL() const { return m_contexto.BaseUrl; }
    const QString& IdSessao() const { return m_contexto.SessionId; }
    int Camadas() const { return m_contexto.Tiers; }
    void SetCamadas(int camadas) { m_contexto.Tiers = camadas; }
    // What the controller layer reads of this session.
    TCallContext& Contexto() { return m_contexto; }
    TStatusCaixa StatusCaixa() const { return m_statusCaixa; }
    void SetStatusCaixa(TStatusCaixa status) { m_statusCaixa = status; }
    TSimNao MenuAberto() const { return m_menuAberto; }
    void SetMenuAberto(TSimNao aberto) { m_menuAberto = aberto; }
    const QString& Servidor() const { return m_servidor; }
    int Porta() const { return m_porta; }

    // Points the session at another server; the base URL follows.
    void DefinirServidor(const QString& servidor, int porta);

    TNfceOperadorVO* Usuario() const { return m_usuario.get(); }
    TNfceConfiguracaoVO* Configuracao() const { return m_configuracao.get(); }
    void SetConfiguracao(std::unique_ptr<TNfceConfiguracaoVO> configuracao) {
        m_configuracao = std::move(configuracao);
    }
    TNfceMovimentoVO* Movimento() const { return m_movimento.get(); }
    void SetMovimento(std::unique_ptr<TNfceMovimentoVO> movimento) { m_movimento = std::move(movimento); }
    TNfeCabecalhoVO* VendaAtual() const { return m_vendaAtual.get(); }
    void SetVendaAtual(std::unique_ptr<TNfeCabecalhoVO> venda) { m_vendaAtual = std::move(venda); }
    TObjectList<TNfceTipoPagamentoVO>* ListaTipoPagamento() const { return m_listaTipoPagamento.get(); }
    void SetListaTipoPagamento(std::unique_ptr<TObjectList<TNfceTipoPagamentoVO>> lista) {
        m_listaTipoPagamento = std::move(lista);
    }

    // Loads the open movement, the configuration (ID 1) and the payment types.
    void PopulaObjetosPrincipais();
    // Draws a new session id (the MD5 of a fresh GUID). The client draws one
    // when it starts, so that two tills on one server never share an id.
    void NovoIdSessao();
    // Starts a new session id, then looks the operator up; true when one was found.
    bool AutenticaUsuario(const QString& pLogin, const QString& pSenha);
    bool Autenticado() const { return m_usuario != nullptr; }
    // Releases the sale in progress with everything it owns.
    void LiberaVendaAtual();

private:
    // Declared in release order.
    std::unique_ptr<THttpClient> m_http;
    std::unique_ptr<TNfceOperadorVO> m_usuario;
    std::unique_ptr<TNfceMovimentoVO> m_movimento;
    std::unique_ptr<TNfceConfiguracaoVO> m_configuracao;
    std::unique_ptr<TNfeCabecalhoVO> m_vendaAtual;
    std::unique_ptr<TObjectList<TNfceTipoPagamentoVO>> m_listaTipoPagamento;

    TCallContext m_contexto;
    TStatusCaixa m_statusCaixa = scAberto;
    TSimNao m_menuAberto = snNao;
    QString m_servidor;
    int m_porta = 8080;
};
