#include "app/UMenu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/Aplicacao.h"
#include "app/LinhaDelegate.h"
#include "app/Mensagens.h"
#include "app/UDanfe.h"
#include "app/UPagamento.h"
#include "app/UProduto.h"
#include "controller/Controller.h"
#include "fiscal/Money.h"
#include "sale/VendaEmAndamento.h"
#include "session/SessaoUsuario.h"
#include "util/Constantes.h"
#include "util/QuorError.h"

namespace {

const QString kTituloInicial = QStringLiteral("Emissão de NFC-e");
const QString kTituloAviso = QStringLiteral("NFC-e");

// A scope that marks a handler as running; a second handler finds it set and returns.
class TVez {
public:
    explicit TVez(bool& ocupado) : m_ocupado(ocupado), m_livre(!ocupado) { m_ocupado = true; }
    ~TVez() {
        if (m_livre)
            m_ocupado = false;
    }
    TVez(const TVez&) = delete;
    TVez& operator=(const TVez&) = delete;
    bool Livre() const { return m_livre; }

private:
    bool& m_ocupado;
    bool m_livre;
};

}  // namespace

TFMenu::TFMenu(QWidget* parent)
    : QWidget(parent), m_cdsVendaDetalhe(std::make_unique<MemTable>()),
      m_venda(std::make_unique<TSale>(TSessaoUsuario::Instance())) {
    setObjectName(QStringLiteral("FMenu"));
    setWindowTitle(QStringLiteral("NFC-e"));
    resize(320, 480);

    MemTable& tabela = *m_cdsVendaDetalhe;
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("ID_PRODUTO"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("VALOR_UNITARIO"), MemTable::FieldType::Float);
    tabela.AddField(QStringLiteral("QUANTIDADE"), MemTable::FieldType::Float);
    tabela.AddField(QStringLiteral("GTIN"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("NOME_PRODUTO"), MemTable::FieldType::String);
    // The item total of the stored item, for the row's right-hand figure.
    tabela.AddField(QStringLiteral("VALOR_TOTAL"), MemTable::FieldType::Float);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    m_tabControl1 = new QTabWidget(this);
    m_tabControl1->setObjectName(QStringLiteral("TabControl1"));
    m_tabControl1->setTabPosition(QTabWidget::South);
    m_tabControl1->setDocumentMode(true);
    m_tabControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 49px; }"));
    raiz->addWidget(m_tabControl1);

    auto* tab = new QWidget(m_tabControl1);
    tab->setObjectName(QStringLiteral("TabItem4"));
    m_tabControl1->addTab(tab, QStringLiteral("NFC-e - Nota Fiscal de Consumidor Eletrônica"));
    auto* coluna = new QVBoxLayout(tab);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);

    auto* toolBar = new QFrame(tab);
    toolBar->setObjectName(QStringLiteral("ToolBar5"));
    toolBar->setFixedHeight(48);
    toolBar->setStyleSheet(QStringLiteral("#ToolBar5 { background: #1f5f8b; } #ToolBar5 QLabel { color: white; "
                                          "font-weight: bold; } #ToolBar5 QPushButton { color: white; "
                                          "background: transparent; border: none; font-weight: bold; } "
                                          "#ToolBar5 QPushButton:disabled { color: #8fb3cc; }"));
    auto* barra = new QHBoxLayout(toolBar);
    barra->setContentsMargins(0, 0, 0, 0);
    m_botaoEmitir = new QPushButton(QStringLiteral("Emitir"), toolBar);
    m_botaoEmitir->setObjectName(QStringLiteral("BotaoEmitirNFCe"));
    m_botaoEmitir->setFixedSize(60, 48);
    m_botaoEmitir->setShortcut(Qt::Key_F10);
    m_botaoEmitir->setToolTip(QStringLiteral("Emitir a NFC-e (F10)"));
    m_lblTitle5 = new QLabel(kTituloInicial, toolBar);
    m_lblTitle5->setObjectName(QStringLiteral("lblTitle5"));
    m_lblTitle5->setAlignment(Qt::AlignCenter);
    m_botaoIncluir = new QPushButton(QStringLiteral("+ Item"), toolBar);
    m_botaoIncluir->setObjectName(QStringLiteral("BotaoIncluirItem"));
    m_botaoIncluir->setFixedSize(60, 48);
    m_botaoIncluir->setShortcut(Qt::Key_F2);
    m_botaoIncluir->setToolTip(QStringLiteral("Incluir um item (F2)"));
    barra->addWidget(m_botaoEmitir);
    barra->addWidget(m_lblTitle5, 1);
    barra->addWidget(m_botaoIncluir);
    coluna->addWidget(toolBar);

    m_painelProblema = new QFrame(tab);
    m_painelProblema->setObjectName(QStringLiteral("PainelProblema"));
    m_painelProblema->setStyleSheet(QStringLiteral("#PainelProblema { background: #fdecea; }"));
    auto* problema = new QVBoxLayout(m_painelProblema);
    m_lblProblema = new QLabel(m_painelProblema);
    m_lblProblema->setObjectName(QStringLiteral("lblProblema"));
    m_lblProblema->setWordWrap(true);
    m_lblProblema->setStyleSheet(QStringLiteral("color: #8a1c12;"));
    m_botaoTentar = new QPushButton(QStringLiteral("Tentar de novo"), m_painelProblema);
    m_botaoTentar->setObjectName(QStringLiteral("BotaoTentarNovamente"));
    m_botaoTentar->setShortcut(Qt::Key_F5);
    problema->addWidget(m_lblProblema);
    problema->addWidget(m_botaoTentar);
    m_painelProblema->hide();
    coluna->addWidget(m_painelProblema);

    m_listView = new QListView(tab);
    m_listView->setObjectName(QStringLiteral("ListViewItensNFCe"));
    m_listView->setModel(m_cdsVendaDetalhe.get());
    m_listView->setModelColumn(tabela.FieldIndex(QStringLiteral("NOME_PRODUTO")));
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setSelectionMode(QAbstractItemView::NoSelection);
    m_listView->setFocusPolicy(Qt::NoFocus);
    const int quantidade = tabela.FieldIndex(QStringLiteral("QUANTIDADE"));
    const int unitario = tabela.FieldIndex(QStringLiteral("VALOR_UNITARIO"));
    const int total = tabela.FieldIndex(QStringLiteral("VALOR_TOTAL"));
    m_listView->setItemDelegate(new TLinhaDelegate(
        [quantidade, unitario](const QModelIndex& i) {
            const QVariant q = i.siblingAtColumn(quantidade).data();
            const QString preco = FormataMoeda(i.siblingAtColumn(unitario).data().toDouble());
            return q.isValid() ? FormataQuantidade(q.toDouble()) + QStringLiteral(" × ") + preco : preco;
        },
        [total](const QModelIndex& i) {
            const QVariant v = i.siblingAtColumn(total).data();
            return v.isValid() ? FormataMoeda(v.toDouble()) : QString();
        },
        m_listView));
    coluna->addWidget(m_listView, 1);

    auto* rodape = new QFrame(tab);
    rodape->setObjectName(QStringLiteral("Rodape"));
    rodape->setStyleSheet(QStringLiteral("#Rodape { border-top: 1px solid #c8c8c8; }"));
    auto* linhaTotal = new QHBoxLayout(rodape);
    m_lblResumo = new QLabel(rodape);
    m_lblResumo->setObjectName(QStringLiteral("lblResumo"));
    m_lblTotal = new QLabel(rodape);
    m_lblTotal->setObjectName(QStringLiteral("lblTotal"));
    m_lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont grande = m_lblTotal->font();
    grande.setPointSize(22);
    grande.setBold(true);
    m_lblTotal->setFont(grande);
    linhaTotal->addWidget(m_lblResumo);
    linhaTotal->addWidget(m_lblTotal, 1);
    coluna->addWidget(rodape);

    connect(m_botaoIncluir, &QPushButton::clicked, this, [this] { BotaoIncluirItemClick(); });
    connect(m_botaoEmitir, &QPushButton::clicked, this, [this] { BotaoEmitirNFCeClick(); });
    connect(m_botaoTentar, &QPushButton::clicked, this, [this] { FormShow(); });
    MostrarTotais();
    MostrarEstado();
}

