/*
 * Builds the profile dialog in code and moves one profile between its fields and m_address. The
 * helpers in the anonymous namespace make the named labels, line edits and tool buttons, and
 * buildForm lays them out and ties the remote checkbox to the server fields' enabling. The
 * constructor wires the three bottom buttons. setAddress fills the fields and shows or hides rows
 * by m_editMode, and updateAddress reads the fields back. Connect and Save call updateAddress only
 * in their own mode, and both then accept the dialog.
 */
#include "QConnectionEditWidget.h"

#include "LoopGuard.h"
#include "ShownText.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Labels are capped at 400 pixels wide, so a long caption wraps nothing and cannot widen the form
// past that.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMaximumWidth(400);
    return label;
}

QLineEdit* makeLineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// An empty icon path leaves the button with text only. Every button gets a 26 pixel icon size,
// text beside the icon and the flat auto-raise look.
QToolButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    if (!icon.isEmpty())
        button->setIcon(QIcon(icon));
    button->setIconSize(QSize(26, 26));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// buildForm must run first, because the connects below use the buttons it creates. The dialog then
// starts in connect mode.
QConnectionEditWidget::QConnectionEditWidget(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
{
    buildForm();
    connect(m_connectBackButton, &QToolButton::clicked, this, &QConnectionEditWidget::editCancelled);
    connect(m_connectConnectButton, &QToolButton::clicked, this, &QConnectionEditWidget::connectAddress);
    connect(m_connectSaveButton, &QToolButton::clicked, this, &QConnectionEditWidget::editComplete);
    connect(m_imagePathDialogButton, &QToolButton::clicked, this, &QConnectionEditWidget::chooseImagePath);
    setEditMode(false);
}

void QConnectionEditWidget::buildForm()
{
    setObjectName(QStringLiteral("QConnectionEditWidgetClass"));
    resize(399, 441);
    QFont font;
    font.setFamily(QStringLiteral("Segoe UI Light"));
    font.setPointSize(12);
    setFont(font);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(10);
    verticalLayout->setContentsMargins(1, 1, 1, 25);

    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* formLayout = new QFormLayout(widget);
    formLayout->setObjectName(QStringLiteral("formLayout"));
    formLayout->setContentsMargins(25, 25, 25, 25);
    formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    formLayout->setHorizontalSpacing(30);
    formLayout->setVerticalSpacing(6);

    m_descriptionLabel = makeLabel(widget, "descriptionLabel", tr("Description:"));
    m_descriptionLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_descriptionLineEdit = makeLineEdit(widget, "descriptionLineEdit");
    m_descriptionLineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    formLayout->addRow(m_descriptionLabel, m_descriptionLineEdit);

    m_imageLabel = makeLabel(widget, "imageLabel", tr("Image path:"));
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    m_imageLineEdit = makeLineEdit(widget, "imageLineEdit");
    m_imagePathDialogButton = new QToolButton(widget);
    m_imagePathDialogButton->setObjectName(QStringLiteral("imagePathDialogButton"));
    m_imagePathDialogButton->setIcon(QIcon(QStringLiteral(":/icons/folder.png")));
    horizontalLayout->addWidget(m_imageLineEdit);
    horizontalLayout->addWidget(m_imagePathDialogButton);
    formLayout->addRow(m_imageLabel, horizontalLayout);

    // The asterisk in the checkbox text refers to the footnote label added at the end of the form.
    m_isRemoteCheckBox = new QCheckBox(tr("Load KOV configuration from remote server *"), widget);
    m_isRemoteCheckBox->setObjectName(QStringLiteral("isRemoteCheckBox"));
    m_isRemoteCheckBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    formLayout->addRow(m_isRemoteCheckBox);

    auto* frame = new QFrame(widget);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumHeight(20);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Raised);
    formLayout->addRow(frame);

    m_addressLabel = makeLabel(widget, "addressLabel", tr("Address:"));
    m_addressLineEdit = makeLineEdit(widget, "addressLineEdit");
    formLayout->addRow(m_addressLabel, m_addressLineEdit);

    m_portLabel = makeLabel(widget, "portLabel", tr("Port:"));
    m_portSpinBox = new QSpinBox(widget);
    m_portSpinBox->setObjectName(QStringLiteral("portSpinBox"));
    // Port 0 is accepted. In connect mode setAddress treats 0 as a port the profile lacks and
    // shows the row.
    m_portSpinBox->setRange(0, 65535);
    m_portSpinBox->setMaximumWidth(100);
    formLayout->addRow(m_portLabel, m_portSpinBox);

    m_loginLabel = makeLabel(widget, "loginLabel", tr("Login:"));
    m_loginLineEdit = makeLineEdit(widget, "loginLineEdit");
    m_loginLineEdit->setMaximumWidth(300);
    formLayout->addRow(m_loginLabel, m_loginLineEdit);

    m_passwordLabel = makeLabel(widget, "passwordLabel", tr("Password:"));
    m_passwordLineEdit = makeLineEdit(widget, "passwordLineEdit");
    m_passwordLineEdit->setMaximumWidth(300);
    m_passwordLineEdit->setEchoMode(QLineEdit::Password);
    formLayout->addRow(m_passwordLabel, m_passwordLineEdit);

    auto* label2 = new QLabel(widget);
    label2->setObjectName(QStringLiteral("label_2"));
    // An empty label with no field, giving a blank row above the footnote.
    formLayout->addRow(label2, static_cast<QWidget*>(nullptr));

    m_isRemoteLabel = new QLabel(tr("* configuration will be shared between all users."), widget);
    m_isRemoteLabel->setObjectName(QStringLiteral("isRemoteLabel"));
    formLayout->addRow(m_isRemoteLabel);

    verticalLayout->addWidget(widget);
    // The expanding spacer takes any extra height, so the form stays at the top and the buttons at
    // the bottom.
    verticalLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->setSpacing(6);
    horizontalLayout2->setContentsMargins(25, 0, 25, 0);
    m_connectBackButton = makeButton(this, "connectBackButton", tr("Cancel"), QStringLiteral(":/icons/close.png"));
    m_connectSaveButton =
        makeButton(this, "connectSaveButton", tr("Save changes"), QStringLiteral(":/icons/apply.png"));
    // Connect has no icon, because the empty path makes makeButton skip setIcon.
    m_connectConnectButton = makeButton(this, "connectConnectButton", tr("Connect"), QString());
    horizontalLayout2->addWidget(m_connectBackButton);
    horizontalLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout2->addWidget(m_connectSaveButton);
    horizontalLayout2->addWidget(m_connectConnectButton);
    verticalLayout->addLayout(horizontalLayout2);

    // The server fields are editable only for a remote profile.
    for (QWidget* field : {static_cast<QWidget*>(m_addressLineEdit), static_cast<QWidget*>(m_addressLabel),
                           static_cast<QWidget*>(m_portSpinBox), static_cast<QWidget*>(m_portLabel),
                           static_cast<QWidget*>(m_loginLineEdit), static_cast<QWidget*>(m_passwordLineEdit),
                           static_cast<QWidget*>(m_loginLabel), static_cast<QWidget*>(m_passwordLabel)})
        connect(m_isRemoteCheckBox, &QCheckBox::toggled, field, &QWidget::setEnabled);
}

