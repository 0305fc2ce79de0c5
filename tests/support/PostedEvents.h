#pragma once

namespace testing_support {

// Runs the event loop until a call queued now has run. Posted events are delivered in order, so
// every one posted before this call (a sheet's answer, a queued signal) has been delivered by then:
// a test that shows something did not happen waits on this, not on a fixed time. False when the
// loop never got there.
bool postedEventsDelivered();

} // namespace testing_support
