// Every call that the front end and the session make, through the dispatcher
// with two tiers, against the real controllers on a fresh SQLite database.
#include <QFile>
#include <gtest/gtest.h>

#include "controller/Controller.h"
#include "controller/VendaController.h"
#include "controllers_till/TillFixture.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "persistence/QuorORM.h"
#include "session/SessaoUsuario.h"

namespace {

// Fixture that seeds the rows the session and the sale calls read, on top of the base TTeste
// setup, and keeps the ids of the open movement and of the product for the tests to compare
// against.
class CallTable : public TillTeste::TTeste {
public:
    void SetUp() override {
        // The base SetUp runs first so that the database exists before any insert below.
        TTeste::SetUp();
        TEmpresaVO empresa;
        empresa.RazaoSocial = QStringLiteral("Mercado Quor");
        // The company is stored first because its returned id links both the main address and the
        // NFC-e configuration.
        const int idEmpresa = TQuorORM::Inserir(empresa);

        TEmpresaEnderecoVO endereco;
        endereco.IdEmpresa = idEmpresa;
        endereco.Principal = QStringLiteral("S");
        endereco.Cidade = QStringLiteral("Recife");
        TQuorORM::Inserir(endereco);

        TNfceConfiguracaoVO configuracao;
        configuracao.IdEmpresa = idEmpresa;
        configuracao.DecimaisValor = 2;
        // The setup stops here unless the configuration is stored with id 1.
        ASSERT_EQ(TQuorORM::Inserir(configuracao), 1);

        // A closed movement is stored before the open one. SessionStartUpAndLogin expects the
        // session's movement to be idMovimento, so the session must pick the open one and not
        // simply the first row.
        TNfceMovimentoVO fechado;
        fechado.StatusMovimento = QStringLiteral("F");
        TQuorORM::Inserir(fechado);
        TNfceMovimentoVO aberto;
        aberto.StatusMovimento = QStringLiteral("A");
        idMovimento = TQuorORM::Inserir(aberto);

        // Two payment types: the session list must count 2, and the sale test pays with the first
        // item of the list.
        for (const char* descricao : {"Dinheiro", "Cartão"}) {
            TNfceTipoPagamentoVO tipo;
            tipo.Descricao = QString::fromUtf8(descricao);
            TQuorORM::Inserir(tipo);
        }

        TNfceOperadorVO operador;
        operador.Login = QStringLiteral("ana");
        operador.Senha = QStringLiteral("segredo");
        // The operator is stored through the dispatcher's "Insere" rather than TQuorORM.
        // AutenticaUsuario later accepts "ana"/"segredo" from what this call stored.
        TController::ExecutarMetodo(TNfceOperadorController::NomeQualificado(), "Insere", {&operador}, "PUT", "");

        TNfeNumeroVO numero;
        numero.Serie = QStringLiteral("001");
        // Number 41 is stored; ASaleFromNumberToDanfe expects ConsultaObjeto to hand out 42, the
        // one after it.
        numero.Numero = 41;
        TQuorORM::Inserir(numero);

        TProdutoVO produto;
        produto.Nome = QStringLiteral("Arroz 5kg");
        produto.ValorVenda = 21.9L;
        idProduto = TQuorORM::Inserir(produto);
        // Any message shown while seeding fails the setup. shown[0] is read only when the
        // assertion fails, that is, when the box holds a message.
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    }

