/*
 * Drives the sale controller end to end against a fresh database per test, addressing it by
 * qualified name through TController::ExecutarMetodo, BuscarArquivo and the other dispatcher entry
 * points, then reading results back through TakeObjetoRetorno, RetornoBoolean and direct SQL
 * counts on banco. The VendaController fixture writes headers, items, tax records and payments
 * straight through TQuorORM, so each test stores exactly the rows it needs before the controller
 * runs. Controller errors are observed through the recording box: most tests assert that it is
 * empty, or that it holds one message containing an expected fragment. GerarNFe extends the
 * fixture with an issuer, its address, a cash payment type and a settings file, so the DANFE and
 * invoice tests can close whole sales and read the PDF or XML that comes out.
 */
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <ctime>
#include <functional>

#include "controllers_till/TillFixture.h"
#include "fiscal/AccessKey.h"
#include "fiscal/ApproximateTaxes.h"
#include "fiscal/CertificatePassword.h"
#include "fiscal/NfeXml.h"
#include "model/NfeConfiguracaoVO.h"
#include "model/ProdutoVO.h"
#include "persistence/QuorORM.h"
#include "support/CertificadoTeste.h"
#include "support/DanfeProbe.h"
#include "support/LocalAuthority.h"
#include "util/DataHora.h"

// The sale controller over a real SQLite database, driven as the sale screen
// drives it: through the dispatcher with two tiers.
namespace {

using TillTeste::TBanco;

// Qualified name under which the dispatcher finds the sale controller; most calls below go through
// it rather than calling TVendaController directly.
const QString kVenda = TVendaController::NomeQualificado();

// Its helpers store rows directly through TQuorORM, so the controller meets them as if an earlier
// step had written them; only ItemVendido goes through the controller and gets the server's
// pricing.
class VendaController : public TillTeste::TTeste {
public:
    // A header stored directly, with the given status.
    int NovaVenda(int status = 0) {
        // Only Numero and StatusNota are set, so the header has no company, key or totals, and the
        // id the insert returns is handed back.
        TNfeCabecalhoVO venda;
        venda.Numero = QStringLiteral("000000123");
        venda.StatusNota = status;
        return TQuorORM::Inserir(venda);
    }

    // An item of the sale with its ICMS, PIS and COFINS records.
    int NovoItem(int idVenda, int numero) {
        // The item row goes in first because each tax record needs its id; the three tax VOs carry
        // nothing but that link, and together with the item they make the four rows ItensDoDetalhe
        // counts.
        TNfeDetalheVO item;
        item.IdNfeCabecalho = idVenda;
        item.NumeroItem = numero;
        item.NomeProduto = QStringLiteral("Produto %1").arg(numero);
        const int id = TQuorORM::Inserir(item);
        TNfeDetalheImpostoIcmsVO icms;
        icms.IdNfeDetalhe = id;
        TQuorORM::Inserir(icms);
        TNfeDetalheImpostoPisVO pis;
        pis.IdNfeDetalhe = id;
        TQuorORM::Inserir(pis);
        TNfeDetalheImpostoCofinsVO cofins;
        cofins.IdNfeDetalhe = id;
        TQuorORM::Inserir(cofins);
        return id;
    }

    // An item sold through the controller, priced by the server.
    std::unique_ptr<TNfeDetalheVO> ItemVendido(int idVenda, int numero, const char* preco, const char* cst,
                                               long double aliquota, const char* quantidade = "1") {
        // Quantity and price are parsed from text so cases can write prices such as "27.90"; the
        // controller recomputes the item's totals from them, and when it refuses the item the
        // caller gets no object back, which the closing test checks on a closed sale.
        TNfeDetalheVO item;
        item.IdNfeCabecalho = idVenda;
        item.NumeroItem = numero;
        item.NomeProduto = QStringLiteral("Produto %1").arg(numero);
        item.UnidadeComercial = QStringLiteral("UN");
        item.QuantidadeComercial = std::strtold(quantidade, nullptr);
        item.ValorUnitarioComercial = std::strtold(preco, nullptr);
        item.NfeDetalheImpostoIcmsVO->CstIcms = QString::fromLatin1(cst);
        item.NfeDetalheImpostoIcmsVO->AliquotaIcms = aliquota;
        TController::ExecutarMetodo(kVenda, "InsereItem", {&item}, "PUT", "Objeto");
        return TakeObjetoRetorno<TNfeDetalheVO>();
    }

    // A payment with Estorno "N", stored directly, with form "01" unless another is given; the
    // closing test adds these to cover the total.
    void Pago(int idVenda, long double valor, const char* forma = "01") {
        TNfeFormaPagamentoVO pagamento;
        pagamento.IdNfeCabecalho = idVenda;
        pagamento.Forma = QString::fromLatin1(forma);
        pagamento.Valor = valor;
        pagamento.Estorno = QStringLiteral("N");
        TQuorORM::Inserir(pagamento);
    }

    // Like Pago but with no value, returning the payment's id; the cancellation tests need only
    // the number and form of the payments.
    int NovoPagamento(int idVenda, const QString& forma) {
        TNfeFormaPagamentoVO pagamento;
        pagamento.IdNfeCabecalho = idVenda;
        pagamento.Forma = forma;
        pagamento.Estorno = QStringLiteral("N");
        return TQuorORM::Inserir(pagamento);
    }

    // The header read this way comes back with its item and payment lists filled, as the
    // cancellation test's counts on those lists show.
    std::unique_ptr<TNfeCabecalhoVO> LerVenda(int id) {
        return TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(id), true);
    }

    // Four for an untouched item made by NovoItem, zero once a cancellation has gone through the
    // item and all three tax records; any count in between would show a cascade that stopped part
    // way.
    int ItensDoDetalhe(int idItem) {
        int total = banco->Contar("NFE_DETALHE", QStringLiteral("ID = %1").arg(idItem));
        for (const char* tabela : {"NFE_DETALHE_IMPOSTO_ICMS", "NFE_DETALHE_IMPOSTO_PIS", "NFE_DETALHE_IMPOSTO_COFINS"})
            total += banco->Contar(tabela, QStringLiteral("ID_NFE_DETALHE = %1").arg(idItem));
        return total;
    }
};

TEST_F(VendaController, InsereStoresTheRecipientOnlyWithACpfAndReturnsTheStoredHeader) {
    // An empty value must store no recipient row and any other value one row; the database is not
    // reset between cases, so the two non-empty cases leave two rows in all.
    const struct {
        QString cpf;
        int destinatarios;
    } casos[] = {{QString(), 0}, {QStringLiteral("12345678909"), 1}, {QStringLiteral("12.345.678/0001-95"), 1}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cpf.toStdString());
        TNfeCabecalhoVO venda;
        venda.Numero = QStringLiteral("000000042");
        venda.ValorTotal = 10.5L;
        venda.NfeDestinatarioVO->CpfCnpj = caso.cpf;
        // Insere answers with a new stored object rather than filling in the caller's, which the
        // checks below keep apart.
        TController::ExecutarMetodo(kVenda, "Insere", {&venda}, "PUT", "Objeto");
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();

        std::unique_ptr<TNfeCabecalhoVO> gravada = TakeObjetoRetorno<TNfeCabecalhoVO>();
        ASSERT_TRUE(gravada);
        EXPECT_NE(gravada.get(), &venda);
        EXPECT_GT(gravada->Id, 0);
        EXPECT_EQ(venda.Id, 0);  // the caller's header is not changed
        EXPECT_EQ(gravada->Numero, "000000042");
        EXPECT_EQ(gravada->ValorTotal, 10.5L);
        EXPECT_EQ(banco->Contar("NFE_CABECALHO", QStringLiteral("ID = %1").arg(gravada->Id)), 1);
        EXPECT_EQ(banco->Contar("NFE_DESTINATARIO", QStringLiteral("ID_NFE_CABECALHO = %1").arg(gravada->Id)),
                  caso.destinatarios);
        EXPECT_EQ(gravada->NfeDestinatarioVO->CpfCnpj, caso.cpf);
        // The returned recipient has an id exactly when a row was written, so with no CPF it keeps
        // id 0.
        EXPECT_EQ(gravada->NfeDestinatarioVO->Id > 0, caso.destinatarios == 1);
    }
    EXPECT_EQ(banco->Contar("NFE_DESTINATARIO"), 2);
}

