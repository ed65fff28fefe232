#pragma once

#include <QCompleter>

class KovInterface;
class QQuickAccessDialog;

// The quick access pop-up's completer: digits and the editing keys go to
// the number field and the list stays open; Up, Down and Enter work on the
// list as in any completer; any other key first applies the chosen row and
// then goes to the current window, so a shortcut typed during quick access
// still acts there.
class QQuickAccessCompleter : public QCompleter
{
    Q_OBJECT
    Q_DISABLE_COPY(QQuickAccessCompleter)

public:
    QQuickAccessCompleter(KovInterface* root, QObject* parent, QQuickAccessDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KovInterface* m_root;
    QQuickAccessDialog* m_dialog;
};