    int idMovimento = 0;
    int idProduto = 0;
};

// Start-up loads the open movement, the configuration with its company and main address, and both
// payment types. One right and one wrong login follow.
TEST_F(CallTable, SessionStartUpAndLogin) {
    TSessaoUsuario& session = TSessaoUsuario::Instance();
    session.PopulaObjetosPrincipais();
    ASSERT_TRUE(session.Movimento());
    EXPECT_EQ(session.Movimento()->Id, idMovimento);
    ASSERT_TRUE(session.Configuracao());
    EXPECT_EQ(session.Configuracao()->EmpresaVO->RazaoSocial, "Mercado Quor");
    ASSERT_TRUE(session.Configuracao()->EmpresaVO->EnderecoPrincipal);
    EXPECT_EQ(session.Configuracao()->EmpresaVO->EnderecoPrincipal->Cidade, "Recife");
    ASSERT_TRUE(session.ListaTipoPagamento());
    EXPECT_EQ(session.ListaTipoPagamento()->Count(), 2);

    EXPECT_TRUE(session.AutenticaUsuario("ana", "segredo"));
    EXPECT_EQ(session.Usuario()->Login, "ana");
    // A wrong password gives false, and the empty box checked next shows that it raises no
    // message.
    EXPECT_FALSE(session.AutenticaUsuario("ana", "errada"));
    EXPECT_TRUE(box.Empty());
}

TEST_F(CallTable, ASaleFromNumberToDanfe) {
    const QString venda = TVendaController::NomeQualificado();

    // New sale: the next number, then the header stored and read back.
    auto numero = TController::BuscarObjetoAs<TNfeNumeroVO>("NfeNumeroController.TNfeNumeroController",
                                                            "ConsultaObjeto", {"1=1"}, "GET");
    ASSERT_TRUE(numero);
    EXPECT_EQ(numero->Numero, 42);

    TNfeCabecalhoVO cabecalho;
    cabecalho.Numero = QString::number(numero->Numero);
    cabecalho.Serie = numero->Serie;
    cabecalho.CodigoModelo = QStringLiteral("65");
    cabecalho.UfEmitente = 26;
    // With the "Objeto" return kind the stored header comes back through TakeObjetoRetorno,
    // carrying the database Id and the number 42 taken above.
    TController::ExecutarMetodo(venda, "Insere", {&cabecalho}, "PUT", "Objeto");
    auto vendaAtual = TakeObjetoRetorno<TNfeCabecalhoVO>();
    ASSERT_TRUE(vendaAtual);
    EXPECT_GT(vendaAtual->Id, 0);
    EXPECT_EQ(vendaAtual->Numero, "42");

    // New item: the product asked for by its id, the item stored and read back.
    auto produto = TController::BuscarObjetoAs<TProdutoVO>("ProdutoController.TProdutoController", "ConsultaPorTipo",
                                                           {QString::number(idProduto)}, "GET");
    ASSERT_TRUE(produto);
    EXPECT_EQ(produto->Nome, "Arroz 5kg");
    TNfeDetalheVO item;
    item.IdNfeCabecalho = vendaAtual->Id;
    item.IdProduto = produto->Id;
    item.NumeroItem = 1;
    item.QuantidadeComercial = 1;
    item.ValorUnitarioComercial = produto->ValorVenda;
    // The ICMS part is filled through the item's own ICMS object. The read-back checks that CST
    // "00" was stored with the item.
    item.NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("00");
    item.NfeDetalheImpostoIcmsVO->AliquotaIcms = 18;
    TController::ExecutarMetodo(venda, "InsereItem", {&item}, "PUT", "Objeto");
    auto itemGravado = TakeObjetoRetorno<TNfeDetalheVO>();
    ASSERT_TRUE(itemGravado);
    EXPECT_EQ(itemGravado->ValorUnitarioComercial, 21.9L);
    EXPECT_EQ(itemGravado->NfeDetalheImpostoIcmsVO->CstIcms, "00");
    // The stored item is moved into the header's list, so the header later passed to "Altera"
    // carries it.
    vendaAtual->ListaNfeDetalheVO->Add(std::move(itemGravado));

    // The pickers list the products and the payment types.
    auto produtos = TController::BuscarLista("ProdutoController.TProdutoController", "ConsultaLista", {"ID>0"}, "GET");
    ASSERT_TRUE(produtos);
    EXPECT_EQ(produtos->Count(), 1);
    auto tipos = TController::BuscarLista("NfceTipoPagamentoController.TNfceTipoPagamentoController", "ConsultaLista",
                                          {"ID>0"}, "GET");
    ASSERT_TRUE(tipos);
    ASSERT_EQ(tipos->Count(), 2);

    // The payment, then the closing update.
    TNfeFormaPagamentoVO pagamento;
    pagamento.IdNfeCabecalho = vendaAtual->Id;
    // The list holds base pointers; the cast rests on the list coming from the payment type
    // controller.
    pagamento.IdNfceTipoPagamento = static_cast<TNfceTipoPagamentoVO*>(tipos->ItemAt(0))->Id;
    pagamento.Valor = 21.9L;
    TController::ExecutarMetodo("NfeFormaPagamentoController.TNfeFormaPagamentoController", "Insere", {&pagamento},
                                "PUT", "Boolean");
    // The "Boolean" result is not read. Exactly one NFE_FORMA_PAGAMENTO row for this header proves
    // that the payment was stored.
    EXPECT_EQ(banco->Contar("NFE_FORMA_PAGAMENTO", QStringLiteral("ID_NFE_CABECALHO = %1").arg(vendaAtual->Id)), 1);

    vendaAtual->StatusNota = 4;
    // The total is the single item, 1 × 21.9 = 21.9, which matches the payment above.
    vendaAtual->ValorTotal = 21.9L;
    TController::ExecutarMetodo(venda, "Altera", {vendaAtual.get()}, "POST", "Boolean");
    EXPECT_EQ(
        banco->Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(vendaAtual->Id)).toInt(),
        4);

