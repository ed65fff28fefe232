#pragma once

#include "LocalSettingsInterface.h"
#include "SettingsFixture.h"
#include "TestKov.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A root for the root's services: the real settings manager on a temporary
// settings path, a temporary application folder, the built-in resources, and
// the "icons" file search path the root registers.
class RootServiceTest : public SettingsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString appFolder() const { return m_app.path(); }
    // A file below the application folder, its folders made as needed.
    void writeFile(const QString& relative, const QByteArray& data);
    void writeImage(const QString& relative, const QImage& image);
    std::unique_ptr<LocalSettingsInterface> local(const QString& group);
    // Removes a group of the machine's settings with every key in it.
    static void removeLocal(const QString& group);

    QTemporaryDir m_app;
    TestKov m_kov;
};

// Runs a build tool of the test run (resource compiler, lrelease); false with
// its output as a test failure.
bool runTool(const QString& program, const QStringList& arguments);

// A class the container reaches by name: its own ClassID, InterfaceID and
// EventsID, and itself as the class it publishes down to.
void expectComIdentity(const QMetaObject* meta, const char* className);

// A picture of one colour.
QImage filledImage(int width, int height, QColor color);
