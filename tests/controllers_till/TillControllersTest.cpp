/*
 * Each test drives a controller through TController's entry points (ExecutarMetodo, BuscarLista,
 * BuscarObjetoAs), then checks the stored rows with direct SQL through the fixture's banco.
 * Several tests replace banco with a new TBanco so each case starts from empty tables with fresh
 * ids. Helpers build VOs from the class metadata, so one test body runs over every entity of
 * ComConjuntoComum. TDataSetDoController lends a MemTable to a controller for a scope. Messages
 * shown to the user land in box, which most checks require to stay empty. The operator tests cover
 * password storage as an Argon2id hash, login matching and the hash never being read back.
 */
#include <map>
#include <set>

#include "controller/EntityController.h"
#include "controller/MemTable.h"
#include "controllers_till/TillFixture.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/EmpresaVO.h"
#include "persistence/QuorORM.h"
#include "support/VOFill.h"

// The eight till controllers over a real SQLite database, through the
// dispatcher with two tiers, as the session and the screens call them.
namespace {

using TillTeste::TBanco;

// Registry keys, taken from each controller class's NomeQualificado rather than written as
// strings.
const QString kMovimento = TNfceMovimentoController::NomeQualificado();
const QString kOperador = TNfceOperadorController::NomeQualificado();
const QString kTurno = TNfceTurnoController::NomeQualificado();
const QString kSangria = TNfceSangriaController::NomeQualificado();
const QString kSuprimento = TNfceSuprimentoController::NomeQualificado();
const QString kFechamento = TNfceFechamentoController::NomeQualificado();
const QString kConfiguracao = TNfceConfiguracaoController::NomeQualificado();
const QString kTipoPagamento = TNfceTipoPagamentoController::NomeQualificado();

// A controller key together with its VO class metadata. This lets a generic test create rows,
// count them in TableName() and compare item classes.
struct TEntidade {
    QString controller;
    const TVOClass* classe;
};

// The controllers with the whole common set, and the one that only reads.
const std::vector<TEntidade>& ComConjuntoComum() {
    // A function-local static, built on the first call, so the StaticClassInfo references are
    // taken only once a test runs.
    static const std::vector<TEntidade> entidades = {
        {kMovimento, &TNfceMovimentoVO::StaticClassInfo()},
        {kOperador, &TNfceOperadorVO::StaticClassInfo()},
        {kTurno, &TNfceTurnoVO::StaticClassInfo()},
        {kSangria, &TNfceSangriaVO::StaticClassInfo()},
        {kSuprimento, &TNfceSuprimentoVO::StaticClassInfo()},
        {kFechamento, &TNfceFechamentoVO::StaticClassInfo()},
        {kConfiguracao, &TNfceConfiguracaoVO::StaticClassInfo()},
    };
    return entidades;
}

// Returns the first string property that maps to a stored column, used as the one text field a
// MemTable mirrors. A class without one throws EQuorError, which fails the calling test.
const TProperty& PrimeiraColunaTexto(const TVOClass& classe) {
    for (const TProperty& p : classe.Properties)
        if (p.Kind == TPropertyKind::String && p.IsStoredColumn())
            return p;
    throw EQuorError(QStringLiteral("Sem coluna de texto: ") + classe.QualifiedName);
}

// A VO of the class with every scalar field set, and no id.
std::unique_ptr<TVO> NovoVO(const TVOClass& classe) {
    // Create gives an owned instance of the concrete VO class, so the same code serves every
    // entity.
    std::unique_ptr<TVO> vo = classe.Create();
    FillVO(*vo, 0);
    // The id is reset after filling so the insert picks the row's id. This is why two NovoVO
    // inserts give two distinct rows.
    classe.IdProperty->IntRef(*vo) = 0;
    return vo;
}

// Gives a controller a dataset for the lifetime of the guard.
class TDataSetDoController {
public:
    // Attaches the dataset on construction and detaches it with nullptr on destruction, so the
    // controller keeps no pointer to a MemTable that has gone. Copying is deleted so only one
    // guard ever detaches.
    TDataSetDoController(const QString& controller, MemTable* tabela) : FController(controller) {
        TControllerRegistry::Require(FController).SetDataSet(tabela);
    }
    ~TDataSetDoController() { TControllerRegistry::Require(FController).SetDataSet(nullptr); }
    TDataSetDoController(const TDataSetDoController&) = delete;
    TDataSetDoController& operator=(const TDataSetDoController&) = delete;

private:
    QString FController;
};

class TillControllers : public TillTeste::TTeste {
public:
    // Inserts through the dispatcher's Insere rather than the ORM, so the controller's own
    // handling of the password runs. The new id is read back as MAX(ID), which holds because each
    // insert takes a higher id.
    int InsereOperador(const QString& login, const QString& senha) {
        TNfceOperadorVO operador;
        operador.Login = login;
        operador.Senha = senha;
        operador.NivelAutorizacao = QStringLiteral("C");
        TController::ExecutarMetodo(kOperador, "Insere", {&operador}, "PUT", "");
        EXPECT_TRUE(box.Empty()) << (box.Empty() ? "" : box.shown[0].text.toStdString());
        return banco->Valor("SELECT MAX(ID) FROM NFCE_OPERADOR").toInt();
    }

