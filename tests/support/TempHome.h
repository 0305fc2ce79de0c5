#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A fresh home for one test: data folder, settings, caches, temporary folder and runtime folder all
// live below one temporary directory, so no test reads or writes a real user's files.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    QString dataHome() const;   // XDG_DATA_HOME
    QString configHome() const; // XDG_CONFIG_HOME
    QString tempFolder() const; // TMPDIR
    // The program's data folder inside this home (GenericDataLocation + "/Quirelo").
    QString dataFolder() const;

private:
    QTemporaryDir dir_;
};

// The home of the running test; set by the test main before each test.
TempHome& currentHome();

} // namespace testing_support
