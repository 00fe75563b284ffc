// The entry point of the benchmarks that drive a real quor-server: the tills
// in the benchmark's process need the classes and the controllers registered.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "controller/RegisterControllers.h"
#include "model/RegisterClasses.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RegisterClasses();
    RegisterControllers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
