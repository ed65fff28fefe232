#pragma once

#include "GridLayoutSettingsInterfaceEx.h"
#include "PersistentObjectInterface.h"
#include "QGridData.h"

#include <QMutex>
#include <QObject>
#include <QVector>

#include <memory>

class KovInterface;
class QGridLayoutManager;

// Everything that belongs to one layout: its grid and, per cell, the view
// shown, the stream chosen, the digital zoom, the context and free values,
// plus free per-layout parameters. A layout "layout." + uuid takes its grid
// from a grid type and may be edited; a layout "video." + channel object
// name shows that channel in one fixed cell.
//
// Stored in the per-server group named after the id ("." made "_") as the
// observer of its own handle; the zoom is never stored. Every operation
// holds a recursive lock, so the display thread reads while the GUI thread
// edits; signals and calls to the manager come after the lock is released.
// Setters that store (all but setZoom) run in the GUI thread only, where the
// handle's save timer lives: elsewhere they are refused, except swap, which
// runs anywhere and is marked for saving in the GUI thread.
class QGridLayoutSettings : public QObject, public GridLayoutSettingsInterfaceEx, public PersistentObjectInterface
{
    Q_OBJECT
    Q_CLASSINFO("ClassID", "{23D1E8CD-21A0-4AE4-A4EF-2AB960877B4C}")
    Q_CLASSINFO("InterfaceID", "{8BE022DC-9669-4949-8608-A7D2F9017AC5}")
    Q_CLASSINFO("EventsID", "{A52A4B2C-E97C-4160-BFBD-F4CF428EAE1B}")
    Q_CLASSINFO("ToSuperClass", "QGridLayoutSettings")
    Q_INTERFACES(GridLayoutSettingsInterface GridLayoutSettingsInterfaceEx PersistentObjectInterface)
    Q_DISABLE_COPY(QGridLayoutSettings)

public:
    // A grid type id makes a new layout of that type, saved a little later;
    // an empty one takes what is stored under the id.
    QGridLayoutSettings(KovInterface* kov, const QString& id, const QString& gridType, QObject* parent);
    ~QGridLayoutSettings() override;

    // GridLayoutSettingsInterface
    Q_INVOKABLE bool enabled() override;
    Q_INVOKABLE QString id() override;
    Q_INVOKABLE int areaCount() override;
    Q_INVOKABLE void gridData(QSize& size, QList<QRect>& rects) override;
    Q_INVOKABLE void gridData(GridDataInterface* target) override;
    Q_INVOKABLE void setView(int area, const QString& view) override;
    Q_INVOKABLE QString view(int area) override;
    Q_INVOKABLE void setZoom(int area, const QRect& zoom) override;
    Q_INVOKABLE QRect zoom(int area) override;
    Q_INVOKABLE bool isZoom(int area) override;
    Q_INVOKABLE void setParam(const QString& name, const QVariant& value) override;
    Q_INVOKABLE QVariant param(const QString& name) override;
    Q_INVOKABLE void setValue(int area, const QString& name, const QVariant& value) override;
    Q_INVOKABLE QVariant value(int area, const QString& name) override;
    Q_INVOKABLE bool setStream(int area, int stream) override;
    Q_INVOKABLE int stream(int area) override;
    Q_INVOKABLE void setContext(int area, const QVariantHash& context) override;
    Q_INVOKABLE QVariantHash context(int area) override;
    Q_INVOKABLE bool isAreaEmpty(int area) override;
    Q_INVOKABLE bool swap(int first, int second) override;

    // GridLayoutSettingsInterfaceEx
    GlobalSettingsInterface* areaGlobalSettings(int area) override;
    LocalSettingsInterface* areaLocalSettings(int area) override;
    void removeAreaGlobalSettings(int area) override;
    void removeAreaLocalSettings(int area) override;
    Q_INVOKABLE bool setRect(int area, const QRect& rect) override;
    Q_INVOKABLE bool checkRect(int area, const QRect& rect) override;

    // PersistentObjectInterface: called back by the layout's own handle.
    bool save(GlobalSettingsInterface* settings) override;
    void load(GlobalSettingsInterface* settings) override;

    // False once the manager deleted the layout.
    void setEnabled(bool enabled);
    // The manager's save: writes a changed layout, or removes the stored
    // group of a deleted one.
    void storeOrRemove();
    // The name of the layout's settings groups: the id with "." made "_".
    const QString& settingsName() const { return m_settingsName; }
    static QString settingsNameOf(const QString& id);
    // The longest settings name a layout may have: its file is the name with
    // ".ini", and the names made beside it (a kept copy, ".<file>.refused-"
    // with 16 hex digits, Qt's lock and temporary files) must fit the 255
    // bytes of a file name too.
    static constexpr int MaxSettingsNameLength = 200;
    // The per-server handle (for the manager and tests).
    GlobalSettingsInterface* globalSettings() const { return m_global.get(); }

signals:
    void gridChanged();
    void paramChanged(const QString& paramName);
    void viewChanged(int area, const QString& newView);
    void contextChanged(int area);
    void streamChanged(int item, int stream);
    void zoomChanged(int item, const QRect& zoom);
    void valueChanged(int area, const QString& valueName, const QVariant& value);

private:
    struct Area
    {
        QString view;
        int stream = 0;
        QRect zoom;
        QVariantHash context;
        QVariantHash values;
    };

    bool inRange(int area) const { return area >= 0 && area < m_areas.size(); }
    // Whether a storing setter may run here; warns when not.
    bool isOwnThread(const char* operation) const;
    bool hasServer() const;
    // A stored stream number; 0, with the key added to refused, when the
    // stored value is no stream number.
    static int storedStream(GlobalSettingsInterface* settings, const QString& key, QStringList* refused);
    // One line naming the key and the file whose value was not taken.
    void logRefused(const QString& key) const;
    void modify();
    // The icon of the layout follows its grid.
    void gridIconChanged(const QIcon& icon);

    KovInterface* const m_kov;
    mutable QRecursiveMutex m_mutex;
    const bool m_video;
    bool m_enabled = true;
    const QString m_id;
    QGridData m_grid;
    const QString m_settingsName;
    QGridLayoutManager* const m_manager;
    std::unique_ptr<LocalSettingsInterface> m_local;
    std::unique_ptr<GlobalSettingsInterface> m_global;
    QVector<Area> m_areas;
    QVariantHash m_params;
};
