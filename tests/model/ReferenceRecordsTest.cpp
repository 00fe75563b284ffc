/*
 * Checks class descriptors and JSON output for the product catalogue, the customer view, the
 * fiscal operation and the till's configuration and movement. JsonProbe pulls member names and
 * object ids out of a VO's ToJSON text, which the tests compare with fixed orders and fragments.
 * The display-column tests follow CfopDescricao through its attribute, a clone of it and a copy of
 * its owner. A parameterised suite, built from TClassRegistry::All, checks each association's
 * column pair against both classes. The last tests describe what a newly constructed configuration
 * and movement contain.
 */
#include <gtest/gtest.h>

#include "JsonProbe.h"
#include "ModelPrinters.h"
#include "model/NfceConfiguracaoVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/ProdutoVO.h"
#include "model/TributOperacaoFiscalVO.h"
#include "model/ViewNfceClienteVO.h"

// The catalogue, the fiscal operation and the till records: the classes whose
// JSON members do not follow their properties, the one display column, and
// the children that configuration and movement create.
namespace {

// A plain substring test, used to match JSON fragments without having to spell out the text around
// them.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ---- field orders ------------------------------------------------------------------

struct FieldOrderCase {
    // The class's StaticClassInfo accessor, called in the loop to reach the descriptor.
    const TVOClass& (*info)();
    std::vector<std::string> members;
};

TEST(FieldOrder, ClassesWithTheirOwnMemberOrder) {
    const FieldOrderCase cases[] = {
        {&TProdutoVO::StaticClassInfo,
         {"FID",
          "FID_TRIBUT_ICMS_CUSTOM_CAB",
          "FID_UNIDADE_PRODUTO",
          "FID_ALMOXARIFADO",
          "FID_GRUPO_TRIBUTARIO",
          "FID_MARCA_PRODUTO",
          "FID_SUBGRUPO",
          "FGTIN",
          "FCODIGO_INTERNO",
          "FNCM",
          "FNOME",
          "FDESCRICAO",
          "FDESCRICAO_PDV",
          "FVALOR_COMPRA",
          "FVALOR_VENDA",
          "FPRECO_VENDA_MINIMO",
          "FPRECO_SUGERIDO",
          "FCUSTO_UNITARIO",
          "FCUSTO_PRODUCAO",
          "FCUSTO_MEDIO_LIQUIDO",
          "FPRECO_LUCRO_ZERO",
          "FPRECO_LUCRO_MINIMO",
          "FPRECO_LUCRO_MAXIMO",
          "FMARKUP",
          "FQUANTIDADE_ESTOQUE",
          "FQUANTIDADE_ESTOQUE_ANTERIOR",
          "FESTOQUE_MINIMO",
          "FESTOQUE_MAXIMO",
          "FESTOQUE_IDEAL",
          "FEXCLUIDO",
          "FINATIVO",
          "FDATA_CADASTRO",
          "FEX_TIPI",
          "FCODIGO_LST",
          "FCLASSE_ABC",
          "FIAT",
          "FIPPT",
          "FTIPO_ITEM_SPED",
          "FPESO",
          "FPORCENTO_COMISSAO",
          "FPONTO_PEDIDO",
          "FLOTE_ECONOMICO_COMPRA",
          "FALIQUOTA_ICMS_PAF",
          "FALIQUOTA_ISSQN_PAF",
          "FTOTALIZADOR_PARCIAL",
          "FCODIGO_BALANCA",
          "FDATA_ALTERACAO",
          "FTIPO",
          "FUnidadeProdutoVO"}},
        {&TViewNfceClienteVO::StaticClassInfo,
         {"FID",
          "FID_OPERACAO_FISCAL",
          "FNOME",
          "FEMAIL",
          "FCPF",
          "FRG",
          "FORGAO_RG",
          "FDATA_EMISSAO_RG",
          "FSEXO",
          "FDATA_CADASTRO",
          "FID_PESSOA",
          "FID_ATIVIDADE_FOR_CLI",
          "FID_SITUACAO_FOR_CLI",
          "FDESDE",
          "FLOGRADOURO",
          "FNUMERO",
          "FCOMPLEMENTO",
          "FBAIRRO",
          "FCIDADE",
          "FCEP",
          "FMUNICIPIO_IBGE",
          "FUF",
          "FFONE"}},
        {&TTributOperacaoFiscalVO::StaticClassInfo,
         {"FID", "FID_EMPRESA", "FDESCRICAO", "FDESCRICAO_NA_NF", "FCFOP", "FOBSERVACAO", "FCfopDescricao", "FCfopVO"}},
    };
    for (const auto& c : cases) {
        const TVOClass& info = c.info();
        // Create builds a default instance through the descriptor, so the member order is checked
        // on an object with every field at its default value.
        std::unique_ptr<TVO> vo = info.Create();
        EXPECT_EQ(JsonProbe::FieldNames(vo->ToJSON()), c.members) << info.QualifiedNameUtf8;

        // The order is the class's own: walking the properties gives another one.
        std::vector<std::string> byProperty;
        // One entry per property in the descriptor's order; the test only requires this to differ
        // from the JSON order, not to equal any particular sequence.
        for (const TProperty& p : info.Properties)
            byProperty.push_back(p.FieldName.toStdString());
        EXPECT_NE(byProperty, c.members) << info.QualifiedNameUtf8;
    }
}

TEST(FieldOrder, CustomerViewStartsWithItsLastProperty) {
    const TVOClass& info = TViewNfceClienteVO::StaticClassInfo();
    // The last property listed is IdOperacaoFiscal, yet its field FID_OPERACAO_FISCAL is the
    // second JSON member, right after FID.
    EXPECT_EQ(info.Properties.back().Name, "IdOperacaoFiscal");

    TViewNfceClienteVO cliente;
    cliente.Id = 7;
    cliente.IdOperacaoFiscal = 3;
    cliente.Nome = QStringLiteral("Ana");
    // The root is always object id 1, while FID carries the Id property's value of 7; the two
    // numbers are unrelated.
    EXPECT_TRUE(cliente.ToJSON().starts_with(
        R"({"type":"ViewNfceClienteVO.TViewNfceClienteVO","id":1,"fields":{"FID":7,"FID_OPERACAO_FISCAL":3,"FNOME":"Ana",)"));
}

TEST(FieldOrder, ProductKeysComeBeforeTheCodeAndTheUnitClosesIt) {
    const std::string text = TProdutoVO().ToJSON();
    EXPECT_TRUE(text.starts_with(R"({"type":"ProdutoVO.TProdutoVO","id":1,"fields":{"FID":0,)"
                                 R"("FID_TRIBUT_ICMS_CUSTOM_CAB":0,"FID_UNIDADE_PRODUTO":0,"FID_ALMOXARIFADO":0,)"
                                 R"("FID_GRUPO_TRIBUTARIO":0,"FID_MARCA_PRODUTO":0,"FID_SUBGRUPO":0,"FGTIN":"",)"))
        << text;
    // The unit is the product's last member, so the text ends with four closing braces: the unit's
    // fields, the unit, the product's fields and the product.
    EXPECT_TRUE(text.ends_with(R"("FTIPO":"","FUnidadeProdutoVO":{"type":"UnidadeProdutoVO.TUnidadeProdutoVO",)"
                               R"("id":2,"fields":{"FID":0,"FSIGLA":"","FDESCRICAO":"","FPODE_FRACIONAR":""}}}})"))
        << text;
}

TEST(FieldOrder, FiscalOperationWritesItsDisplayFieldAfterTheNote) {
    TTributOperacaoFiscalVO operacao;
    operacao.Cfop = 5102;
    operacao.CfopDescricao = QStringLiteral("Venda de mercadoria");
    operacao.Observacao = QStringLiteral("obs");
    operacao.CfopVO->Cfop = 5102;
    // CfopDescricao is written between the stored fields and the CfopVO child, and it keeps its
    // own text: CfopVO's FDESCRICAO stays empty because only its Cfop was set.
    EXPECT_TRUE(operacao.ToJSON().ends_with(
        R"("FCFOP":5102,"FOBSERVACAO":"obs","FCfopDescricao":"Venda de mercadoria",)"
        R"("FCfopVO":{"type":"CfopVO.TCfopVO","id":2,"fields":{"FID":0,"FCFOP":5102,"FDESCRICAO":"","FAPLICACAO":""}}}})"))
        << operacao.ToJSON();
}

// ---- the display column ------------------------------------------------------------

TEST(DisplayColumn, IsShownButNeverStored) {
    const TVOClass& info = TTributOperacaoFiscalVO::StaticClassInfo();
    const TProperty* display = info.FindProperty("CfopDescricao");
    ASSERT_TRUE(display && display->ColumnDisplay);
    // For this property, Column and ColumnDisplay point at the same attribute object, so code that
    // reads Column still finds it.
    EXPECT_EQ(display->Column, display->ColumnDisplay);
    EXPECT_EQ(display->FieldName, "FCfopDescricao");
    // IsStoredColumn is false even though Column is set; the attribute is transient, as the clone
    // test confirms.
    EXPECT_FALSE(display->IsStoredColumn());
    EXPECT_EQ(display->Formatter, nullptr);

    // It is the one display column of the model.
    int displayColumns = 0;
    // Counts over every property of every registered class, so any further display column breaks
    // the expected count of 1.
    for (const TVOClass* cls : TClassRegistry::All()) {
        for (const TProperty& p : cls->Properties)
            displayColumns += p.ColumnDisplay ? 1 : 0;
    }
    EXPECT_EQ(displayColumns, 1);
}

TEST(DisplayColumn, ItsCloneIsAPlainColumnTheCallerOwns) {
    const TProperty* display = TTributOperacaoFiscalVO::StaticClassInfo().FindProperty("CfopDescricao");
    ASSERT_TRUE(display && display->Column);
    std::unique_ptr<TColumn> clone = display->Column->Clone();
    ASSERT_TRUE(clone);
    // Clone returns a new object owned by the caller, and its dynamic type is plain TColumn,
    // whatever subclass the display attribute is.
    EXPECT_NE(clone.get(), display->Column);
    EXPECT_EQ(typeid(*clone), typeid(TColumn));

    // Changing or freeing the clone leaves the class's attribute alone.
    clone->SetCaption(QStringLiteral("outra"));
    clone->SetTransiente(false);
    clone.reset();
    EXPECT_EQ(display->Column->Caption(), QStringLiteral("Descrição CFOP"));
    EXPECT_TRUE(display->Column->Transiente());
    // The display attribute still names the class it shows.
    EXPECT_EQ(display->ColumnDisplay->QualifiedName(), "CfopVO.TCfopVO");
}

TEST(DisplayColumn, ACopiedOperationKeepsTheShownTextAndItsOwnCfop) {
    TTributOperacaoFiscalVO operacao;
    operacao.Cfop = 5102;
    operacao.CfopDescricao = QStringLiteral("Venda de mercadoria");
    operacao.CfopVO->Cfop = 5102;
    operacao.CfopVO->Descricao = QStringLiteral("Venda de mercadoria");

    // CloneAs returns a unique_ptr of the same class; the copy holds its own CfopVO object, which
    // the pointer comparison below checks.
    std::unique_ptr<TTributOperacaoFiscalVO> copy = CloneAs(operacao);
    EXPECT_EQ(copy->CfopDescricao, operacao.CfopDescricao);
    ASSERT_TRUE(copy->CfopVO);
    EXPECT_NE(copy->CfopVO.get(), operacao.CfopVO.get());
    EXPECT_EQ(copy->CfopVO->Cfop, 5102);
    // Equal JSON covers the plain fields, the display text and the nested CfopVO all at once.
    EXPECT_EQ(copy->ToJSON(), operacao.ToJSON());
}

// ---- associations ------------------------------------------------------------------

// Every child names a column of the child's class and one of its own; a pair
// written the wrong way round points at a column that the class does not have.
class EveryAssociation : public ::testing::TestWithParam<const TVOClass*> {};

TEST_P(EveryAssociation, JoinsAColumnOfTheChildToAColumnOfTheOwner) {
    const TVOClass& info = *GetParam();
    for (const TProperty& p : info.Properties) {
        if (!p.Association)
            continue;
        // For a list the child's class is its element class, otherwise the child class;
        // ForeingColumn is looked up on that class and LocalColumn on the owner.
        const TVOClass& child = p.Kind == TPropertyKind::List ? p.List().ElementClass() : p.Child().ChildClass();
        EXPECT_TRUE(child.FindColumn(p.Association->ForeingColumn()))
            << p.Name.toStdString() << ": " << p.Association->ForeingColumn().toStdString();
        EXPECT_TRUE(info.FindColumn(p.Association->LocalColumn()))
            << p.Name.toStdString() << ": " << p.Association->LocalColumn().toStdString();
        // ManyValued must be set exactly when the property is a list, and for no other kind.
        EXPECT_EQ(p.ManyValued != nullptr, p.Kind == TPropertyKind::List) << p.Name.toStdString();
    }
}

// Test names keep the part after the first dot, e.g. "NfeCabecalhoVO.TNfeCabecalhoVO" becomes
// "TNfeCabecalhoVO"; with no dot, find gives npos, npos + 1 wraps to 0, and the whole name is
// used.
std::string ClassName(const ::testing::TestParamInfo<const TVOClass*>& info) {
    std::string name = info.param->QualifiedNameUtf8;
    return name.substr(name.find('.') + 1);
}

// Collects each class that has at least one child or list property; the break leaves the inner
// loop at the first such property, so no class is pushed twice.
std::vector<const TVOClass*> ClassesWithChildren() {
    std::vector<const TVOClass*> classes;
    for (const TVOClass* info : TClassRegistry::All()) {
        for (const TProperty& p : info->Properties) {
            if (p.Kind == TPropertyKind::Child || p.Kind == TPropertyKind::List) {
                classes.push_back(info);
                break;
            }
        }
    }
    return classes;
}

// One test instance per collected class, named with ClassName, so a failure names the class whose
// pair is wrong.
INSTANTIATE_TEST_SUITE_P(Registry, EveryAssociation, ::testing::ValuesIn(ClassesWithChildren()), ClassName);

// Covers both directions: a referenced record joins its ID to a key column of the owner
// (EmpresaVO: ID to ID_EMPRESA), while an owned record joins its foreign key to the owner's ID
// (NfeEmitenteVO: ID_NFE_CABECALHO to ID); CfopVO joins CFOP to CFOP.
TEST(Association, ChildrenFoundByTheOwnersColumnOrByTheirOwn) {
    struct PairCase {
        const TVOClass& (*info)();
        const char* property;
        const char* foreing;
        const char* local;
    };
    const PairCase cases[] = {
        {&TNfeCabecalhoVO::StaticClassInfo, "EmpresaVO", "ID", "ID_EMPRESA"},
        {&TNfeCabecalhoVO::StaticClassInfo, "TributOperacaoFiscalVO", "ID", "ID_TRIBUT_OPERACAO_FISCAL"},
        {&TNfeCabecalhoVO::StaticClassInfo, "NfeEmitenteVO", "ID_NFE_CABECALHO", "ID"},
        {&TNfeCabecalhoVO::StaticClassInfo, "ListaNfeDetalheVO", "ID_NFE_CABECALHO", "ID"},
        {&TNfeDetalheVO::StaticClassInfo, "ProdutoVO", "ID", "ID_PRODUTO"},
        {&TNfeFormaPagamentoVO::StaticClassInfo, "NfceTipoPagamentoVO", "ID", "ID_NFCE_TIPO_PAGAMENTO"},
        {&TTributOperacaoFiscalVO::StaticClassInfo, "CfopVO", "CFOP", "CFOP"},
        {&TNfceConfiguracaoVO::StaticClassInfo, "NfceResolucaoVO", "ID", "ID_NFCE_RESOLUCAO"},
        {&TNfceConfiguracaoVO::StaticClassInfo, "NfceConfiguracaoBalancaVO", "ID_NFCE_CONFIGURACAO", "ID"},
        {&TNfceMovimentoVO::StaticClassInfo, "NfceGerenteVO", "ID", "ID_GERENTE_SUPERVISOR"},
        {&TNfceMovimentoVO::StaticClassInfo, "NfceEmpresaVO", "ID", "ID_EMPRESA"},
    };
    for (const auto& c : cases) {
        const TProperty* p = c.info().FindProperty(c.property);
        ASSERT_TRUE(p && p->Association) << c.property;
        EXPECT_EQ(p->Association->ForeingColumn(), c.foreing) << c.property;
        EXPECT_EQ(p->Association->LocalColumn(), c.local) << c.property;
    }
}

// ---- the till configuration ------------------------------------------------------------

TEST(NewConfiguration, HasItsFiveChildrenAndACompanyWithoutAddress) {
    TNfceConfiguracaoVO configuracao;
    ASSERT_TRUE(configuracao.NfceResolucaoVO);
    ASSERT_TRUE(configuracao.NfceResolucaoVO->ListaNfcePosicaoComponentesVO);
    EXPECT_TRUE(configuracao.NfceResolucaoVO->ListaNfcePosicaoComponentesVO->IsEmpty());
    EXPECT_TRUE(configuracao.NfceCaixaVO);
    ASSERT_TRUE(configuracao.EmpresaVO);
    // The company's address stays null, unlike the five children, which all exist.
    EXPECT_EQ(configuracao.EmpresaVO->EnderecoPrincipal, nullptr);
    EXPECT_TRUE(configuracao.NfceConfiguracaoBalancaVO);
    EXPECT_TRUE(configuracao.NfceConfiguracaoLeitorSerVO);

    // Ids follow the depth-first walk: the root is 1, the resolution 2, and its list 3 before the
    // cash register child (4); the company takes 5, and its null address gets no id.
    const JsonProbe::IdList expected = {
        {"", 1},
        {"FNfceResolucaoVO", 2},
        {"FListaNfcePosicaoComponentesVO", 3},
        {"FNfceCaixaVO", 4},
        {"FEmpresaVO", 5},
        {"FNfceConfiguracaoBalancaVO", 6},
        {"FNfceConfiguracaoLeitorSerVO", 7},
    };
    const std::string text = configuracao.ToJSON();
    EXPECT_EQ(JsonProbe::Ids(text), expected);
    // The empty position list closes the resolution, which is why four braces come before
    // FNfceCaixaVO: the list's fields, the list, the resolution's fields and the resolution.
    EXPECT_TRUE(Contains(text, R"("FListHelper":[0],"FItems":[]}}}},"FNfceCaixaVO":)")) << text;
    // The null address is the company's last member, so the company's fields and object close
    // right after it.
    EXPECT_TRUE(Contains(text, R"("FEnderecoPrincipal":null}},"FNfceConfiguracaoBalancaVO":)")) << text;
}

TEST(NewConfiguration, TheCompanyAddressIsNeitherStoredNorLoaded) {
    const TProperty* address = TEmpresaVO::StaticClassInfo().FindProperty("EnderecoPrincipal");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->Kind, TPropertyKind::Child);
    // With no attributes and no association, the address is neither a column nor joined to
    // anything, but as a Child property it is still written to JSON once it is set.
    EXPECT_TRUE(address->Attributes.empty());
    EXPECT_EQ(address->Association, nullptr);
    EXPECT_FALSE(address->IsStoredColumn());
    EXPECT_EQ(address->FieldName, "FEnderecoPrincipal");

