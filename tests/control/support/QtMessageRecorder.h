#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Records every Qt debug and warning line while it lives (one at a time), so
// tests can check the exact texts a part writes.
class QtMessageRecorder
{
public:
    struct Line
    {
        QtMsgType type;
        QString text;
    };

    QtMessageRecorder();
    ~QtMessageRecorder();
    QtMessageRecorder(const QtMessageRecorder&) = delete;
    QtMessageRecorder& operator=(const QtMessageRecorder&) = delete;

    QList<Line> lines() const;
    // Lines of that type equal to the text.
    int count(QtMsgType type, const QString& text) const;
    int warnings(const QString& text) const { return count(QtWarningMsg, text); }
    int debugs(const QString& text) const { return count(QtDebugMsg, text); }
    void clear();

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler m_previous;
};
