#include "app/UProduto.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Aplicacao.h"
#include "app/Mensagens.h"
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
    : TTelaLista(parent, QStringLiteral("FProduto"), QStringLiteral("Produto"), QStringLiteral("Selecionar Produto")) {
    MemTable& tabela = Tabela();
    tabela.AddField(QStringLiteral("ID"), MemTable::FieldType::Integer);
    tabela.AddField(QStringLiteral("NOME"), MemTable::FieldType::String);
    tabela.AddField(QStringLiteral("VALOR_VENDA"), MemTable::FieldType::Float);
    // For the search by barcode.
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

    auto* filtro = new TFiltroProduto(nome, gtin, this);
    filtro->setSourceModel(&tabela);
    m_filtro = filtro;
    m_lista = CriarLista(
        QStringLiteral("ListViewProduto"), nome,
        [gtin](const QModelIndex& i) { return i.siblingAtColumn(gtin).data().toString(); },
        [valor](const QModelIndex& i) { return FormataMoeda(i.siblingAtColumn(valor).data().toDouble()); }, m_filtro);

    connect(m_busca, &QLineEdit::textChanged, this, [filtro](const QString& texto) { filtro->DefinirTexto(texto); });
    connect(m_busca, &QLineEdit::returnPressed, this, [this] { BuscaConfirmada(); });
}

TFProduto::~TFProduto() = default;

void TFProduto::FormShow() {
    m_escolhido = 0;
    m_busca->clear();
    m_busca->setFocus();
    Recarregar<TProdutoVO>(
        QStringLiteral("ProdutoController.TProdutoController"), [](MemTable& tabela, const TProdutoVO& produto) {
            tabela.SetFieldValue(QStringLiteral("ID"), produto.Id);
            tabela.SetFieldValue(QStringLiteral("NOME"), produto.Nome);
            tabela.SetFieldValue(QStringLiteral("VALOR_VENDA"), static_cast<double>(produto.ValorVenda));
            tabela.SetFieldValue(QStringLiteral("GTIN"), produto.Gtin);
        });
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
    // A barcode reader types the GTIN and Enter: the product with exactly that code is the pick.
    const QString texto = m_busca->text().trimmed();
    const MemTable& produtos = Tabela();
    const int gtin = produtos.FieldIndex(QStringLiteral("GTIN"));
    for (int linha = 0; !texto.isEmpty() && linha < produtos.RecordCount(); ++linha) {
        if (produtos.Value(linha, gtin).toString() == texto) {
            ListViewProdutoItemClick(linha);
            return;
        }
    }
    // With one product left by the search, Enter picks it.
    if (m_filtro->rowCount() == 1)
        ListViewProdutoItemClick(m_filtro->mapToSource(m_filtro->index(0, 0)).row());
}