TEST_F(VendaController, InsereItemStoresTheIcmsRecordOfTheItem) {
    const int idVenda = NovaVenda();
    TNfeDetalheVO item;
    item.IdNfeCabecalho = idVenda;
    item.NumeroItem = 1;
    item.QuantidadeComercial = 1;
    item.ValorUnitarioComercial = 10;
    item.NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("00");
    item.NfeDetalheImpostoIcmsVO->AliquotaIcms = 18;
    // The item sends a rate but no ICMS value; the value stored must be computed by the
    // controller.
    TController::ExecutarMetodo(kVenda, "InsereItem", {&item}, "PUT", "Objeto");
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();

    std::unique_ptr<TNfeDetalheVO> gravado = TakeObjetoRetorno<TNfeDetalheVO>();
    ASSERT_TRUE(gravado);
    EXPECT_NE(gravado.get(), &item);
    EXPECT_GT(gravado->Id, 0);
    EXPECT_EQ(gravado->IdNfeCabecalho, idVenda);
    EXPECT_EQ(banco->Contar("NFE_DETALHE_IMPOSTO_ICMS"), 1);
    EXPECT_EQ(banco->Valor("SELECT ID_NFE_DETALHE FROM NFE_DETALHE_IMPOSTO_ICMS").toInt(), gravado->Id);
    EXPECT_EQ(banco->Valor("SELECT CST_ICMS FROM NFE_DETALHE_IMPOSTO_ICMS").toString(), "00");
    // 10.00 at 18% gives a stored VALOR_ICMS of 1.80.
    EXPECT_DOUBLE_EQ(banco->Valor("SELECT VALOR_ICMS FROM NFE_DETALHE_IMPOSTO_ICMS").toDouble(), 1.8);
    // The item read back carries its ICMS record.
    EXPECT_EQ(gravado->NfeDetalheImpostoIcmsVO->IdNfeDetalhe, gravado->Id);
    EXPECT_EQ(gravado->NfeDetalheImpostoIcmsVO->AliquotaIcms, 18);
    // No other tax record is stored with it.
    EXPECT_EQ(banco->Contar("NFE_DETALHE_IMPOSTO_PIS"), 0);
}

TEST_F(VendaController, AlteraInsertsTheRecipientThenUpdatesIt) {
    TEmpresaVO empresa;
    empresa.CodigoIbgeUf = 35;
    TQuorORM::Inserir(empresa);
    const int idVenda = NovaVenda();
    // Priced by the controller at 25.00 and paid exactly 25.00, so the later closing has payments
    // that cover its total.
    ItemVendido(idVenda, 1, "25", "00", 18);
    Pago(idVenda, 25);
    std::unique_ptr<TNfeCabecalhoVO> venda = LerVenda(idVenda);
    ASSERT_TRUE(venda);
    // Neither the direct insert nor the priced item wrote a recipient, so the first Altera meets
    // one with id 0.
    ASSERT_EQ(venda->NfeDestinatarioVO->Id, 0);

    // An update of the open sale: the recipient has no id yet and no CPF, and is stored all the same.
    TController::ExecutarMetodo(kVenda, "Altera", {venda.get()}, "POST", "Boolean");
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    EXPECT_TRUE(TController::RetornoBoolean());
    EXPECT_EQ(banco->Contar("NFE_DESTINATARIO", QStringLiteral("ID_NFE_CABECALHO = %1").arg(idVenda)), 1);

    // Read back, the recipient carries its id: the closing with a CPF changes that row.
    venda = LerVenda(idVenda);
    venda->StatusNota = TVendaController::StatusNotaEncerrada;
    ASSERT_GT(venda->NfeDestinatarioVO->Id, 0);
    venda->NfeDestinatarioVO->CpfCnpj = QStringLiteral("12345678909");
    venda->NfeDestinatarioVO->Nome = QStringLiteral("Maria d'Ávila");
    // The boolean return is primed with false, so the EXPECT_TRUE that follows passes only if
    // Altera itself reports success.
    TController::TratarRetorno(false);
    TController::ExecutarMetodo(kVenda, "Altera", {venda.get()}, "POST", "Boolean");
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    EXPECT_TRUE(TController::RetornoBoolean());
    // Still a single row: the recipient read back with its id is updated in place, and the
    // apostrophe in the name must reach the column unchanged.
    EXPECT_EQ(banco->Contar("NFE_DESTINATARIO"), 1);
    EXPECT_EQ(banco->Valor("SELECT NOME FROM NFE_DESTINATARIO").toString(), "Maria d'Ávila");
    EXPECT_EQ(banco->Valor("SELECT CPF_CNPJ FROM NFE_DESTINATARIO").toString(), "12345678909");
    // The closing stores StatusNotaEncerrada as STATUS_NOTA 4.
    EXPECT_EQ(banco->Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt(),
              4);
}

TEST_F(VendaController, CancelaVendaRewritesTheSaleAndReversesEveryPayment) {
    const int idVenda = NovaVenda();
    NovoItem(idVenda, 1);
    // Two payments of different forms, so the counts by form at the end show the rows were marked,
    // not replaced.
    NovoPagamento(idVenda, QStringLiteral("01"));
    NovoPagamento(idVenda, QStringLiteral("03"));
    std::unique_ptr<TNfeCabecalhoVO> venda = LerVenda(idVenda);
    ASSERT_EQ(venda->ListaNfeFormaPagamentoVO->Count(), 2);
    ASSERT_EQ(venda->ListaNfeDetalheVO->Count(), 1);

    // Both the new status and the item's note come from the caller's object, and the last two
    // checks read them back from the database.
    venda->StatusNota = 7;
    (*venda->ListaNfeDetalheVO)[0]->InformacoesAdicionais = QStringLiteral("cancelado");
    TController::TratarRetorno(false);
    TController::ExecutarMetodo(kVenda, "CancelaVenda", {venda.get()}, "POST", "Boolean");
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    EXPECT_TRUE(TController::RetornoBoolean());

    // Both payments, in list order, carry the reversal mark, in memory and in the database.
    EXPECT_EQ((*venda->ListaNfeFormaPagamentoVO)[0]->Estorno, "S");
    EXPECT_EQ((*venda->ListaNfeFormaPagamentoVO)[1]->Estorno, "S");
    EXPECT_EQ(banco->Contar("NFE_FORMA_PAGAMENTO", "ESTORNO = 'S'"), 2);
    EXPECT_EQ(banco->Contar("NFE_FORMA_PAGAMENTO", "FORMA = '01'"), 1);
    EXPECT_EQ(banco->Contar("NFE_FORMA_PAGAMENTO", "FORMA = '03'"), 1);
    EXPECT_EQ(banco->Valor("SELECT STATUS_NOTA FROM NFE_CABECALHO").toInt(), 7);
    EXPECT_EQ(banco->Valor("SELECT INFORMACOES_ADICIONAIS FROM NFE_DETALHE").toString(), "cancelado");
}

// Two open sales of two tills, each with items 1 and 2, and the caller's own
// sale named by its call context. Only the caller's item goes, whichever sale
// is newer; an item number that the caller's sale lacks cancels nothing.
TEST_F(VendaController, CancelaItemVendaCancelsOnlyAnItemOfTheCallersSale) {
    // minhaEhAMaisNova decides whether the caller's sale was inserted second, so picking the
    // newest open sale instead of the context's would fail one of the two item-1 cases; numbers 3
    // and 0 name items the caller's sale lacks.
    const struct {
        bool minhaEhAMaisNova;
        int numero;
        bool cancela;
    } casos[] = {{false, 1, true}, {true, 1, true}, {false, 2, true}, {false, 3, false}, {false, 0, false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << "item " << caso.numero << (caso.minhaEhAMaisNova ? ", newer" : ", older"));
        // A new database per case, so ids and rows of the previous case cannot satisfy this one.
        banco = std::make_unique<TBanco>();
        const int primeira = NovaVenda(0);
        const int segunda = NovaVenda(0);
        const int minha = caso.minhaEhAMaisNova ? segunda : primeira;
        const int alheia = caso.minhaEhAMaisNova ? primeira : segunda;
        const int meus[] = {NovoItem(minha, 1), NovoItem(minha, 2)};
        const int alheios[] = {NovoItem(alheia, 1), NovoItem(alheia, 2)};
        // CancelaItemVenda takes only an item number; the sale comes from this provider in the
        // call context.
        contexto->CurrentSale = [minha] { return minha; };

        // Primed with the opposite of the expected answer, so the check on RetornoBoolean passes
        // only when the call writes it.
        TController::TratarRetorno(!caso.cancela);
        TController::ExecutarMetodo(kVenda, "CancelaItemVenda", {caso.numero}, "DELETE", "Boolean");
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
        EXPECT_EQ(TController::RetornoBoolean(), caso.cancela);
        for (int i = 0; i < 2; ++i) {
            // Four rows for every item that stays, zero only for the caller's item with the number
            // asked for; the other till's items always keep their four.
            EXPECT_EQ(ItensDoDetalhe(meus[i]), caso.cancela && caso.numero == i + 1 ? 0 : 4);
            EXPECT_EQ(ItensDoDetalhe(alheios[i]), 4);
        }
    }
}

