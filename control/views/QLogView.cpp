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
#include <QTextOption>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QtMath>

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
// What stands in front of a message on each line: the time stamp
// "hh:mm:ss dd.MM.yyyy ", then "| " and the source padded to 30, " | " and
// the category padded to 20, and " | ".
constexpr int LogViewLeadColumns = 20 + 2 + 30 + 3 + 20 + 3;
// The message's room beside them in a window opened for the first time.
constexpr int LogViewMessageColumns = 60;
constexpr int LogViewFirstHeight = 300;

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
    setWindowTitle(tr("Application logs"));

    setReadOnly(true);
    // The face is asked for by name; where it is missing, the hint gives the
    // system's fixed-pitch face.
    QFont face(QStringLiteral("Lucida Console"), 9);
    face.setStyleHint(QFont::TypeWriter);
    setFont(face);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A line reads from its time stamp on, left to right, whatever script a
    // name in it is written in: left to itself, the editor would lay out a
    // line whose first letter is Hebrew or Arabic from the right, the time
    // stamp last.
    QTextOption layout = document()->defaultTextOption();
    layout.setTextDirection(Qt::LeftToRight);
    document()->setDefaultTextOption(layout);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(0, 0, 0, 255));
    colours.setColor(QPalette::Text, QColor(255, 255, 255, 255));
    setPalette(colours);

    // The window's size follows the face, so it is placed after the face is
    // set.
    if (local) {
        m_localSettings = local;
        local->setParent(this);
        if (!restoreGeometry(local->value(LogViewGeometryKey).toByteArray()))
            placeFirstTime();
    }
    delete global;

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

void QLogView::placeFirstTime()
{
    // The columns in front of a message and a message beside them, in the
    // face as the style sheets leave it, with the frame, the margins and the
    // scroll bar around them; no wider or higher than the screen, in its
    // middle.
    ensurePolished();
    const QFontMetrics metrics(font());
    const int text = metrics.horizontalAdvance(QLatin1Char('0')) * (LogViewLeadColumns + LogViewMessageColumns);
    const int around = 2 * frameWidth() + 2 * qCeil(document()->documentMargin()) + cursorWidth()
        + verticalScrollBar()->sizeHint().width();
    QSize size(text + around, LogViewFirstHeight);
    const QScreen* shownOn = screen();
    if (!shownOn || !isWindow()) {
        resize(size);
        return;
    }
    const QRect area = shownOn->availableGeometry();
    size = size.boundedTo(area.size());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area));
}

void QLogView::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    // The editor measures its scroll range by lines while hidden and keeps
    // that range once shown, until its size changes: lines that came while
    // the window was closed would leave the bar's handle far from the end.
    // Laid out again for the size it shows at, the bar has its true range.
    QResizeEvent same(size(), size());
    QPlainTextEdit::resizeEvent(&same);
    // A window opens at its newest line each time, a view in a tab or panel
    // the first time it shows (later it is left where the operator read),
    // at the line's start, unless the operator holds a selection. While it
    // shows, the editor itself follows new lines as long as its last line
    // is in view.
    const bool first = !m_shown;
    m_shown = true;
    if (!first && !isWindow())
        return;
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || document()->isEmpty())
        return;
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock);
    setTextCursor(cursor);
    ensureCursorVisible();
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
