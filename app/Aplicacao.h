#pragma once

#include <QString>
#include <memory>

#include "app/ConfiguracaoPDV.h"

class TFMenu;
class TFCliente;
class TFProduto;
class TFPagamento;
class TFDanfe;
class TFDataModuleConexao;
namespace Contingency {
class TTransmitter;
}

// The six application objects. Each screen reaches the others through these
// references; they are set while a TAplicacao lives and null otherwise.
extern TFMenu* FMenu;
extern TFCliente* FCliente;
extern TFProduto* FProduto;
extern TFPagamento* FPagamento;
extern TFDanfe* FDanfe;
extern TFDataModuleConexao* FDataModuleConexao;

// Creates the application objects in their order (sale screen, customer
// screen, product picker, payment picker, DANFE viewer, connection module) and
// sets the session up from the settings: tier count, server, a session id of
// this till's own. With two tiers the connection module opens the local
// database and fills an empty one with the demo data.
//
// The classes and controllers must be registered first (RegisterClasses,
// RegisterControllers).
class TAplicacao {
public:
    explicit TAplicacao(const TConfiguracaoPDV& pConfiguracao);
    ~TAplicacao();
    TAplicacao(const TAplicacao&) = delete;
    TAplicacao& operator=(const TAplicacao&) = delete;

    const TConfiguracaoPDV& Configuracao() const { return m_configuracao; }
    // The operator's login when the settings ask for one; false when the operator gave up.
    bool Login();

private:
    // Connects the local database and prepares it; the reason in words when it fails.
    QString PrepararBancoLocal();

    TConfiguracaoPDV m_configuracao;
    std::unique_ptr<TFMenu> m_menu;
    std::unique_ptr<TFCliente> m_cliente;
    std::unique_ptr<TFProduto> m_produto;
    std::unique_ptr<TFPagamento> m_pagamento;
    std::unique_ptr<TFDanfe> m_danfe;
    std::unique_ptr<TFDataModuleConexao> m_conexao;
    // Two tiers: this till sends its own offline invoices when the authority answers again.
    std::unique_ptr<Contingency::TTransmitter> m_transmissor;
};
