/*
 * The till's sale screen: a toolbar, a problem panel, an entry field, the list of items and the
 * totals, all driving the TSale held in m_venda. A non-spontaneous show runs FormShow, which
 * checks the link, configuration and cash movement and sets m_pronto and m_motivo; MostrarEstado
 * then enables or locks the controls. Key presses in the entry field pass through eventFilter to
 * the handlers, and most of these take m_ocupado through TVez so that only one runs at a time.
 * Sale steps go through Passo, which collects controller errors, may ask for a supervisor, and
 * redraws the MemTable, totals and entry label from the sale. Closing goes to the payment dialog
 * or straight to ConcluiEncerramentoVenda, which opens the DANFE viewer.
 */
#include "app/UMenu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Aplicacao.h"
#include "app/LinhaDelegate.h"
#include "app/Mensagens.h"
#include "app/UCampos.h"
#include "app/UDanfe.h"
#include "app/UPagamento.h"
#include "app/UProduto.h"
#include "controller/Controller.h"
#include "fiscal/Money.h"
#include "sale/AuthorityStatus.h"
#include "sale/KeptDanfes.h"
#include "sale/TillEntry.h"
#include "sale/VendaEmAndamento.h"
#include "session/SessaoUsuario.h"
#include "util/Constantes.h"
#include "util/QuorError.h"