    // The DANFE viewer asks for the file with one empty text.
    const QString danfe = TController::BuscarArquivo(venda, "GerarNFe", {""}, "GET");
    QFile arquivo(danfe);
    // BuscarArquivo returns a file path. The test requires that the file opens and that its first
    // bytes begin with the PDF header "%PDF".
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << danfe.toStdString();
    EXPECT_TRUE(arquivo.read(5).startsWith("%PDF"));
    EXPECT_TRUE(box.Empty()) << (box.Empty() ? std::string() : box.shown[0].text.toStdString());
}

// The item that the sale screen cancels belongs to the session's sale in
// progress, which reaches the controller through the session's call context;
// a newer open sale of another till is never touched.
TEST_F(CallTable, CancelaItemVendaActsOnTheSessionsSaleInProgress) {
    TSessaoUsuario& session = TSessaoUsuario::Instance();
    // The session is put in two tiers. The scope on the next line makes its context the current
    // one for every call in this test.
    session.SetCamadas(2);
    // The session's context, as the running client has it (the fixture's is a bare one).
    TCallContextScope contextoDaSessao(session.Contexto());
    const QString venda = TVendaController::NomeQualificado();

    // Each call stores a header and an item numbered 1. Both sales then hold an item 1, so only
    // the sale the controller chooses decides which item goes.
    auto novaVenda = [&] {
        TNfeCabecalhoVO cabecalho;
        TController::ExecutarMetodo(venda, "Insere", {&cabecalho}, "PUT", "Objeto");
        auto gravada = TakeObjetoRetorno<TNfeCabecalhoVO>();
        EXPECT_TRUE(gravada);
        TNfeDetalheVO item;
        item.IdNfeCabecalho = gravada->Id;
        item.NumeroItem = 1;
        item.QuantidadeComercial = 1;
        item.ValorUnitarioComercial = 2;
        item.NfeDetalheImpostoIcmsVO->CstIcms = QStringLiteral("60");
        TController::ExecutarMetodo(venda, "InsereItem", {&item}, "PUT", "Objeto");
        return gravada;
    };
    std::unique_ptr<TNfeCabecalhoVO> minha = novaVenda();
    const int idMinha = minha->Id;
    // The second header is stored after the first, so it is the newer one. Only its Id is kept,
    // and the object is dropped at once.
    const int idAlheia = novaVenda()->Id;  // newer, opened by another till
    // Ownership of the first header passes to the session; minha is empty after this line.
    session.SetVendaAtual(std::move(minha));

    const QString doItem = QStringLiteral("ID_NFE_CABECALHO = %1");
    // The argument is only the item number 1; the sale comes from the session context. The counts
    // that follow show that only the session's item was deleted.
    TController::ExecutarMetodo(venda, "CancelaItemVenda", {1}, "DELETE", "Boolean");
    EXPECT_TRUE(TController::RetornoBoolean());
    EXPECT_EQ(banco->Contar("NFE_DETALHE", doItem.arg(idMinha)), 0);
    EXPECT_EQ(banco->Contar("NFE_DETALHE", doItem.arg(idAlheia)), 1);

    // With no sale in progress there is nothing of the session's to cancel.
    session.LiberaVendaAtual();
    // With no sale in progress the call returns false, and the other till's item is still there.
    TController::ExecutarMetodo(venda, "CancelaItemVenda", {1}, "DELETE", "Boolean");
    EXPECT_FALSE(TController::RetornoBoolean());
    EXPECT_EQ(banco->Contar("NFE_DETALHE", doItem.arg(idAlheia)), 1);
    EXPECT_TRUE(box.Empty()) << (box.Empty() ? std::string() : box.shown[0].text.toStdString());
}

}  // namespace
