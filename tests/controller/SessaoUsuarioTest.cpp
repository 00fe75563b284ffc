/*
 * Tests the user-session singleton: the defaults of a new instance, the release of the sale in
 * progress, and how its setters write straight into the call context that the controller layer
 * reads. With a local HTTP test server, it also tests login and the loading of the movement,
 * configuration and payment types. The SessaoRest fixture points the singleton at its own server
 * and sets three tiers before each test, because the singleton's state carries over from one test
 * to the next. A RecordingErrorBox records the error boxes shown, and the tests count them instead
 * of displaying them.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "controller/Controller.h"
#include "session/SessaoUsuario.h"
#include "support/HttpTestServer.h"
#include "support/RecordingErrorBox.h"

namespace {

TEST(SessaoUsuario, Defaults) {
    // Instance gives back the same object each time. The checks below use a separately built
    // session, so state that other tests left in the singleton cannot change the defaults.
    EXPECT_EQ(&TSessaoUsuario::Instance(), &TSessaoUsuario::Instance());
    TSessaoUsuario fresh;
    EXPECT_EQ(fresh.Camadas(), 3);
    EXPECT_EQ(fresh.Porta(), 8080);
    EXPECT_EQ(fresh.Servidor(), "127.0.0.1");
    EXPECT_EQ(fresh.StatusCaixa(), scAberto);
    EXPECT_EQ(fresh.MenuAberto(), snNao);
    EXPECT_TRUE(fresh.IdSessao().isEmpty());
    EXPECT_EQ(fresh.URL(), "http://127.0.0.1:8080/datasnap/restQuor/TController/ObjetoJson/");
    EXPECT_FALSE(fresh.Autenticado());
    // Both enums are expected to take a single byte.
    EXPECT_EQ(sizeof(TStatusCaixa), 1u);
    EXPECT_EQ(sizeof(TSimNao), 1u);
}

TEST(SessaoUsuario, LiberaVendaAtual) {
    TSessaoUsuario session;
    // A call with no sale set must do nothing and must not fail.
    session.LiberaVendaAtual();  // nothing to release
    auto venda = std::make_unique<TNfeCabecalhoVO>();
    // The sale carries one detail, so the release must also free the nested list; afterwards
    // VendaAtual reads null.
    venda->ListaNfeDetalheVO->Add(std::make_unique<TNfeDetalheVO>());
    session.SetVendaAtual(std::move(venda));
    session.LiberaVendaAtual();
    EXPECT_EQ(session.VendaAtual(), nullptr);
}

// The controller layer learns everything about the client from the session's
// call context, which the singleton makes the default when it is created.
TEST(SessaoUsuario, FillsTheCallContext) {
    TSessaoUsuario& session = TSessaoUsuario::Instance();
    // This is an ASSERT because every later check reads the context through this reference; if it
    // were not current, those checks would prove nothing.
    ASSERT_EQ(TCallContext::Current(), &session.Contexto());
    const TCallContext& contexto = session.Contexto();

    // Going to 2 and back to 3 shows that each call writes through at once, rather than only the
    // first.
    session.SetCamadas(2);
    EXPECT_EQ(contexto.Tiers, 2);
    session.SetCamadas(3);
    EXPECT_EQ(contexto.Tiers, 3);
    session.DefinirServidor(QStringLiteral("10.0.0.7"), 9090);
    // DefinirServidor rebuilds BaseUrl from the new host and port, using the same pattern as URL.
    EXPECT_EQ(contexto.BaseUrl, "http://10.0.0.7:9090/datasnap/restQuor/TController/ObjetoJson/");
    EXPECT_EQ(contexto.Http, &session.HTTP());
    // A null Box means the context falls back to the application's box.
    EXPECT_EQ(contexto.Box, nullptr);  // the application's box

    // The session id follows each login attempt (this one reaches no server).
    {
        // The server is destroyed at the end of this block, so the port the session keeps has
        // nothing listening on it.
        HttpTestServer fechado;
        session.DefinirServidor(QStringLiteral("127.0.0.1"), fechado.Port());
    }
    RecordingErrorBox box;
    // The login fails, yet it still creates a fresh 32-character id and copies it into the
    // context.
    session.AutenticaUsuario(QStringLiteral("ana"), QStringLiteral("x"));
    EXPECT_EQ(contexto.SessionId, session.IdSessao());
    EXPECT_EQ(contexto.SessionId.size(), 32);

    // The sale in progress is the caller's current sale.
    EXPECT_EQ(contexto.CurrentSaleId(), 0);
    auto venda = std::make_unique<TNfeCabecalhoVO>();
    venda->Id = 77;
    session.SetVendaAtual(std::move(venda));
    EXPECT_EQ(contexto.CurrentSaleId(), 77);
    session.LiberaVendaAtual();
    EXPECT_EQ(contexto.CurrentSaleId(), 0);

    // A thread's own context, a server worker's, takes precedence on that thread only.
    TCallContext trabalhador;
    {
        // The scope makes the worker's context current for this thread and restores the previous
        // one when it ends, as the check after the block shows.
        TCallContextScope escopo(trabalhador);
        EXPECT_EQ(TCallContext::Current(), &trabalhador);
    }
    EXPECT_EQ(TCallContext::Current(), &session.Contexto());
}

// The server member exists before SetUp runs, so its port is known when the singleton is pointed
// at it.
class SessaoRest : public ::testing::Test {
protected:
    void SetUp() override {
        TSessaoUsuario::Instance().DefinirServidor(QStringLiteral("127.0.0.1"), server.Port());
        TSessaoUsuario::Instance().SetCamadas(3);
    }
    HttpTestServer server;
    RecordingErrorBox box;
};

TEST_F(SessaoRest, LoginAlwaysStartsANewSessionId) {
    TSessaoUsuario& session = TSessaoUsuario::Instance();
    const QRegularExpression md5(QStringLiteral("^[0-9a-f]{32}$"));

    // The answer wraps one operator object in result[[...]], with its values under "fields".
    server.SetAnswer(R"({"result":[[{"type":"NfceOperadorVO.TNfceOperadorVO","id":1,)"
                     R"("fields":{"FID":3,"FLOGIN":"ana","FSENHA":"","FNIVEL_AUTORIZACAO":"G"}}]]})");
    // The password holds a space and a quote; it must reach the server as written and be kept on
    // Usuario.
    EXPECT_TRUE(session.AutenticaUsuario(QStringLiteral("ana"), QStringLiteral("s3 cr\"t")));
    const QString first = session.IdSessao();
    EXPECT_TRUE(md5.match(first).hasMatch()) << first.toStdString();
    ASSERT_TRUE(session.Usuario());
    EXPECT_EQ(session.Usuario()->Id, 3);
    EXPECT_EQ(session.Usuario()->Senha, QStringLiteral("s3 cr\"t"));
    // Path layout: base path, session id, controller, method Usuario, result kind Objeto, then
    // login and password joined by '|'.
    EXPECT_EQ(server.LastRequest().path, "/datasnap/restQuor/TController/ObjetoJson/" + first.toStdString() +
                                             R"(/NfceOperadorController.TNfceOperadorController/Usuario/Objeto/)"
                                             R"(ana|s3 cr\"t)");

    // A null result means no such user: the login fails and Autenticado is false, yet a new id is
    // still made and no error box appears.
    server.SetAnswer(R"({"result":[[null]]})");
    EXPECT_FALSE(session.AutenticaUsuario(QStringLiteral("ana"), QStringLiteral("errada")));
    EXPECT_TRUE(md5.match(session.IdSessao()).hasMatch());
    EXPECT_NE(session.IdSessao(), first);
    EXPECT_FALSE(session.Autenticado());
    EXPECT_TRUE(box.Empty());
}

TEST_F(SessaoRest, PopulaObjetosPrincipaisLoadsTheThreeObjects) {
    // The handler answers by the controller named in the path; any other request gets two payment
    // types.
    server.SetHandler([](const HttpTestServer::Request& request) -> std::string {
        if (request.path.find("NfceMovimentoController") != std::string::npos)
            return R"({"result":[[{"type":"NfceMovimentoVO.TNfceMovimentoVO","id":1,"fields":{"FID":8}}]]})";
        if (request.path.find("NfceConfiguracaoController") != std::string::npos)
            return R"({"result":[[{"type":"NfceConfiguracaoVO.TNfceConfiguracaoVO","id":1,"fields":{"FID":1}}]]})";
        return R"({"result":[[{"type":"NfceTipoPagamentoVO.TNfceTipoPagamentoVO","id":1,"fields":{"FID":1}},)"
               R"({"type":"NfceTipoPagamentoVO.TNfceTipoPagamentoVO","id":2,"fields":{"FID":2}}]]})";
    });
    TSessaoUsuario& session = TSessaoUsuario::Instance();
    session.PopulaObjetosPrincipais();
    ASSERT_TRUE(session.Movimento());
    EXPECT_EQ(session.Movimento()->Id, 8);
    ASSERT_TRUE(session.Configuracao());
    // EmpresaVO is expected to be present even though the answer carries only FID.
    EXPECT_TRUE(session.Configuracao()->EmpresaVO);
    ASSERT_TRUE(session.ListaTipoPagamento());
    EXPECT_EQ(session.ListaTipoPagamento()->Count(), 2);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The three requests come in fixed order: the movement with status A or T, the configuration
    // with ID=1, then the list of payment types with ID>0.
    EXPECT_TRUE(requests[0].path.ends_with("/ConsultaObjeto/Objeto/STATUS_MOVIMENTO='A' or STATUS_MOVIMENTO='T'"));
    EXPECT_TRUE(requests[1].path.ends_with("/ConsultaObjeto/Objeto/ID=1"));
    EXPECT_TRUE(requests[2].path.ends_with("/ConsultaLista/Lista/ID>0"));

    // A failed load leaves the field empty.
    server.SetStatus(500);
    session.PopulaObjetosPrincipais();
    EXPECT_EQ(session.Movimento(), nullptr);
    EXPECT_EQ(session.Configuracao(), nullptr);
    EXPECT_EQ(session.ListaTipoPagamento(), nullptr);
    EXPECT_EQ(box.shown.size(), 3u);
}

}  // namespace
