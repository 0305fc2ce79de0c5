#pragma once

#include "support/NobodyAnswers.h"

#include "shell/KRMDelegado.h"

#include "kit/ui/Application.h"

#include <QString>

namespace bench_support {

// Points HOME, the XDG folders and TMPDIR into folders below `home`, made now, so that a benchmark
// never reads or writes a real user's files. Call it before the application object exists.
void useHome(const QString& home);

// The organisation and application names main() gives, so the settings are the program's own.
void nameApplication();

// The program set up as main() does and launched as on its first run, its welcome window closed,
// nobody answering its panels. Needs the application object.
class LaunchedStudio {
public:
    LaunchedStudio();
    ~LaunchedStudio();
    LaunchedStudio(const LaunchedStudio&) = delete;
    LaunchedStudio& operator=(const LaunchedStudio&) = delete;

    KRMDelegado& delegado() { return delegado_; }

private:
    NobodyAnswers nobody_;
    kit::ui::Application application_;
    KRMDelegado delegado_;
};

} // namespace bench_support
