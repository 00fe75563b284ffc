/*
 * Builds the frame that the phone-sized dialogs share: a coloured bar 48 pixels high holding a
 * centred, stretching title, and an empty vertical body below it that subclasses fill through
 * Corpo(). BotaoBarra adds buttons to the same bar layout, so they sit beside the title, which
 * takes whatever width they leave.
 */
#include "app/TelaCelular.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TTelaCelular::TTelaCelular(QWidget* parent, const QString& nomeObjeto, const QString& legenda, const QString& titulo)
    : QDialog(parent) {
    setObjectName(nomeObjeto);
    setWindowTitle(legenda);
    setModal(true);
    resize(320, 480);
    // Zero margins and spacing let the bar and the body run from edge to edge.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("ToolBar1"));
    barra->setFixedHeight(48);
    // The rules are scoped by the object name ToolBar1 set above, so they reach only this bar and
    // its own labels and buttons; renaming the frame drops the styling.
    barra->setStyleSheet(QStringLiteral("#ToolBar1 { background: #1f5f8b; } #ToolBar1 QLabel { color: white; "
                                        "font-weight: bold; } #ToolBar1 QPushButton { color: white; background: "
                                        "transparent; border: none; font-weight: bold; }"));
    m_barra = new QHBoxLayout(barra);
    m_barra->setContentsMargins(0, 0, 5, 0);
    m_titulo = new QLabel(titulo, barra);
    m_titulo->setObjectName(QStringLiteral("lblTitle1"));
    m_titulo->setAlignment(Qt::AlignCenter);
    m_barra->addWidget(m_titulo, 1);
    raiz->addWidget(barra);
    m_corpo = new QVBoxLayout();
    m_corpo->setContentsMargins(0, 0, 0, 0);
    m_corpo->setSpacing(0);
    raiz->addLayout(m_corpo, 1);
}

QPushButton* TTelaCelular::BotaoBarra(const QString& texto, const QString& nomeObjeto, bool direita) {
    // The parent is the bar frame, reached through the title, because m_barra is a layout and not
    // a widget.
    auto* botao = new QPushButton(texto, m_titulo->parentWidget());
    botao->setObjectName(nomeObjeto);
    // 60 wide, or as wide as its caption needs.
    const int largura = botao->fontMetrics().horizontalAdvance(texto) + 16;
    botao->setFixedSize(std::max(60, largura), 48);
    // With auto-default off, Enter in the dialog does not press a bar button that happens to have
    // focus.
    botao->setAutoDefault(false);
    // Right-hand buttons are appended after the title; left-hand ones go in at index 0, so a
    // second left button lands before the first.
    if (direita)
        m_barra->addWidget(botao);
    else
        m_barra->insertWidget(0, botao);
    return botao;
}
