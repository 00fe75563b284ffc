#include "controller/ErrorBox.h"

#include <QDebug>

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

namespace ErrorBox {

TErrorBox& Current() {
    return *g_box;
}

void Install(TErrorBox* box) {
    g_box = box ? box : &g_loggingBox;
}

}  // namespace ErrorBox
