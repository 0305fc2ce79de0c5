/*
 * Appends emitted keys in order, duplicates included, so a test can compare the whole sequence or
 * count one key.
 */
#pragma once

#include <QObject>
#include <QStringList>

// Records every valueChanged(key) a controller emits.
class KeyRecorder {
public:
    template <typename Source> explicit KeyRecorder(Source* source) {
        // Using the guard as context ends the connection when the recorder is destroyed, so the
        // lambda cannot run on a dead recorder.
        QObject::connect(source, &Source::valueChanged, &guard_,
                         [this](const QString& key) { keys.append(key); });
    }
    int count(const QString& key) const { return int(keys.count(key)); }
    void clear() { keys.clear(); }

    QStringList keys;

private:
    QObject guard_;
};
