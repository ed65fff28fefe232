#pragma once

#include <QAction>
#include <QString>

// A menu entry of an item XML menu, keeping the object id it stands for so
// that the owner who ran the menu can read which object was chosen.
class QXmlAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QXmlAction)

public:
    QXmlAction(const QIcon& icon, const QString& object, const QString& text, QObject* parent);

    QString object() const { return m_object; }

private:
    QString m_object;
};
