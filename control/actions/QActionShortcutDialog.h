#pragma once

#include <QDialog>

class KovInterface;
class QLabel;

// The pop-up that captures one key press for a shortcut. While it exists the
// keyboard shortcut manager is off, so the key it waits for runs nothing.
// A click outside closes it unaccepted.
class QActionShortcutDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QActionShortcutDialog)

public:
    // Made without a parent window: `parent` is not used.
    QActionShortcutDialog(KovInterface* root, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QActionShortcutDialog() override;

    // The key code (modifiers OR'ed with the key) once accepted.
    int capturedKey() const { return m_key; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enableShortcuts(bool enabled);

    QLabel* m_label;
    int m_key = 0;
    KovInterface* m_root;
};
