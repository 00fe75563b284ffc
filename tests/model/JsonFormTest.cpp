/*
 * Pins the exact JSON text of VOs: the envelope of type, id and fields, F-prefixed field names,
 * object lists written with their capacity, numbers with fifteen significant digits, standard
 * string escaping, and depth-first id numbering. The reading tests check that text turns back into
 * the same values and that a "ref" yields a separate copy. Malformed input, unknown types and deep
 * nesting must throw EQuorError rather than crash. Several tests look only for a substring, so
 * they fix one member's form without matching the rest.
 */
#include <gtest/gtest.h>

#include "ModelPrinters.h"
#include "model/EmpresaVO.h"
#include "model/JSonVO.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfceResolucaoVO.h"
#include "model/NfeCabecalhoVO.h"

namespace {

// Shorthand for ToJSON, which keeps the expectations short.
std::string Json(const TVO& vo) {
    return vo.ToJSON();
}

// DataCadastro takes a plain number and is written as one; with Id 1 the object also gets envelope
// id 1.
TEST(JsonForm, CashRegisterRecordIsExact) {
    TNfceCaixaVO caixa;
    caixa.Id = 1;
    caixa.Nome = QStringLiteral("Caixa 01");
    caixa.DataCadastro = 45291.5;
    EXPECT_EQ(Json(caixa), R"({"type":"NfceCaixaVO.TNfceCaixaVO","id":1,"fields":{"FID":1,"FNOME":"Caixa 01",)"
                           R"("FDATA_CADASTRO":45291.5}})");
    // ToJSONString must give the same text as a QString.
    EXPECT_EQ(caixa.ToJSONString(), QString::fromStdString(Json(caixa)));
}

TEST(JsonForm, NothingGivesTheEmptyText) {
    // No object gives an empty QString, and cloning nothing gives nothing.
    EXPECT_EQ(ToJSONString(nullptr), QString());
    EXPECT_EQ(CloneVO(nullptr), nullptr);
}

TEST(JsonForm, EmptyListAndNullChild) {
    TNfceResolucaoVO resolucao;
    const std::string text = Json(resolucao);
    // A new resolution owns an empty list, written as a nested object with id 2. FListHelper holds
    // the count 0 and FItems is empty. A child that is not set is written as null.
    EXPECT_NE(text.find(R"("FListaNfcePosicaoComponentesVO":{"type":"System.Generics.Collections.TObjectList<)"
                        R"(NfcePosicaoComponentesVO.TNfcePosicaoComponentesVO>","id":2,"fields":{"FOwnsObjects":true,)"
                        R"("FListHelper":[0],"FItems":[]}})"),
              std::string::npos)
        << text;

    TEmpresaVO empresa;
    EXPECT_NE(Json(empresa).find(R"("FEnderecoPrincipal":null)"), std::string::npos);
}

TEST(JsonForm, ListCapacityShowsInItems) {
    TNfceResolucaoVO resolucao;
    auto& lista = *resolucao.ListaNfcePosicaoComponentesVO;
    // Three adds grow the capacity 1, 2, 4, so it ends at 4 with count 3.
    for (int i = 1; i <= 3; ++i) {
        auto item = std::make_unique<TNfcePosicaoComponentesVO>();
        item->Id = i;
        lista.Add(std::move(item));
    }
    EXPECT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.Capacity(), 4);
    const std::string text = Json(resolucao);
    // FListHelper holds the count 3, but FItems has one slot per unit of capacity. The items get
    // ids 3, 4 and 5 after the resolution (1) and the list (2). The fourth, empty slot is written
    // as null, hence the ending "},null]".
    EXPECT_NE(
        text.find(
            R"("FListHelper":[3],"FItems":[{"type":"NfcePosicaoComponentesVO.TNfcePosicaoComponentesVO","id":3,)"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("id":5,)"), std::string::npos);
    EXPECT_TRUE(text.ends_with(R"(}},null]}}}})")) << text;

    // Removing never shrinks the capacity, and a list read back keeps it.
    lista.DeleteAt(0);
    EXPECT_EQ(lista.Capacity(), 4);
    auto copy = TJSonVO::JSONToObject<TNfceResolucaoVO>(text);
    EXPECT_EQ(copy->ListaNfcePosicaoComponentesVO->Capacity(), 4);
    EXPECT_EQ(copy->ListaNfcePosicaoComponentesVO->Count(), 3);
    EXPECT_EQ(Json(*copy), text);
}

TEST(JsonForm, CapacityGrowth) {
    TObjectList<TNfceCaixaVO> lista;
    // Capacity doubles from 1 whenever the list is full: counts 1 to 9 give 1, 2, 4, 4, 8, 8, 8,
    // 8, 16.
    const int expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int capacity : expected) {
        lista.Add(std::make_unique<TNfceCaixaVO>());
        EXPECT_EQ(lista.Capacity(), capacity) << "count " << lista.Count();
    }
}

