#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The operator's login, for deployments whose server asks for one. It stays
// open until a login succeeds or the operator leaves ("Sair", Esc).
class TFLogin : public QDialog {
    Q_OBJECT

public:
    explicit TFLogin(QWidget* parent = nullptr);

    void BotaoEntrarClick();

    QLineEdit* EditLogin() const { return m_login; }
    QLineEdit* EditSenha() const { return m_senha; }
    QPushButton* BotaoEntrar() const { return m_entrar; }
    QLabel* LblMensagem() const { return m_mensagem; }

private:
    QLineEdit* m_login = nullptr;
    QLineEdit* m_senha = nullptr;
    QPushButton* m_entrar = nullptr;
    QLabel* m_mensagem = nullptr;
};