// A caller without a sale in progress (a server worker whose session has not
// started one, or a context with no provider at all) cancels nothing, even
// with open sales of other tills in the database.
TEST_F(VendaController, CancelaItemVendaWithoutASaleOfTheCallerCancelsNothing) {
    // A null provider and one that answers 0 both stand for a caller without a sale; an open sale
    // with an item 1 is stored each time to show it is not taken instead.
    const std::function<int()> provedores[] = {nullptr, [] { return 0; }};
    for (const auto& provedor : provedores) {
        SCOPED_TRACE(provedor ? "provider without a sale" : "no provider");
        banco = std::make_unique<TBanco>();
        const int aberta = NovaVenda(0);
        const int item = NovoItem(aberta, 1);
        contexto->CurrentSale = provedor;

        TController::TratarRetorno(true);
        TController::ExecutarMetodo(kVenda, "CancelaItemVenda", {1}, "DELETE", "Boolean");
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
        EXPECT_FALSE(TController::RetornoBoolean());
        // The static entry point, called without the dispatcher, must answer false as well.
        EXPECT_FALSE(TVendaController::CancelaItemVenda(1));
        EXPECT_EQ(ItensDoDetalhe(item), 4);
    }
}

// Each operation that writes several rows, made to fail on a later row by a
// missing table: nothing of what it wrote before stays.
TEST_F(VendaController, AFailurePartWayLeavesNoRowBehind) {
    // operacao drops tabelaRemovida where the operation's earlier writes still succeed, verificar
    // then checks those writes were undone, and mostraErro says whether the box must hold one
    // message naming the dropped table.
    struct Caso {
        const char* nome;
        const char* tabelaRemovida;
        std::function<void(VendaController&)> operacao;
        std::function<void(VendaController&)> verificar;
        bool mostraErro;
    };
    const Caso casos[] = {
        {"Insere", "NFE_DESTINATARIO",
         [](VendaController& t) {
             // The recipient table goes before the call while a CPF is set, so Insere must try to
             // write a recipient after the header; the header must not remain.
             t.banco->Sql("DROP TABLE NFE_DESTINATARIO");
             TNfeCabecalhoVO venda;
             venda.NfeDestinatarioVO->CpfCnpj = QStringLiteral("12345678909");
             TController::ExecutarMetodo(kVenda, "Insere", {&venda}, "PUT", "Objeto");
         },
         [](VendaController& t) {
             EXPECT_EQ(t.banco->Contar("NFE_CABECALHO"), 0);
             // After the failure no object is left for the caller to take.
             EXPECT_EQ(TController::ObjetoRetorno(), nullptr);
         },
         true},
        {"InsereItem", "NFE_DETALHE_IMPOSTO_ICMS",
         [](VendaController& t) {
             TNfeDetalheVO item;
             item.IdNfeCabecalho = t.NovaVenda();
             item.NumeroItem = 1;
             item.QuantidadeComercial = 1;
             item.ValorUnitarioComercial = 2;
             item.NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("60");
             // Dropped after NovaVenda so that only the ICMS write fails; the detail row written
             // before it must be gone too.
             t.banco->Sql("DROP TABLE NFE_DETALHE_IMPOSTO_ICMS");
             TController::ExecutarMetodo(kVenda, "InsereItem", {&item}, "PUT", "Objeto");
         },
         [](VendaController& t) {
             EXPECT_EQ(t.banco->Contar("NFE_DETALHE"), 0);
             EXPECT_EQ(TController::ObjetoRetorno(), nullptr);
         },
         true},
        {"Altera", "NFE_DESTINATARIO",
         [](VendaController& t) {
             auto venda = t.LerVenda(t.NovaVenda());
             // Altera stores the recipient even without a CPF, as the recipient test shows, so the
             // missing table fails the update; NATUREZA_OPERACAO must not keep the new value.
             t.banco->Sql("DROP TABLE NFE_DESTINATARIO");
             venda->NaturezaOperacao = QStringLiteral("ALTERADA");
             TController::ExecutarMetodo(kVenda, "Altera", {venda.get()}, "POST", "Boolean");
         },
         [](VendaController& t) {
             EXPECT_NE(t.banco->Valor("SELECT NATUREZA_OPERACAO FROM NFE_CABECALHO").toString(), "ALTERADA");
         },
         true},
        {"CancelaVenda", "NFE_FORMA_PAGAMENTO",
         [](VendaController& t) {
             const int id = t.NovaVenda();
             t.NovoItem(id, 1);
             t.NovoPagamento(id, QStringLiteral("01"));
             auto venda = t.LerVenda(id);
             // Payments are the failing table; the status and the item's note, which CancelaVenda
             // also writes, must keep their stored 0 and empty value.
             t.banco->Sql("DROP TABLE NFE_FORMA_PAGAMENTO");
             venda->StatusNota = 7;
             (*venda->ListaNfeDetalheVO)[0]->InformacoesAdicionais = QStringLiteral("cancelado");
             TController::ExecutarMetodo(kVenda, "CancelaVenda", {venda.get()}, "POST", "Boolean");
         },
         [](VendaController& t) {
             EXPECT_EQ(t.banco->Valor("SELECT STATUS_NOTA FROM NFE_CABECALHO").toInt(), 0);
             EXPECT_EQ(t.banco->Valor("SELECT INFORMACOES_ADICIONAIS FROM NFE_DETALHE").toString(), "");
         },
         true},
        // A record table of the cascade is refused after the tax records
        // were deleted: the SQL error reaches the caller, never a quiet false.
        {"CancelaItemVenda", "NFE_DETALHE_IMPOSTO_IPI",
         [](VendaController& t) {
             const int venda = t.NovaVenda();
             t.NovoItem(venda, 1);
             t.contexto->CurrentSale = [venda] { return venda; };
             // The item never had an IPI row, but the missing table still makes the cascade fail
             // after the other tax deletes.
             t.banco->Sql("DROP TABLE NFE_DETALHE_IMPOSTO_IPI");
             TController::TratarRetorno(true);
             TController::ExecutarMetodo(kVenda, "CancelaItemVenda", {1}, "DELETE", "Boolean");
         },
         [](VendaController& t) {
             // The false answer comes together with the single error message the loop checks, not
             // in place of it.
             EXPECT_FALSE(TController::RetornoBoolean());
             EXPECT_EQ(t.banco->Contar("NFE_DETALHE"), 1);
             // The tax records deleted before the failing statement are back.
             EXPECT_EQ(t.banco->Contar("NFE_DETALHE_IMPOSTO_COFINS"), 1);
             EXPECT_EQ(t.banco->Contar("NFE_DETALHE_IMPOSTO_PIS"), 1);
             EXPECT_EQ(t.banco->Contar("NFE_DETALHE_IMPOSTO_ICMS"), 1);
         },
         true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Every case drops a table, so each starts on a new database and an empty box.
        banco = std::make_unique<TBanco>();
        box.Clear();
        caso.operacao(*this);
        EXPECT_EQ(box.shown.size(), caso.mostraErro ? 1u : 0u);
        if (caso.mostraErro && !box.Empty()) {
            // The message must name the dropped table, in any letter case, so a failure for an
            // unrelated reason does not pass.
            EXPECT_TRUE(box.shown[0].text.contains(QString::fromLatin1(caso.tabelaRemovida), Qt::CaseInsensitive))
                << box.shown[0].text.toStdString();
        }
        caso.verificar(*this);
    }
}

TEST_F(VendaController, QueriesReadTheSaleAndItsItems) {
    const int idVenda = NovaVenda();
    const int idItem = NovoItem(idVenda, 1);
    NovoPagamento(idVenda, QStringLiteral("01"));

    // The filter is a SQL condition passed as text; the header returned carries its item and
    // payment lists.
    TController::ExecutarMetodo(kVenda, "VendaCabecalho", {QStringLiteral("ID = %1").arg(idVenda)}, "GET", "Objeto");
    std::unique_ptr<TNfeCabecalhoVO> venda = TakeObjetoRetorno<TNfeCabecalhoVO>();
    ASSERT_TRUE(venda);
    EXPECT_EQ(venda->ListaNfeDetalheVO->Count(), 1);  // complete reading
    EXPECT_EQ(venda->ListaNfeFormaPagamentoVO->Count(), 1);

    TController::ExecutarMetodo(kVenda, "VendaDetalhe", {QStringLiteral("ID = %1").arg(idItem)}, "GET", "Objeto");
    std::unique_ptr<TNfeDetalheVO> item = TakeObjetoRetorno<TNfeDetalheVO>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->NumeroItem, 1);

    // ConsultaLista returns headers with their items filled as well.
    auto lista = TController::BuscarLista(kVenda, "ConsultaLista", {"ID>0"}, "GET");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ(static_cast<TNfeCabecalhoVO*>(lista->ItemAt(0))->ListaNfeDetalheVO->Count(), 1);

    auto objeto = TController::BuscarObjetoAs<TNfeCabecalhoVO>(kVenda, "ConsultaObjeto", {"ID>0"}, "GET");
    ASSERT_TRUE(objeto);
    EXPECT_EQ(objeto->Id, idVenda);
    // A filter that matches nothing gives a null object and, as the last check shows, no message
    // in the box.
    EXPECT_EQ(TController::BuscarObjeto(kVenda, "ConsultaObjeto", {"ID<0"}, "GET"), nullptr);
    EXPECT_TRUE(box.Empty());
}

