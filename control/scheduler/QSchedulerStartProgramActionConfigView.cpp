/*
 * Dialog for the start-program action, with one line edit for the program and one for its
 * arguments. loadConfig sends GetStartProgram for m_taskId and m_itemId and shows the name, plus
 * the argument list joined by spaces. configureAction sits on the button row and sends
 * SetStartProgram with the name as typed. The arguments are split back into a list before sending.
 */
#include "QSchedulerStartProgramActionConfigView.h"

#include "IfSchedulerItemCommands.h"

#include <QLineEdit>
#include <QVBoxLayout>

QSchedulerStartProgramActionConfigView::QSchedulerStartProgramActionConfigView(KovInterface* kov,
                                                                               const QString& viewName,
                                                                               LocalSettingsInterface* local,
                                                                               GlobalSettingsInterface* global,
                                                                               const QVariantHash& context,
                                                                               QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerStartProgramActionConfigView"));
    setWindowTitle(text("Execute program"));
    setFixedSize(325, 112);
    QVBoxLayout* layout = makeFormLayout();
    m_form.programEdit = new QLineEdit(this);
    m_form.programEdit->setObjectName(QStringLiteral("programEdit"));
    m_form.argsEdit = new QLineEdit(this);
    m_form.argsEdit->setObjectName(QStringLiteral("argsEdit"));
    layout->addLayout(makeRow("Program:", "label", m_form.programEdit));
    layout->addLayout(makeRow("Arguments:", "label_2", m_form.argsEdit));
    addButtonRow(layout, &QSchedulerStartProgramActionConfigView::configureAction);
}

QSchedulerStartProgramActionConfigView::~QSchedulerStartProgramActionConfigView() = default;

void QSchedulerStartProgramActionConfigView::loadConfig()
{
    loadItem<IfGetStartProgram>(
        "GetStartProgram",
        [this](QGetStartProgramReq& request) {
            request.taskId = m_taskId;
            request.actionId = m_itemId;
        },
        [this](const QGetStartProgramRes& response) {
            m_form.programEdit->setText(response.programName);
            // The arguments are joined with single spaces, so ["-f", "x.cfg"] shows as "-f x.cfg".
            // After this, an argument that itself contains a space looks the same as two
            // arguments.
            m_form.argsEdit->setText(response.programArgs.join(QLatin1Char(' ')));
        });
}

void QSchedulerStartProgramActionConfigView::configureAction()
{
    saveItem<IfSetStartProgram>("SetStartProgram", [this](QSetStartProgramReq& request) {
        request.taskId = m_taskId;
        request.actionId = m_itemId;
        request.programName = m_form.programEdit->text();
        // The text is split on spaces with empty parts dropped, so "-f  x.cfg " gives ["-f",
        // "x.cfg"] and an empty edit gives an empty list. Quotes get no special treatment.
        request.programArgs = m_form.argsEdit->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    });
}
