/*
 * Starts a benchmark program as a child and waits without a time limit, counting a crash or a
 * nonzero exit code as failure.
 */
#include "support/OwnProcess.h"

#include <QProcess>
#include <QString>

#include <cstdio>

namespace bench_support {

bool runInOwnProcess(const char* program, const char* argument, const char* what) {
    // Buffered lines go out first, or the child's would overtake them.
    std::fflush(stdout);
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QString::fromLocal8Bit(program), {QString::fromLocal8Bit(argument)});
    if (run.waitForFinished(-1) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0)
        return true;
    std::fprintf(stderr, "%s could not be measured\n", what);
    return false;
}

} // namespace bench_support
