#include "app/UProduto.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"
#include "controller/Controller.h"
#include "controller/ProdutoController.h"
#include "model/ProdutoVO.h"
#include "util/QuorError.h"

TFProduto::TFProduto(QWidget* parent)
    : TTelaLista(parent, QStringLiteral("FProduto"), QStringLiteral("Produto"), QStringLiteral("Selecionar Produto")) {
    MemTable& tabela = Tabela();
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("NOME"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("VALOR_VENDA"), MemTable::FieldType::Float);
    tabela.AddField(QStringLiteral("GTIN"), MemTable::FieldType::String);
    tabela.Open();
    const int nome = tabela.FieldIndex(QStringLiteral("NOME"));
    const int valor = tabela.FieldIndex(QStringLiteral("VALOR_VENDA"));
    const int gtin = tabela.FieldIndex(QStringLiteral("GTIN"));

    m_botaoSelecionar = BotaoBarra(QStringLiteral("Selecionar"), QStringLiteral("BotaoSelecionar"), true);
    connect(m_botaoSelecionar, &QPushButton::clicked, this, [this] { BotaoSelecionarClick(); });

    m_busca = new QLineEdit(this);
    m_busca->setObjectName(QStringLiteral("EditBusca"));
    m_busca->setPlaceholderText(QStringLiteral("Buscar por nome ou código de barras"));
    m_busca->setClearButtonEnabled(true);
    m_busca->setMinimumHeight(36);
    Corpo()->addWidget(m_busca);

    m_lista = CriarLista(
        QStringLiteral("ListViewProduto"), nome,
        [gtin](const QModelIndex& i) { return i.siblingAtColumn(gtin).data().toString(); },
        [valor](const QModelIndex& i) { return FormataMoeda(i.siblingAtColumn(valor).data().toDouble()); });

    m_pausa = new QTimer(this);
    m_pausa->setSingleShot(true);
    m_pausa->setInterval(PausaDaDigitacaoMs);
    connect(m_pausa, &QTimer::timeout, this, [this] { Pesquisar(); });
    connect(m_busca, &QLineEdit::textEdited, this, [this] { m_pausa->start(); });
    connect(m_busca, &QLineEdit::returnPressed, this, [this] { BuscaConfirmada(); });
    // The end of the list reached (by the wheel, the bar or the arrow keys) brings the next page.
    connect(m_lista->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int posicao) {
        if (m_haMais && posicao == m_lista->verticalScrollBar()->maximum())
            CarregarMaisProdutos();
    });
}

TFProduto::~TFProduto() = default;

void TFProduto::FormShow() {
    m_escolhido = 0;
    m_busca->clear();
    m_busca->setFocus();
    Pesquisar();
}

void TFProduto::done(int pResultado) {
    // A search still waiting for the pause has nobody to show it to.
    m_pausa->stop();
    TTelaLista::done(pResultado);
}

bool TFProduto::PesquisaPendente() const {
    return m_pausa->isActive();
}

int TFProduto::LinhaDoProduto(int pIdProduto) const {
    const MemTable& produtos = Tabela();
    const int id = produtos.FieldIndex(QStringLiteral("ID"));
    for (int linha = 0; linha < produtos.RecordCount(); ++linha)
        if (produtos.Value(linha, id).toInt() == pIdProduto)
            return linha;
    return -1;
}

void TFProduto::Pesquisar() {
    m_pausa->stop();
    m_textoPesquisado = m_busca->text().trimmed();
    m_paginas = 0;
    CarregarPagina();
    m_lista->scrollToTop();
}

void TFProduto::CarregarMaisProdutos() {
    if (m_haMais)
        CarregarPagina();
}

void TFProduto::CarregarPagina() {
    // The page travels first: an empty text leaves nothing in the call's URL.
    const int lidos = Carregar<TProdutoVO>(
        TProdutoController::NomeQualificado(), QStringLiteral("Pesquisa"), {m_paginas + 1, m_textoPesquisado},
        m_paginas > 0, [](MemTable& tabela, const TProdutoVO& produto) {
            tabela.SetFieldValue(QStringLiteral("ID"), produto.Id);
            tabela.SetFieldValue(QStringLiteral("NOME"), produto.Nome);
            tabela.SetFieldValue(QStringLiteral("VALOR_VENDA"), static_cast<double>(produto.ValorVenda));
            tabela.SetFieldValue(QStringLiteral("GTIN"), produto.Gtin);
        });
    if (lidos >= 0)
        ++m_paginas;
    // A short page is the last; after a failure nothing more is asked until the next search.
    m_haMais = lidos == TProdutoController::TamanhoPagina;
}

void TFProduto::BotaoSelecionarClick() {
    reject();
}

void TFProduto::ListViewProdutoItemClick(int pLinha) {
    // A click may also report an activation: once the picker has closed, the pick is made.
    if (!isVisible() || pLinha < 0 || pLinha >= Tabela().RecordCount())
        return;
    const MemTable& produtos = Tabela();
    m_escolhido = produtos.Value(pLinha, produtos.FieldIndex(QStringLiteral("ID"))).toInt();
    accept();
}

void TFProduto::BuscaConfirmada() {
    const QString texto = m_busca->text().trimmed();
    if (texto.isEmpty())
        return;
    // A barcode reader types the code and Enter: the product sold under exactly that code is the pick.
    std::unique_ptr<TProdutoVO> produto;
    {
        TCursorOcupado cursor;
        produto = TController::BuscarObjetoAs<TProdutoVO>(
            TProdutoController::NomeQualificado(), QStringLiteral("ConsultaPorCodigo"), {texto}, QStringLiteral("GET"));
    }
    if (produto && isVisible()) {
        m_escolhido = produto->Id;
        accept();
        return;
    }
    // Otherwise the search for the text, at once; with one product left by it, Enter picks it.
    if (texto != m_textoPesquisado || PesquisaPendente())
        Pesquisar();
    if (Tabela().RecordCount() == 1 && !m_haMais)
        ListViewProdutoItemClick(0);
}
