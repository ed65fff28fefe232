#pragma once

#include "KovAxExport.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QAxFactory;

// One server library, loaded by its absolute path and never through the
// library search path, with the factory list its entry returns. The library
// stays loaded for the rest of the process: objects it created may outlive
// this holder.
class KOVAX_EXPORT QAxServerLibrary
{
public:
    explicit QAxServerLibrary(const QString& path);
    ~QAxServerLibrary();

    // Loads the library and creates its factory; false with errorString().
    bool load();
    // The factory once loaded, owned by this holder.
    QAxFactory* factory() const;
    // The library's canonical path (the given path while it does not exist).
    QString path() const;
    QString errorString() const;

private:
    Q_DISABLE_COPY(QAxServerLibrary)

    QString m_path;
    std::unique_ptr<QAxFactory> m_factory;
    QString m_error;
};
