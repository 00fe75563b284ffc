/*
 * The operator's login dialog: user and password fields, a message line, and the Sair and Entrar
 * buttons. Entrar is the default button, so Enter submits. BotaoEntrarClick checks the login, asks
 * the user session to authenticate under the busy cursor, and accepts the dialog only on success;
 * Sair rejects it.
 */
#include "app/ULogin.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Mensagens.h"
#include "session/SessaoUsuario.h"

TFLogin::TFLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Entrar"));
    resize(320, 220);
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Operador do caixa"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(fonte.pointSize() + 3);
    titulo->setFont(fonte);
    raiz->addWidget(titulo);
    auto* campos = new QFormLayout();
    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("EditLogin"));
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("EditSenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    campos->addRow(QStringLiteral("Usuário"), m_login);
    campos->addRow(QStringLiteral("Senha"), m_senha);
    raiz->addLayout(campos);
    m_mensagem = new QLabel(this);
    m_mensagem->setObjectName(QStringLiteral("lblMensagem"));
    m_mensagem->setWordWrap(true);
    m_mensagem->setStyleSheet(QStringLiteral("color: #8a1c12;"));
    raiz->addWidget(m_mensagem);
    auto* botoes = new QHBoxLayout();
    auto* sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("BotaoSair"));
    // With auto-default off, focusing Sair does not make it the default, so Enter keeps going to
    // Entrar.
    sair->setAutoDefault(false);
    m_entrar = new QPushButton(QStringLiteral("Entrar"), this);
    m_entrar->setObjectName(QStringLiteral("BotaoEntrar"));
    m_entrar->setDefault(true);
    botoes->addStretch(1);
    botoes->addWidget(sair);
    botoes->addWidget(m_entrar);
    raiz->addLayout(botoes);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_entrar, &QPushButton::clicked, this, [this] { BotaoEntrarClick(); });
}

void TFLogin::BotaoEntrarClick() {
    // The login is trimmed, while the password goes on exactly as typed.
    const QString login = m_login->text().trimmed();
    // An empty login is caught here, before any call to the session.
    if (login.isEmpty()) {
        m_mensagem->setText(QStringLiteral("Informe o usuário."));
        m_login->setFocus();
        return;
    }
    bool autenticado = false;
    try {
        // The cursor lives inside the try, so the busy cursor is restored before the message or
        // the focus change, even when the call throws.
        TCursorOcupado cursor;
        // A thrown std::exception leaves autenticado false and falls through to the same path as a
        // rejected login.
        autenticado = TSessaoUsuario::Instance().AutenticaUsuario(login, m_senha->text());
    } catch (const std::exception&) {
        // The session has shown its "Erro de Login" box; the operator may try again.
    }
    // The password leaves the screen whatever the outcome.
    m_senha->clear();
    if (autenticado) {
        // Success clears any message left by an earlier failed attempt.
        m_mensagem->clear();
        accept();
        return;
    }
    // The same text covers a false result and an exception, and focus returns to the emptied
    // password field.
    m_mensagem->setText(QStringLiteral("Usuário ou senha não conferem. Tente de novo."));
    m_senha->setFocus();
}
