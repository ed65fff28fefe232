#pragma once

#include "QViewWidget.h"

#include <QString>
#include <QVariantHash>

#include <memory>

class IfUnknownObject;
class QCoreCallback;
class QTabWidgetEx;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QXmlComboBox;
class QXmlTreeWidget;

// The operator's palette: four icon-only pages on the left edge offer what
// is dragged elsewhere as a plain-text object id: the layout tree, the
// channels of a chosen recording server, the placeable views and the
// placeable actions. The devices page also adds and removes recording
// servers and changes channel icons. Without the administrator only the
// layout tree is reachable. Made without a parent it is a floating tool
// window that stays on top and keeps its geometry ("geometry", machine-local).
class QToolboxView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QToolboxView)

public:
    QToolboxView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                 GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    // Stores the floating window's geometry; no notice arrives afterwards.
    ~QToolboxView() override;

public slots:
    // Dragging from the devices, views and actions trees and the tab bar
    // together; back to the layouts page.
    void setDragEnabled(bool enable);

private slots:
    void setDeviceInfo(const QString& device);
    void initLayouts();
    void refreshViewList();
    void refreshActionList();
    void refreshDeviceList();
    void onDevicesChanged(IfUnknownObject* device, qint64 flags);
    void contextMenuForItem(const QString& object);
    void changeItemIcon(const QString& object);
    void onLoginChanged(bool enabled);
    void addServer();
    void delServer();

private:
    void buildWidgets();
    void restoreWindowGeometry();
    bool isFloating() const;
    // The core notice, in the GUI thread.
    void deviceNotice(IfUnknownObject* device, void* data, int value);

    QTabWidgetEx* m_tabWidget = nullptr;
    QVBoxLayout* m_layoutsLayout = nullptr;
    QXmlComboBox* m_devicesBox = nullptr;
    QXmlTreeWidget* m_devicesWidget = nullptr;
    QXmlTreeWidget* m_viewsWidget = nullptr;
    QXmlTreeWidget* m_actionsWidget = nullptr;
    QToolButton* m_addServer = nullptr;
    QToolButton* m_delServer = nullptr;
    std::unique_ptr<QCoreCallback> m_callbacks;
    // Core tells every server's change on its own: the list is rebuilt at
    // most once per interval, however many come.
    QTimer* m_deviceListRefresh = nullptr;
};
