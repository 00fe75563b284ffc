/*
 * Tests the model's attribute types: how a display-place set answers membership queries, which
 * defaults the shorter constructors leave, and what cloning a display column yields. Each table
 * case builds a TColumn and a TId from the same declared set and queries both through the shared
 * TLocalDisplayHolder interface, so the two holders must answer alike. The clone test reads a real
 * property from the TTributOperacaoFiscalVO class info and expects a plain column that keeps name,
 * caption, length, places and the transient flag.
 */
#include <gtest/gtest.h>

#include "ModelPrinters.h"
#include "model/Atributos.h"
#include "model/TributOperacaoFiscalVO.h"

namespace {

// One table row: the declared set, the set passed to LocalDisplayContainsOneTheseItems, and the
// expected answers.
struct DisplayCase {
    TLocalDisplayColumn declared;
    TLocalDisplayColumn asked;
    bool isGrid, isLookup, isCombo, containsOne;
};

TEST(Atributos, DisplayPlaceTests) {
    // In the first row, declared {grid, lookup} and asked {combo, grid} share grid, so containsOne
    // is true. The third row asks the empty set, which overlaps nothing, so the answer is false
    // even though the declared set is not empty.
    const DisplayCase cases[] = {
        {{ldGrid, ldLookup}, {ldComboBox, ldGrid}, true, true, false, true},
        {{ldGrid, ldLookup}, {ldComboBox}, true, true, false, false},
        {{ldGrid, ldLookup}, {}, true, true, false, false},
        {ldAll, {}, true, true, true, false},
        {{}, ldAll, false, false, false, false},
        {{ldComboBox}, ldAll, false, false, true, true},
    };
    for (const auto& c : cases) {
        const TColumn column("X", "X", 10, c.declared, false);
        const TId id("ID", c.declared);
        for (const TLocalDisplayHolder* holder :
             {static_cast<const TLocalDisplayHolder*>(&column), static_cast<const TLocalDisplayHolder*>(&id)}) {
            EXPECT_EQ(holder->LocalDisplayIs(ldGrid), c.isGrid);
            EXPECT_EQ(holder->LocalDisplayIs(ldLookup), c.isLookup);
            EXPECT_EQ(holder->LocalDisplayIs(ldComboBox), c.isCombo);
            EXPECT_EQ(holder->LocalDisplayContainsOneTheseItems(c.asked), c.containsOne);
        }
    }
    // Ordinals beyond the byte are never members.
    EXPECT_FALSE(TLocalDisplayColumn::FromBits(0xFF).Contains(8));
    // The expected value 0b101 places ldGrid at bit 0 and ldComboBox at bit 2.
    EXPECT_EQ(TLocalDisplayColumn({ldGrid, ldComboBox}).Bits(), 0b101);
}

TEST(Atributos, ConstructorDefaults) {
    const TTable table("PRODUTO", "public");
    EXPECT_EQ(table.Name(), "PRODUTO");
    EXPECT_EQ(table.Schema(), "public");
    EXPECT_TRUE(table.Catalog().isEmpty());

    EXPECT_EQ(TFormatter("000000").Alignment(), taLeftJustify);
    EXPECT_EQ(TFormatter(taCenter).Formatter(), QString());

    // The four-argument form takes no length, so Length reads 0.
    const TColumn fourArguments("NOME", "Nome", ldAll, true);
    EXPECT_EQ(fourArguments.Length(), 0);
    EXPECT_TRUE(fourArguments.Transiente());

    EXPECT_TRUE(TGeneratedValue(sAuto).Generator().isEmpty());
    EXPECT_EQ(TId("ID").LocalDisplay(), TLocalDisplayColumn());
}

TEST(Atributos, DisplayColumnClonesToAPlainColumn) {
    const TProperty* property = TTributOperacaoFiscalVO::StaticClassInfo().FindProperty("CfopDescricao");
    ASSERT_TRUE(property && property->ColumnDisplay);
    EXPECT_EQ(property->ColumnDisplay->QualifiedName(), "CfopVO.TCfopVO");
    EXPECT_EQ(property->ColumnDisplay->FieldDisplayType(), ftString);

    // The clone is taken from property->Column, and the test requires that it is not a
    // TColumnDisplay.
    std::unique_ptr<TColumn> clone = property->Column->Clone();
    EXPECT_EQ(dynamic_cast<TColumnDisplay*>(clone.get()), nullptr);
    EXPECT_EQ(clone->Name(), "CFOP.DESCRICAO");
    EXPECT_EQ(clone->Caption(), QStringLiteral("Descrição CFOP"));
    EXPECT_EQ(clone->Length(), 200);
    EXPECT_EQ(clone->LocalDisplay(), (TLocalDisplayColumn{ldGrid, ldLookup}));
    EXPECT_TRUE(clone->Transiente());
}

}  // namespace