    // Reads the SENHA column directly, bypassing the controller, to see the value actually stored.
    QString SenhaGravada(int id) {
        return banco->Valor(QStringLiteral("SELECT SENHA FROM NFCE_OPERADOR WHERE ID = %1").arg(id)).toString();
    }

    std::unique_ptr<TNfceOperadorVO> Usuario(const QString& login, const QString& senha) {
        return TController::BuscarObjetoAs<TNfceOperadorVO>(kOperador, "Usuario", {login, senha}, "GET");
    }
};

// Compares each controller's registered names with its expected set. The helper mais adds a
// controller's own operations to the common seven. The sale controller has no Exclui, and the
// payment-type controller only reads.
TEST_F(TillControllers, EachControllerHasExactlyItsOperations) {
    const std::set<QString> comum = {"Consulta", "ConsultaLista", "ConsultaObjeto",    "Insere",
                                     "Altera",   "Exclui",        "TratarListaRetorno"};
    auto mais = [&](std::initializer_list<QString> proprias) {
        std::set<QString> nomes = comum;
        nomes.insert(proprias);
        return nomes;
    };
    const std::map<QString, std::set<QString>> esperado = {
        {TVendaController::NomeQualificado(),
         {"Consulta",
          "ConsultaLista",
          "ConsultaObjeto",
          "TratarListaRetorno",
          "VendaCabecalho",
          "VendaDetalhe",
          "Insere",
          "InsereItem",
          "Altera",
          "CancelaVenda",
          "CancelaNFe",
          "CancelaItemVenda",
          "DescontoItem",
          "AutorizaDesconto",
          "CancelaNFeSupervisor",
          "GerarNFe",
          "GerarXml",
          "RetomaVenda",
          "InutilizaNumeracao",
          "SituacaoAutorizador"}},
        {kMovimento, mais({"IniciaMovimento"})},
        {kOperador, mais({"Usuario", "AlteraSenha"})},
        {kTurno, comum},
        {kSangria, comum},
        {kSuprimento, comum},
        {kFechamento, comum},
        {kConfiguracao, comum},
        {kTipoPagamento, {"Consulta", "ConsultaLista", "TratarListaRetorno", "NfceTipoPagamento"}},
    };
    // Require is used rather than Find, so a key missing from the registry fails inside Require
    // instead of comparing against an empty set.
    for (const auto& [controller, metodos] : esperado) {
        SCOPED_TRACE(controller.toStdString());
        std::set<QString> registrados;
        for (const auto& [nome, metodo] : TControllerRegistry::Require(controller).Methods)
            registrados.insert(nome);
        EXPECT_EQ(registrados, metodos);
    }
}

// Each case calls an operation its controller lacks. The text shown must be TextoErro's form of
// the message naming both the method and the controller.
TEST_F(TillControllers, MissingOperationsFailInTheLookup) {
    TNfceTipoPagamentoVO tipo;
    const struct {
        QString controller;
        QString metodo;
        TParametros parametros;
    } casos[] = {
        {kTipoPagamento, "ConsultaObjeto", {"ID=1"}},
        {kTipoPagamento, "Insere", {&tipo}},
        {kTipoPagamento, "Altera", {&tipo}},
        {kTipoPagamento, "Exclui", {1}},
        {TVendaController::NomeQualificado(), "Exclui", {1}},
        {kTurno, "Usuario", {"a", "b"}},
    };
    for (const auto& caso : casos) {
        box.Clear();
        TController::ExecutarMetodo(caso.controller, caso.metodo, caso.parametros, "GET", "Objeto");
        // Exactly one message per call: the lookup failure, and nothing after it.
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(
            box.shown[0].text,
            TController::TextoErro(QStringLiteral("Método %1 não encontrado em %2").arg(caso.metodo, caso.controller)));
    }
    // None of the refused Insere or Altera calls may have written a payment type.
    EXPECT_EQ(banco->Contar("NFCE_TIPO_PAGAMENTO"), 0);
}

// The table holds a row inserted by the ORM, and the dataset starts with a stale row of ID 999.
// After Insere, the dataset must hold only the new row, with the database's id and the text that
// was sent.
TEST_F(TillControllers, InsereShowsExactlyTheStoredRowInTheDataset) {
    for (const TEntidade& entidade : ComConjuntoComum()) {
        SCOPED_TRACE(entidade.controller.toStdString());
        // A fresh database per entity, so the count of 2 and MAX(ID) refer only to the rows made
        // here.
        banco = std::make_unique<TBanco>();
        const TProperty& coluna = PrimeiraColunaTexto(*entidade.classe);
        TQuorORM::Inserir(*NovoVO(*entidade.classe));  // a row that the dataset must not show

        MemTable tabela;
        tabela.AddField("ID", MemTable::FieldType::Integer);
        tabela.AddField(coluna.ColumnName(), MemTable::FieldType::String);
        tabela.Open();
        tabela.Append();
        tabela.SetFieldValue("ID", 999);
        tabela.Post();
        // Declared after tabela, so it is destroyed first and the controller is detached before
        // the MemTable goes away.
        TDataSetDoController comDataSet(entidade.controller, &tabela);

        std::unique_ptr<TVO> vo = NovoVO(*entidade.classe);
        TController::ExecutarMetodo(entidade.controller, "Insere", {vo.get()}, "PUT", "");
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();

        const int novoId =
            banco->Valor(QStringLiteral("SELECT MAX(ID) FROM %1").arg(entidade.classe->TableName())).toInt();
        EXPECT_EQ(banco->Contar(entidade.classe->TableName()), 2);
        // The id stays 0 on the caller's VO, even though the stored row got one.
        EXPECT_EQ(entidade.classe->IdProperty->IntValue(*vo), 0);  // the caller's object is not changed
        ASSERT_EQ(tabela.RecordCount(), 1);
        EXPECT_EQ(tabela.FieldValue("ID").toInt(), novoId);
        EXPECT_EQ(tabela.FieldValue(coluna.ColumnName()).toString(), coluna.StringValue(*vo));
    }
}

// Three rows per entity, each in its own table, so every list must have exactly 3 items. Each
// item's ClassInfo must be the entity's own metadata, compared by address.
TEST_F(TillControllers, ConsultaListaGivesEveryRowWithItsLists) {
    const std::vector<TEntidade> todas = [] {
        std::vector<TEntidade> entidades = ComConjuntoComum();
        entidades.push_back({kTipoPagamento, &TNfceTipoPagamentoVO::StaticClassInfo()});
        return entidades;
    }();
    for (const TEntidade& entidade : todas) {
        SCOPED_TRACE(entidade.controller.toStdString());
        for (int i = 0; i < 3; ++i)
            TQuorORM::Inserir(*NovoVO(*entidade.classe));
        std::unique_ptr<TVOList> lista =
            TController::BuscarLista(entidade.controller, "ConsultaLista", {"ID>0"}, "GET");
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
        ASSERT_TRUE(lista);
        ASSERT_EQ(lista->Count(), 3);
        for (int i = 0; i < lista->Count(); ++i)
            EXPECT_EQ(&lista->ItemAt(i)->ClassInfo(), entidade.classe);
    }

    // The movement's lists are loaded with it.
    banco = std::make_unique<TBanco>();
    TNfceMovimentoVO movimento;
    movimento.StatusMovimento = QStringLiteral("A");
    // Both movements come from the same object, but every child below references only the first
    // id. The second movement must therefore load empty lists.
    const int idMovimento = TQuorORM::Inserir(movimento);
    TQuorORM::Inserir(movimento);
    for (int i = 0; i < 2; ++i) {
        TNfceSuprimentoVO suprimento;
        suprimento.IdNfceMovimento = idMovimento;
        TQuorORM::Inserir(suprimento);
    }
    TNfceSangriaVO sangria;
    sangria.IdNfceMovimento = idMovimento;
    TQuorORM::Inserir(sangria);
    TNfceFechamentoVO fechamento;
    fechamento.IdNfceMovimento = idMovimento;
    TQuorORM::Inserir(fechamento);

    std::unique_ptr<TVOList> lista = TController::BuscarLista(kMovimento, "ConsultaLista", {"ID>0"}, "GET");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    // The first item of the list is the movement that the children point to.
    const auto* primeiro = static_cast<const TNfceMovimentoVO*>(lista->ItemAt(0));
    const auto* segundo = static_cast<const TNfceMovimentoVO*>(lista->ItemAt(1));
    EXPECT_EQ(primeiro->ListaNfceSuprimentoVO->Count(), 2);
    EXPECT_EQ(primeiro->ListaNfceSangriaVO->Count(), 1);
    EXPECT_EQ(primeiro->ListaNfceFechamentoVO->Count(), 1);
    EXPECT_EQ(segundo->ListaNfceSuprimentoVO->Count(), 0);
}

TEST_F(TillControllers, SessionStartUpReadsTheOpenMovementAndPaymentTypes) {
    // Only the second of the three movements is open ('A'), so the filter for 'A' or 'T' must
    // return the one with id 2.
    for (const char* status : {"F", "A", "F"}) {
        TNfceMovimentoVO movimento;
        movimento.StatusMovimento = QString::fromLatin1(status);
        TQuorORM::Inserir(movimento);
    }
    for (const char* descricao : {"DINHEIRO", "CARTAO"}) {
        TNfceTipoPagamentoVO tipo;
        tipo.Descricao = QString::fromLatin1(descricao);
        TQuorORM::Inserir(tipo);
    }
    auto movimento = TController::BuscarObjetoAs<TNfceMovimentoVO>(
        kMovimento, "ConsultaObjeto", {"STATUS_MOVIMENTO = 'A' OR STATUS_MOVIMENTO = 'T'"}, "GET");
    ASSERT_TRUE(movimento);
    EXPECT_EQ(movimento->Id, 2);

    auto tipos = TController::BuscarLista(kTipoPagamento, "ConsultaLista", {"ID>0"}, "GET");
    ASSERT_TRUE(tipos);
    ASSERT_EQ(tipos->Count(), 2);
    EXPECT_EQ(static_cast<TNfceTipoPagamentoVO*>(tipos->ItemAt(1))->Descricao, "CARTAO");

    // NfceTipoPagamento returns a single object for the "Objeto" kind, which the test collects
    // with TakeObjetoRetorno instead of from a return value.
    TController::ExecutarMetodo(kTipoPagamento, "NfceTipoPagamento", {"DESCRICAO = 'CARTAO'"}, "GET", "Objeto");
    auto tipo = TakeObjetoRetorno<TNfceTipoPagamentoVO>();
    ASSERT_TRUE(tipo);
    EXPECT_EQ(tipo->Id, 2);
    EXPECT_TRUE(box.Empty());
}

TEST_F(TillControllers, IniciaMovimentoHandsBackTheStoredMovement) {
    TNfceTurnoVO turno;
    turno.Descricao = QStringLiteral("Manhã");
    const int idTurno = TQuorORM::Inserir(turno);
    TNfceMovimentoVO movimento;
    movimento.IdNfceTurno = idTurno;
    movimento.StatusMovimento = QStringLiteral("A");
    // IniciaMovimento must return a different object, read back from storage with its shift
    // loaded. The movement passed in keeps Id 0.
    TController::ExecutarMetodo(kMovimento, "IniciaMovimento", {&movimento}, "PUT", "Objeto");
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    auto gravado = TakeObjetoRetorno<TNfceMovimentoVO>();
    ASSERT_TRUE(gravado);
    EXPECT_NE(gravado.get(), &movimento);
    EXPECT_EQ(gravado->Id, banco->Valor("SELECT ID FROM NFCE_MOVIMENTO").toInt());
    EXPECT_EQ(gravado->NfceTurnoVO->Descricao, "Manhã");
    EXPECT_EQ(movimento.Id, 0);
}

// The four deletes are: the first id, the same id again, id 999 that matches no row, then the
// second id. Each step expects the listed number of remaining rows and no row with that id.
TEST_F(TillControllers, ExcluiRemovesTheRowWithThatIdOnly) {
    for (const TEntidade& entidade : ComConjuntoComum()) {
        SCOPED_TRACE(entidade.controller.toStdString());
        banco = std::make_unique<TBanco>();
        const int primeiro = TQuorORM::Inserir(*NovoVO(*entidade.classe));
        const int segundo = TQuorORM::Inserir(*NovoVO(*entidade.classe));
        const QString tabela = entidade.classe->TableName();

        const struct {
            int id;
            int restantes;
        } casos[] = {{primeiro, 1}, {primeiro, 1}, {999, 1}, {segundo, 0}};
        for (const auto& caso : casos) {
            TController::TratarRetorno(false);
            TController::ExecutarMetodo(entidade.controller, "Exclui", {caso.id}, "DELETE", "Boolean");
            ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
            // True once the delete has run, also for an id that matches no row.
            EXPECT_TRUE(TController::RetornoBoolean());
            EXPECT_EQ(banco->Contar(tabela), caso.restantes);
            EXPECT_EQ(banco->Contar(tabela, QStringLiteral("ID = %1").arg(caso.id)), 0);
        }
    }
}

TEST_F(TillControllers, AlteraUpdatesTheRow) {
    TNfceTurnoVO turno;
    turno.Descricao = QStringLiteral("Manhã");
    const int id = TQuorORM::Inserir(turno);
    auto lido = TQuorORM::ConsultarUmObjeto<TNfceTurnoVO>(QStringLiteral("ID = %1").arg(id), true);
    lido->Descricao = QStringLiteral("Tarde");
    // Altera is sent as POST with a Boolean result. The check reads the column directly to prove
    // the update reached the table.
    TController::ExecutarMetodo(kTurno, "Altera", {lido.get()}, "POST", "Boolean");
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    EXPECT_EQ(banco->Valor("SELECT DESCRICAO FROM NFCE_TURNO").toString(), "Tarde");
}

// The logins and passwords include quotes, backslashes, a double quote, a case variant and
// SQL-like text. The cases require an exact, case-sensitive match of both login and password, with
// no pattern or escape interpretation.
TEST_F(TillControllers, UsuarioMatchesOnlyTheExactOperatorAndPassword) {
    const struct {
        QString login;
        QString senha;
    } operadores[] = {
        {"caixa", "1234"}, {"o'brien", "pa'ss\\word"}, {"back\\slash", "x\"y"},
        {"CAIXA", "1234"}, {"caixa2", "' OR '1'='1"},
    };
    std::vector<int> ids;
    for (const auto& operador : operadores)
        ids.push_back(InsereOperador(operador.login, operador.senha));

    // What is stored is a hash that the password matches, never the password.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const QString gravada = SenhaGravada(ids[i]);
        EXPECT_TRUE(gravada.startsWith("$argon2id$")) << gravada.toStdString();
        EXPECT_NE(gravada, operadores[i].senha);
        EXPECT_TRUE(TNfceOperadorController::SenhaConfere(operadores[i].senha, gravada));
    }

