// The sale screen driven from the keyboard, as a cashier with a scanner does:
// two tiers on the demo database, real widgets offscreen.
#include <QLineEdit>
#include <QListWidget>

#include "AppFixture.h"
#include "app/UCampos.h"
#include "controller/NfceOperadorController.h"
#include "fiscal/Identifiers.h"

namespace AppTeste {
namespace {

// Each test starts with the sale screen shown and ready. Every confirmation is answered yes and
// its text is kept in perguntas.
class TTeclas : public TAppTeste {
protected:
    void SetUp() override {
        TAppTeste::SetUp();
        Mostrar();
        // Pronto false means the screen cannot sell, and Motivo says why; no test step could run
        // after that.
        ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
        // Returning true answers yes. A test that needs a no installs its own handler.
        Pergunta::Instalar([this](const QString&, const QString& texto) {
            perguntas << texto;
            return true;
        });
    }
    void TearDown() override {
        // Removes the handler that captures this fixture before the fixture goes away.
        Pergunta::Instalar(nullptr);
        TAppTeste::TearDown();
    }

    // The demo catalogue's GTIN of product n.
    static QString Gtin(int pProduto) {
        // Product 1 gives the twelve digits 789100200001 (the number padded to three places), and
        // the check digit computed from them completes the thirteen.
        const QString digitos = QStringLiteral("789100200%1").arg(pProduto, 3, 10, QLatin1Char('0'));
        return digitos + QString::number(Identifiers::GtinCheckDigit(digitos));
    }

    // What a scanner does: the digits, then Enter, into whatever has the focus.
    static void Ler(const QString& pTexto) {
        // Checks that the screen gave the focus back to the entry field, as a real scanner types
        // into whatever is focused.
        ASSERT_EQ(FMenu->focusWidget(), FMenu->EditEntrada()) << "the entry field holds the focus";
        QTest::keyClicks(FMenu->EditEntrada(), pTexto);
        QTest::keyClick(FMenu->EditEntrada(), Qt::Key_Return);
    }

    static void Tecla(int pTecla, Qt::KeyboardModifiers pModificadores = Qt::NoModifier) {
        // Function and arrow keys go to the entry field, as a cashier presses them while it has
        // the focus.
        QTest::keyClick(FMenu->EditEntrada(), static_cast<Qt::Key>(pTecla), pModificadores);
    }

    // The next question of the small dialog answered with pTexto (and pSenha for a supervisor).
    // The dialog's next showings answered in turn: each answer is pTexto, or "login/senha" for a supervisor.
    static void Responder(QStringList pRespostas) {
        // An empty list installs nothing, and that ends the chain.
        if (pRespostas.isEmpty())
            return;
        // The lambda keeps its own copy of the answers and takes one each time the dialog shows.
        // It is mutable because takeFirst changes that copy.
        Roteiro::QuandoVisivel(FMenu->Campos(), [pRespostas]() mutable {
            // "super/errada" splits into login "super" and password "errada". A plain "2" leaves
            // the second part empty, because value(1) past the end returns an empty string.
            const QStringList partes = pRespostas.takeFirst().split(QLatin1Char('/'));
            FMenu->Campos()->EditCampo()->setText(partes.value(0));
            FMenu->Campos()->EditSenha()->setText(partes.value(1));
            // Return goes to the password field when the supervisor prompt shows it, and to the
            // single field otherwise.
            QTest::keyClick(FMenu->Campos()->EditSenha()->isVisible() ? FMenu->Campos()->EditSenha()
                                                                      : FMenu->Campos()->EditCampo(),
                            Qt::Key_Return);
            // Answered and closed: the next showing gets the next answer.
            Responder(pRespostas);
        });
    }
    // One answer. An empty QString still counts as an answer: Enter pressed on an empty field.
    static void Responder(const QString& pTexto) { Responder(QStringList{pTexto}); }

