/*
 * Implements the helpers that the built-in scheduler items share: escaping and translating texts
 * for log lines, writing the scheduler log, building the XML lists of channels and devices that
 * configuration answers carry, and sending a preset recall to a video channel. Each helper that
 * takes the app also accepts a null one, and then does nothing or returns an empty item element.
 */
#include "QSchedulerItems.h"

#include "IfAppLog.h"
#include "IfDeviceManager.h"
#include "IfIoManager.h"
#include "IfOvraMessages.h"
#include "IfVideoChannel.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QTextStream>

namespace QSchedulerItems {

namespace {

const QString kSchedulerItemsLogId = QStringLiteral("Scheduler");

// Writes the node with indentation 0 into a string; the flush makes sure the buffered text has
// reached the string before it is returned.
QString written(const QDomNode& element)
{
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    element.save(stream, 0);
    stream.flush();
    return text;
}

} // namespace

qint64 secondsToMsecs(int seconds)
{
    // The product is formed in 64 bits, so large second counts cannot overflow int: -5 gives 0,
    // and 3 gives 3000.
    return qMax<qint64>(0, qint64(seconds) * 1000);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString quoted(const QString& text, int limit)
{
    // A negative limit means no cut. For example, abc"d with limit 3 is cut to abc and comes out
    // as "abc...", so the quote beyond the limit is never shown.
    const bool cut = limit >= 0 && text.size() > limit;
    QString out = QStringLiteral("\"");
    for (const QChar c : cut ? text.left(limit) : text) {
        // A quote or backslash gets a backslash in front of it, and a character below 0x20 or DEL
        // becomes \x with two hex digits: a newline becomes \x0a, so one entry never spans lines.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + (cut ? QStringLiteral("...\"") : QStringLiteral("\""));
}

void log(IfApp* app, const QString& text)
{
    // Without an app or a log the line is dropped silently.
    if (IfAppLog* appLog = app ? app->log() : nullptr)
        appLog->add(text, kSchedulerItemsLogId, QString());
}

QString channelList(IfApp* app, const QString& kind)
{
    QDomDocument document;
    QDomNode element = document.createElement(QStringLiteral("item"));
    // The element is filled only when a device manager exists; otherwise the result is an empty
    // item element.
    if (IfDeviceManager* devices = app ? app->deviceManager() : nullptr)
        devices->channelTree(QString(), kind, element, 3);
    return written(element);
}

QString deviceList(IfApp* app)
{
    QDomDocument document;
    QDomNode element = document.createElement(QStringLiteral("item"));
    if (IfDeviceManager* devices = app ? app->deviceManager() : nullptr)
        devices->deviceItems(QString(), element);
    return written(element);
}

void recallPreset(IfApp* app, IfVideoChannel* channel, int preset)
{
    IfIoManager* io = app ? app->ioManager() : nullptr;
    void* out = nullptr;
    // Nothing is sent without a channel, without an I/O manager, or when no message can be
    // allocated under that name.
    if (!channel || !io || !io->allocate("PtzPresetRecallMsg", &out))
        return;
    QIfPtr<IfMsgBase> message;
    // The allocated message is adopted by the pointer, so it is released on every return path
    // below, the early one included.
    message.adopt(static_cast<IfMsgBase*>(out));
    const QIfPtr<IfPtzPresetRecallMsg> recall = QIfPtr<IfPtzPresetRecallMsg>::queryFrom(message.get());
    if (!recall)
        return;
    msgBody(recall.get())->position = preset;
    channel->send(recall.get());
}

} // namespace QSchedulerItems
