#include "app/UProduto.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/Aplicacao.h"
#include "app/LinhaDelegate.h"
#include "app/Mensagens.h"
#include "app/UMenu.h"
#include "controller/Controller.h"
#include "model/ProdutoVO.h"
#include "util/QuorError.h"

namespace {

// Matches the typed text against the name (anywhere, without regard to case) or the GTIN (from its start).
class TFiltroProduto final : public QSortFilterProxyModel {
public:
    TFiltroProduto(int colunaNome, int colunaGtin, QObject* parent)
        : QSortFilterProxyModel(parent), m_nome(colunaNome), m_gtin(colunaGtin) {}

    void DefinirTexto(const QString& texto) {
        m_texto = texto.trimmed();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override {
        if (m_texto.isEmpty())
            return true;
        const QAbstractItemModel* origem = sourceModel();
        return origem->index(linha, m_nome, pai).data().toString().contains(m_texto, Qt::CaseInsensitive) ||
               origem->index(linha, m_gtin, pai).data().toString().startsWith(m_texto);
    }

private:
    int m_nome;
    int m_gtin;
    QString m_texto;
};

}  // namespace

TFProduto::TFProduto(QWidget* parent)
    : TTelaCelular(parent, QStringLiteral("FProduto"), QStringLiteral("Produto"), QStringLiteral("Selecionar Produto")),
      m_tabela(std::make_unique<MemTable>()) {
    m_tabela->AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    m_tabela->AddField(QStringLiteral("NOME"), MemTable::FieldType::String);
    m_tabela->AddField(QStringLiteral("VALOR_VENDA"), MemTable::FieldType::Float);
    // For the search by barcode.
    m_tabela->AddField(QStringLiteral("GTIN"), MemTable::FieldType::String);
    m_tabela->Open();
    const int nome = m_tabela->FieldIndex(QStringLiteral("NOME"));
    const int valor = m_tabela->FieldIndex(QStringLiteral("VALOR_VENDA"));
    const int gtin = m_tabela->FieldIndex(QStringLiteral("GTIN"));

    m_botaoSelecionar = BotaoBarra(QStringLiteral("Selecionar"), QStringLiteral("BotaoSelecionar"), true);
    connect(m_botaoSelecionar, &QPushButton::clicked, this, [this] { BotaoSelecionarClick(); });

    m_busca = new QLineEdit(this);
    m_busca->setObjectName(QStringLiteral("EditBusca"));
    m_busca->setPlaceholderText(QStringLiteral("Buscar por nome ou código de barras"));
    m_busca->setClearButtonEnabled(true);
    m_busca->setMinimumHeight(36);
    Corpo()->addWidget(m_busca);

    auto* filtro = new TFiltroProduto(nome, gtin, this);
    filtro->setSourceModel(m_tabela.get());
    m_filtro = filtro;
    m_lista = new QListView(this);
    m_lista->setObjectName(QStringLiteral("ListViewProduto"));
    m_lista->setModel(m_filtro);
    m_lista->setModelColumn(nome);
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->setItemDelegate(new TLinhaDelegate(
        [gtin](const QModelIndex& i) { return i.siblingAtColumn(gtin).data().toString(); },
        [valor](const QModelIndex& i) { return FormataMoeda(i.siblingAtColumn(valor).data().toDouble()); }, m_lista));
    Corpo()->addWidget(m_lista, 1);

    connect(m_busca, &QLineEdit::textChanged, this, [filtro](const QString& texto) { filtro->DefinirTexto(texto); });
    connect(m_busca, &QLineEdit::returnPressed, this, [this] { BuscaConfirmada(); });
    connect(m_lista, &QListView::clicked, this,
            [this](const QModelIndex& indice) { ListViewProdutoItemClick(m_filtro->mapToSource(indice).row()); });
    connect(m_lista, &QListView::activated, this,
            [this](const QModelIndex& indice) { ListViewProdutoItemClick(m_filtro->mapToSource(indice).row()); });
}

TFProduto::~TFProduto() = default;

void TFProduto::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFProduto::FormShow() {
    m_busca->clear();
    m_busca->setFocus();
    TCursorOcupado cursor;
    MemTable& tabela = *m_tabela;
    tabela.DisableControls();
    try {
        tabela.EmptyDataSet();
        std::unique_ptr<TVOList> lista =
            TController::BuscarLista(QStringLiteral("ProdutoController.TProdutoController"),
                                     QStringLiteral("ConsultaLista"), {QStringLiteral("ID>0")}, QStringLiteral("GET"));
        for (int i = 0; lista && i < lista->Count(); ++i) {
            const auto* produto = dynamic_cast<const TProdutoVO*>(lista->ItemAt(i));
            if (!produto)
                continue;
            tabela.Append();
            tabela.SetFieldValue(QStringLiteral("ID"), produto->Id);
            tabela.SetFieldValue(QStringLiteral("NOME"), produto->Nome);
            tabela.SetFieldValue(QStringLiteral("VALOR_VENDA"), static_cast<double>(produto->ValorVenda));
            tabela.SetFieldValue(QStringLiteral("GTIN"), produto->Gtin);
            tabela.Post();
        }
    } catch (const EQuorError& erro) {
        tabela.Cancel();
        Aviso::Mostrar(windowTitle(), erro.Message());
    }
    tabela.EnableControls();
}

void TFProduto::BotaoSelecionarClick() {
    reject();
}

void TFProduto::ListViewProdutoItemClick(int pLinha) {
    // A click may also report an activation: once the picker has closed, the pick is made.
    if (!isVisible() || pLinha < 0 || pLinha >= m_tabela->RecordCount())
        return;
    const MemTable& produtos = *m_tabela;
    MemTable& itens = FMenu->CDSVendaDetalhe();
    if (!itens.IsOpen())
        itens.Open();
    itens.Append();
    itens.SetFieldValue(QStringLiteral("ID_PRODUTO"),
                        produtos.Value(pLinha, produtos.FieldIndex(QStringLiteral("ID"))));
    itens.SetFieldValue(QStringLiteral("NOME_PRODUTO"),
                        produtos.Value(pLinha, produtos.FieldIndex(QStringLiteral("NOME"))));
    itens.SetFieldValue(QStringLiteral("VALOR_UNITARIO"),
                        produtos.Value(pLinha, produtos.FieldIndex(QStringLiteral("VALOR_VENDA"))));
    itens.Post();
    accept();
}

void TFProduto::BuscaConfirmada() {
    // A barcode reader types the GTIN and Enter: the product with exactly that code is the pick.
    const QString texto = m_busca->text().trimmed();
    const int gtin = m_tabela->FieldIndex(QStringLiteral("GTIN"));
    for (int linha = 0; !texto.isEmpty() && linha < m_tabela->RecordCount(); ++linha) {
        if (m_tabela->Value(linha, gtin).toString() == texto) {
            ListViewProdutoItemClick(linha);
            return;
        }
    }
    // With one product left by the search, Enter picks it.
    if (m_filtro->rowCount() == 1)
        ListViewProdutoItemClick(m_filtro->mapToSource(m_filtro->index(0, 0)).row());
}
