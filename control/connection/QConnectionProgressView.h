#pragma once

#include "QViewWidget.h"

class QGraphicsOpacityEffect;
class QLabel;
class QProgressBar;
class QPropertyAnimation;

// What the two connection screens share: the profile's description in large
// type, a progress bar and the connection manager's latest message, both
// texts fading in. Every message, progress or error alike, advances the bar
// by one step against the number of file operations the manager announced;
// until that number arrives the bar stays busy. No input is taken.
class QConnectionProgressView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionProgressView)

public:
    int stepCount() const { return m_stepCount; }

protected:
    // The form's object name (when the view has none), its first size, the
    // message shown until the first one arrives and the height of the
    // spacer below it.
    struct Form
    {
        const char* objectName;
        QSize size;
        QString message;
        int lastSpacerHeight;
    };

    QConnectionProgressView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                            GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent,
                            const Form& form);

    QProgressBar* progressBar() const { return m_progressBar; }

private slots:
    void onAction(QString message);

private:
    void buildForm(const Form& form);

    QGraphicsOpacityEffect* m_nameEffect;
    QGraphicsOpacityEffect* m_messageEffect;
    QPropertyAnimation* m_nameAnimation;
    QPropertyAnimation* m_messageAnimation;
    QLabel* m_connectionName = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_connectionMessage = nullptr;
    int m_stepCount = 0;
};
