#pragma once

#include <QString>

// The modal error box of the client. The core never shows widgets, so the
// application installs a QMessageBox-based box at start-up; tests install one
// that records what would have been shown. Without one, errors go to the log.
class TErrorBox {
public:
    virtual ~TErrorBox() = default;
    virtual void ShowError(const QString& caption, const QString& text) = 0;
};

struct TCallContext;

// Puts pBox in the calling thread's call context for the scope's life, so that the calls made in it show their
// errors there; nothing without a context.
class TErrorBoxScope {
public:
    explicit TErrorBoxScope(TErrorBox& pBox);
    ~TErrorBoxScope();
    TErrorBoxScope(const TErrorBoxScope&) = delete;
    TErrorBoxScope& operator=(const TErrorBoxScope&) = delete;

private:
    TCallContext* m_context;
    TErrorBox* m_previous = nullptr;
};

namespace ErrorBox {
// The box in force on the calling thread: its call context's own box when the
// context has one (a server worker's), otherwise the installed one; never null.
TErrorBox& Current();
// Installs the process's box, which must outlive its use (nullptr restores the logging box).
void Install(TErrorBox* box);
}  // namespace ErrorBox
