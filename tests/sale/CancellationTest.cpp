// The cancellation of an authorized sale's NFC-e with the tax authority (event
// 110111), asked by a supervisor through CancelaNFe in the tier of the program,
// against a real local authority: what the authority registered is what the
// database, the kept procEventoNFe and the operator's message say, and nothing
// goes to the authority twice.
#include <QFileInfo>
#include <QSettings>
#include <functional>

#include <QElapsedTimer>
#include <QThread>

#include "SaleFixture.h"
#include "controller/VendaController.h"
#include "fiscal/AccessKey.h"
#include "fiscal/Contingency.h"
#include "fiscal/NfeXml.h"
#include "fiscal/StatusNota.h"

namespace SaleTeste {
namespace {

const QString kJustificativa = QStringLiteral("Cliente desistiu da compra no caixa");

class TCancelamento : public TVendaTeste {
public:
    // A sale closed and authorized: its id.
    int Autorizada() {
        const int id = Encerrar();
        QString danfe;
        const TSaleResult entregue = Venda().Danfe(danfe);
        EXPECT_TRUE(entregue) << qPrintable(entregue.Message() + " / " + Mensagem());
        EXPECT_EQ(Status(id), StatusNota::Autorizada);
        return id;
    }

    // CancelaNFe as the operator pLogin asks it: in three tiers from a session of its own that logged in, in two
    // tiers from the till's own. True when the invoice was cancelled; the refusal is the last message shown.
    bool CancelarNFe(int pId, const char* pLogin = "super") {
        box.Clear();
        const std::unique_ptr<TCaixa> sessao = SessaoDe(pLogin);
        TController::ExecutarMetodo(TVendaController::NomeQualificado(), QStringLiteral("CancelaNFe"),
                                    {pId, kJustificativa}, QStringLiteral("POST"), QStringLiteral("Boolean"));
        return box.Empty() && TController::RetornoBoolean();
    }

    QString Evento(int pId, const char* pColuna) {
        return Valor(QStringLiteral("SELECT %1 FROM QUOR_NFE_EVENTO WHERE ID_NFE_CABECALHO = %2")
                         .arg(QLatin1String(pColuna))
                         .arg(pId))
            .toString()
            .trimmed();
    }
    QString Autorizacao(int pId, const char* pColuna) {
        return Valor(QStringLiteral("SELECT %1 FROM QUOR_NFE_AUTORIZACAO WHERE ID_NFE_CABECALHO = %2")
                         .arg(QLatin1String(pColuna))
                         .arg(pId))
            .toString()
            .trimmed();
    }
    // The cancellations the authority registered for the sale's key.
    std::vector<TLocalAuthority::TEvent> Registrados(int pId) {
        std::vector<TLocalAuthority::TEvent> eventos;
        for (const TLocalAuthority::TEvent& evento : autoridade->Events())
            if (evento.Key == Chave(pId))
                eventos.push_back(evento);
        return eventos;
    }
    int Estornados(int pId) {
        return Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"),
                      QStringLiteral("ID_NFE_CABECALHO = %1 AND ESTORNO = 'S'").arg(pId));
    }
    void PrazoDoTransmissor(int pMinutos) {
        QSettings configuracao(ArquivoFiscal(), QSettings::IniFormat);
        configuracao.setValue(QStringLiteral("Autorizador/PrazoCancelamentoMinutos"), pMinutos);
        configuracao.sync();
    }

    // A cancelled sale as everyone sees it: StatusNota, the payments reversed, the kept procEventoNFe valid by its
    // schema and verified by xmlsec1 against the test CA, and the authority's own record.
    void ConferirCancelada(int pId) {
        EXPECT_EQ(Status(pId), StatusNota::CanceladaAposAutorizacao);
        EXPECT_EQ(Estornados(pId),
                  Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(pId)));
        EXPECT_GT(Estornados(pId), 0);
        EXPECT_EQ(Evento(pId, "SITUACAO"), QStringLiteral("A"));
        EXPECT_EQ(Evento(pId, "CSTAT"), QStringLiteral("135"));
        // The invoice's authorization stays as it was: the cancellation is an event of an authorized invoice.
        EXPECT_EQ(Autorizacao(pId, "SITUACAO"), QStringLiteral("A"));
        const std::vector<TLocalAuthority::TEvent> registrados = Registrados(pId);
        ASSERT_EQ(registrados.size(), 1u);
        EXPECT_EQ(registrados.front().Status, 135);
        EXPECT_EQ(registrados.front().Protocol, Evento(pId, "PROTOCOLO"));
        EXPECT_EQ(registrados.front().AuthorizationProtocol, Autorizacao(pId, "PROTOCOLO"));

