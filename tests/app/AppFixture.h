#pragma once

// The client started as quor-pdv starts it, in two tiers on a fresh SQLite
// file with the demo data, its screens real widgets on the offscreen platform.
// Error boxes and the screens' messages are recorded instead of shown; the
// modal pickers and the viewer are driven with Roteiro::QuandoVisivel and
// QTest clicks; raw SQL checks what reached the database.

#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/Aplicacao.h"
#include "app/ConfiguracaoPDV.h"
#include "app/Mensagens.h"
#include "app/Roteiro.h"
#include "app/UDanfe.h"
#include "app/UMenu.h"
#include "app/UPagamento.h"
#include "app/UProduto.h"
#include "controller/VendaController.h"
#include "persistence/DataModuleConexao.h"
#include "session/SessaoUsuario.h"
#include "support/LocalAuthority.h"
#include "support/RecordingErrorBox.h"

#ifdef QUOR_SERVER_BINARY
#include "ServerProcess.h"
#endif

namespace AppTeste {

struct TAvisos {
    TAvisos() {
        Aviso::Instalar([this](const QString&, const QString& texto) { textos << texto; });
    }
    ~TAvisos() { Aviso::Instalar(nullptr); }
    QStringList textos;
};

class TAppTeste : public ::testing::Test {
protected:
    // Every invoice of the program's tests is authorized by one local authority.
    static void SetUpTestSuite() { autoridade = std::make_unique<TLocalAuthority>(); }
    static void TearDownTestSuite() { autoridade.reset(); }
    void SetUp() override { Iniciar(2, false); }
    void TearDown() override {
        app.reset();
        QFile::remove(TVendaController::CaminhoDanfePadrao());
    }

    void Iniciar(int camadas, bool exigirLogin, int porta = 8080) {
        app.reset();
        ASSERT_TRUE(pasta.isValid());
        const QString ini = pasta.filePath(QStringLiteral("QuorPDV.ini"));
        QFile arquivo(ini);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write(QStringLiteral("[Sessao]\nCamadas=%1\nExigirLogin=%2\n[Servidor]\nHost=127.0.0.1\nPorta=%3\n"
                                     "[Banco]\nTipo=SQLite\nPasta=dados\n")
                          .arg(camadas)
                          .arg(exigirLogin ? 1 : 0)
                          .arg(porta)
                          .toUtf8());
        arquivo.close();
        autoridade->Reset();
        autoridade->PrepareDemo(pasta.filePath(QStringLiteral("dados")), ini);
        app = std::make_unique<TAplicacao>(TConfiguracaoPDV::Ler(ini));
    }

#ifdef QUOR_SERVER_BINARY
    // A quor-server on its own data, whose invoices the authority authorizes; pOpcoes: more of its options.
    std::unique_ptr<TServerProcess> NovoServidor(const QStringList& pOpcoes = {}) {
        const QString dados = pasta.filePath(QStringLiteral("servidor"));
        const QString ini = pasta.filePath(QStringLiteral("QuorServer.ini"));
        autoridade->PrepareDemo(dados, ini);
        return std::make_unique<TServerProcess>(QStringList{QStringLiteral("--config"), ini} + pOpcoes, dados);
    }
#endif

    static inline std::unique_ptr<TLocalAuthority> autoridade;

    // The program started again on the same settings file, as after a crash or a kill:
    // nothing of the ended run survives but its files and the server's data.
    void Reiniciar() {
        app.reset();
        app = std::make_unique<TAplicacao>(TConfiguracaoPDV::Ler(pasta.filePath(QStringLiteral("QuorPDV.ini"))));
    }

    // Shows the sale screen as the program does; with two tiers the demo database is made here.
    void Mostrar() {
        FMenu->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FMenu));
    }

    static TSessaoUsuario& Sessao() {
        return TSessaoUsuario::Instance();
    }

    static void Sql(const QString& sql) {
        QSqlQuery query(FDataModuleConexao->getConexao());
        ASSERT_TRUE(query.exec(sql)) << qPrintable(query.lastError().text()) << "\n" << qPrintable(sql);
    }

    static QVariant Valor(const QString& sql) {
        QSqlQuery query(FDataModuleConexao->getConexao());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    static int Contar(const QString& tabela, const QString& filtro = QStringLiteral("1=1")) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tabela, filtro)).toInt();
    }

    // A statement that the database refuses from now on, until Liberar.
    static void Recusar(const QString& nome, const QString& evento, const QString& tabela) {
        Sql(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'recusado no teste'); END")
                .arg(nome, evento, tabela));
    }
    static void Liberar(const QString& nome) {
        Sql(QStringLiteral("DROP TRIGGER %1").arg(nome));
    }

    static void Clicar(QWidget* botao) {
        QTest::mouseClick(botao, Qt::LeftButton);
    }

    static void ClicarLinha(QListView* lista, int linha) {
        const QModelIndex indice = lista->model()->index(linha, lista->modelColumn());
        lista->scrollTo(indice);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(indice).center());
    }

    // "+ Item", then a tap on the product in row pLinha of the picker (or, with -1, "Selecionar").
    static void IncluirItem(int pLinha) {
        Roteiro::QuandoVisivel(FProduto, [pLinha] {
            if (pLinha < 0)
                Clicar(FProduto->BotaoSelecionar());
            else
                ClicarLinha(FProduto->ListViewProduto(), pLinha);
        });
        Clicar(FMenu->BotaoIncluirItem());
    }

    // "+ Item", then a tap on the row that shows the product of id pIdProduto.
    static void IncluirProduto(int pIdProduto) {
        Roteiro::QuandoVisivel(FProduto, [pIdProduto] {
            const int linha = FProduto->LinhaDoProduto(pIdProduto);
            ASSERT_GE(linha, 0) << "the picker does not show product " << pIdProduto;
            ClicarLinha(FProduto->ListViewProduto(), linha);
        });
        Clicar(FMenu->BotaoIncluirItem());
    }

    // "Emitir", a tap on payment row pLinha, then the viewer closed once shown.
    // What the viewer showed is kept in danfeMostrado / danfeMensagem.
    void Emitir(int pLinha) {
        Roteiro::QuandoVisivel(FPagamento, [this, pLinha] {
            Roteiro::QuandoVisivel(FDanfe, [this] {
                danfeMostrado = FDanfe->MostrandoDocumento();
                danfeMensagem = FDanfe->LblMensagem()->text();
                ++danfeVezes;
                FDanfe->accept();
            });
            ClicarLinha(FPagamento->ListView1(), pLinha);
            // A payment that failed leaves the picker open: leave it.
            if (FPagamento->isVisible())
                FPagamento->reject();
        });
        Clicar(FMenu->BotaoEmitirNFCe());
    }

    // A one-page PDF where the two-tier sale controller hands out the DANFE.
    static void EscreverDanfe() {
        const QString caminho = TVendaController::CaminhoDanfePadrao();
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QPdfWriter pdf(caminho);
        pdf.setPageSize(QPageSize(QSizeF(80, 120), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter pintor(&pdf);
        pintor.drawText(QPointF(100, 400), QStringLiteral("DANFE NFC-e de teste"));
    }

    QTemporaryDir pasta;
    RecordingErrorBox caixa;
    TAvisos avisos;
    std::unique_ptr<TAplicacao> app;
    bool danfeMostrado = false;
    QString danfeMensagem;
    int danfeVezes = 0;
};

}  // namespace AppTeste
