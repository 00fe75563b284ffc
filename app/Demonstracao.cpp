#include "app/Demonstracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"
#include "app/Roteiro.h"
#include "app/UCampos.h"
#include "app/UCliente.h"
#include "app/UDanfe.h"
#include "app/UMenu.h"
#include "app/UPagamento.h"
#include "app/UProduto.h"
#include "fiscal/DadosDemonstracao.h"
#include "session/SessaoUsuario.h"

namespace {

class TErrorBoxSaida final : public TErrorBox {
public:
    void ShowError(const QString& caption, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        ++Erros;
    }
    int Erros = 0;
};

// A key pressed in the entry field, which always holds the focus.
void Tecla(int pTecla) {
    QKeyEvent pressionada(QEvent::KeyPress, pTecla, Qt::NoModifier);
    QCoreApplication::sendEvent(FMenu->EditEntrada(), &pressionada);
}

class TDemo {
public:
    explicit TDemo(const QString& pasta) : m_pasta(pasta) {}

    void Foto(QWidget* janela, const QString& nome) {
        const QString caminho = m_pasta.filePath(nome);
        if (janela->grab().save(caminho))
            m_fotos << caminho;
        else
            std::fprintf(stderr, "demo: could not write %s\n", qPrintable(caminho));
    }

    const QStringList& Fotos() const { return m_fotos; }

private:
    QDir m_pasta;
    QStringList m_fotos;
};

// What a scanner does: the code and Enter in the entry field.
int g_recusas = 0;
void Ler(const QString& pTexto) {
    FMenu->EditEntrada()->setText(pTexto);
    Tecla(Qt::Key_Return);
    // A refusal is said beside the field: the demo counts it as a failure.
    if (!FMenu->EditEntrada()->text().isEmpty()) {
        std::fprintf(stderr, "demo: %s: %s\n", qPrintable(pTexto), qPrintable(FMenu->LblMensagem()->text()));
        ++g_recusas;
    }
}

// The next question of the sale screen's small dialog answered.
void Responder(const QString& pTexto) {
    Roteiro::QuandoVisivel(FMenu->Campos(), [pTexto] {
        FMenu->Campos()->EditCampo()->setText(pTexto);
        FMenu->Campos()->accept();
    });
}

QString Gtin(int pProduto) {
    return DadosDemonstracao::Products().at(static_cast<std::size_t>(pProduto - 1)).Gtin;
}

}  // namespace

