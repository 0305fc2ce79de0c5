#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace testing_support {

namespace {

void setEnv(const char* name, const QString& value) {
    qputenv(name, QFile::encodeName(value));
}

QString made(const QString& path, QFile::Permissions permissions = {}) {
    QDir().mkpath(path);
    if (permissions) QFile::setPermissions(path, permissions);
    return path;
}

// The system's temporary folder as the process found it. Each home points TMPDIR into itself, so a
// later home made below it would vanish with the earlier one.
QString systemTemp() {
    static const QString path = QDir::cleanPath(QDir::tempPath());
    return path;
}

} // namespace

TempHome::TempHome()
    : dir_(systemTemp() + "/quirelo-test-XXXXXX") {
    const QString root = dir_.path();
    setEnv("HOME", made(root + "/home"));
    setEnv("XDG_DATA_HOME", made(dataHome()));
    setEnv("XDG_CONFIG_HOME", made(configHome()));
    setEnv("XDG_CACHE_HOME", made(root + "/cache"));
    setEnv("XDG_RUNTIME_DIR",
           made(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    setEnv("TMPDIR", made(tempFolder()));
    // QSettings computes its folders once per process; point it at this home explicitly.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configHome());
}

TempHome::~TempHome() = default;

QString TempHome::dataHome() const {
    return dir_.path() + "/home/.local/share";
}
QString TempHome::configHome() const {
    return dir_.path() + "/home/.config";
}
QString TempHome::tempFolder() const {
    return dir_.path() + "/tmp";
}
QString TempHome::dataFolder() const {
    return dataHome() + "/Quirelo";
}

} // namespace testing_support
