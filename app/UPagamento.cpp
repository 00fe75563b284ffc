#include "app/UPagamento.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Aplicacao.h"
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
    const long double valor = TruncaDecimais(CasasDecimaisValor, FMenu->SubtotalVenda());
    m_lblValor->setText(QStringLiteral("Total a pagar ") + FormataMoeda(valor));
    Recarregar<TNfceTipoPagamentoVO>(QStringLiteral("NfceTipoPagamentoController.TNfceTipoPagamentoController"),
                                     [](MemTable& tabela, const TNfceTipoPagamentoVO& tipo) {
                                         tabela.SetFieldValue(QStringLiteral("ID"), tipo.Id);
                                         tabela.SetFieldValue(QStringLiteral("CODIGO"), tipo.Codigo);
                                         tabela.SetFieldValue(QStringLiteral("DESCRICAO"), tipo.Descricao);
                                         tabela.SetFieldValue(QStringLiteral("PERMITE_TROCO"), tipo.PermiteTroco);
                                         tabela.SetFieldValue(QStringLiteral("GERA_PARCELAS"), tipo.GeraParcelas);
                                     });
}

void TFPagamento::ListView1ItemClick(int pLinha) {
    // A click may also report an activation: once the picker has closed, the payment is made.
    if (!isVisible() || pLinha < 0 || pLinha >= Tabela().RecordCount())
        return;
    TSessaoUsuario& sessao = TSessaoUsuario::Instance();
    TNfeCabecalhoVO* venda = sessao.VendaAtual();
    if (!venda || sessao.StatusCaixa() != scVendaEmAndamento) {
        Aviso::Mostrar(windowTitle(), QStringLiteral("Não há venda em andamento para pagar."));
        reject();
        return;
    }
    const MemTable& tabela = Tabela();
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
