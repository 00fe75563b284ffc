/*
 * Routes notices and yes/no questions either to a function installed with Instalar or to a Qt
 * message box, and formats money and quantities for display. Each Instalar replaces a process-wide
 * function kept in a function-local static, and installing an empty function brings the dialogs
 * back. Because override cursors stack, every box first pops them all, and TCursorOcupado pushes
 * one for its own lifetime.
 */
#include "app/Mensagens.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>

#include "fiscal/Money.h"
#include "util/Constantes.h"

namespace {

Aviso::Destino& DestinoAtual() {
    static Aviso::Destino destino;
    return destino;
}

Pergunta::Destino& PerguntaAtual() {
    static Pergunta::Destino destino;
    return destino;
}

const QLocale& LocaleBrasil() {
    // The Brazilian locale gives a comma as the decimal mark and a dot as the group separator, for
    // example "1.234,5".
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

}  // namespace

void Aviso::Mostrar(const QString& titulo, const QString& texto) {
    if (DestinoAtual()) {
        DestinoAtual()(titulo, texto);
        return;
    }
    // A message must never sit behind the busy cursor.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QMessageBox::information(QApplication::activeWindow(), titulo, texto);
}

void Aviso::Instalar(Destino destino) {
    DestinoAtual() = std::move(destino);
}

bool Pergunta::Fazer(const QString& titulo, const QString& texto) {
    if (PerguntaAtual())
        return PerguntaAtual()(titulo, texto);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Any answer other than Yes, closing the box included, gives false.
    return QMessageBox::question(QApplication::activeWindow(), titulo, texto, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void Pergunta::Instalar(Destino destino) {
    PerguntaAtual() = std::move(destino);
}

void TErrorBoxDialogo::ShowError(const QString& caption, const QString& text) {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QMessageBox::critical(QApplication::activeWindow(), caption, text);
}

TCursorOcupado::TCursorOcupado() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TCursorOcupado::~TCursorOcupado() {
    // A box shown during the call may already have taken the cursor down.
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QString FormataMoeda(long double valor) {
    return Money::FormatReais(valor);
}

QString FormataQuantidade(long double valor) {
    // Fixed decimals first, then trailing zeros are dropped: if CasasDecimaisQuantidade is 3, 1.5
    // gives "1,500" then "1,5", and 2 gives "2,000" then "2".
    QString texto = LocaleBrasil().toString(static_cast<double>(valor), 'f', CasasDecimaisQuantidade);
    // Only a text with a decimal comma is trimmed, so an integer such as "100" is never cut down
    // to "1".
    if (texto.contains(QLatin1Char(','))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char(',')))
            texto.chop(1);
    }
    return texto;
}
