/*
 * Takes payments for the sale that the sale screen (FMenu) holds and closes that sale once the
 * payments cover it. The payment types sit in a memory table that FormShow refills. A tap, or F1
 * to F8, goes through ListView1ItemClick to TSale::AddPayment. MostrarValor then redraws the
 * amount due and the payments from the sale itself, and a covering payment leads to Concluir.
 * Concluir checks the optional CPF, accepts the dialog and hands the closing to the sale screen.
 * F9 or the button takes a payment back by its id, and every amount and payment shown is read from
 * the sale, not kept here.
 */
#include "app/UPagamento.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"
#include "app/UMenu.h"
#include "model/NfceTipoPagamentoVO.h"
#include "sale/Sale.h"
#include "sale/TillEntry.h"
#include "util/QuorError.h"

TFPagamento::TFPagamento(QWidget* parent)
    : TTelaLista(parent, QStringLiteral("FPagamento"), QStringLiteral("Pagamento"),
                 QStringLiteral("Dados do Pagamento")) {
    // FormShow fills these columns by name, and MostrarValor and ListView1ItemClick read them by
    // name, so renaming a column means changing it in all three places.
    MemTable& tabela = Tabela();
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("CODIGO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("DESCRICAO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("PERMITE_TROCO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("GERA_PARCELAS"), MemTable::FieldType::String);
    tabela.Open();
    // The CODIGO index is read once, after Open, and captured by value in the row label below.
    const int codigo = tabela.FieldIndex(QStringLiteral("CODIGO"));

    m_lblValor = new QLabel(this);
    m_lblValor->setObjectName(QStringLiteral("lblValor"));
    m_lblValor->setAlignment(Qt::AlignCenter);
    m_lblValor->setMinimumHeight(56);
    QFont grande = m_lblValor->font();
    grande.setPointSize(22);
    grande.setBold(true);
    m_lblValor->setFont(grande);
    Corpo()->addWidget(m_lblValor);

    m_editValor = new QLineEdit(this);
    m_editValor->setObjectName(QStringLiteral("EditValor"));
    m_editValor->setPlaceholderText(QStringLiteral("Valor recebido (vazio: o que falta)"));
    m_editValor->setAlignment(Qt::AlignCenter);
    m_editValor->setMinimumHeight(36);
    Corpo()->addWidget(m_editValor);

    // A card's or PIX's details, read off a terminal that the till does not drive; both may stay empty.
    auto* cartao = new QHBoxLayout();
    m_editBandeira = new QLineEdit(this);
    m_editBandeira->setObjectName(QStringLiteral("EditBandeira"));
    m_editBandeira->setPlaceholderText(QStringLiteral("Bandeira (01 Visa, 02 Master…)"));
    m_editAutorizacao = new QLineEdit(this);
    m_editAutorizacao->setObjectName(QStringLiteral("EditAutorizacao"));
    m_editAutorizacao->setPlaceholderText(QStringLiteral("Autorização"));
    cartao->addWidget(m_editBandeira);
    cartao->addWidget(m_editAutorizacao);
    Corpo()->addLayout(cartao);

    m_mensagem = new QLabel(this);
    m_mensagem->setObjectName(QStringLiteral("lblMensagem"));
    m_mensagem->setWordWrap(true);
    m_mensagem->setStyleSheet(QStringLiteral("color: #b3261e; font-weight: bold;"));
    m_mensagem->hide();
    Corpo()->addWidget(m_mensagem);

    // Each row is labelled with its key, row index plus one: row 0 shows "F1", row 7 "F8". This
    // matches eventFilter, and rows past the eighth have no key.
    m_lista = CriarLista(
        QStringLiteral("ListView1"), tabela.FieldIndex(QStringLiteral("DESCRICAO")),
        [codigo](const QModelIndex& i) {
            return QStringLiteral("F%1 · forma %2").arg(i.row() + 1).arg(i.siblingAtColumn(codigo).data().toString());
        },
        nullptr);

    m_pagos = new QListWidget(this);
    m_pagos->setObjectName(QStringLiteral("ListaPagos"));
    m_pagos->setMaximumHeight(84);
    // Without focus this list never takes the keyboard from the fields that carry the event
    // filter, so the F keys keep working. A payment is still chosen by clicking it.
    m_pagos->setFocusPolicy(Qt::NoFocus);
    Corpo()->addWidget(m_pagos);
    auto* rodape = new QHBoxLayout();
    m_editCpf = new QLineEdit(this);
    m_editCpf->setObjectName(QStringLiteral("EditCpf"));
    m_editCpf->setPlaceholderText(QStringLiteral("CPF na nota? (opcional)"));
    m_editCpf->setMinimumHeight(32);
    m_remover = new QPushButton(QStringLiteral("Remover (F9)"), this);
    m_remover->setObjectName(QStringLiteral("BotaoRemoverPagamento"));
    rodape->addWidget(m_editCpf, 1);
    rodape->addWidget(m_remover);
    Corpo()->addLayout(rodape);
    connect(m_remover, &QPushButton::clicked, this, [this] { RemoverPagamento(); });
    connect(m_editCpf, &QLineEdit::returnPressed, this, [this] { Concluir(); });
    // F1 to F8 and F9 wherever the cashier is typing: the amount, the card's details or the CPF.
    for (QLineEdit* campo : {m_editValor, m_editBandeira, m_editAutorizacao, m_editCpf})
        campo->installEventFilter(this);
}

bool TFPagamento::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Qt numbers F1 to F8 consecutively, so F3 gives row 2. Returning true keeps the key from
        // reaching the field being typed in.
        if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F8) {
            ListView1ItemClick(tecla - Qt::Key_F1);
            return true;
        }
        if (tecla == Qt::Key_F9) {
            RemoverPagamento();
            return true;
        }
    }
    return TTelaLista::eventFilter(objeto, evento);
}

