#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder standing in for the user's own while it lives: the
// protected store keeps its key under its "config" (XDG_CONFIG_HOME) and the
// local settings file lies in it. The old XDG_CONFIG_HOME comes back after.
class TestUserFolder
{
public:
    TestUserFolder();
    ~TestUserFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldConfig;

    Q_DISABLE_COPY(TestUserFolder)
};
