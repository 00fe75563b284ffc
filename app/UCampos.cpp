/*
 * One modal dialog, built once, serves two kinds of question. Perguntar hides the password field
 * and asks for a single value, which it returns trimmed; PedirSupervisor shows the password field
 * and asks for a login and password. Each call resets the fields before exec(), so no earlier
 * answer carries over.
 */
#include "app/UCampos.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFCampos::TFCampos(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCampos"));
    setModal(true);
    auto* coluna = new QVBoxLayout(this);
    m_pergunta = new QLabel(this);
    m_pergunta->setObjectName(QStringLiteral("lblPergunta"));
    m_pergunta->setWordWrap(true);
    m_campo = new QLineEdit(this);
    m_campo->setObjectName(QStringLiteral("EditCampo"));
    m_campo->setMinimumHeight(36);
    m_senha = new QLineEdit(this);
    m_senha->setObjectName(QStringLiteral("EditSenha"));
    m_senha->setEchoMode(QLineEdit::Password);
    m_senha->setPlaceholderText(QStringLiteral("Senha"));
    m_senha->setMinimumHeight(36);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_confirmar = botoes->button(QDialogButtonBox::Ok);
    m_confirmar->setObjectName(QStringLiteral("BotaoConfirmar"));
    m_confirmar->setText(QStringLiteral("Confirmar"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Voltar"));
    coluna->addWidget(m_pergunta);
    coluna->addWidget(m_campo);
    coluna->addWidget(m_senha);
    coluna->addWidget(botoes);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // While the password field is shown, Enter in the first field moves on to it instead of
    // confirming with an empty password.
    connect(m_campo, &QLineEdit::returnPressed, this, [this] {
        if (m_senha->isVisible())
            m_senha->setFocus();
        else
            accept();
    });
    connect(m_senha, &QLineEdit::returnPressed, this, &QDialog::accept);
}

std::optional<QString> TFCampos::Perguntar(const QString& pTitulo, const QString& pPergunta, const QString& pExemplo) {
    setWindowTitle(pTitulo);
    m_pergunta->setText(pPergunta);
    m_campo->clear();
    m_campo->setPlaceholderText(pExemplo);
    // Perguntar always puts the first field back to normal echo.
    m_campo->setEchoMode(QLineEdit::Normal);
    // The password field is cleared as well as hidden, so no earlier password stays in the widget.
    m_senha->hide();
    m_senha->clear();
    m_campo->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // Trimmed, so " 2 " gives "2"; a field confirmed empty gives an empty string, not nullopt.
    return m_campo->text().trimmed();
}

std::optional<TFCampos::TCredenciais> TFCampos::PedirSupervisor(const QString& pMotivo) {
    setWindowTitle(QStringLiteral("Autorização do supervisor"));
    m_pergunta->setText(pMotivo);
    m_campo->clear();
    m_campo->setPlaceholderText(QStringLiteral("Login do supervisor"));
    m_senha->clear();
    m_senha->show();
    m_campo->setFocus();
    // The fields are read whether or not the dialog was confirmed, so the password is cleared on
    // both paths.
    const bool confirmado = exec() == QDialog::Accepted;
    // The password leaves the field as soon as it is read.
    TCredenciais credenciais{m_campo->text().trimmed(), m_senha->text()};
    m_senha->clear();
    if (!confirmado)
        return std::nullopt;
    return credenciais;
}
