// Parsing and rendering a filter happens once per mapper call; it should cost
// little next to the statement it guards. Measured here for a typical screen
// filter, against the text replacements that the unparsed form used to make.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "model/ProdutoVO.h"
#include "model/RegisterClasses.h"
#include "persistence/Filter.h"

namespace {

const QString kFiltro = QStringLiteral("[NOME] LIKE '*ARROZ*' AND ID > 10 AND (GTIN IS NULL OR GTIN IN ('1', '2'))");

void BM_FilterParseAndRender(benchmark::State& state) {
    const Filter::ColumnSet colunas = Filter::ColumnSet::OfClass(TProdutoVO::StaticClassInfo());
    const Filter::Dialect& dialeto = Filter::DialectOf(QStringLiteral("Postgres"));
    for (auto _ : state) {
        QString sql;
        QVariantList valores;
        Filter::Render(Filter::Parse(kFiltro, colunas), dialeto, sql, valores);
        benchmark::DoNotOptimize(sql.data());
    }
}
BENCHMARK(BM_FilterParseAndRender);

void BM_TextReplacementBaseline(benchmark::State& state) {
    for (auto _ : state) {
        QString filtro = kFiltro;
        filtro.replace(QLatin1String("LIKE"), QLatin1String("ILIKE"));
        filtro.replace(QLatin1String("["), QLatin1String(" CAST("));
        filtro.replace(QLatin1String("]"), QLatin1String(" as VARCHAR)"));
        filtro.replace(QLatin1Char('*'), QLatin1Char('%'));
        benchmark::DoNotOptimize(filtro.data());
    }
}
BENCHMARK(BM_TextReplacementBaseline);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RegisterClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
