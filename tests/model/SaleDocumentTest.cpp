/*
 * Describes the JSON that ToJSON writes for a sale header and its items, and the deep copy that
 * CloneAs makes of them. EmptyChild and EmptyList build the exact text of an unfilled child and of
 * an empty owning list, with the object id each one receives; JsonProbe splits member names and
 * ids out of the text. Ids are given in the order the writer reaches the objects, depth first,
 * starting at 1 in each conversion. The capacity test shows that a list writes its whole storage,
 * with unused slots as null. The clone tests check that the copy shares no child, list or element
 * with the original.
 */
#include <gtest/gtest.h>

#include "JsonProbe.h"
#include "ModelPrinters.h"
#include "model/NfeCabecalhoVO.h"

// The sale header and its items: what a new document looks like on the wire,
// how the objects of one conversion are numbered, and what a copy carries.
namespace {

using JsonProbe::IdList;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives only the opening of a child object, up to its first member: EmptyChild("FNfeCanaVO",
// "NfeCanaVO.TNfeCanaVO", 13) yields
// "FNfeCanaVO":{"type":"NfeCanaVO.TNfeCanaVO","id":13,"fields":{"FID":0, so the child's other
// fields need not be spelled out.
std::string EmptyChild(const std::string& field, const std::string& qualifiedName, int id) {
    return "\"" + field + "\":{\"type\":\"" + qualifiedName + "\",\"id\":" + std::to_string(id) +
           ",\"fields\":{\"FID\":0,";
}

// Gives the whole text of an empty owning list: FListHelper holds the count 0, and an empty FItems
// matches only while the storage capacity is 0.
std::string EmptyList(const std::string& field, const std::string& elementName, int id) {
    return "\"" + field + "\":{\"type\":\"System.Generics.Collections.TObjectList<" + elementName +
           ">\",\"id\":" + std::to_string(id) +
           ",\"fields\":{\"FOwnsObjects\":true,\"FListHelper\":[0],\"FItems\":[]}}";
}

struct Member {
    const char* field;
    const char* qualifiedName;
    int id;
};

// ---- a new header ----------------------------------------------------------------

TEST(NewSaleHeader, NineEmptyChildrenTravelWithKeyZero) {
    // Ids 4, 10 and 11 are missing from this table: 4 is the fiscal operation's CfopVO, and 10 and
    // 11 are the transport's two lists.
    const Member children[] = {
        {"FEmpresaVO", "EmpresaVO.TEmpresaVO", 2},
        {"FTributOperacaoFiscalVO", "TributOperacaoFiscalVO.TTributOperacaoFiscalVO", 3},
        {"FNfeEmitenteVO", "NfeEmitenteVO.TNfeEmitenteVO", 5},
        {"FNfeDestinatarioVO", "NfeDestinatarioVO.TNfeDestinatarioVO", 6},
        {"FNfeLocalRetiradaVO", "NfeLocalRetiradaVO.TNfeLocalRetiradaVO", 7},
        {"FNfeLocalEntregaVO", "NfeLocalEntregaVO.TNfeLocalEntregaVO", 8},
        {"FNfeTransporteVO", "NfeTransporteVO.TNfeTransporteVO", 9},
        {"FNfeFaturaVO", "NfeFaturaVO.TNfeFaturaVO", 12},
        {"FNfeCanaVO", "NfeCanaVO.TNfeCanaVO", 13},
    };
    const std::string text = TNfeCabecalhoVO().ToJSON();
    for (const Member& child : children)
        EXPECT_TRUE(Contains(text, EmptyChild(child.field, child.qualifiedName, child.id))) << child.field;

    // The company child creates no address: it travels as null, inside the company object.
    EXPECT_TRUE(Contains(text, R"("FTIPO_CONTROLE_ESTOQUE":"","FEnderecoPrincipal":null}},"FTributOperacaoFiscalVO":)"))
        << text;
}

TEST(NewSaleHeader, TenEmptyListsTravelWithCountZero) {
    // Ids 16 to 25 follow the 15 objects of the children and their nested lists, in member order.
    const Member lists[] = {
        {"FListaNfeReferenciadaVO", "NfeReferenciadaVO.TNfeReferenciadaVO", 16},
        {"FListaNfeNfReferenciadaVO", "NfeNfReferenciadaVO.TNfeNfReferenciadaVO", 17},
        {"FListaNfeCteReferenciadoVO", "NfeCteReferenciadoVO.TNfeCteReferenciadoVO", 18},
        {"FListaNfeProdRuralReferenciadaVO", "NfeProdRuralReferenciadaVO.TNfeProdRuralReferenciadaVO", 19},
        {"FListaNfeCupomFiscalReferenciadoVO", "NfeCupomFiscalReferenciadoVO.TNfeCupomFiscalReferenciadoVO", 20},
        {"FListaNfeAcessoXmlVO", "NfeAcessoXmlVO.TNfeAcessoXmlVO", 21},
        {"FListaNfeDetalheVO", "NfeDetalheVO.TNfeDetalheVO", 22},
        {"FListaNfeDuplicataVO", "NfeDuplicataVO.TNfeDuplicataVO", 23},
        {"FListaNfeFormaPagamentoVO", "NfeFormaPagamentoVO.TNfeFormaPagamentoVO", 24},
        {"FListaNfeProcessoReferenciadoVO", "NfeProcessoReferenciadoVO.TNfeProcessoReferenciadoVO", 25},
    };
    const std::string text = TNfeCabecalhoVO().ToJSON();
    for (const Member& list : lists)
        EXPECT_TRUE(Contains(text, EmptyList(list.field, list.qualifiedName, list.id))) << list.field;
    // The last list closes the header.
    EXPECT_TRUE(text.ends_with(R"("FListHelper":[0],"FItems":[]}}}})")) << text;
}

TEST(NewSaleHeader, TransportAndCaneChildrenCarryTheirOwnEmptyLists) {
    // These lists sit inside NfeTransporteVO (id 9) and NfeCanaVO (id 13) and take the ids right
    // after their owner, before the next header child.
    const Member lists[] = {
        {"FListaNfeTransporteReboqueVO", "NfeTransporteReboqueVO.TNfeTransporteReboqueVO", 10},
        {"FListaNfeTransporteVolumeVO", "NfeTransporteVolumeVO.TNfeTransporteVolumeVO", 11},
        {"FListaNfeCanaFornecimentoDiarioVO", "NfeCanaFornecimentoDiarioVO.TNfeCanaFornecimentoDiarioVO", 14},
        {"FListaNfeCanaDeducoesSafraVO", "NfeCanaDeducoesSafraVO.TNfeCanaDeducoesSafraVO", 15},
    };
    const std::string text = TNfeCabecalhoVO().ToJSON();
    for (const Member& list : lists)
        EXPECT_TRUE(Contains(text, EmptyList(list.field, list.qualifiedName, list.id))) << list.field;
}

TEST(NewSaleHeader, MembersFollowTheFieldOrderNotThePropertyOrder) {
    // 95 members in all; indexes 76 and 85 mark where the children and then the lists begin, after
    // the plain fields at 0–75.
    const std::vector<std::string> names = JsonProbe::FieldNames(TNfeCabecalhoVO().ToJSON());
    ASSERT_EQ(names.size(), 95u);
    const std::pair<std::size_t, const char*> positions[] = {
        {0, "FID"},
        {1, "FID_VENDEDOR"},
        {2, "FID_NFCE_MOVIMENTO"},
        {8, "FUF_EMITENTE"},
        {13, "FSERIE"},
        {14, "FNUMERO"},
        {15, "FDATA_HORA_EMISSAO"},
        {22, "FCHAVE_ACESSO"},
        {27, "FCONSUMIDOR_PRESENCA"},
        {66, "FTROCO"},
        {75, "FSTATUS_NOTA"},
        {76, "FEmpresaVO"},
        {85, "FListaNfeReferenciadaVO"},
        {94, "FListaNfeProcessoReferenciadoVO"},
    };
    for (const auto& [index, name] : positions)
        EXPECT_EQ(names[index], name) << "member " << index + 1;

    // The properties themselves keep the table's order: Numero is the second.
    EXPECT_EQ(TNfeCabecalhoVO::StaticClassInfo().Properties[1].Name, "Numero");
}

TEST(NewSaleHeader, PresenceIndicatorTravelsUnderItsOwnFieldName) {
    const TProperty* presence = TNfeCabecalhoVO::StaticClassInfo().FindProperty("ConsumidorPresenca");
    ASSERT_TRUE(presence && presence->Column);
    // The column is INDICADOR_PRESENCA but the JSON member is FCONSUMIDOR_PRESENCA, so the writer
    // names members by FieldName, not by column name.
    EXPECT_EQ(presence->Column->Name(), "INDICADOR_PRESENCA");
    EXPECT_EQ(presence->FieldName, "FCONSUMIDOR_PRESENCA");

    TNfeCabecalhoVO header;
    header.ConsumidorPresenca = QStringLiteral("1");
    const std::string text = header.ToJSON();
    // The member sits between its neighbours in field order, with the value that was set.
    EXPECT_TRUE(Contains(text, R"("FCONSUMIDOR_OPERACAO":0,"FCONSUMIDOR_PRESENCA":"1","FPROCESSO_EMISSAO":0)")) << text;
    EXPECT_FALSE(Contains(text, "INDICADOR_PRESENCA"));
}

// ---- object ids --------------------------------------------------------------------

TEST(SaleHeaderIds, ItemsAreNumberedWhenTheirListIsReached) {
    TNfeCabecalhoVO header;
    // One empty item makes its subtree appear in the ids: the item is 23, its product, unit and
    // taxes follow, and the remaining header lists resume at 38.
    header.ListaNfeDetalheVO->Add(std::make_unique<TNfeDetalheVO>());

    // Depth first in member order: FCfopVO (4) follows its owner, the fiscal operation (3), and
    // each list takes its id before its elements, as FListaNfeDetalheVO (22) before FItems[0]
    // (23).
    const IdList expected = {
        {"", 1},
        {"FEmpresaVO", 2},
        {"FTributOperacaoFiscalVO", 3},
        {"FCfopVO", 4},
        {"FNfeEmitenteVO", 5},
        {"FNfeDestinatarioVO", 6},
        {"FNfeLocalRetiradaVO", 7},
        {"FNfeLocalEntregaVO", 8},
        {"FNfeTransporteVO", 9},
        {"FListaNfeTransporteReboqueVO", 10},
        {"FListaNfeTransporteVolumeVO", 11},
        {"FNfeFaturaVO", 12},
        {"FNfeCanaVO", 13},
        {"FListaNfeCanaFornecimentoDiarioVO", 14},
        {"FListaNfeCanaDeducoesSafraVO", 15},
        {"FListaNfeReferenciadaVO", 16},
        {"FListaNfeNfReferenciadaVO", 17},
        {"FListaNfeCteReferenciadoVO", 18},
        {"FListaNfeProdRuralReferenciadaVO", 19},
        {"FListaNfeCupomFiscalReferenciadoVO", 20},
        {"FListaNfeAcessoXmlVO", 21},
        {"FListaNfeDetalheVO", 22},
        {"FItems[0]", 23},
        {"FProdutoVO", 24},
        {"FUnidadeProdutoVO", 25},
        {"FNfeDetEspecificoVeiculoVO", 26},
        {"FNfeDetEspecificoCombustivelVO", 27},
        {"FNfeDetalheImpostoIcmsVO", 28},
        {"FNfeDetalheImpostoIpiVO", 29},
        {"FNfeDetalheImpostoIiVO", 30},
        {"FNfeDetalheImpostoPisVO", 31},
        {"FNfeDetalheImpostoCofinsVO", 32},
        {"FNfeDetalheImpostoIssqnVO", 33},
        {"FListaNfeDeclaracaoImportacaoVO", 34},
        {"FListaNfeExportacaoVO", 35},
        {"FListaNfeDetEspecificoMedicamentoVO", 36},
        {"FListaNfeDetEspecificoArmamentoVO", 37},
        {"FListaNfeDuplicataVO", 38},
        {"FListaNfeFormaPagamentoVO", 39},
        {"FListaNfeProcessoReferenciadoVO", 40},
    };
    EXPECT_EQ(JsonProbe::Ids(header.ToJSON()), expected);
}

TEST(SaleHeaderIds, EachConversionStartsAgainAtOne) {
    TNfeCabecalhoVO header;
    header.ListaNfeDetalheVO->Add(std::make_unique<TNfeDetalheVO>());
    const std::string first = header.ToJSON();
    // A second conversion gives the same text, so the id counter is not carried from one call to
    // the next.
    EXPECT_EQ(header.ToJSON(), first);
    // The item converted on its own is object 1, its product 2.
    const IdList ids = JsonProbe::Ids((*header.ListaNfeDetalheVO)[0]->ToJSON());
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids[0], (std::pair<std::string, int>{"", 1}));
    EXPECT_EQ(ids[1], (std::pair<std::string, int>{"FProdutoVO", 2}));
}

// ---- a new item ----------------------------------------------------------------------

TEST(NewSaleItem, ChildrenTravelAsEmptyObjectsAndListsAsEmptyLists) {
    const std::string text = TNfeDetalheVO().ToJSON();
    // The unit (3) follows the product (2) because it is the product's own child, written before
    // the item's next member.
    const Member children[] = {
        {"FProdutoVO", "ProdutoVO.TProdutoVO", 2},
        {"FUnidadeProdutoVO", "UnidadeProdutoVO.TUnidadeProdutoVO", 3},
        {"FNfeDetEspecificoVeiculoVO", "NfeDetEspecificoVeiculoVO.TNfeDetEspecificoVeiculoVO", 4},
        {"FNfeDetEspecificoCombustivelVO", "NfeDetEspecificoCombustivelVO.TNfeDetEspecificoCombustivelVO", 5},
        {"FNfeDetalheImpostoIcmsVO", "NfeDetalheImpostoIcmsVO.TNfeDetalheImpostoIcmsVO", 6},
        {"FNfeDetalheImpostoIpiVO", "NfeDetalheImpostoIpiVO.TNfeDetalheImpostoIpiVO", 7},
        {"FNfeDetalheImpostoIiVO", "NfeDetalheImpostoIiVO.TNfeDetalheImpostoIiVO", 8},
        {"FNfeDetalheImpostoPisVO", "NfeDetalheImpostoPisVO.TNfeDetalheImpostoPisVO", 9},
        {"FNfeDetalheImpostoCofinsVO", "NfeDetalheImpostoCofinsVO.TNfeDetalheImpostoCofinsVO", 10},
        {"FNfeDetalheImpostoIssqnVO", "NfeDetalheImpostoIssqnVO.TNfeDetalheImpostoIssqnVO", 11},
    };
    for (const Member& child : children)
        EXPECT_TRUE(Contains(text, EmptyChild(child.field, child.qualifiedName, child.id))) << child.field;

    // The lists take ids 12–15, after the item's children and the product's nested unit.
    const Member lists[] = {
        {"FListaNfeDeclaracaoImportacaoVO", "NfeDeclaracaoImportacaoVO.TNfeDeclaracaoImportacaoVO", 12},
        {"FListaNfeExportacaoVO", "NfeExportacaoVO.TNfeExportacaoVO", 13},
        {"FListaNfeDetEspecificoMedicamentoVO", "NfeDetEspecificoMedicamentoVO.TNfeDetEspecificoMedicamentoVO", 14},
        {"FListaNfeDetEspecificoArmamentoVO", "NfeDetEspecificoArmamentoVO.TNfeDetEspecificoArmamentoVO", 15},
    };
    for (const Member& list : lists)
        EXPECT_TRUE(Contains(text, EmptyList(list.field, list.qualifiedName, list.id))) << list.field;
}

TEST(NewSaleItem, TransientFlagsTravelButAreNeverStored) {
    TNfeDetalheVO item;
    item.Persiste = QStringLiteral("S");
    item.Cadastrado = QStringLiteral("N");
    // Both flags are written to JSON, after FVALOR_IPI_DEVOLVIDO and before the first child, even
    // though neither is stored.
    EXPECT_TRUE(
        Contains(item.ToJSON(), R"("FVALOR_IPI_DEVOLVIDO":0,"FPersiste":"S","FCadastrado":"N","FProdutoVO":{)"));

    struct TransientCase {
        const char* property;
        const char* column;
        const char* field;
    };
    const TransientCase cases[] = {
        {"Persiste", "PERSISTE", "FPersiste"},
        {"Cadastrado", "CADASTRADO", "FCadastrado"},
    };
    for (const auto& c : cases) {
        const TProperty* p = TNfeDetalheVO::StaticClassInfo().FindProperty(c.property);
        ASSERT_TRUE(p && p->Column) << c.property;
        EXPECT_EQ(p->Column->Name(), c.column);
        EXPECT_TRUE(p->Column->Transiente()) << c.property;
        // A transient column makes IsStoredColumn false even though the property has a column.
        EXPECT_FALSE(p->IsStoredColumn()) << c.property;
        EXPECT_EQ(p->FieldName, c.field);
    }
}

// ---- the item list's capacity -----------------------------------------------------

TEST(SaleHeaderItems, ThreeItemsAddedOneAtATimeLeaveOneEmptySlot) {
    TNfeCabecalhoVO header;
    for (int number = 1; number <= 3; ++number) {
        auto item = std::make_unique<TNfeDetalheVO>();
        item->NumeroItem = number;
        header.ListaNfeDetalheVO->Add(std::move(item));
    }
    EXPECT_EQ(header.ListaNfeDetalheVO->Count(), 3);
    // Adding items one at a time grows the storage to 4 for three items, and the spare slot is
    // written too.
    EXPECT_EQ(header.ListaNfeDetalheVO->Capacity(), 4);

    const std::string text = header.ToJSON();
    EXPECT_TRUE(Contains(text, R"("FListaNfeDetalheVO":{"type":"System.Generics.Collections.TObjectList<)"
                               R"(NfeDetalheVO.TNfeDetalheVO>","id":22,"fields":{"FOwnsObjects":true,)"
                               R"("FListHelper":[3],"FItems":[{"type":"NfeDetalheVO.TNfeDetalheVO","id":23,)"))
        << text;
    // The unused fourth slot appears as null, right before the list closes.
    EXPECT_TRUE(Contains(text, R"(,null]}},"FListaNfeDuplicataVO":)")) << text;