namespace {

// The toolbar title while no sale is in progress; MostrarTotais puts it back when a sale ends.
const QString kTituloInicial = QStringLiteral("Emissão de NFC-e");
// The title of every warning and question box this screen opens.
const QString kTituloAviso = QStringLiteral("NFC-e");
// The legend shown at the foot of the side column, listing the keys that eventFilter handles.
const QString kTeclas =
    QStringLiteral("F2 Buscar · F3 Quantidade · F4 Desconto no item · Shift+F4 Desconto na venda · "
                   "Del Cancelar item · F6 CPF na nota · F7 Cancelar NFC-e emitida · F8 Cancelar venda · "
                   "F9 Reimprimir · "
                   "F10 Pagar · Esc Limpar");

// Errors of the controller layer during a step of the sale: kept to be said
// beside the entry field, instead of a box over the cashier's queue.
class TErrosDoPasso final : public TErrorBox {
public:
    // Installs itself as the context's error box and remembers the previous box; the destructor
    // puts that one back, so these scopes must end in the reverse order of their creation.
    explicit TErrosDoPasso(TCallContext& contexto) : m_contexto(contexto), m_anterior(contexto.Box) {
        m_contexto.Box = this;
    }
    ~TErrosDoPasso() override { m_contexto.Box = m_anterior; }
    TErrosDoPasso(const TErrosDoPasso&) = delete;
    TErrosDoPasso& operator=(const TErrosDoPasso&) = delete;
    // Nothing is shown: the title is dropped, and the text, turned into a message by
    // TController::MensagemDoErro, is appended in order of arrival.
    void ShowError(const QString&, const QString& texto) override { m_textos << TController::MensagemDoErro(texto); }
    // True when no error came in during the scope; Passo uses this to tell a plain refusal from a
    // failure of the link.
    bool Vazio() const { return m_textos.isEmpty(); }
    // What the server or the database said, under the sale's own words.
    QString Detalhe() const { return m_textos.isEmpty() ? QString() : m_textos.last(); }

private:
    // Held by reference: the context must outlive this scope.
    TCallContext& m_contexto;
    // Restored in the destructor; it may be null if no box was installed.
    TErrorBox* m_anterior;
    QStringList m_textos;
};

// A scope that marks a handler as running; a second handler finds it set and returns.
class TVez {
public:
    // m_livre records whether the flag was clear on entry, and the flag is set in either case.
    // Example: a key handler reached while FProduto->exec() runs its own event loop finds
    // m_ocupado already true, so Livre() is false and it returns; its destructor leaves the flag
    // set for the outer handler.
    explicit TVez(bool& ocupado) : m_ocupado(ocupado), m_livre(!ocupado) { m_ocupado = true; }
    ~TVez() {
        // Only the scope that set the flag clears it, so a refused inner scope never frees an
        // outer one.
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

// The table's fields are added before setModel and the FieldIndex lookups below, because the list
// and the delegate's lambdas depend on those column indexes.
TFMenu::TFMenu(QWidget* parent)
    : QWidget(parent), m_cdsVendaDetalhe(std::make_unique<MemTable>()),
      m_venda(std::make_unique<TSale>(TSessaoUsuario::Instance())) {
    // Object names let style sheets and lookups find these widgets.
    setObjectName(QStringLiteral("FMenu"));
    setWindowTitle(QStringLiteral("NFC-e"));
    resize(320, 480);

    // MostrarItens, ItemEscolhido and the delegate's lambdas look these fields up by name, so
    // renaming one means changing them as well.
    MemTable& tabela = *m_cdsVendaDetalhe;
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("ID_PRODUTO"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("VALOR_UNITARIO"), MemTable::FieldType::Float);
    tabela.AddField(QStringLiteral("QUANTIDADE"), MemTable::FieldType::Float);
    tabela.AddField(QStringLiteral("GTIN"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("NOME_PRODUTO"), MemTable::FieldType::String);
    // The item total of the stored item, for the row's right-hand figure.
    tabela.AddField(QStringLiteral("VALOR_TOTAL"), MemTable::FieldType::Float);
    // "S" for an item voided in this sale: listed struck through, out of the totals.
    tabela.AddField(QStringLiteral("CANCELADO"), MemTable::FieldType::String);
    // The item's discount; the row's text lists it only from 0.005 up.
    tabela.AddField(QStringLiteral("DESCONTO"), MemTable::FieldType::Float);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    m_tabControl1 = new QTabWidget(this);
    m_tabControl1->setObjectName(QStringLiteral("TabControl1"));
    // The tabs sit at the bottom, each 49 pixels high (style sheet below).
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
    // 48 pixels high, the same height as the two buttons, so the bar has no gap.
    toolBar->setFixedHeight(48);
    // The selectors are scoped by object name, so only the bar's own labels and buttons turn
    // white; buttons that MostrarEstado disables take the paler colour.
    toolBar->setStyleSheet(QStringLiteral("#ToolBar5 { background: #1f5f8b; } #ToolBar5 QLabel { color: white; "
                                          "font-weight: bold; } #ToolBar5 QPushButton { color: white; "
                                          "background: transparent; border: none; font-weight: bold; } "
                                          "#ToolBar5 QPushButton:disabled { color: #8fb3cc; }"));
    auto* barra = new QHBoxLayout(toolBar);
    barra->setContentsMargins(0, 0, 0, 0);
    m_botaoEmitir = new QPushButton(QStringLiteral("Emitir"), toolBar);
    m_botaoEmitir->setObjectName(QStringLiteral("BotaoEmitirNFCe"));
    m_botaoEmitir->setFixedSize(60, 48);
    // The keys are read by the entry field, which always holds the focus (see eventFilter); the buttons never take it.
    m_botaoEmitir->setFocusPolicy(Qt::NoFocus);
    m_botaoEmitir->setToolTip(QStringLiteral("Emitir a NFC-e (F10)"));
    m_lblTitle5 = new QLabel(kTituloInicial, toolBar);
    m_lblTitle5->setObjectName(QStringLiteral("lblTitle5"));
    m_lblTitle5->setAlignment(Qt::AlignCenter);
    m_botaoIncluir = new QPushButton(QStringLiteral("+ Item"), toolBar);
    m_botaoIncluir->setObjectName(QStringLiteral("BotaoIncluirItem"));
    m_botaoIncluir->setFixedSize(60, 48);
    m_botaoIncluir->setFocusPolicy(Qt::NoFocus);
    m_botaoIncluir->setToolTip(QStringLiteral("Incluir um item (F2)"));
    barra->addWidget(m_botaoEmitir);
    barra->addWidget(m_lblTitle5, 1);
    barra->addWidget(m_botaoIncluir);
    coluna->addWidget(toolBar);

    // MostrarEstado shows this panel only when the screen is not ready and m_motivo holds a
    // reason.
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
    // F5 is not among the keys that eventFilter takes, so it reaches this shortcut even while the
    // entry field holds the focus.
    m_botaoTentar->setShortcut(Qt::Key_F5);
    problema->addWidget(m_lblProblema);
    problema->addWidget(m_botaoTentar);
    // Hidden until FormShow or Passo reports a problem.
    m_painelProblema->hide();
    coluna->addWidget(m_painelProblema);

    auto* linhaEntrada = new QHBoxLayout();
    linhaEntrada->setContentsMargins(6, 6, 6, 0);
    m_lblEntrada = new QLabel(tab);
    m_lblEntrada->setObjectName(QStringLiteral("lblEntrada"));
    m_entrada = new QLineEdit(tab);
    m_entrada->setObjectName(QStringLiteral("EditEntrada"));
    // MostrarEntrada swaps this for a weight hint while the sale awaits a weight.
    m_entrada->setPlaceholderText(QStringLiteral("Código de barras, código ou 3*código"));
    m_entrada->setMinimumHeight(40);
    QFont fonteEntrada = m_entrada->font();
    // Three points larger than the default font.
    fonteEntrada.setPointSize(fonteEntrada.pointSize() + 3);
    m_entrada->setFont(fonteEntrada);
    // Every key pressed in the field goes first to TFMenu::eventFilter.
    m_entrada->installEventFilter(this);
    linhaEntrada->addWidget(m_lblEntrada);
    linhaEntrada->addWidget(m_entrada, 1);
    coluna->addLayout(linhaEntrada);
    // The line under the field: MostrarMensagem shows it only with text, red and bold for errors
    // and blue otherwise.
    m_lblMensagem = new QLabel(tab);
    m_lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    m_lblMensagem->setWordWrap(true);
    m_lblMensagem->setContentsMargins(8, 2, 8, 2);
    m_lblMensagem->hide();
    coluna->addWidget(m_lblMensagem);

    // Shown by ConcluiEncerramentoVenda with the number and the change. It is hidden by the next
    // Enter, by the cancel of an issued NFC-e, or when the sale stays open after the DANFE.
    m_painelConcluida = new QFrame(tab);
    m_painelConcluida->setObjectName(QStringLiteral("PainelConcluida"));
    m_painelConcluida->setStyleSheet(QStringLiteral("#PainelConcluida { background: #e6f4ea; } #PainelConcluida QLabel "
                                                    "{ color: #1e5631; }"));
    auto* concluida = new QVBoxLayout(m_painelConcluida);
    m_lblConcluida = new QLabel(m_painelConcluida);
    m_lblConcluida->setObjectName(QStringLiteral("lblConcluida"));
    m_lblConcluida->setAlignment(Qt::AlignCenter);
    m_lblConcluida->setWordWrap(true);
    QFont fonteConcluida = m_lblConcluida->font();
    fonteConcluida.setPointSize(16);
    fonteConcluida.setBold(true);
    m_lblConcluida->setFont(fonteConcluida);
    concluida->addWidget(m_lblConcluida);
    m_painelConcluida->hide();
    coluna->addWidget(m_painelConcluida);

    m_listView = new QListView(tab);
    m_listView->setObjectName(QStringLiteral("ListViewItensNFCe"));
    // The list reads the MemTable directly; the delegate fetches the other columns of a row
    // through siblingAtColumn.
    m_listView->setModel(m_cdsVendaDetalhe.get());
    // The row's main text is the product name.
    m_listView->setModelColumn(tabela.FieldIndex(QStringLiteral("NOME_PRODUTO")));
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Chosen with the arrows while the entry field keeps the focus.
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setFocusPolicy(Qt::NoFocus);
    // The indexes are captured by value, so the lambdas need no pointer to the table.
    const int quantidade = tabela.FieldIndex(QStringLiteral("QUANTIDADE"));
    const int unitario = tabela.FieldIndex(QStringLiteral("VALOR_UNITARIO"));
    const int total = tabela.FieldIndex(QStringLiteral("VALOR_TOTAL"));
    const int cancelado = tabela.FieldIndex(QStringLiteral("CANCELADO"));
    const int desconto = tabela.FieldIndex(QStringLiteral("DESCONTO"));
    // The first lambda builds the quantity-and-price text and the second the item total. Example:
    // QUANTIDADE 3, VALOR_UNITARIO 2.5 and DESCONTO 0.75 give FormataQuantidade(3), " × ",
    // FormataMoeda(2.5), then "  desconto " and FormataMoeda(0.75).
    auto* delegate = new TLinhaDelegate(
        [quantidade, unitario, desconto](const QModelIndex& i) {
            const QVariant q = i.siblingAtColumn(quantidade).data();
            const QString preco = FormataMoeda(i.siblingAtColumn(unitario).data().toDouble());
            // A null quantity leaves the price alone.
            QString linha = q.isValid() ? FormataQuantidade(q.toDouble()) + QStringLiteral(" × ") + preco : preco;
            // Discounts under half a cent, which round to zero at two places, are not listed:
            // 0.004 is left out and 0.005 is shown.
            if (const double d = i.siblingAtColumn(desconto).data().toDouble(); d >= 0.005)
                linha += QStringLiteral("  desconto ") + FormataMoeda(d);
            return linha;
        },
        [total](const QModelIndex& i) {
            const QVariant v = i.siblingAtColumn(total).data();
            // A null total leaves the right-hand text empty.
            return v.isValid() ? FormataMoeda(v.toDouble()) : QString();
        },
        m_listView);
    // A row whose CANCELADO is "S" is drawn struck through.
    delegate->SetRiscado([cancelado](const QModelIndex& i) {
        return i.siblingAtColumn(cancelado).data().toString() == QLatin1String("S");
    });
    m_listView->setItemDelegate(delegate);
    // Portrait: the items over the total; landscape: side by side (AjustarOrientacao).
    m_corpo = new QBoxLayout(QBoxLayout::TopToBottom);
    m_corpo->setSpacing(0);
    // Item 0 of m_corpo is the list and item 1 the side column; AjustarOrientacao relies on that
    // order.
    m_corpo->addWidget(m_listView, 1);
    auto* lateral = new QVBoxLayout();
    lateral->setSpacing(0);
    // The side column holds the total's footer, the authority line and the key legend, in that
    // order.
    m_corpo->addLayout(lateral);
    coluna->addLayout(m_corpo, 1);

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
    lateral->addWidget(rodape);
    // Where the invoices stand with the tax authority: online, or selling in contingency.
    m_lblAutorizador = new QLabel(tab);
    m_lblAutorizador->setObjectName(QStringLiteral("lblAutorizador"));
    m_lblAutorizador->setWordWrap(true);
    m_lblAutorizador->setContentsMargins(6, 2, 6, 2);
    // One or two lines, whatever room the column has.
    m_lblAutorizador->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_lblAutorizador->hide();
    lateral->addWidget(m_lblAutorizador);
    m_lblTeclas = new QLabel(kTeclas, tab);
    m_lblTeclas->setObjectName(QStringLiteral("lblTeclas"));
    m_lblTeclas->setWordWrap(true);
    m_lblTeclas->setContentsMargins(6, 4, 6, 4);
    m_lblTeclas->setStyleSheet(QStringLiteral("#lblTeclas { background: #eef2f5; color: #34495e; }"));
    QFont fonteTeclas = m_lblTeclas->font();
    // Two points smaller, but never below 7: 9 becomes 7, and 8 also becomes 7, since max(7, 6) is
    // 7.
    fonteTeclas.setPointSize(std::max(7, fonteTeclas.pointSize() - 2));
    m_lblTeclas->setFont(fonteTeclas);
    lateral->addWidget(m_lblTeclas);

    // The one dialog used for every question and supervisor login of this screen.
    m_campos = new TFCampos(this);
    connect(m_entrada, &QLineEdit::returnPressed, this, [this] { EntradaConfirmada(); });

    connect(m_botaoIncluir, &QPushButton::clicked, this, [this] { BotaoIncluirItemClick(); });
    connect(m_botaoEmitir, &QPushButton::clicked, this, [this] { BotaoEmitirNFCeClick(); });
    // Runs the whole start check again; with the server lost, the sale kept in m_venda carries on.
    connect(m_botaoTentar, &QPushButton::clicked, this, [this] { FormShow(); });
    // Draws the screen before the first show: the totals from the sale, and the controls from
    // m_pronto and m_motivo.
    MostrarTotais();
    MostrarEstado();
    MostrarEntrada();
}

TFMenu::~TFMenu() = default;

// The same singleton that m_venda was built with.
TSessaoUsuario& TFMenu::Sessao() const {
    return TSessaoUsuario::Instance();
}

// Spontaneous shows come from the window system, such as a restore after minimising; only a show
// asked for by the program restarts the screen.
void TFMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again after being minimised is not a new start.
    if (!event->spontaneous())
        FormShow();
}

// The start check. It loads, clears the screen and sets the controls, and only when ready asks the
// authority's status and offers to resume a kept sale. The TVez keeps keys out while the resume
// question is open.
void TFMenu::FormShow() {
    TVez vez(m_ocupado);
    if (!vez.Livre())
        return;
    // A false result also leaves m_motivo set, which MostrarEstado shows in the problem panel.
    m_pronto = CarregarPrincipais();
    TelaPadrao();
    MostrarEstado();
    if (m_pronto) {
        MostrarAutorizador();
        OferecerRetomada();
    }
}

// The status is asked again on every call. The line is hidden when the status is unknown, bold
// orange when it is an alert, and green otherwise.
void TFMenu::MostrarAutorizador() {
    const TAuthorityStatus situacao = TAuthorityStatus::Ask();
    m_lblAutorizador->setVisible(situacao.Known);
    m_lblAutorizador->setText(situacao.Text());
    m_lblAutorizador->setStyleSheet(situacao.Alert()
                                        ? QStringLiteral("#lblAutorizador { background: #fff4e5; color: #8a4b00; "
                                                         "font-weight: bold; }")
                                        : QStringLiteral("#lblAutorizador { color: #2e7d32; }"));
}

// The checks run in order and the first failure sets m_motivo and returns false: the link, the
// main objects, the configuration, the company, then the cash movement. The decimal places come
// from the configuration only after every check has passed.
bool TFMenu::CarregarPrincipais() {
    TCursorOcupado cursor;
    TSessaoUsuario& sessao = Sessao();
    m_motivo.clear();
    // Until a configuration is loaded the constants keep their defaults.
    CasasDecimaisQuantidade = 3;
    CasasDecimaisValor = 2;
    // With Camadas() == 2 the m_preparoBanco callback prepares the database and returns an error
    // text; having no callback counts as success. Otherwise the server is probed.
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
    // A company with Id 0 counts as missing.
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

// With no configuration the constants keep whatever values they have.
void TFMenu::ConfiguraConstantes() {
    const TNfceConfiguracaoVO* configuracao = Sessao().Configuracao();
    if (!configuracao)
        return;
    CasasDecimaisQuantidade = configuracao->DecimaisQuantidade;
    CasasDecimaisValor = configuracao->DecimaisValor;
}

// Only the screen's discount and expense totals are zeroed; the sale itself is untouched, and the
// list and totals are redrawn from it.
void TFMenu::TelaPadrao() {
    m_totalDesconto = 0;
    m_totalDespesasAcessorias = 0;
    MostrarItens();
    MostrarTotais();
}

QString TFMenu::Motivo() const {
    return m_motivo;
}

// The controls follow m_pronto; when ready, the focus goes back to the entry field.
void TFMenu::MostrarEstado() {
    m_painelProblema->setVisible(!m_pronto && !m_motivo.isEmpty());
    m_lblProblema->setText(m_motivo);
    m_botaoEmitir->setEnabled(m_pronto);
    m_botaoIncluir->setEnabled(m_pronto);
    m_entrada->setEnabled(m_pronto);
    if (m_pronto)
        VoltarAoCampo();
}

// With no sale in progress everything reads zero. The item count reads "1 item" for one and "%1
// itens" otherwise, so 0 gives "0 itens".
void TFMenu::MostrarTotais() {
    const bool emAndamento = m_venda->InProgress();
    const int itens = emAndamento ? static_cast<int>(m_venda->Items().size()) : 0;
    m_lblTotal->setText(FormataMoeda(emAndamento ? m_venda->Totals().Invoice : 0));
    m_lblResumo->setText(itens == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 itens").arg(itens));
    m_lblTitle5->setText(emAndamento ? QStringLiteral("NFC-e nº ") + m_venda->Header()->Numero : kTituloInicial);
}

// The table is rebuilt from scratch on every call: all rows are deleted, it is opened if closed,
// and it is filled only while a sale is in progress.
void TFMenu::MostrarItens() {
    MemTable& tabela = *m_cdsVendaDetalhe;
    while (!tabela.IsEmpty())
        tabela.DeleteRow(0);
    if (!tabela.IsOpen())
        tabela.Open();
    if (!m_venda->InProgress())
        return;
    // The voided items among the others, in the order they were sold.
    std::vector<const TNfeDetalheVO*> itens = m_venda->Items();
    const std::vector<const TNfeDetalheVO*> cancelados = m_venda->VoidedItems();
    itens.insert(itens.end(), cancelados.begin(), cancelados.end());
    std::stable_sort(itens.begin(), itens.end(),
                     [](const TNfeDetalheVO* a, const TNfeDetalheVO* b) { return a->NumeroItem < b->NumeroItem; });
    for (const TNfeDetalheVO* item : itens) {
        // Membership is a pointer comparison against the voided list.
        const bool cancelado = std::find(cancelados.begin(), cancelados.end(), item) != cancelados.end();
        tabela.Append();
        tabela.SetFieldValue(QStringLiteral("CANCELADO"), cancelado ? QStringLiteral("S") : QStringLiteral("N"));
        tabela.SetFieldValue(QStringLiteral("ID"), item->Id);
        tabela.SetFieldValue(QStringLiteral("ID_PRODUTO"), item->IdProduto);
        tabela.SetFieldValue(QStringLiteral("NOME_PRODUTO"), item->NomeProduto);
        tabela.SetFieldValue(QStringLiteral("GTIN"), item->Gtin);
        // The sale's long double values are stored as double in the table.
        tabela.SetFieldValue(QStringLiteral("QUANTIDADE"), static_cast<double>(item->QuantidadeComercial));
        tabela.SetFieldValue(QStringLiteral("VALOR_UNITARIO"), static_cast<double>(item->ValorUnitarioComercial));
        tabela.SetFieldValue(QStringLiteral("VALOR_TOTAL"), static_cast<double>(item->ValorTotal));
        tabela.SetFieldValue(QStringLiteral("DESCONTO"), static_cast<double>(item->ValorDesconto));
        tabela.Post();
    }
    // The last item sold is the one chosen until the arrows choose another.
    if (const int linhas = tabela.RecordCount(); linhas > 0)
        m_listView->setCurrentIndex(tabela.index(linhas - 1, tabela.FieldIndex(QStringLiteral("NOME_PRODUTO"))));
    // The newest item stays in view.
    m_listView->scrollToBottom();
}

// Opens the product picker as a modal dialog; a non-positive choice means it was closed with no
// product.
void TFMenu::BotaoIncluirItemClick() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    FProduto->exec();
    // Closed without a product tapped: nothing to add.
    const int produto = FProduto->ProdutoEscolhido();
    if (produto <= 0)
        return;
    // IniciaVendaDeItens also starts a sale when none is open.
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

// Starts a sale if needed, then adds the product. The list and totals are redrawn before any
// warning, so the screen behind the box is current; the result is whether the item went in.
bool TFMenu::IniciaVendaDeItens(int pIdProduto) {
    if (!m_venda->InProgress() && !IniciaVenda())
        return false;
    // A placeholder, replaced inside the block; the block ends the busy cursor before any warning
    // box. IniciaVenda, ConcluiEncerramentoVenda and RetomaVenda follow the same pattern.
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

// Returns whether the sale started, warning on failure after the screen has been redrawn.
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

// Prepares the sale's header, warning when it is refused.
bool TFMenu::InstanciaVendaAtual() {
    const TSaleResult preparada = m_venda->PrepareHeader();
    if (!preparada)
        Aviso::Mostrar(kTituloAviso, preparada.Message());
    return preparada.Ok();
}

void TFMenu::ParametrosIniciaisVenda() {
    m_venda->ResetCounters();
}

// The item's ownership passes to the sale; the screen is redrawn whether or not it was sold.
bool TFMenu::VendeItem(std::unique_ptr<TNfeDetalheVO> pItem) {
    const TSaleResult vendido = m_venda->SellItem(std::move(pItem));
    MostrarItens();
    MostrarTotais();
    if (!vendido)
        Aviso::Mostrar(kTituloAviso, vendido.Message());
    return vendido.Ok();
}

// An EQuorError from ComposeItem becomes a warning and nullptr, so callers must check for null.
std::unique_ptr<TNfeDetalheVO> TFMenu::CompoeItemParaVenda(const TProdutoVO& pProduto, long double pQuantidade) {
    try {
        return m_venda->ComposeItem(pProduto, pQuantidade);
    } catch (const EQuorError& erro) {
        Aviso::Mostrar(kTituloAviso, erro.Message());
        return nullptr;
    }
}

// The screen's discount and expenses go to the sale only while one is in progress; the totals are
// redrawn either way.
void TFMenu::AtualizaTotais() {
    if (m_venda->InProgress()) {
        const TSaleResult aceito = m_venda->SetDiscountAndExpenses(m_totalDesconto, m_totalDespesasAcessorias);
        if (!aceito)
            Aviso::Mostrar(kTituloAviso, aceito.Message());
    }
    MostrarTotais();
}

// A sale that is not ready stops here with the sale's message. Otherwise it either closes on the
// payments it holds or opens the payment dialog as a modal.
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

// Closes the sale; on refusal the screen is redrawn and the sale's message shown. On success the
// panel shows the number and change, the DANFE viewer opens, and the sale then either stays open
// after a rejection or is finished and the screen cleared.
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
    const QString numero = m_venda->Header()->Numero;
    const long double troco = m_venda->Header()->Troco;
    // toInt drops leading zeros: "000123" shows as 123.
    QString concluida = QStringLiteral("Venda concluída · NFC-e nº %1").arg(numero.toInt());
    // The change is listed only when Money::ToCents gives a positive count.
    if (Money::ToCents(troco) > 0)
        concluida += QStringLiteral("\nTroco: %1").arg(FormataMoeda(troco));
    m_lblConcluida->setText(concluida);
    m_painelConcluida->show();
    // Clears the message line under the field.
    MostrarMensagem(QString(), false);
    // Only a closed sale has a DANFE: the viewer asks the sale for it.
    FDanfe->exec();
    // Kept only when the viewer reports a file, so F9 with an empty number reprints this one.
    if (!FDanfe->Caminho().isEmpty())
        m_ultimoDanfe = FDanfe->Caminho();
    // The sale just went to the authority, or closed offline: the line says which.
    MostrarAutorizador();
    // An invoice that the authority rejected leaves the sale open, to be fixed and closed again.
    if (m_venda->InProgress()) {
        m_painelConcluida->hide();
        MostrarItens();
        MostrarTotais();
        return;
    }
    // Finished before TelaPadrao, so the redraw finds no sale in progress and shows the empty list
    // and the initial title.
    m_venda->Finish();
    TelaPadrao();
    VoltarAoCampo();
}

void TFMenu::VoltarAoCampo() {
    // Back from a dialog: the sale screen is the window again and the field takes the scanner's next code.
    activateWindow();
    m_entrada->setFocus();
}

// Empty text hides the line; pErro picks red and bold over blue.
void TFMenu::MostrarMensagem(const QString& pTexto, bool pErro) {
    m_lblMensagem->setText(pTexto);
    m_lblMensagem->setStyleSheet(pErro ? QStringLiteral("color: #b3261e; font-weight: bold;")
                                       : QStringLiteral("color: #1f5f8b;"));
    m_lblMensagem->setVisible(!pTexto.isEmpty());
}

// The label before the field shows a pending step: "Peso de <name> (kg):" while a weight is
// awaited, or the quantity and " ×" when one is pending; otherwise it is hidden.
void TFMenu::MostrarEntrada() {
    if (const TProdutoVO* pesado = m_venda->AwaitingWeight())
        m_lblEntrada->setText(QStringLiteral("Peso de %1 (kg):").arg(pesado->Nome.trimmed()));
    else if (const long double quantidade = m_venda->PendingQuantity(); quantidade > 0)
        m_lblEntrada->setText(FormataQuantidade(quantidade) + QStringLiteral(" ×"));
    else
        m_lblEntrada->clear();
    m_lblEntrada->setVisible(!m_lblEntrada->text().isEmpty());
    m_entrada->setPlaceholderText(m_venda->AwaitingWeight() ? QStringLiteral("Peso em kg, por exemplo 0,350")
                                                            : QStringLiteral("Código de barras, código ou 3*código"));
}

// Runs one sale step under a busy cursor with errors collected. A refusal that needs a supervisor
// asks for a login and, once approved, runs the step again. The screen is redrawn; a lost server
// locks it with the problem panel; and the message line gets the result's text, plus any detail it
// lacks.
bool TFMenu::Passo(const std::function<TSaleResult()>& pPasso) {
    TSaleResult resultado = TSaleResult::Done();
    bool servidorPerdido = false;
    QString detalhe;
    // Each run installs a fresh error scope, so a second run's detail replaces the first's.
    const auto executar = [&](const std::function<TSaleResult()>& pAcao) {
        TCursorOcupado cursor;
        TErrosDoPasso erros(Sessao().Contexto());
        resultado = pAcao();
        // Detail is kept only for a refusal.
        detalhe = resultado ? QString() : erros.Detalhe();
        // A refusal with errors of the link, in three tiers: is the server still there?
        servidorPerdido = !resultado && !erros.Vazio() && Sessao().Camadas() == 3 && !TController::ServidorAtivo();
    };
    executar(pPasso);
    // A discount past the till's limit: a supervisor's login approves it, and the step goes through.
    if (!resultado && resultado.NeedsSupervisor())
        if (const std::optional<TFCampos::TCredenciais> supervisor = m_campos->PedirSupervisor(resultado.Message()))
            executar([&] {
                const TSaleResult aprovado =
                    m_venda->ApproveDiscount(supervisor->Login, supervisor->Senha, m_venda->DiscountAsked());
                return aprovado ? pPasso() : aprovado;
            });
    MostrarItens();
    MostrarTotais();
    MostrarEntrada();
    if (servidorPerdido) {
        // The same panel as at the start: the sale stays in memory, and "Tentar de novo" goes on with it.
        m_pronto = false;
        m_motivo = QStringLiteral("O servidor da NFC-e parou de responder em %1:%2. A venda em andamento está "
                                  "guardada: verifique a conexão e toque em \"Tentar de novo\".")
                       .arg(Sessao().Servidor())
                       .arg(Sessao().Porta());
        MostrarEstado();
    }
    // The detail is added in parentheses only when the message lacks it and the server was not
    // lost: a message "A" with detail "B" shows "A (B)".
    if (!servidorPerdido && !detalhe.isEmpty() && !resultado.Message().contains(detalhe))
        detalhe = QStringLiteral(" (%1)").arg(detalhe);
    else
        detalhe.clear();
    // A success clears the line.
    MostrarMensagem(resultado.Ok() ? QString() : resultado.Message() + detalhe, true);
    VoltarAoCampo();
    return resultado.Ok();
}

// While the question is open the cash status is scRecuperandoVenda. Declining forgets the kept
// sale and sets the status back to scAberto; accepting resumes it and redraws.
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

// On failure the status returns to scAberto and the kept record is not forgotten.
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

// ---- The entry field and the keys ----------------------------------------------------

void TFMenu::EntradaConfirmada() {
    // Hands the field's text to the sale's Enter, which takes codes, "3*code" and weights. A
    // success clears the field; a failure leaves the text selected.
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    m_painelConcluida->hide();
    const QString texto = m_entrada->text();
    // Read before the step: when the first scan opens a new sale, the cash status becomes
    // scVendaEmAndamento.
    const bool iniciou = !m_venda->InProgress();
    if (Passo([&] { return m_venda->Enter(texto); })) {
        m_entrada->clear();
        if (iniciou && m_venda->InProgress())
            Sessao().SetStatusCaixa(scVendaEmAndamento);
    } else {
        // Kept and selected: the next scan replaces it, a typing slip is fixed in place.
        m_entrada->selectAll();
    }
    VoltarAoCampo();
}

// Asks for a quantity and enters it with '*' appended, the same as typing "3*" before a code: "3"
// becomes Enter("3*").
void TFMenu::InformarQuantidade() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    const std::optional<QString> quantidade =
        m_campos->Perguntar(QStringLiteral("Quantidade"), QStringLiteral("Quantidade do próximo produto lido:"),
                            QStringLiteral("por exemplo 3 ou 0,350"));
    if (quantidade)
        Passo([&] { return m_venda->Enter(*quantidade + QLatin1Char('*')); });
    VoltarAoCampo();
}

// Both kinds of discount need a sale with a chosen item that is not voided. The text is parsed
// first, and the step goes through Passo, so a discount over the limit can be approved by a
// supervisor.
void TFMenu::DarDesconto(bool pNaVenda) {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    const int item = ItemEscolhido();
    if (!m_venda->InProgress() || item == 0) {
        MostrarMensagem(QStringLiteral("Não há venda com itens para dar desconto."), true);
        return;
    }
    const QString pergunta = pNaVenda ? QStringLiteral("Desconto na venda (R$ ou %):")
                                      : QStringLiteral("Desconto no item %1 (R$ ou %):").arg(item);
    const std::optional<QString> texto =
        m_campos->Perguntar(QStringLiteral("Desconto"), pergunta, QStringLiteral("por exemplo 2,50 ou 10%"));
    if (!texto)
        return;
    const TillEntry::TDiscountEntry desconto = TillEntry::ParseDiscount(*texto);
    // A negative Amount means the text could not be read as a discount.
    if (desconto.Amount < 0) {
        MostrarMensagem(QStringLiteral("\"%1\" não é um desconto: digite um valor em reais (2,50) ou uma porcentagem "
                                       "(10%).")
                            .arg(*texto),
                        true);
        return;
    }
    Passo([&] {
        return pNaVenda ? m_venda->SetSaleDiscount(desconto.Amount, desconto.Percent)
                        : m_venda->SetItemDiscount(item, desconto.Amount, desconto.Percent);
    });
    VoltarAoCampo();
}

// Uses the current row, or the last row when none is current. It returns the NumeroItem of the
// active item with that row's ID, or 0 when the row is out of range, voided or not found. Example:
// three rows and no current index give row 2.
int TFMenu::ItemEscolhido() const {
    const MemTable& tabela = *m_cdsVendaDetalhe;
    const QModelIndex atual = m_listView->currentIndex();
    int linha = atual.isValid() ? atual.row() : tabela.RecordCount() - 1;
    if (linha < 0 || linha >= tabela.RecordCount())
        return 0;
    // A voided row is no item to change.
    if (tabela.Value(linha, tabela.FieldIndex(QStringLiteral("CANCELADO"))).toString() == QLatin1String("S"))
        return 0;
    const int id = tabela.Value(linha, tabela.FieldIndex(QStringLiteral("ID"))).toInt();
    for (const TNfeDetalheVO* item : m_venda->Items())
        if (item->Id == id)
            return item->NumeroItem;
    return 0;
}

// Looks up the chosen item among the active ones, asks for confirmation with its name and total,
// voids it through Passo and confirms on success.
void TFMenu::CancelarItemSelecionado() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto || !m_venda->InProgress())
        return;
    const int item = ItemEscolhido();
    const TNfeDetalheVO* escolhido = nullptr;
    // When numbers repeat, the last match is the one kept.
    for (const TNfeDetalheVO* candidato : m_venda->Items())
        if (candidato->NumeroItem == item)
            escolhido = candidato;
    if (!escolhido) {
        MostrarMensagem(QStringLiteral("Escolha com as setas um item da venda para cancelar."), true);
        return;
    }
    if (!Pergunta::Fazer(kTituloAviso, QStringLiteral("Cancelar o item %1, %2 (%3)?")
                                           .arg(item)
                                           .arg(escolhido->NomeProduto.trimmed(), FormataMoeda(escolhido->ValorTotal))))
        return;
    if (Passo([&] { return m_venda->VoidItem(item); }))
        MostrarMensagem(QStringLiteral("Item %1 cancelado.").arg(item), false);
}

// Needs a sale in progress. An empty answer is still sent to SetRecipient, with an empty second
// argument; the confirmation is shown only for a non-empty document.
void TFMenu::InformarCpf() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    if (!m_venda->InProgress()) {
        MostrarMensagem(QStringLiteral("Leia um produto antes: o CPF vai na nota da venda."), true);
        return;
    }
    const std::optional<QString> documento = m_campos->Perguntar(
        QStringLiteral("CPF na nota"), QStringLiteral("CPF ou CNPJ do consumidor:"), QStringLiteral("só os números"));
    if (documento && Passo([&] { return m_venda->SetRecipient(*documento, QString()); }) && !documento->isEmpty())
        MostrarMensagem(QStringLiteral("CPF/CNPJ na nota: %1").arg(*documento), false);
    VoltarAoCampo();
}

// The number is read before the step, and the question and the confirmation use that copy. Success
// clears the screen.
void TFMenu::CancelarVenda() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto || !m_venda->InProgress())
        return;
    const QString numero = m_venda->Header()->Numero;
    if (!Pergunta::Fazer(kTituloAviso,
                         QStringLiteral("Cancelar a venda inteira (NFC-e nº %1)? Os itens e pagamentos registrados "
                                        "são desfeitos.")
                             .arg(numero.toInt())))
        return;
    if (Passo([&] { return m_venda->Cancel(QStringLiteral("desistência do cliente")); })) {
        TelaPadrao();
        MostrarMensagem(QStringLiteral("Venda nº %1 cancelada.").arg(numero.toInt()), false);
    }
}

