#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "controller/RegisterControllers.h"
#include "model/RegisterClasses.h"
#include "model/VO.h"

// What every fuzz target shares. A target is one function,
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size),
// that libFuzzer drives in the fuzz build and the corpus replay test calls under
// another name (the test build renames the symbol per file).
namespace FuzzSupport {

// The registries, filled once: the JSON reader finds classes, the server its controllers there.
inline void Start() {
    static const bool started = [] {
        RegisterClasses();
        RegisterControllers();
        return true;
    }();
    (void)started;
}

// The registered VO classes, in the registry's fixed order (by name), so that a
// seed picks the same class in every run.
inline const std::vector<const TVOClass*>& Classes() {
    static const std::vector<const TVOClass*> classes = TClassRegistry::All();
    return classes;
}

inline std::string_view Text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A broken invariant: abort, which libFuzzer reports as a crash with the input
// and the replay test as a failed program.
[[noreturn]] inline void Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

inline void Check(bool condition, const char* what, const QString& detail = QString()) {
    if (!condition)
        Fail(what, detail);
}

}  // namespace FuzzSupport
