/*
 * Implements the common dialog frame: builders for the label rows, the choosers and the Ok/Cancel
 * row, plus the helpers that the load and save templates call. findProxy resolves the scheduler
 * object from the object id through the root's application. loadFailed disables Ok through a
 * guarded pointer. Texts are translated in the context of the concrete class name. Lists from the
 * scheduler go through readList, which logs any list it cannot read.
 */
#include "QSchedulerItemConfigView.h"

#include "AppLogInterface.h"
#include "CoreObject.h"
#include "GlobalSettingsInterface.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"

#include "QXmlComboBox.h"
#include "QXmlDocumentReader.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

QSchedulerItemConfigView::QSchedulerItemConfigView(KovInterface* kov, const QString& viewName,
                                                   LocalSettingsInterface* local, GlobalSettingsInterface* global,
                                                   const QVariantHash& context, QWidget* parent)
    : QDialog(parent), m_kov(kov)
{
    Q_UNUSED(viewName);
    Q_UNUSED(context);
    // The settings objects are deleted here, so callers must not use them after constructing a
    // view.
    delete local;
    delete global;
}

QSchedulerItemConfigView::~QSchedulerItemConfigView() = default;

void QSchedulerItemConfigView::loadConfig()
{
}

void QSchedulerItemConfigView::setTaskId(const QString& taskId)
{
    m_taskId = taskId;
}

void QSchedulerItemConfigView::setItemId(const QString& itemId)
{
    m_itemId = itemId;
}

void QSchedulerItemConfigView::setObjectId(const QString& objectId)
{
    m_objectId = objectId;
}

void QSchedulerItemConfigView::findProxy()
{
    // The object is looked up by m_objectId, so setObjectId must come before loadConfig. saveItem
    // sends through whatever proxy this last found.
    m_proxy = queryCoreObject<IfObjectProxy>(m_kov ? m_kov->app() : nullptr, m_objectId);
}

void QSchedulerItemConfigView::loadFailed()
{
    // The QPointer check covers a dialog built without addButtonRow and a button already deleted.
    if (m_okButton)
        m_okButton->setEnabled(false);
}

IconManagerInterface* QSchedulerItemConfigView::chooserIcons() const
{
    return m_kov ? m_kov->iconManager() : nullptr;
}

QXmlComboBox* QSchedulerItemConfigView::makeChooser(const char* name)
{
    auto* chooser = new QXmlComboBox(this, chooserIcons());
    chooser->setObjectName(QLatin1String(name));
    return chooser;
}

void QSchedulerItemConfigView::fillChooser(QXmlComboBox* chooser, const QString& choices,
                                           const QString& selected) const
{
    // The label names the concrete class, for example "choices of QSchedulerInputEventConfigView",
    // so the log line tells which dialog got the bad list.
    const QDomDocument document =
        readList(m_kov, choices, QStringLiteral("choices of %1").arg(QLatin1String(metaObject()->className())));
    // An unreadable list gives a document without a root element; the chooser then keeps its
    // previous content and nothing is selected.
    if (document.documentElement().isNull())
        return;
    chooser->setContent(document.documentElement(), true);
    chooser->setSelectedObject(selected);
}

QDomDocument QSchedulerItemConfigView::readList(KovInterface* kov, const QString& text, const QString& list)
{
    QDomDocument document;
    QString error;
    int line = 0;
    // On failure the reader fills error and line for the log message.
    if (QXmlDocumentReader::read(text, &document, &error, &line))
        return document;
    if (AppLogInterface* log = kov ? kov->appLog() : nullptr) {
        log->write(QStringLiteral("The scheduler's list of %1 cannot be read (%2, line %3); it is shown empty.")
                       .arg(list, error.isEmpty() ? QStringLiteral("no element") : error)
                       .arg(line),
                   QStringLiteral("Scheduler"));
    }
    return document;
}

QString QSchedulerItemConfigView::text(const char* source) const
{
    // The context is the runtime class name, so each subclass's texts are looked up under its own
    // name, not under this base class.
    return QCoreApplication::translate(metaObject()->className(), source);
}

void QSchedulerItemConfigView::addButtons(QBoxLayout* layout, QAbstractButton** ok, QAbstractButton** cancel)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    // The expanding spacer pushes both buttons to the right edge.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* okButton = new QPushButton(text("Ok"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    auto* cancelButton = new QPushButton(text("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    // The buttons are only created and laid out here; connectButtons wires them up.
    layout->addLayout(row);
    *ok = okButton;
    *cancel = cancelButton;
}

QHBoxLayout* QSchedulerItemConfigView::makeRow(const char* label, const char* labelName, QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* title = new QLabel(text(label), this);
    title->setObjectName(QLatin1String(labelName));
    row->addWidget(title);
    // Stretch 1 gives the widget all the width the label does not need.
    row->addWidget(widget, 1);
    return row;
}

QHBoxLayout* QSchedulerItemConfigView::makeChooserRow(const char* label, QXmlComboBox** chooser)
{
    *chooser = makeChooser("comboBox");
    return makeRow(label, "label", *chooser);
}

QHBoxLayout* QSchedulerItemConfigView::makeSecondsRow(const char* label, QSpinBox** seconds)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* title = new QLabel(text(label), this);
    title->setObjectName(QStringLiteral("label_3"));
    auto* box = new QSpinBox(this);
    box->setObjectName(QStringLiteral("spinBox"));
    // The range bounds every seconds value a dialog can send.
    box->setRange(0, 9999);
    box->setSingleStep(1);
    box->setValue(0);
    auto* unit = new QLabel(text("s"), this);
    unit->setObjectName(QStringLiteral("label_2"));
    row->addWidget(title);
    row->addWidget(box);
    row->addWidget(unit);
    *seconds = box;
    return row;
}

QVBoxLayout* QSchedulerItemConfigView::makeFormLayout()
{
    // Built with the dialog as parent, this becomes the dialog's top-level layout.
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    return layout;
}
