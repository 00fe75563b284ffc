/*
 * Tests the document controllers (DAV pre-sale documents, receivables and lists of sale payments)
 * through the dispatcher and by direct calls. Helpers build DAV headers with numbered items and
 * recompute the MD5 record hash independently: clone the record, set its hash field to "0",
 * serialise it to JSON and hash it. The tests check the DAV number derived from the id, the hashes
 * stored in LOGSS for the header and the items, ids written back to items and to the controller's
 * MemTable dataset, and whether Altera inserts or updates each item. They also check that Exclui
 * is refused. A parameterised suite installs a database trigger that refuses one row part-way
 * through an operation, then checks that one box reports the failure and that the chosen query
 * answers are unchanged.
 */
#include <QCryptographicHash>
#include <QRegularExpression>
#include <array>
#include <functional>
#include <gtest/gtest.h>

#include "CatalogoFixture.h"
#include "controller/MemTable.h"
#include "model/DavCabecalhoVO.h"
#include "model/FinLancamentoReceberVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "persistence/QuorORM.h"

namespace {

using Catalogo::TesteCatalogo;

const QString kDav = QStringLiteral("DAVController.TDAVController");
const QString kReceber = QStringLiteral("FinLancamentoReceberController.TFinLancamentoReceberController");
const QString kFormaPagamento = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");

// MD5 of an ASCII text in lower-case hexadecimal, computed here on its own.
QString Md5(const QString& texto) {
    // The text is encoded as Latin-1 bytes; toHex gives 32 lower-case hexadecimal digits.
    return QString::fromLatin1(QCryptographicHash::hash(texto.toLatin1(), QCryptographicHash::Md5).toHex());
}

template <class TRegistro>
QString HashEsperado(const TRegistro& registro) {
    // The hash is computed on a copy, so the caller's record keeps its own hash. The hash field
    // reads "0" while hashing, so a stored hash never feeds into its own computation.
    auto copia = CloneAs(registro);
    copia->HashRegistro = QStringLiteral("0");
    return Md5(copia->ToJSONString());
}

// The hash of a stored DAV header, recomputed over the record read back whole.
QString HashGravado(int id) {
    // The header is read with its items, since the header's hash covers them. With no such id the
    // result is an empty string, which can never equal a 32-digit hash.
    auto armazenado = TQuorORM::ConsultarUmObjeto<TDavCabecalhoVO>(QStringLiteral("ID = %1").arg(id), true);
    return armazenado ? HashEsperado(*armazenado) : QString();
}

std::unique_ptr<TDavDetalheVO> ItemDav(int item, const char* nome, long double valor) {
    // The quantity is always 2, so the total is twice the unit value, for example 7.25 gives 14.5.
    auto detalhe = std::make_unique<TDavDetalheVO>();
    detalhe->Item = item;
    detalhe->NomeProduto = QString::fromLatin1(nome);
    detalhe->Quantidade = 2;
    detalhe->ValorUnitario = valor;
    detalhe->ValorTotal = 2 * valor;
    return detalhe;
}

std::unique_ptr<TDavCabecalhoVO> Dav(std::initializer_list<const char*> itens) {
    auto dav = std::make_unique<TDavCabecalhoVO>();
    dav->IdEmpresa = 1;
    dav->NomeDestinatario = QStringLiteral("Maria da Silva");
    dav->DataEmissao = 46000.5;
    dav->Situacao = QStringLiteral("P");
    dav->Valor = 30.5L;
    int numero = 0;
    // Items are numbered 1, 2, ... in the order given, each with a unit value of 7.25.
    for (const char* nome : itens)
        dav->ListaDavDetalheVO->Add(ItemDav(++numero, nome, 7.25L));
    return dav;
}

// The next id that the database gives a table.
void ProximoId(Catalogo::TBancoNovo& banco, const QString& tabela, int id) {
    // Setting the next id lets a test know ahead of time which id the database will assign.
    banco.ProximoId(tabela, id);
}

// ---- pre-sale documents ---------------------------------------------------------------

TEST(NumeroDav, TheIdPaddedWithZerosToTenDigits) {
    // Ids are padded with zeros to ten digits; the largest int already has ten digits, so it is
    // unchanged.
    const std::pair<int, const char*> casos[] = {
        {1, "0000000001"}, {42, "0000000042"}, {1234567890, "1234567890"}, {2147483647, "2147483647"}};
    for (const auto& [id, numero] : casos)
        EXPECT_EQ(TDAVController::NumeroDav(id), QString::fromLatin1(numero)) << id;
}

TEST_F(TesteCatalogo, DavInsereNumbersSignsAndLinksItsItems) {
    // The header will get id 42, so its number must be "0000000042".
    ProximoId(banco, QStringLiteral("DAV_CABECALHO"), 42);
    auto dav = Dav({"Arroz", "Feijao"});
    // A copy taken before Insere keeps the item names in their original order for comparison by
    // position.
    const auto comoDado = CloneAs(*dav);
    MemTable tabela;
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("NUMERO_DAV"), MemTable::FieldType::String);
    // The dataset is attached to the registered controller only for this call. It is detached
    // right after, because the MemTable lives on this test's stack.
    TControllerRegistry::Require(kDav).SetDataSet(&tabela);

