#include "app/UMenu.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/Aplicacao.h"
#include "app/LinhaDelegate.h"
#include "app/Mensagens.h"
#include "app/UDanfe.h"
#include "app/UPagamento.h"
#include "app/UProduto.h"
#include "app/VendaEmAndamento.h"
#include "controller/Controller.h"
#include "controller/VendaController.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "session/SessaoUsuario.h"
#include "util/Biblioteca.h"
#include "util/Constantes.h"
#include "util/DataHora.h"

namespace {

const QString kVenda = QStringLiteral("VendaController.TVendaController");
const QString kNumero = QStringLiteral("NfeNumeroController.TNfeNumeroController");
const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");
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

QString PreencheZeros(int numero, int largura) {
    return QString::number(numero).rightJustified(largura, QLatin1Char('0'));
}

template <class T>
std::unique_ptr<T> TakeObjetoRetornoAs() {
    std::unique_ptr<TVO> objeto = TController::TakeObjetoRetorno();
    if (!objeto || !dynamic_cast<T*>(objeto.get()))
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(objeto.release()));
}

}  // namespace

TFMenu::TFMenu(QWidget* parent) : QWidget(parent), m_cdsVendaDetalhe(std::make_unique<MemTable>()) {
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
    m_totalProdutos = 0;
    m_subtotalVenda = 0;
    m_totalIcms = 0;
    m_totalDesconto = 0;
    m_totalDespesasAcessorias = 0;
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
    const TNfeCabecalhoVO* venda = Sessao().VendaAtual();
    const bool emAndamento = venda && Sessao().StatusCaixa() == scVendaEmAndamento;
    const int itens = emAndamento && venda->ListaNfeDetalheVO ? venda->ListaNfeDetalheVO->Count() : 0;
    m_lblTotal->setText(FormataMoeda(emAndamento ? venda->ValorTotal : m_subtotalVenda));
    m_lblResumo->setText(itens == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 itens").arg(itens));
}

void TFMenu::BotaoIncluirItemClick() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    const int antes = m_cdsVendaDetalhe->RecordCount();
    FProduto->exec();
    // Closed without a product tapped: nothing to add.
    if (m_cdsVendaDetalhe->RecordCount() == antes)
        return;
    IniciaVendaDeItens();
    MostrarTotais();
}

void TFMenu::BotaoEmitirNFCeClick() {
    TVez vez(m_ocupado);
    if (!vez.Livre() || !m_pronto)
        return;
    IniciaEncerramentoVenda();
    MostrarTotais();
}

bool TFMenu::IniciaVendaDeItens() {
    TCursorOcupado cursor;
    TSessaoUsuario& sessao = Sessao();
    if (sessao.StatusCaixa() != scVendaEmAndamento || !sessao.VendaAtual()) {
        if (!IniciaVenda()) {
            DescartarLinhaAtual();
            return false;
        }
    }
    m_itemNovo = std::make_unique<TNfeDetalheVO>();
    m_itemAtual = m_itemNovo.get();
    const QString idProduto = m_cdsVendaDetalhe->FieldValue(QStringLiteral("ID_PRODUTO")).toString();
    std::unique_ptr<TProdutoVO> produto = TController::BuscarObjetoAs<TProdutoVO>(
        kProduto, QStringLiteral("ConsultaPorTipo"), {idProduto}, QStringLiteral("GET"));
    if (!produto) {
        m_itemNovo.reset();
        m_itemAtual = nullptr;
        DescartarLinhaAtual();
        Aviso::Mostrar(kTituloAviso, QStringLiteral("O produto escolhido não foi encontrado no cadastro. "
                                                    "Nada foi incluído na venda."));
        return false;
    }
    m_itemNovo->ProdutoVO = std::move(produto);
    if (!VendeItem()) {
        DescartarLinhaAtual();
        return false;
    }
    m_totalProdutos += m_itemAtual->ValorTotal;
    m_subtotalVenda += m_itemAtual->ValorTotal;
    if (m_itemAtual->NfeDetalheImpostoIcmsVO)
        m_totalIcms += m_itemAtual->NfeDetalheImpostoIcmsVO->ValorIcms;
    AtualizaTotais();

    // The row shows what was stored.
    MemTable& tabela = *m_cdsVendaDetalhe;
    const int linha = tabela.RecNo();
    const auto definir = [&](const char* campo, const QVariant& valor) {
        tabela.SetValue(linha, tabela.FieldIndex(QLatin1String(campo)), valor);
    };
    definir("ID", m_itemAtual->Id);
    definir("QUANTIDADE", static_cast<double>(m_itemAtual->QuantidadeComercial));
    definir("VALOR_UNITARIO", static_cast<double>(m_itemAtual->ValorUnitarioComercial));
    definir("GTIN", m_itemAtual->Gtin);
    definir("VALOR_TOTAL", static_cast<double>(m_itemAtual->ValorTotal));
    m_listView->scrollToBottom();
    return true;
}