struct NumberCase {
    long double value;
    const char* text;
};

TEST(JsonForm, NumbersUseFifteenSignificantDigits) {
    // 123456789.123456789 rounds at fifteen significant digits to 123456789.123457. Very large and
    // very small values switch to exponent form with no plus sign or padding, as in 1E20 and 1E-6.
    // 1.005 is written as 1.005, without a tail of representation digits.
    const NumberCase cases[] = {
        {1234.5L, "1234.5"}, {0, "0"},
        {0.1L, "0.1"},       {-2.25L, "-2.25"},
        {1.005L, "1.005"},   {123456789.123456789L, "123456789.123457"},
        {1e20L, "1E20"},     {0.000001L, "1E-6"},
    };
    for (const auto& c : cases) {
        TNfceMovimentoVO movimento;
        movimento.TotalVenda = c.value;
        const std::string text = Json(movimento);
        EXPECT_NE(text.find(std::string("\"FTOTAL_VENDA\":") + c.text + ","), std::string::npos) << c.text;
    }
}

// Reading back must give exactly the long double literals, not merely nearby values.
TEST(JsonForm, ExtendedValuesRoundTripFromTheirText) {
    TNfceMovimentoVO movimento;
    movimento.TotalVenda = 1.005L;
    movimento.TotalTroco = 2.675L;
    auto copy = TJSonVO::JSONToObject<TNfceMovimentoVO>(Json(movimento));
    EXPECT_EQ(copy->TotalVenda, 1.005L);
    EXPECT_EQ(copy->TotalTroco, 2.675L);
}

TEST(JsonForm, NumbersReadAsWritten) {
    const struct {
        const char* json;
        long double value;
    } cases[] = {
        {"0e308", 0},
        {"0.000e100", 0},
        {"-0.0e300", 0},
        {"1e-400", 0},
        {"1.005", 1.005L},
        {"2675e-3", 2.675L},
        {"4294967296", 4294967296.0L},
        {"-2147483649", -2147483649.0L},
    };
    for (const auto& c : cases) {
        const std::string text = R"({"type":"NfceMovimentoVO.TNfceMovimentoVO","id":1,"fields":{"FTOTAL_VENDA":)" +
                                 std::string(c.json) + "}}";
        EXPECT_EQ(TJSonVO::JSONToObject<TNfceMovimentoVO>(text)->TotalVenda, c.value) << c.json;
    }
}

struct StringCase {
    const char16_t* value;
    const char* json;
};

TEST(JsonForm, StringsAreEscapedAsStandardJson) {
    const StringCase cases[] = {
        {u"Caixa \"A\"", R"("Caixa \"A\"")"},
        {u"C:\\pdv\\", R"("C:\\pdv\\")"},
        {u"linha\nnova\ttab\r", R"("linha\nnova\ttab\r")"},
        {u"\u0001", R"("\u0001")"},
        {u"Açaí ção", "\"A\xC3\xA7"
                      "a\xC3\xAD \xC3\xA7\xC3\xA3o\""},
    };
    for (const auto& c : cases) {
        TNfceCaixaVO caixa;
        caixa.Nome = QString::fromUtf16(c.value);
        const std::string text = Json(caixa);
        EXPECT_NE(text.find(std::string("\"FNOME\":") + c.json + ","), std::string::npos) << text;
        auto copy = TJSonVO::JSONToObject<TNfceCaixaVO>(text);
        EXPECT_EQ(copy->Nome, caixa.Nome);
    }
}

// Ids are given out depth first in field order. Only some positions are asserted: 2 before 3, then
// 4, 5 and 7.
TEST(JsonForm, IdsNumberObjectsDepthFirstInFieldOrder) {
    TNfceConfiguracaoVO configuracao;
    const std::string text = Json(configuracao);
    // The configuration is 1; the resolution child 2 and its list 3; then register 4, company 5.
    const auto at = [&](const char* needle) { return text.find(needle); };
    EXPECT_LT(at(R"("type":"NfceResolucaoVO.TNfceResolucaoVO","id":2)"), at(R"("id":3)"));
    EXPECT_NE(at(R"("type":"NfceCaixaVO.TNfceCaixaVO","id":4)"), std::string::npos) << text;
    EXPECT_NE(at(R"("type":"EmpresaVO.TEmpresaVO","id":5)"), std::string::npos) << text;
    EXPECT_NE(at(R"("type":"NfceConfiguracaoLeitorSerVO.TNfceConfiguracaoLeitorSerVO","id":7)"), std::string::npos);
}

