// The REST protocol in both directions: what the client writes, the server
// reads back with the same module, and the other way round.
#include <gtest/gtest.h>

#include <optional>

#include "controller/RestProtocol.h"
#include "model/NfceCaixaVO.h"
#include "model/NfeCabecalhoVO.h"
#include "support/VOFill.h"
#include "util/QuorError.h"

namespace {

using namespace RestProtocol;

const QString kBaseUrl = QStringLiteral("http://127.0.0.1:8080/datasnap/restQuor/TController/ObjetoJson/");
const QString kVenda = QStringLiteral("VendaController.TVendaController");

// The request target as it goes on the request line.
QByteArray Target(const QUrl& url) {
    return url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

std::string Text(const QByteArray& bytes) {
    return bytes.toStdString();
}

// What the client's answer reader makes of an answer: the error message, or nothing.
std::optional<QString> ErrorOf(const QByteArray& body) {
    try {
        TRestAnswer answer(body);
        return std::nullopt;
    } catch (const EQuorError& error) {
        return error.Message();
    }
}

TEST(RestProtocol, BaseUrl) {
    EXPECT_EQ(BaseUrl(QStringLiteral("127.0.0.1"), 8080), kBaseUrl);
    EXPECT_TRUE(IsBasePath("/datasnap/restQuor/TController/ObjetoJson/"));
    EXPECT_TRUE(IsBasePath("/datasnap/restQuor/TController/ObjetoJson"));
    EXPECT_TRUE(IsBasePath("/datasnap/restQuor/TController/ObjetoJson/?x=1"));
    EXPECT_FALSE(IsBasePath("/datasnap/restQuor/TController/ObjetoJson//VendaController.TVendaController/GerarNFe/"));
    EXPECT_FALSE(IsBasePath("/"));
}

// Each call goes through the URL and comes back whole; the target is as it
// travels, every segment percent-encoded.
TEST(RestProtocol, UrlRoundTrip) {
    const struct {
        TRestCall call;
        const char* target;  // after the base path
    } cases[] = {
        {{"", kVenda, "GerarNFe", "Arquivo", ""}, "/VendaController.TVendaController/GerarNFe/Arquivo/"},
        {{"0123456789abcdef0123456789abcdef", kVenda, "Insere", "Objeto", ""},
         "0123456789abcdef0123456789abcdef/VendaController.TVendaController/Insere/Objeto/"},
        {{"", "ProdutoController.TProdutoController", "ConsultaLista", "Lista", "ID>0"},
         "/ProdutoController.TProdutoController/ConsultaLista/Lista/ID%3E0"},
        {{"", kVenda, "Consulta", "", "ID=1|0"}, "/VendaController.TVendaController/Consulta//ID%3D1%7C0"},
        {{"", kVenda, "ConsultaObjeto", "Objeto", R"(NOME=\"A B\" or X='y')"},
         "/VendaController.TVendaController/ConsultaObjeto/Objeto/NOME%3D%5C%22A%20B%5C%22%20or%20X%3D%27y%27"},
        {{"", kVenda, "ConsultaObjeto", "Objeto", "a/b?c#d&e+f"},
         "/VendaController.TVendaController/ConsultaObjeto/Objeto/a%2Fb%3Fc%23d%26e%2Bf"},
        {{"", kVenda, "ConsultaObjeto", "Objeto", "CIDADE='São Paulo' and X<>'€'"},
         "/VendaController.TVendaController/ConsultaObjeto/Objeto/"
         "CIDADE%3D%27S%C3%A3o%20Paulo%27%20and%20X%3C%3E%27%E2%82%AC%27"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.target);
        const QByteArray target = Target(CallUrl(kBaseUrl, tc.call));
        EXPECT_EQ(Text(target), "/datasnap/restQuor/TController/ObjetoJson/" + std::string(tc.target));
        EXPECT_EQ(ParseCallTarget(target), tc.call);
        EXPECT_FALSE(IsBasePath(target));
    }
}

// Targets as a client that encodes nothing sends them, and the calls they name.
TEST(RestProtocol, RawTargetsAreTakenAsTheyStand) {
    const struct {
        const char* target;  // after the base path
        TRestCall call;
    } cases[] = {
        {R"(/VendaController.TVendaController/ConsultaObjeto/Objeto/NOME=\"A\")",
         {"", kVenda, "ConsultaObjeto", "Objeto", R"(NOME=\"A\")"}},
        {"s1/VendaController.TVendaController/ConsultaLista/Lista/ID>0|'x'",
         {"s1", kVenda, "ConsultaLista", "Lista", "ID>0|'x'"}},
        // The parameter segment is the rest of the path, "/" included.
        {"/VendaController.TVendaController/ConsultaLista/Lista/DATA='2024/01/31'",
         {"", kVenda, "ConsultaLista", "Lista", "DATA='2024/01/31'"}},
        // No "/" after the kind: no parameters.
        {"/VendaController.TVendaController/Altera/Boolean", {"", kVenda, "Altera", "Boolean", ""}},
        // A query is not part of the path.
        {"/VendaController.TVendaController/GerarNFe/Arquivo/?t=1", {"", kVenda, "GerarNFe", "Arquivo", ""}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.target);
        const QByteArray target = "/datasnap/restQuor/TController/ObjetoJson/" + QByteArray(tc.target);
        EXPECT_EQ(ParseCallTarget(target), tc.call);
    }
}

TEST(RestProtocol, TargetsThatNameNoCallAreRefused) {
    const char* refused[] = {
        "/",
        "/datasnap/restQuor/TController/ObjetoJson/",
        "/datasnap/restQuor/TController/ObjetoJson//VendaController.TVendaController/GerarNFe",
        "/datasnap/restQuor/TController/ObjetoJson///GerarNFe/Arquivo/",
        "/datasnap/restQuor/TController/ObjetoJson//VendaController.TVendaController//Arquivo/",
        "/datasnap/outro/VendaController.TVendaController/GerarNFe/Arquivo/",
        "/../datasnap/restQuor/TController/ObjetoJson//VendaController.TVendaController/GerarNFe/Arquivo/",
    };
    for (const char* target : refused)
        EXPECT_THROW(ParseCallTarget(target), EQuorError) << target;
}

// The parameter segment, both ways, and through the URL. Empty arguments leave
// no position, and a "|" or "*" of an argument is read as the separator or a
// per cent sign: the encoding cannot carry them.
TEST(RestProtocol, ParameterRoundTrip) {
    const struct {
        TParametros arguments;
        QString segment;
        QStringList received;
    } cases[] = {
        {{"ID>0"}, "ID>0", {"ID>0"}},
        {{"abc", "x%y"}, "abc|x*y", {"abc", "x%y"}},
        {{R"(NOME="A B")"}, R"(NOME=\"A B\")", {R"(NOME="A B")"}},
        {{R"(a\"b)"}, R"(a\\"b)", {R"(a\"b)"}},
        {{42, "x"}, "42|x", {"42", "x"}},
        {{"ana", "s3 cr\"t%"}, R"(ana|s3 cr\"t*)", {"ana", "s3 cr\"t%"}},
        {{"CIDADE LIKE 'São%'"}, "CIDADE LIKE 'São*'", {"CIDADE LIKE 'São%'"}},
        {{"a", "", "b"}, "a|b", {"a", "b"}},
        {{""}, "", {}},
        {{}, "", {}},
        {{"x|y"}, "x|y", {"x", "y"}},
        {{"5*2"}, "5*2", {"5%2"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.segment.toStdString());
        const QString segment = CodificarParametros(tc.arguments);
        EXPECT_EQ(segment, tc.segment);
        EXPECT_EQ(DecodificarParametros(segment), tc.received);
        const TRestCall sent{"", kVenda, "ConsultaObjeto", "Objeto", segment};
        EXPECT_EQ(DecodificarParametros(ParseCallTarget(Target(CallUrl(kBaseUrl, sent))).Parameters), tc.received);
    }
    // A segment that this client never writes: empty positions stay empty texts.
    EXPECT_EQ(DecodificarParametros("a||b|"), QStringList({"a", "", "b", ""}));
}

TEST(RestProtocol, RequestBodyRoundTrip) {
    TNfeCabecalhoVO venda;
    FillVO(venda);
    const QByteArray body = RequestBody(venda);
    EXPECT_EQ(Text(body), venda.ToJSON());
    const std::unique_ptr<TVO> lida = ReadRequestBody(body);
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->ToJSON(), venda.ToJSON());
    EXPECT_THROW(ReadRequestBody("{\"type\":"), EQuorError);
}

TEST(RestProtocol, ObjectAndListAnswersRoundTrip) {
    TNfeCabecalhoVO venda;
    FillVO(venda);
    TNfceCaixaVO caixa;
    caixa.Id = 5;
    caixa.Nome = QStringLiteral("Caixa \"1\" — São Paulo\n");

    for (const TVO* objeto : {static_cast<const TVO*>(&venda), static_cast<const TVO*>(&caixa)}) {
        const QByteArray body = WriteObjectAnswer(objeto);
        EXPECT_EQ(Text(body), R"({"result":[[)" + objeto->ToJSON() + "]]}");
        const TRestAnswer answer(body);
        EXPECT_EQ(answer.Object()->ToJSON(), objeto->ToJSON());
        EXPECT_EQ(answer.OptionalObject()->ToJSON(), objeto->ToJSON());
    }

    // No object: a fetch gets none, an "Objeto" call fails.
    const QByteArray none = WriteObjectAnswer(nullptr);
    EXPECT_EQ(Text(none), R"({"result":[[null]]})");
    EXPECT_EQ(TRestAnswer(none).OptionalObject(), nullptr);
    EXPECT_THROW(TRestAnswer(none).Object(), EQuorError);

    TVOList lista;
    for (int id : {1, 2, 3}) {
        auto item = std::make_unique<TNfceCaixaVO>();
        item->Id = id;
        item->Nome = QStringLiteral("Caixa %1").arg(id);
        lista.AddVO(std::move(item));
    }
    TVOList lida;
    TRestAnswer(WriteListAnswer(lista)).AppendObjects(lida);
    ASSERT_EQ(lida.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lida.ItemAt(i)->ToJSON(), lista.ItemAt(i)->ToJSON());

    TVOList vazia;
    EXPECT_EQ(Text(WriteListAnswer(vazia)), R"({"result":[[]]})");
    TRestAnswer(WriteListAnswer(vazia)).AppendObjects(lida);
    EXPECT_EQ(lida.Count(), 3);
}

TEST(RestProtocol, BooleanAnswers) {
    EXPECT_EQ(Text(WriteBooleanAnswer(true)), R"({"result":[[true]]})");
    EXPECT_EQ(Text(WriteBooleanAnswer(false)), R"({"result":[[false]]})");
    EXPECT_TRUE(TRestAnswer(WriteBooleanAnswer(true)).Boolean());
    EXPECT_FALSE(TRestAnswer(WriteBooleanAnswer(false)).Boolean());
    // Only exactly [true] is true, whatever the envelope member is called.
    EXPECT_FALSE(TRestAnswer(WriteEmptyAnswer()).Boolean());
    EXPECT_FALSE(TRestAnswer(R"({"result":[[true,true]]})").Boolean());
    EXPECT_FALSE(TRestAnswer(R"({"result":[["true"]]})").Boolean());
    EXPECT_TRUE(TRestAnswer(R"({"outro":[[true]]})").Boolean());
}

// The client shows the JSON text of the message, quotes and escapes included.
TEST(RestProtocol, ErrorAnswers) {
    const struct {
        QString message;
        const char* body;
        QString shown;
    } cases[] = {
        {"Falha", R"({"result":[["ERRO","Falha"]]})", R"("Falha")"},
        {"Coluna \"X\" desconhecida", R"({"result":[["ERRO","Coluna \"X\" desconhecida"]]})",
         R"("Coluna \"X\" desconhecida")"},
        {"Operação\r\nnegada", "{\"result\":[[\"ERRO\",\"Operação\\r\\nnegada\"]]}", R"("Operação\r\nnegada")"},
        {"", R"({"result":[["ERRO",""]]})", R"("")"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.body);
        const QByteArray body = WriteErrorAnswer(tc.message);
        EXPECT_EQ(Text(body), tc.body);
        EXPECT_EQ(ErrorOf(body), tc.shown);
    }
    EXPECT_EQ(ErrorOf(R"({"result":[["ERRO"]]})"), QString());
}

