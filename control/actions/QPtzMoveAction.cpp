/*
 * Looks the parameter up in a table of eight directions, each with a translated text and pan and
 * tilt factors, and keeps the factors for performAction. While held it sends speed times each
 * factor, and zero on release. Moves with only a pan go to movePan, moves with only a tilt go to
 * moveTilt, and diagonals go to move with both.
 */
#include "QPtzMoveAction.h"

#include "PTZManagerInterface.h"

namespace {

struct Direction
{
    const char* param;
    const char* text;
    double pan;
    double tilt;
};

// The texts are marked with QT_TRANSLATE_NOOP in the QPtzMoveAction context, so tr(d.text) in the
// constructor finds their translations.
const Direction kDirections[] = {
    {"left", QT_TRANSLATE_NOOP("QPtzMoveAction", "Left"), -1.0, 0},
    {"right", QT_TRANSLATE_NOOP("QPtzMoveAction", "Right"), 1.0, 0},
    {"up", QT_TRANSLATE_NOOP("QPtzMoveAction", "Up"), 0, 1.0},
    {"down", QT_TRANSLATE_NOOP("QPtzMoveAction", "Down"), 0, -1.0},
    {"up_left", QT_TRANSLATE_NOOP("QPtzMoveAction", "Up Left"), -0.707, 0.707},
    {"up_right", QT_TRANSLATE_NOOP("QPtzMoveAction", "Up Right"), 0.707, 0.707},
    {"down_left", QT_TRANSLATE_NOOP("QPtzMoveAction", "Down Left"), -0.707, -0.707},
    {"down_right", QT_TRANSLATE_NOOP("QPtzMoveAction", "Down Right"), 0.707, -0.707},
};

} // namespace

QPtzMoveAction::QPtzMoveAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent)
    : QPtzAction(kov, param, params, parent)
{
    for (const Direction& d : kDirections) {
        if (param == QLatin1String(d.param)) {
            setText(tr(d.text));
            m_panFactor = d.pan;
            m_tiltFactor = d.tilt;
            m_known = true;
            return;
        }
    }
    // With no match m_known stays false, so performAction sends nothing.
    markUnknown();
}

QPtzMoveAction::~QPtzMoveAction()
{
    stopIfHeld();
}

void QPtzMoveAction::performAction(bool ok)
{
    PTZManagerInterface* manager = ptz();
    if (!m_known || !manager)
        return;
    // Products are cut toward zero: the diagonals at 400 send 282.
    const int pan = ok ? static_cast<int>(m_speed * m_panFactor) : 0;
    const int tilt = ok ? static_cast<int>(m_speed * m_tiltFactor) : 0;
    // For example, "left" at speed 150 calls movePan(-150).
    if (m_panFactor != 0 && m_tiltFactor == 0)
        manager->movePan(pan);
    else if (m_panFactor == 0)
        manager->moveTilt(tilt);
    else
        manager->move(pan, tilt);
}
