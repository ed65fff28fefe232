#pragma once

#include "IfObjectProxy.h"
#include "QIfPtr.h"
#include "QSchedulerCommand.h"
#include "SchedulerItemConfigInterface.h"

#include <QDialog>
#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QVariantHash>

class GlobalSettingsInterface;
class IconManagerInterface;
class KovInterface;
class LocalSettingsInterface;
class QBoxLayout;
class QDomDocument;
class QHBoxLayout;
class QSpinBox;
class QVBoxLayout;
class QXmlComboBox;

// The frame of every scheduler item's configuration dialog. The page sets
// the task, item and object ids, calls loadConfig and runs the dialog once.
// A concrete dialog loads with loadItem (the item's Get into its widgets)
// and saves from its Ok slot with saveItem (the Set from its widgets, then
// the dialog closes whatever the answer). After a failed load the widgets
// hold nothing of the item, so Ok stays disabled: it would overwrite the
// stored settings with empty values.
class QSchedulerItemConfigView : public QDialog, public SchedulerItemConfigInterface
{
    Q_OBJECT
    Q_INTERFACES(SchedulerItemConfigInterface)
    Q_DISABLE_COPY(QSchedulerItemConfigView)

public:
    // The arguments of every view; the settings objects handed in are
    // deleted at once (the dialogs keep no settings), the view name and the
    // context are not used.
    QSchedulerItemConfigView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                             GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent);
    ~QSchedulerItemConfigView() override;

    void loadConfig() override;
    void setTaskId(const QString& taskId) override;
    void setItemId(const QString& itemId) override;
    void setObjectId(const QString& objectId) override;

    QString taskId() const { return m_taskId; }
    QString itemId() const { return m_itemId; }
    QString objectId() const { return m_objectId; }

    // A list the scheduler sent (the XML text of one element "item"). One
    // that cannot be read gives an empty document and a line in the log
    // that names the list.
    static QDomDocument readList(KovInterface* kov, const QString& text, const QString& list);

protected:
    // Ok runs `save` and Cancel rejects, both as soon as the mouse button
    // goes down on them.
    template <class Receiver>
    void connectButtons(QAbstractButton* ok, QAbstractButton* cancel, void (Receiver::*save)());
    // The last row of most forms: an expanding spacer, then "Ok" and
    // "Cancel" (texts in the dialog's own translation context), connected
    // as connectButtons does.
    template <class Receiver>
    void addButtonRow(QBoxLayout* layout, void (Receiver::*save)());

    // The control's icon manager, for the choosers; null without a root.
    IconManagerInterface* chooserIcons() const;
    // A chooser named `name` that shows its root item and the control's icons.
    QXmlComboBox* makeChooser(const char* name);
    // Fills `chooser` from a choice list (the XML text of one element
    // "item"), its root shown, then selects `selected`. A list that cannot
    // be read leaves the chooser empty.
    void fillChooser(QXmlComboBox* chooser, const QString& choices, const QString& selected) const;
    // A row of a label named `labelName` and `widget`, which takes the
    // row's spare width.
    QHBoxLayout* makeRow(const char* label, const char* labelName, QWidget* widget);
    // A row of a label ("label") and a chooser ("comboBox").
    QHBoxLayout* makeChooserRow(const char* label, QXmlComboBox** chooser);
    // A row of a label ("label_3"), a spin box of whole seconds from 0 to
    // 9999 starting at 0 ("spinBox") and the unit "s" ("label_2").
    QHBoxLayout* makeSecondsRow(const char* label, QSpinBox** seconds);
    // A vertical layout over the whole dialog, spaced as the forms are.
    QVBoxLayout* makeFormLayout();
    // A text of this dialog, translated in the context of its class name.
    QString text(const char* source) const;

    // Load: finds the scheduler object, sends the Get made by `name` with the
    // request that `fill` writes and, on success, hands the response to
    // `use`. False, and Ok disabled, when it failed.
    template <class IfGet, class Fill, class Use>
    bool loadItem(const char* name, Fill fill, Use use);
    // Save: sends the Set made by `name` with the request that `fill` writes,
    // then accepts the dialog whatever the answer. Nothing is sent before a
    // load found the scheduler object.
    template <class IfSet, class Fill>
    void saveItem(const char* name, Fill fill);

    // Not owned.
    KovInterface* m_kov;
    QString m_taskId;
    QString m_itemId;
    QString m_objectId;

private:
    void addButtons(QBoxLayout* layout, QAbstractButton** ok, QAbstractButton** cancel);
    void findProxy();
    void loadFailed();

    QIfPtr<IfObjectProxy> m_proxy;
    QPointer<QAbstractButton> m_okButton;
};

template <class Receiver>
void QSchedulerItemConfigView::connectButtons(QAbstractButton* ok, QAbstractButton* cancel, void (Receiver::*save)())
{
    m_okButton = ok;
    connect(ok, &QAbstractButton::pressed, static_cast<Receiver*>(this), save);
    connect(cancel, &QAbstractButton::pressed, this, &QDialog::reject);
}

template <class Receiver>
void QSchedulerItemConfigView::addButtonRow(QBoxLayout* layout, void (Receiver::*save)())
{
    QAbstractButton* ok = nullptr;
    QAbstractButton* cancel = nullptr;
    addButtons(layout, &ok, &cancel);
    connectButtons(ok, cancel, save);
}

template <class IfGet, class Fill, class Use>
bool QSchedulerItemConfigView::loadItem(const char* name, Fill fill, Use use)
{
    findProxy();
    QSchedulerCommand<IfGet> command(m_kov, name);
    fill(command.request());
    if (!command.run(m_proxy.get(), this)) {
        loadFailed();
        return false;
    }
    use(command.response());
    return true;
}

template <class IfSet, class Fill>
void QSchedulerItemConfigView::saveItem(const char* name, Fill fill)
{
    QSchedulerCommand<IfSet> command(m_kov, name);
    fill(command.request());
    command.run(m_proxy.get(), this);
    accept();
}