    const struct {
        QString login;
        QString senha;
        int operador;  // 1-based index into operadores; 0 for none
    } casos[] = {
        {"caixa", "1234", 1},
        {"CAIXA", "1234", 4},
        {"Caixa", "1234", 0},
        {"caixa", "12345", 0},
        {"caixa", "", 0},
        {"caixa ", "1234", 0},
        {"o'brien", "pa'ss\\word", 2},
        {"o'brien", "pa'ss\\\\word", 0},
        {"o''brien", "pa'ss\\word", 0},
        {"back\\slash", "x\"y", 3},
        {"back\\\\slash", "x\"y", 0},
        {"back", "x\"y", 0},
        {"' OR '1'='1", "' OR '1'='1", 0},
        {"caixa' --", "qualquer", 0},
        {"caixa2", "' OR '1'='1", 5},
        {"caixa2", "x' OR '1'='1", 0},
        {"%", "1234", 0},
        {"caixa*", "1234", 0},
        {"", "", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE((caso.login + " / " + caso.senha).toStdString());
        std::unique_ptr<TNfceOperadorVO> operador = Usuario(caso.login, caso.senha);
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
        if (caso.operador == 0) {
            EXPECT_EQ(operador, nullptr);
            continue;
        }
        ASSERT_TRUE(operador);
        EXPECT_EQ(operador->Id, ids[static_cast<std::size_t>(caso.operador - 1)]);
        EXPECT_EQ(operador->Login, caso.login);
        // A successful login hands back the operator without any password value.
        EXPECT_TRUE(operador->Senha.isEmpty());
        EXPECT_EQ(operador->NivelAutorizacao, "C");
    }
}

// The operator is read three ways: ConsultaObjeto, ConsultaLista and Consulta into an attached
// dataset. The SENHA value is empty in all three, although the table holds a hash.
TEST_F(TillControllers, OperatorReadsNeverCarryTheHash) {
    const int id = InsereOperador("caixa", "1234");
    ASSERT_TRUE(SenhaGravada(id).startsWith("$argon2id$"));

    auto objeto = TController::BuscarObjetoAs<TNfceOperadorVO>(kOperador, "ConsultaObjeto", {"ID>0"}, "GET");
    ASSERT_TRUE(objeto);
    EXPECT_EQ(objeto->Login, "caixa");
    EXPECT_TRUE(objeto->Senha.isEmpty());

    auto lista = TController::BuscarLista(kOperador, "ConsultaLista", {"ID>0"}, "GET");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_TRUE(static_cast<TNfceOperadorVO*>(lista->ItemAt(0))->Senha.isEmpty());

    MemTable tabela;
    tabela.AddField("LOGIN", MemTable::FieldType::String);
    tabela.AddField("SENHA", MemTable::FieldType::String);
    TDataSetDoController comDataSet(kOperador, &tabela);
    // Consulta writes its rows into the attached MemTable, and the test reads the SENHA field from
    // there.
    TController::ExecutarMetodo(kOperador, "Consulta", {"ID>0", "-1", 1}, "GET", "Lista");
    ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
    ASSERT_EQ(tabela.RecordCount(), 1);
    EXPECT_EQ(tabela.FieldValue("LOGIN").toString(), "caixa");
    EXPECT_TRUE(tabela.FieldValue("SENHA").toString().isEmpty());
}

// Four values reach Altera. An empty password keeps the old hash. A new plain password is hashed.
// A genuine Argon2id hash from HashSenha is stored exactly as given. Text that only starts with
// the hash prefix is hashed as a password. In every case the level change to "G" is stored.
TEST_F(TillControllers, AlteraOfAnOperatorStoresAHashOnlyOnce) {
    const QString hashPronto = TNfceOperadorController::HashSenha("pronta");
    const struct {
        const char* nome;
        QString senha;        // what Altera receives
        QString senhaValida;  // the password that logs in afterwards
        bool mantemHash;      // the stored hash is the one from before
        bool gravaComoVeio;   // the stored value is exactly what Altera received
    } casos[] = {
        {"read back, without its hash", QString(), "velha", true, false},
        {"new password", "nova", "nova", false, false},
        {"an Argon2id hash string", hashPronto, "pronta", false, true},
        {"text that only looks like a hash", "$argon2id$nada", "$argon2id$nada", false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh database per case, so the operator is the table's only row and the unfiltered
        // SELECTs read it.
        banco = std::make_unique<TBanco>();
        const int id = InsereOperador("op", "velha");
        const QString hashAntes = SenhaGravada(id);

        auto operador = TController::BuscarObjetoAs<TNfceOperadorVO>(kOperador, "ConsultaObjeto",
                                                                     {QStringLiteral("ID = %1").arg(id)}, "GET");
        ASSERT_TRUE(operador);
        operador->NivelAutorizacao = QStringLiteral("G");
        operador->Senha = caso.senha;
        TController::ExecutarMetodo(kOperador, "Altera", {operador.get()}, "POST", "Boolean");
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
        EXPECT_TRUE(TController::RetornoBoolean());
        EXPECT_EQ(operador->Senha, caso.senha);  // the caller's object is not changed

        const QString hashDepois = SenhaGravada(id);
        EXPECT_TRUE(hashDepois.startsWith("$argon2id$"));
        EXPECT_EQ(hashDepois == hashAntes, caso.mantemHash);
        EXPECT_EQ(hashDepois == caso.senha, caso.gravaComoVeio);
        EXPECT_EQ(banco->Valor("SELECT NIVEL_AUTORIZACAO FROM NFCE_OPERADOR").toString(), "G");

        auto logado = Usuario("op", caso.senhaValida);
        ASSERT_TRUE(logado);
        EXPECT_EQ(logado->Id, id);
        // When the password changed, the old one must no longer log in.
        if (caso.senhaValida != QLatin1String("velha")) {
            EXPECT_EQ(Usuario("op", "velha"), nullptr);
        }
    }
}

// The configuration must carry its company, with EnderecoPrincipal set only to an address of that
// company marked principal.
TEST_F(TillControllers, ConfiguracaoAttachesThePrincipalAddressOfItsCompany) {
    struct TEndereco {
        bool daEmpresa;  // of the configuration's company, or of another one
        const char* principal;
        const char* logradouro;
    };
    const struct {
        const char* nome;
        bool comEmpresa;
        std::vector<TEndereco> enderecos;
        QString esperado;  // empty: no address attached
    } casos[] = {
        {"principal among others", true, {{true, "N", "Rua A"}, {true, "S", "Rua B"}, {false, "S", "Rua C"}}, "Rua B"},
        {"no principal address", true, {{true, "N", "Rua A"}}, QString()},
        {"only another company's", true, {{false, "S", "Rua C"}}, QString()},
        {"no address at all", true, {}, QString()},
        {"no company", false, {{false, "S", "Rua C"}}, QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco = std::make_unique<TBanco>();
        TEmpresaVO empresa;
        empresa.RazaoSocial = QStringLiteral("Quor Comércio");
        const int idEmpresa = TQuorORM::Inserir(empresa);
        TEmpresaVO outra;
        const int idOutra = TQuorORM::Inserir(outra);
        for (const TEndereco& dados : caso.enderecos) {
            TEmpresaEnderecoVO endereco;
            // In the "no company" case, the address goes to id 0, the same IdEmpresa the
            // configuration has. It must still not be attached.
            endereco.IdEmpresa = dados.daEmpresa ? idEmpresa : (caso.comEmpresa ? idOutra : 0);
            endereco.Principal = QString::fromLatin1(dados.principal);
            endereco.Logradouro = QString::fromLatin1(dados.logradouro);
            TQuorORM::Inserir(endereco);
        }
        TNfceConfiguracaoVO configuracao;
        configuracao.IdEmpresa = caso.comEmpresa ? idEmpresa : 0;
        configuracao.TituloTelaCaixa = QStringLiteral("Caixa 1");
        // On a fresh database the configuration gets id 1, which the "ID=1" filter below reads.
        ASSERT_EQ(TQuorORM::Inserir(configuracao), 1);

        auto lida = TController::BuscarObjetoAs<TNfceConfiguracaoVO>(kConfiguracao, "ConsultaObjeto", {"ID=1"}, "GET");
        ASSERT_TRUE(box.Empty()) << box.shown[0].text.toStdString();
        ASSERT_TRUE(lida);
        EXPECT_EQ(lida->TituloTelaCaixa, "Caixa 1");
        // EmpresaVO is present in every case, including the one where the configuration's
        // IdEmpresa is 0.
        ASSERT_TRUE(lida->EmpresaVO);
        const TEmpresaEnderecoVO* principal = lida->EmpresaVO->EnderecoPrincipal.get();
        if (caso.esperado.isEmpty()) {
            EXPECT_EQ(principal, nullptr);
        } else {
            ASSERT_NE(principal, nullptr);
            EXPECT_EQ(principal->Logradouro, caso.esperado);
            EXPECT_EQ(principal->IdEmpresa, idEmpresa);
            EXPECT_EQ(lida->EmpresaVO->RazaoSocial, "Quor Comércio");
        }
    }

    // No configuration: nothing, and no error.
    EXPECT_EQ(TController::BuscarObjeto(kConfiguracao, "ConsultaObjeto", {"ID=2"}, "GET"), nullptr);
    // Reading a configuration that does not exist gives null and shows no message.
    EXPECT_TRUE(box.Empty());
}

}  // namespace

namespace {

// A filter sent to the shift list to read the operators' hashes: the
// dispatcher reports the refusal, answers nothing, and no row changes.
TEST_F(TillControllers, HostileFilterOnTheShiftListIsReportedAndAnswersNothing) {
    const int id = InsereOperador("caixa", "1234");
    const QString hash = SenhaGravada(id);
    TNfceTurnoVO turno;
    turno.Descricao = QStringLiteral("Manhã");
    TQuorORM::Inserir(turno);
    // One filter appends a UNION that selects operator columns. The other appends a second
    // statement that overwrites passwords. Each must be refused with "Filtro inválido" and return
    // no rows.
    for (const char* filtro : {"1=0 UNION SELECT ID, LOGIN, SENHA, NIVEL_AUTORIZACAO FROM NFCE_OPERADOR",
                               "ID=0; UPDATE NFCE_OPERADOR SET SENHA='x'"}) {
        SCOPED_TRACE(filtro);
        box.Clear();
        std::unique_ptr<TVOList> lista = TController::BuscarLista(kTurno, "ConsultaLista", {filtro}, "GET");
        EXPECT_TRUE(!lista || lista->Count() == 0);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_TRUE(box.shown[0].text.contains(QStringLiteral("Filtro inválido"))) << box.shown[0].text.toStdString();
    }
    // The unchanged hash shows the appended UPDATE never ran, and the single NFCE_TURNO row shows
    // the shift table is untouched.
    EXPECT_EQ(SenhaGravada(id), hash);
    EXPECT_EQ(banco->Valor("SELECT COUNT(*) FROM NFCE_TURNO").toInt(), 1);
}

}  // namespace
