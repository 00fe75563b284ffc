#include <QGuiApplication>
#include <gtest/gtest.h>

#include "model/RegisterClasses.h"

int main(int argc, char** argv) {
    // A GUI application on the offscreen platform: the DANFE measures and
    // paints text with the platform's fonts, as the server does.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Parameterised suites enumerate the registry while gtest initialises.
    RegisterClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
