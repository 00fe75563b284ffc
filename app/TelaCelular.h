#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame that the phone-sized dialogs share: a 48-high tool bar whose
// centred title fills it, and the body under it. Esc closes the dialog.
class TTelaCelular : public QDialog {
    Q_OBJECT

protected:
    TTelaCelular(QWidget* parent, const QString& nomeObjeto, const QString& legenda, const QString& titulo);

    QLabel* Titulo() const { return m_titulo; }
    QVBoxLayout* Corpo() const { return m_corpo; }
    // A 60 × 48 tool-bar button on the left or the right of the title.
    QPushButton* BotaoBarra(const QString& texto, const QString& nomeObjeto, bool direita);

private:
    QLabel* m_titulo = nullptr;
    QHBoxLayout* m_barra = nullptr;
    QVBoxLayout* m_corpo = nullptr;
};
