/*
 * Shows the text as ShownText::cut returns it, and keeps the object id whole.
 */
#include "QXmlAction.h"

#include "ShownText.h"

QXmlAction::QXmlAction(const QIcon& icon, const QString& object, const QString& text, QObject* parent)
    : QAction(icon, ShownText::cut(text), parent)
    , m_object(object)
{
}
