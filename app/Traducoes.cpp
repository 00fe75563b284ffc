#include "app/Traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// Loads Qt's qtbase catalogue for Brazilian Portuguese from Qt's translations folder and installs
// it.
bool InstalarTraducoesQt(QCoreApplication& pAplicacao) {
    auto* traducao = new QTranslator(&pAplicacao);
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load frees the translator rather than leaving an idle child.
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}
