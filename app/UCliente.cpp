/*
 * Builds the customer screen on the shared phone frame: a drawn placeholder picture and two
 * fixed-size captions centred in the body, above a stretch, and a right-hand "Voltar" bar button
 * that closes the dialog as rejected.
 */
#include "app/UCliente.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A plain customer silhouette, drawn so that the program carries no image file.
QPixmap Silhueta(QSize tamanho) {
    QPixmap imagem(tamanho);
    imagem.fill(QColor(0xe8, 0xee, 0xf3));
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(0x8f, 0xa9, 0xbf));
    // For the 281 × 257 picture: cx 140, radius 42, head centred at (140, 102), body rectangle at
    // (56, 154), 168 wide and 126 high.
    const int cx = tamanho.width() / 2;
    const int raio = tamanho.height() / 6;
    pintor.drawEllipse(QPoint(cx, tamanho.height() * 2 / 5), raio, raio);
    // Angles are in sixteenths of a degree, so 0 to 180 * 16 fills the upper half of the ellipse,
    // giving the shoulders.
    pintor.drawChord(QRect(cx - raio * 2, tamanho.height() * 3 / 5, raio * 4, raio * 3), 0, 180 * 16);
    return imagem;
}

QLabel* Legenda(const QString& texto, const QString& nome, QWidget* pai) {
    auto* label = new QLabel(texto, pai);
    label->setObjectName(nome);
    // 281 wide, the same as the picture, so the captions line up under it.
    label->setFixedSize(281, 25);
    QFont fonte = label->font();
    fonte.setPointSize(14);
    label->setFont(fonte);
    return label;
}

}  // namespace

TFCliente::TFCliente(QWidget* parent)
    : TTelaCelular(parent, QStringLiteral("FCliente"), QStringLiteral("Cliente"), QStringLiteral("Dados do Cliente")) {
    QPushButton* voltar = BotaoBarra(QStringLiteral("Voltar"), QStringLiteral("btnNext"), true);
    connect(voltar, &QPushButton::clicked, this, [this] { btnNextClick(); });
    m_imagem = new QLabel(this);
    m_imagem->setObjectName(QStringLiteral("ImageControl1"));
    m_imagem->setFixedSize(281, 257);
    // The pixmap is drawn at the label's size, so that size has to be fixed first.
    m_imagem->setPixmap(Silhueta(m_imagem->size()));
    m_label1 = Legenda(QStringLiteral("nome"), QStringLiteral("Label1"), this);
    m_label2 = Legenda(QStringLiteral("email"), QStringLiteral("Label2"), this);
    Corpo()->setContentsMargins(9, 9, 9, 9);
    Corpo()->setSpacing(6);
    Corpo()->addWidget(m_imagem, 0, Qt::AlignHCenter);
    Corpo()->addWidget(m_label1, 0, Qt::AlignHCenter);
    Corpo()->addWidget(m_label2, 0, Qt::AlignHCenter);
    Corpo()->addStretch(1);
}

void TFCliente::btnNextClick() {
    // Rejected, so whoever called exec() receives QDialog::Rejected.
    reject();
}
