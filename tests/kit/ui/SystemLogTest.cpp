/*
 * Checks that systemLog writes one warning under the "system" category, by swapping in a message
 * handler for the call.
 */
#include "kit/ui/SystemLog.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Qt takes a plain function as handler, which cannot capture, so the lines are collected here.
QStringList logged;

void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg) logged << QString::fromLatin1(context.category) + ": " + message;
}

TEST(SystemLog, WritesOneLineInTheSystemCategory) {
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keep);
    kit::ui::systemLog("KRMDelegado unable to commit editing before saving");
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, QStringList{"system: KRMDelegado unable to commit editing before saving"});
}

} // namespace
