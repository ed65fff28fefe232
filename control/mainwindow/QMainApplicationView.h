#pragma once

#include "MainApplicationWindowInterface.h"
#include "QContextData.h"

#include <QFrame>
#include <QString>

class GlobalSettingsInterface;
class KovInterface;
class LocalSettingsInterface;
class QEvent;
class QMainViewWidget;
class QResizeEvent;
class RetiredViews;

// The top-level frame of the operator's interface inside the control. It
// hosts one view chosen by the connection state: the connection screens
// while connecting or disconnecting, the tabbed main view while connected,
// nothing while disconnected. Each new view is shown before the old one
// goes. The frame is registered with the window manager from construction
// to destruction and becomes the current window when it is activated.
class QMainApplicationView : public QFrame, public MainApplicationWindowInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{5612D7FC-6204-4505-B27F-740B17D8DB57}")
    Q_CLASSINFO("InterfaceID", "{18B18B37-90FA-4645-B5F3-9AB367FA203C}")
    Q_CLASSINFO("EventsID", "{99AA28FF-2F95-4AC2-B906-47DEDF7B4E06}")
    Q_CLASSINFO("ToSuperClass", "QMainApplicationView")
    Q_INTERFACES(MainApplicationWindowInterface)
    Q_PROPERTY(int currTab READ currTab WRITE setCurrTab DESIGNABLE true SCRIPTABLE true STORED true)
    Q_DISABLE_COPY(QMainApplicationView)

public:
    QMainApplicationView(QWidget* parent, KovInterface* kov, int windowNumber, const QString& name);
    ~QMainApplicationView() override;

    void setCurrTab(int tab) override;
    int currTab() override;
    void setAutoShowPanels(bool enable) override;

    QWidget* hostedView() const { return m_view; }
    QString settingsGroup() const { return m_settingsGroup; }

public slots:
    void activateCurrentWindow(const QString& windowName);

protected slots:
    void onConnectionStateChanged();

public:
    Q_INVOKABLE QStringList tabList() override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateView();
    QMainViewWidget* mainView() const;

    KovInterface* m_kov;
    QWidget* m_view = nullptr;
    QString m_name;
    QString m_settingsGroup;
    QContextData m_context;
    bool m_autoShowPanels = true;
    LocalSettingsInterface* m_localSettings = nullptr;
    GlobalSettingsInterface* m_globalSettings = nullptr;
    RetiredViews* m_retired;
};
