/*
 * Tests how a controller's list result reaches a registered dataset. A fake controller operation
 * hands a prepared list of cash-register objects to the return handler, and the suite checks that
 * the in-memory table is filled row by row, that the returned-list slot is freed afterwards, and
 * that a failed fill stops but re-enables views. It also checks the depth-first search for
 * associated objects that fills dotted display columns, and the table's own editing rules and Qt
 * model signals. The controller classes are registered once for the suite. Each test binds a fresh
 * table in SetUp and unbinds it in TearDown, so a test that binds another dataset must unbind it
 * itself.
 */
#include <QDateTime>
#include <gtest/gtest.h>

#include "controller/Controller.h"
#include "controller/MemTable.h"
#include "model/NfceCaixaVO.h"
#include "model/NfceMovimentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/TributOperacaoFiscalVO.h"
#include "support/RecordingErrorBox.h"
#include "support/TestCallContext.h"

namespace {

// Registry names take the "Unit.TClass" form. The second class is registered with no operations,
// so calls to it reach a known class that has nothing to run.
const QString kCaixas = QStringLiteral("TesteCaixaController.TTesteCaixaController");
const QString kOperacoes = QStringLiteral("TesteOperacaoController.TTesteOperacaoController");

// Ids are numbered 1, 2, 3… in the order given, so {{"Um",0},{"Dois",1}} gives Id 1 "Um" and Id 2
// "Dois". DataCadastro takes the raw TDateTime number, which lets tests use 0 and fractional days.
std::unique_ptr<TObjectList<TNfceCaixaVO>> Caixas(std::initializer_list<std::pair<QString, TDateTime>> rows) {
    auto list = std::make_unique<TObjectList<TNfceCaixaVO>>();
    int id = 0;
    for (const auto& [nome, data] : rows) {
        auto caixa = std::make_unique<TNfceCaixaVO>();
        caixa->Id = ++id;
        caixa->Nome = nome;
        caixa->DataCadastro = data;
        list->Add(std::move(caixa));
    }
    return list;
}

// The list for the next Consulta call. Consulta moves it out, so it stays empty until a test sets
// it again.
std::unique_ptr<TObjectList<TNfceCaixaVO>> g_proximaLista;

struct TTesteCaixaController {
    // Passes the queued list to TratarRetorno instead of returning it, which is the path that
    // fills the bound dataset. The filter argument is ignored.
    static void Consulta(const QString&) { TController::TratarRetorno(std::move(g_proximaLista)); }
};

class DatasetDelivery : public ::testing::Test {
protected:
    // Runs once for the whole suite. A Lista call goes through the class's TratarListaRetorno, and
    // the REST suite shows that a class without it cannot take a list.
    static void SetUpTestSuite() {
        TControllerClassBuilder(kCaixas)
            .Method("Consulta", &TTesteCaixaController::Consulta, Access::Read)
            .Method("TratarListaRetorno", &TController::TratarListaRetorno, Access::Read)
            .Register();
        // Registered with no methods, so it only serves as the class of a call in the
        // display-column test.
        TControllerClassBuilder(kOperacoes).Register();
    }

    // ID, NOME and DATA_CADASTRO match attributes of the cash-register object. OUTRO matches none,
    // so it must stay null after a fill.
    void SetUp() override {
        table.AddField("ID", MemTable::FieldType::Integer);
        table.AddField("NOME", MemTable::FieldType::String);
        table.AddField("DATA_CADASTRO", MemTable::FieldType::DateTime);
        table.AddField("OUTRO", MemTable::FieldType::String);
        // Binding the table on the registry entry is what sends a Lista result of this class into
        // it.
        TControllerRegistry::Require(kCaixas).SetDataSet(&table);
    }
    // Unbinds the table so the shared registry entry never keeps a pointer to this fixture's table
    // after the table is destroyed.
    void TearDown() override { TControllerRegistry::Require(kCaixas).SetDataSet(nullptr); }