        const QByteArray proc =
            Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_EVENTO WHERE ID_NFE_CABECALHO = %1").arg(pId)).toByteArray();
        ASSERT_TRUE(proc.contains("<procEventoNFe")) << proc.left(200).constData();
        EXPECT_NO_THROW(NfeXml::ValidarSchema(proc, QStringLiteral("procEventoCancNFe_v1.00.xsd")));
        EXPECT_EQ(NfeXml::TextoDoElemento(NfeXml::Elemento(proc, "retEvento"), "nProt"), Evento(pId, "PROTOCOLO"));
        EXPECT_EQ(NfeXml::TextoDoElemento(proc, "xJust"), kJustificativa);
        EXPECT_TRUE(AssinaturaConfere(proc, "infEvento"));
    }

    // An authorized sale left as it was: nothing cancelled, nothing reversed.
    void ConferirAutorizada(int pId) {
        EXPECT_EQ(Status(pId), StatusNota::Autorizada);
        EXPECT_EQ(Estornados(pId), 0);
    }
};

struct TCasoCancelamento {
    const char* nome;
    const char* login;       // who asks
    int prazoDoTransmissor;  // [Autorizador] PrazoCancelamentoMinutos (-1: not set, 30)
    int prazoDaAutoridade;   // the authority's own deadline, in minutes
    // What happens to the sale or the authority before the supervisor asks.
    std::function<void(TCancelamento&, int)> antes;
    bool cancelada;
    const char* mensagem;  // a piece of the refusal the operator reads ("" when cancelled)
    const char* situacao;  // QUOR_NFE_EVENTO's SITUACAO afterwards ("" no row)
    int cstat;             // its CSTAT
    size_t registrados;    // cancellations the authority registered for the key
};

class TCancelamentoCaso : public TCancelamento, public ::testing::WithParamInterface<TCasoCancelamento> {};

TEST_P(TCancelamentoCaso, EndsAsTheAuthoritySaysAndTheOperatorReadsIt) {
    const TCasoCancelamento& caso = GetParam();
    SupervisorNoCadastro();
    const int id = Autorizada();
    if (caso.prazoDoTransmissor >= 0)
        PrazoDoTransmissor(caso.prazoDoTransmissor);
    autoridade->CancelDeadline(caso.prazoDaAutoridade);
    if (caso.antes)
        caso.antes(*this, id);

    EXPECT_EQ(CancelarNFe(id, caso.login), caso.cancelada) << qPrintable(Mensagem());
    if (caso.cancelada)
        ConferirCancelada(id);
    else
        ConferirAutorizada(id);
    EXPECT_TRUE(Mensagem().contains(QString::fromUtf8(caso.mensagem))) << qPrintable(Mensagem());
    EXPECT_EQ(Evento(id, "SITUACAO"), QString::fromLatin1(caso.situacao));
    EXPECT_EQ(Evento(id, "CSTAT").toInt(), caso.cstat);
    EXPECT_EQ(Registrados(id).size(), caso.registrados);
}