TFMenu::~TFMenu() = default;

TSessaoUsuario& TFMenu::Sessao() const {
    return TSessaoUsuario::Instance();
}

void TFMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again after being minimised is not a new start.
    if (!event->spontaneous())
        FormShow();
}

void TFMenu::FormShow() {
    TVez vez(m_ocupado);
    if (!vez.Livre())
        return;
    m_pronto = CarregarPrincipais();
    TelaPadrao();
    MostrarEstado();
    if (m_pronto)
        OferecerRetomada();
}

bool TFMenu::CarregarPrincipais() {
    TCursorOcupado cursor;
    TSessaoUsuario& sessao = Sessao();
    m_motivo.clear();
    // Until a configuration is loaded the constants keep their defaults.
    CasasDecimaisQuantidade = 3;
    CasasDecimaisValor = 2;
    if (sessao.Camadas() == 2) {
        const QString erro = m_preparoBanco ? m_preparoBanco() : QString();
        if (!erro.isEmpty()) {
            m_motivo = erro;
            return false;
        }
    } else if (!TController::ServidorAtivo()) {
        // One clear sentence instead of three error boxes.
        m_motivo = QStringLiteral("O servidor da NFC-e não responde em %1:%2. Verifique se ele está em execução "
                                  "e toque em \"Tentar de novo\".")
                       .arg(sessao.Servidor())
                       .arg(sessao.Porta());
        return false;
    }
    sessao.PopulaObjetosPrincipais();
    const TNfceConfiguracaoVO* configuracao = sessao.Configuracao();
    if (!configuracao) {
        m_motivo = QStringLiteral("A configuração deste caixa não foi carregada, e sem ela não é possível vender. "
                                  "Avise o responsável pelo sistema e toque em \"Tentar de novo\".");
        return false;
    }
    if (!configuracao->EmpresaVO || configuracao->EmpresaVO->Id == 0) {
        m_motivo = QStringLiteral("A configuração deste caixa não indica a empresa emitente, e sem ela não é possível "
                                  "emitir a NFC-e. Avise o responsável pelo sistema.");
        return false;
    }
    if (!sessao.Movimento()) {
        m_motivo = QStringLiteral("Não há movimento de caixa aberto. Abra o caixa e toque em \"Tentar de novo\".");
        return false;
    }
    ConfiguraConstantes();
    return true;
}