    // The call context for the test thread. The local suite shows that a thread without a context
    // makes no call.
    TestCallContext contexto;
    MemTable table;
    // Collects the error messages shown during a test so they can be checked.
    RecordingErrorBox box;
};

TEST_F(DatasetDelivery, TwoTierQueryFillsTheDatasetAndFreesTheList) {
    // In 45000.5 the .5 is half a day, so the time of day read back is 12:00. The value 1 is one
    // day after the zero date.
    g_proximaLista = Caixas({{"Um", 0}, {"Dois", 1}, {"Três", 45000.5}});
    // The two-tier dispatch runs Consulta in this process, and its list is delivered to the bound
    // table.
    TController::ExecutarMetodo(kCaixas, "Consulta", {"ID>0"}, "GET", "Lista");
    EXPECT_TRUE(box.Empty());
    // The list slot is empty after the fill, because the list was consumed and freed.
    EXPECT_EQ(TController::ListaObjetosRetorno(), nullptr);
    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_TRUE(table.IsOpen());
    EXPECT_FALSE(table.ControlsDisabled());
    // After a fill the current record is the first row (0), not the last one appended.
    EXPECT_EQ(table.RecNo(), 0);
    EXPECT_EQ(table.FieldValue("NOME").toString(), "Um");
    // Value takes (row, column). Row 1 is the second object, whose Id is 2.
    EXPECT_EQ(table.Value(1, 0).toInt(), 2);
    // The zero date is null; the day after it is a real date; the time of day is kept.
    EXPECT_TRUE(table.IsNull(0, 2));
    EXPECT_EQ(table.Value(1, 2).toDateTime(), QDateTime(QDate(1899, 12, 31), QTime(0, 0)));
    EXPECT_EQ(table.Value(2, 2).toDateTime().time(), QTime(12, 0));
    // A field that no attribute names is left alone.
    EXPECT_TRUE(table.IsNull(0, 3));

    // An empty list empties the dataset and leaves it open.
    g_proximaLista = Caixas({});
    // The same call with an empty list removes the three earlier rows. The table stays open rather
    // than being closed.
    TController::ExecutarMetodo(kCaixas, "Consulta", {"ID>0"}, "GET", "Lista");
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.IsOpen());
}

TEST_F(DatasetDelivery, RegisteringAgainKeepsTheDataset) {
    // Registering the same name again replaces the method set but keeps the bound dataset. Only
    // Consulta is given here, so TratarListaRetorno is gone.
    TControllerClassBuilder(kCaixas).Method("Consulta", &TTesteCaixaController::Consulta, Access::Read).Register();
    EXPECT_EQ(TControllerRegistry::Require(kCaixas).GetDataSet(), &table);
    EXPECT_FALSE(TControllerRegistry::Require(kCaixas).HasMethod("TratarListaRetorno"));
    // Restores the suite's registration, because the registry is shared by every later test.
    SetUpTestSuite();  // back to the suite's own operations
}