std::vector<TCasoCancelamento> Casos() {
    std::vector<TCasoCancelamento> casos = {
        {"NoPrazo", "super", -1, 30, {}, true, "", "A", 135, 1},
        // Our deadline passed: refused here, before anything is sent, and nothing is written.
        {"ForaDoPrazoDoTransmissor", "super", 0, 30, {}, false, "prazo de cancelamento", "", 0, 0},
        // The state's deadline is shorter than ours: the authority refuses it, and its answer is kept.
        {"ForaDoPrazoDaAutoridade", "super", -1, 0, {}, false, "Rejeição 501", "R", 501, 0},
        {"ProtocoloDesconhecido", "super", -1, 30,
         [](TCancelamento& t, int id) {
             t.Sql(QStringLiteral("UPDATE QUOR_NFE_AUTORIZACAO SET PROTOCOLO = '135269999999999' WHERE "
                                  "ID_NFE_CABECALHO = %1")
                       .arg(id));
         },
         false, "Rejeição 222", "R", 222, 0},
    };
    // The front checks the caller's role: a cashier's session never reaches the authority.
    if (TVendaTeste::Camadas() == 3)
        casos.push_back({"CaixaNaoESupervisor", "caixa2", -1, 30, {}, false, "supervisor", "", 0, 0});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Casos, TCancelamentoCaso, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<TCasoCancelamento>& info) { return info.param.nome; });

TEST_F(TCancelamento, CancelledTwiceTheSecondSaysSoAndSendsNothing) {
    SupervisorNoCadastro();
    const int id = Autorizada();
    ASSERT_TRUE(CancelarNFe(id)) << qPrintable(Mensagem());
    EXPECT_FALSE(CancelarNFe(id));
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("já está cancelada"))) << qPrintable(Mensagem());
    ConferirCancelada(id);
}

TEST_F(TCancelamento, AnAnswerLostAfterTheAuthorityRegisteredItIsFoundByConsultationNotSentAgain) {
    SupervisorNoCadastro();
    const int id = Autorizada();
    autoridade->LoseNextAnswer();
    EXPECT_FALSE(CancelarNFe(id));
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("resposta ainda não é conhecida"))) << qPrintable(Mensagem());
    EXPECT_EQ(Evento(id, "SITUACAO"), QStringLiteral("U"));
    ConferirAutorizada(id);
    // The authority did register it.
    ASSERT_EQ(Registrados(id).size(), 1u);

    ASSERT_TRUE(CancelarNFe(id)) << qPrintable(Mensagem());
    ConferirCancelada(id);
}

// ---- At a cashier's till, approved by a supervisor's password (TSale::CancelInvoice, "CancelaNFeSupervisor") ----

class TCancelamentoNoCaixa : public TCancelamento {
public:
    int Aprovador(int pId) {
        return Valor(QStringLiteral("SELECT ID_OPERADOR FROM QUOR_CANCELAMENTO_APROVADO WHERE ID_NFE_CABECALHO = %1")
                         .arg(pId))
            .toInt();
    }
    int Operador(const char* pLogin) {
        return Valor(QStringLiteral("SELECT ID FROM NFCE_OPERADOR WHERE LOGIN = '%1'").arg(QLatin1String(pLogin)))
            .toInt();
    }
    // The copy of the cancellation's procEventoNFe where the company keeps its invoices' copies.
    QString CopiaDoEvento(int pId) {
        const QString pasta = Valor(QStringLiteral("SELECT CAMINHO_SALVAR_XML FROM NFE_CONFIGURACAO")).toString();
        return QDir(pasta.trimmed()).filePath(Chave(pId) + QStringLiteral("-110111-1-procEventoNFe.xml"));
    }
    // Nothing of a cancellation anywhere: the sale authorized, no event kept, no approval, nothing at the authority.
    void ConferirIntocada(int pId) {
        ConferirAutorizada(pId);
        EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_EVENTO"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(pId)), 0);
        EXPECT_EQ(Aprovador(pId), 0);
        EXPECT_TRUE(Registrados(pId).empty());
        EXPECT_FALSE(QFileInfo::exists(CopiaDoEvento(pId)));
    }
    // "CancelaNFeSupervisor" called as a till calls it, from the till's own (cashier's) session.
    bool CancelarPorNumero(int pSerie, int pNumero, const QString& pJustificativa, const QString& pLogin,
                           const QString& pSenha) {
        box.Clear();
        TController::ExecutarMetodo(TVendaController::NomeQualificado(), QStringLiteral("CancelaNFeSupervisor"),
                                    {pLogin, pSenha, pSerie, pNumero, pJustificativa}, QStringLiteral("POST"),
                                    QStringLiteral("Boolean"));
        return box.Empty() && TController::RetornoBoolean();
    }
    int Numero(int pId) {
        return Valor(QStringLiteral("SELECT NUMERO FROM NFE_CABECALHO WHERE ID = %1").arg(pId)).toInt();
    }
};

