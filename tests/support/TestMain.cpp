#include <QCoreApplication>
#include <gtest/gtest.h>

#include "model/RegisterClasses.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Parameterised suites enumerate the registry while gtest initialises.
    RegisterClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
