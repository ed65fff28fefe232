#pragma once

#include "QToolAreaView.h"

#include <QList>
#include <QRect>
#include <QStringList>

class QResizeEvent;

// The floating "PTZ" window: a tool area that starts with the move, zoom and
// preset buttons of the current PTZ camera, keeps its own size on the
// server and its position on this machine, and can be resized only by an
// administrator. The root makes one per connection.
class QPtzControlView : public QToolAreaView
{
    Q_OBJECT
    Q_DISABLE_COPY(QPtzControlView)

public:
    QPtzControlView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                    GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    // Writes the position to this machine and the layout and size to the server.
    ~QPtzControlView() override;

    // The placed buttons, or the defaults when all three stored lists are
    // empty, then the stored size.
    void load(GlobalSettingsInterface* settings) override;
    // The placed buttons and the size, when the lock can be taken.
    bool save(GlobalSettingsInterface* settings) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    // True lifts the size limits; false fixes the window at its current size.
    void setResizable(bool enabled);

private:
    void placeDefaults();

    QStringList m_defaultIds;
    // In grid cells, index-aligned with the ids.
    QList<QRect> m_defaultCells;
};
