#pragma once

#include "QContextData.h"

#include <QMenu>
#include <QVariantHash>

class KovInterface;
class QAction;
class QActionGroup;

// The "Advanced properties" menu of one item (a view, tab or grid cell): it
// sets the item's own window, stream choice and archive player, offering only
// what the item's view type supports. Empty when the type supports none of
// them or is unknown. The caller runs it and then reads contextValues().
class QItemContextMenu : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY(QItemContextMenu)

public:
    QItemContextMenu(const QVariantHash& values, KovInterface* kov, const QString& viewName, QWidget* parent);

    // The own values after the operator's choices.
    QVariantHash contextValues() const;

protected slots:
    void setWindow(QAction* action);
    void setArchiveMode(QAction* action);
    void setArchiveNumber(QAction* action);

private:
    void addWindowChoice(KovInterface* kov);
    void addStreamChoice();
    void addPlayerChoice(KovInterface* kov);
    // Makes the group's actions checkable and checks the one at `index`.
    static void checkAction(QActionGroup* group, int index);

    QContextData m_context;
    QActionGroup* m_windowGroup;
    QActionGroup* m_modeGroup;
    QActionGroup* m_numberGroup;
};