    // Parsing the text lets the test index the storage by position instead of matching text
    // fragments.
    const rapidjson::Document document = JsonProbe::Parse(text);
    const auto& storage = document["fields"]["FListaNfeDetalheVO"]["fields"]["FItems"];
    ASSERT_EQ(storage.Size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(storage[i]["fields"]["FNUMERO_ITEM"].GetInt(), i + 1);
    EXPECT_TRUE(storage[3].IsNull());
}

// ---- the copy of a sale ------------------------------------------------------------

// A sale as the till builds it: emitter and recipient filled, two items with
// their product and ICMS, one payment form.
std::unique_ptr<TNfeCabecalhoVO> FilledSale() {
    auto header = std::make_unique<TNfeCabecalhoVO>();
    header->Numero = QStringLiteral("000123");
    header->NfeEmitenteVO->Nome = QStringLiteral("Mercado Boa Vista");
    header->NfeDestinatarioVO->CpfCnpj = QStringLiteral("12345678909");
    // A transport volume puts a list element inside a child, so the clone checks reach an object
    // two levels down.
    header->NfeTransporteVO->ListaNfeTransporteVolumeVO->Add(std::make_unique<TNfeTransporteVolumeVO>());
    for (int number = 1; number <= 2; ++number) {
        auto item = std::make_unique<TNfeDetalheVO>();
        item->NumeroItem = number;
        item->ProdutoVO->Nome = QStringLiteral("Produto %1").arg(number);
        item->ProdutoVO->UnidadeProdutoVO->Sigla = QStringLiteral("UN");
        item->NfeDetalheImpostoIcmsVO->ValorIcms = 1.8L * number;
        header->ListaNfeDetalheVO->Add(std::move(item));
    }
    auto payment = std::make_unique<TNfeFormaPagamentoVO>();
    payment->Valor = 10.5L;
    payment->NfceTipoPagamentoVO->Descricao = QStringLiteral("Dinheiro");
    header->ListaNfeFormaPagamentoVO->Add(std::move(payment));
    return header;
}

TEST(SaleHeaderClone, CopiesEveryChildAndEveryListDeeply) {
    std::unique_ptr<TNfeCabecalhoVO> original = FilledSale();
    std::unique_ptr<TNfeCabecalhoVO> copy = CloneAs(*original);
    // Equal JSON shows equal values, counts and nesting; the loop below then shows that none of
    // the objects are shared.
    EXPECT_EQ(copy->ToJSON(), original->ToJSON());

    // Walks the properties through the descriptor, so every child and list the header declares is
    // checked without being named here.
    for (const TProperty& p : TNfeCabecalhoVO::StaticClassInfo().Properties) {
        if (p.Kind == TPropertyKind::Child) {
            ASSERT_TRUE(p.Child().Get(*copy)) << p.Name.toStdString();
            EXPECT_NE(p.Child().Get(*copy), p.Child().Get(*original)) << p.Name.toStdString();
        } else if (p.Kind == TPropertyKind::List) {
            const TObjectListBase* source = p.List().Get(*original);
            const TObjectListBase* target = p.List().Get(*copy);
            ASSERT_TRUE(target) << p.Name.toStdString();
            EXPECT_NE(target, source) << p.Name.toStdString();
            ASSERT_EQ(target->Count(), source->Count()) << p.Name.toStdString();
            // Capacity is copied as well, so the copy's JSON, which writes the whole storage
            // including null slots, matches the original's.
            EXPECT_EQ(target->Capacity(), source->Capacity()) << p.Name.toStdString();
            // Every element must be a new object, not the original's pointer placed in a new list.
            for (int i = 0; i < source->Count(); ++i)
                EXPECT_NE(target->ItemAt(i), source->ItemAt(i)) << p.Name.toStdString();
        }
    }
    // Grandchildren are copies too.
    EXPECT_NE((*copy->ListaNfeDetalheVO)[0]->ProdutoVO.get(), (*original->ListaNfeDetalheVO)[0]->ProdutoVO.get());
    EXPECT_NE(copy->NfeTransporteVO->ListaNfeTransporteVolumeVO->ItemAt(0),
              original->NfeTransporteVO->ListaNfeTransporteVolumeVO->ItemAt(0));
}

TEST(SaleHeaderClone, TheCopyLivesOnItsOwn) {
    std::unique_ptr<TNfeCabecalhoVO> original = FilledSale();
    std::unique_ptr<TNfeCabecalhoVO> copy = CloneAs(*original);
    // The copy's text is taken before the original is changed in any way.
    const std::string before = copy->ToJSON();

    // Changing the original does not reach the copy, and freeing it leaves the copy whole.
    (*original->ListaNfeDetalheVO)[1]->ProdutoVO->Nome = QStringLiteral("alterado");
    // Removes the payment from the original's list; the copy's own payment must still be there
    // afterwards.
    original->ListaNfeFormaPagamentoVO->DeleteAt(0);
    original->NfeEmitenteVO->Nome.clear();
    // Freeing the original ends every object it owns, so the reads below touch only objects the
    // copy owns.
    original.reset();

    EXPECT_EQ(copy->ToJSON(), before);
    ASSERT_TRUE(copy->ListaNfeDetalheVO && copy->ListaNfeFormaPagamentoVO);
    // The copy keeps the name set in FilledSale, not the "alterado" written to the original.
    EXPECT_EQ((*copy->ListaNfeDetalheVO)[1]->ProdutoVO->Nome, "Produto 2");
    EXPECT_EQ((*copy->ListaNfeFormaPagamentoVO)[0]->NfceTipoPagamentoVO->Descricao, "Dinheiro");
}

}  // namespace