TEST_F(DatasetDelivery, WithoutADatasetOnlyTheSlotIsUsed) {
    // With no dataset bound, the list still passes through the handler and is freed, but the table
    // receives nothing.
    TControllerRegistry::Require(kCaixas).SetDataSet(nullptr);
    g_proximaLista = Caixas({{"Um", 0}});
    TController::ExecutarMetodo(kCaixas, "Consulta", {"ID>0"}, "GET", "Lista");
    EXPECT_TRUE(box.Empty());
    EXPECT_EQ(TController::ListaObjetosRetorno(), nullptr);
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST_F(DatasetDelivery, AFailedFillKeepsTheRowsPostedAndReEnablesControls) {
    // This table's NOME column is an integer, so a name that is not a number cannot be stored.
    MemTable strict;
    strict.AddField("ID", MemTable::FieldType::Integer);
    strict.AddField("NOME", MemTable::FieldType::Integer);  // cannot take a name
    TControllerRegistry::Require(kCaixas).SetDataSet(&strict);
    // "10" converts and is posted. "onze" fails, so the fill stops there and "12" is never
    // reached, which leaves one row.
    g_proximaLista = Caixas({{"10", 0}, {"onze", 0}, {"12", 0}});
    TController::ExecutarMetodo(kCaixas, "Consulta", {"ID>0"}, "GET", "Lista");
    // Exactly one message is shown, and it names the field that refused the value.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(box.shown[0].text.contains("NOME"));
    EXPECT_EQ(strict.RecordCount(), 1);
    // Controls are re-enabled and the failed record is not left in edit mode, so the table stays
    // usable after the error.
    EXPECT_FALSE(strict.ControlsDisabled());
    EXPECT_FALSE(strict.IsEditing());
}

TEST_F(DatasetDelivery, DisplayColumnComesFromTheAssociatedObject) {
    MemTable operacoes;
    operacoes.AddField("ID", MemTable::FieldType::Integer);
    // In a dotted column name, the part before the dot names an associated object and the part
    // after it names that object's field.
    operacoes.AddField("CFOP.DESCRICAO", MemTable::FieldType::String);
    TControllerRegistry::Require(kOperacoes).SetDataSet(&operacoes);

    auto list = std::make_unique<TObjectList<TTributOperacaoFiscalVO>>();
    auto comCfop = std::make_unique<TTributOperacaoFiscalVO>();
    // A new fiscal operation object already holds a CFOP object, so its description can be set
    // directly.
    comCfop->CfopVO->Descricao = QStringLiteral("Venda");
    list->Add(std::move(comCfop));
    auto semCfop = std::make_unique<TTributOperacaoFiscalVO>();
    // The second object has no CFOP object, so its display column must stay null rather than fail.
    semCfop->CfopVO.reset();
    list->Add(std::move(semCfop));

    // PreencherDataSet takes no class name; it fills the dataset of the class of the last call.
    // This call, to an operation the class lacks, only sets that class, and its error is cleared
    // on the next line.
    TController::ExecutarMetodo(kOperacoes, "Nada", {}, "GET", "");  // names the controller of the call
    box.Clear();
    TController::PreencherDataSet(*list);
    ASSERT_EQ(operacoes.RecordCount(), 2);
    EXPECT_EQ(operacoes.Value(0, 1).toString(), "Venda");
    EXPECT_TRUE(operacoes.IsNull(1, 1));
    // Unbinds the local table before it goes out of scope.
    TControllerRegistry::Require(kOperacoes).SetDataSet(nullptr);
}

// The name has the form "Field.TClass", and the search walks the object's to-one associations
// depth first. Here the CFOP object sits two levels down, under the fiscal operation.
TEST(LocalizarObjetoAssociado, SearchesToOneChildrenDepthFirst) {
    TNfeCabecalhoVO venda;
    venda.TributOperacaoFiscalVO->CfopVO->Cfop = 5102;
    const TVO* cfop = TController::LocalizarObjetoAssociado(venda, "CfopVO.TCfopVO");
    EXPECT_EQ(cfop, venda.TributOperacaoFiscalVO->CfopVO.get());
    // A direct child is found at the first level.
    EXPECT_EQ(TController::LocalizarObjetoAssociado(venda, "EmpresaVO.TEmpresaVO"), venda.EmpresaVO.get());
    // Lists are not searched, and a name that no association declares finds nothing.
    EXPECT_EQ(TController::LocalizarObjetoAssociado(venda, "NfeDetalheVO.TNfeDetalheVO"), nullptr);
    // Once the middle link is removed, the CFOP object below it can no longer be reached.
    venda.TributOperacaoFiscalVO.reset();
    EXPECT_EQ(TController::LocalizarObjetoAssociado(venda, "CfopVO.TCfopVO"), nullptr);
}

// An empty slot of the wanted class ends the search of its level: the empty
// operator is not filled from the manager, which has the same class.
TEST(LocalizarObjetoAssociado, AnEmptySlotEndsItsLevel) {
    // Only the manager is given a login. The operator slot is still found by its name while it is
    // filled.
    TNfceMovimentoVO movimento;
    movimento.NfceGerenteVO->Login = QStringLiteral("gerente");
    EXPECT_EQ(TController::LocalizarObjetoAssociado(movimento, "NfceOperadorVO.TNfceOperadorVO"),
              movimento.NfceOperadorVO.get());
    movimento.NfceOperadorVO.reset();
    // With the operator slot empty, the search stops at that level and does not fall through to
    // the manager, which has the same class.
    EXPECT_EQ(TController::LocalizarObjetoAssociado(movimento, "NfceOperadorVO.TNfceOperadorVO"), nullptr);
    // Other classes are still found.
    EXPECT_EQ(TController::LocalizarObjetoAssociado(movimento, "NfceTurnoVO.TNfceTurnoVO"),
              movimento.NfceTurnoVO.get());
}

// Append opens a new record, SetFieldValue fills it, and Post stores it and emits rowsInserted for
// attached views.
TEST(MemTableModel, AppendPostAndViewSignals) {
    MemTable table;
    table.AddField("ID", MemTable::FieldType::Integer);
    table.AddField("VALOR", MemTable::FieldType::Float);
    int inserted = 0;
    int resets = 0;
    QObject::connect(&table, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&table, &QAbstractItemModel::modelReset, [&] { ++resets; });

    table.Append();
    table.SetFieldValue("ID", 1);
    table.SetFieldValue("VALOR", 2.5);
    table.Post();
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(table.rowCount(), 1);
    // Model column 1 is the second field added, VALOR.
    EXPECT_EQ(table.data(table.index(0, 1)).toDouble(), 2.5);
    EXPECT_EQ(table.headerData(1, Qt::Horizontal).toString(), "VALOR");

    // While controls are disabled, views hear of the changes once, at the end.
    table.DisableControls();
    // While controls are disabled, these three posts emit no rowsInserted. EnableControls then
    // emits a single modelReset instead.
    for (int i = 0; i < 3; ++i) {
        table.Append();
        table.Post();
    }
    EXPECT_EQ(inserted, 1);
    table.EnableControls();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(table.RecordCount(), 4);
    // Row 3 is the last of the rows posted without values, so its ID is null.
    EXPECT_TRUE(table.IsNull(3, 0));

    // SetFieldValue needs an open Append. A value that does not fit the field type and an unknown
    // field name also throw EQuorError.
    EXPECT_THROW(table.SetFieldValue("ID", 1), EQuorError);  // not editing
    table.Append();
    EXPECT_THROW(table.SetFieldValue("ID", "x"), EQuorError);
    EXPECT_THROW(table.SetFieldValue("NADA", 1), EQuorError);
    // Cancel drops the appended record, so the count stays at 4.
    table.Cancel();
    EXPECT_EQ(table.RecordCount(), 4);
}

TEST(MemTableModel, PostedRowsChangeAndGo) {
    MemTable table;
    table.AddField("ID", MemTable::FieldType::Integer);
    for (int id = 1; id <= 3; ++id) {
        table.Append();
        table.SetFieldValue("ID", id);
        table.Post();
    }
    int changed = 0;
    int removed = 0;
    QObject::connect(&table, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&table, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });

    // SetValue changes a posted row in place without Append/Post and emits dataChanged. A wrong
    // type, or row 3 when only rows 0–2 exist, throws.
    table.SetValue(1, 0, 20);
    EXPECT_EQ(table.Value(1, 0).toInt(), 20);
    EXPECT_EQ(changed, 1);
    EXPECT_THROW(table.SetValue(1, 0, "x"), EQuorError);
    EXPECT_THROW(table.SetValue(3, 0, 1), EQuorError);

    // The current record (the last posted) is removed: the new last one becomes current.
    ASSERT_EQ(table.RecNo(), 2);
    table.DeleteRow(2);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(table.RecordCount(), 2);
    // The row holding ID 20 is now the last row and becomes current.
    EXPECT_EQ(table.FieldValue("ID").toInt(), 20);
    // A row before the current one: the current record stays on its row.
    table.DeleteRow(0);
    // Deleting row 0 moves the current record's index down by one, so it still reads ID 20.
    EXPECT_EQ(table.FieldValue("ID").toInt(), 20);
    // Only row 0 remains, so row 1 is out of range.
    EXPECT_THROW(table.DeleteRow(1), EQuorError);
    table.DeleteRow(0);
    EXPECT_TRUE(table.IsEmpty());
    // An empty table reports end of file.
    EXPECT_TRUE(table.Eof());
}

}  // namespace