// Only switches which of Connect and Save is visible. The field rows follow the mode only at the
// next setAddress, so a mode set after setAddress leaves the rows as the old mode placed them.
void QConnectionEditWidget::setEditMode(bool edit)
{
    m_editMode = edit;
    m_connectConnectButton->setVisible(!edit);
    m_connectSaveButton->setVisible(edit);
    // Cancel is offered in both modes.
    m_connectBackButton->setVisible(true);
}

void QConnectionEditWidget::showRow(QWidget* label, QWidget* field, bool visible)
{
    label->setVisible(visible);
    field->setVisible(visible);
}

void QConnectionEditWidget::setAddress(const QConnectionAddress& address)
{
    m_address = address;
    // The fields show the profile's texts cut; what the operator leaves
    // untouched is kept whole (updateAddress).
    ShownText::show(m_descriptionLineEdit, address.description());
    // Through both states, so that the server fields' enabling always
    // follows the profile.
    m_isRemoteCheckBox->setChecked(true);
    m_isRemoteCheckBox->setChecked(false);
    m_isRemoteCheckBox->setChecked(!address.local);
    // The description row appears only in edit mode, whatever the profile holds.
    showRow(m_descriptionLabel, m_descriptionLineEdit, m_editMode);

    ShownText::show(m_passwordLineEdit, address.password());
    ShownText::show(m_addressLineEdit, address.address());
    ShownText::show(m_loginLineEdit, address.login());
    // In connect mode a row shows only when the profile lacks its value. For example, a profile
    // with address and login but no password and port 0 shows only the password and port rows.
    showRow(m_passwordLabel, m_passwordLineEdit, m_editMode || address.password().isEmpty());
    showRow(m_addressLabel, m_addressLineEdit, m_editMode || address.address().isEmpty());
    showRow(m_loginLabel, m_loginLineEdit, m_editMode || address.login().isEmpty());

    ShownText::show(m_imageLineEdit, address.imagePath());
    showRow(m_imageLabel, m_imageLineEdit, m_editMode);
    m_imagePathDialogButton->setVisible(m_editMode);

    // QSpinBox clamps the value to the 0..65535 range set in buildForm.
    m_portSpinBox->setValue(address.port);
    showRow(m_portLabel, m_portSpinBox, m_editMode || address.port == 0);

    // Same state as set above, so no toggled signal fires here.
    m_isRemoteCheckBox->setChecked(!address.local);
    m_isRemoteCheckBox->setVisible(m_editMode);
    m_isRemoteLabel->setVisible(m_editMode);

    // Shrinks the dialog to what the rows now visible need, so hidden rows leave no gap.
    resize(minimumSizeHint());
    setWindowTitle((m_editMode ? tr("Editing: %1") : tr("Connecting to: %1")).arg(ShownText::cut(address.description())));
}