struct TCasoNoCaixa {
    const char* nome;
    const char* nota;           // what the cashier names: "" the last authorized, "#" this sale's number
    const char* justificativa;  // nullptr: kJustificativa
    const char* login;
    const char* senha;
    int prazoDoTransmissor;  // [Autorizador] PrazoCancelamentoMinutos (-1: not set)
    bool cancelada;
    const char* mensagem;  // a piece of what the till says ("" when cancelled)
};

class TCasoCancelamentoNoCaixa : public TCancelamentoNoCaixa, public ::testing::WithParamInterface<TCasoNoCaixa> {};

TEST_P(TCasoCancelamentoNoCaixa, ASupervisorsPasswordApprovesItAndNothingElseDoes) {
    const TCasoNoCaixa& caso = GetParam();
    SupervisorNoCadastro();
    const int id = Autorizada();
    if (caso.prazoDoTransmissor >= 0)
        PrazoDoTransmissor(caso.prazoDoTransmissor);
    const QString nota = QString::fromLatin1(caso.nota) == QLatin1String("#") ? QString::number(Numero(id))
                                                                              : QString::fromLatin1(caso.nota);
    const QString justificativa = caso.justificativa ? QString::fromUtf8(caso.justificativa) : kJustificativa;
    int numero = 0;
    const TSaleResult resultado = Venda().CancelInvoice(nota, justificativa, QString::fromLatin1(caso.login),
                                                        QString::fromLatin1(caso.senha), numero);
    EXPECT_EQ(resultado.Ok(), caso.cancelada) << qPrintable(resultado.Message());
    EXPECT_TRUE(resultado.Message().contains(QString::fromUtf8(caso.mensagem))) << qPrintable(resultado.Message());
    if (!caso.cancelada) {
        ConferirIntocada(id);
        return;
    }
    EXPECT_EQ(numero, Numero(id));
    ConferirCancelada(id);
    EXPECT_EQ(Aprovador(id), Operador(caso.login));
    // The copy beside the invoices' copies: the kept procEventoNFe, whole and valid by its schema.
    QFile copia(CopiaDoEvento(id));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly)) << qPrintable(copia.fileName());
    const QByteArray xml = copia.readAll();
    EXPECT_EQ(
        xml,
        Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_EVENTO WHERE ID_NFE_CABECALHO = %1").arg(id)).toByteArray());
    EXPECT_NO_THROW(NfeXml::ValidarSchema(xml, QStringLiteral("procEventoCancNFe_v1.00.xsd")));
    EXPECT_EQ(copia.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TCasoCancelamentoNoCaixa,
    ::testing::Values(
        TCasoNoCaixa{"AUltimaPeloSupervisor", "", nullptr, "super", "senha-super", -1, true, ""},
        TCasoNoCaixa{"PeloNumero", "#", nullptr, "super", "senha-super", -1, true, ""},
        TCasoNoCaixa{"SenhaErrada", "", nullptr, "super", "errada", -1, false, "não conferem"},
        TCasoNoCaixa{"SenhaDeUmCaixa", "", nullptr, "caixa2", "senha-caixa2", -1, false, "não conferem"},
        TCasoNoCaixa{"JustificativaCurta", "", "desistiu", "super", "senha-super", -1, false, "15 a 255 caracteres"},
        TCasoNoCaixa{"NumeroSemDanfeNoCaixa", "999999", nullptr, "super", "senha-super", -1, false,
                     "Não há DANFE guardado da NFC-e nº 999999"},
        TCasoNoCaixa{"ForaDoPrazo", "", nullptr, "super", "senha-super", 0, false, "prazo de cancelamento"}),
    [](const ::testing::TestParamInfo<TCasoNoCaixa>& info) { return info.param.nome; });

TEST_F(TCancelamentoNoCaixa, WithASaleInProgressTheTillSaysToFinishItFirst) {
    SupervisorNoCadastro();
    const int id = Autorizada();
    Venda().Finish();
    ASSERT_TRUE(Venda().AddItem(1, 1));
    int numero = 0;
    const TSaleResult resultado = Venda().CancelInvoice(QString(), kJustificativa, QStringLiteral("super"),
                                                        QStringLiteral("senha-super"), numero);
    EXPECT_FALSE(resultado);
    EXPECT_TRUE(resultado.Message().contains(QStringLiteral("em andamento"))) << qPrintable(resultado.Message());
    ConferirIntocada(id);
}

// The server does not take the till's word: it checks the justification itself, finds the invoice by its series
// and number among the store's, and cancels another till's sale as well, since the supervisor approves it.
TEST_F(TCancelamentoNoCaixa, TheServerFindsTheInvoiceItselfAndChecksWhatTheTillChecked) {
    SupervisorNoCadastro();
    const int id = Autorizada();
    const int serie = AccessKey::Parse(Chave(id)).Series;
    EXPECT_FALSE(CancelarPorNumero(serie, Numero(id), QStringLiteral("curta demais"), QStringLiteral("super"),
                                   QStringLiteral("senha-super")));
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("15 a 255 caracteres"))) << qPrintable(Mensagem());
    EXPECT_FALSE(CancelarPorNumero(serie + 1, Numero(id), kJustificativa, QStringLiteral("super"),
                                   QStringLiteral("senha-super")));
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("Não há NFC-e nº %1 da série %2").arg(Numero(id)).arg(serie + 1)))
        << qPrintable(Mensagem());
    ConferirIntocada(id);

    // Another till, another session: the supervisor's approval is what counts.
    const std::unique_ptr<TCaixa> outro = NovoCaixa();
    ASSERT_TRUE(
        CancelarPorNumero(serie, Numero(id), kJustificativa, QStringLiteral("super"), QStringLiteral("senha-super")))
        << qPrintable(Mensagem());
    ConferirCancelada(id);
}

