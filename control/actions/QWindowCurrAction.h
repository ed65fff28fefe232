#pragma once

#include <QAction>
#include <QString>
#include <QVariantHash>

class KovInterface;

// Makes one window the current window. The id is "current." and the
// window's name; a name no window has gives a disabled action.
class QWindowCurrAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QWindowCurrAction)

public:
    QWindowCurrAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);

    QString windowName() const { return m_windowName; }

public slots:
    void setCurrent();

private:
    KovInterface* m_kov;
    QString m_iconName;
    QString m_title;
    QString m_windowName;
};
