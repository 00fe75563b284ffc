// Marshalling plus unmarshalling a 100-item sale, against a RapidJSON write
// plus parse of the very same text. The target: at most twice the baseline.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "model/JSonVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/RegisterClasses.h"
#include "support/VOFill.h"

namespace {

// Fills the header and each of the `items` detail rows with FillVO, then overwrites NumeroItem
// after the fill, so the rows carry the distinct numbers 1 to `items`.
std::unique_ptr<TNfeCabecalhoVO> Sale(int items) {
    auto venda = std::make_unique<TNfeCabecalhoVO>();
    FillVO(*venda, 1);
    venda->ListaNfeDetalheVO = std::make_unique<TObjectList<TNfeDetalheVO>>();
    for (int i = 0; i < items; ++i) {
        auto item = std::make_unique<TNfeDetalheVO>();
        FillVO(*item, 1);
        item->NumeroItem = i + 1;
        venda->ListaNfeDetalheVO->Add(std::move(item));
    }
    return venda;
}

// Each iteration marshals the same 100-item sale and parses the text back; DoNotOptimize keeps the
// parsed object from being discarded, and the byte rate is the text size times the iteration
// count.
void BM_QuorMarshalUnmarshal(benchmark::State& state) {
    const auto venda = Sale(100);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = venda->ToJSON();
        std::unique_ptr<TVO> back = TJSonVO::JSONToObject(text);
        benchmark::DoNotOptimize(back.get());
        bytes = text.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_RapidJsonWriteParse(benchmark::State& state) {
    // The baseline parses the same text once, outside the loop, so each iteration times only
    // writing that document plus parsing what was written; the byte rate uses the original text
    // size.
    const std::string text = Sale(100)->ToJSON();
    rapidjson::Document source;
    source.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        source.Accept(writer);
        rapidjson::Document parsed;
        parsed.Parse<rapidjson::kParseFullPrecisionFlag>(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(parsed.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Times marshalling alone; the sale is built once, outside the timed loop.
void BM_QuorMarshal(benchmark::State& state) {
    const auto venda = Sale(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(venda->ToJSON());
}

// Times unmarshalling alone, of the text made once before the loop.
void BM_QuorUnmarshal(benchmark::State& state) {
    const std::string text = Sale(100)->ToJSON();
    for (auto _ : state)
        benchmark::DoNotOptimize(TJSonVO::JSONToObject(text));
}

BENCHMARK(BM_QuorMarshal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuorUnmarshal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuorMarshalUnmarshal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RapidJsonWriteParse)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Registration runs once, before any benchmark calls ToJSON or JSONToObject.
    RegisterClasses();
    // Initialize reads the benchmark's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