// was is a copy, so m_address can be replaced while the old texts are still read from it. The id
// always comes from the old profile. The local flag is the checkbox inverted, and the port is the
// spin box value as it stands.
void QConnectionEditWidget::updateAddress()
{
    const QConnectionAddress was = m_address;
    m_address = QConnectionAddress(
        was.id(), !m_isRemoteCheckBox->isChecked(), ShownText::kept(was.address(), m_addressLineEdit->text()),
        m_portSpinBox->value(), ShownText::kept(was.login(), m_loginLineEdit->text()),
        ShownText::kept(was.password(), m_passwordLineEdit->text()),
        ShownText::kept(was.description(), m_descriptionLineEdit->text()),
        ShownText::kept(was.imagePath(), m_imageLineEdit->text()));
}

// Connect belongs to connect mode: it reads the fields back only when m_editMode is false, then
// accepts.
void QConnectionEditWidget::connectAddress()
{
    if (!m_editMode)
        updateAddress();
    accept();
}

// Save belongs to edit mode: it reads the fields back only when m_editMode is true, then accepts.
void QConnectionEditWidget::editComplete()
{
    if (m_editMode)
        updateAddress();
    accept();
}

// Rejecting leaves m_address as setAddress, or the last updateAddress, set it.
void QConnectionEditWidget::editCancelled()
{
    reject();
}

// The file dialog runs its own event loop, during which this dialog may be destroyed. The path is
// written only if it is non-empty, meaning not cancelled, and the guard still reports its owner
// alive.
void QConnectionEditWidget::chooseImagePath()
{
    const LoopGuard loop(this);
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Choose image"), QString(), tr("Images (*.png *.gif *.jpg *.bmp)"));
    if (!path.isEmpty() && loop.ownerAlive())
        m_imageLineEdit->setText(path);
}
