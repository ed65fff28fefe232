/*
 * Declares the process-wide entry object that the exported coreDll function returns; start builds
 * one QApp and runs its scheduler thread, and stop tears both down.
 */
#pragma once

#include "IfCoreDll.h"
#include "QCoreExport.h"

#include <QString>

class QApp;

// The one static entry object of core.
class QCoreDll final : public IfCoreDll
{
    Q_DISABLE_COPY(QCoreDll)

public:
    QCoreDll();
    ~QCoreDll();

    static QCoreDll* instance();

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool start(const QString& appDir, const QStringList& arguments, int flags) override;
    IfApp* app() override;
    void stop() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    // Null before start and after stop.
    QApp* m_app = nullptr;
    QString m_appDir;
};

extern "C" KOV_CORE_EXPORT IfCoreDll* coreDll();
