/*
 * Accepts writes up to a fixed capacity and then fails them, as a full disk does.
 */
#include "FaultyDevice.h"

namespace testing_support {

FaultyDevice::FaultyDevice(qint64 capacity, QObject* parent)
    : QIODevice(parent)
    , capacity_(capacity) {}

qint64 FaultyDevice::writeData(const char* data, qint64 length) {
    const qint64 room = capacity_ - data_.size();
    if (room <= 0) {
        setErrorString("No space left on device");
        return -1;
    }
    // With 10 bytes of room, a write of 25 takes 10 and the next one returns -1.
    const qint64 taken = qMin(room, length);
    data_.append(data, taken);
    return taken;
}

} // namespace testing_support
