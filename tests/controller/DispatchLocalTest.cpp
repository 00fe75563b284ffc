/*
 * Tests the two-tier dispatch path, where a fake controller class is registered with static
 * operations and calls by class and method name run them in this process. Text and integer
 * parameters are converted to the operation's arguments, and results are either returned or left
 * in the controller's return slots. The tests check that the decimal separator is "." during a
 * call and "," afterwards, how Boolean results are decided, that lookup and argument failures each
 * show one message, and that each thread dispatches with its own call context. A last table checks
 * how parameters are encoded for URLs.
 */
#include <gtest/gtest.h>

#include <thread>

#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "model/NfceCaixaVO.h"
#include "support/RecordingErrorBox.h"
#include "support/TestCallContext.h"
#include "util/FormatSettings.h"

// Two tiers: the dispatcher finds the registered controller class by name
// and runs its operation here.
namespace {

const QString kController = QStringLiteral("TesteLocalController.TTesteLocalController");
// Set inside ConsultaObjeto to record the decimal separator in force while an operation runs.
QChar g_separatorDuringCall;

struct TTesteLocalController {
    // Returns null for the filter "nada" to test an empty result. Otherwise it returns an object
    // named after the filter, so a test can see which argument arrived.
    static std::unique_ptr<TNfceCaixaVO> ConsultaObjeto(const QString& filtro) {
        g_separatorDuringCall = DecimalSeparator();
        if (filtro == QLatin1String("nada"))
            return nullptr;
        auto caixa = std::make_unique<TNfceCaixaVO>();
        caixa->Nome = filtro;
        return caixa;
    }
    // The second argument arrives as the text parameter "3", converted to an int.
    static std::unique_ptr<TObjectList<TNfceCaixaVO>> ConsultaLista(const QString& filtro, int quantos) {
        auto lista = std::make_unique<TObjectList<TNfceCaixaVO>>();
        for (int i = 0; i < quantos; ++i) {
            auto caixa = std::make_unique<TNfceCaixaVO>();
            caixa->Nome = filtro;
            lista->Add(std::move(caixa));
        }
        return lista;
    }
    // Leaves its results in the slots instead of returning them. A copy with Id 99 goes into the
    // object slot, and an empty list goes into the list slot, which the dispatcher frees after the
    // call.
    static void Insere(TNfceCaixaVO* caixa) {
        auto stored = CloneAs(*caixa);
        stored->Id = 99;
        TController::SetObjetoRetorno(std::move(stored));
        TController::SetListaObjetosRetorno(std::make_unique<TVOList>());
    }
    // Reports its result through TratarRetorno, which is true only when the name is "ok".
    static void Altera(TNfceCaixaVO* caixa) { TController::TratarRetorno(caixa->Nome == QLatin1String("ok")); }
    static QString GerarNFe(const QString&) { return QStringLiteral("/tmp/danfe.pdf"); }
    static bool Confere(const QString& texto) { return texto == QLatin1String("ok"); }
    static void Grava(const QString&) {}
    // Declared to return bool but always throws, so a test can check that the failure reaches the
    // box and forces the Boolean result to false.
    static bool Falha() { throw EQuorError(QStringLiteral("Falhou aqui")); }
};

class DispatchLocal : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TControllerClassBuilder(kController)
            .Method("ConsultaObjeto", &TTesteLocalController::ConsultaObjeto, Access::Read)
            .Method("ConsultaLista", &TTesteLocalController::ConsultaLista, Access::Read)
            .Method("Insere", &TTesteLocalController::Insere, Access::Read)
            .Method("Altera", &TTesteLocalController::Altera, Access::Read)
            .Method("GerarNFe", &TTesteLocalController::GerarNFe, Access::Read)
            .Method("Confere", &TTesteLocalController::Confere, Access::Read)
            .Method("Grava", &TTesteLocalController::Grava, Access::Read)
            .Method("Falha", &TTesteLocalController::Falha, Access::Read)
            .Register();
    }
    // Every call must leave "," as the decimal separator, however it ended.
    void TearDown() override { EXPECT_EQ(DecimalSeparator(), QLatin1Char(',')); }

    TestCallContext contexto;
    RecordingErrorBox box;
};