void TFMenu::ConfiguraConstantes() {
    const TNfceConfiguracaoVO* configuracao = Sessao().Configuracao();
    if (!configuracao)
        return;
    CasasDecimaisQuantidade = configuracao->DecimaisQuantidade;
    CasasDecimaisValor = configuracao->DecimaisValor;
}

void TFMenu::TelaPadrao() {
    m_totalDesconto = 0;
    m_totalDespesasAcessorias = 0;
    MostrarItens();
    MostrarTotais();
}

QString TFMenu::Motivo() const {
    return m_motivo;
}

void TFMenu::MostrarEstado() {
    m_painelProblema->setVisible(!m_pronto && !m_motivo.isEmpty());
    m_lblProblema->setText(m_motivo);
    m_botaoEmitir->setEnabled(m_pronto);
    m_botaoIncluir->setEnabled(m_pronto);
}

void TFMenu::MostrarTotais() {
    const bool emAndamento = m_venda->InProgress();
    const int itens = emAndamento ? static_cast<int>(m_venda->Items().size()) : 0;
    m_lblTotal->setText(FormataMoeda(emAndamento ? m_venda->Totals().Invoice : 0));
    m_lblResumo->setText(itens == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 itens").arg(itens));
    m_lblTitle5->setText(emAndamento ? QStringLiteral("NFC-e nº ") + m_venda->Header()->Numero : kTituloInicial);
}

void TFMenu::MostrarItens() {
    MemTable& tabela = *m_cdsVendaDetalhe;
    while (!tabela.IsEmpty())
        tabela.DeleteRow(0);
    if (!tabela.IsOpen())
        tabela.Open();
    if (!m_venda->InProgress())
        return;
    for (const TNfeDetalheVO* item : m_venda->Items()) {
        tabela.Append();
        tabela.SetFieldValue(QStringLiteral("ID"), item->Id);
        tabela.SetFieldValue(QStringLiteral("ID_PRODUTO"), item->IdProduto);
        tabela.SetFieldValue(QStringLiteral("NOME_PRODUTO"), item->NomeProduto);
        tabela.SetFieldValue(QStringLiteral("GTIN"), item->Gtin);
        tabela.SetFieldValue(QStringLiteral("QUANTIDADE"), static_cast<double>(item->QuantidadeComercial));
        tabela.SetFieldValue(QStringLiteral("VALOR_UNITARIO"), static_cast<double>(item->ValorUnitarioComercial));
        tabela.SetFieldValue(QStringLiteral("VALOR_TOTAL"), static_cast<double>(item->ValorTotal));
        tabela.Post();
    }
    m_listView->scrollToBottom();
}

void TFMenu::BotaoIncluirItemClick() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    FProduto->exec();
    // Closed without a product tapped: nothing to add.
    const int produto = FProduto->ProdutoEscolhido();
    if (produto <= 0)
        return;
    IniciaVendaDeItens(produto);
    MostrarTotais();
}

void TFMenu::BotaoEmitirNFCeClick() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    IniciaEncerramentoVenda();
    MostrarTotais();
}

bool TFMenu::IniciaVendaDeItens(int pIdProduto) {
    if (!m_venda->InProgress() && !IniciaVenda())
        return false;
    TSaleResult incluido = TSaleResult::Done();
    {
        TCursorOcupado cursor;
        incluido = m_venda->AddItem(pIdProduto);
    }
    MostrarItens();
    MostrarTotais();
    if (!incluido)
        Aviso::Mostrar(kTituloAviso, incluido.Message());
    return incluido.Ok();
}

