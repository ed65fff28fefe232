/*
 * Makes browser widgets by resolving the kovCreateBrowserControl entry point of the kovbrowser
 * library in the application folder. Resolved entry points are cached per folder, so a later
 * control skips the lookup. The library gets a callback that forwards its log lines to
 * AppLogInterface.
 */
#include "QBrowserControlLibrary.h"

#include "AppLogInterface.h"
#include "ApplicationFolder.h"

#include <QHash>
#include <QLibrary>
#include <QString>
#include <QWidget>

namespace {

typedef void (*LogFunction)(void* context, const QString& line);
typedef QWidget* (*CreateFunction)(QWidget* parent, LogFunction log, void* logContext);

void writeLog(void* context, const QString& line)
{
    static_cast<AppLogInterface*>(context)->write(line);
}

// The entry point of the library in that folder; a library that loaded once
// stays loaded for the rest of the run.
CreateFunction entryPoint(const QString& folder, QString* error)
{
    static QHash<QString, CreateFunction> loaded;
    const auto known = loaded.constFind(folder);
    if (known != loaded.constEnd())
        return known.value();
    QLibrary library(folder + QStringLiteral("/kovbrowser"));
    auto create = reinterpret_cast<CreateFunction>(library.resolve("kovCreateBrowserControl"));
    if (!create) {
        *error = library.errorString();
        library.unload();
        return nullptr;
    }
    // Destroying the QLibrary object does not unload the library, so the cached pointer stays
    // callable.
    loaded.insert(folder, create);
    return create;
}

} // namespace

QWidget* QBrowserControlLibrary::createControl(QWidget* parent, AppLogInterface* log)
{
    QString error;
    CreateFunction create = entryPoint(applicationFolder(), &error);
    if (!create) {
        const QString line = QStringLiteral("Web browser not available: %1").arg(error);
        if (log)
            log->write(line);
        else
            qWarning("%s", qUtf8Printable(line));
        return nullptr;
    }
    // The log pointer doubles as the callback's context; without a log the library gets no
    // callback at all.
    return create(parent, log ? &writeLog : nullptr, log);
}
