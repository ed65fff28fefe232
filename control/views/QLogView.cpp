#include "QLogView.h"

#include "CmdLineInterface.h"
#include "GlobalSettingsInterface.h"
#include "IfApp.h"
#include "IfAppLog.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "LoopGuard.h"
#include "QCallback.h"
#include "ShownText.h"

#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QPalette>
#include <QStringList>

namespace {

const QString LogViewGeometryKey = QStringLiteral("geometry");
constexpr int DefaultMaxLines = 500;
// Notifications that may wait for the GUI thread at once.
constexpr int LogViewMaxQueuedNotifications = 1000;
// The line end of every core log line.
const QString LineEnd = QStringLiteral("\r\n");
// Core's log cuts long fields itself; a line is shown cut to this many
// characters all the same.
constexpr int LogViewLongestLine = 4096;

} // namespace

QLogView::QLogView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                   GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_kov(kov)
{
    Q_UNUSED(name)
    Q_UNUSED(context)
    setObjectName(QStringLiteral("LogView"));

    CmdLineInterface* cmdLine = kov ? kov->cmdLine() : nullptr;
    if (cmdLine) {
        // No number, or none above 0, would lift the editor's limit (0 means
        // no limit): such a value is taken as the default.
        bool ok = false;
        const int maxLines = cmdLine->value(QStringLiteral("logMaxLines"), DefaultMaxLines).toInt(&ok);
        m_maxLines = ok && maxLines > 0 ? maxLines : DefaultMaxLines;
    }
    setMaximumBlockCount(m_maxLines);

    if (local) {
        m_localSettings = local;
        local->setParent(this);
        if (!restoreGeometry(local->value(LogViewGeometryKey).toByteArray()))
            resize(680, 300);
    }
    delete global;

    setReadOnly(true);
    // The face is asked for by name; where it is missing, the hint gives the
    // system's fixed-pitch face.
    QFont face(QStringLiteral("Lucida Console"), 9);
    face.setStyleHint(QFont::TypeWriter);
    setFont(face);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0, 0, 0, 255));
    colours.setColor(QPalette::Text, QColor(255, 255, 255, 255));
    setPalette(colours);

    IfApp* app = kov ? kov->app() : nullptr;
    m_coreLog = app ? app->log() : nullptr;
    if (m_coreLog) {
        m_callback = new QCallback(this, "1onCallback()", m_coreLog->lineNotify(), kov->appLog(),
                                   LogViewMaxQueuedNotifications);
        onCallback();
    }
}

QLogView::~QLogView()
{
    if (m_localSettings)
        m_localSettings->setValue(LogViewGeometryKey, saveGeometry());
    // No notification may arrive while the editor goes.
    delete m_callback;
    m_callback = nullptr;
    m_coreLog = nullptr;
}

void QLogView::onCallback()
{
    if (!m_coreLog)
        return;
    QStringList lines;
    m_nextLine = m_coreLog->lines(&lines, m_nextLine);
    for (const QString& line : qAsConst(lines)) {
        if (!m_filter.isEmpty() && !line.contains(m_filter, Qt::CaseInsensitive))
            continue;
        appendPlainText(ShownText::cut(line.endsWith(LineEnd) ? line.left(line.size() - LineEnd.size()) : line,
                                       LogViewLongestLine));
    }
    // A cursor at the very end travels with every line appended and drags the
    // view sideways to the end of the newest line when it shows. Parked at the
    // start of the last line, it keeps the view at the lines' starts (the time
    // stamps); a cursor or selection the operator placed is left alone.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && cursor.atEnd() && !document()->isEmpty()) {
        cursor.movePosition(QTextCursor::StartOfBlock);
        setTextCursor(cursor);
    }
}

void QLogView::setFilter()
{
    bool ok = false;
    const LoopGuard loop(this);
    const QString text = QInputDialog::getText(this, tr("Filter with text"), tr("Filter:"), QLineEdit::Normal,
                                               m_filter, &ok);
    if (ok && loop.ownerAlive())
        m_filter = text;
}

void QLogView::refresh()
{
    m_nextLine = m_maxLines < m_nextLine ? m_nextLine - m_maxLines : 0;
    m_filter.clear();
    clear();
    onCallback();
}

void QLogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->setParent(nullptr, Qt::Popup);
    menu->addAction(tr("Filter text"), this, &QLogView::setFilter);
    menu->addAction(tr("Refresh log"), this, &QLogView::refresh);
    {
        const LoopGuard loop(this, menu);
        menu->exec(event->globalPos());
    }
    delete menu;
}
