#pragma once

#include "support/NobodyAnswers.h"

#include "shell/KRMDelegado.h"

#include "kit/ui/Application.h"

#include <QString>

namespace bench_support {

// Points HOME, the XDG folders and TMPDIR into `home` (made if missing) and runs offscreen, so that a
// benchmark never reads or writes a real user's files. Call before the application object exists.
void useHome(const QString& home);

// The program, named as main() names it, after its first run answered "artist", with nobody
// answering its panels. Make it after the application object.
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
