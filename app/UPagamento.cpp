#include "app/UPagamento.h"

#include <QLabel>
#include <QListView>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/Aplicacao.h"
#include "app/LinhaDelegate.h"
#include "app/Mensagens.h"
#include "app/UMenu.h"
#include "controller/Controller.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "session/SessaoUsuario.h"
#include "util/Biblioteca.h"
#include "util/Constantes.h"
#include "util/QuorError.h"

TFPagamento::TFPagamento(QWidget* parent)
    : TTelaCelular(parent, QStringLiteral("FPagamento"), QStringLiteral("Pagamento"),
                   QStringLiteral("Dados do Pagamento")),
      m_tabela(std::make_unique<MemTable>()) {
    m_tabela->AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    m_tabela->AddField(QStringLiteral("CODIGO"), MemTable::FieldType::String);
    m_tabela->AddField(QStringLiteral("DESCRICAO"), MemTable::FieldType::String);
    m_tabela->AddField(QStringLiteral("PERMITE_TROCO"), MemTable::FieldType::String);
    m_tabela->AddField(QStringLiteral("GERA_PARCELAS"), MemTable::FieldType::String);
    m_tabela->Open();
    const int codigo = m_tabela->FieldIndex(QStringLiteral("CODIGO"));

    m_lblValor = new QLabel(this);
    m_lblValor->setObjectName(QStringLiteral("lblValor"));
    m_lblValor->setAlignment(Qt::AlignCenter);
    m_lblValor->setMinimumHeight(56);
    QFont grande = m_lblValor->font();
    grande.setPointSize(15);
    grande.setBold(true);
    m_lblValor->setFont(grande);
    Corpo()->addWidget(m_lblValor);

    m_lista = new QListView(this);
    m_lista->setObjectName(QStringLiteral("ListView1"));
    m_lista->setModel(m_tabela.get());
    m_lista->setModelColumn(m_tabela->FieldIndex(QStringLiteral("DESCRICAO")));
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setItemDelegate(new TLinhaDelegate(
        [codigo](const QModelIndex& i) {
            return QStringLiteral("Forma %1").arg(i.siblingAtColumn(codigo).data().toString());
        },
        nullptr, m_lista));
    Corpo()->addWidget(m_lista, 1);
    connect(m_lista, &QListView::clicked, this, [this](const QModelIndex& i) { ListView1ItemClick(i.row()); });
    connect(m_lista, &QListView::activated, this, [this](const QModelIndex& i) { ListView1ItemClick(i.row()); });
}

TFPagamento::~TFPagamento() = default;

void TFPagamento::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFPagamento::FormShow() {
    const long double valor = TruncaDecimais(CasasDecimaisValor, FMenu->SubtotalVenda());
    m_lblValor->setText(QStringLiteral("Total a pagar ") + FormataMoeda(valor));
    TCursorOcupado cursor;
    MemTable& tabela = *m_tabela;
    tabela.DisableControls();
    try {
        tabela.EmptyDataSet();
        std::unique_ptr<TVOList> lista =
            TController::BuscarLista(QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController"),
                                     QStringLiteral("ConsultaLista"), {QStringLiteral("ID>0")}, QStringLiteral("GET"));
        for (int i = 0; lista && i < lista->Count(); ++i) {
            const auto* tipo = dynamic_cast<const TNfceTipoPagamentoVO*>(lista->ItemAt(i));
            if (!tipo)
                continue;
            tabela.Append();
            tabela.SetFieldValue(QStringLiteral("ID"), tipo->Id);
            tabela.SetFieldValue(QStringLiteral("CODIGO"), tipo->Codigo);
            tabela.SetFieldValue(QStringLiteral("DESCRICAO"), tipo->Descricao);
            tabela.SetFieldValue(QStringLiteral("PERMITE_TROCO"), tipo->PermiteTroco);
            tabela.SetFieldValue(QStringLiteral("GERA_PARCELAS"), tipo->GeraParcelas);
            tabela.Post();
        }
    } catch (const EQuorError& erro) {
        tabela.Cancel();
        Aviso::Mostrar(windowTitle(), erro.Message());
    }
    tabela.EnableControls();
}

void TFPagamento::ListView1ItemClick(int pLinha) {
    // A click may also report an activation: once the picker has closed, the payment is made.
    if (!isVisible() || pLinha < 0 || pLinha >= m_tabela->RecordCount())
        return;
    TSessaoUsuario& sessao = TSessaoUsuario::Instance();
    TNfeCabecalhoVO* venda = sessao.VendaAtual();
    if (!venda || sessao.StatusCaixa() != scVendaEmAndamento) {
        Aviso::Mostrar(windowTitle(), QStringLiteral("Não há venda em andamento para pagar."));
        reject();
        return;
    }
    const MemTable& tabela = *m_tabela;
    TNfeFormaPagamentoVO pagamento;
    pagamento.IdNfeCabecalho = venda->Id;
    // The tapped type is the one recorded: a card payment is never stored as cash.
    pagamento.IdNfceTipoPagamento = tabela.Value(pLinha, tabela.FieldIndex(QStringLiteral("ID"))).toInt();
    pagamento.Forma = tabela.Value(pLinha, tabela.FieldIndex(QStringLiteral("CODIGO"))).toString();
    pagamento.Valor = TruncaDecimais(CasasDecimaisValor, FMenu->SubtotalVenda());
    pagamento.Estorno = QStringLiteral("N");
    bool registrado = false;
    {
        TCursorOcupado cursor;
        TController::ExecutarMetodo(QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController"),
                                    QStringLiteral("Insere"), {&pagamento}, QStringLiteral("PUT"),
                                    QStringLiteral("Boolean"));
        registrado = TController::RetornoBoolean();
    }
    if (!registrado) {
        Aviso::Mostrar(windowTitle(), QStringLiteral("O pagamento não foi registrado, e a venda continua aberta. "
                                                     "Toque de novo na forma de pagamento."));
        return;
    }
    venda->ValorTotal = pagamento.Valor;
    venda->Troco = 0;
    // Closed before the DANFE opens, so the viewer stands alone on the screen.
    accept();
    FMenu->ConcluiEncerramentoVenda();
}
