#include "app/Roteiro.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void Roteiro::QuandoVisivel(QWidget* pJanela, std::function<void()> pAcao) {
    auto* relogio = new QTimer();
    relogio->setInterval(10);
    QPointer<QWidget> janela(pJanela);
    QObject::connect(relogio, &QTimer::timeout, relogio, [relogio, janela, acao = std::move(pAcao)] {
        if (!janela) {
            relogio->deleteLater();
            return;
        }
        // A screen that is still loading (busy cursor, a server call waiting in
        // its local event loop) is not ready for a tap yet.
        if (!janela->isVisible() || QApplication::overrideCursor())
            return;
        relogio->stop();
        relogio->deleteLater();
        acao();
    });
    relogio->start();
}
