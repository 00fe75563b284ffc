/*
 * Paints a list row as a bold title from the model's display text, an optional detail line under
 * it and an optional right-aligned figure, struck through and faded when the riscado predicate
 * says so. paint lets the style draw the background with the text removed and then lays out the
 * three texts itself, while sizeHint keeps every row at the same fixed height.
 */
#include "app/LinhaDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int kMargem = 8;
constexpr int kAltura = 48;
}  // namespace

TLinhaDelegate::TLinhaDelegate(Texto detalhe, Texto direita, QObject* parent)
    : QStyledItemDelegate(parent), m_detalhe(std::move(detalhe)), m_direita(std::move(direita)) {}

void TLinhaDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem fundo = option;
    initStyleOption(&fundo, index);
    // The text is cleared so the style paints only the selection and focus background, not the
    // title a second time.
    fundo.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &fundo, painter, fundo.widget);

    const bool selecionado = option.state & QStyle::State_Selected;
    const bool riscado = m_riscado && m_riscado(index);
    QColor corTexto = option.palette.color(selecionado ? QPalette::HighlightedText : QPalette::Text);
    // Only unselected rows are faded, so a struck row stays readable against the highlight.
    if (riscado && !selecionado)
        corTexto.setAlpha(130);
    const QRect area = option.rect.adjusted(kMargem, 2, -kMargem, -2);
    const QString direita = m_direita ? m_direita(index) : QString();
    const QString detalhe = m_detalhe ? m_detalhe(index) : QString();

    painter->save();
    QFont negrito = option.font;
    negrito.setBold(true);
    negrito.setStrikeOut(riscado);
    const QFontMetrics medidaDireita(negrito);
    // The figure's width plus a margin is taken off the title's area, so a long name is elided
    // before it reaches the figure: a figure 60 px wide narrows the title by 68 px.
    const int larguraDireita = direita.isEmpty() ? 0 : medidaDireita.horizontalAdvance(direita) + kMargem;
    const QRect areaTexto = area.adjusted(0, 0, -larguraDireita, 0);

    painter->setPen(corTexto);
    painter->setFont(negrito);
    const int meio = area.top() + area.height() / 2;
    // Without a detail the title gets the full height and is centred; with one it takes the upper
    // half and sits on its bottom edge.
    const QRect linha1(areaTexto.left(), area.top(), areaTexto.width(),
                       detalhe.isEmpty() ? area.height() : meio - area.top());
    painter->drawText(linha1, Qt::AlignLeft | (detalhe.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                      QFontMetrics(negrito).elidedText(index.data().toString(), Qt::ElideRight, linha1.width()));
    if (!direita.isEmpty())
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, direita);
    if (!detalhe.isEmpty()) {
        QFont normal = option.font;
        normal.setStrikeOut(riscado);
        painter->setFont(normal);
        QColor corDetalhe = corTexto;
        if (!selecionado)
            corDetalhe.setAlpha(170);
        painter->setPen(corDetalhe);
        const QRect linha2(areaTexto.left(), meio, areaTexto.width(), area.bottom() - meio);
        painter->drawText(linha2, Qt::AlignLeft | Qt::AlignTop,
                          QFontMetrics(option.font).elidedText(detalhe, Qt::ElideRight, linha2.width()));
    }
    painter->restore();
}

QSize TLinhaDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The width comes from the base class; the height is always kAltura, whatever the texts.
    return {QStyledItemDelegate::sizeHint(option, index).width(), kAltura};
}
