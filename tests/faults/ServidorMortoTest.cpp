// quor-server killed in the middle of a sale, once half-way through storing
// an item and once while it hangs: the till's call fails with a clear message
// instead of waiting for ever, nothing half-written is left, and after the
// restart the operator finishes the same sale.

#include <QSettings>
#include <QSqlQuery>
#include <csignal>
#include <thread>

#include "AppFixture.h"
#include "PostgresDescartavel.h"
#include "ServerProcess.h"

namespace AppTeste {
namespace {

const TPostgresDescartavel& g_registro = TPostgresDescartavel::Instancia();

class TServidorMorto : public TAppTeste {
protected:
    void SetUp() override {
        servidor = std::make_unique<TServerProcess>(Pg().OpcoesServidor());
        Iniciar(3, false, servidor->Port());
        // The till's time-out comes from its settings.
        QSettings(pasta.filePath(QStringLiteral("QuorPDV.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("Servidor/TempoLimite"), 20);
        Reiniciar();
        ASSERT_EQ(Sessao().HTTP().TimeoutMs(), 20000);
    }
    void TearDown() override {
        TAppTeste::TearDown();
        servidor.reset();
    }

    static TPostgresDescartavel& Pg() { return TPostgresDescartavel::Instancia(); }

    // Started again on the same port, as the till knows it.
    void Reerguer() {
        const int porta = servidor->Port();
        servidor->Kill();
        servidor = std::make_unique<TServerProcess>(Pg().OpcoesServidor() +
                                                    QStringList{QStringLiteral("--port"), QString::number(porta)});
        ASSERT_EQ(servidor->Port(), porta);
    }

    QString UltimoErro() const { return caixa.Empty() ? QString() : caixa.shown.back().text; }

    std::unique_ptr<TServerProcess> servidor;
};

TEST_F(TServidorMorto, TheCallFailsClearlyNothingIsHalfWrittenAndTheSameSaleEndsAfterTheRestart) {
    const int cabecalhosAntes = Pg().Valor(QStringLiteral("SELECT COUNT(*) FROM NFE_CABECALHO")).toInt();
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    IncluirItem(0);
    IncluirItem(2);
    ASSERT_TRUE(caixa.Empty()) << qPrintable(UltimoErro());
    const TNfeCabecalhoVO* venda = Sessao().VendaAtual();
    ASSERT_NE(venda, nullptr);
    const int id = venda->Id;
    const QString numero = venda->Numero;
    const QString daVenda = QStringLiteral(" FROM NFE_DETALHE WHERE ID_NFE_CABECALHO = %1").arg(id);

    // While the test holds the ICMS table, the server's "InsereItem" stops
    // between the item row and its ICMS row, inside its transaction: it is
    // killed right there.
    QSqlDatabase& banco = Pg().Banco();
    ASSERT_TRUE(banco.transaction());
    ASSERT_TRUE(QSqlQuery(banco).exec(QStringLiteral("LOCK TABLE NFE_DETALHE_IMPOSTO_ICMS IN EXCLUSIVE MODE")));
    const qint64 processo = servidor->ProcessId();
    std::thread matador([processo] {
        {
            QSqlDatabase vigia = QSqlDatabase::cloneDatabase(QStringLiteral("faults-pg"), QStringLiteral("vigia"));
            vigia.open();
            for (int vez = 0; vez < 1200; ++vez) {
                QSqlQuery esperando(vigia);
                if (esperando.exec(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")) &&
                    esperando.next() && esperando.value(0).toInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            vigia.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("vigia"));
        ::kill(static_cast<pid_t>(processo), SIGKILL);
    });
    IncluirItem(4);
    matador.join();
    banco.rollback();
    // The item's PUT is not sent again on a new connection: the till says
    // that the server closed without answering and may not have stored it.
    EXPECT_TRUE(UltimoErro().contains(
        QStringLiteral("servidor 127.0.0.1:%1 fechou a conexão sem responder").arg(servidor->Port())))
        << qPrintable(UltimoErro());
    EXPECT_EQ(Sessao().VendaAtual()->ListaNfeDetalheVO->Count(), 2);
    EXPECT_EQ(FMenu->ContadorItens(), 2);
    EXPECT_EQ(Pg().Valor(QStringLiteral("SELECT COUNT(*)") + daVenda).toInt(), 2);
    EXPECT_EQ(Pg().Valor(QStringLiteral("SELECT COUNT(*) FROM NFE_DETALHE D WHERE NOT EXISTS (SELECT 1 FROM "
                                        "NFE_DETALHE_IMPOSTO_ICMS I WHERE I.ID_NFE_DETALHE = D.ID)"))
                  .toInt(),
              0);

    // A server that hangs: the call gives up at the till's time-out.
    Reerguer();
    caixa.Clear();
    ::kill(static_cast<pid_t>(servidor->ProcessId()), SIGSTOP);
    Sessao().HTTP().SetTimeoutMs(2000);
    // The product list, asked for as the picker opens, does not come: it is closed empty.
    IncluirItem(-1);
    Sessao().HTTP().SetTimeoutMs(20000);
    EXPECT_TRUE(UltimoErro().contains(QStringLiteral("não respondeu em 2 segundos"))) << qPrintable(UltimoErro());
    EXPECT_EQ(Pg().Valor(QStringLiteral("SELECT COUNT(*)") + daVenda).toInt(), 2);

    // Back up: the same sale takes its third item and closes.
    Reerguer();
    caixa.Clear();
    IncluirItem(4);
    ASSERT_TRUE(caixa.Empty()) << qPrintable(UltimoErro());
    venda = Sessao().VendaAtual();
    ASSERT_NE(venda, nullptr);
    EXPECT_EQ(venda->Id, id);
    EXPECT_EQ(venda->Numero, numero);
    EXPECT_EQ(FMenu->ItemAtual()->NumeroItem, 3);
    Emitir(0);
    EXPECT_TRUE(danfeMostrado) << qPrintable(danfeMensagem);
    EXPECT_TRUE(caixa.Empty()) << qPrintable(UltimoErro());

    // Closed, and its invoice authorized before the DANFE was shown.
    EXPECT_EQ(Pg().Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(), 5);
    EXPECT_EQ(
        Pg().Valor(QStringLiteral("SELECT STRING_AGG(CAST(NUMERO_ITEM AS TEXT), ',' ORDER BY NUMERO_ITEM)") + daVenda)
            .toString(),
        QStringLiteral("1,2,3"));
    EXPECT_NEAR(Pg().Valor(QStringLiteral("SELECT VALOR_TOTAL FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(),
                Pg().Valor(QStringLiteral("SELECT SUM(VALOR_TOTAL)") + daVenda).toDouble(), 1e-9);
    EXPECT_EQ(Pg().Valor(QStringLiteral("SELECT COUNT(*) FROM NFE_CABECALHO")).toInt(), cabecalhosAntes + 1);
}

}  // namespace
}  // namespace AppTeste
