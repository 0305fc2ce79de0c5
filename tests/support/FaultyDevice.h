#pragma once

#include <QIODevice>

namespace testing_support {

// A write-only device that accepts the first `capacity` bytes and then fails every write,
// as a full disk does.
class FaultyDevice : public QIODevice {
public:
    explicit FaultyDevice(qint64 capacity, QObject* parent = nullptr);

    QByteArray written() const { return data_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    qint64 capacity_;
    QByteArray data_;
};

} // namespace testing_support
