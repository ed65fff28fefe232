#pragma once

#include "QViewWidget.h"

class QActionShortcutConfigSubView;
class QActionShortcutUsedView;
class QTabWidget;

// The configuration page of the keyboard shortcuts: an editor for the
// global, view, PTZ and zoom contexts and the list of the keys used in any
// context. It keeps no settings of its own: the shortcut sets store every
// change.
class QActionShortcutConfigView : public QViewWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(QActionShortcutConfigView)

public:
    QActionShortcutConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                              GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QActionShortcutConfigView() override;

    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs;
    QActionShortcutConfigSubView* m_global;
    QActionShortcutConfigSubView* m_view;
    QActionShortcutConfigSubView* m_ptz;
    QActionShortcutConfigSubView* m_zoom;
    QActionShortcutUsedView* m_used;
};
