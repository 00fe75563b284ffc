#include <QApplication>
#include <gtest/gtest.h>

#include "app/Traducoes.h"
#include "controller/RegisterControllers.h"
#include "model/RegisterClasses.h"

// The widget tests need a QApplication, so they bring their own main; the
// shared test main (QCoreApplication) is then not linked in.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstalarTraducoesQt(app);
    RegisterClasses();
    RegisterControllers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
