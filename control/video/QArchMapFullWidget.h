#pragma once

#include <QScrollArea>
#include <QWidget>

class ArchiveInterface;
class IfDeviceManager;
class IfObjectManager;
class KovInterface;
class QArchMapBarWidget;
class QArchMapScaleWidget;

// The archive timeline of the player view: the map bar in a scroll area and
// the time scale along the bottom 35 px.
class QArchMapFullWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QArchMapFullWidget)

public:
    static constexpr int kScaleHeight = 35;

    explicit QArchMapFullWidget(QWidget* parent = nullptr);

    // Once, after construction.
    void init(KovInterface* kov, IfDeviceManager* deviceManager, IfObjectManager* objectManager,
              ArchiveInterface* archive, int playerNumber);
    void setOrientation(int orientation);

    QArchMapBarWidget* bar() const { return m_bar; }
    QArchMapScaleWidget* scale() const { return m_scale; }
    QScrollArea* area() { return &m_area; }

signals:
    void showMessage(const QString& message);

protected slots:
    void onShowMessage(const QString& message);
    void onEnsureVisibleSelectedBarAt(const QPoint& pos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    KovInterface* m_kov = nullptr;
    QScrollArea m_area;
    QArchMapBarWidget* m_bar = nullptr;
    QArchMapScaleWidget* m_scale = nullptr;
};
