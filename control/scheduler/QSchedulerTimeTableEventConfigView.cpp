/*
 * Edits one time-table item, made of a title line and a 7 by 96 QTimeTableWidget grid, with OK and
 * Cancel. loadConfig sends GetTimeTable with the task and item ids and copies the reply's title
 * and week bits into the form. configureEvent, which connectButtons wires to the buttons, copies
 * the form back into a SetTimeTable request. The widget's bit array and the command's week array
 * are indexed with the same positions, so slot i of the reply always lands in cell i of the grid.
 */
#include "QSchedulerTimeTableEventConfigView.h"

#include "IfSchedulerItemCommands.h"
#include "QTimeTableWidget.h"

#include <QBitArray>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Both loops below run to QTimeTableWidget::Cells and index the command's week arrays with it, so
// the build stops if the grid's 7 × 96 = 672 cells and the command's slot count ever differ.
static_assert(QTimeTableWidget::Cells == kSchedulerWeekSlots, "one bit of the table per slot of the week");

QSchedulerTimeTableEventConfigView::QSchedulerTimeTableEventConfigView(KovInterface* kov, const QString& viewName,
                                                                       LocalSettingsInterface* local,
                                                                       GlobalSettingsInterface* global,
                                                                       const QVariantHash& context, QWidget* parent)
    : QSchedulerItemConfigView(kov, viewName, local, global, context, parent)
{
    // setupForm must come first, because connectButtons and setFocus dereference m_form's
    // pointers, which stay null until then.
    setupForm();
    connectButtons(m_form.okButton, m_form.cancelButton, &QSchedulerTimeTableEventConfigView::configureEvent);
    // Ctrl must reach the table before the first click on it.
    m_form.drawWidget->setFocus();
}

QSchedulerTimeTableEventConfigView::~QSchedulerTimeTableEventConfigView() = default;

void QSchedulerTimeTableEventConfigView::setupForm()
{
    setObjectName(QStringLiteral("QSchedulerTimeTableEventConfigView"));
    setWindowTitle(tr("Time table"));
    // Opening at the maximum size means the dialog can shrink but never grow past 618 by 397.
    resize(618, 397);
    setMaximumSize(618, 397);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* titleRow = new QHBoxLayout;
    titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    titleRow->setSpacing(6);
    auto* titleLabel = new QLabel(tr("Title"), this);
    titleLabel->setObjectName(QStringLiteral("label_2"));
    m_form.titleEdit = new QLineEdit(this);
    m_form.titleEdit->setObjectName(QStringLiteral("titleEdit"));
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(m_form.titleEdit);
    layout->addLayout(titleRow);

    m_form.drawWidget = new QTimeTableWidget(this);
    m_form.drawWidget->setObjectName(QStringLiteral("drawWidget"));
    // The grid draws 20 + 96 × 6 = 596 by 20 + 7 × 40 = 300 pixels inside this fixed 600 by 320
    // area.
    m_form.drawWidget->setFixedSize(600, 320);
    layout->addWidget(m_form.drawWidget);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setSpacing(6);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("label_3"));
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/info.png")));
    // Ctrl only works while the table has keyboard focus, which the constructor gives it.
    auto* hint = new QLabel(tr("Press Ctrl + left mouse button to deselect area"), this);
    hint->setObjectName(QStringLiteral("label"));
    m_form.okButton = new QPushButton(tr("Ok"), this);
    m_form.okButton->setObjectName(QStringLiteral("okButton"));
    m_form.cancelButton = new QPushButton(tr("Cancel"), this);
    m_form.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttonRow->addWidget(icon);
    buttonRow->addWidget(hint);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonRow->addWidget(m_form.okButton);
    buttonRow->addWidget(m_form.cancelButton);
    layout->addLayout(buttonRow);
}

void QSchedulerTimeTableEventConfigView::loadConfig()
{
    // The item is addressed by the task and item ids held by the base view, in both the read and
    // the write.
    loadItem<IfGetTimeTable>(
        "GetTimeTable",
        [this](QGetTimeTableReq& request) {
            request.taskId = m_taskId;
            request.eventId = m_itemId;
        },
        [this](const QGetTimeTableRes& response) {
            m_form.titleEdit->setText(response.title);
            // Exactly Cells bits are built here, and setWeek would ignore any beyond that and
            // clear any missing.
            QBitArray week(QTimeTableWidget::Cells);
            for (int i = 0; i < QTimeTableWidget::Cells; ++i)
                week.setBit(i, response.week[size_t(i)]);
            m_form.drawWidget->setWeek(week);
        });
}

void QSchedulerTimeTableEventConfigView::configureEvent()
{
    saveItem<IfSetTimeTable>("SetTimeTable", [this](QSetTimeTableReq& request) {
        request.taskId = m_taskId;
        request.eventId = m_itemId;
        request.title = m_form.titleEdit->text();
        // week() is always Cells bits long, so testBit never goes out of range here.
        const QBitArray& week = m_form.drawWidget->week();
        for (int i = 0; i < QTimeTableWidget::Cells; ++i)
            request.week[size_t(i)] = week.testBit(i);
    });
}
