#pragma once

#include "QArchMapRange.h"
#include "QArchMapScale.h"

#include <QPointer>
#include <QWidget>

class ArchiveInterface;

// The time scale under the archive map bar: the ruler over the bound
// player's map range, sliding to a new range like the bar does.
class QArchMapScaleWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QArchMapScaleWidget)

public:
    explicit QArchMapScaleWidget(QWidget* parent = nullptr);

    void setArchive(ArchiveInterface* archive) { m_archive = archive; }
    // Binds player `number`; none when out of range.
    void setPlayer(int number);

    qint64 shownBegin() const { return m_range.begin(); }
    qint64 shownEnd() const { return m_range.end(); }
    const QArchMapScale& ruler() const { return m_ruler; }

protected slots:
    void onMapRangeChanged(qint64 newRange1, qint64 newRange2);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_playerNumber = -1;
    ArchiveInterface* m_archive = nullptr;
    QArchMapScale m_ruler;
    QPointer<QObject> m_player;
    QArchMapRange m_range{this};
};
