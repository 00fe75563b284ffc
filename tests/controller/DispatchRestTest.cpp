/*
 * Tests the three-tier dispatch path, where each call becomes an HTTP request to a local test
 * server and the JSON answer is turned back into objects, lists, Booleans or files. SetUp points
 * the fixture's call context at the server and an HTTP client and sets "." as the decimal
 * separator, and TearDown checks that the call put "," back. Each test sets the server's answer
 * and status, makes calls, and then inspects the recorded requests, the results and the error box.
 * Answers are wrapped in a JSON object whose "result" array holds the method's answer array.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "controller/Controller.h"
#include "controller/HttpClient.h"
#include "controller/RestProtocol.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceOperadorVO.h"
#include "support/HttpTestServer.h"
#include "support/RecordingErrorBox.h"
#include "support/TestCallContext.h"
#include "util/FormatSettings.h"

namespace {

// The class name as it appears in request paths.
const QString kController = QStringLiteral("TesteRestController.TTesteRestController");
// The fixed prefix of every request path. The segment after it holds the session id.
const std::string kBase = "/datasnap/restQuor/TController/ObjetoJson/";
// One serialized cash-register object with its type name, id, and fields prefixed with F. It
// serves both as a server answer and as the text a parsed object must serialize back to.
const std::string kCaixaJson =
    R"({"type":"NfceCaixaVO.TNfceCaixaVO","id":1,"fields":{"FID":5,"FNOME":"Caixa","FDATA_CADASTRO":0}})";

// Set by the list handler to the size of the last list it received.
int g_listasTratadas = 0;

// Registered as the class's list handler, so a Lista call delivers its parsed list here.
void TratarListaRetorno(TVOList* lista) {
    g_listasTratadas = lista->Count();
}

// Wraps an answer array, so Envelope("[true]") gives {"result":[[true]]}.
std::string Envelope(const std::string& answerArray) {
    return R"({"result":[)" + answerArray + "]}";
}

class DispatchRest : public ::testing::Test {
protected:
    // Only the list handler is registered, because in three tiers the other operations run on the
    // server.
    static void SetUpTestSuite() {
        TControllerClassBuilder(kController).Method("TratarListaRetorno", &TratarListaRetorno, Access::Read).Register();
    }

    void SetUp() override {
        // The URL is built from the host and the port the test server listens on.
        contexto->BaseUrl = RestProtocol::BaseUrl(QStringLiteral("127.0.0.1"), server.Port());
        contexto->Http = &http;
        // Set to "." first, so TearDown's check shows that the call itself leaves ",".
        SetDecimalSeparator(QLatin1Char('.'));
    }

    void TearDown() override {
        // Whatever happened, the call leaves "," in force.
        EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
    }

    std::string Path(const std::string& rest) const { return kBase + rest; }

    HttpTestServer server;
    THttpClient http;
    // Three tiers means calls go to the HTTP server.
    TestCallContext contexto{3};
    RecordingErrorBox box;
};

struct UrlCase {
    const char* operation;  // "lista", "objeto", "arquivo", "executar"
    const char* method;
    TParametros parameters;
    const char* verb;
    const char* kind;
    std::string expectedPath;  // after the base URL
};

TEST_F(DispatchRest, UrlsAndParameterEncoding) {
    // Each path is class/method/kind/encoded parameters. The Buscar calls use the kinds Lista,
    // Objeto and Arquivo, and ExecutarMetodo uses the kind it is given.
    const std::string c = "/TesteRestController.TTesteRestController/";
    const UrlCase cases[] = {
        {"lista", "ConsultaLista", {"ID>0"}, "GET", "", c + "ConsultaLista/Lista/ID>0"},
        {"objeto", "ConsultaObjeto", {"a", "", "b"}, "GET", "", c + "ConsultaObjeto/Objeto/a|b"},
        {"objeto", "ConsultaObjeto", {"abc", "x%y"}, "GET", "", c + "ConsultaObjeto/Objeto/abc|x*y"},
        {"objeto", "ConsultaObjeto", {R"(NOME="A B")"}, "GET", "", c + R"(ConsultaObjeto/Objeto/NOME=\"A B\")"},
        {"objeto", "ConsultaPorTipo", {42, "x|y"}, "GET", "", c + "ConsultaPorTipo/Objeto/42|x|y"},
        {"objeto", "Nada", {}, "GET", "", c + "Nada/Objeto/"},
        {"arquivo", "GerarNFe", {""}, "GET", "", c + "GerarNFe/Arquivo/"},
        {"executar", "Exclui", {"ID=7"}, "DELETE", "Boolean", c + "Exclui/Boolean/ID=7"},
        {"executar", "Consulta", {"ID=1", "0"}, "GET", "Nenhum", c + "Consulta/Nenhum/ID=1|0"},
    };
    // One empty answer serves every case, since only the request is checked.
    server.SetAnswer(Envelope("[]"));
    for (const auto& tc : cases) {
        server.ClearRequests();
        const QString op = QString::fromLatin1(tc.operation);
        if (op == "lista")
            TController::BuscarLista(kController, tc.method, tc.parameters, tc.verb);
        else if (op == "objeto")
            TController::BuscarObjeto(kController, tc.method, tc.parameters, tc.verb);
        else if (op == "arquivo")
            TController::BuscarArquivo(kController, tc.method, tc.parameters, tc.verb);
        else
            TController::ExecutarMetodo(kController, tc.method, tc.parameters, tc.verb, tc.kind);
        const auto request = server.LastRequest();
        EXPECT_EQ(request.method, tc.verb) << tc.expectedPath;
        // The session id is empty before a login, so the path holds "//".
        EXPECT_EQ(request.path, Path(tc.expectedPath));
    }
}

TEST_F(DispatchRest, PutAndPostSendTheFirstObjectAsUtf8Json) {
    TNfceCaixaVO caixa;
    caixa.Id = 5;
    caixa.Nome = QStringLiteral("Caixa ç");
    TNfceCaixaVO outro;
    // PUT and POST both carry the first object's JSON as the body. The second object and the text
    // are not sent.
    for (const char* verb : {"PUT", "POST"}) {
        server.ClearRequests();
        server.SetAnswer(Envelope("[" + kCaixaJson + "]"));
        TController::ExecutarMetodo(kController, "Insere", {&caixa, &outro, "ignorado"}, verb, "Objeto");
        const auto request = server.LastRequest();
        EXPECT_EQ(request.method, verb);
        EXPECT_EQ(request.path, Path("/TesteRestController.TTesteRestController/Insere/Objeto/"));
        // The body must equal the object's own serialization.
        EXPECT_EQ(request.body, caixa.ToJSON());
        // The object slot holds the server's answer, parsed back into an object that serializes to
        // the same JSON.
        std::unique_ptr<TVO> stored = TController::TakeObjetoRetorno();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->ToJSON(), kCaixaJson);
    }
    // Without an object the arguments travel in the URL and the body is empty:
    // an operation that writes is never sent as GET.
    server.ClearRequests();
    server.SetAnswer(Envelope("[" + kCaixaJson + "]"));
    // With no object among the parameters, the text goes into the path and the verb stays PUT.
    TController::ExecutarMetodo(kController, "Insere", {"texto"}, "PUT", "Objeto");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.LastRequest().method, "PUT");
    EXPECT_EQ(server.LastRequest().path, Path("/TesteRestController.TTesteRestController/Insere/Objeto/texto"));
    EXPECT_TRUE(server.LastRequest().body.empty());
}

// A request sends secrets blank unless the call sets a password and says so.
TEST_F(DispatchRest, RequestsSendSecretsOnlyWhenTheCallSetsThem) {
    // semSenha has the same login but no password, which is exactly the body expected when secrets
    // are blanked.
    TNfceOperadorVO operador;
    operador.Login = QStringLiteral("maria");
    operador.Senha = QStringLiteral("s3nha");
    TNfceOperadorVO semSenha;
    semSenha.Login = operador.Login;
    server.SetAnswer(Envelope("[true]"));
    const std::pair<TSecrets, const TNfceOperadorVO*> casos[] = {{TSecrets::Blanked, &semSenha},
                                                                 {TSecrets::Kept, &operador}};
    for (const auto& [segredos, esperado] : casos) {
        server.ClearRequests();
        // Blanked sends the operator without its password, and Kept sends it unchanged.
        TController::ExecutarMetodo(kController, "Altera", {&operador}, "POST", "Boolean", segredos);
        EXPECT_EQ(server.LastRequest().body, esperado->ToJSON());
    }
    server.ClearRequests();
    // Without the secrets argument the password is blanked.
    TController::ExecutarMetodo(kController, "Altera", {&operador}, "PUT", "Boolean");
    EXPECT_EQ(server.LastRequest().body, semSenha.ToJSON());
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(DispatchRest, ErroAnswersShowTheServerMessage) {
    struct Case {
        std::string answer;
        QString message;
    };
    // In an "ERRO" answer, the second element is shown as JSON text with its quotes and escapes
    // kept, after the standard prefix and "\r\r". With no second element only the prefix is shown.
    const Case cases[] = {
        {R"(["ERRO","Falha"])", QStringLiteral("\"Falha\"")},
        {R"(["ERRO"])", QString()},
        {R"(["ERRO","linha\nnova"])", QStringLiteral("\"linha\\nnova\"")},
    };
    for (const auto& c : cases) {
        box.Clear();
        server.SetAnswer(Envelope(c.answer));
        EXPECT_EQ(TController::BuscarObjeto(kController, "ConsultaObjeto", {"ID=1"}, "GET"), nullptr);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].caption, QStringLiteral("Erro do sistema"));
        EXPECT_EQ(box.shown[0].text, QStringLiteral("Ocorreu um erro durante a execução do método. Informe a "
                                                    "mensagem ao Administrador do sistema.\r\r") +
                                         c.message);
    }
}

TEST_F(DispatchRest, BooleanAnswers) {
    // Only an array holding exactly one JSON true gives true. An empty array, two values or the
    // string "true" give false without an error.
    const std::pair<std::string, bool> cases[] = {
        {"[true]", true}, {"[false]", false}, {"[]", false}, {"[true,true]", false}, {R"(["true"])", false}};
    TNfceCaixaVO caixa;
    for (const auto& [answer, expected] : cases) {
        // The flag is set to the opposite first, so each case must overwrite it.
        TController::TratarRetorno(!expected);
        server.SetAnswer(Envelope(answer));
        TController::ExecutarMetodo(kController, "Altera", {&caixa}, "POST", "Boolean");
        EXPECT_EQ(TController::RetornoBoolean(), expected) << answer;
    }
    EXPECT_TRUE(box.Empty());
}

TEST_F(DispatchRest, AFailedBooleanCallLeavesNoEarlierTrueBehind) {
    TNfceCaixaVO caixa;
    // An ERRO answer clears an earlier true and shows one error, with status 200 and with status
    // 500 alike.
    for (const int status : {200, 500}) {
        TController::TratarRetorno(true);
        server.SetStatus(status);
        server.SetAnswer(Envelope(R"(["ERRO","recusado"])"));
        TController::ExecutarMetodo(kController, "Altera", {&caixa}, "POST", "Boolean");
        EXPECT_FALSE(TController::RetornoBoolean()) << status;
    }
    EXPECT_EQ(box.shown.size(), 2u);
}

TEST_F(DispatchRest, NullAndEmptyAnswers) {
    // [null] is a valid empty answer for BuscarObjeto: it gives nullptr and no error.
    server.SetAnswer(Envelope("[null]"));
    EXPECT_EQ(TController::BuscarObjeto(kController, "ConsultaObjeto", {"ID=1"}, "GET"), nullptr);
    EXPECT_TRUE(box.Empty());

    // For ExecutarMetodo with the Objeto kind, the same null answer is reported as an error, and
    // the object placed in the slot beforehand is gone.
    TController::SetObjetoRetorno(std::make_unique<TNfceCaixaVO>());
    TController::ExecutarMetodo(kController, "ConsultaObjeto", {"ID=1"}, "GET", "Objeto");
    EXPECT_EQ(TController::ObjetoRetorno(), nullptr);
    EXPECT_EQ(box.shown.size(), 1u);

    box.Clear();
    // An empty array is an empty list, not an error.
    server.SetAnswer(Envelope("[]"));
    std::unique_ptr<TVOList> empty = TController::BuscarLista(kController, "ConsultaLista", {"ID>0"}, "GET");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_TRUE(box.Empty());
}

TEST_F(DispatchRest, ListsKeepWhatWasReadBeforeABadElement) {
    server.SetAnswer(Envelope("[" + kCaixaJson + "," + kCaixaJson + "]"));
    auto list = TController::BuscarLista(kController, "ConsultaLista", {"ID>0"}, "GET");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 2);

    // The element 7 is not an object, so reading stops there. The list keeps the object read
    // before it, and one error is shown.
    server.SetAnswer(Envelope("[" + kCaixaJson + ",7," + kCaixaJson + "]"));
    list = TController::BuscarLista(kController, "ConsultaLista", {"ID>0"}, "GET");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(DispatchRest, ListKindGoesThroughTheControllersListHandler) {
    g_listasTratadas = -1;
    server.SetAnswer(Envelope("[" + kCaixaJson + "," + kCaixaJson + "," + kCaixaJson + "]"));
    // The Lista kind passes the three parsed objects to the class's TratarListaRetorno, and the
    // list slot is empty afterwards.
    TController::ExecutarMetodo(kController, "ConsultaLista", {"ID>0"}, "GET", "Lista");
    EXPECT_EQ(g_listasTratadas, 3);
    EXPECT_EQ(TController::ListaObjetosRetorno(), nullptr);
    EXPECT_TRUE(box.Empty());

    // A controller without a list handler cannot take a list.
    TController::ExecutarMetodo(QStringLiteral("Outro.TOutro"), "ConsultaLista", {"ID>0"}, "GET", "Lista");
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(DispatchRest, MalformedAnswersAndHttpErrorsEndInTheBox) {
    // Malformed bodies: empty, not JSON, no "result", a key other than "result", result as an
    // object, a top-level array, an unregistered type, and an error message nested 5000 levels
    // deep. Each must give nullptr and show one message.
    const std::string bodies[] = {"",
                                  "not json",
                                  "{}",
                                  R"({"r":[1]})",
                                  R"({"r":[]})",
                                  R"({"r":{"a":1}})",
                                  R"([[1]])",
                                  Envelope(R"([{"type":"Nada.TNada","id":1}])"),
                                  Envelope(R"(["ERRO",)" + std::string(5000, '[') + std::string(5000, ']') + "]")};
    for (const auto& body : bodies) {
        box.Clear();
        server.SetAnswer(body);
        EXPECT_EQ(TController::BuscarObjeto(kController, "ConsultaObjeto", {"ID=1"}, "GET"), nullptr) << body;
        EXPECT_EQ(box.shown.size(), 1u) << body;
    }
    box.Clear();
    server.SetAnswer(Envelope("[" + kCaixaJson + "]"));
    // A valid body with status 500 is still an error, and its text holds more than the bare prefix
    // after "\r\r".
    server.SetStatus(500);
    EXPECT_EQ(TController::BuscarObjeto(kController, "ConsultaObjeto", {"ID=1"}, "GET"), nullptr);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(box.shown[0].text.contains(QStringLiteral("\r\r")));
    EXPECT_GT(box.shown[0].text.size(), TController::TextoErro(QString()).size());
}

TEST_F(DispatchRest, FileDeliveryWritesIntoTempBesideTheProgram) {
    // Files are written into a Temp folder beside the program. It is removed first, so the write
    // has to create it.
    const QString temp = QCoreApplication::applicationDirPath() + QStringLiteral("/Temp");
    QDir(temp).removeRecursively();

    // A file answer holds the file bytes as comma-separated numbers, then the file name, then a
    // third element. The returned path is Temp plus the name, and the file must contain the
    // expected four bytes.
    server.SetAnswer(Envelope(R"(["37,80,68,70","DANFeNFCe.pdf","x"])"));
    const QString path = TController::BuscarArquivo(kController, "GerarNFe", {""}, "GET");
    EXPECT_EQ(path, temp + QStringLiteral("/DANFeNFCe.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("%PDF"));
    EXPECT_TRUE(box.Empty());

    // An answer holding the single element "RESPOSTA" gives an empty path without an error.
    server.SetAnswer(Envelope(R"(["RESPOSTA"])"));
    EXPECT_EQ(TController::BuscarArquivo(kController, "GerarNFe", {""}, "GET"), QString());
    EXPECT_TRUE(box.Empty());
}

TEST_F(DispatchRest, FileNamesFromTheServerCannotLeaveTheTempFolder) {
    const QString temp = QCoreApplication::applicationDirPath() + QStringLiteral("/Temp");
    const QString outside = QCoreApplication::applicationDirPath() + QStringLiteral("/fora.pdf");
    QFile::remove(outside);

    // Only the last component of "../fora.pdf" is kept, so the file lands in Temp and nothing is
    // written beside the program.
    server.SetAnswer(Envelope(R"(["1,2","../fora.pdf","x"])"));
    EXPECT_EQ(TController::BuscarArquivo(kController, "GerarNFe", {""}, "GET"), temp + QStringLiteral("/fora.pdf"));
    EXPECT_FALSE(QFile::exists(outside));

    // Each of these is refused with one error: the name "..", a name ending in a slash or
    // backslash, a byte list with a non-number, a missing third element, or an empty answer.
    const char* refused[] = {R"(["1,2","..","x"])",    R"(["1,2","a/","x"])", R"(["1,2","..\\","x"])",
                             R"(["1,x","a.pdf","x"])", R"(["1,2","a.pdf"])",  R"([])"};
    for (const char* answer : refused) {
        box.Clear();
        server.SetAnswer(Envelope(answer));
        EXPECT_EQ(TController::BuscarArquivo(kController, "GerarNFe", {""}, "GET"), QString()) << answer;
        EXPECT_EQ(box.shown.size(), 1u) << answer;
    }
}

TEST_F(DispatchRest, OtherTierCountsDoNothing) {
    server.SetAnswer(Envelope("[" + kCaixaJson + "]"));
    // With tier counts 1 and 4, no request is sent, no error is shown, and every call gives an
    // empty result.
    for (int camadas : {1, 4}) {
        contexto->Tiers = camadas;
        EXPECT_EQ(TController::BuscarObjeto(kController, "ConsultaObjeto", {"ID=1"}, "GET"), nullptr);
        EXPECT_EQ(TController::BuscarLista(kController, "ConsultaLista", {"ID>0"}, "GET"), nullptr);
        EXPECT_EQ(TController::BuscarArquivo(kController, "GerarNFe", {""}, "GET"), QString());
        TController::ExecutarMetodo(kController, "ConsultaObjeto", {"ID=1"}, "GET", "Objeto");
        EXPECT_EQ(TController::ObjetoRetorno(), nullptr);
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(box.Empty());
}

TEST_F(DispatchRest, ServidorAtivo) {
    server.SetAnswer("ok");
    // ServidorAtivo requests the bare base path. It gives true on an answer and false on a 404 or
    // a closed port, in neither case showing a message.
    EXPECT_TRUE(TController::ServidorAtivo());
    EXPECT_EQ(server.LastRequest().path, kBase);
    server.SetStatus(404);
    EXPECT_FALSE(TController::ServidorAtivo());
    {
        // This server is destroyed at the end of the block, leaving a port with no listener.
        HttpTestServer closed;
        contexto->BaseUrl = RestProtocol::BaseUrl(QStringLiteral("127.0.0.1"), closed.Port());
    }
    EXPECT_FALSE(TController::ServidorAtivo());
    EXPECT_TRUE(box.Empty());
    // Puts "," back by hand: ServidorAtivo leaves the "." set in SetUp, and TearDown expects ",".
    SetDecimalSeparator(QLatin1Char(','));  // this call does not touch the separator
}

}  // namespace
