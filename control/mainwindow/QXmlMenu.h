#pragma once

#include <QDomElement>
#include <QMenu>

class KovInterface;

// A pop-up menu built from item XML: the root gives the title and icon, each
// child element without children an action (QXmlAction) and each child with
// children a sub-menu. Element names are not checked. It owns its actions and
// sub-menus; icons come from the root's icon manager. GUI thread only.
class QXmlMenu : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY(QXmlMenu)

public:
    QXmlMenu(KovInterface* kov, QWidget* parent);

    // Always true.
    bool setContent(QDomElement items);
    // `parentMenu` is not used: the element fills this menu.
    virtual void fillMenu(QDomElement element, QMenu* parentMenu);

private:
    QIcon icon(const QString& name) const;

    KovInterface* m_kov;
};
