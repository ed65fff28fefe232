#include "QXmlAction.h"

QXmlAction::QXmlAction(const QIcon& icon, const QString& object, const QString& text, QObject* parent)
    : QAction(icon, text, parent)
    , m_object(object)
{
}
