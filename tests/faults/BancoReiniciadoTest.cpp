// The database restarted under a running quor-server: the requests that meet
// the broken connection answer "ERRO", and the server serves again on its
// own, without being restarted.

#include <QUrl>

#include "PostgresDescartavel.h"
#include "ServerProcess.h"
#include "controller/HttpClient.h"
#include "controller/RestProtocol.h"

namespace {

const TPostgresDescartavel& g_registro = TPostgresDescartavel::Instancia();

bool Erro(const QByteArray& resposta) {
    return resposta.startsWith(R"({"result":[["ERRO")");
}

TEST(BancoReiniciado, TheServerReconnectsOnTheNextRequestAndEachFailedOneAnswersErro) {
    TPostgresDescartavel& pg = TPostgresDescartavel::Instancia();
    // One worker, so that the next request meets the same broken connection.
    TServerProcess servidor(pg.OpcoesServidor() + QStringList{QStringLiteral("--workers"), QStringLiteral("1")});
    THttpClient http;
    RestProtocol::TRestCall chamada;
    chamada.Controller = QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController");
    chamada.Method = QStringLiteral("ConsultaLista");
    chamada.Kind = QStringLiteral("Lista");
    chamada.Parameters = QStringLiteral("ID>0");
    const QUrl url = RestProtocol::CallUrl(servidor.BaseUrl(), chamada);

    const QByteArray antes = http.Get(url);
    ASSERT_FALSE(Erro(antes)) << antes.toStdString();
    ASSERT_TRUE(antes.contains("Dinheiro")) << antes.toStdString();

    pg.Reiniciar();
    const qint64 processo = servidor.ProcessId();
    QList<QByteArray> falhas;
    QByteArray depois;
    // The broken connection fails one request; the worker then opens a new one.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        depois = http.Get(url);
        if (!Erro(depois))
            break;
        falhas << depois;
    }
    EXPECT_EQ(depois, antes);
    EXPECT_LE(falhas.size(), 1);
    EXPECT_EQ(servidor.ProcessId(), processo);
    EXPECT_TRUE(servidor.WaitForLog(QStringLiteral("Conexão com o banco perdida")) || falhas.isEmpty());

    // Writes work again too: the numbering record advances on every request.
    chamada.Controller = QStringLiteral("NfeNumeroController.TNfeNumeroController");
    chamada.Method = QStringLiteral("ConsultaObjeto");
    chamada.Kind = QStringLiteral("Objeto");
    chamada.Parameters = QStringLiteral("1=1");
    const QByteArray numero = http.Post(RestProtocol::CallUrl(servidor.BaseUrl(), chamada), QByteArray());
    EXPECT_FALSE(Erro(numero)) << numero.toStdString();
    EXPECT_TRUE(numero.contains("{")) << numero.toStdString();
}

}  // namespace
