#include "app/Roteiro.h"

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
        if (!janela->isVisible())
            return;
        relogio->stop();
        relogio->deleteLater();
        acao();
    });
    relogio->start();
}