TEST_F(DispatchLocal, FetchOperationsReturnWhatTheControllerGives) {
    auto caixa = TController::BuscarObjetoAs<TNfceCaixaVO>(kController, "ConsultaObjeto", {"ID=1"}, "GET");
    ASSERT_TRUE(caixa);
    EXPECT_EQ(caixa->Nome, "ID=1");
    // The separator was "." while the operation ran.
    EXPECT_EQ(g_separatorDuringCall, QLatin1Char('.'));
    // The dispatcher remembers the class of the last call.
    EXPECT_EQ(TController::ClasseControllerAtual(), kController);
    // A null object from the operation gives nullptr without an error.
    EXPECT_EQ(TController::BuscarObjeto(kController, "ConsultaObjeto", {"nada"}, "GET"), nullptr);

    auto lista = TController::BuscarLista(kController, "ConsultaLista", {"x", "3"}, "GET");
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->Count(), 3);

    // A file operation returns the path that the controller gives.
    EXPECT_EQ(TController::BuscarArquivo(kController, "GerarNFe", {""}, "GET"), "/tmp/danfe.pdf");
    EXPECT_TRUE(box.Empty());
}

TEST_F(DispatchLocal, ExecutarMetodoLeavesResultsInTheSlots) {
    TNfceCaixaVO caixa;
    caixa.Nome = QStringLiteral("ok");
    // Objects are passed as pointers in the parameter list. With the Objeto kind the result is
    // left in the object slot and taken with TakeObjetoRetorno.
    TController::ExecutarMetodo(kController, "Insere", {&caixa}, "PUT", "Objeto");
    std::unique_ptr<TVO> stored = TController::TakeObjetoRetorno();
    ASSERT_TRUE(stored);
    EXPECT_EQ(static_cast<TNfceCaixaVO&>(*stored).Id, 99);
    EXPECT_EQ(TController::ListaObjetosRetorno(), nullptr);  // freed after the call

    TController::ExecutarMetodo(kController, "Altera", {&caixa}, "POST", "Boolean");
    // RetornoBoolean reads the flag that Altera set through TratarRetorno.
    EXPECT_TRUE(TController::RetornoBoolean());
    caixa.Nome = QStringLiteral("não");
    TController::ExecutarMetodo(kController, "Altera", {&caixa}, "POST", "Boolean");
    EXPECT_FALSE(TController::RetornoBoolean());
    EXPECT_TRUE(box.Empty());
}

TEST_F(DispatchLocal, BooleanCallsAnswerForThemselves) {
    // before is the flag set just ahead of the call, and expected is the flag after it.
    struct Case {
        const char* method;
        TParametros parameters;
        bool before;
        bool expected;
    };
    const Case cases[] = {
        {"Confere", {"ok"}, false, true},                                  // the operation's own flag
        {"Confere", {"não"}, true, false}, {"Grava", {"x"}, false, true},  // no flag of its own: it succeeded
        {"Falha", {}, true, false},                                        // a failure never keeps an earlier true
        {"Nada", {}, true, false},
    };
    // Each case starts from a flag the call has to overwrite. Grava returns void, so succeeding
    // alone gives true. Falha throws and "Nada" is not registered, so both give false.
    for (const auto& c : cases) {
        TController::TratarRetorno(c.before);
        TController::ExecutarMetodo(kController, c.method, c.parameters, "POST", "Boolean");
        EXPECT_EQ(TController::RetornoBoolean(), c.expected) << c.method;
    }
}

