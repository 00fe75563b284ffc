#pragma once

#include <memory>

#include "app/TelaCelular.h"
#include "controller/MemTable.h"

class QLabel;
class QListView;

// The payment picker: the payment types, reloaded at every showing. A tapped
// type records the payment of the whole sale with that type and form, then
// closes the sale. A payment that is not recorded keeps the sale open and the
// picker with it, so the operator can tap again.
class TFPagamento : public TTelaCelular {
    Q_OBJECT

public:
    explicit TFPagamento(QWidget* parent = nullptr);
    ~TFPagamento() override;

    void FormShow();
    // pLinha: a row of FDMemTablePagamento.
    void ListView1ItemClick(int pLinha);

    MemTable& FDMemTablePagamento() { return *m_tabela; }
    QListView* ListView1() const { return m_lista; }
    QLabel* LblValor() const { return m_lblValor; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<MemTable> m_tabela;
    QListView* m_lista = nullptr;
    QLabel* m_lblValor = nullptr;
};
