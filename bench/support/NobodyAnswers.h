#pragma once

#include "kit/ui/Answerer.h"

#include <QDialog>
#include <QUrl>

namespace bench_support {

// A benchmark runs without a person: alerts get their last button (the address book stays closed),
// panels are cancelled, sheets end at once.
class NobodyAnswers : public kit::ui::Answerer {
public:
    int answerAlert(const kit::ui::Alert& alert, Presentation) override {
        return int(alert.buttons.size()) - 1;
    }
    QString answerSavePanel(const kit::ui::SavePanelOptions&, Presentation) override { return {}; }
    QStringList answerOpenPanel(const kit::ui::OpenPanelOptions&) override { return {}; }
    std::optional<int> answerSheet(QDialog*) override { return 0; }
    std::optional<QString> answerPrintDialog(const QString&) override { return std::nullopt; }
    void openedUrl(const QUrl&) override {}
};

} // namespace bench_support