TEST(RestProtocol, MalformedAnswersFail) {
    for (const char* body : {"", "[]", "{}", R"({"result":[]})", R"({"result":[{}]})", R"({"result":{"a":[]}})",
                             R"({"result":[[1]})", "null"}) {
        EXPECT_TRUE(ErrorOf(body).has_value()) << body;
    }
    // A list element that is not an object fails, and what was read before it stays.
    TVOList lista;
    const TRestAnswer answer(R"({"result":[[{"type":"NfceCaixaVO.TNfceCaixaVO","id":1,"fields":{"FID":7}},3]]})");
    EXPECT_THROW(answer.AppendObjects(lista), EQuorError);
    EXPECT_EQ(lista.Count(), 1);
}

TEST(RestProtocol, FileAnswerRoundTrip) {
    QByteArray todos;
    for (int byte = 0; byte < 256; ++byte)
        todos.append(static_cast<char>(byte));
    const struct {
        QByteArray content;
        QString name;
        QString third;
    } cases[] = {
        {QByteArray("%PDF"), "DANFeNFCe.pdf", "x"},
        {todos, "nota 123 — São Paulo.pdf", ""},
        {QByteArray(), "vazio.pdf", "y"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name.toStdString());
        const std::optional<TRestFile> file = TRestAnswer(WriteFileAnswer(tc.content, tc.name, tc.third)).File();
        ASSERT_TRUE(file);
        EXPECT_EQ(file->Content, tc.content);
        EXPECT_EQ(file->FileName, tc.name);
        EXPECT_EQ(file->Third, tc.third);
    }
    EXPECT_EQ(Text(WriteFileAnswer("%PDF", "DANFeNFCe.pdf", "x")),
              R"({"result":[["37,80,68,70","DANFeNFCe.pdf","x"]]})");

    // No file.
    EXPECT_EQ(Text(WriteNoFileAnswer()), R"({"result":[["RESPOSTA"]]})");
    EXPECT_FALSE(TRestAnswer(WriteNoFileAnswer()).File().has_value());

    // Bytes beyond 255 keep their low eight bits; blanks separate as commas do.
    const std::optional<TRestFile> baixos = TRestAnswer(R"({"result":[["256, 321 65","a","b"]]})").File();
    ASSERT_TRUE(baixos);
    EXPECT_EQ(baixos->Content, QByteArray("\0AA", 3));

    for (const char* body : {R"({"result":[[]]})", R"({"result":[["1,2","a"]]})", R"({"result":[["1,x","a","b"]]})",
                             R"({"result":[[1,"a","b"]]})"}) {
        EXPECT_THROW(TRestAnswer(body).File(), EQuorError) << body;
    }
}

}  // namespace
