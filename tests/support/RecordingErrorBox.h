#pragma once

#include <QString>
#include <vector>

#include "controller/ErrorBox.h"

// Installs itself as the error box for its lifetime and records what would have been shown.
class RecordingErrorBox final : public TErrorBox {
public:
    struct Shown {
        QString caption;
        QString text;
    };

    RecordingErrorBox() { ErrorBox::Install(this); }
    ~RecordingErrorBox() override { ErrorBox::Install(nullptr); }

    void ShowError(const QString& caption, const QString& text) override { shown.push_back({caption, text}); }
    bool Empty() const { return shown.empty(); }
    void Clear() { shown.clear(); }

    std::vector<Shown> shown;
};
