#include "app/UPagamento.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"
#include "app/UMenu.h"
#include "model/NfceTipoPagamentoVO.h"
#include "sale/Sale.h"
#include "util/QuorError.h"

TFPagamento::TFPagamento(QWidget* parent)
    : TTelaLista(parent, QStringLiteral("FPagamento"), QStringLiteral("Pagamento"),
                 QStringLiteral("Dados do Pagamento")) {
    MemTable& tabela = Tabela();
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("CODIGO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("DESCRICAO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("PERMITE_TROCO"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("GERA_PARCELAS"), MemTable::FieldType::String);
    tabela.Open();
    const int codigo = tabela.FieldIndex(QStringLiteral("CODIGO"));

    m_lblValor = new QLabel(this);
    m_lblValor->setObjectName(QStringLiteral("lblValor"));
    m_lblValor->setAlignment(Qt::AlignCenter);
    m_lblValor->setMinimumHeight(56);
    QFont grande = m_lblValor->font();
    grande.setPointSize(15);
    grande.setBold(true);
    m_lblValor->setFont(grande);
    Corpo()->addWidget(m_lblValor);

    m_lista = CriarLista(
        QStringLiteral("ListView1"), tabela.FieldIndex(QStringLiteral("DESCRICAO")),
        [codigo](const QModelIndex& i) {
            return QStringLiteral("Forma %1").arg(i.siblingAtColumn(codigo).data().toString());
        },
        nullptr);
}

TFPagamento::~TFPagamento() = default;

void TFPagamento::FormShow() {
    MostrarValor();
    Recarregar<TNfceTipoPagamentoVO>(QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController"),
                                     [](MemTable& tabela, const TNfceTipoPagamentoVO& tipo) {
                                         tabela.SetFieldValue(QStringLiteral("ID"), tipo.Id);
                                         tabela.SetFieldValue(QStringLiteral("CODIGO"), tipo.Codigo);
                                         tabela.SetFieldValue(QStringLiteral("DESCRICAO"), tipo.Descricao);
                                         tabela.SetFieldValue(QStringLiteral("PERMITE_TROCO"), tipo.PermiteTroco);
                                         tabela.SetFieldValue(QStringLiteral("GERA_PARCELAS"), tipo.GeraParcelas);
                                     });
}

void TFPagamento::MostrarValor() {
    const TSale& venda = FMenu->Venda();
    m_lblValor->setText(QStringLiteral("Total a pagar ") + FormataMoeda(venda.Remaining()));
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
    // A tap pays what is left of the sale with the tapped type.
    TSaleResult pago = TSaleResult::Done();
    {
        TCursorOcupado cursor;
        pago = venda.AddPayment(tipo);
    }
    if (!pago) {
        Aviso::Mostrar(windowTitle(), pago.Message());
        if (!venda.InProgress())
            reject();
        return;
    }
    if (!venda.Covered()) {
        MostrarValor();
        return;
    }
    // Closed before the DANFE opens, so the viewer stands alone on the screen.
    accept();
    FMenu->ConcluiEncerramentoVenda();
}