// Refused while a sale is open, with the reason CheckInvoiceCancel gives for empty arguments. The
// flow then asks the number (empty means the last authorised), the reason, checks both, and asks
// for a supervisor before the cancel.
void TFMenu::CancelarNFCeEmitida() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    if (m_venda->InProgress()) {
        MostrarMensagem(m_venda->CheckInvoiceCancel(QString(), QString()).Message(), true);
        return;
    }
    m_painelConcluida->hide();
    const std::optional<QString> nota = m_campos->Perguntar(
        QStringLiteral("Cancelar NFC-e emitida"), QStringLiteral("Número da NFC-e (vazio: a última autorizada):"),
        QStringLiteral("por exemplo 123"));
    if (!nota) {
        VoltarAoCampo();
        return;
    }
    const std::optional<QString> motivo =
        m_campos->Perguntar(QStringLiteral("Cancelar NFC-e emitida"),
                            QStringLiteral("Justificativa do cancelamento (de 15 a 255 caracteres):"),
                            QStringLiteral("por exemplo: cliente desistiu da compra"));
    if (!motivo) {
        VoltarAoCampo();
        return;
    }
    // What the till can tell at once is said before a supervisor types a password.
    if (const TSaleResult conferido = m_venda->CheckInvoiceCancel(*nota, *motivo); !conferido) {
        MostrarMensagem(conferido.Message(), true);
        VoltarAoCampo();
        return;
    }
    const std::optional<TFCampos::TCredenciais> supervisor = m_campos->PedirSupervisor(
        nota->isEmpty()
            ? QStringLiteral("O cancelamento da última NFC-e autorizada pede a autorização de um "
                             "supervisor.")
            : QStringLiteral("O cancelamento da NFC-e nº %1 pede a autorização de um supervisor.").arg(*nota));
    if (!supervisor) {
        VoltarAoCampo();
        return;
    }
    // Filled by CancelInvoice with the number actually cancelled.
    int numero = 0;
    if (Passo([&] { return m_venda->CancelInvoice(*nota, *motivo, supervisor->Login, supervisor->Senha, numero); }))
        MostrarMensagem(QStringLiteral("NFC-e nº %1 cancelada.").arg(numero), false);
}