    static QStringList Linhas() {
        QStringList linhas;
        // Each row becomes its product id, with "-" in front when CANCELADO is "S". Three items
        // with the second voided give {"1","-2","3"}.
        const MemTable& tabela = FMenu->CDSVendaDetalhe();
        for (int i = 0; i < tabela.RecordCount(); ++i)
            linhas << QStringLiteral("%1%2").arg(
                tabela.Value(i, tabela.FieldIndex(QStringLiteral("CANCELADO"))).toString() == "S" ? "-" : "",
                tabela.Value(i, tabela.FieldIndex(QStringLiteral("ID_PRODUTO"))).toString());
        return linhas;
    }

    QStringList perguntas;
};

// A known code adds the item and clears the field. An unknown code shows only the label beside the
// field: no box, no notice, and the text stays.
TEST_F(TTeclas, AScanSellsAtOnceAndAnUnknownCodeIsSaidBesideTheFieldWithoutABox) {
    Ler(Gtin(1));
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(FMenu->EditEntrada()->text().isEmpty());
    Ler(QStringLiteral("7890000000000"));
    EXPECT_TRUE(FMenu->LblMensagem()->isVisible());
    EXPECT_TRUE(FMenu->LblMensagem()->text().contains(QStringLiteral("não encontrado")))
        << qPrintable(FMenu->LblMensagem()->text());
    EXPECT_EQ(FMenu->EditEntrada()->text(), QStringLiteral("7890000000000")) << "the field keeps what was read";
    EXPECT_TRUE(avisos.textos.isEmpty()) << qPrintable(avisos.textos.join(QLatin1Char('\n')));
    EXPECT_TRUE(caixa.Empty());
    // The next scan replaces the wrong code and clears the message.
    Ler(Gtin(2));
    EXPECT_EQ(Linhas(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_FALSE(FMenu->LblMensagem()->isVisible());
}

TEST_F(TTeclas, AQuantityBeforeTheCodeAndAWeightAskedForInTheField) {
    // "3*" before the code sells three of it.
    Ler(QStringLiteral("3*") + Gtin(1));
    // F3 asks the quantity for the next code, and the prompt shows it.
    Responder(QStringLiteral("2"));
    // The answer is installed before the key, because the dialog opens while the key is being
    // handled.
    Tecla(Qt::Key_F3);
    EXPECT_EQ(FMenu->LblEntrada()->text(), QStringLiteral("2 ×"));
    Ler(Gtin(2));
    // Bananas are sold by weight: the field asks for it.
    Ler(Gtin(17));
    EXPECT_TRUE(FMenu->LblEntrada()->text().startsWith(QStringLiteral("Peso de Banana")))
        << qPrintable(FMenu->LblEntrada()->text());
    // The weight is typed with a comma as the decimal separator, so 0,350 is 350 thousandths.
    Ler(QStringLiteral("0,350"));
    const std::vector<const TNfeDetalheVO*> itens = FMenu->Venda().Items();
    ASSERT_EQ(itens.size(), 3u);
    // Quantities are compared in rounded thousandths, so 3, 2 and 0.350 become 3000, 2000 and 350
    // and floating error cannot fail the check.
    EXPECT_EQ(qRound64(static_cast<double>(itens[0]->QuantidadeComercial) * 1000), 3000);
    EXPECT_EQ(qRound64(static_cast<double>(itens[1]->QuantidadeComercial) * 1000), 2000);
    EXPECT_EQ(qRound64(static_cast<double>(itens[2]->QuantidadeComercial) * 1000), 350);
    EXPECT_TRUE(FMenu->LblEntrada()->text().isEmpty());
}

TEST_F(TTeclas, ArrowsChooseAnItemAndDelVoidsItStruckThroughAfterAConfirmation) {
    for (int produto : {1, 2, 3})
        Ler(Gtin(produto));
    const long double antes = FMenu->Venda().Due();
    // Up from the last of three items chooses the second.
    Tecla(Qt::Key_Up);
    EXPECT_EQ(FMenu->ItemEscolhido(), 2);
    Tecla(Qt::Key_Delete);
    // Exactly one confirmation is asked, and it names the item.
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas[0].contains(QStringLiteral("item 2"))) << qPrintable(perguntas[0]);
    EXPECT_EQ(Linhas(), (QStringList{QStringLiteral("1"), QStringLiteral("-2"), QStringLiteral("3")}));
    EXPECT_LT(Money::ToCents(FMenu->Venda().Due()), Money::ToCents(antes));
    // Three items were sold and one voided. Two rows remain in NFE_DETALHE, while the screen keeps
    // the voided one struck through.
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE")), 2);
    // A "no" voids nothing.
    Pergunta::Instalar([](const QString&, const QString&) { return false; });
    // With the handler answering no, Delete leaves the table as it was.
    Tecla(Qt::Key_Delete);
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE")), 2);
}

TEST_F(TTeclas, F4PastTheLimitAsksForASupervisorWhoseLoginApprovesIt) {
    // A supervisor (level 'S') is inserted directly, with the password hashed the way the
    // controller hashes it.
    Sql(QStringLiteral("INSERT INTO NFCE_OPERADOR (LOGIN, SENHA, NIVEL_AUTORIZACAO) VALUES ('super', '%1', 'S')")
            .arg(TNfceOperadorController::HashSenha(QStringLiteral("senha-super"))));
    Ler(QStringLiteral("2*") + Gtin(1));
    const qint64 antes = Money::ToCents(FMenu->Venda().Due());
    // 50% of the item: past the till's 10%.
    // The second showing is the supervisor's login.
    Responder({QStringLiteral("50%"), QStringLiteral("super/errada")});
    // The first attempt gives a wrong supervisor password. The amount due stays the same and the
    // message mentions the supervisor.
    Tecla(Qt::Key_F4);
    EXPECT_EQ(Money::ToCents(FMenu->Venda().Due()), antes) << "a wrong password gives nothing";
    EXPECT_TRUE(FMenu->LblMensagem()->text().contains(QStringLiteral("supervisor")))
        << qPrintable(FMenu->LblMensagem()->text());
    Responder({QStringLiteral("50%"), QStringLiteral("super/senha-super")});
    Tecla(Qt::Key_F4);
    // The discount halves the amount due: 1000 cents before gives 500 after.
    EXPECT_EQ(Money::ToCents(FMenu->Venda().Due()), antes / 2) << qPrintable(FMenu->LblMensagem()->text());
}

TEST_F(TTeclas, F6NamesTheCustomerF8GivesTheSaleUpAndF9PrintsTheLastDanfeAgain) {
    Ler(Gtin(1));
    // A CPF whose check digits fail is refused, and the message explains it.
    Responder(QStringLiteral("123.456.789-00"));
    Tecla(Qt::Key_F6);
    EXPECT_TRUE(FMenu->LblMensagem()->text().contains(QStringLiteral("CPF válido")))
        << qPrintable(FMenu->LblMensagem()->text());
    Responder(QStringLiteral("123.456.789-09"));
    Tecla(Qt::Key_F6);
    // The valid CPF is stored on the sale in progress, without its punctuation.
    EXPECT_EQ(Sessao().VendaAtual()->NfeDestinatarioVO->CpfCnpj, QStringLiteral("12345678909"));

    const int idVenda = Sessao().VendaAtual()->Id;
    // F8 gives the sale up: its header takes status 7 and the item grid empties.
    Tecla(Qt::Key_F8);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt(), 7);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);

