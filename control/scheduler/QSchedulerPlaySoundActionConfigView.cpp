/*
 * Dialog for the play-sound action: a line edit holding the sound file path, with an "open" tool
 * button beside it. The constructor connects the button's released signal to getFilePath, which
 * lets the user pick a file into the edit. loadConfig shows the stored mediaSource from
 * GetPlaySoundAction. configureAction sends the edit's text unchanged in SetPlaySoundAction.
 */
#include "QSchedulerPlaySoundActionConfigView.h"

#include "IfSchedulerGuiCommands.h"
#include "LoopGuard.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QSchedulerPlaySoundActionConfigView::QSchedulerPlaySoundActionConfigView(KovInterface* kov, const QString& viewName,
                                                                         LocalSettingsInterface* local,
                                                                         GlobalSettingsInterface* global,
                                                                         const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    setObjectName(QStringLiteral("QSchedulerPlaySoundActionConfigView"));
    setWindowTitle(text("Play sound"));
    setFixedSize(327, 102);
    QVBoxLayout* layout = makeFormLayout();
    m_form.mediaSourceEdit = new QLineEdit(this);
    m_form.mediaSourceEdit->setObjectName(QStringLiteral("mediaSourceEdit"));
    m_form.toolButton = new QToolButton(this);
    m_form.toolButton->setObjectName(QStringLiteral("toolButton"));
    m_form.toolButton->setText(text("open"));
    m_form.toolButton->setIcon(QIcon(QStringLiteral(":/icons/folder.png")));
    m_form.toolButton->setAutoRaise(true);
    QHBoxLayout* row = makeRow("Sound file path:", "label", m_form.mediaSourceEdit);
    // The button is appended after the label and edit that makeRow placed, so it sits at the right
    // end of the path row.
    row->addWidget(m_form.toolButton);
    layout->addLayout(row);
    addButtonRow(layout, &QSchedulerPlaySoundActionConfigView::configureAction);
    connect(m_form.toolButton, &QToolButton::released, this, &QSchedulerPlaySoundActionConfigView::getFilePath);
}

QSchedulerPlaySoundActionConfigView::~QSchedulerPlaySoundActionConfigView() = default;

void QSchedulerPlaySoundActionConfigView::loadConfig()
{
    loadItem<IfGetPlaySoundAction>(
        "GetPlaySoundAction",
        [this](QGetPlaySoundActionReq& request) {
            request.taskId = m_taskId;
            request.actionId = m_itemId;
        },
        [this](const QGetPlaySoundActionRes& response) {
            m_form.mediaSourceEdit->setText(response.mediaSource);
        });
}

void QSchedulerPlaySoundActionConfigView::configureAction()
{
    saveItem<IfSetPlaySoundAction>("SetPlaySoundAction", [this](QSetPlaySoundActionReq& request) {
        request.taskId = m_taskId;
        request.actionId = m_itemId;
        request.mediaSource = m_form.mediaSourceEdit->text();
    });
}

// A cancelled file dialog leaves the typed path as it is.
void QSchedulerPlaySoundActionConfigView::getFilePath()
{
    // The guard is constructed before the dialog opens, so that ownerAlive() can be asked once the
    // dialog's modal event loop returns. The edit is written only if that still holds.
    const LoopGuard loop(this);
    const QString path =
        QFileDialog::getOpenFileName(this, text("Play Sound"), QDir::homePath(), text("Sound files (*.wav)"));
    if (!path.isEmpty() && loop.ownerAlive())
        m_form.mediaSourceEdit->setText(path);
}
