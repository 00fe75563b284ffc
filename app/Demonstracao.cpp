#include "app/Demonstracao.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"
#include "app/Roteiro.h"
#include "app/UCliente.h"
#include "app/UDanfe.h"
#include "app/UMenu.h"
#include "app/UPagamento.h"
#include "app/UProduto.h"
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
            // The demo catalogue's first, third and fifth products, wherever their names put them in the list.
            for (int i = 0; i < 3; ++i) {
                Roteiro::QuandoVisivel(FProduto, [&demo, i] {
                    if (i == 0)
                        demo.Foto(FProduto, QStringLiteral("2-produto.png"));
                    FProduto->ListViewProdutoItemClick(FProduto->LinhaDoProduto(1 + i * 2));
                });
                FMenu->BotaoIncluirItem()->click();
            }
            demo.Foto(FMenu, QStringLiteral("3-venda.png"));
            const TNfeCabecalhoVO* venda = TSessaoUsuario::Instance().VendaAtual();
            const QString numero = venda ? venda->Numero : QString();
            const QString total = venda ? FormataMoeda(venda->ValorTotal) : QString();
            const QString chave = venda ? venda->ChaveAcesso + venda->DigitoChaveAcesso : QString();
            QString danfe;
            QString mensagemDanfe;
            Roteiro::QuandoVisivel(FPagamento, [&demo, &danfe, &mensagemDanfe] {
                demo.Foto(FPagamento, QStringLiteral("4-pagamento.png"));
                Roteiro::QuandoVisivel(FDanfe, [&demo, &danfe, &mensagemDanfe] {
                    // The viewer draws its page in the background after it shows: give it time.
                    QTimer::singleShot(700, FDanfe, [&demo, &danfe, &mensagemDanfe] {
                        demo.Foto(FDanfe, QStringLiteral("5-danfe.png"));
                        danfe = FDanfe->Caminho();
                        mensagemDanfe = FDanfe->LblMensagem()->text();
                        FDanfe->accept();
                    });
                });
                FPagamento->ListView1ItemClick(0);
            });
            FMenu->BotaoEmitirNFCe()->click();
            FCliente->show();
            demo.Foto(FCliente, QStringLiteral("6-cliente.png"));
            FCliente->hide();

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
            if (numero.isEmpty() || caixa.Erros > 0 || avisos > 0)
                resultado = 1;
        }
    }
    Aviso::Instalar(nullptr);
    ErrorBox::Install(nullptr);
    return resultado;
}
