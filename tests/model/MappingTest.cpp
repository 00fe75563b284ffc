/*
 * Checks the column and formatter attributes that the class descriptors attach to properties,
 * which are reached through each class's StaticClassInfo accessor and FindProperty. One
 * table-driven test compares each listed property's column name, caption, length, display places
 * and transient flag, plus its formatter mask and alignment where one is expected. A second test
 * walks every class in TClassRegistry::All. It requires each key to be shown in every place for
 * the seven named classes and nowhere for any other, and every key to share one formatter.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "ModelPrinters.h"
#include "model/DavCabecalhoVO.h"
#include "model/DavDetalheVO.h"
#include "model/EmpresaVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeCanaDeducoesSafraVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/NfeDetalheImpostoIssqnVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/ProdutoVO.h"
#include "model/TributOperacaoFiscalVO.h"

// The column attributes that break the patterns of their neighbours: accented
// and abbreviated captions, columns named apart from their property, display
// sets other than "all", and the one formatter without a mask.
namespace {

// The grid-and-lookup display set, built once so that whole sets can be compared with EXPECT_EQ; a
// mismatch prints through the PrintTo overload in ModelPrinters.h as a list of place names.
const TLocalDisplayColumn ldGridLookup{ldGrid, ldLookup};

// One row of expected attributes per property; info is the class's StaticClassInfo accessor,
// called inside the loop to reach the descriptor that owns the property.
struct ColumnCase {
    const TVOClass& (*info)();
    const char* property;
    const char* column;
    // UTF-16 so that accented captions such as "Custo Unitário" compare exactly after
    // QString::fromUtf16, with no dependence on the source file's encoding.
    const char16_t* caption;
    int width;
    TLocalDisplayColumn places;
    bool transient;
    const char* mask;  // nullptr: no formatter
    // Compared only when mask is non-null, because there is no formatter to read it from
    // otherwise.
    TAlignment alignment;
};

TEST(Mapping, ColumnsThatBreakThePattern) {
    // An empty mask and nullptr are different expectations: "" requires a formatter whose mask
    // text is empty, while nullptr requires the property to have no formatter at all.
    const ColumnCase cases[] = {
        {&TProdutoVO::StaticClassInfo, "CustoUnitario", "CUSTO_UNITARIO", u"Custo Unitário", 168, ldGridLookup, false,
         "###,###,##0.00", taRightJustify},
        {&TProdutoVO::StaticClassInfo, "CustoProducao", "CUSTO_PRODUCAO", u"Custo Produção", 168, ldGridLookup, false,
         "###,###,##0.00", taRightJustify},
        {&TTributOperacaoFiscalVO::StaticClassInfo, "Cfop", "CFOP", u"Cfop", 80, ldAll, false, "", taCenter},
        {&TTributOperacaoFiscalVO::StaticClassInfo, "IdEmpresa", "ID_EMPRESA", u"Id Empresa", 80, ldNone, false,
         "000000", taCenter},
        {&TEmpresaVO::StaticClassInfo, "IdMatriz", "ID_EMPRESA", u"Id Matriz", 80, ldAll, false, "000000", taCenter},
        {&TEmpresaVO::StaticClassInfo, "Cei", "CEI", u"CEI", 100, ldAll, false, nullptr, taLeftJustify},
        {&TEmpresaVO::StaticClassInfo, "CodigoCnaePrincipal", "CODIGO_CNAE_PRINCIPAL", u"CNAE Principal", 100, ldAll,
         false, nullptr, taLeftJustify},
        {&TEmpresaVO::StaticClassInfo, "Cnpj", "CNPJ", u"Cnpj", 112, ldAll, false, "##.###.###/####-##;0;_",
         taLeftJustify},
        {&TDavCabecalhoVO::StaticClassInfo, "HashRegistro", "LOGSS", u"Logss", 256, ldNone, false, nullptr,
         taLeftJustify},
        {&TDavDetalheVO::StaticClassInfo, "HashRegistro", "LOGSS", u"Logss", 256, ldAll, false, nullptr, taLeftJustify},
        {&TNfeDetalheImpostoIssqnVO::StaticClassInfo, "PaisSevicoPrestado", "PAIS_SEVICO_PRESTADO",
         u"Pais Sevico Prestado", 80, ldAll, false, "000000", taCenter},
        {&TNfeCanaDeducoesSafraVO::StaticClassInfo, "Decricao", "DECRICAO", u"Decricao", 450, ldAll, false, nullptr,
         taLeftJustify},
        {&TNfeFormaPagamentoVO::StaticClassInfo, "IdNfceTipoPagamento", "ID_NFCE_TIPO_PAGAMENTO", u"Id Tipo Pagamento",
         80, ldAll, false, "000000", taCenter},
        {&TNfeCabecalhoVO::StaticClassInfo, "IdNfceMovimento", "ID_NFCE_MOVIMENTO", u"Id Movimento", 80, ldNone, false,
         "000000", taCenter},
        {&TNfeCabecalhoVO::StaticClassInfo, "DigitoChaveAcesso", "DIGITO_CHAVE_ACESSO", u"Digito Chave Acesso", 80,
         ldAll, false, "000000", taCenter},
        {&TNfeDestinatarioVO::StaticClassInfo, "Persiste", "PERSISTE", u"Persiste", 60, ldNone, true, nullptr,
         taLeftJustify},
        {&TNfeDestinatarioVO::StaticClassInfo, "Cep", "CEP", u"Cep", 64, ldAll, false, "##.###-####;0;_",
         taLeftJustify},
    };
    for (const auto& c : cases) {
        // Labels every failure with the class and property, e.g. "EmpresaVO.TEmpresaVO.Cnpj",
        // because one test body covers many classes.
        const std::string where = c.info().QualifiedNameUtf8 + "." + c.property;
        const TProperty* p = c.info().FindProperty(QString::fromUtf8(c.property));
        // ASSERT ends the whole test, not just this row, so the dereferences below never meet a
        // missing property or column.
        ASSERT_TRUE(p && p->Column) << where;
        EXPECT_EQ(p->Column->Name(), c.column) << where;
        EXPECT_EQ(p->Column->Caption(), QString::fromUtf16(c.caption)) << where;
        EXPECT_EQ(p->Column->Length(), c.width) << where;
        EXPECT_EQ(p->Column->LocalDisplay(), c.places) << where;
        EXPECT_EQ(p->Column->Transiente(), c.transient) << where;
        // With no expected mask, the null formatter is the last check for the row, so the
        // alignment column of such rows is never compared.
        if (!c.mask) {
            EXPECT_EQ(p->Formatter, nullptr) << where;
            continue;
        }
        ASSERT_TRUE(p->Formatter) << where;
        EXPECT_EQ(p->Formatter->Formatter(), c.mask) << where;
        EXPECT_EQ(p->Formatter->Alignment(), c.alignment) << where;
    }
}

TEST(Mapping, SevenKeysAreShownInEveryPlaceAndTheRestNowhere) {
    const QSet<QString> shown = {
        "NfeCabecalhoVO.TNfeCabecalhoVO",
        "EmpresaVO.TEmpresaVO",
        "ProdutoLoteVO.TProdutoLoteVO",
        "CfopVO.TCfopVO",
        "TributOperacaoFiscalVO.TTributOperacaoFiscalVO",
        "DavCabecalhoVO.TDavCabecalhoVO",
        "NivelFormacaoVO.TNivelFormacaoVO",
    };
    // Counts the classes found in the set, so a name in shown that is not registered makes the
    // final count fall below 7.
    int all = 0;
    for (const TVOClass* info : TClassRegistry::All()) {
        // Every registered class must have an id property carrying an Id attribute; the first
        // class without one stops the test before the dereference on the next line.
        ASSERT_TRUE(info->IdProperty && info->IdProperty->Id) << info->QualifiedNameUtf8;
        const TId& id = *info->IdProperty->Id;
        // Membership is tested on the QString QualifiedName, while failure messages use its UTF-8
        // copy.
        if (shown.contains(info->QualifiedName)) {
            ++all;
            EXPECT_EQ(id.LocalDisplay(), ldAll) << info->QualifiedNameUtf8;
        } else {
            EXPECT_EQ(id.LocalDisplay(), ldNone) << info->QualifiedNameUtf8;
        }
        // Every key is a centred six-digit code.
        ASSERT_TRUE(info->IdProperty->Formatter) << info->QualifiedNameUtf8;
        EXPECT_EQ(info->IdProperty->Formatter->Formatter(), "000000");
        EXPECT_EQ(info->IdProperty->Formatter->Alignment(), taCenter);
    }
    // Seven matches means every name in shown is registered, because each registered class is
    // visited once.
    EXPECT_EQ(all, 7);
}

}  // namespace