bool TFMenu::IniciaVenda() {
    TSaleResult iniciada = TSaleResult::Done();
    {
        TCursorOcupado cursor;
        iniciada = m_venda->Start();
    }
    MostrarItens();
    MostrarTotais();
    if (!iniciada)
        Aviso::Mostrar(kTituloAviso, iniciada.Message());
    return iniciada.Ok();
}

bool TFMenu::InstanciaVendaAtual() {
    const TSaleResult preparada = m_venda->PrepareHeader();
    if (!preparada)
        Aviso::Mostrar(kTituloAviso, preparada.Message());
    return preparada.Ok();
}

void TFMenu::ParametrosIniciaisVenda() {
    m_venda->ResetCounters();
}

bool TFMenu::VendeItem(std::unique_ptr<TNfeDetalheVO> pItem) {
    const TSaleResult vendido = m_venda->SellItem(std::move(pItem));
    MostrarItens();
    MostrarTotais();
    if (!vendido)
        Aviso::Mostrar(kTituloAviso, vendido.Message());
    return vendido.Ok();
}

std::unique_ptr<TNfeDetalheVO> TFMenu::CompoeItemParaVenda(const TProdutoVO& pProduto, long double pQuantidade) {
    try {
        return m_venda->ComposeItem(pProduto, pQuantidade);
    } catch (const EQuorError& erro) {
        Aviso::Mostrar(kTituloAviso, erro.Message());
        return nullptr;
    }
}

void TFMenu::AtualizaTotais() {
    if (m_venda->InProgress()) {
        const TSaleResult aceito = m_venda->SetDiscountAndExpenses(m_totalDesconto, m_totalDespesasAcessorias);
        if (!aceito)
            Aviso::Mostrar(kTituloAviso, aceito.Message());
    }
    MostrarTotais();
}

void TFMenu::IniciaEncerramentoVenda() {
    if (const TSaleResult pronta = m_venda->ReadyToPay(); !pronta) {
        Aviso::Mostrar(kTituloAviso, pronta.Message());
        return;
    }
    // A sale whose payments already cover it (taken back after they were
    // stored) is not paid twice: it closes on what it has.
    if (m_venda->Covered()) {
        ConcluiEncerramentoVenda();
        return;
    }
    FPagamento->exec();
}

void TFMenu::ConcluiEncerramentoVenda() {
    TSaleResult encerrada = TSaleResult::Done();
    {
        TCursorOcupado cursor;
        encerrada = m_venda->Close();
    }
    if (!encerrada) {
        // Still open (the payments fall short), or over for the operator with
        // its closing kept to be sent again: the message says which.
        MostrarItens();
        MostrarTotais();
        Aviso::Mostrar(kTituloAviso, encerrada.Message());
        return;
    }
    if (const long double troco = m_venda->Header()->Troco; Money::ToCents(troco) > 0)
        Aviso::Mostrar(kTituloAviso, QStringLiteral("Troco: %1").arg(FormataMoeda(troco)));
    // Only a closed sale has a DANFE: the viewer asks the sale for it.
    FDanfe->exec();
    // An invoice that the authority rejected leaves the sale open, to be fixed and closed again.
    if (m_venda->InProgress()) {
        MostrarItens();
        MostrarTotais();
        return;
    }
    m_venda->Finish();
    TelaPadrao();
}

void TFMenu::OferecerRetomada() {
    TSessaoUsuario& sessao = Sessao();
    // Only on a start: not while a sale of this run is open or waits to be sent.
    const std::optional<TVendaEmAndamento> registrada = m_venda->KeptSale();
    if (!registrada)
        return;
    sessao.SetStatusCaixa(scRecuperandoVenda);
    const bool retomar = Pergunta::Fazer(kTituloAviso, QStringLiteral("A NFC-e nº %1 ficou em andamento quando o "
                                                                      "programa foi encerrado. Deseja retomá-la?")
                                                           .arg(registrada->Numero));
    if (!retomar) {
        m_venda->ForgetKept();
        sessao.SetStatusCaixa(scAberto);
        return;
    }
    RetomaVenda(*registrada);
    MostrarItens();
    MostrarTotais();
}

bool TFMenu::RetomaVenda(const TVendaEmAndamento& pVenda) {
    TSaleResult retomada = TSaleResult::Done();
    {
        TCursorOcupado cursor;
        retomada = m_venda->Resume(pVenda);
    }
    if (!retomada) {
        // Kept: the server may only be out of reach now; the offer comes back on the next start.
        Sessao().SetStatusCaixa(scAberto);
        Aviso::Mostrar(kTituloAviso, retomada.Message());
    }
    return retomada.Ok();
}
