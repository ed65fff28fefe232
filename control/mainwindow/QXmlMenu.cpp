/*
 * Builds a pop-up menu from an element tree. setContent fills this menu from the root element, and
 * fillMenu makes each child without child elements an action and each child with them a nested
 * QXmlMenu, which fills itself from that child by the same rule. The recursion goes one level per
 * element nesting. Icons come through the KovInterface's icon manager.
 */
#include "QXmlMenu.h"

#include "IconManagerInterface.h"
#include "KovInterface.h"
#include "QXmlAction.h"
#include "ShownText.h"

QXmlMenu::QXmlMenu(KovInterface* kov, QWidget* parent)
    : QMenu(parent)
    , m_kov(kov)
{
}

bool QXmlMenu::setContent(QDomElement items)
{
    fillMenu(items, this);
    return true;
}

void QXmlMenu::fillMenu(QDomElement element, QMenu* /*parentMenu*/)
{
    setTitle(ShownText::cut(element.attribute(QStringLiteral("text"))));
    setIcon(icon(element.attribute(QStringLiteral("icon"))));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        // A child with only text or attributes counts as a leaf, whatever its tag name.
        if (child.firstChildElement().isNull()) {
            addAction(new QXmlAction(icon(child.attribute(QStringLiteral("icon"))),
                                     child.attribute(QStringLiteral("object")), child.attribute(QStringLiteral("text")),
                                     this));
        } else {
            auto* menu = new QXmlMenu(m_kov, this);
            addMenu(menu);
            menu->fillMenu(child, this);
        }
    }
}

QIcon QXmlMenu::icon(const QString& name) const
{
    IconManagerInterface* icons = m_kov ? m_kov->iconManager() : nullptr;
    // Without a kov or an icon manager, every icon is a null QIcon.
    return icons ? icons->icon(name, 0) : QIcon();
}
