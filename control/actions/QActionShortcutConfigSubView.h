#pragma once

#include "InputContext.h"

#include <QPointer>
#include <QWidget>

class ActionShortcutsInterface;
class KovInterface;
class QActionShortcutManager;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class QXmlComboBox;
class QXmlTreeWidget;

// The shortcut editor of one input context: a category of the action
// registry, the actions offered for keys in it with their keys, a double
// click in the key column to capture a new key, and removal of the chosen
// action's key (the delete button, or Delete without modifiers). Follows
// every change of every shortcut set.
class QActionShortcutConfigSubView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QActionShortcutConfigSubView)

public:
    explicit QActionShortcutConfigSubView(QWidget* parent = nullptr);
    ~QActionShortcutConfigSubView() override;

    void init(KovInterface* root);
    void setContext(InputContext context);
    InputContext context() const { return m_context; }

public slots:
    void refreshShortcutTree(const QString& object);
    void refreshShortcutTree();
    void deleteShortcut();
    void assignSequence(QTreeWidgetItem* item, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The set of this editor's context; null without a shortcut manager.
    ActionShortcutsInterface* shortcuts() const;

    QLabel* m_label;
    QXmlComboBox* m_categories;
    QXmlTreeWidget* m_tree;
    QLabel* m_info;
    QPushButton* m_delete;
    KovInterface* m_root = nullptr;
    InputContext m_context = InputContextDefault;
    QPointer<QActionShortcutManager> m_manager;
};
