/*
 * Starts the point-of-sale program. It refuses to start when there is no display and no Qt
 * platform is named, sets up the application and its translations, parses --config and --demo,
 * registers classes and controllers, and reads the settings. With --demo it hands the run to
 * Demonstracao and returns that code. Otherwise it installs the dialog error box, logs in, shows
 * the menu and runs the event loop, and removes the error box once the application object is
 * destroyed.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "app/Aplicacao.h"
#include "app/ConfiguracaoPDV.h"
#include "app/Demonstracao.h"
#include "app/Mensagens.h"
#include "app/Traducoes.h"
#include "app/UMenu.h"
#include "controller/RegisterControllers.h"
#include "model/RegisterClasses.h"
#include "util/QuorError.h"

namespace {

// Qt aborts when it finds no display; say instead how to run without one.
bool SemTela() {
    // Any platform named in QT_QPA_PLATFORM, offscreen included, skips the display check entirely.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    if (SemTela()) {
        std::fprintf(stderr,
                     "quor-pdv: there is no display (DISPLAY and WAYLAND_DISPLAY are empty).\n"
                     "  Run it under a virtual display:   xvfb-run -a %s\n"
                     "  or without any window at all:     QT_QPA_PLATFORM=offscreen %s --demo <folder>\n",
                     argv[0], argv[0]);
        // Exit code 2 is also what an unreadable settings file returns below.
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quor-pdv"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quor PDV"));
    InstalarTraducoesQt(app);

    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Quor PDV: NFC-e point of sale"));
    opcoes.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Settings file (default: QuorPDV.ini "
                                                   "beside the program)."),
                                    QStringLiteral("file"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run one demo sale through the screens, write a screenshot of each "
                                                 "screen into the folder and quit."),
                                  QStringLiteral("folder"));
    opcoes.addOption(config);
    opcoes.addOption(demo);
    // process() ends the program by itself for --help or an unknown option, so nothing after this
    // line runs in those cases.
    opcoes.process(app);

    RegisterClasses();
    RegisterControllers();

    // A relative --config path is made absolute against the current directory; without the option
    // the default file name is used.
    const QString arquivo =
        opcoes.isSet(config) ? QFileInfo(opcoes.value(config)).absoluteFilePath() : TConfiguracaoPDV::ArquivoPadrao();
    TConfiguracaoPDV configuracao;
    try {
        configuracao = TConfiguracaoPDV::Ler(arquivo);
    } catch (const EQuorError& erro) {
        std::fprintf(stderr, "quor-pdv: %s\n", qPrintable(erro.Message()));
        return 2;
    }

    // The demo returns before the dialog error box is installed, so it runs without one.
    if (opcoes.isSet(demo))
        return Demonstracao::Executar(configuracao, opcoes.value(demo));

    TErrorBoxDialogo caixaErro;
    ErrorBox::Install(&caixaErro);
    int resultado = 0;
    {
        TAplicacao aplicacao(configuracao);
        // When Login returns false the menu is never shown and the exit code stays 0.
        if (aplicacao.Login()) {
            FMenu->show();
            resultado = QApplication::exec();
        }
    }
    ErrorBox::Install(nullptr);
    return resultado;
}
