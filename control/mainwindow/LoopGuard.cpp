#include "LoopGuard.h"

#include "RetiredViews.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QEventLoop>
#include <QList>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Set on a window whose loops were ended: whatever lies within it is going.
const char* const LoopGuardEndedProperty = "loopsEnded";
// More pop-ups than this never stand open on one another.
constexpr int LoopGuardMaxPopups = 32;

std::vector<LoopGuard*>& loopGuardHeld()
{
    static std::vector<LoopGuard*> held;
    return held;
}

LoopGuard::Log& loopGuardLog()
{
    static LoopGuard::Log log;
    return log;
}

LoopGuard::Check& loopGuardCheck()
{
    static LoopGuard::Check check;
    return check;
}

bool loopGuardWithin(QObject* object, const QList<QObject*>& roots)
{
    for (QObject* o = object; o; o = o->parent()) {
        if (roots.contains(o))
            return true;
    }
    return false;
}

bool loopGuardEndedAround(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent()) {
        if (o->property(LoopGuardEndedProperty).toBool())
            return true;
    }
    return false;
}

// Closes, rejects or cancels what runs a loop.
void loopGuardEndObject(QObject* loop)
{
    if (!loop)
        return;
    if (qobject_cast<QDrag*>(loop)) {
        QDrag::cancel();
    } else if (auto* dialog = qobject_cast<QDialog*>(loop)) {
        if (dialog->isVisible())
            dialog->reject();
    } else if (auto* widget = qobject_cast<QWidget*>(loop)) {
        if (widget->isVisible())
            widget->close();
    } else if (auto* eventLoop = qobject_cast<QEventLoop*>(loop)) {
        eventLoop->exit();
    }
}

// Pop-ups, dialogs and a drag open within the roots, whether a guard knows
// them or Qt's own code opened them there.
void loopGuardEndOpen(const QList<QObject*>& roots)
{
    for (int i = 0; i < LoopGuardMaxPopups; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !loopGuardWithin(popup, roots))
            break;
        popup->close();
    }
    bool drag = false;
    for (QObject* root : roots) {
        QList<QDialog*> dialogs = root->findChildren<QDialog*>();
        // The innermost first.
        std::reverse(dialogs.begin(), dialogs.end());
        for (QDialog* dialog : dialogs) {
            if (dialog->isVisible())
                dialog->reject();
        }
        drag = drag || root->findChild<QDrag*>() != nullptr;
    }
    if (drag)
        QDrag::cancel();
}

} // namespace

LoopGuard::LoopGuard(QObject* owner, QObject* loop)
    : m_owner(owner)
    , m_loop(loop)
    , m_hadOwner(owner != nullptr)
{
    loopGuardHeld().push_back(this);
    // A deferred delete that comes while the loop runs waits for it.
    RetiredViews::holdDeferredDeletes();
    if (owner) {
        m_ownerClass = QString::fromLatin1(owner->metaObject()->className());
        m_ownerGone = QObject::connect(owner, &QObject::destroyed, [this] { ownerDestroyed(); });
    }
}

LoopGuard::~LoopGuard()
{
    QObject::disconnect(m_ownerGone);
    std::vector<LoopGuard*>& held = loopGuardHeld();
    held.erase(std::remove(held.begin(), held.end(), this), held.end());
}

bool LoopGuard::ownerAlive() const
{
    if (m_ended)
        return false;
    // Without an owner nothing can go but the loop itself, by the control's end.
    if (!m_hadOwner)
        return true;
    return m_owner && !loopGuardEndedAround(m_owner);
}

void LoopGuard::end()
{
    m_ended = true;
    loopGuardEndObject(m_loop);
}

void LoopGuard::ownerDestroyed()
{
    // Ended first, the owner may go before its loop has unwound: the code
    // after the loop touches nothing of it then.
    if (m_ended)
        return;
    const QString line = QStringLiteral("A %1 was deleted while a loop it holds was still running: "
                                        "it did not go the retired way.")
                             .arg(m_ownerClass);
    if (const Log& log = loopGuardLog())
        log(line);
    else
        qWarning("%s", qPrintable(line));
    if (const Check& check = loopGuardCheck())
        check(m_ownerClass);
}

void LoopGuard::setLog(Log log)
{
    loopGuardLog() = std::move(log);
}

void LoopGuard::setCheck(Check check)
{
    loopGuardCheck() = std::move(check);
}

bool LoopGuard::ownedWithin(const QList<QObject*>& roots) const
{
    return m_owner && loopGuardWithin(m_owner, roots);
}

QList<QObject*> LoopGuard::roots(QObject* window)
{
    QList<QObject*> roots{window};
    for (bool grown = true; grown;) {
        grown = false;
        for (const LoopGuard* guard : loopGuardHeld()) {
            QObject* loop = guard->m_loop;
            if (loop && !roots.contains(loop) && guard->ownedWithin(roots)) {
                roots.append(loop);
                grown = true;
            }
        }
    }
    return roots;
}

bool LoopGuard::heldWithin(QObject* window)
{
    if (!window)
        return false;
    const QList<QObject*> within = roots(window);
    const std::vector<LoopGuard*>& held = loopGuardHeld();
    return std::any_of(held.begin(), held.end(), [&](const LoopGuard* guard) { return guard->ownedWithin(within); });
}

bool LoopGuard::anyHeld()
{
    return !loopGuardHeld().empty();
}

void LoopGuard::endWithin(QObject* window)
{
    if (!window)
        return;
    endRoots(roots(window), nullptr);
}

void LoopGuard::endHeldBy(QObject* owner)
{
    if (!owner)
        return;
    endRoots(roots(owner), owner);
}

void LoopGuard::endRoots(const QList<QObject*>& within, const QObject* staying)
{
    // A dialog without a parent that belongs to the window goes with it too:
    // what its code opens later counts as gone at once.
    for (QObject* root : within) {
        if (root != staying)
            root->setProperty(LoopGuardEndedProperty, true);
    }
    // Ending a loop may run code that takes or drops guards: a copy is walked.
    const std::vector<LoopGuard*> held = loopGuardHeld();
    for (LoopGuard* guard : held) {
        if (guard->ownedWithin(within))
            guard->end();
    }
    loopGuardEndOpen(within);
}

void LoopGuard::endAll()
{
    QList<QPointer<QObject>> owners;
    for (const LoopGuard* guard : loopGuardHeld()) {
        if (guard->m_owner && !owners.contains(guard->m_owner))
            owners.append(guard->m_owner);
    }
    for (const QPointer<QObject>& owner : owners)
        endWithin(owner);
    const std::vector<LoopGuard*> held = loopGuardHeld();
    for (LoopGuard* guard : held)
        guard->end();
}