    TController::ExecutarMetodo(kDav, QStringLiteral("Insere"), {dav.get()}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    TControllerRegistry::Require(kDav).SetDataSet(nullptr);
    // The message reads the first box only when the assertion fails, which is only when a box
    // exists.
    ASSERT_TRUE(box.Empty()) << box.shown.front().text.toStdString();

    // Insere writes the new id and the derived number back into the caller's object.
    EXPECT_EQ(dav->Id, 42);
    EXPECT_EQ(dav->NumeroDav, QStringLiteral("0000000042"));
    // The header's hash covers the document as it is stored, its items
    // included, while its hash field holds "0".
    const std::vector<QVariantList> cabecalho =
        banco.Linhas(QStringLiteral("SELECT NUMERO_DAV, LOGSS FROM DAV_CABECALHO WHERE ID = 42"));
    ASSERT_EQ(cabecalho.size(), 1u);
    EXPECT_EQ(cabecalho[0][0].toString(), QStringLiteral("0000000042"));
    EXPECT_EQ(cabecalho[0][1].toString(), HashGravado(dav->Id));
    EXPECT_EQ(dav->HashRegistro, cabecalho[0][1].toString());
    // The format is checked on its own, apart from the recomputation, so an empty or mis-shaped
    // hash cannot pass by matching an equally wrong one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(cabecalho[0][1].toString()).hasMatch());

    const std::vector<QVariantList> itens = banco.Linhas(
        QStringLiteral("SELECT ID, ID_DAV_CABECALHO, NUMERO_DAV, LOGSS, NOME_PRODUTO FROM DAV_DETALHE ORDER BY ID"));
    ASSERT_EQ(itens.size(), 2u);
    for (std::size_t i = 0; i < itens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(itens[i][1].toInt(), 42);
        EXPECT_EQ(itens[i][2].toString(), QStringLiteral("0000000042"));
        // Items are stored in the caller's order, so row i must hold item i's name.
        EXPECT_EQ(itens[i][4].toString(), (*comoDado->ListaDavDetalheVO)[static_cast<int>(i)]->NomeProduto);
        // Recomputed over the stored item, as it was before it had an id.
        auto armazenado =
            TQuorORM::ConsultarUmObjeto<TDavDetalheVO>(QStringLiteral("ID = %1").arg(itens[i][0].toInt()), false);
        ASSERT_NE(armazenado, nullptr);
        // The id is cleared because each item's hash was taken before the database gave it an id.
        armazenado->Id = 0;
        EXPECT_EQ(itens[i][3].toString(), HashEsperado(*armazenado));
        EXPECT_EQ((*dav->ListaDavDetalheVO)[static_cast<int>(i)]->HashRegistro, itens[i][3].toString());
        // The caller's item knows its id.
        EXPECT_EQ((*dav->ListaDavDetalheVO)[static_cast<int>(i)]->Id, itens[i][0].toInt());
    }

    // The stored header reaches the controller's dataset.
    ASSERT_EQ(tabela.RecordCount(), 1);
    // The dataset gets one record: the stored header with its id and number.
    tabela.First();
    EXPECT_EQ(tabela.FieldValue(QStringLiteral("ID")).toInt(), 42);
    EXPECT_EQ(tabela.FieldValue(QStringLiteral("NUMERO_DAV")).toString(), QStringLiteral("0000000042"));
}

// Recomputed over the stored record, read whole, the header's hash matches,
// with or without items.
TEST_F(TesteCatalogo, DavHashRecomputedOverTheStoredRecord) {
    // The first pass has no items and the second has two, so the header hash must hold both with
    // and without detail rows.
    for (const auto& itens : {std::initializer_list<const char*>{}, {"Arroz", "Feijao"}}) {
        auto dav = Dav(itens);
        TController::ExecutarMetodo(kDav, QStringLiteral("Insere"), {dav.get()}, QStringLiteral("PUT"),
                                    QStringLiteral("Objeto"));
        ASSERT_TRUE(box.Empty());
        auto armazenado = TQuorORM::ConsultarUmObjeto<TDavCabecalhoVO>(QStringLiteral("ID = %1").arg(dav->Id), true);
        ASSERT_NE(armazenado, nullptr);
        EXPECT_EQ(armazenado->ListaDavDetalheVO->Count(), static_cast<int>(itens.size()));
        EXPECT_EQ(armazenado->HashRegistro, HashEsperado(*armazenado)) << itens.size();
        // The stored hash is the same one that was handed back to the caller.
        EXPECT_EQ(armazenado->HashRegistro, dav->HashRegistro);
    }
}

// The items that Insere or Altera stored carry their ids back to the caller,
// so the same object can be sent again without storing its items twice.
TEST_F(TesteCatalogo, DavSecondAlteraDoesNotInsertTheItemsAgain) {
    auto dav = Dav({"Arroz", "Feijao"});
    TController::ExecutarMetodo(kDav, QStringLiteral("Insere"), {dav.get()}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    ASSERT_TRUE(box.Empty());
    // The new item has id 0, so Altera must insert it; the first two already carry ids from
    // Insere.
    dav->ListaDavDetalheVO->Add(ItemDav(3, "Farinha", 4.5L));
    // The first Altera gives the third item its id, so the second one updates it instead of
    // inserting again; the count stays at 3 both times.
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_TRUE(TDAVController::Altera(dav.get()));
        ASSERT_TRUE(box.Empty());
        EXPECT_EQ(banco.Contar(QStringLiteral("DAV_DETALHE")), 3) << vez;
        EXPECT_EQ(banco.Valor(QStringLiteral("SELECT LOGSS FROM DAV_CABECALHO")).toString(), HashGravado(dav->Id));
    }
    for (const TDavDetalheVO* item : *dav->ListaDavDetalheVO)
        EXPECT_EQ(
            banco.Valor(QStringLiteral("SELECT NOME_PRODUTO FROM DAV_DETALHE WHERE ID = %1").arg(item->Id)).toString(),
            item->NomeProduto);
}

TEST_F(TesteCatalogo, DavAlteraInsertsNewItemsAndUpdatesTheOthers) {
    // The one item from Insere gets id 7, and the item added by Altera gets id 8.
    ProximoId(banco, QStringLiteral("DAV_DETALHE"), 7);
    auto dav = Dav({"Arroz"});
    TController::ExecutarMetodo(kDav, QStringLiteral("Insere"), {dav.get()}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    ASSERT_EQ(banco.Valor(QStringLiteral("SELECT ID FROM DAV_DETALHE")).toInt(), 7);

    // Item [0] "Novo" has no id and is inserted as 8. Item [1] gets id 7, so it updates the stored
    // "Arroz" row to "Arroz integral".
    auto alterado = Dav({"Novo", "Arroz integral"});
    alterado->Id = dav->Id;
    alterado->NumeroDav = dav->NumeroDav;
    alterado->NomeDestinatario = QStringLiteral("Maria de Souza");
    (*alterado->ListaDavDetalheVO)[1]->Id = 7;

    EXPECT_TRUE(TDAVController::Altera(alterado.get()));
    EXPECT_TRUE(box.Empty());

    EXPECT_EQ(banco.Valor(QStringLiteral("SELECT LOGSS FROM DAV_CABECALHO")).toString(), HashGravado(dav->Id));
    // The new item's id is written back into the caller's object.
    EXPECT_EQ((*alterado->ListaDavDetalheVO)[0]->Id, 8);
    EXPECT_EQ(banco.Valor(QStringLiteral("SELECT NOME_DESTINATARIO FROM DAV_CABECALHO")).toString(),
              QStringLiteral("Maria de Souza"));
    const std::vector<QVariantList> itens = banco.Linhas(
        QStringLiteral("SELECT ID, NOME_PRODUTO, ID_DAV_CABECALHO, NUMERO_DAV FROM DAV_DETALHE ORDER BY ID"));
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(itens[0][0].toInt(), 7);
    EXPECT_EQ(itens[0][1].toString(), QStringLiteral("Arroz integral"));
    EXPECT_EQ(itens[1][1].toString(), QStringLiteral("Novo"));
    // Both rows, including the newly inserted one, point to the header and carry its number.
    for (const QVariantList& item : itens) {
        EXPECT_EQ(item[2].toInt(), dav->Id);
        EXPECT_EQ(item[3].toString(), dav->NumeroDav);
    }
}

TEST_F(TesteCatalogo, DavExcluiIsRefusedWithItsMessage) {
    auto dav = Dav({"Arroz"});
    TController::ExecutarMetodo(kDav, QStringLiteral("Insere"), {dav.get()}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    ASSERT_TRUE(box.Empty());
    TController::TratarRetorno(true);

    TController::ExecutarMetodo(kDav, QStringLiteral("Exclui"), {dav->Id}, QStringLiteral("DELETE"),
                                QStringLiteral("Boolean"));
    // The box text is the refusal message in TextoErro's form, and both tables still hold their
    // rows.
    EXPECT_EQ(ErroUnico(), TController::TextoErro(QStringLiteral("Não é permitido excluir uma DAV.")));
    EXPECT_EQ(banco.Contar(QStringLiteral("DAV_CABECALHO")), 1);
    EXPECT_EQ(banco.Contar(QStringLiteral("DAV_DETALHE")), 1);
}

// ---- receivables ----------------------------------------------------------------------------

TEST_F(TesteCatalogo, ReceivableWithThreeInstalments) {
    // The receivable will get id 12, which every instalment must then carry as its parent id.
    ProximoId(banco, QStringLiteral("FIN_LANCAMENTO_RECEBER"), 12);
    TFinLancamentoReceberVO lancamento;
    lancamento.IdCliente = 4;
    lancamento.QuantidadeParcela = 3;
    lancamento.ValorTotal = 300;
    for (int numero = 1; numero <= 3; ++numero) {
        auto parcela = std::make_unique<TFinParcelaReceberVO>();
        parcela->NumeroParcela = numero;
        parcela->Valor = 100;
        parcela->IdFinLancamentoReceber = 999;  // replaced by the new receivable's id
        lancamento.ListaParcelaReceberVO->Add(std::move(parcela));
    }
    MemTable tabela;
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    TControllerRegistry::Require(kReceber).SetDataSet(&tabela);
    // Insere stores the receivable and its three instalments in order 1 to 3, each linked to id
    // 12.
    TController::ExecutarMetodo(kReceber, QStringLiteral("Insere"), {&lancamento}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    TControllerRegistry::Require(kReceber).SetDataSet(nullptr);
    ASSERT_TRUE(box.Empty()) << box.shown.front().text.toStdString();

    EXPECT_EQ(banco.Valor(QStringLiteral("SELECT ID_CLIENTE FROM FIN_LANCAMENTO_RECEBER WHERE ID = 12")).toInt(), 4);
    const std::vector<QVariantList> parcelas = banco.Linhas(
        QStringLiteral("SELECT NUMERO_PARCELA, ID_FIN_LANCAMENTO_RECEBER FROM FIN_PARCELA_RECEBER ORDER BY ID"));
    ASSERT_EQ(parcelas.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parcelas[static_cast<std::size_t>(i)][0].toInt(), i + 1);
        EXPECT_EQ(parcelas[static_cast<std::size_t>(i)][1].toInt(), 12);
    }
    ASSERT_EQ(tabela.RecordCount(), 1);
    tabela.First();
    EXPECT_EQ(tabela.FieldValue(QStringLiteral("ID")).toInt(), 12);
}

// ---- payments of a sale ------------------------------------------------------------------------

TEST_F(TesteCatalogo, InsereListaStoresEveryPaymentInOrder) {
    // Gravados lists the expected FORMA and value text for each stored row, in insertion order.
    struct TCaso {
        const char* Nome;
        std::vector<std::pair<const char*, long double>> Pagamentos;
        std::vector<QVariantList> Gravados;
    };
    const TCaso casos[] = {
        {"empty", {}, {}},
        {"three",
         {{"01", 10.5L}, {"03", 0.01L}, {"04", 1234.56L}},
         {{"01", "10.5"}, {"03", "0.01"}, {"04", "1234.56"}}},
    };
    // Both cases share one sale, and the payment table is emptied at the start of each case.
    const int venda = TQuorORM::Inserir(TNfeCabecalhoVO());
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        banco.Sql(QStringLiteral("DELETE FROM NFE_FORMA_PAGAMENTO"));
        TVOList lista;
        for (const auto& [forma, valor] : caso.Pagamentos) {
            auto pagamento = std::make_unique<TNfeFormaPagamentoVO>();
            pagamento->IdNfeCabecalho = venda;
            pagamento->Forma = QString::fromLatin1(forma);
            pagamento->Valor = valor;
            lista.AddVO(std::move(pagamento));
        }
        // The empty list must also succeed, with no box and no rows.
        TController::ExecutarMetodo(kFormaPagamento, QStringLiteral("InsereLista"), {&lista}, QStringLiteral("PUT"),
                                    QStringLiteral("Boolean"));
        EXPECT_TRUE(box.Empty());
        // The separator is checked right after each call, not only in TearDown, so the trace names
        // the case that changed it.
        EXPECT_EQ(DecimalSeparator(), QLatin1Char(','));
        std::vector<QVariantList> gravados;
        for (const QVariantList& linha : banco.Linhas(
                 QStringLiteral("SELECT FORMA, VALOR, ID_NFE_CABECALHO FROM NFE_FORMA_PAGAMENTO ORDER BY ID"))) {
            EXPECT_EQ(linha[2].toInt(), venda);
            // Decimal gives the value as text with a dot, for example 0.01 and 1234.56,
            // independent of the locale's comma.
            gravados.push_back({linha[0].toString(), Catalogo::TBancoNovo::Decimal(linha[1])});
        }
        EXPECT_EQ(gravados, caso.Gravados);
    }
}

// ---- a failure part-way leaves nothing behind ------------------------------------------------------

struct TFalhaNoMeio {
    // Nome names each instance, both in the generated test name and through PrintTo.
    const char* Nome;
    // A trigger that refuses one of the rows that the operation writes: the
    // table, the event and the condition (TTestDatabase::Recusar).
    std::array<const char*, 3> Gatilho;
    // Preparar may be null. It runs before the snapshot, so the rows it creates belong to the
    // "before" state.
    std::function<void(Catalogo::TBancoNovo&)> Preparar;
    // Operacao makes the call that the trigger must break; it may also check the caller's objects
    // itself.
    std::function<void()> Operacao;
    // Statements whose answers the failed operation must not change.
    std::vector<const char*> Verificacoes;
};

// gtest prints parameters with PrintTo in failure messages, so a case shows up by its name rather
// than as raw bytes.
void PrintTo(const TFalhaNoMeio& caso, std::ostream* saida) {
    *saida << caso.Nome;
}

// Each instance gets the fixture's fresh database, error box and call context.
class FalhaNoMeio : public TesteCatalogo, public ::testing::WithParamInterface<TFalhaNoMeio> {};

TEST_P(FalhaNoMeio, LeavesNoRowBehind) {
    const TFalhaNoMeio& caso = GetParam();
    // The preparation runs before the trigger exists, so it must succeed without any box.
    if (caso.Preparar)
        caso.Preparar(banco);
    ASSERT_TRUE(box.Empty());
    std::vector<QVariant> antes;
    // The answer of each check query is recorded before the failing operation.
    for (const char* sql : caso.Verificacoes)
        antes.push_back(banco.Valor(QString::fromLatin1(sql)));
    // The trigger is installed only after the preparation and the snapshot, so it refuses nothing
    // but the operation's own rows.
    banco.Recusar(QString::fromLatin1(caso.Gatilho[0]), QString::fromLatin1(caso.Gatilho[1]),
                  QString::fromLatin1(caso.Gatilho[2]));

    caso.Operacao();

    // The operation must show exactly one box, carrying the trigger's message.
    EXPECT_TRUE(ErroUnico().contains(QStringLiteral("falha provocada")));
    for (std::size_t i = 0; i < caso.Verificacoes.size(); ++i)
        EXPECT_EQ(banco.Valor(QString::fromLatin1(caso.Verificacoes[i])), antes[i]) << caso.Verificacoes[i];
}

// Stores a one-document DAV through the dispatcher; used as a preparation step.
void InserirDav(std::initializer_list<const char*> itens) {
    auto dav = Dav(itens);
    TController::ExecutarMetodo(kDav, QStringLiteral("Insere"), {dav.get()}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
}

// There are five cases; in each, one row in the middle of a multi-row write is refused.
const TFalhaNoMeio kFalhas[] = {
    {"DavInsere",
     {"DAV_DETALHE", "INSERT", "NEW.NOME_PRODUTO = 'FALHA'"},
     nullptr,
     [] {
         // The second of three items is refused, so the header and the first item already written
         // must be undone as well.
         auto dav = Dav({"Arroz", "FALHA", "Feijao"});
         TController::ExecutarMetodo(kDav, QStringLiteral("Insere"), {dav.get()}, QStringLiteral("PUT"),
                                     QStringLiteral("Objeto"));
         // The caller's document is given back as it was.
         EXPECT_EQ(dav->Id, 0);
         EXPECT_TRUE(dav->NumeroDav.isEmpty());
         EXPECT_TRUE(dav->HashRegistro.isEmpty());
         EXPECT_EQ((*dav->ListaDavDetalheVO)[0]->IdDavCabecalho, 0);
     },
     {"SELECT COUNT(*) FROM DAV_CABECALHO", "SELECT COUNT(*) FROM DAV_DETALHE"}},
    {"DavAltera",
     {"DAV_DETALHE", "INSERT", "NEW.NOME_PRODUTO = 'FALHA'"},
     [](Catalogo::TBancoNovo&) { InserirDav({"Arroz"}); },
     [] {
         // An empty filter reads the only stored DAV, together with its items.
         auto dav = TQuorORM::ConsultarUmObjeto<TDavCabecalhoVO>(QString(), true);
         ASSERT_NE(dav, nullptr);
         dav->NomeDestinatario = QStringLiteral("Outro");
         (*dav->ListaDavDetalheVO)[0]->NomeProduto = QStringLiteral("Arroz integral");
         // Any header update, item update or "Novo" insert that ran before the refused "FALHA"
         // insert must be undone; all four check queries verify this.
         dav->ListaDavDetalheVO->Add(ItemDav(2, "Novo", 1));
         dav->ListaDavDetalheVO->Add(ItemDav(3, "FALHA", 1));
         TController::ExecutarMetodo(kDav, QStringLiteral("Altera"), {dav.get()}, QStringLiteral("POST"),
                                     QStringLiteral("Boolean"));
     },
     {"SELECT COUNT(*) FROM DAV_DETALHE", "SELECT NOME_DESTINATARIO FROM DAV_CABECALHO",
      "SELECT LOGSS FROM DAV_CABECALHO", "SELECT NOME_PRODUTO FROM DAV_DETALHE"}},
    {"ReceivableInsere",
     {"FIN_PARCELA_RECEBER", "INSERT", "NEW.NUMERO_PARCELA = 3"},
     nullptr,
     [] {
         // The third instalment is refused after the receivable and the first two instalments were
         // written.
         TFinLancamentoReceberVO lancamento;
         lancamento.ValorTotal = 30;
         for (int numero = 1; numero <= 3; ++numero) {
             auto parcela = std::make_unique<TFinParcelaReceberVO>();
             parcela->NumeroParcela = numero;
             lancamento.ListaParcelaReceberVO->Add(std::move(parcela));
         }
         TController::ExecutarMetodo(kReceber, QStringLiteral("Insere"), {&lancamento}, QStringLiteral("PUT"),
                                     QStringLiteral("Objeto"));
     },
     {"SELECT COUNT(*) FROM FIN_LANCAMENTO_RECEBER", "SELECT COUNT(*) FROM FIN_PARCELA_RECEBER"}},
    {"InsereLista",
     {"NFE_FORMA_PAGAMENTO", "INSERT", "NEW.FORMA = '99'"},
     [](Catalogo::TBancoNovo&) { TQuorORM::Inserir(TNfeCabecalhoVO()); },
     [] {
         TVOList lista;
         // SelectMax with no condition gives the highest sale id, which is the sale made by the
         // preparation.
         const int venda = TQuorORM::SelectMax(TNfeCabecalhoVO::StaticClassInfo().TableName(), QString());
         // The middle payment "99" is refused after "01" has been written, so the count must stay
         // at zero.
         for (const char* forma : {"01", "99", "03"}) {
             auto pagamento = std::make_unique<TNfeFormaPagamentoVO>();
             pagamento->IdNfeCabecalho = venda;
             pagamento->Forma = QString::fromLatin1(forma);
             pagamento->Valor = 5;
             lista.AddVO(std::move(pagamento));
         }
         TController::ExecutarMetodo(kFormaPagamento, QStringLiteral("InsereLista"), {&lista}, QStringLiteral("PUT"),
                                     QStringLiteral("Boolean"));
     },
     {"SELECT COUNT(*) FROM NFE_FORMA_PAGAMENTO"}},
    {"NumberingIncrement",
     {"NFE_NUMERO", "UPDATE", "NEW.NUMERO > OLD.NUMERO"},
     [](Catalogo::TBancoNovo&) {
         // The preparation creates the numbering row with number 1, before the trigger exists.
         TController::BuscarObjeto(QStringLiteral("NfeNumeroController.TNfeNumeroController"),
                                   QStringLiteral("ConsultaObjeto"), {QStringLiteral("1=1")}, QStringLiteral("GET"));
     },
     [] {
         // The trigger refuses any increase of NUMERO, so the query fails with null and the row
         // keeps number 1.
         EXPECT_EQ(TController::BuscarObjeto(QStringLiteral("NfeNumeroController.TNfeNumeroController"),
                                             QStringLiteral("ConsultaObjeto"), {QStringLiteral("1=1")},
                                             QStringLiteral("GET")),
                   nullptr);
     },
     {"SELECT COUNT(*) FROM NFE_NUMERO", "SELECT NUMERO FROM NFE_NUMERO"}},
};

// Each instance is named after its case's Nome.
INSTANTIATE_TEST_SUITE_P(Catalogo, FalhaNoMeio, ::testing::ValuesIn(kFalhas),
                         [](const ::testing::TestParamInfo<TFalhaNoMeio>& info) {
                             return std::string(info.param.Nome);
                         });

}  // namespace