TFPagamento::~TFPagamento() = default;

void TFPagamento::FormShow() {
    m_mensagem->hide();
    // It is called before the reload so the amount shows at once, and again after it so that each
    // payment is named by the freshly loaded types.
    MostrarValor();
    Recarregar<TNfceTipoPagamentoVO>(QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController"),
                                     [](MemTable& tabela, const TNfceTipoPagamentoVO& tipo) {
                                         tabela.SetFieldValue(QStringLiteral("ID"), tipo.Id);
                                         tabela.SetFieldValue(QStringLiteral("CODIGO"), tipo.Codigo);
                                         tabela.SetFieldValue(QStringLiteral("DESCRICAO"), tipo.Descricao);
                                         tabela.SetFieldValue(QStringLiteral("PERMITE_TROCO"), tipo.PermiteTroco);
                                         tabela.SetFieldValue(QStringLiteral("GERA_PARCELAS"), tipo.GeraParcelas);
                                     });
    MostrarValor();
}

void TFPagamento::MostrarValor() {
    const TSale& venda = FMenu->Venda();
    m_lblValor->setText(QStringLiteral("Total a pagar ") + FormataMoeda(venda.Remaining()));
    // The typed fields are cleared on every redraw, so after a payment the next tap pays what
    // remains unless an amount is typed again.
    m_editValor->clear();
    m_editBandeira->clear();
    m_editAutorizacao->clear();
    m_pagos->clear();
    for (const TNfeFormaPagamentoVO* pagamento : venda.ActivePayments()) {
        QString forma = pagamento->Forma;
        // A payment shows the description of the type whose ID matches its IdNfceTipoPagamento.
        // With no match, for example while the table is still empty, its own Forma stays.
        for (int linha = 0; linha < Tabela().RecordCount(); ++linha)
            if (Tabela().Value(linha, Tabela().FieldIndex(QStringLiteral("ID"))).toInt() ==
                pagamento->IdNfceTipoPagamento)
                forma = Tabela().Value(linha, Tabela().FieldIndex(QStringLiteral("DESCRICAO"))).toString();
        auto* linha = new QListWidgetItem(QStringLiteral("%1  %2").arg(forma, FormataMoeda(pagamento->Valor)), m_pagos);
        linha->setData(Qt::UserRole, pagamento->Id);
    }
    // The last payment is chosen by default, so F9 with no choice takes back the latest one.
    if (m_pagos->count() > 0)
        m_pagos->setCurrentRow(m_pagos->count() - 1);
    m_pagos->setVisible(m_pagos->count() > 0);
    m_remover->setEnabled(m_pagos->count() > 0);
    m_editValor->setFocus();
}

