#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The sale screen's small questions: one field (a quantity, a discount, a CPF)
// or two (a supervisor's login and password). Enter confirms and Esc leaves,
// so the cashier never needs the mouse. The window is made once and asked
// again each time; the widget tests answer it through its fields.
class TFCampos : public QDialog {
    Q_OBJECT

public:
    explicit TFCampos(QWidget* parent = nullptr);

    // One field: its text once confirmed, nothing when the cashier left.
    std::optional<QString> Perguntar(const QString& pTitulo, const QString& pPergunta, const QString& pExemplo);
    // A supervisor's login and password.
    struct TCredenciais {
        QString Login;
        QString Senha;
    };
    std::optional<TCredenciais> PedirSupervisor(const QString& pMotivo);

    QLabel* LblPergunta() const { return m_pergunta; }
    QLineEdit* EditCampo() const { return m_campo; }
    QLineEdit* EditSenha() const { return m_senha; }
    QPushButton* BotaoConfirmar() const { return m_confirmar; }

private:
    QLabel* m_pergunta = nullptr;
    QLineEdit* m_campo = nullptr;
    QLineEdit* m_senha = nullptr;
    QPushButton* m_confirmar = nullptr;
};