    // A sale paid and issued: its DANFE is kept under its key and F9 shows it again.
    Ler(Gtin(2));
    Emitir(0);
    ASSERT_TRUE(danfeMostrado) << qPrintable(danfeMensagem);
    // The access key of the newest header is its key followed by its check digit, and the kept
    // DANFE is named after it.
    const QString chave = Valor(QStringLiteral("SELECT CHAVE_ACESSO || DIGITO_CHAVE_ACESSO FROM NFE_CABECALHO WHERE "
                                               "ID = (SELECT MAX(ID) FROM NFE_CABECALHO)"))
                              .toString();
    EXPECT_TRUE(FMenu->UltimoDanfe().endsWith(chave + QStringLiteral(".pdf"))) << qPrintable(FMenu->UltimoDanfe());
    QString reimpresso;
    // An empty answer to F9's question means the last DANFE.
    Responder(QString());
    Roteiro::QuandoVisivel(FDanfe, [&] {
        // Keeps the path when the viewer shows a document, and otherwise its message, so a failure
        // shows up in the assertion.
        reimpresso = FDanfe->MostrandoDocumento() ? FDanfe->Caminho() : FDanfe->LblMensagem()->text();
        FDanfe->accept();
    });
    Tecla(Qt::Key_F9);
    EXPECT_EQ(reimpresso, FMenu->UltimoDanfe());
    // By its number too.
    const int numero = Valor(QStringLiteral("SELECT MAX(NUMERO) FROM NFE_CABECALHO")).toInt();
    reimpresso.clear();
    // Asking by the invoice's number must bring up the same file.
    Responder(QString::number(numero));
    Roteiro::QuandoVisivel(FDanfe, [&] {
        reimpresso = FDanfe->Caminho();
        FDanfe->accept();
    });
    Tecla(Qt::Key_F9);
    EXPECT_EQ(reimpresso, FMenu->UltimoDanfe());
}

TEST_F(TTeclas, F7CancelsTheLastAuthorizedInvoiceOnceASupervisorsPasswordApprovesIt) {
    Sql(QStringLiteral("INSERT INTO NFCE_OPERADOR (LOGIN, SENHA, NIVEL_AUTORIZACAO) VALUES ('super', '%1', 'S')")
            .arg(TNfceOperadorController::HashSenha(QStringLiteral("senha-super"))));
    // The key legend offers F7.
    EXPECT_TRUE(FMenu->LblTeclas()->text().contains(QStringLiteral("F7 Cancelar NFC-e")))
        << qPrintable(FMenu->LblTeclas()->text());
    Ler(Gtin(1));
    Emitir(0);
    ASSERT_TRUE(danfeMostrado) << qPrintable(danfeMensagem);
    const QString idVenda = Valor(QStringLiteral("SELECT MAX(ID) FROM NFE_CABECALHO")).toString();
    const int numero = Valor(QStringLiteral("SELECT NUMERO FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt();
    // Reads the status from the database at each call.
    const auto status = [&] {
        return Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt();
    };
    // A red message is recognised by this colour in the label's stylesheet.
    const auto vermelha = [] { return FMenu->LblMensagem()->styleSheet().contains(QStringLiteral("#b3261e")); };
    const QString justificativa = QStringLiteral("Cliente desistiu da compra no caixa");

    // Which invoice (empty: the last), the justification, then the supervisor.
    Responder({QString(), QStringLiteral("desistiu")});
    // "desistiu" is too short a justification. It is refused before any supervisor is asked.
    Tecla(Qt::Key_F7);
    EXPECT_TRUE(FMenu->LblMensagem()->text().contains(QStringLiteral("15 a 255"))) << "said before any password";
    EXPECT_TRUE(vermelha());
    Responder({QString(), justificativa, QStringLiteral("super/errada")});
    Tecla(Qt::Key_F7);
    EXPECT_TRUE(FMenu->LblMensagem()->text().contains(QStringLiteral("não conferem")))
        << qPrintable(FMenu->LblMensagem()->text());
    EXPECT_TRUE(vermelha());
    // The wrong password leaves the invoice at status 5.
    EXPECT_EQ(status(), 5);
    Responder({QString::number(numero), justificativa, QStringLiteral("super/senha-super")});
    Tecla(Qt::Key_F7);
    EXPECT_EQ(FMenu->LblMensagem()->text(), QStringLiteral("NFC-e nº %1 cancelada.").arg(numero));
    EXPECT_FALSE(vermelha());
    // After the cancellation the status is 8, with a neutral message and the focus back in the
    // entry field.
    EXPECT_EQ(status(), 8);
    EXPECT_EQ(FMenu->focusWidget(), FMenu->EditEntrada());
    EXPECT_TRUE(avisos.textos.isEmpty()) << qPrintable(avisos.textos.join(QLatin1Char('\n')));

    // Asked again: the authority is not asked twice, and the till says why.
    Responder({QString(), justificativa, QStringLiteral("super/senha-super")});
    Tecla(Qt::Key_F7);
    // A second cancellation of the same invoice is refused with its own message, shown in red.
    EXPECT_TRUE(FMenu->LblMensagem()->text().contains(QStringLiteral("já está cancelada")))
        << qPrintable(FMenu->LblMensagem()->text());
    EXPECT_TRUE(vermelha());
}

TEST_F(TTeclas, APaymentIsRemovedAndAWrongCpfIsFixedBeforeTheClosing) {
    Ler(QStringLiteral("2*") + Gtin(1));
    bool pago = false;
    Roteiro::QuandoVisivel(FPagamento, [&] {
        pago = true;
        Roteiro::QuandoVisivel(FDanfe, [] { FDanfe->accept(); });
        // "5" and then F1 record a cash payment of 5. Remover takes that payment out again.
        QTest::keyClicks(FPagamento->EditValor(), QStringLiteral("5"));
        QTest::keyClick(FPagamento->EditValor(), Qt::Key_F1);  // cash
        ASSERT_EQ(FPagamento->ListaPagos()->count(), 1);
        Clicar(FPagamento->BotaoRemover());
        EXPECT_EQ(FPagamento->ListaPagos()->count(), 0);
        // A CPF with wrong check digits is typed before the due amount is covered.
        QTest::keyClicks(FPagamento->EditCpf(), QStringLiteral("111.111.111-11"));
        QTest::keyClick(FPagamento->EditValor(), Qt::Key_F1);
        // Covered, but the CPF is wrong: the picker stays and says so.
        EXPECT_TRUE(FPagamento->isVisible());
        EXPECT_TRUE(FPagamento->LblMensagem()->text().contains(QStringLiteral("CPF")));
        FPagamento->EditCpf()->setText(QStringLiteral("123.456.789-09"));
        // Return in the corrected CPF field finishes the payment. The picker closes and the DANFE
        // viewer is accepted.
        QTest::keyClick(FPagamento->EditCpf(), Qt::Key_Return);
    });
    // F10 opens the payment picker.
    Tecla(Qt::Key_F10);
    ASSERT_TRUE(pago) << qPrintable(FMenu->LblMensagem()->text());
    EXPECT_FALSE(FPagamento->isVisible());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CPF_CNPJ FROM NFE_DESTINATARIO")).toString(), QStringLiteral("12345678909"));
    // Only one payment row was stored: the removed one never reached the database.
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO")), 1);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0) << "the screen is clear for the next customer";
}

TEST_F(TTeclas, ALandscapeDisplayPutsTheTotalBesideTheItems) {
    // Laid out at once, without a turn of the event loop in between.
    const auto onde = [](QWidget* w) { return QRect(w->mapTo(FMenu, QPoint(0, 0)), w->size()); };
    // In landscape at 1024×600 the list sits left of the total and is taller than 300 pixels.
    FMenu->resize(1024, 600);
    EXPECT_LT(onde(FMenu->ListViewItensNFCe()).right(), onde(FMenu->LblTotal()).left());
    EXPECT_GT(onde(FMenu->ListViewItensNFCe()).height(), 300);
    // In portrait at 320×480 the list sits above the total.
    FMenu->resize(320, 480);
    EXPECT_LT(onde(FMenu->ListViewItensNFCe()).bottom(), onde(FMenu->LblTotal()).top());
}

}  // namespace
}  // namespace AppTeste
