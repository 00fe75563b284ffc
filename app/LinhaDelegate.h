#pragma once

#include <QStyledItemDelegate>
#include <functional>

// One row of the phone-sized lists: the row text in bold, a detail line under
// it and a figure on the right (the detail and the figure may be empty). The
// three lists of the client differ only in where those texts come from.
class TLinhaDelegate final : public QStyledItemDelegate {
public:
    using Texto = std::function<QString(const QModelIndex&)>;

    TLinhaDelegate(Texto detalhe, Texto direita, QObject* parent);
    // Rows for which this answers true are struck through and greyed, as a
    // receipt shows a voided item.
    void SetRiscado(std::function<bool(const QModelIndex&)> riscado) { m_riscado = std::move(riscado); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Texto m_detalhe;
    Texto m_direita;
    std::function<bool(const QModelIndex&)> m_riscado;
};
