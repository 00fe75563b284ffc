#include "app/Aplicacao.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include "app/UCliente.h"
#include "app/UDanfe.h"
#include "app/ULogin.h"
#include "app/UMenu.h"
#include "app/UPagamento.h"
#include "app/UProduto.h"
#include "fiscal/CertificatePassword.h"
#include "fiscal/Contingency.h"
#include "fiscal/DadosDemonstracao.h"
#include "fiscal/NfeXml.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/Dialect.h"
#include "session/SessaoUsuario.h"
#include "util/QuorError.h"

TFMenu* FMenu = nullptr;
TFCliente* FCliente = nullptr;
TFProduto* FProduto = nullptr;
TFPagamento* FPagamento = nullptr;
TFDanfe* FDanfe = nullptr;
TFDataModuleConexao* FDataModuleConexao = nullptr;

TAplicacao::TAplicacao(const TConfiguracaoPDV& pConfiguracao) : m_configuracao(pConfiguracao) {
    TSessaoUsuario& sessao = TSessaoUsuario::Instance();
    sessao.SetCamadas(m_configuracao.Camadas);
    // The fiscal settings (CSC, [Autorizador]) of a till in two tiers are those of the file it was started with,
    // not of a file beside the program that another till's start may have left.
    sessao.Contexto().SettingsFile = m_configuracao.Arquivo;
    sessao.DefinirServidor(m_configuracao.Servidor, m_configuracao.Porta);
    sessao.HTTP().SetTimeoutMs(m_configuracao.TempoLimiteSegundos * 1000);
    // This till's own id from the start: the server tells tills apart by it.
    sessao.NovoIdSessao();
    sessao.LiberaVendaAtual();
    sessao.SetStatusCaixa(scAberto);

    m_menu = std::make_unique<TFMenu>();
    FMenu = m_menu.get();
    m_cliente = std::make_unique<TFCliente>(m_menu.get());
    FCliente = m_cliente.get();
    m_produto = std::make_unique<TFProduto>(m_menu.get());
    FProduto = m_produto.get();
    m_pagamento = std::make_unique<TFPagamento>(m_menu.get());
    FPagamento = m_pagamento.get();
    m_danfe = std::make_unique<TFDanfe>(m_menu.get());
    FDanfe = m_danfe.get();
    // The viewer shows the DANFE of the sale that the screen closed, and only of a closed sale.
    m_danfe->SetOrigem([this](QString& motivo) {
        QString caminho;
        if (const TSaleResult danfe = m_menu->Venda().Danfe(caminho); !danfe)
            motivo = danfe.Message();
        return caminho;
    });
    // Three tiers need no database here: the server owns it.
    m_conexao =
        std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, m_configuracao.PastaDados);
    FDataModuleConexao = m_conexao.get();
    m_menu->SetArquivoCaixa(m_configuracao.GuardarVendaEmAndamento ? m_configuracao.Arquivo : QString());
    m_menu->ConfigurarCaixa(m_configuracao.Arquivo);
    if (m_configuracao.Camadas == 2)
        m_menu->SetPreparoBanco([this] { return PrepararBancoLocal(); });
}

TAplicacao::~TAplicacao() {
    // The screens may still be shown by the caller; they go first, the connection last.
    FMenu = nullptr;
    FCliente = nullptr;
    FProduto = nullptr;
    FPagamento = nullptr;
    FDanfe = nullptr;
    m_danfe.reset();
    m_pagamento.reset();
    m_produto.reset();
    m_cliente.reset();
    m_menu.reset();
    m_transmissor.reset();
    FDataModuleConexao = nullptr;
    m_conexao.reset();
    TSessaoUsuario::Instance().LiberaVendaAtual();
}

QString TAplicacao::PrepararBancoLocal() {
    try {
        if (!m_conexao->Conectado()) {
            const QString& banco = m_configuracao.Banco;
            if (TFDataModuleConexao::DriverDoBanco(banco).isEmpty())
                return QStringLiteral("O tipo de banco de dados \"%1\" não é conhecido.").arg(banco);
            QDir().mkpath(m_configuracao.PastaDados);
            const QString parametros =
                QDir(m_configuracao.PastaDados).filePath(TFDataModuleConexao::ArquivoParametros(banco));
            if (banco == QLatin1String("SQLite") && !QFile::exists(parametros)) {
                QFile arquivo(parametros);
                if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Text) ||
                    arquivo.write("Database=QuorPDV.sqlite\n") < 0)
                    return QStringLiteral("Não foi possível criar %1: %2").arg(parametros, arquivo.errorString());
            }
            m_conexao->Conectar(banco);
        }
        TFDataModuleConexao::SetAtual(m_conexao.get());
        DadosDemonstracao::PrepararSeVazio(*m_conexao, m_configuracao.PastaDados);
        // The fiscal tables exist before the transmitter's connection looks at them.
        if (m_conexao->Dialeto().HasSchema())
            NfeXml::CriarTabelaGuardadas(*m_conexao);
        if (!m_transmissor)
            m_transmissor = std::make_unique<Contingency::TTransmitter>(
                [banco = m_configuracao.Banco, pasta = m_configuracao.PastaDados] {
                    auto conexao =
                        std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, pasta);
                    conexao->Conectar(banco);
                    return conexao;
                },
                m_configuracao.Arquivo, Contingency::TransmitIntervalMs(m_configuracao.Arquivo));
        // A local file of an older release still holds the certificate's password in clear. A database that
        // several tills share keeps it in the row: each till would move it beside its own certificate, and the
        // first to move it would leave the others without it.
        if (m_configuracao.Banco == QLatin1String("SQLite")) {
            try {
                for (const QString& linha : CertificatePassword::MoveOutOfDatabase(*m_conexao))
                    qInfo().noquote() << linha;
            } catch (const EQuorError& erro) {
                // The row keeps it until a start that can write the file; the till still sells.
                qWarning().noquote() << erro.Message();
            }
        }
        return QString();
    } catch (const EQuorError& erro) {
        return QStringLiteral("Não foi possível abrir o banco de dados local: %1").arg(erro.Message());
    }
}

bool TAplicacao::Login() {
    if (!m_configuracao.ExigirLogin)
        return true;
    // A database that cannot be opened shows in the dialog's failed attempts.
    if (m_configuracao.Camadas == 2)
        PrepararBancoLocal();
    TFLogin login(nullptr);
    return login.exec() == QDialog::Accepted;
}
