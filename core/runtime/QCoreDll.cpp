#include "QCoreDll.h"

#include "IfApp.h"
#include "PixkernLibrary.h"
#include "QApp.h"
#include "QueryAnswer.h"

#include <QThread>

QCoreDll::QCoreDll() = default;

QCoreDll::~QCoreDll()
{
    // The library is going away: never leave the threads running behind it.
    stop();
}

QCoreDll* QCoreDll::instance()
{
    static QCoreDll s_instance;
    return &s_instance;
}

bool QCoreDll::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfCoreDll::IID)
        return QueryAnswer::give<IfCoreDll>(out, this);
    return QueryAnswer::refuse(out);
}

bool QCoreDll::start(const QString& appDir, const QStringList& arguments, int flags)
{
    // One start per stop: a second application object would fight the first
    // over its files and threads.
    if (m_app)
        return false;
    m_appDir = appDir;
    m_app = new QApp(m_appDir, arguments, flags);
    m_app->taskSchedulerThread()->start(QThread::InheritPriority);
    return true;
}

IfApp* QCoreDll::app()
{
    return m_app;
}

void QCoreDll::stop()
{
    if (!m_app)
        return;
    m_app->stopTaskScheduler();
    exitPixkernLibrary();
    delete m_app;
    m_app = nullptr;
}

extern "C" IfCoreDll* coreDll()
{
    return QCoreDll::instance();
}
