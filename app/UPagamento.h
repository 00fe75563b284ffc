#pragma once

#include "app/TelaLista.h"

class QLabel;
class QListView;

// The payment picker: the payment types, reloaded at every showing, and what
// is left to pay. A tapped type records a payment of what is left with that
// type and form; once the payments cover the sale, the picker closes and the
// sale is closed. A payment that is not recorded keeps the sale open and the
// picker with it, so the operator can tap again.
class TFPagamento : public TTelaLista {
    Q_OBJECT

public:
    explicit TFPagamento(QWidget* parent = nullptr);
    ~TFPagamento() override;

    void FormShow() override;
    // pLinha: a row of FDMemTablePagamento.
    void ListView1ItemClick(int pLinha);

    MemTable& FDMemTablePagamento() { return Tabela(); }
    QListView* ListView1() const { return m_lista; }
    QLabel* LblValor() const { return m_lblValor; }

protected:
    void LinhaTocada(int pLinha) override { ListView1ItemClick(pLinha); }

private:
    void MostrarValor();

    QListView* m_lista = nullptr;
    QLabel* m_lblValor = nullptr;
};
