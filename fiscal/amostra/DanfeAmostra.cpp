// Renders the DANFE of a demo sale to a PDF, for review: danfe_amostra ARQUIVO.pdf
// No database and no settings file: the sale and the test CSC are made up here.

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

#include "fiscal/DanfeNfce.h"
#include "util/QuorError.h"

namespace {

TDadosDanfe VendaDemonstracao() {
    TDadosDanfe dados;
    dados.RazaoSocial = QStringLiteral("MERCADO DEMONSTRAÇÃO LTDA");
    dados.Cnpj = QStringLiteral("14200166000187");
    dados.InscricaoEstadual = QStringLiteral("111222333444");
    dados.Endereco = QStringLiteral("Rua das Flores, 100, Sala 2, Centro, São Paulo - SP, CEP 01001-000");
    dados.Chave = QStringLiteral("35261214200166000187650010000000011000000012");
    dados.Numero = QStringLiteral("000000001");
    dados.Serie = QStringLiteral("001");
    dados.DataHoraEmissao = QDateTime::currentDateTime();
    dados.Ambiente = 2;
    dados.CodigoIbgeUf = 35;
    const struct {
        const char* codigo;
        const char* nome;
        const char* unidade;
        long double quantidade, unitario;
    } itens[] = {
        {"7891000100103", "ARROZ BRANCO TIPO 1 5KG", "UN", 1, 27.9L},
        {"7896005800016", "BISCOITO RECHEADO SABOR CHOCOLATE COM MORANGO EMBALAGEM FAMILIA 400 GRAMAS", "UN", 3, 4.35L},
        {"2000100", "BANANA PRATA", "KG", 1.255L, 6.99L},
        {"7894900011517", "REFRIGERANTE COLA 2L", "UN", 2, 9.49L},
    };
    for (const auto& i : itens) {
        TItemDanfe item;
        item.Codigo = QString::fromUtf8(i.codigo);
        item.Descricao = QString::fromUtf8(i.nome);
        item.Unidade = QString::fromUtf8(i.unidade);
        item.Quantidade = i.quantidade;
        item.ValorUnitario = i.unitario;
        item.ValorTotal =
            static_cast<long double>(qRound64(static_cast<double>(i.quantidade * i.unitario * 100))) / 100;
        item.ValorIcms = item.ValorTotal * 18 / 100;
        dados.Itens.push_back(item);
    }
    dados.DescontoVenda = 2.5L;
    dados.Pagamentos = {{QStringLiteral("Cartão de Débito"), 40}, {QStringLiteral("Dinheiro"), 50}};
    dados.DestinatarioCpfCnpj = QStringLiteral("12345678909");
    dados.DestinatarioNome = QStringLiteral("MARIA DA SILVA");
    return dados;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: danfe_amostra ARQUIVO.pdf\n");
        return 2;
    }
    try {
        TConfiguracaoDanfe configuracao;
        // A made-up CSC, as a homologation till would have: it only feeds a version-2 hash.
        configuracao.IdCsc = QStringLiteral("000001");
        configuracao.Csc = QStringLiteral("CSC-DE-TESTE-0123456789ABCDEF");
        const QByteArray pdf = TDanfeNfce::GerarPdf(VendaDemonstracao(), configuracao);
        QFile arquivo(QString::fromLocal8Bit(argv[1]));
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pdf) != pdf.size()) {
            std::fprintf(stderr, "danfe_amostra: não foi possível gravar %s\n", argv[1]);
            return 1;
        }
    } catch (const EQuorError& erro) {
        std::fprintf(stderr, "danfe_amostra: %s\n", erro.Message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