// Has no m_pronto check, so it works even while the screen is locked. An empty answer reprints
// this run's last DANFE; a positive number is looked up among the DANFEs kept in the till's
// folder.
void TFMenu::ReimprimirDanfe() {
    TVez vez(m_ocupado);
    if (!vez.Livre())
        return;
    const std::optional<QString> texto = m_campos->Perguntar(
        QStringLiteral("Reimprimir DANFE"), QStringLiteral("Número da NFC-e (vazio: a última emitida):"),
        QStringLiteral("por exemplo 123"));
    if (!texto)
        return;
    QString caminho = m_ultimoDanfe;
    if (!texto->isEmpty()) {
        bool numero = false;
        const int nNF = texto->toInt(&numero);
        // A non-numeric or non-positive answer gives an empty path, which leads to the message
        // below.
        caminho =
            numero && nNF > 0 ? KeptDanfes::FindByNumber(KeptDanfes::Folder(m_venda->TillFile()), nNF) : QString();
    }
    if (caminho.isEmpty()) {
        MostrarMensagem(texto->isEmpty()
                            ? QStringLiteral("Nenhum DANFE foi emitido neste caixa desde que ele foi aberto.")
                            : QStringLiteral("Não há DANFE guardado da NFC-e nº %1 neste caixa.").arg(*texto),
                        true);
        return;
    }
    FDanfe->ReimprimirArquivo(caminho);
    VoltarAoCampo();
}

