#pragma once

#include <QAction>
#include <QVariantHash>

#include <memory>

class KovInterface;
class LocalSettingsInterface;

// Checkable: whether the side panels of every main application window show
// themselves when the pointer comes near. The choice is kept in this
// machine's settings and applied to every window whenever the window list
// changes.
class QAutoShowPanelsAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QAutoShowPanelsAction)

public:
    QAutoShowPanelsAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent);
    ~QAutoShowPanelsAction() override;

public slots:
    void setAutoShowPanels(bool enabled);
    void updateWindows();

private:
    KovInterface* m_kov;
    std::unique_ptr<LocalSettingsInterface> m_settings;
};