TEST_F(VendaController, DanfePathIsTheConfiguredOneOrTheDefaultBesideTheProgram) {
    // The default sits in a Temp folder beside the executable, whatever the working directory.
    const QString padrao = QCoreApplication::applicationDirPath() + QStringLiteral("/Temp/DANFeNFCe.pdf");
    EXPECT_EQ(TVendaController::CaminhoDanfePadrao(), padrao);

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Only a non-empty CaminhoDanfe under Fiscal replaces the default: a missing file, an empty
    // value and a file without that section all give the default.
    const struct {
        const char* conteudo;  // nullptr: no file at all
        QString esperado;
    } casos[] = {
        {nullptr, padrao},
        {"[Fiscal]\nCaminhoDanfe=/srv/quor/danfe.pdf\n", QStringLiteral("/srv/quor/danfe.pdf")},
        {"[Fiscal]\nCaminhoDanfe=\n", padrao},
        {"[Servidor]\nHost=10.0.0.1\n", padrao},
    };
    int n = 0;
    for (const auto& caso : casos) {
        // The name is numbered before use (QuorPDV1.ini, QuorPDV2.ini and so on), so the case
        // without a file really has none instead of reading the previous one.
        const QString arquivo = pasta.filePath(QStringLiteral("QuorPDV%1.ini").arg(++n));
        if (caso.conteudo) {
            QFile ini(arquivo);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(caso.conteudo);
        }
        EXPECT_EQ(TVendaController::CaminhoDanfe(arquivo), caso.esperado) << arquivo.toStdString();
    }
}

// The server prices each item with the sale's arithmetic, whatever the caller
// computed, and gives it the ICMS group of the issuer's regime.
TEST_F(VendaController, InsereItemPricesTheItemAndFitsItsIcmsToTheRegime) {
    // One company row serves every case, its CRT rewritten by SQL per case; the product with
    // TotalizadorParcial F1 is what the withheld cases point at through IdProduto.
    TEmpresaVO empresa;
    empresa.Crt = QStringLiteral("3");
    const int idEmpresa = TQuorORM::Inserir(empresa);
    TProdutoVO retido;
    retido.Nome = QStringLiteral("Refrigerante");
    retido.TotalizadorParcial = QStringLiteral("F1");
    retido.AliquotaIcmsPaf = 18;
    retido.ValorVenda = 5;
    const int idRetido = TQuorORM::Inserir(retido);
    // bruto and icms are cents; cst and csosn are what the caller sends, cstGravado and
    // csosnGravado what the ICMS record must hold, with CRT "3" cases keeping a CST and CRT "1"
    // cases a CSOSN instead.
    const struct {
        const char *crt, *quantidade, *preco, *cst, *csosn;
        long double aliquota;
        int produto;
        qint64 bruto, icms;
        const char *cstGravado, *csosnGravado;
    } casos[] = {
        {"3", "3", "8.49", "00", "", 18, 0, 2547, 458, "00", ""},    // 25.47 x 18% = 4.5846
        {"3", "1", "27.90", "00", "", 7, 0, 2790, 195, "00", ""},    // 1.953
        {"3", "0.335", "16.90", "00", "", 7, 0, 566, 40, "00", ""},  // 5.6615 -> 5.66; 0.3962
        {"3", "1", "4.99", "00", "", 0, 0, 499, 0, "40", ""},        // taxed at no rate: exempt
        {"3", "2", "5", "", "", 0, idRetido, 1000, 0, "60", ""},     // the catalogue says withheld
        {"1", "1", "10", "00", "", 18, 0, 1000, 0, "", "102"},       // Simples Nacional
        {"1", "2", "5", "", "", 0, idRetido, 1000, 0, "", "500"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.crt) + " " + caso.quantidade + " x " + caso.preco);
        banco->Sql(QStringLiteral("UPDATE EMPRESA SET CRT = '%1'").arg(QLatin1String(caso.crt)));
        TNfeCabecalhoVO cabecalho;
        cabecalho.IdEmpresa = idEmpresa;
        // A new header per case, tied to the company, so each item is the first of its own sale.
        const int idVenda = TQuorORM::Inserir(cabecalho);
        TNfeDetalheVO item;
        item.IdNfeCabecalho = idVenda;
        item.NumeroItem = 1;
        item.IdProduto = caso.produto;
        item.QuantidadeComercial = std::strtold(caso.quantidade, nullptr);
        item.ValorUnitarioComercial = std::strtold(caso.preco, nullptr);
        // What a careless caller computed: the server does not take it.
        item.ValorBrutoProduto = 0.01L;
        item.ValorTotal = 0.01L;
        item.NfeDetalheImpostoIcmsVO->CstIcms = QString::fromLatin1(caso.cst);
        item.NfeDetalheImpostoIcmsVO->Csosn = QString::fromLatin1(caso.csosn);
        item.NfeDetalheImpostoIcmsVO->AliquotaIcms = caso.aliquota;
        // A caller's ICMS value of 99 that must give way to the computed one, or to 0 where the
        // case expects none.
        item.NfeDetalheImpostoIcmsVO->ValorIcms = 99;
        TController::ExecutarMetodo(kVenda, "InsereItem", {&item}, "PUT", "Objeto");
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
        const std::unique_ptr<TNfeDetalheVO> gravado = TakeObjetoRetorno<TNfeDetalheVO>();
        ASSERT_TRUE(gravado);
        const QString filtro = QStringLiteral(" WHERE ID_NFE_DETALHE = %1").arg(gravado->Id);
        // Columns come back as doubles, so figures are compared in rounded cents; 25.47 read as
        // 25.4699 still gives 2547.
        EXPECT_EQ(qRound64(banco
                               ->Valor(QStringLiteral("SELECT VALOR_BRUTO_PRODUTO FROM NFE_DETALHE WHERE ID = %1")
                                           .arg(gravado->Id))
                               .toDouble() *
                           100),
                  caso.bruto);
        EXPECT_EQ(qRound64(banco->Valor("SELECT VALOR_ICMS FROM NFE_DETALHE_IMPOSTO_ICMS" + filtro).toDouble() * 100),
                  caso.icms);
        EXPECT_EQ(banco->Valor("SELECT CST_ICMS FROM NFE_DETALHE_IMPOSTO_ICMS" + filtro).toString(),
                  QString::fromLatin1(caso.cstGravado));
        EXPECT_EQ(banco->Valor("SELECT CSOSN FROM NFE_DETALHE_IMPOSTO_ICMS" + filtro).toString(),
                  QString::fromLatin1(caso.csosnGravado));
    }
}