bool TFMenu::IniciaVenda() {
    TSessaoUsuario& sessao = Sessao();
    if (m_vendaPendente && !ReenviarVendaPendente())
        return false;
    if (!InstanciaVendaAtual())
        return false;
    ParametrosIniciaisVenda();
    sessao.SetStatusCaixa(scVendaEmAndamento);
    sessao.VendaAtual()->IdNfceMovimento = sessao.Movimento()->Id;
    TController::ExecutarMetodo(kVenda, QStringLiteral("Insere"), {sessao.VendaAtual()}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    std::unique_ptr<TNfeCabecalhoVO> armazenada = TakeObjetoRetornoAs<TNfeCabecalhoVO>();
    sessao.LiberaVendaAtual();
    if (!armazenada || armazenada->Id == 0) {
        // No stored header, no sale: the next "+ Item" starts over with a new number.
        sessao.SetStatusCaixa(scAberto);
        Aviso::Mostrar(kTituloAviso, QStringLiteral("A venda não foi registrada, e o item não foi incluído. "
                                                    "Verifique a conexão e toque em \"+ Item\" de novo."));
        return false;
    }
    sessao.SetVendaAtual(std::move(armazenada));
    RegistrarVendaEmAndamento();
    m_lblTitle5->setText(QStringLiteral("NFC-e nº ") + sessao.VendaAtual()->Numero);
    ListaSomenteUltimaLinha();
    return true;
}

bool TFMenu::InstanciaVendaAtual() {
    TSessaoUsuario& sessao = Sessao();
    if (sessao.VendaAtual())
        return true;
    std::unique_ptr<TNfeNumeroVO> numeracao = TController::BuscarObjetoAs<TNfeNumeroVO>(
        kNumero, QStringLiteral("ConsultaObjeto"), {QStringLiteral("1=1")}, QStringLiteral("GET"));
    if (!numeracao) {
        Aviso::Mostrar(kTituloAviso, QStringLiteral("Não foi possível obter o número da próxima NFC-e. "
                                                    "Nada foi incluído; toque em \"+ Item\" de novo."));
        return false;
    }
    const TEmpresaVO& empresa = *sessao.Configuracao()->EmpresaVO;
    const QDateTime agora = QDateTime::currentDateTime();
    const int numero = numeracao->Numero;

    auto venda = std::make_unique<TNfeCabecalhoVO>();
    venda->ChaveAcesso = QString::number(empresa.CodigoIbgeUf) + agora.toString(QStringLiteral("yyMM")) + empresa.Cnpj +
                         QStringLiteral("65") + numeracao->Serie + PreencheZeros(numero, 9) + QStringLiteral("1") +
                         PreencheZeros(numero, 8);
    venda->DigitoChaveAcesso = DigitoModulo11(venda->ChaveAcesso);
    venda->UfEmitente = empresa.CodigoIbgeUf;
    venda->CodigoNumerico = PreencheZeros(numero, 8);
    venda->NaturezaOperacao = QStringLiteral("VENDA");
    venda->CodigoModelo = QStringLiteral("65");
    venda->Serie = numeracao->Serie;
    venda->Numero = PreencheZeros(numero, 9);
    venda->DataHoraEmissao = DateTimeFromQDateTime(agora);
    venda->DataHoraEntradaSaida = venda->DataHoraEmissao;
    venda->TipoOperacao = 1;
    venda->CodigoMunicipio = empresa.CodigoIbgeCidade;
    venda->FormatoImpressaoDanfe = 4;
    venda->TipoEmissao = 1;
    venda->IdEmpresa = empresa.Id;
    venda->Ambiente = 2;
    venda->FinalidadeEmissao = 1;
    venda->ProcessoEmissao = 1;
    venda->VersaoProcessoEmissao = QStringLiteral("2");
    venda->ConsumidorPresenca = QStringLiteral("1");
    sessao.SetVendaAtual(std::move(venda));
    return true;
}

void TFMenu::ParametrosIniciaisVenda() {
    m_contadorItens = 0;
    m_totalProdutos = 0;
    m_subtotalVenda = 0;
    m_totalIcms = 0;
}

bool TFMenu::VendeItem() {
    CompoeItemParaVenda();
    TNfeDetalheVO& item = *m_itemNovo;
    TNfeDetalheImpostoIcmsVO& icms = *item.NfeDetalheImpostoIcmsVO;
    const long double aliquota = item.ProdutoVO->AliquotaIcmsPaf;
    icms.OrigemMercadoria = 0;
    icms.CstIcms = QStringLiteral("00");
    icms.ModalidadeBcIcms = 3;
    icms.AliquotaIcms = aliquota;
    icms.BaseCalculoIcms = item.ValorTotal;
    icms.ValorIcms = item.ValorTotal * aliquota / 100;

    TController::ExecutarMetodo(kVenda, QStringLiteral("InsereItem"), {&item}, QStringLiteral("PUT"),
                                QStringLiteral("Objeto"));
    std::unique_ptr<TNfeDetalheVO> armazenado = TakeObjetoRetornoAs<TNfeDetalheVO>();
    m_itemNovo.reset();
    m_itemAtual = nullptr;
    if (!armazenado || armazenado->Id == 0) {
        // The number goes to the next item that is stored.
        --m_contadorItens;
        Aviso::Mostrar(kTituloAviso, QStringLiteral("O item não foi registrado e não entrou na venda. "
                                                    "Toque em \"+ Item\" para tentar de novo."));
        return false;
    }
    m_itemAtual = armazenado.get();
    Sessao().VendaAtual()->ListaNfeDetalheVO->Add(std::move(armazenado));
    return true;
}

void TFMenu::CompoeItemParaVenda() {
    TSessaoUsuario& sessao = Sessao();
    TNfeDetalheVO& item = *m_itemNovo;
    const TProdutoVO& produto = *item.ProdutoVO;
    ++m_contadorItens;
    item.NumeroItem = m_contadorItens;
    item.IdProduto = produto.Id;
    item.Cfop = sessao.Configuracao()->Cfop;
    item.IdNfeCabecalho = sessao.VendaAtual()->Id;
    item.CodigoProduto = produto.Gtin;
    item.Gtin = produto.Gtin;
    item.NomeProduto = produto.Nome;
    item.Ncm = produto.Ncm;
    const QString unidade = produto.UnidadeProdutoVO ? produto.UnidadeProdutoVO->Sigla : QString();
    item.UnidadeComercial = unidade;
    item.UnidadeTributavel = unidade;
    if (sessao.StatusCaixa() != scVendaEmAndamento)
        return;
    item.QuantidadeComercial = 1;
    item.QuantidadeTributavel = 1;
    // Item prices are always kept to the cent, whatever the configured decimals.
    item.ValorUnitarioComercial = ArredondaOuTrunca(QStringLiteral("A"), 2, produto.ValorVenda);
    item.ValorUnitarioTributavel = item.ValorUnitarioComercial;
    item.ValorBrutoProduto = ArredondaOuTrunca(QStringLiteral("A"), 2, item.QuantidadeComercial * produto.ValorVenda);
    item.ValorSubtotal = item.ValorBrutoProduto;
    item.ValorDesconto = 0;
    item.ValorTotal = item.ValorSubtotal - item.ValorDesconto;
}

void TFMenu::AtualizaTotais() {
    TNfeCabecalhoVO& venda = *Sessao().VendaAtual();
    venda.ValorTotalProdutos = m_totalProdutos;
    venda.ValorDesconto = m_totalDesconto;
    venda.ValorDespesasAcessorias = m_totalDespesasAcessorias;
    venda.ValorTotal = m_subtotalVenda - m_totalDesconto + m_totalDespesasAcessorias;
    venda.BaseCalculoIcms = venda.ValorTotal;
    venda.ValorIcms = m_totalIcms;
    // The header carries only what is left of the discount after the expenses, or the other way round.
    const long double diferenca = m_totalDespesasAcessorias - m_totalDesconto;
    if (diferenca < 0) {
        venda.ValorDesconto = -diferenca;
        venda.ValorDespesasAcessorias = 0;
    } else if (diferenca > 0) {
        venda.ValorDesconto = 0;
        venda.ValorDespesasAcessorias = diferenca;
    } else {
        m_totalDesconto = 0;
        m_totalDespesasAcessorias = 0;
    }
}

void TFMenu::IniciaEncerramentoVenda() {
    const TNfeCabecalhoVO* venda = Sessao().VendaAtual();
    if (!venda || Sessao().StatusCaixa() != scVendaEmAndamento) {
        Aviso::Mostrar(kTituloAviso, QStringLiteral("Não há venda em andamento. Toque em \"+ Item\" para "
                                                    "começar uma venda."));
        return;
    }
    if (!venda->ListaNfeDetalheVO || venda->ListaNfeDetalheVO->Count() == 0) {
        Aviso::Mostrar(kTituloAviso, QStringLiteral("A venda ainda não tem itens. Toque em \"+ Item\" para incluir "
                                                    "um produto antes de emitir."));
        return;
    }
    // A sale taken back after its payment was stored, but before it was
    // closed, is not paid twice: it closes on the payment it has.
    if (const TNfeFormaPagamentoVO* pago = PagamentoRegistrado()) {
        TNfeCabecalhoVO& aberta = *Sessao().VendaAtual();
        aberta.ValorTotal = pago->Valor;
        aberta.Troco = 0;
        ConcluiEncerramentoVenda();
        return;
    }
    FPagamento->exec();
}

void TFMenu::ConcluiEncerramentoVenda() {
    TSessaoUsuario& sessao = Sessao();
    TNfeCabecalhoVO& venda = *sessao.VendaAtual();
    venda.StatusNota = 4;
    FDanfe->exec();
    bool enviada = false;
    {
        TCursorOcupado cursor;
        TController::ExecutarMetodo(kVenda, QStringLiteral("Altera"), {&venda}, QStringLiteral("POST"),
                                    QStringLiteral("Boolean"));
        enviada = TController::RetornoBoolean();
    }
    TelaPadrao();
    // The sale is over for the operator; the next "+ Item" starts a new one.
    // Until the server has the closed header the sale stays kept in the
    // settings, so that a client ended meanwhile still finds it open.
    if (enviada) {
        EsquecerVendaEmAndamento();
    } else {
        m_vendaPendente = CloneAs(venda);
        Aviso::Mostrar(kTituloAviso, QStringLiteral("A NFC-e nº %1 foi encerrada, mas o servidor não confirmou a "
                                                    "gravação. Ela será enviada de novo antes da próxima venda.")
                                         .arg(venda.Numero));
    }
    sessao.LiberaVendaAtual();
    sessao.SetStatusCaixa(scAberto);
    MostrarTotais();
}

bool TFMenu::ReenviarVendaPendente() {
    TController::ExecutarMetodo(kVenda, QStringLiteral("Altera"), {m_vendaPendente.get()}, QStringLiteral("POST"),
                                QStringLiteral("Boolean"));
    if (TController::RetornoBoolean()) {
        m_vendaPendente.reset();
        EsquecerVendaEmAndamento();
        return true;
    }
    Aviso::Mostrar(kTituloAviso, QStringLiteral("A NFC-e nº %1, já encerrada, ainda não foi gravada no servidor, e "
                                                "uma nova venda só começa depois dela. Verifique a conexão e toque "
                                                "em \"+ Item\" de novo.")
                                     .arg(m_vendaPendente->Numero));
    return false;
}

void TFMenu::OferecerRetomada() {
    TSessaoUsuario& sessao = Sessao();
    // Only on a start: not while a sale of this run is open or waits to be sent.
    if (m_arquivoCaixa.isEmpty() || sessao.VendaAtual() || m_vendaPendente)
        return;
    const std::optional<TVendaEmAndamento> registrada = TVendaEmAndamento::Ler(m_arquivoCaixa);
    if (!registrada)
        return;
    sessao.SetStatusCaixa(scRecuperandoVenda);
    const bool retomar = Pergunta::Fazer(kTituloAviso, QStringLiteral("A NFC-e nº %1 ficou em andamento quando o "
                                                                      "programa foi encerrado. Deseja retomá-la?")
                                                           .arg(registrada->Numero));
    if (!retomar) {
        EsquecerVendaEmAndamento();
        sessao.SetStatusCaixa(scAberto);
        return;
    }
    if (!RetomaVenda(registrada->Id, registrada->Prova)) {
        // Kept: the server may only be out of reach now; the offer comes back on the next start.
        sessao.SetStatusCaixa(scAberto);
        Aviso::Mostrar(kTituloAviso, QStringLiteral("A NFC-e nº %1 não pôde ser retomada agora. Ela será oferecida "
                                                    "de novo no próximo início; recuse-a para não a retomar mais.")
                                         .arg(registrada->Numero));
    }
    MostrarTotais();
}

bool TFMenu::RetomaVenda(int pIdVenda, const QString& pProva) {
    TSessaoUsuario& sessao = Sessao();
    {
        TCursorOcupado cursor;
        TController::ExecutarMetodo(kVenda, QStringLiteral("RetomaVenda"), {pIdVenda, pProva}, QStringLiteral("GET"),
                                    QStringLiteral("Objeto"));
    }
    std::unique_ptr<TNfeCabecalhoVO> venda = TakeObjetoRetornoAs<TNfeCabecalhoVO>();
    if (!venda || venda->Id != pIdVenda)
        return false;
    // The flow goes on where it stopped: the next item takes the next number,
    // and the totals are those of the items stored.
    ParametrosIniciaisVenda();
    MemTable& tabela = *m_cdsVendaDetalhe;
    while (!tabela.IsEmpty())
        tabela.DeleteRow(0);
    if (!tabela.IsOpen())
        tabela.Open();
    if (venda->ListaNfeDetalheVO) {
        for (const TNfeDetalheVO* item : *venda->ListaNfeDetalheVO) {
            m_contadorItens = std::max(m_contadorItens, item->NumeroItem);
            m_totalProdutos += item->ValorTotal;
            m_subtotalVenda += item->ValorTotal;
            if (item->NfeDetalheImpostoIcmsVO)
                m_totalIcms += item->NfeDetalheImpostoIcmsVO->ValorIcms;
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
    }
    sessao.SetVendaAtual(std::move(venda));
    sessao.SetStatusCaixa(scVendaEmAndamento);
    AtualizaTotais();
    // The sale is now this session's: what is kept must prove that from now on.
    RegistrarVendaEmAndamento();
    m_lblTitle5->setText(QStringLiteral("NFC-e nº ") + sessao.VendaAtual()->Numero);
    return true;
}

const TNfeFormaPagamentoVO* TFMenu::PagamentoRegistrado() const {
    const TNfeCabecalhoVO* venda = Sessao().VendaAtual();
    if (!venda || !venda->ListaNfeFormaPagamentoVO)
        return nullptr;
    const long double devido = TruncaDecimais(CasasDecimaisValor, m_subtotalVenda);
    for (const TNfeFormaPagamentoVO* pagamento : *venda->ListaNfeFormaPagamentoVO)
        if (pagamento->Estorno != QLatin1String("S") && std::fabs(pagamento->Valor - devido) < 0.005L)
            return pagamento;
    return nullptr;
}

void TFMenu::RegistrarVendaEmAndamento() {
    const TNfeCabecalhoVO* venda = Sessao().VendaAtual();
    if (m_arquivoCaixa.isEmpty() || !venda)
        return;
    TVendaEmAndamento::Registrar(m_arquivoCaixa,
                                 {venda->Id, venda->Numero, TVendaController::ProvaRetomada(Sessao().IdSessao())});
}

void TFMenu::EsquecerVendaEmAndamento() {
    if (!m_arquivoCaixa.isEmpty())
        TVendaEmAndamento::Esquecer(m_arquivoCaixa);
}

void TFMenu::DescartarLinhaAtual() {
    MemTable& tabela = *m_cdsVendaDetalhe;
    if (!tabela.IsEmpty() && !tabela.Eof())
        tabela.DeleteRow(tabela.RecNo());
}

void TFMenu::ListaSomenteUltimaLinha() {
    MemTable& tabela = *m_cdsVendaDetalhe;
    while (tabela.RecordCount() > 1)
        tabela.DeleteRow(0);
}
