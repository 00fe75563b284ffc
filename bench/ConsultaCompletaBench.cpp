// The complete read of a 100-item sale on SQLite (TQuorORM::ConsultarUmObjeto
// with its lists), against one hand-written join that brings the same rows and
// reads every value. Counters: the statements of one read ("comandos") and the
// time of one read over the time of the join, measured in the same run
// ("razao_juncao"). The object-by-object loader is measured the same way, to
// show what the batched one saves. The target: at most 20 statements.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <ctime>

#include "model/RegisterClasses.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/GenericVO.h"
#include "persistence/QuorORM.h"
#include "persistence/Schema.h"
#include "support/VendaDeTeste.h"
#include "util/QuorError.h"

namespace {

// The ratio compares the CPU time of this thread (SQLite runs inside it), so
// that other work on a shared machine does not tilt it.
double SegundosDeCpu() {
    timespec agora{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &agora);
    return static_cast<double>(agora.tv_sec) + static_cast<double>(agora.tv_nsec) / 1e9;
}

// A SQLite database with one stored sale, made once for the whole program.
class TBancoDaVenda {
public:
    TBancoDaVenda() {
        QFile parametros(QDir(FPasta.path()).filePath(TFDataModuleConexao::ArquivoParametros("SQLite")));
        if (!parametros.open(QIODevice::WriteOnly | QIODevice::Text) || parametros.write("Database=bench.sqlite\n") < 0)
            throw EQuorError(QStringLiteral("Não foi possível escrever %1").arg(parametros.fileName()));
        parametros.close();
        FConexao = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao, FPasta.path());
        FConexao->Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(FConexao.get());
        TSchema::CriarEsquema(*FConexao);
        FVenda = VendaDeTeste::Gravar({.Itens = 100});
        FFiltro = QStringLiteral("ID = %1").arg(FVenda);
    }

    TFDataModuleConexao& Conexao() { return *FConexao; }
    int Venda() const { return FVenda; }
    const QString& Filtro() const { return FFiltro; }

private:
    QTemporaryDir FPasta;
    std::unique_ptr<TFDataModuleConexao> FConexao;
    int FVenda = 0;
    QString FFiltro;
};

// Released in main, before the application object that its connection needs.
std::unique_ptr<TBancoDaVenda> g_banco;

TBancoDaVenda& Banco() {
    if (!g_banco)
        g_banco = std::make_unique<TBancoDaVenda>();
    return *g_banco;
}

// The same rows in one statement: the sale, its emitter, customer, payment and
// payment type, and each item with its product, unit, ICMS and PIS.
const char* const kJuncao = "SELECT h.*, e.*, c.*, f.*, t.*, d.*, p.*, u.*, i.*, s.* FROM NFE_CABECALHO h "
                            "LEFT JOIN NFE_EMITENTE e ON e.ID_NFE_CABECALHO = h.ID "
                            "LEFT JOIN NFE_DESTINATARIO c ON c.ID_NFE_CABECALHO = h.ID "
                            "LEFT JOIN NFE_FORMA_PAGAMENTO f ON f.ID_NFE_CABECALHO = h.ID "
                            "LEFT JOIN NFCE_TIPO_PAGAMENTO t ON t.ID = f.ID_NFCE_TIPO_PAGAMENTO "
                            "LEFT JOIN NFE_DETALHE d ON d.ID_NFE_CABECALHO = h.ID "
                            "LEFT JOIN PRODUTO p ON p.ID = d.ID_PRODUTO "
                            "LEFT JOIN UNIDADE_PRODUTO u ON u.ID = p.ID_UNIDADE_PRODUTO "
                            "LEFT JOIN NFE_DETALHE_IMPOSTO_ICMS i ON i.ID_NFE_DETALHE = d.ID "
                            "LEFT JOIN NFE_DETALHE_IMPOSTO_PIS s ON s.ID_NFE_DETALHE = d.ID "
                            "WHERE h.ID = ? ORDER BY d.ID";