TEST(JsonForm, UnknownTypeCannotBeInstantiated) {
    try {
        // The error message names the unknown type exactly as it appears in the text.
        TJSonVO::JSONToObject(std::string_view(R"({"type":"Nada.TNada","id":1,"fields":{}})"));
        FAIL() << "no error";
    } catch (const EQuorError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Internal: Cannot instantiate type Nada.TNada"));
    }
}

TEST(JsonForm, NullGivesNothingAndRefsResolve) {
    // The text "null" gives a null pointer. The "ref" to id 2 gives an object equal to the
    // operator but stored separately, so the two fields never share one instance.
    EXPECT_EQ(TJSonVO::JSONToObject(std::string_view("null")), nullptr);
    // A second mention of the same object by "ref" gives an equal copy.
    const std::string text =
        R"({"type":"NfceMovimentoVO.TNfceMovimentoVO","id":1,"fields":{"FID":3,)"
        R"("FNfceOperadorVO":{"type":"NfceOperadorVO.TNfceOperadorVO","id":2,"fields":{"FID":9,"FLOGIN":"ana"}},)"
        R"("FNfceGerenteVO":{"type":"NfceOperadorVO.TNfceOperadorVO","ref":2}}})";
    auto movimento = TJSonVO::JSONToObject<TNfceMovimentoVO>(text);
    ASSERT_TRUE(movimento->NfceGerenteVO);
    EXPECT_EQ(movimento->NfceGerenteVO->Login, QStringLiteral("ana"));
    EXPECT_NE(movimento->NfceGerenteVO.get(), movimento->NfceOperadorVO.get());
}

TEST(JsonForm, MalformedInputGivesClearErrors) {
    // Each entry must throw: bad syntax, a missing type, a string where a number is expected, an
    // array as fields, a malformed list, a number no double holds, and a repeated child whose
    // earlier object a later "ref" names.
    const char* cases[] = {
        "{",                                                                   // not JSON
        R"({"id":1})",                                                         // no type
        R"({"type":"NfceCaixaVO.TNfceCaixaVO","id":1,"fields":{"FID":"x"}})",  // wrong kind
        R"({"type":"NfceCaixaVO.TNfceCaixaVO","id":1,"fields":[]})",           // fields not an object
        R"({"type":"NfceResolucaoVO.TNfceResolucaoVO","id":1,"fields":{"FListaNfcePosicaoComponentesVO":)"
        R"({"type":"x","id":2,"fields":{"FListHelper":[1],"FItems":[{"type":"NfceCaixaVO.TNfceCaixaVO","id":3}]}}}})",
        R"({"type":"NfceCaixaVO.TNfceCaixaVO","id":1,"fields":{"FID":1e400}})",  // no double holds it
        // a child named twice: the first one, which the "ref" names, would be gone
        R"({"type":"NfceMovimentoVO.TNfceMovimentoVO","id":1,"fields":{"FNfceOperadorVO":{"type":)"
        R"("NfceOperadorVO.TNfceOperadorVO","id":2},"FNfceOperadorVO":null,"FNfceGerenteVO":)"
        R"({"type":"NfceOperadorVO.TNfceOperadorVO","ref":2}}})",
    };
    for (const char* text : cases)
        EXPECT_THROW(TJSonVO::JSONToObject(std::string_view(text)), EQuorError) << text;
    // Hostile nesting neither overflows the stack nor reaches a walker.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(TJSonVO::JSONToObject(deep), EQuorError);
    const std::string deepField = R"({"type":"NfceCaixaVO.TNfceCaixaVO","id":1,"fields":{"FNADA":)" +
                                  std::string(100000, '[') + std::string(100000, ']') + "}}";
    EXPECT_TRUE(TJSonVO::JSONToObject(deepField));
    rapidjson::Document document;
    // Parse itself accepts the deep text here; the error comes from ValueToText.
    TJSonVO::Parse(document, deep);
    EXPECT_THROW(TJSonVO::ValueToText(document), EQuorError);
    const std::string quoted =
        R"({"type":"NfceCaixaVO.TNfceCaixaVO","id":1,"fields":{"FNOME":")" + std::string(200, '[') + R"("}})";
    EXPECT_EQ(TJSonVO::JSONToObject<TNfceCaixaVO>(quoted)->Nome, QString(200, QLatin1Char('[')));
}

}  // namespace