// An item that cannot be sold, or that goes to a sale already closed, is
// refused with a clear error and nothing is stored.
TEST_F(VendaController, InsereItemRefusesWhatCannotBeSold) {
    const int aberta = NovaVenda();
    const int encerrada = NovaVenda(TVendaController::StatusNotaEncerrada);
    // Each case breaks one rule: the sale's state, its existence, the quantity, or the ICMS
    // situation against the regime; mensagem is a fragment the single error must contain.
    const struct {
        const char* nome;
        int venda;
        long double quantidade;
        const char *cst, *csosn, *mensagem;
    } casos[] = {
        {"closed sale", encerrada, 1, "00", "", "encerrada"},
        {"no sale", 987654, 1, "00", "", "não foi encontrada"},
        {"no quantity", aberta, 0, "00", "", "quantidade"},
        {"no ICMS situation", aberta, 1, "", "", "sem CST nem CSOSN"},
        {"CSOSN for the normal regime", aberta, 1, "", "102", "regime normal"},
        {"a CST not sold here", aberta, 1, "10", "", "CST de ICMS 10"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Cleared per case so each refusal is judged on its own single message.
        box.Clear();
        TNfeDetalheVO item;
        item.IdNfeCabecalho = caso.venda;
        item.NumeroItem = 1;
        item.QuantidadeComercial = caso.quantidade;
        item.ValorUnitarioComercial = 10;
        item.NfeDetalheImpostoIcmsVO->CstIcms = QString::fromLatin1(caso.cst);
        item.NfeDetalheImpostoIcmsVO->Csosn = QString::fromLatin1(caso.csosn);
        item.NfeDetalheImpostoIcmsVO->AliquotaIcms = 18;
        TController::ExecutarMetodo(kVenda, "InsereItem", {&item}, "PUT", "Objeto");
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_TRUE(box.shown[0].text.contains(QString::fromUtf8(caso.mensagem))) << box.shown[0].text.toStdString();
        // Neither the item nor its ICMS record may be stored by a refused call.
        EXPECT_EQ(banco->Contar("NFE_DETALHE"), 0);
        EXPECT_EQ(banco->Contar("NFE_DETALHE_IMPOSTO_ICMS"), 0);
    }
}

// The server never takes a caller's word for a price, an id or a sale: the
// catalogue's price is the item's, a product or a sale that does not exist is
// refused, the database gives the ids, and payments go only to an open sale.
TEST_F(VendaController, TheCatalogueThePriceTheDatabaseTheIdsAndOnlyOpenSalesTakePayments) {
    // The catalogue says 27.90 while the caller sends 0.01 and its own id 777; the stored item
    // must carry the database's id and the catalogue's price.
    TProdutoVO produto;
    produto.Nome = QStringLiteral("Arroz");
    produto.ValorVenda = 27.9L;
    const int idProduto = TQuorORM::Inserir(produto);
    const int aberta = NovaVenda();
    const int encerrada = NovaVenda(TVendaController::StatusNotaEncerrada);

    TNfeDetalheVO item;
    item.Id = 777;
    item.IdNfeCabecalho = aberta;
    item.NumeroItem = 1;
    item.IdProduto = idProduto;
    item.QuantidadeComercial = 1;
    item.ValorUnitarioComercial = 0.01L;
    item.NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("00");
    item.NfeDetalheImpostoIcmsVO->AliquotaIcms = 18;
    TController::ExecutarMetodo(kVenda, "InsereItem", {&item}, "PUT", "Objeto");
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    const std::unique_ptr<TNfeDetalheVO> gravado = TakeObjetoRetorno<TNfeDetalheVO>();
    ASSERT_TRUE(gravado);
    EXPECT_NE(gravado->Id, 777);
    EXPECT_EQ(banco->Contar("NFE_DETALHE", QStringLiteral("ID = 777")), 0);
    EXPECT_DOUBLE_EQ(
        banco->Valor(QStringLiteral("SELECT VALOR_UNITARIO_COMERCIAL FROM NFE_DETALHE WHERE ID = %1").arg(gravado->Id))
            .toDouble(),
        27.9);

    // Sends a payment with its own id 555 through the payment controller, priming the boolean with
    // false, and reports whether the box stayed empty; the box is cleared first so each attempt is
    // judged alone.
    const auto pagar = [&](int venda, long double valor) {
        box.Clear();
        TNfeFormaPagamentoVO pagamento;
        pagamento.Id = 555;
        pagamento.IdNfeCabecalho = venda;
        pagamento.Forma = QStringLiteral("01");
        pagamento.Valor = valor;
        TController::TratarRetorno(false);
        TController::ExecutarMetodo(QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController"),
                                    "Insere", {&pagamento}, "PUT", "Boolean");
        return box.Empty();
    };
    // Each refusal must return false and leave a message with the given fragment; product 987654
    // and sale -7 match no stored row.
    const struct {
        const char* nome;
        std::function<bool()> chamada;
        const char* mensagem;
    } recusas[] = {
        {"a product that does not exist",
         [&] {
             TNfeDetalheVO outro;
             outro.IdNfeCabecalho = aberta;
             outro.NumeroItem = 2;
             outro.IdProduto = 987654;
             outro.QuantidadeComercial = 1;
             outro.NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("60");
             box.Clear();
             TController::ExecutarMetodo(kVenda, "InsereItem", {&outro}, "PUT", "Objeto");
             return box.Empty();
         },
         "não existe"},
        {"a payment of a sale that does not exist", [&] { return pagar(-7, 10); }, "não foi encontrada"},
        {"a payment of a closed sale", [&] { return pagar(encerrada, 10); }, "encerrada"},
        {"a payment of nothing", [&] { return pagar(aberta, 0); }, "maior que zero"},
    };
    for (const auto& recusa : recusas) {
        SCOPED_TRACE(recusa.nome);
        EXPECT_FALSE(recusa.chamada());
        ASSERT_FALSE(box.Empty());
        EXPECT_TRUE(box.shown[0].text.contains(QString::fromUtf8(recusa.mensagem))) << box.shown[0].text.toStdString();
    }
    // After the refusals only the item priced above is stored, and no payment.
    EXPECT_EQ(banco->Contar("NFE_DETALHE"), 1);
    EXPECT_EQ(banco->Contar("NFE_FORMA_PAGAMENTO"), 0);

    // A payment of the open sale is stored under the database's id; once the sale closes, it stays.
    EXPECT_TRUE(pagar(aberta, 27.9L));
    EXPECT_EQ(banco->Contar("NFE_FORMA_PAGAMENTO", QStringLiteral("ID = 555")), 0);
    const int idPagamento = banco->Valor(QStringLiteral("SELECT ID FROM NFE_FORMA_PAGAMENTO")).toInt();
    // The sale is closed by SQL with status 4, the value a closing stores, so Exclui meets a
    // payment of a closed sale.
    banco->Sql(QStringLiteral("UPDATE NFE_CABECALHO SET STATUS_NOTA = 4 WHERE ID = %1").arg(aberta));
    box.Clear();
    TController::ExecutarMetodo(QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController"), "Exclui",
                                {idPagamento}, "DELETE", "Boolean");
    // The deletion is refused with a message and the payment row stays.
    EXPECT_FALSE(box.Empty());
    EXPECT_EQ(banco->Contar("NFE_FORMA_PAGAMENTO"), 1);
}

// A key whose cNF is the invoice's number or a trivial run is refused (the
// authority's 897), as is one whose check digit is wrong; nothing is stored.
TEST_F(VendaController, InsereRefusesAKeyTheAuthorityWouldRefuse) {
    // A key that passes every check; the cases below change only its last eight digits, its check
    // digit or the code sent beside it.
    TAccessKeyFields campos;
    campos.Uf = 35;
    campos.Emission = QDate(2026, 12, 16);
    campos.Cnpj = QStringLiteral("11222333000181");
    campos.Series = 1;
    campos.Number = 42;
    campos.NumericCode = QStringLiteral("48201937");
    const QString boa = AccessKey::Build43(campos);
    // The last eight digits become the invoice number 42 padded to eight, the case named cNF =
    // nNF.
    const QString comNumero = boa.left(35) + QStringLiteral("00000042");
    // The last eight digits become the run 12345678.
    const QString sequencia = boa.left(35) + QStringLiteral("12345678");
    // Each altered key gets its own correct check digit, so only the rule under test is broken.
    const auto digito = [](const QString& k) { return QString::number(AccessKey::CheckDigit(k)); };
    // (d + 1) % 10 always differs from d, 9 becoming 0; the last case sends a numeric code that
    // differs from the key's.
    const struct {
        const char* nome;
        QString chave, digitoChave, codigoNumerico;
        const char* mensagem;
    } casos[] = {
        {"cNF = nNF", comNumero, digito(comNumero), {}, "897"},
        {"trivial cNF", sequencia, digito(sequencia), {}, "897"},
        {"wrong check digit", boa, QString::number((AccessKey::CheckDigit(boa) + 1) % 10), {}, "dígito verificador"},
        {"cNF not the key's", boa, digito(boa), QStringLiteral("11111112"), "código numérico"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        box.Clear();
        TNfeCabecalhoVO venda;
        venda.Numero = QStringLiteral("000000042");
        venda.ChaveAcesso = caso.chave;
        venda.DigitoChaveAcesso = caso.digitoChave;
        venda.CodigoNumerico = caso.codigoNumerico;
        TController::ExecutarMetodo(kVenda, "Insere", {&venda}, "PUT", "Objeto");
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_TRUE(box.shown[0].text.contains(QString::fromUtf8(caso.mensagem))) << box.shown[0].text.toStdString();
        EXPECT_EQ(banco->Contar("NFE_CABECALHO"), 0);
    }
    // The unchanged key with its digit and its own numeric code is accepted and stored once.
    TNfeCabecalhoVO venda;
    venda.ChaveAcesso = boa;
    venda.DigitoChaveAcesso = digito(boa);
    venda.CodigoNumerico = campos.NumericCode;
    box.Clear();
    TController::ExecutarMetodo(kVenda, "Insere", {&venda}, "PUT", "Objeto");
    EXPECT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    EXPECT_EQ(banco->Contar("NFE_CABECALHO"), 1);
}

// Closing sums the stored items (never the caller's figures), spreads the
// sale's discount over them, and requires the payments to cover the total
// (the authority's 865); a closing refused leaves the sale open as it was,
// and a closing sent again changes nothing. The emission time is the
// issuer's clock, whatever the zone of the process that closes.
TEST_F(VendaController, ClosingSumsTheItemsAndNeedsThePaymentsToCoverTheTotal) {
    // TZ is saved and set far from the issuer's zone, so an emission time taken from the process's
    // local clock would be hours off; tzset makes the C library read the new value, and the old
    // value, or its absence, is restored at the end.
    const QByteArray zona = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    TEmpresaVO empresa;
    empresa.Crt = QStringLiteral("3");
    empresa.CodigoIbgeUf = 35;
    const int idEmpresa = TQuorORM::Inserir(empresa);
    TNfeCabecalhoVO cabecalho;
    cabecalho.IdEmpresa = idEmpresa;
    cabecalho.UfEmitente = 35;
    cabecalho.Numero = QStringLiteral("000000077");
    const int idVenda = TQuorORM::Inserir(cabecalho);
    // Three items at 7% through the controller: 27.90 + 4.99 + 7.49 = 40.38 due, against 20.00
    // paid so far.
    ItemVendido(idVenda, 1, "27.90", "00", 7);
    ItemVendido(idVenda, 2, "4.99", "00", 7);
    ItemVendido(idVenda, 3, "7.49", "00", 7);
    Pago(idVenda, 20, "04");

    // Each attempt reads the sale afresh and asks for the closing with the given discount and with
    // a total of 0.01 and an ICMS of 2.83 from the caller, neither of which ends up stored.
    const auto encerrar = [&](long double desconto) {
        box.Clear();
        std::unique_ptr<TNfeCabecalhoVO> venda = LerVenda(idVenda);
        venda->StatusNota = TVendaController::StatusNotaEncerrada;
        venda->ValorTotal = 0.01L;  // the caller's figure: ignored
        venda->ValorIcms = 2.83L;
        venda->ValorDesconto = desconto;
        TController::TratarRetorno(false);
        TController::ExecutarMetodo(kVenda, "Altera", {venda.get()}, "POST", "Boolean");
        return TController::RetornoBoolean();
    };
    const auto status = [&] {
        return banco->Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt();
    };
    // Reads a header column in rounded cents, so a double such as 39.9999 compares as 4000.
    const auto centavos = [&](const char* coluna) {
        return qRound64(banco
                            ->Valor(QStringLiteral("SELECT %1 FROM NFE_CABECALHO WHERE ID = %2")
                                        .arg(QLatin1String(coluna))
                                        .arg(idVenda))
                            .toDouble() *
                        100);
    };

    // 40.38 due, 20.00 paid.
    EXPECT_FALSE(encerrar(0));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(box.shown[0].text.contains(QStringLiteral("865"))) << box.shown[0].text.toStdString();
    // A refused closing leaves status 0 and no discount spread over the items.
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(banco->Valor("SELECT SUM(VALOR_DESCONTO) FROM NFE_DETALHE").toDouble(), 0);

    // With a discount of 0.38 and 30.00 more in cash, it closes: 40.00 due, 50.00 paid, 10.00 change.
    Pago(idVenda, 30);
    // Taken in UTC just before the closing, to compare with the stored emission time.
    const QDateTime antes = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(encerrar(0.38L));
    EXPECT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    EXPECT_EQ(status(), TVendaController::StatusNotaEncerrada);
    EXPECT_EQ(centavos("VALOR_TOTAL_PRODUTOS"), 4038);
    EXPECT_EQ(centavos("VALOR_DESCONTO"), 38);
    EXPECT_EQ(centavos("VALOR_TOTAL"), 4000);
    EXPECT_EQ(centavos("TROCO"), 1000);
    // The 0.38 discount is spread over the three items, and their shares add up to exactly 38
    // cents.
    EXPECT_EQ(qRound64(banco->Valor("SELECT SUM(VALOR_DESCONTO) FROM NFE_DETALHE").toDouble() * 100), 38);
    // The header's ICMS is the sum of the items' (their bases net of their share of the discount).
    EXPECT_EQ(centavos("VALOR_ICMS"),
              qRound64(banco->Valor("SELECT SUM(VALOR_ICMS) FROM NFE_DETALHE_IMPOSTO_ICMS").toDouble() * 100));
    // The ICMS base is the discounted 40.00, not 40.38.
    EXPECT_EQ(centavos("BASE_CALCULO_ICMS"), 4000);
    // São Paulo's wall clock, not Tokyo's.
    const std::unique_ptr<TNfeCabecalhoVO> fechada = LerVenda(idVenda);
    const QDateTime emissao = QDateTimeFromDateTime(fechada->DataHoraEmissao);
    // The stored emission is a wall-clock time without a zone; read at UTC-3 it must land within a
    // minute of the moment before closing, while Tokyo's clock would be twelve hours off.
    const QDateTime emissaoUtc(emissao.date(), emissao.time(), Qt::OffsetFromUTC, -3 * 3600);
    EXPECT_LE(std::abs(emissaoUtc.secsTo(antes)), 60) << emissao.toString().toStdString();

    // Sent again, with other figures: the closed sale stays as it closed.
    EXPECT_TRUE(encerrar(5));
    // The discount of 5 sent again is not taken.
    EXPECT_EQ(centavos("VALOR_DESCONTO"), 38);
    EXPECT_EQ(centavos("VALOR_TOTAL"), 4000);
    // And no item goes into it any more.
    box.Clear();
    // The closed sale refuses the item, so the helper gets no object back and the count stays at
    // three.
    EXPECT_FALSE(ItemVendido(idVenda, 4, "1", "00", 18));
    EXPECT_EQ(banco->Contar("NFE_DETALHE"), 3);
    if (zona.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zona);
    tzset();
}

// A sale as the sale flow leaves it when the viewer asks for the DANFE: the
// items and the payment stored, the header's totals not yet final.
class GerarNFe : public VendaController {
public:
    // The issuer gets a main address and a payment type "01" whose description the DANFE prints
    // beside the amount paid; the settings file names a DANFE path inside a saida folder that does
    // not exist yet, plus the CSC pair, and the call context is pointed at that file.
    void SetUp() override {
        VendaController::SetUp();
        TEmpresaVO empresa;
        empresa.RazaoSocial = QStringLiteral("MERCADO QUOR LTDA");
        empresa.Cnpj = QStringLiteral("14200166000166");
        empresa.InscricaoEstadual = QStringLiteral("0321234567");
        empresa.CodigoIbgeUf = 26;
        idEmpresa = TQuorORM::Inserir(empresa);
        TEmpresaEnderecoVO endereco;
        endereco.IdEmpresa = idEmpresa;
        endereco.Logradouro = QStringLiteral("Rua da Aurora");
        endereco.Numero = QStringLiteral("325");
        endereco.Cidade = QStringLiteral("Recife");
        endereco.Uf = QStringLiteral("PE");
        endereco.Principal = QStringLiteral("S");
        TQuorORM::Inserir(endereco);
        TNfceTipoPagamentoVO tipo;
        tipo.Codigo = QStringLiteral("01");
        tipo.Descricao = QStringLiteral("Dinheiro");
        idTipo = TQuorORM::Inserir(tipo);

        ASSERT_TRUE(pasta.isValid());
        caminho = pasta.filePath(QStringLiteral("saida/DANFeNFCe.pdf"));
        QFile ini(pasta.filePath(QStringLiteral("QuorPDV.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Fiscal]\nCaminhoDanfe=%1\nIdCsc=000001\nCsc=CSC-DE-TESTE\n").arg(caminho).toUtf8());
        ini.close();
        contexto->SettingsFile = ini.fileName();
    }

    // A sale of `itens` items at 10,00 each, paid with `pago` in cash and closed.
    int Venda(const QString& numero, int itens, long double pago, const QString& cpf = QString()) {
        // The header gets a key with its check digit for today's date and a numeric code from
        // RandomNumericCode, a stale total of 999, and a named recipient even when cpf is empty;
        // it is stored through the controller.
        TNfeCabecalhoVO venda;
        venda.Numero = numero;
        venda.Serie = QStringLiteral("001");
        venda.IdEmpresa = idEmpresa;
        venda.UfEmitente = 26;
        venda.Ambiente = 2;
        TAccessKeyFields chave;
        chave.Uf = 26;
        chave.Emission = QDate::currentDate();
        chave.Cnpj = QStringLiteral("14200166000166");
        chave.Series = 1;
        chave.Number = numero.toInt();
        chave.NumericCode = AccessKey::RandomNumericCode(chave.Number);
        venda.ChaveAcesso = AccessKey::Build43(chave);
        venda.DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda.ChaveAcesso));
        // Stale totals: the closing sums the items.
        venda.ValorTotal = 999;
        venda.NfeDestinatarioVO->CpfCnpj = cpf;
        venda.NfeDestinatarioVO->Nome = QStringLiteral("JOSE DOS SANTOS");
        TController::ExecutarMetodo(kVenda, "Insere", {&venda}, "PUT", "Objeto");
        std::unique_ptr<TNfeCabecalhoVO> gravada = TakeObjetoRetorno<TNfeCabecalhoVO>();
        const int id = gravada->Id;
        for (int n = 1; n <= itens; ++n) {
            TNfeDetalheVO item;
            item.IdNfeCabecalho = id;
            item.NumeroItem = n;
            // Codes and names carry the item and sale numbers, so the DANFE text shows which sale
            // was printed; every item is 1 x 10.00 with CST 00 at 18%.
            item.CodigoProduto = QStringLiteral("78900000000%1").arg(n, 2, 10, QLatin1Char('0'));
            item.NomeProduto = QStringLiteral("ITEM %1 DA VENDA %2").arg(n).arg(numero);
            item.Ncm = QStringLiteral("19053100");
            item.UnidadeComercial = QStringLiteral("UN");
            item.QuantidadeComercial = 1;
            item.ValorUnitarioComercial = 10;
            item.NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("00");
            item.NfeDetalheImpostoIcmsVO->AliquotaIcms = 18;
            TController::ExecutarMetodo(kVenda, "InsereItem", {&item}, "PUT", "Objeto");
            TakeObjetoRetorno<TNfeDetalheVO>();
        }
        // A single payment of `pago` with the cash type, stored directly; Altera then closes the
        // header Insere returned, whose stale 999 the closing replaces with the items' sum.
        TNfeFormaPagamentoVO pagamento;
        pagamento.IdNfeCabecalho = id;
        pagamento.IdNfceTipoPagamento = idTipo;
        pagamento.Valor = pago;
        pagamento.Estorno = QStringLiteral("N");
        TQuorORM::Inserir(pagamento);
        gravada->StatusNota = TVendaController::StatusNotaEncerrada;
        TController::ExecutarMetodo(kVenda, "Altera", {gravada.get()}, "POST", "Boolean");
        EXPECT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
        return id;
    }

    // A missing file gives a marker text, so the contains checks fail with readable output;
    // simplified collapses the PDF text's whitespace so phrases broken across lines still match.
    QString Texto(const QString& arquivo) {
        QFile pdf(arquivo);
        if (!pdf.open(QIODevice::ReadOnly))
            return QStringLiteral("<sem arquivo>");
        return DanfeProbe::Ler(pdf.readAll()).Texto.simplified();
    }

    // Ids of the issuer and the cash payment type, used by Venda; pasta holds the settings file,
    // the DANFE path and, in later tests, the certificate and stored invoices.
    int idEmpresa = 0;
    int idTipo = 0;
    QTemporaryDir pasta;
    QString caminho;
};

TEST_F(GerarNFe, WritesTheCurrentSalesDanfeWithTotalsFromTheStoredRows) {
    // The current sale has three items, 50.00 paid and a CPF; a second, newer sale exists so the
    // test shows the context, not recency, picks the sale.
    const int atual = Venda(QStringLiteral("000000007"), 3, 50, QStringLiteral("12345678909"));
    Venda(QStringLiteral("000000008"), 1, 10);
    contexto->CurrentSale = [atual] { return atual; };

    // The configured path comes back, and the file must really be there for the text checks.
    EXPECT_EQ(TController::BuscarArquivo(kVenda, "GerarNFe", {""}, "GET"), caminho);
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    const QString texto = Texto(caminho);
    // 30.00 due from three items, 50.00 in cash and 20.00 change, with the CPF formatted in the
    // document.
    for (const QString& esperado :
         {QStringLiteral("MERCADO QUOR LTDA"), QStringLiteral("CNPJ: 14.200.166/0001-66"),
          QStringLiteral("Rua da Aurora, 325, Recife - PE"), QStringLiteral("ITEM 3 DA VENDA"),
          QStringLiteral("Qtde. total de itens 3"), QStringLiteral("Valor total R$ 30,00"),
          QStringLiteral("Valor a Pagar R$ 30,00"), QStringLiteral("Dinheiro 50,00"), QStringLiteral("Troco R$ 20,00"),
          QStringLiteral("CONSUMIDOR - CPF: 123.456.789-09"), QStringLiteral("JOSE DOS SANTOS"),
          QStringLiteral("NFC-e nº 000000007")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("000000008")));
    // The stale header total of 999 must never reach the print.
    EXPECT_FALSE(texto.contains(QStringLiteral("999,00")));
    // No approximate-tax table in this database: no Lei 12.741 line.
    EXPECT_FALSE(texto.contains(QStringLiteral("12.741")));
}

// Without a CurrentSale provider the newest sale, number 8, is printed, and its empty CPF shows as
// an unidentified consumer.
TEST_F(GerarNFe, WithoutASaleInProgressItIsTheNewestSale) {
    Venda(QStringLiteral("000000007"), 1, 10);
    Venda(QStringLiteral("000000008"), 2, 20);
    EXPECT_EQ(TController::BuscarArquivo(kVenda, "GerarNFe", {""}, "GET"), caminho);
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    const QString texto = Texto(caminho);
    EXPECT_TRUE(texto.contains(QStringLiteral("NFC-e nº 000000008"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"))) << texto.toStdString();
}

TEST_F(GerarNFe, NoSaleGivesAClearErrorAndWritesNoFile) {
    // With no sale at all the path is empty, one message is shown and no file is created.
    EXPECT_EQ(TController::BuscarArquivo(kVenda, "GerarNFe", {""}, "GET"), QString());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(box.shown[0].text.contains(QStringLiteral("Nenhuma venda para gerar o DANFE")));
    EXPECT_FALSE(QFile::exists(caminho));
}

TEST_F(GerarNFe, TheServersEntryPointGivesTheSameDocumentAsBytes) {
    const int id = Venda(QStringLiteral("000000009"), 2, 20);
    contexto->CurrentSale = [id] { return id; };
    // The same generation returned as bytes; the configured file path stays unwritten.
    const QByteArray pdf = TVendaController::GerarNFePdf();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(DanfeProbe::Ler(pdf).Texto.simplified().contains(QStringLiteral("NFC-e nº 000000009")));
    // The CSC of the settings file feeds the hash, and never the document.
    EXPECT_FALSE(pdf.contains("CSC-DE-TESTE"));
    EXPECT_FALSE(QFile::exists(caminho));
}

// With a certificate configured, the DANFE's sale gets its signed invoice
// authorized by the authority and kept once, and "GerarXml" delivers those
// same bytes.
TEST_F(GerarNFe, KeepsTheAuthorizedInvoiceWithTheDanfeAndGerarXmlDeliversIt) {
    // Before any sale, GerarXml answers with an empty path and a message of its own.
    EXPECT_EQ(TController::BuscarArquivo(kVenda, "GerarXml", {""}, "GET"), QString());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(box.shown[0].text.contains(QStringLiteral("Nenhuma venda para gerar a NFC-e")));

    // A local authority issues the certificate and answers the authorization; its URL and CA file
    // go into the same settings file the controller reads.
    TLocalAuthority autoridade;
    const QString certificado = pasta.filePath(QStringLiteral("a1.pfx"));
    autoridade.IssueCertificate(certificado, QStringLiteral("MERCADO QUOR LTDA"), QStringLiteral("14200166000166"));
    QSettings ini(contexto->SettingsFile, QSettings::IniFormat);
    ini.setValue(QStringLiteral("Autorizador/Url"), autoridade.Url());
    ini.setValue(QStringLiteral("Autorizador/CertificadoCA"), autoridade.CaFile());
    ini.sync();
    box.Clear();
    const int id = Venda(QStringLiteral("000000007"), 2, 50, QStringLiteral("12345678909"));
    contexto->CurrentSale = [id] { return id; };
    // What the invoice needs beyond the DANFE: the address in full.
    const QString chave43 =
        banco->Valor(QStringLiteral("SELECT CHAVE_ACESSO FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toString();
    // Neighbourhood, postcode and municipality code are written into the address row, since the
    // invoice needs them and the DANFE does not.
    banco->Sql(QStringLiteral(
        "UPDATE EMPRESA_ENDERECO SET BAIRRO = 'Santo Amaro', CEP = '50050000', MUNICIPIO_IBGE = 2611606"));
    const QString notas = pasta.filePath(QStringLiteral("notas"));
    // The configuration points at the issued certificate and asks for the XML to be saved under
    // notas.
    TNfeConfiguracaoVO configuracao;
    configuracao.IdEmpresa = idEmpresa;
    configuracao.CertificadoDigitalCaminho = certificado;
    configuracao.SalvarXml = QStringLiteral("S");
    configuracao.CaminhoSalvarXml = notas;
    TQuorORM::Inserir(configuracao);

    EXPECT_EQ(TController::BuscarArquivo(kVenda, "GerarNFe", {""}, "GET"), caminho);
    // The kept file is named after the 43-digit key plus its check digit, followed by
    // -procNFe.xml.
    const QString guardado = QDir(notas).filePath(chave43 + QString::number(AccessKey::CheckDigit(chave43)) +
                                                  QStringLiteral("-procNFe.xml"));
    QFile nota(guardado);
    ASSERT_TRUE(nota.open(QIODevice::ReadOnly)) << (box.Empty() ? "" : box.shown.back().text.toStdString());
    const QByteArray xml = nota.readAll();
    // The kept document must hold cStat 100, pass the procNFe schema, and carry a signature that
    // xmlsec1 verifies against the authority's CA using infNFe's Id attribute; an exit code of 0
    // means it verified.
    EXPECT_EQ(NfeXml::TextoDoElemento(xml, "cStat"), QStringLiteral("100"));
    EXPECT_NO_THROW(NfeXml::ValidarSchema(xml, QStringLiteral("procNFe_v4.00.xsd")));
    EXPECT_EQ(CertificadoTeste::Rodar(QStringLiteral("xmlsec1"),
                                      {"--verify", "--trusted-pem", autoridade.CaFile(), "--id-attr:Id",
                                       "http://www.portalfiscal.inf.br/nfe:infNFe", guardado})
                  .first,
              0);
    // Once authorized, the header's status is 5.
    EXPECT_EQ(banco->Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(), 5);

    // GerarXml now returns a file with the same bytes, and notas still holds a single file, so the
    // invoice was kept once.
    const QString entregue = TController::BuscarArquivo(kVenda, "GerarXml", {""}, "GET");
    QFile arquivo(entregue);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << entregue.toStdString();
    EXPECT_EQ(arquivo.readAll(), xml);
    EXPECT_EQ(QDir(notas).entryList(QDir::Files).size(), 1);
}

// With the approximate-tax table loaded, closing gives each item its vTotTrib
// on its final net value (after its share of the discount), and the DANFE
// prints the same total that the kept invoice carries.
TEST_F(GerarNFe, ClosingGivesEachItemItsApproximateTaxesAndTheDanfeAndInvoiceAgree) {
    // A one-row table for NCM 19053100, the code Venda gives every item, with national federal
    // 13.45%, state 18.00% and municipal 1.00%.
    const QString tabela = pasta.filePath(QStringLiteral("tabela.csv"));
    {
        QFile arquivo(tabela);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("codigo;ex;tipo;descricao;nacionalfederal;importadosfederal;estadual;municipal;vigenciainicio;"
                      "vigenciafim;chave;versao;fonte\n"
                      "19053100;;0;Biscoitos;13.45;15.45;18.00;1.00;01/01/2026;31/12/2026;K1;26.2.A;IBPT\n");
    }
    // Loaded into the current connection before the sale is made, so the closing finds the rates.
    ApproximateTaxes::Import(TFDataModuleConexao::Exigir(), tabela);
    // The table is the store's, outside the model: the shared test databases keep it unless it is emptied.
    struct TEsvaziar {
        TBanco& banco;
        // Runs when the test ends, even after a failed ASSERT, so later tests on the shared
        // database meet an empty table.
        ~TEsvaziar() { banco.Sql(QStringLiteral("DELETE FROM QUOR_TRIBUTOS_APROXIMADOS")); }
    } esvaziar{*banco};
    const int id = Venda(QStringLiteral("000000011"), 3, 30);
    contexto->CurrentSale = [id] { return id; };
    // Each 10.00 item: 1.35 (1.345) + 1.80 + 0.10.
    const std::vector<QVariantList> itens = banco->Linhas(
        QStringLiteral("SELECT VALOR_TOTAL_TRIBUTOS FROM NFE_DETALHE WHERE ID_NFE_CABECALHO = %1").arg(id));
    ASSERT_EQ(itens.size(), 3u);
    // 3.25 per item: the national federal rate is the one used, not the imported 15.45%.
    for (const QVariantList& item : itens)
        EXPECT_EQ(qRound64(item.at(0).toDouble() * 100), 325);
    const QString texto = Texto(TController::BuscarArquivo(kVenda, "GerarNFe", {""}, "GET"));
    // Three items: 3 x 1.35 = 4.05 federal, 3 x 1.80 = 5.40 state, 3 x 0.10 = 0.30 municipal.
    EXPECT_TRUE(texto.contains(QStringLiteral("Trib. aprox. R$: 4,05 Federal, 5,40 Estadual, 0,30 Municipal")))
        << texto.toStdString();
    // The invoice built from the same sale and settings must total 3 x 3.25 = 9.75, the sum of the
    // DANFE's 4.05, 5.40 and 0.30.
    const QByteArray xml = NfeXml::Montar(id, TConfiguracaoDanfe::Ler(contexto->SettingsFile));
    EXPECT_TRUE(xml.contains("<vTotTrib>9.75</vTotTrib></ICMSTot>")) << xml.constData();
}

}  // namespace
