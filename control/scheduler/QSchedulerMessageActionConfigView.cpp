/*
 * Dialog for the show-message scheduler action: a multi-line edit for the message text and a
 * chooser of registered actions. The constructor builds the form and fills the chooser from the
 * action manager once. loadConfig sends GetMessageAction for the item named by m_taskId and
 * m_itemId and puts the reply into both widgets. configureAction is wired to the button row and
 * sends SetMessageAction with the widgets' current values.
 */
#include "QSchedulerMessageActionConfigView.h"

#include "ActionManagerInterface.h"
#include "IfSchedulerGuiCommands.h"
#include "KovInterface.h"
#include "QXmlComboBox.h"

#include <QDomDocument>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QSchedulerMessageActionConfigView::QSchedulerMessageActionConfigView(KovInterface* kov, const QString& viewName,
                                                                     LocalSettingsInterface* local,
                                                                     GlobalSettingsInterface* global,
                                                                     const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerMessageActionConfigView"));
    setWindowTitle(text("Show message"));
    setFixedSize(276, 170);
    QVBoxLayout* layout = makeFormLayout();
    m_form.messageEdit = new QPlainTextEdit(this);
    m_form.messageEdit->setObjectName(QStringLiteral("messageEdit"));
    m_form.comboBox = makeChooser("comboBox");
    layout->addLayout(makeRow("Message:", "label_2", m_form.messageEdit));
    layout->addLayout(makeRow("Show action:", "label", m_form.comboBox));
    addButtonRow(layout, &QSchedulerMessageActionConfigView::configureAction);

    // Every registered action, by category.
    QDomDocument document;
    // The chooser's content is one "item" element that the action manager fills with entries. With
    // no kov or no manager it stays empty, and the chooser offers nothing to pick.
    QDomNode actions = document.createElement(QStringLiteral("item"));
    if (ActionManagerInterface* manager = m_kov ? m_kov->actionManager() : nullptr)
        manager->fillItems(actions, QString(), 0);
    m_form.comboBox->setContent(actions.toElement(), true);
}

QSchedulerMessageActionConfigView::~QSchedulerMessageActionConfigView() = default;

void QSchedulerMessageActionConfigView::loadConfig()
{
    loadItem<IfGetMessageAction>(
        "GetMessageAction",
        [this](QGetMessageActionReq& request) {
            request.taskId = m_taskId;
            request.actionId = m_itemId;
        },
        [this](const QGetMessageActionRes& response) {
            m_form.messageEdit->setPlainText(response.message);
            // setSelectedObject picks the stored action id among the entries that the constructor
            // loaded into the chooser.
            m_form.comboBox->setSelectedObject(response.action);
        });
}

void QSchedulerMessageActionConfigView::configureAction()
{
    saveItem<IfSetMessageAction>("SetMessageAction", [this](QSetMessageActionReq& request) {
        request.taskId = m_taskId;
        request.actionId = m_itemId;
        request.message = m_form.messageEdit->toPlainText();
        request.action = m_form.comboBox->currentObject();
    });
}
