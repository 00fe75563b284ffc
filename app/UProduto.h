#pragma once

#include <QSortFilterProxyModel>

#include "app/TelaLista.h"

class QLineEdit;
class QListView;

// The product picker: the catalogue, reloaded at every showing, with a search
// by name or GTIN. A tapped product (or a GTIN typed or scanned, then Enter)
// is the pick and the picker closes; "Selecionar" and Esc close it with no
// pick. The caller reads the pick (ProdutoEscolhido) once the picker closed.
class TFProduto : public TTelaLista {
    Q_OBJECT

public:
    explicit TFProduto(QWidget* parent = nullptr);
    ~TFProduto() override;

    void FormShow() override;
    void BotaoSelecionarClick();
    // pLinha: a row of FDMemTableProduto.
    void ListViewProdutoItemClick(int pLinha);

    // The id of the product picked at the last showing; 0 when none was.
    int ProdutoEscolhido() const { return m_escolhido; }

    MemTable& FDMemTableProduto() { return Tabela(); }
    QListView* ListViewProduto() const { return m_lista; }
    QLineEdit* Busca() const { return m_busca; }
    QPushButton* BotaoSelecionar() const { return m_botaoSelecionar; }

protected:
    void LinhaTocada(int pLinha) override { ListViewProdutoItemClick(pLinha); }

private:
    void BuscaConfirmada();

    QSortFilterProxyModel* m_filtro = nullptr;
    QLineEdit* m_busca = nullptr;
    QListView* m_lista = nullptr;
    QPushButton* m_botaoSelecionar = nullptr;
    int m_escolhido = 0;
};
