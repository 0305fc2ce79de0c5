#include "PostedEvents.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace testing_support {

bool postedEventsDelivered() {
    // Shared, since the call may still run after a wait that gave up.
    const auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&] { return *ran; }, 20000);
}

} // namespace testing_support
