#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "controller/NfeNumeroController.h"
#include "persistence/DataModuleConexao.h"
#include "support/DbFixture.h"
#include "util/QuorError.h"

// Several tills take invoice numbers at the same moment, each on its own
// connection: no number is given twice and none is skipped.
namespace {

const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);

struct TCaso {
    int Tills;
    int NumerosPorTill;
    // Empty: the tills also race to create the numbering row. Otherwise the
    // table starts with the row at number 0, as a fresh installation has it.
    bool TabelaVazia;
};

void PrintTo(const TCaso& caso, std::ostream* saida) {
    *saida << caso.Tills << " tills x " << caso.NumerosPorTill << (caso.TabelaVazia ? ", empty table" : ", one row");
}

class NumeracaoConcorrente : public ::testing::TestWithParam<TCaso> {};

TEST_P(NumeracaoConcorrente, NumbersAreDistinctAndConsecutive) {
    const TCaso caso = GetParam();
    DbFixture::TBanco& banco = DbFixture::Banco(kBanco);
    banco.Limpar({QStringLiteral("NFE_NUMERO")});
    // DELETE leaves rows marked for removal that InnoDB still locks; only a
    // truncated table is as empty as a new installation's.
    if (caso.TabelaVazia && kBanco != QLatin1String("Firebird"))
        DbFixture::Sql(banco.Conexao(), QStringLiteral("TRUNCATE TABLE NFE_NUMERO"));
    if (!caso.TabelaVazia)
        DbFixture::Sql(banco.Conexao(),
                       QStringLiteral("INSERT INTO NFE_NUMERO (ID_EMPRESA, SERIE, NUMERO) VALUES (1, '001', 0)"));

    std::mutex guarda;
    std::vector<int> numeros;
    std::vector<QString> erros;
    std::latch largada(caso.Tills);

    auto till = [&] {
        std::vector<int> meus;
        try {
            TFDataModuleConexao conexao(TFDataModuleConexao::TCriacao::SemConexao, banco.Pasta());
            conexao.Conectar(kBanco);
            TFDataModuleConexao::SetAtual(&conexao);
            largada.arrive_and_wait();
            for (int i = 0; i < caso.NumerosPorTill; ++i) {
                std::unique_ptr<TNfeNumeroVO> numeracao = TNfeNumeroController::ConsultaObjeto(QStringLiteral("1=1"));
                if (!numeracao)
                    throw EQuorError(QStringLiteral("Nenhuma numeração devolvida"));
                meus.push_back(numeracao->Numero);
            }
        } catch (const EQuorError& erro) {
            std::lock_guard lock(guarda);
            erros.push_back(erro.Message());
        }
        std::lock_guard lock(guarda);
        numeros.insert(numeros.end(), meus.begin(), meus.end());
    };

    // With an empty table, another session holds it while the tills start, so
    // that they all reach it before the first row exists.
    QSqlDatabase porteiro = banco.Conexao().getConexao();
    if (caso.TabelaVazia) {
        ASSERT_TRUE(porteiro.transaction());
        DbFixture::Sql(banco.Conexao(), kBanco == QLatin1String("MySQL")
                                            ? QStringLiteral("SELECT ID FROM NFE_NUMERO FOR UPDATE")
                                            : QStringLiteral("LOCK TABLE NFE_NUMERO IN EXCLUSIVE MODE"));
    }
    std::vector<std::thread> tills;
    for (int i = 0; i < caso.Tills; ++i)
        tills.emplace_back(till);
    if (caso.TabelaVazia) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(porteiro.commit());
    }
    for (std::thread& t : tills)
        t.join();

    for (const QString& erro : erros)
        ADD_FAILURE() << erro.toStdString();
    const int total = caso.Tills * caso.NumerosPorTill;
    std::sort(numeros.begin(), numeros.end());
    std::vector<int> esperados(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i)
        esperados[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(numeros, esperados);

    QSqlQuery query(banco.Conexao().getConexao());
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*), MAX(NUMERO) FROM NFE_NUMERO")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
    EXPECT_EQ(query.value(1).toInt(), total);
}

const TCaso kCasos[] = {
#ifndef QUOR_TEST_SEM_TABELA_VAZIA
    {16, 10, true},
#endif
    {8, 25, false},
    {2, 40, false},
};

INSTANTIATE_TEST_SUITE_P(Tills, NumeracaoConcorrente, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<TCaso>& info) {
                             return std::to_string(info.param.Tills) + "x" + std::to_string(info.param.NumerosPorTill) +
                                    (info.param.TabelaVazia ? "Empty" : "OneRow");
                         });

}  // namespace
