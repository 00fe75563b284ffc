// Renders the DANFE of a demo sale to a PDF, for review: danfe_amostra [--contingencia] ARQUIVO.pdf
// With --contingencia the sale is one issued offline (tpEmis 9), still pending authorization.
// No database and no settings file: the sale is made of the demo store's company and
// catalogue (DadosDemonstracao), the test CSC is made up here.

#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <utility>
#include <vector>

#include "fiscal/AccessKey.h"
#include "fiscal/DadosDemonstracao.h"
#include "fiscal/DanfeNfce.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/Money.h"
#include "util/QuorError.h"

namespace {

// The demo store's company and four products of its catalogue (one sold by
// weight), with the same ICMS and discount arithmetic as a sale.
TDadosDanfe VendaDemonstracao(bool pOffline) {
    const DadosDemonstracao::TDemoCompany& empresa = DadosDemonstracao::Company();
    const std::vector<DadosDemonstracao::TDemoProduct> produtos = DadosDemonstracao::Products();
    TDadosDanfe dados;
    dados.RazaoSocial = empresa.RazaoSocial;
    dados.Cnpj = empresa.Cnpj;
    dados.InscricaoEstadual = empresa.InscricaoEstadual;
    dados.Endereco = QStringLiteral("%1, %2, %3, %4 - %5, CEP %6-%7")
                         .arg(empresa.Logradouro, empresa.Numero, empresa.Bairro, empresa.Cidade, empresa.Uf,
                              empresa.Cep.left(5), empresa.Cep.mid(5));
    // The issuer's wall clock (São Paulo), as a closed sale keeps it.
    const QDateTime agora = IssuerClock::Now(35);
    dados.DataHoraEmissao = QDateTime(agora.date(), agora.time());
    TAccessKeyFields chave;
    chave.Uf = empresa.CodigoIbgeUf;
    chave.Emission = dados.DataHoraEmissao.date();
    chave.Cnpj = empresa.Cnpj;
    chave.Series = 1;
    chave.Number = 1;
    chave.NumericCode = AccessKey::RandomNumericCode(chave.Number);
    chave.EmissionType = pOffline ? 9 : 1;
    const QString chave43 = AccessKey::Build43(chave);
    dados.Chave = chave43 + QString::number(AccessKey::CheckDigit(chave43));
    dados.Numero = QStringLiteral("000000001");
    dados.Serie = QStringLiteral("001");
    dados.Ambiente = 2;
    dados.CodigoIbgeUf = empresa.CodigoIbgeUf;
    // Rice, filled biscuits, bananas by weight and cola.
    const std::pair<std::size_t, long double> escolhidos[] = {{0, 1}, {9, 3}, {16, 1.255L}, {10, 2}};
    for (const auto& [linha, quantidade] : escolhidos) {
        const DadosDemonstracao::TDemoProduct& produto = produtos.at(linha);
        TItemDanfe item;
        item.Codigo = produto.Gtin;
        item.Descricao = produto.Nome;
        item.Unidade = produto.Unidade;
        item.Quantidade = quantidade;
        item.ValorUnitario = produto.Preco;
        item.ValorTotal = Money::Times(quantidade, produto.Preco);
        item.ValorIcms = Money::Percent(item.ValorTotal, produto.AliquotaIcms);
        dados.Itens.push_back(item);
    }
    dados.DescontoVenda = 2.5L;
    dados.Pagamentos = {{QStringLiteral("Cartão de Débito"), 40}, {QStringLiteral("Dinheiro"), 50}};
    dados.DestinatarioCpfCnpj = QStringLiteral("12345678909");
    dados.DestinatarioNome = QStringLiteral("MARIA DA SILVA");
    if (pOffline) {
        dados.Contingencia = true;
        // The offline QR of version 3, its signature made up: only its form matters on paper.
        long double total = -dados.DescontoVenda;
        for (const TItemDanfe& item : dados.Itens)
            total += item.ValorTotal;
        dados.QrCodeContingencia = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=%1|3|2|%2|"
                                                  "%3|2|12345678909|q83vEjRWeJA+/w==")
                                       .arg(dados.Chave)
                                       .arg(dados.DataHoraEmissao.date().day(), 2, 10, QLatin1Char('0'))
                                       .arg(Money::ToCents(total) / 100.0, 0, 'f', 2);
    }
    return dados;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool offline = argc == 3 && qstrcmp(argv[1], "--contingencia") == 0;
    if (argc != 2 && !offline) {
        std::fprintf(stderr, "uso: danfe_amostra [--contingencia] ARQUIVO.pdf\n");
        return 2;
    }
    try {
        TConfiguracaoDanfe configuracao;
        // A made-up CSC, as a homologation till would have: it only feeds a version-2 hash.
        configuracao.IdCsc = QStringLiteral("000001");
        configuracao.Csc = QStringLiteral("CSC-DE-TESTE-0123456789ABCDEF");
        const QByteArray pdf = TDanfeNfce::GerarPdf(VendaDemonstracao(offline), configuracao);
        QFile arquivo(QString::fromLocal8Bit(argv[argc - 1]));
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pdf) != pdf.size()) {
            std::fprintf(stderr, "danfe_amostra: não foi possível gravar %s\n", argv[argc - 1]);
            return 1;
        }
    } catch (const EQuorError& erro) {
        std::fprintf(stderr, "danfe_amostra: %s\n", erro.Message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
