#pragma once

#include "shell/KRMDelegado.h"

#include "kit/ui/Application.h"

#include <memory>

namespace testing_support {

// The program as main() sets it up, in the test's temporary home: the application object, the
// delegate with its main objects and the store opened in the data folder. Nothing is shown until the
// test launches it.
class StudioApp {
public:
    StudioApp();
    ~StudioApp();

    KRMDelegado& delegado() { return *delegado_; }
    kit::data::Context& context() { return *delegado_->managedObjectContext(); }

    // What the event loop does once it runs: the delegate's launch.
    void launch();
    // The first run: launch, then answer the welcome window as the user would.
    void launchAndSeed(bool artista = true, bool galeria = false);
    // Ends the current event, as the event loop does before it waits: the undo group closes.
    void endEvent();

private:
    std::unique_ptr<kit::ui::Application> application_;
    std::unique_ptr<KRMDelegado> delegado_;
};

} // namespace testing_support
