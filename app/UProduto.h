#pragma once

#include "app/TelaLista.h"

class QLineEdit;
class QListView;
class QTimer;

// The product picker. The catalogue may hold tens of thousands of products,
// so it is never loaded whole: the server searches it (by a part of the name,
// or the start of a GTIN or internal code) a page at a time, as the operator
// types, and the next page comes when the list is scrolled to its end. A
// tapped product (or a code typed or scanned, then Enter) is the pick and the
// picker closes; "Selecionar" and Esc close it with no pick. The caller reads
// the pick (ProdutoEscolhido) once the picker closed.
class TFProduto : public TTelaLista {
    Q_OBJECT

public:
    // How long the typing pauses before the search runs: a call per pause, not per key.
    static constexpr int PausaDaDigitacaoMs = 250;

    explicit TFProduto(QWidget* parent = nullptr);
    ~TFProduto() override;

    void FormShow() override;
    void BotaoSelecionarClick();
    // pLinha: a row of FDMemTableProduto.
    void ListViewProdutoItemClick(int pLinha);

    // The id of the product picked at the last showing; 0 when none was.
    int ProdutoEscolhido() const { return m_escolhido; }

    // The first page of the search for the text typed, at once.
    void Pesquisar();
    // The next page of the search, below the rows shown; nothing after the last one.
    void CarregarMaisProdutos();
    // Whether the search has pages not loaded yet.
    bool HaMaisProdutos() const { return m_haMais; }
    // Whether a search waits for the typing's pause.
    bool PesquisaPendente() const;
    // The row of FDMemTableProduto that shows the product, or -1 when none
    // does: the list is in the order of names, so a row is no product's.
    int LinhaDoProduto(int pIdProduto) const;

    MemTable& FDMemTableProduto() { return Tabela(); }
    QListView* ListViewProduto() const { return m_lista; }
    QLineEdit* Busca() const { return m_busca; }
    QPushButton* BotaoSelecionar() const { return m_botaoSelecionar; }

protected:
    void LinhaTocada(int pLinha) override { ListViewProdutoItemClick(pLinha); }
    void done(int pResultado) override;

private:
    void BuscaConfirmada();
    void CarregarPagina();

    QTimer* m_pausa = nullptr;
    QLineEdit* m_busca = nullptr;
    QListView* m_lista = nullptr;
    QPushButton* m_botaoSelecionar = nullptr;
    int m_escolhido = 0;
    // The text of the search shown, and how many of its pages are loaded.
    QString m_textoPesquisado;
    int m_paginas = 0;
    bool m_haMais = false;
};
