#pragma once

#include "InputContext.h"

#include <QPointer>
#include <QWidget>

class ActionShortcutsInterface;
class KovInterface;
class QActionShortcutManager;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Every key bound in one chosen input context, with its action, sorted by
// key text; ids the registry no longer makes are shown in italics as
// "[inactive or removed]". A row is removed after a question (the delete
// button, or Delete without modifiers).
class QActionShortcutUsedView : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QActionShortcutUsedView)

public:
    explicit QActionShortcutUsedView(QWidget* parent = nullptr);
    ~QActionShortcutUsedView() override;

    void init(KovInterface* root);
    InputContext context() const { return m_context; }

signals:
    void deleteShortcutRequested(QTreeWidgetItem* item);

public slots:
    void refreshShortcutTree(int index);
    void refreshShortcutTree();
    void deleteShortcut(QTreeWidgetItem* item);
    void deleteShortcut();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ActionShortcutsInterface* shortcuts() const;
    void addRow(int key, ActionShortcutsInterface* set);

    QLabel* m_label;
    QComboBox* m_contexts;
    QTreeWidget* m_tree;
    QPushButton* m_delete;
    KovInterface* m_root = nullptr;
    InputContext m_context = InputContextDefault;
    QPointer<QActionShortcutManager> m_manager;
};