// An invoice not authorized yet (issued offline while the authority could not be reached) is not cancelled at
// once: the event follows the authorization, in the same queue, and the operator reads so.
TEST_F(TCancelamentoNoCaixa, AnInvoicePendingAuthorizationIsCancelledRightAfterIt) {
    SupervisorNoCadastro();
    autoridade->Down(120);
    const int id = Encerrar();
    QString danfe;
    EXPECT_TRUE(Venda().Danfe(danfe)) << qPrintable(Mensagem());
    ASSERT_EQ(Status(id), StatusNota::Encerrada);
    EXPECT_EQ(Autorizacao(id, "SITUACAO"), QStringLiteral("P"));
    EXPECT_FALSE(CancelarPorNumero(AccessKey::Parse(Chave(id)).Series, Numero(id), kJustificativa,
                                   QStringLiteral("super"), QStringLiteral("senha-super")));
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("pendente de autorização"))) << qPrintable(Mensagem());
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("assim que ela for autorizada"))) << qPrintable(Mensagem());
    EXPECT_EQ(Status(id), StatusNota::Encerrada);
    EXPECT_EQ(Evento(id, "SITUACAO"), QStringLiteral("Q"));
    EXPECT_EQ(Aprovador(id), Operador("super"));
    EXPECT_EQ(Estornados(id), 0);
    // Asked again, it stays one request.
    EXPECT_FALSE(CancelarPorNumero(AccessKey::Parse(Chave(id)).Series, Numero(id), kJustificativa,
                                   QStringLiteral("super"), QStringLiteral("senha-super")));
    EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_EVENTO"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 1);

    // Back: the transmitter has it authorized, and then cancelled.
    autoridade->Down(0);
    QElapsedTimer relogio;
    relogio.start();
    while (Status(id) != StatusNota::CanceladaAposAutorizacao && relogio.elapsed() < 40000) {
#if QUOR_SALE_CAMADAS == 2
        Contingency::Transmit(ArquivoFiscal());
#endif
        QThread::msleep(200);
    }
    ConferirCancelada(id);
}

}  // namespace
}  // namespace SaleTeste
