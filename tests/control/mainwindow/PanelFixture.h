#pragma once

#include "QAdminManager.h"
#include "QIconManager.h"
#include "QSettingsManager.h"
#include "QViewManager.h"
#include "QViewWidget.h"
#include "PanelAnswers.h"
#include "TestKov.h"

#include <QTemporaryDir>
#include <QVariantHash>

#include <gtest/gtest.h>

class GlobalSettingsInterface;
class LocalSettingsInterface;
class QMainViewPanelItem;

// A view that shows what it was made with.
class PanelProbeView : public QViewWidget
{
    Q_OBJECT

public:
    PanelProbeView(KovInterface* kov, const QString& name, LocalSettingsInterface* local,
                   GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);

    // The name of its settings group below the item's (the view's own name
    // is its type).
    QString name() const;
    QVariantHash contextHash() const { return m_context.toHash(); }
};

// A root with the real view manager, administrator lock and settings manager
// (profile "c1" in a temporary folder), an administrator logged in, and the
// view types (category "Other") "Probe" (side panel), "WindowProbe" (bound to a window),
// "StreamProbe" (stream choice), "PlayerProbe" (archive player) and
// "Broken" (its factory makes nothing); the panel size icons are four
// plain colours.
class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new handle on a group of the profile.
    GlobalSettingsInterface* global(const QString& group);
    LocalSettingsInterface* local(const QString& group);
    // The values a fresh handle reads from the group (a dotted path of
    // children below the top group).
    QVariantHash stored(const QString& path);
    void store(const QString& path, const QVariantHash& values);
    // Writes everything and reads the profile again from its files.
    void reconnect();

    static QList<PanelProbeView*> probes(QMainViewPanelItem* item);
    static QStringList tabTexts(QMainViewPanelItem* item);

    QTemporaryDir m_dir;
    QSettingsManager m_settings;
    QViewManager m_views;
    QAdminManager m_admin;
    QIconManager m_icons;
    TestKov m_kov;
};
