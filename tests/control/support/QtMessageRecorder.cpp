/*
 * Collects Qt messages into one mutex-guarded list while a recorder's handler is installed. The
 * handler is static, so the list is shared across the file, and the previous handler is put back
 * on destruction.
 */
#include "QtMessageRecorder.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_mutex;
QList<QtMessageRecorder::Line> g_lines;

} // namespace

// The old handler is kept only to be restored; messages are not passed on to it while recording.
QtMessageRecorder::QtMessageRecorder()
    : m_previous(qInstallMessageHandler(&QtMessageRecorder::record))
{
    clear();
}

QtMessageRecorder::~QtMessageRecorder()
{
    qInstallMessageHandler(m_previous);
    // The list is cleared on exit too, so nothing remains for the next recorder.
    clear();
}

QList<QtMessageRecorder::Line> QtMessageRecorder::lines() const
{
    QMutexLocker lock(&g_mutex);
    // Returns a copy taken under the lock, so count works on a snapshot while other threads keep
    // logging.
    return g_lines;
}

int QtMessageRecorder::count(QtMsgType type, const QString& text) const
{
    int n = 0;
    for (const Line& line : lines())
        n += line.type == type && line.text == text ? 1 : 0;
    return n;
}

void QtMessageRecorder::clear()
{
    QMutexLocker lock(&g_mutex);
    g_lines.clear();
}

void QtMessageRecorder::record(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&g_mutex);
    g_lines.append({type, text});
}