int Demonstracao::Executar(const TConfiguracaoPDV& pConfiguracao, const QString& pPasta) {
    QDir().mkpath(pPasta);
    TErrorBoxSaida caixa;
    ErrorBox::Install(&caixa);
    int avisos = 0;
    Aviso::Instalar([&avisos](const QString& titulo, const QString& texto) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(titulo), qPrintable(texto));
        ++avisos;
    });
    // The void and the sale given up are confirmed.
    Pergunta::Instalar([](const QString&, const QString&) { return true; });
    TDemo demo(pPasta);
    int resultado = 0;
    {
        // The demo sale is no sale of this till: it is not kept in the till's settings, nor is
        // a sale kept there offered.
        TConfiguracaoPDV configuracao = pConfiguracao;
        configuracao.GuardarVendaEmAndamento = false;
        TAplicacao aplicacao(configuracao);
        FMenu->show();
        if (!FMenu->Pronto()) {
            std::fprintf(stderr, "demo: the sale screen cannot sell: %s\n", qPrintable(FMenu->Motivo()));
            demo.Foto(FMenu, QStringLiteral("venda-indisponivel.png"));
            resultado = 1;
        } else {
            demo.Foto(FMenu, QStringLiteral("1-venda-vazia.png"));
            // The demo catalogue's first product from the picker, wherever its name puts it in the list.
            for (int i = 0; i < 1; ++i) {
                Roteiro::QuandoVisivel(FProduto, [&demo, i] {
                    if (i == 0)
                        demo.Foto(FProduto, QStringLiteral("2-produto.png"));
                    FProduto->ListViewProdutoItemClick(FProduto->LinhaDoProduto(1 + i * 2));
                });
                FMenu->BotaoIncluirItem()->click();
            }
            // The rest from the entry field, as a scanner and the keys sell.
            Ler(QStringLiteral("3*") + Gtin(5));
            Ler(Gtin(3));
            demo.Foto(FMenu, QStringLiteral("3-venda.png"));
            Ler(Gtin(17));
            demo.Foto(FMenu, QStringLiteral("4-peso.png"));
            Ler(QStringLiteral("0,750"));
            // The second item voided: chosen with the arrows, Del, confirmed.
            for (int i = 0; i < 2; ++i)
                Tecla(Qt::Key_Up);
            Tecla(Qt::Key_Delete);
            demo.Foto(FMenu, QStringLiteral("5-item-cancelado.png"));
            // 5% off the bananas, the last item.
            Tecla(Qt::Key_Down);
            Tecla(Qt::Key_Down);
            Responder(QStringLiteral("5%"));
            Tecla(Qt::Key_F4);
            demo.Foto(FMenu, QStringLiteral("6-desconto.png"));
            const TNfeCabecalhoVO* venda = TSessaoUsuario::Instance().VendaAtual();
            const QString numero = venda ? venda->Numero : QString();
            const QString total = venda ? FormataMoeda(venda->ValorTotal) : QString();
            const QString chave = venda ? venda->ChaveAcesso + venda->DigitoChaveAcesso : QString();
            QString danfe;
            QString mensagemDanfe;
            Roteiro::QuandoVisivel(FPagamento, [&demo, &danfe, &mensagemDanfe] {
                // R$ 20,00 on a credit card, the CPF, then cash with change.
                FPagamento->EditValor()->setText(QStringLiteral("20"));
                FPagamento->EditBandeira()->setText(QStringLiteral("02"));
                FPagamento->EditAutorizacao()->setText(QStringLiteral("A1B2C3"));
                FPagamento->ListView1ItemClick(1);
                FPagamento->EditCpf()->setText(QStringLiteral("123.456.789-09"));
                FPagamento->EditValor()->setText(QStringLiteral("100"));
                demo.Foto(FPagamento, QStringLiteral("7-pagamento.png"));
                Roteiro::QuandoVisivel(FDanfe, [&demo, &danfe, &mensagemDanfe] {
                    // The viewer draws its page in the background after it shows: give it time.
                    QTimer::singleShot(700, FDanfe, [&demo, &danfe, &mensagemDanfe] {
                        demo.Foto(FMenu, QStringLiteral("8-venda-concluida.png"));
                        demo.Foto(FDanfe, QStringLiteral("9-danfe.png"));
                        danfe = FDanfe->Caminho();
                        mensagemDanfe = FDanfe->LblMensagem()->text();
                        FDanfe->accept();
                    });
                });
                FPagamento->ListView1ItemClick(0);
            });
            Tecla(Qt::Key_F10);
            FCliente->show();
            demo.Foto(FCliente, QStringLiteral("10-cliente.png"));
            FCliente->hide();
            // A till's landscape display, with a sale in progress.
            FMenu->resize(1024, 600);
            Ler(QStringLiteral("2*") + Gtin(1));
            Ler(Gtin(11));
            demo.Foto(FMenu, QStringLiteral("11-paisagem.png"));
            Tecla(Qt::Key_F8);

            std::printf("Sale number: %s\nSale total:  %s\nAccess key:  %s\n", qPrintable(numero), qPrintable(total),
                        qPrintable(chave));
            if (danfe.isEmpty())
                std::printf("DANFE:       not shown (%s)\n", qPrintable(mensagemDanfe));
            else
                std::printf("DANFE:       %s\n", qPrintable(danfe));
            for (const QString& foto : demo.Fotos())
                std::printf("Screenshot:  %s\n", qPrintable(foto));
            // ./run keeps these lines in a file and prints them last: they must reach it whatever ends the process.
            std::fflush(stdout);
            if (numero.isEmpty() || caixa.Erros > 0 || avisos > 0 || g_recusas > 0)
                resultado = 1;
        }
    }
    Pergunta::Instalar(nullptr);
    Aviso::Instalar(nullptr);
    ErrorBox::Install(nullptr);
    return resultado;
}