TEST_F(DispatchLocal, LookupAndArgumentFailuresEndInTheBox) {
    TNfceCaixaVO caixa;
    struct Case {
        QString controller;
        QString method;
        TParametros parameters;
        QString message;
    };
    // The cases cover an unknown class, an unknown method, a wrong argument count and a wrong kind
    // of argument. The text "três" does not convert to an integer. Each message is wrapped by
    // TextoErro.
    const Case cases[] = {
        {"Nada.TNada", "ConsultaObjeto", {"ID=1"}, "Classe de controlador não registrada: Nada.TNada"},
        {kController, "Exclui", {"ID=1"}, "Método Exclui não encontrado em " + kController},
        {kController, "ConsultaObjeto", {}, "ConsultaObjeto espera 1 argumento(s) e recebeu 0"},
        {kController, "ConsultaObjeto", {&caixa}, "Argumento 1 de ConsultaObjeto: esperado texto, recebido objeto"},
        {kController, "ConsultaLista", {"x", "três"}, "Argumento 2 de ConsultaLista: esperado inteiro, recebido texto"},
        {kController, "Insere", {"ID=1"}, "Argumento 1 de Insere: esperado objeto, recebido texto"},
        {kController, "Falha", {}, "Falhou aqui"},
    };
    for (const auto& c : cases) {
        box.Clear();
        // Every failure returns nullptr and shows exactly one message under the "Erro do sistema"
        // caption.
        EXPECT_EQ(TController::BuscarObjeto(c.controller, c.method, c.parameters, "GET"), nullptr);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].caption, "Erro do sistema");
        EXPECT_EQ(box.shown[0].text, TController::TextoErro(c.message));
    }
}

// A server worker calls with a context of its own: the controller runs on the
// worker and its errors go to the worker's box. The process's context (here a
// three-tier one without an HTTP client, as a client's would be) is not used
// there, and a thread with no context at all makes no call.
TEST_F(DispatchLocal, EachThreadCallsWithItsOwnContext) {
    // The worker thread's own error box, which records the texts it is given.
    struct TCaixaDoTrabalhador final : TErrorBox {
        std::vector<QString> textos;
        void ShowError(const QString&, const QString& text) override { textos.push_back(text); }
    } caixaDoTrabalhador;
    // The process default has three tiers and no HTTP client, so a call that used it could not run
    // locally.
    TCallContext doProcesso;
    doProcesso.Tiers = 3;
    TCallContext::SetProcessDefault(&doProcesso);

    std::unique_ptr<TVO> objeto;
    std::thread trabalhador([&] {
        TCallContext proprio;
        proprio.Tiers = 2;
        proprio.Box = &caixaDoTrabalhador;
        // The scope makes proprio this thread's context until it is destroyed at the end of the
        // lambda.
        TCallContextScope escopo(proprio);
        objeto = TController::BuscarObjeto(kController, "ConsultaObjeto", {"no trabalhador"}, "GET");
        // This failure is reported in the worker's box, not in the fixture's.
        TController::BuscarObjeto(kController, "Falha", {}, "GET");
    });
    trabalhador.join();
    // The default is cleared before the checks, so an ASSERT that returns early cannot leave the
    // local doProcesso as the process default.
    TCallContext::SetProcessDefault(nullptr);
    ASSERT_TRUE(objeto);
    EXPECT_EQ(static_cast<TNfceCaixaVO&>(*objeto).Nome, "no trabalhador");
    ASSERT_EQ(caixaDoTrabalhador.textos.size(), 1u);
    EXPECT_EQ(caixaDoTrabalhador.textos[0], TController::TextoErro("Falhou aqui"));
    EXPECT_TRUE(box.Empty());

    // This thread has no scope and there is no process default, so the call is refused and returns
    // null.
    std::thread semContexto([&] { objeto = TController::BuscarObjeto(kController, "ConsultaObjeto", {"x"}, "GET"); });
    semContexto.join();
    EXPECT_EQ(objeto, nullptr);
    // The refusal is reported in the fixture's box.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, TController::TextoErro("Não há contexto de chamada nesta thread."));
}

TEST(CodificarParametros, Table) {
    // Parameters are joined with "|" and empty ones are dropped. "%" becomes "*", double quotes
    // get a backslash, and a number is written as text, so {7, "100%"} gives "7|100*".
    const std::pair<TParametros, QString> cases[] = {
        {{"abc", "x%y"}, "abc|x*y"},        {{"a", "", "b"}, "a|b"}, {{""}, ""}, {{}, ""},
        {{R"(NOME="X")"}, R"(NOME=\"X\")"}, {{7, "100%"}, "7|100*"},
    };
    for (const auto& [parameters, expected] : cases)
        EXPECT_EQ(TController::CodificarParametros(parameters), expected);
}

}  // namespace
