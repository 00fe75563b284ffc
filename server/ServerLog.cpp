/*
 * Writes timestamped lines to standard error, filtered by one process-wide level. SetLevel changes
 * the level, Enabled compares against it from any thread, and Write builds a UTC line and sends it
 * out under a mutex so that concurrent lines never interleave.
 */
#include "server/ServerLog.h"

#include <QDateTime>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace ServerLog {

namespace {

// Atomic because worker threads read it through Enabled while SetLevel may write it; it starts at
// Info.
std::atomic<int> g_level{static_cast<int>(TLevel::Info)};

const char* Name(TLevel level) {
    switch (level) {
    case TLevel::Error:
        return "ERROR";
    case TLevel::Warning:
        return "WARN";
    case TLevel::Info:
        return "INFO";
    case TLevel::Debug:
        return "DEBUG";
    }
    return "";
}

}  // namespace

void SetLevel(const QString& level) {
    // Each name's index equals its TLevel value, so i is stored directly as the level: "debug"
    // gives 3.
    static const char* const names[] = {"error", "warning", "info", "debug"};
    for (int i = 0; i < 4; ++i)
        if (level == QLatin1String(names[i]))
            g_level = i;
}

bool Enabled(TLevel level) {
    // Lower values are more severe. At Info (2), Error, Warning and Info pass, while Debug (3) is
    // dropped.
    return static_cast<int>(level) <= g_level.load();
}

void Write(TLevel level, const QString& message) {
    if (!Enabled(level))
        return;
    static std::mutex mutex;
    // The line is built before the lock is taken, so the lock covers only the write and the flush.
    const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + ' ' + Name(level) +
                            ' ' + message.toUtf8() + '\n';
    const std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace ServerLog
