#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

// Finds texts that the operator cannot read whole: every visible label,
// button, group box title, closed drop-down's entry and horizontal header
// section under a widget whose room is narrower than its text (measured with
// its own font), and every word-wrapped label shorter than the height its
// text needs at its width.
// Each finding is one line naming the widget's class, object name, text and
// the two sizes.
class TextFitCheck
{
public:
    // Widgets that elide their text on purpose, by object name.
    void exempt(const QString& objectName) { m_exempt.insert(objectName); }

    QStringList clipped(const QWidget* root) const;

private:
    void checkWidget(const QWidget* widget, QStringList& findings) const;

    QSet<QString> m_exempt;
};
