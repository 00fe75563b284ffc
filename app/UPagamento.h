#pragma once

#include <optional>

#include "app/TelaLista.h"

class QLabel;
class QLineEdit;
class QListView;

// The payment picker: the payment types, reloaded at every showing, what is
// left to pay and the amount received. A tapped type records a payment of the
// amount typed (or, with none, of what is left) with that type and form; the
// picker stays open until the payments cover the sale, then closes and the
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
    QLineEdit* EditValor() const { return m_editValor; }

protected:
    void LinhaTocada(int pLinha) override { ListView1ItemClick(pLinha); }

private:
    void MostrarValor();
    // The amount typed: 0 when none, nothing when it is not an amount.
    std::optional<long double> ValorDigitado() const;

    QListView* m_lista = nullptr;
    QLabel* m_lblValor = nullptr;
    QLineEdit* m_editValor = nullptr;
};
