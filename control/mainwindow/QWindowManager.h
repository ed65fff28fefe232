#pragma once

#include "QWindowSettingsList.h"
#include "QWindowState.h"
#include "WindowManagerInterface.h"

#include <QHash>
#include <QMap>
#include <QObject>

class KovInterface;

// The control's registry of top-level windows: the registered window objects
// (not owned) by name, the current window, one window state per name asked
// about (owned, kept for the manager's life) and the startup window list of
// the machine-local group "startupWindows". Reachable from the ActiveX
// container. GUI thread only.
class QWindowManager : public QObject, public WindowManagerInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{C672BD16-0DFB-49D1-9460-687A1C065497}")
    Q_CLASSINFO("InterfaceID", "{E782ED2C-A97A-47C5-8A66-DF4B5FE97D52}")
    Q_CLASSINFO("EventsID", "{B52774FD-0507-4A43-8B60-1220264878DD}")
    Q_CLASSINFO("ToSuperClass", "QWindowManager")
    Q_INTERFACES(WindowManagerInterface)
    Q_PROPERTY(QString current READ current WRITE setCurrent)
    Q_DISABLE_COPY(QWindowManager)

public:
    QWindowManager(KovInterface* kov, QObject* parent);
    // Deletes every window state.
    ~QWindowManager() override;

    // The second set-up step: loads the startup window list.
    bool init();

    void setCurrent(const QString& window) override;
    QString current() override;
    Q_INVOKABLE QStringList windows() override;
    void fillItems(QDomNode parent) override;
    QString icon(const QString& name) override;
    QString title(const QString& name) override;
    QObject* window(const QString& name) override;
    bool addWindow(const QString& name, const QVariantHash& context, QObject* window) override;
    bool removeWindow(const QString& name) override;
    WindowStateInterface* windowStateInterface(const QString& name) override;

    // The container's name for window().
    Q_INVOKABLE QObject* toObject(const QString& name);
    // The container sees the state as a plain object; C++ callers get the
    // state itself (the one function serves both, moc reads the former).
#ifdef Q_MOC_RUN
    Q_INVOKABLE QObject* windowState(const QString& window);
#else
    QWindowState* windowState(const QString& window) override;
#endif

    // Replaces the startup list and saves it.
    virtual bool setStartupWindows(const QWindowSettingsList& list);
    virtual QWindowSettingsList startupWindows();
    // The entries in use (enabled).
    virtual int startupWindowCount();

signals:
    void currentViewChanged(QString windowName, QString view);
    void currentWindowChanged(QString windowName);
    void windowListChanged();

protected slots:
    // On a disconnect every window's view is forgotten, without signals.
    void onConnectionStateChanged();

private:
    int connectionState() const;

    KovInterface* m_kov;
    QString m_current;
    QMap<QString, QObject*> m_windows;
    QHash<QString, QWindowState*> m_states;
    QWindowSettingsList m_startupWindows;
};
