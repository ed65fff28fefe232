#include "QActionShortcutDialog.h"

#include "KovInterface.h"
#include "QActionShortcutManager.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

QActionShortcutDialog::QActionShortcutDialog(KovInterface* root, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(nullptr, flags | Qt::Popup)
    , m_label(new QLabel(tr("Press the key you want to assign as a shortcut"), this))
    , m_root(root)
{
    Q_UNUSED(parent)
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
    resize(243, 32);
    enableShortcuts(false);
}

QActionShortcutDialog::~QActionShortcutDialog()
{
    enableShortcuts(true);
}

void QActionShortcutDialog::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // A modifier alone is not a shortcut yet: it waits for the key it modifies.
    if (key == 0 || (key >= Qt::Key_Shift && key <= Qt::Key_Alt))
        return;
    // Escape and Return are keys like any other here.
    m_key = int(event->modifiers()) | key;
    accept();
}

void QActionShortcutDialog::enableShortcuts(bool enabled)
{
    if (QActionShortcutManager* shortcuts = QActionShortcutManager::find(m_root))
        shortcuts->setEnabled(enabled);
}
