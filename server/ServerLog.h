#pragma once

#include <QString>

// The server's log on standard error: one line per event, the access log at
// "info". Callers never pass parameters, bodies or passwords to it.
namespace ServerLog {

enum class TLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

// "error", "warning", "info" or "debug"; anything else leaves the level as it is.
void SetLevel(const QString& level);
bool Enabled(TLevel level);
void Write(TLevel level, const QString& message);

inline void Error(const QString& message) {
    Write(TLevel::Error, message);
}
inline void Warning(const QString& message) {
    Write(TLevel::Warning, message);
}
inline void Info(const QString& message) {
    Write(TLevel::Info, message);
}

}  // namespace ServerLog
