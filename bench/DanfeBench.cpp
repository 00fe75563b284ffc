// Rendering the DANFE NFC-e of an N-item sale into a PDF, layout and QR code
// included. The target: a few milliseconds for 20 items, and a cost that grows
// with the receipt's length, not faster (the O(N) fit below).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "fiscal/DanfeNfce.h"

namespace {

TDadosDanfe Venda(int itens) {
    TDadosDanfe dados;
    dados.RazaoSocial = QStringLiteral("MERCADO EXEMPLO LTDA");
    dados.Cnpj = QStringLiteral("14200166000187");
    dados.InscricaoEstadual = QStringLiteral("111222333444");
    dados.Endereco = QStringLiteral("Rua das Flores, 100, Centro, São Paulo - SP, CEP 01001-000");
    dados.Chave = QStringLiteral("35261214200166000187650010000000011000000012");
    dados.Numero = QStringLiteral("000000001");
    dados.Serie = QStringLiteral("001");
    dados.DataHoraEmissao = QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9), Qt::UTC);
    dados.CodigoIbgeUf = 35;
    for (int i = 1; i <= itens; ++i) {
        TItemDanfe item;
        item.Codigo = QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'));
        item.Descricao = QStringLiteral("PRODUTO DE EXEMPLO NUMERO %1 EMBALAGEM FAMILIA").arg(i);
        item.Unidade = QStringLiteral("UN");
        item.Quantidade = 1;
        item.ValorUnitario = 10;
        item.ValorTotal = 10;
        item.ValorIcms = 1.8L;
        dados.Itens.push_back(item);
    }
    dados.Pagamentos.push_back({QStringLiteral("Dinheiro"), dados.TotalProdutos()});
    return dados;
}

void BM_DanfeNfce(benchmark::State& state) {
    const TDadosDanfe dados = Venda(static_cast<int>(state.range(0)));
    TConfiguracaoDanfe configuracao;
    configuracao.IdCsc = QStringLiteral("000001");
    configuracao.Csc = QStringLiteral("CSC-DE-TESTE-0123456789ABCDEF");
    configuracao.VersaoQrCode = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(TDanfeNfce::GerarPdf(dados, configuracao));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DanfeNfce)->Arg(20)->Arg(60)->Arg(200)->Arg(600)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The layout alone (measuring on a PDF writer), to tell it from the painting and the PDF's fonts.
void BM_DanfeNfceDiagramar(benchmark::State& state) {
    const TDadosDanfe dados = Venda(static_cast<int>(state.range(0)));
    TConfiguracaoDanfe configuracao;
    configuracao.VersaoQrCode = 3;
    for (auto _ : state)
        benchmark::DoNotOptimize(TDanfeNfce::Diagramar(dados, configuracao));
}
BENCHMARK(BM_DanfeNfceDiagramar)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