// Runs the prepared join and reads every value of every row; the count of values read.
qint64 LerJuncao(QSqlQuery& juncao, int venda) {
    juncao.bindValue(0, venda);
    if (!juncao.exec())
        throw EQuorError(QStringLiteral("A junção falhou"));
    const int colunas = juncao.record().count();
    qint64 valores = 0;
    while (juncao.next()) {
        for (int i = 0; i < colunas; ++i) {
            benchmark::DoNotOptimize(juncao.value(i));
            ++valores;
        }
    }
    juncao.finish();
    return valores;
}

// The mean CPU time of one join, over as many runs as the benchmark made of its read.
double SegundosDaJuncao(benchmark::IterationCount vezes) {
    QSqlQuery juncao(Banco().Conexao().getConexao());
    juncao.setForwardOnly(true);
    juncao.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!juncao.prepare(QString::fromLatin1(kJuncao)))
        throw EQuorError(QStringLiteral("A junção não se prepara"));
    LerJuncao(juncao, Banco().Venda());
    const double inicio = SegundosDeCpu();
    for (benchmark::IterationCount i = 0; i < vezes; ++i)
        LerJuncao(juncao, Banco().Venda());
    return (SegundosDeCpu() - inicio) / static_cast<double>(vezes);
}

// Times `ler` per iteration and reports its statements and its ratio to the join.
template <class F>
void Medir(benchmark::State& state, F ler) {
    TFDataModuleConexao& conexao = Banco().Conexao();
    ler();  // plans and prepared statements made before the clock runs
    const quint64 comandosAntes = conexao.ComandosExecutados();
    const double inicio = SegundosDeCpu();
    for (auto _ : state)
        ler();
    const double segundos = SegundosDeCpu() - inicio;
    const auto vezes = static_cast<double>(state.iterations());
    state.counters["comandos"] = static_cast<double>(conexao.ComandosExecutados() - comandosAntes) / vezes;
    state.counters["razao_juncao"] = segundos / vezes / SegundosDaJuncao(state.iterations());
}

void BM_ConsultaCompleta(benchmark::State& state) {
    Medir(state, [] {
        auto venda = TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Banco().Filtro(), true);
        if (!venda || venda->ListaNfeDetalheVO->Count() != 100)
            throw EQuorError(QStringLiteral("A venda não veio inteira"));
        benchmark::DoNotOptimize(venda.get());
    });
}
BENCHMARK(BM_ConsultaCompleta)->Unit(benchmark::kMicrosecond);

// The same read with the associations loaded object by object.
void BM_ConsultaCompletaPorObjeto(benchmark::State& state) {
    const TVOClass& classe = TNfeCabecalhoVO::StaticClassInfo();
    Medir(state, [&classe] {
        std::unique_ptr<TVO> venda;
        {
            std::unique_ptr<TDBXReader> reader = TQuorORM::Consultar(classe, Banco().Filtro(), QStringLiteral("0"));
            reader->Next();
            venda = GenericVO::FromDBXReader(classe, *reader);
        }
        TQuorORM::SetConsultaCompleta(true);
        TQuorORM::PopularObjetosRelacionados(*venda);
        benchmark::DoNotOptimize(venda.get());
    });
}
BENCHMARK(BM_ConsultaCompletaPorObjeto)->Unit(benchmark::kMicrosecond);

void BM_JuncaoEscritaAMao(benchmark::State& state) {
    QSqlQuery juncao(Banco().Conexao().getConexao());
    juncao.setForwardOnly(true);
    juncao.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!juncao.prepare(QString::fromLatin1(kJuncao)))
        throw EQuorError(QStringLiteral("A junção não se prepara"));
    for (auto _ : state)
        benchmark::DoNotOptimize(LerJuncao(juncao, Banco().Venda()));
}
BENCHMARK(BM_JuncaoEscritaAMao)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RegisterClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_banco.reset();
    return 0;
}