bool TFMenu::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == m_entrada && evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        switch (tecla->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The arrows choose an item while the field keeps the focus for the scanner.
            const int linhas = m_cdsVendaDetalhe->RecordCount();
            if (linhas == 0)
                return true;
            // With no current row the count starts past the end: with 4 rows, Up gives clamp(3) =
            // 3 and Down gives clamp(5, 0, 3) = 3.
            const int atual = m_listView->currentIndex().isValid() ? m_listView->currentIndex().row() : linhas;
            const int nova = std::clamp(atual + (tecla->key() == Qt::Key_Up ? -1 : 1), 0, linhas - 1);
            m_listView->setCurrentIndex(
                m_cdsVendaDetalhe->index(nova, m_cdsVendaDetalhe->FieldIndex(QStringLiteral("NOME_PRODUTO"))));
            return true;
        }
        case Qt::Key_Delete:
            // Del voids the chosen item; with text in the field it edits the text.
            if (!m_entrada->text().isEmpty())
                break;
            CancelarItemSelecionado();
            return true;
        // The legend's keys, read where the focus always is.
        case Qt::Key_F2:
            BotaoIncluirItemClick();
            return true;
        case Qt::Key_F3:
            InformarQuantidade();
            return true;
        case Qt::Key_F4:
            // Shift picks the sale's discount over the item's.
            DarDesconto(tecla->modifiers() & Qt::ShiftModifier);
            return true;
        case Qt::Key_F6:
            InformarCpf();
            return true;
        case Qt::Key_F7:
            CancelarNFCeEmitida();
            return true;
        case Qt::Key_F8:
            CancelarVenda();
            return true;
        case Qt::Key_F9:
            ReimprimirDanfe();
            return true;
        case Qt::Key_F10:
            BotaoEmitirNFCeClick();
            return true;
        // Esc is not guarded by TVez. It clears the field and the sale's pending entry, then
        // resets the label and the message.
        case Qt::Key_Escape:
            m_entrada->clear();
            m_venda->ClearEntry();
            MostrarEntrada();
            MostrarMensagem(QString(), false);
            return true;
        default:
            break;
        }
    }
    // Every other key and event goes on as usual.
    return QWidget::eventFilter(objeto, evento);
}

void TFMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The direction is chosen again on every resize.
    AjustarOrientacao();
}

// Landscape when the width exceeds 6/5 of the height, in integer arithmetic: 800×600 gives 800 >
// 720, so landscape, and 700×600 gives portrait. In landscape each side widget is fixed at
// max(300, width/3): 400 at 1200 wide and 300 at 800; in portrait its width is free.
void TFMenu::AjustarOrientacao() {
    // A till's landscape display: the items on the left, the total and the keys in a column on the right.
    const bool paisagem = width() > height() * 6 / 5;
    m_corpo->setDirection(paisagem ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Item 1 is the side column built in the constructor.
    if (QLayoutItem* lateral = m_corpo->itemAt(1); lateral && lateral->layout())
        for (int i = 0; i < lateral->layout()->count(); ++i)
            if (QWidget* w = lateral->layout()->itemAt(i)->widget()) {
                w->setMinimumWidth(paisagem ? std::max(300, width() / 3) : 0);
                w->setMaximumWidth(paisagem ? std::max(300, width() / 3) : QWIDGETSIZE_MAX);
            }
    // Laid out now, not at the next turn of the event loop: the page's layout
    // takes its new size right after this event, with the new direction.
    if (QWidget* pagina = m_corpo->parentWidget(); pagina && pagina->layout())
        pagina->layout()->activate();
}
