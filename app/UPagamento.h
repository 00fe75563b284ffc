#pragma once

#include <optional>

#include "app/TelaLista.h"

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;

// The payment picker: the payment types, reloaded at every showing, what is
// left to pay and the amount received. A tapped type records a payment of the
// amount typed (or, with none, of what is left) with that type and form; the
// picker stays open until the payments cover the sale, then closes and the
// sale is closed. A payment that is not recorded keeps the sale open and the
// picker with it, so the operator can tap again.
//
// For a queue: the amount still due in large type, F1 to F8 choose the
// payment types in the order listed, the payments made so far are listed and
// "Remover" (F9) takes back the chosen one (the last by default); a card or
// PIX payment carries the brand and authorization code typed beside it; "CPF
// na nota?" names the customer on the invoice, checked before the closing.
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
    QLineEdit* EditCpf() const { return m_editCpf; }
    QLineEdit* EditBandeira() const { return m_editBandeira; }
    QLineEdit* EditAutorizacao() const { return m_editAutorizacao; }
    QListWidget* ListaPagos() const { return m_pagos; }
    QPushButton* BotaoRemover() const { return m_remover; }
    QLabel* LblMensagem() const { return m_mensagem; }
    void RemoverPagamento();
    // Closes the sale once the payments cover it and the CPF, if any, is right.
    void Concluir();

protected:
    void LinhaTocada(int pLinha) override { ListView1ItemClick(pLinha); }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostrarValor();
    // The amount typed: 0 when none, nothing when it is not an amount.
    std::optional<long double> ValorDigitado() const;

    QListView* m_lista = nullptr;
    QLabel* m_lblValor = nullptr;
    QLineEdit* m_editValor = nullptr;
    QLineEdit* m_editCpf = nullptr;
    QLineEdit* m_editBandeira = nullptr;
    QLineEdit* m_editAutorizacao = nullptr;
    QListWidget* m_pagos = nullptr;
    QPushButton* m_remover = nullptr;
    QLabel* m_mensagem = nullptr;
};
