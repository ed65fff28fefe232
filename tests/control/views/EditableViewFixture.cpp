/*
 * Implements the shared fixture of the editable view tests and the helpers they use. SetUp builds
 * a root whose settings manager is connected to server "c1" under a temporary directory, adds the
 * administrator manager, the action manager with four test actions and the view manager with the
 * registered views, and logs in; TearDown logs out. Settings are read back through validated
 * global handles, local handles, or the server's ini file read straight from disk. drag() replays
 * the enter, move and drop events of a drag, pickMenuEntry() answers a blocking pop-up menu from a
 * timer, and darkPixels() counts darker pixels in grabbed images.
 */
#include "EditableViewFixture.h"

#include "KovRegistrations.h"
#include "LocalSettingsFile.h"
#include "ViewFactoryInterface.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

// The e-map picture test looks for this colour at the centre of a placed widget action.
const QColor TestWidgetColour(20, 200, 60);
const QSize TestWidgetHint(80, 30);

namespace {

class HintedWidget : public QWidget
{
public:
    explicit HintedWidget(QWidget* parent) : QWidget(parent)
    {
        // Without auto fill the window colour would not be painted behind the widget.
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, TestWidgetColour);
        setPalette(colours);
    }
    QSize sizeHint() const override { return TestWidgetHint; }
};

class HintedWidgetAction : public QWidgetAction
{
public:
    explicit HintedWidgetAction(QObject* parent) : QWidgetAction(parent) {}

protected:
    // Every widget the action makes is a HintedWidget, so its size hint and colour are known.
    QWidget* createWidget(QWidget* parent) override { return new HintedWidget(parent); }
};

// A plain red icon; the e-map test looks for red at a button's centre.
QIcon redIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

void EditableViewTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    setLocalSettingsFile(m_dir.path());
    m_settings.setSettingsPath(m_dir.path());
    // Connected before any part reads settings; serverFileText() expects the files under the "c1"
    // folder.
    ASSERT_TRUE(m_settings.connectServer("c1"));
    m_kov.parts.settingsManager = &m_settings;
    m_kov.parts.settings = &m_settings;
    m_admin.init(&m_kov);
    m_kov.parts.adminManager = &m_admin;
    m_kov.parts.admin = &m_admin;
    m_actions.init();
    m_kov.parts.actionManager = &m_actions;
    m_kov.parts.actions = &m_actions;
    m_views.init();
    m_kov.parts.views = &m_views;
    registerViews(&m_kov);
    // A camera stands as a view type as well (the single channel view); the
    // e-map must not embed it.
    ASSERT_TRUE(m_views.isRegistered("video"));

    // "plain" is checkable and carries text and icon.
    ASSERT_TRUE(m_actions.registerAction("plain", "", "Plain", "", new TestActionFactory([](QObject* parent, const QString&) {
        auto* action = new QAction(redIcon(), "Plain", parent);
        action->setCheckable(true);
        return action;
    })));
    ASSERT_TRUE(m_actions.registerAction("widget", "", "Widget", "", new TestActionFactory([](QObject* parent, const QString&) {
        return new HintedWidgetAction(parent);
    })));
    ASSERT_TRUE(m_actions.registerAction("video", "", "Camera", "", new TestActionFactory([](QObject* parent, const QString& id) {
        // The button is named after the last two dot-separated parts of its id, so
        // "video.live.0.ovra.001.0" gives "001.0".
        return new QAction(redIcon(), id.section('.', -2), parent);
    })));
    // Registered, but its factory returns null, so creating it yields no action.
    ASSERT_TRUE(m_actions.registerAction("none", "", "None", "",
                                         new TestActionFactory([](QObject*, const QString&) { return nullptr; })));
    // Logged in from the start, as the views accept drops and edits only while unlocked.
    logIn(true);
}

void EditableViewTest::TearDown()
{
    logIn(false);
}

void EditableViewTest::logIn(bool in)
{
    // An ASSERT here ends only this helper; the calling test goes on.
    if (in)
        ASSERT_TRUE(m_admin.logIn(QString()));
    else
        m_admin.logOut();
}

void EditableViewTest::writeGlobal(const QString& group, const QVariantHash& values)
{
    auto handle = global(group);
    // Values are written only between lock() and unlock(); either one failing fails the test.
    ASSERT_TRUE(handle->lock());
    handle->setValues(values);
    ASSERT_TRUE(handle->unlock());
}

std::unique_ptr<GlobalSettingsInterface> EditableViewTest::global(const QString& group)
{
    std::unique_ptr<GlobalSettingsInterface> handle(m_settings.globalSettings(group));
    // Validated before it is handed out, so values can be read at once.
    handle->validate();
    return handle;
}

std::unique_ptr<LocalSettingsInterface> EditableViewTest::local(const QString& group)
{
    return std::unique_ptr<LocalSettingsInterface>(m_settings.localSettings(group));
}

QString EditableViewTest::serverFileText(const QString& group) const
{
    QFile file(m_dir.filePath("c1/" + group + ".ini"));
    // An empty string when the file cannot be opened, so a contains() check on it reads false.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

EditableViewTest::DragResult EditableViewTest::drag(QWidget* target, const QMimeData& data, const QPoint& at, bool drop)
{
    // Offers both copy and move, as a real drag source would.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    DragResult result;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.entered = enter.isAccepted();
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt presets a move's acceptance from the enter's answer; done by hand here since no real drag
    // runs.
    move.setAccepted(result.entered);
    QApplication::sendEvent(target, &move);
    result.moved = move.isAccepted();
    if (drop) {
        QDropEvent dropped(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        // After an accepted enter the drop goes through the application as usual; after a refusal
        // it goes straight to the widget, so the view's own checks at the drop are still
        // exercised.
        if (result.entered)
            QApplication::sendEvent(target, &dropped);
        else
            deliverDrop(target, dropped);
        result.dropAccepted = dropped.isAccepted();
        result.dropAction = dropped.dropAction();
    }
    return result;
}

void EditableViewTest::deliverDrop(QWidget* target, QDropEvent& drop)
{
    // Cast to QObject because QWidget::event() is protected while QObject::event() is public; the
    // call skips event filters and QApplication::notify().
    static_cast<QObject*>(target)->event(&drop);
}

void pickMenuEntry(const QString& entry, bool* picked, QStringList* entries)
{
    // The timer has no parent and deletes itself once a menu shows; until then it polls every 20
    // ms.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, entry, picked, entries] {
        // Only a pop-up that is a QMenu counts; anything else waits for the next tick.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        // Fills the texts first, "-" for a separator and "*" after a checked entry, so a test can
        // check the menu even when no entry matches.
        if (entries) {
            entries->clear();
            for (QAction* action : menu->actions())
                entries->append(action->isSeparator() ? QString("-")
                                                      : action->text() + (action->isChecked() ? "*" : ""));
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                menu->setActiveAction(action);
                // Return triggers the active action and closes the menu, which ends the blocking
                // exec.
                QTest::keyClick(menu, Qt::Key_Return);
                *picked = true;
                return;
            }
        }
        // With no matching entry the menu is closed and picked stays false.
        menu->close();
    });
    timer->start(20);
}

// Clamps the row range to the image and counts pixels whose lightness is more than 40 below the
// reference: with a reference of lightness 200, only pixels under 160 count.
int darkPixels(const QImage& image, int top, int bottom, const QColor& reference)
{
    int dark = 0;
    for (int y = qMax(0, top); y <= qMin(bottom, image.height() - 1); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < reference.lightness() - 40;
    }
    return dark;
}
