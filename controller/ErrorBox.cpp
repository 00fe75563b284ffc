/*
 * Chooses where errors are shown: a scope puts a box into the thread's call context and restores
 * the previous one when it ends, and Current prefers that context box over the process-wide one,
 * which starts as a box that writes caption and text to the Qt warning log.
 */
#include "controller/ErrorBox.h"

#include <QDebug>

#include "controller/CallContext.h"

namespace {

class LoggingErrorBox final : public TErrorBox {
public:
    void ShowError(const QString& caption, const QString& text) override {
        qWarning().noquote() << caption << ":" << text;
    }
};

LoggingErrorBox g_loggingBox;
TErrorBox* g_box = &g_loggingBox;

}  // namespace

TErrorBoxScope::TErrorBoxScope(TErrorBox& pBox) : m_context(TCallContext::Current()) {
    if (m_context) {
        m_previous = m_context->Box;
        m_context->Box = &pBox;
    }
}

TErrorBoxScope::~TErrorBoxScope() {
    if (m_context)
        m_context->Box = m_previous;
}

namespace ErrorBox {

TErrorBox& Current() {
    if (const TCallContext* context = TCallContext::Current(); context && context->Box)
        return *context->Box;
    return *g_box;
}

void Install(TErrorBox* box) {
    g_box = box ? box : &g_loggingBox;
}

}  // namespace ErrorBox