void TFPagamento::RemoverPagamento() {
    QListWidgetItem* escolhido = m_pagos->currentItem();
    if (!escolhido)
        return;
    // It starts as Done only because it is assigned inside the block. Closing the block ends the
    // busy cursor before any message box opens.
    TSaleResult removido = TSaleResult::Done();
    {
        TCursorOcupado cursor;
        removido = FMenu->Venda().RemovePayment(escolhido->data(Qt::UserRole).toInt());
    }
    // A refusal is shown in a box. The list is redrawn in either case, so it always matches what
    // the sale holds.
    if (!removido)
        Aviso::Mostrar(windowTitle(), removido.Message());
    MostrarValor();
}

void TFPagamento::Concluir() {
    TSale& venda = FMenu->Venda();
    // The dialog stays open and shows what is still missing in red beside the fields.
    if (!venda.Covered()) {
        m_mensagem->setText(QStringLiteral("Ainda faltam %1.").arg(FormataMoeda(venda.Remaining())));
        m_mensagem->show();
        return;
    }
    // "CPF na nota?": checked before the closing, so a typing slip is fixed here. Left empty, the customer
    // named with F6 (or nobody) stays.
    if (const TSaleResult destinatario = m_editCpf->text().trimmed().isEmpty()
                                             ? TSaleResult::Done()
                                             : venda.SetRecipient(m_editCpf->text(), QString());
        !destinatario) {
        m_mensagem->setText(destinatario.Message());
        m_mensagem->show();
        m_editCpf->setFocus();
        m_editCpf->selectAll();
        return;
    }
    m_mensagem->hide();
    m_editCpf->clear();
    // Closed before the DANFE opens, so the viewer stands alone on the screen.
    accept();
    FMenu->ConcluiEncerramentoVenda();
}

std::optional<long double> TFPagamento::ValorDigitado() const {
    const long double valor = TillEntry::ParseMoney(m_editValor->text());
    // Only a negative parse counts as "not an amount". Any other value, 0 included, goes on to
    // AddPayment.
    if (valor < 0)
        return std::nullopt;
    return valor;
}

void TFPagamento::ListView1ItemClick(int pLinha) {
    // A click may also report an activation: once the picker has closed, the payment is made.
    if (!isVisible() || pLinha < 0 || pLinha >= Tabela().RecordCount())
        return;
    TSale& venda = FMenu->Venda();
    const MemTable& tabela = Tabela();
    const auto campo = [&](const char* nome) { return tabela.Value(pLinha, tabela.FieldIndex(QLatin1String(nome))); };
    TNfceTipoPagamentoVO tipo;
    tipo.Id = campo("ID").toInt();
    tipo.Codigo = campo("CODIGO").toString();
    tipo.Descricao = campo("DESCRICAO").toString();
    tipo.PermiteTroco = campo("PERMITE_TROCO").toString();
    // A bad amount stops here, before any call to the sale, and quotes the text as typed.
    const std::optional<long double> valor = ValorDigitado();
    if (!valor) {
        Aviso::Mostrar(windowTitle(), QStringLiteral("\"%1\" não é um valor em reais. Digite, por exemplo, 50 ou "
                                                     "12,50, ou deixe o campo vazio para pagar o que falta.")
                                          .arg(m_editValor->text()));
        return;
    }
    // A tap pays the amount typed, or what is left of the sale, with the tapped type.
    TSaleResult pago = TSaleResult::Done();
    {
        TCursorOcupado cursor;
        // The brand and authorization go in as typed and may both be empty.
        pago = venda.AddPayment(tipo, *valor, {m_editBandeira->text(), m_editAutorizacao->text()});
    }
    if (!pago) {
        Aviso::Mostrar(windowTitle(), pago.Message());
        // When the refusal has also ended the sale, the picker is rejected. Otherwise it stays
        // open for another tap.
        if (!venda.InProgress())
            reject();
        return;
    }
    MostrarValor();
    // A covering payment goes straight to Concluir, which can still stop on a wrong CPF and keep
    // the dialog open.
    if (venda.Covered())
        Concluir();
}