    // Once set, the address travels with the company.
    TEmpresaVO empresa;
    // The id is 2 because the company is the root of this conversion and the address is its first
    // object.
    empresa.EnderecoPrincipal = std::make_unique<TEmpresaEnderecoVO>();
    empresa.EnderecoPrincipal->Principal = QStringLiteral("S");
    EXPECT_TRUE(
        Contains(empresa.ToJSON(), R"("FEnderecoPrincipal":{"type":"EmpresaEnderecoVO.TEmpresaEnderecoVO","id":2,)"));
}

// ---- the till movement ---------------------------------------------------------------

TEST(NewMovement, HasTwoSeparateOperatorsAndThreeEmptyLists) {
    TNfceMovimentoVO movimento;
    ASSERT_TRUE(movimento.NfceOperadorVO);
    ASSERT_TRUE(movimento.NfceGerenteVO);
    EXPECT_NE(movimento.NfceOperadorVO.get(), movimento.NfceGerenteVO.get());
    movimento.NfceGerenteVO->Login = QStringLiteral("gerente");
    // The operator's login stays empty after the manager's is set, so the two properties hold
    // separate objects.
    EXPECT_TRUE(movimento.NfceOperadorVO->Login.isEmpty());

    const TObjectListBase* lists[] = {movimento.ListaNfceFechamentoVO.get(), movimento.ListaNfceSuprimentoVO.get(),
                                      movimento.ListaNfceSangriaVO.get()};
    for (const TObjectListBase* list : lists) {
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->IsEmpty());
        // A new list starts with capacity 0, which is also why it is written with an empty FItems.
        EXPECT_EQ(list->Capacity(), 0);
    }

    // Both operators are written in full: the manager is no reference to the operator.
    const std::string text = TNfceMovimentoVO().ToJSON();
    EXPECT_TRUE(
        Contains(text, R"("FNfceOperadorVO":{"type":"NfceOperadorVO.TNfceOperadorVO","id":5,"fields":{"FID":0,)"));
    EXPECT_TRUE(
        Contains(text, R"("FNfceGerenteVO":{"type":"NfceOperadorVO.TNfceOperadorVO","id":6,"fields":{"FID":0,)"));
    EXPECT_FALSE(Contains(text, R"("ref")"));
    // The company child travels under the field name of the configuration's and the header's.
    EXPECT_TRUE(Contains(text, R"(,"FEmpresaVO":{"type":"EmpresaVO.TEmpresaVO","id":3,)"));
    EXPECT_FALSE(Contains(text, "FNfceEmpresaVO"));

    const struct {
        const char* field;
        const char* element;
        int id;
    } emptyLists[] = {
        {"FListaNfceFechamentoVO", "NfceFechamentoVO.TNfceFechamentoVO", 7},
        {"FListaNfceSuprimentoVO", "NfceSuprimentoVO.TNfceSuprimentoVO", 8},
        {"FListaNfceSangriaVO", "NfceSangriaVO.TNfceSangriaVO", 9},
    };
    for (const auto& list : emptyLists) {
        // Every empty list is written with count [0] and an empty FItems; ids 7 to 9 follow the
        // two operator objects, 5 and 6.
        const std::string expected = std::string("\"") + list.field +
                                     "\":{\"type\":\"System.Generics.Collections.TObjectList<" + list.element +
                                     ">\",\"id\":" + std::to_string(list.id) +
                                     ",\"fields\":{\"FOwnsObjects\":true,\"FListHelper\":[0],\"FItems\":[]}}";
        EXPECT_TRUE(Contains(text, expected)) << list.field;
    }
}

}  // namespace
