#pragma once

#include "ActionFactoryInterface.h"
#include "GlobalSettingsInterface.h"
#include "LocalSettingsInterface.h"
#include "QActionManager.h"
#include "QAdminManager.h"
#include "QSettingsManager.h"
#include "QViewManager.h"
#include "TestKov.h"

#include <QColor>
#include <QImage>
#include <QMimeData>
#include <QPoint>
#include <QSize>
#include <QTemporaryDir>
#include <QWidget>

class QDropEvent;

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The colour and size hint of the widget that the test widget action makes.
extern const QColor TestWidgetColour;
extern const QSize TestWidgetHint;

// An action factory for tests: whatever the function makes (null for none).
class TestActionFactory : public ActionFactoryInterface
{
public:
    explicit TestActionFactory(std::function<QAction*(QObject*, const QString&)> make) : m_make(std::move(make)) {}
    bool hasFlags(int mask) override { return (mask & ~3) == 0; }
    QAction* createAction(QObject* parent, const QString& id, const QVariantHash&) override
    {
        return m_make(parent, id);
    }
    bool hasItems() override { return false; }
    void listItems(QDomNode&) override {}

private:
    std::function<QAction*(QObject*, const QString&)> m_make;
};

// A root for the editable views: the settings manager connected to the
// server "c1" on a temporary path (the local file lies there too), the
// administrator lock (logged in), the view manager with the control's
// views, and the action manager with the test actions: "plain" (checkable,
// text "Plain" and an icon), "widget" (a widget action whose widget wants
// TestWidgetHint), "video" (a camera's button, named after the id) and
// "none" (registered, makes nothing). "video" is a view type too (the
// control's single channel view).
class EditableViewTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void logIn(bool in);
    // A view of the type made through the view manager on the groups given
    // (none for an empty name); null when none results.
    template <class T>
    std::unique_ptr<T> makeView(const QString& type, const QString& localGroup, const QString& globalGroup)
    {
        QWidget* made = m_views.createView(nullptr, type, localGroup.isEmpty() ? nullptr : m_settings.localSettings(localGroup),
                                           globalGroup.isEmpty() ? nullptr : m_settings.globalSettings(globalGroup), {});
        auto* view = qobject_cast<T*>(made);
        EXPECT_NE(view, nullptr) << type.toStdString();
        if (!view)
            delete made;
        return std::unique_ptr<T>(view);
    }

    // Writes the values into the per-server group, taking and releasing its lock.
    void writeGlobal(const QString& group, const QVariantHash& values);
    // A validated handle on the group, for reading back.
    std::unique_ptr<GlobalSettingsInterface> global(const QString& group);
    std::unique_ptr<LocalSettingsInterface> local(const QString& group);
    QString serverFileText(const QString& group) const;

    // Sends drag-enter (and returns whether it was accepted), drag-move and,
    // when `drop`, the drop, as a source offering copy and move would. Qt
    // hands moves and the drop only to a widget that took the enter; after
    // a refused enter the drop is given to the view directly, so that its
    // own checks at the drop are tested as well.
    struct DragResult
    {
        bool entered = false;
        bool moved = false;
        Qt::DropAction dropAction = Qt::IgnoreAction;
        bool dropAccepted = false;
    };
    static DragResult drag(QWidget* target, const QMimeData& data, const QPoint& at, bool drop = true);
    // Gives the drop to the widget itself, past Qt's drag bookkeeping.
    static void deliverDrop(QWidget* target, QDropEvent& drop);
    static void textData(QMimeData& data, const QString& text) { data.setData("text/plain", text.toUtf8()); }

    QTemporaryDir m_dir;
    QSettingsManager m_settings;
    QAdminManager m_admin;
    QActionManager m_actions;
    QViewManager m_views;
    TestKov m_kov;
};

// How many pixels of the rows from `top` to `bottom` are clearly darker
// than the reference colour: text drawn there.
int darkPixels(const QImage& image, int top, int bottom, const QColor& reference);

// Picks the entry of the next pop-up menu that opens, from a timer, so that
// a test can open a menu whose exec blocks; `entries` gets the menu's texts
// ("-" for a separator, "*" after a checked entry).
void pickMenuEntry(const QString& entry, bool* picked, QStringList* entries = nullptr);
