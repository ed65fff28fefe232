/*
 * Ties one camera action to its core video channel. Core notifications, queued to the GUI thread,
 * drive the icon state, the enabled flag and the text, and a timer blinks the icon for as long as
 * motion lasts. Each handler reads the state again from the channel.
 */
#include "QVideoAction.h"

#include "AppActionSupport.h"
#include "CoreObject.h"
#include "IfVideoChannel.h"
#include "KovCoreAccess.h"
#include "KovInterface.h"
#include "QCoreCallback.h"
#include "QIconManager.h"

namespace {

const int BlinkIntervalMs = 500;
// Icon state numbers, passed to the icon lookup together with the object name.
const int StateMotion = 1;
const int StatePicture = 2;
const int StateNoSignal = 3;

} // namespace

QVideoAction::QVideoAction(KovInterface* kov, const QString& id, const QVariantHash& params, QObject* parent)
    : QAction(parent)
    , m_kov(kov)
    , m_objectName(id)
    , m_context(params)
    , m_callbacks(std::make_unique<QCoreCallback>(guiTaskQueue(kov)))
{
    m_timer.setInterval(BlinkIntervalMs);
    m_windowName = m_context.window();
    m_channel = queryCoreObject<IfVideoChannel>(kov ? kov->app() : nullptr, m_objectName);
    if (m_channel) {
        // Core notifies from its own threads: only callbacks queued to the
        // GUI thread may touch the action.
        if (m_callbacks->queue()) {
            m_callbacks->connect(m_channel->motionNotify(), this, &QVideoAction::onStateChanged);
            m_callbacks->connect(m_channel->signalNotify(), this, &QVideoAction::onStateChanged);
            m_callbacks->connect(m_channel->stateNotify(), this, &QVideoAction::onConnectionChanged);
            // The server names its cameras after they were attached: an
            // action made in between takes the name when it comes.
            if (IfNotify* devices = deviceChangeNotify(kov))
                m_callbacks->connect(devices, this, &QVideoAction::onConfigChanged);
        }
        // Set once here, because notifications only report later changes; onConnectionChanged runs
        // last, so a detached channel ends up disabled with the no-signal icon.
        onStateChanged();
        setText(m_channel->name());
        onConnectionChanged();
        connect(this, &QAction::triggered, this, &QVideoAction::onTriggered);
    } else {
        setEnabled(false);
    }
    if (QIconManager* icons = kov ? kov->icons() : nullptr)
        connect(icons, &QIconManager::iconChanged, this, &QVideoAction::onIconChanged);
    connect(&m_timer, &QTimer::timeout, this, &QVideoAction::onTimer);
}

QVideoAction::~QVideoAction()
{
    // The callbacks are dropped first, so that no notification stays connected to this action once
    // the channel is released.
    m_callbacks->disconnectAll();
    m_channel.reset();
}

void QVideoAction::showState(int state)
{
    setIcon(appActionIcon(m_kov, m_objectName, state));
}

void QVideoAction::onStateChanged()
{
    if (!m_channel)
        return;
    if (m_channel->motion()) {
        showState(StateMotion);
        // Each motion report restarts the blink from phase 0, which is the motion icon.
        m_blinkPhase = 0;
        m_timer.start();
    } else if (m_channel->signal()) {
        showState(StatePicture);
    } else {
        showState(StateNoSignal);
    }
}

void QVideoAction::onTimer()
{
    // Stops at the first tick after motion ends without touching the icon, which onStateChanged
    // sets.
    if (!m_channel || !m_channel->motion()) {
        m_timer.stop();
        return;
    }
    // Flips between 0 and 1: phase 0 shows state 1 and phase 1 shows state 2, so at 500 ms per
    // tick each icon shows for half a second.
    m_blinkPhase = 1 - m_blinkPhase;
    showState(m_blinkPhase == 0 ? StateMotion : StatePicture);
}

void QVideoAction::onConfigChanged()
{
    if (m_channel)
        setText(m_channel->name());
}

void QVideoAction::onConnectionChanged()
{
    if (m_channel && m_channel->isAttached()) {
        setEnabled(true);
        onStateChanged();
    } else {
        setEnabled(false);
        showState(StateNoSignal);
    }
}

void QVideoAction::onTriggered()
{
    showViewInWindow(m_kov, m_windowName, m_objectName);
}

void QVideoAction::onIconChanged(const QString& object)
{
    // Only icon changes for this camera redraw it, in whatever state the channel now reports.
    if (object == m_objectName)
        onStateChanged();
}
