/*
 * Lets the operator pick an icon name for an object from the icon manager's list. The widgets are
 * built in code first. The object's kind, the text before its first dot, then filters the combo
 * box, which is refilled each time the "show all" box changes. OK keeps the combo box's current
 * text, Restore default keeps an empty name, and both accept; Cancel rejects and leaves the result
 * as it was.
 */
#include "QGetIconDialog.h"

#include "IconManagerInterface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

QGetIconDialog::QGetIconDialog(IconManagerInterface* icons, QWidget* parent, const QString& object)
    : QDialog(parent)
    , m_icons(icons)
{
    // Must come first: the list filling below reads both the combo box and the check box.
    buildWidgets();
    // For example "layout.x" gives "layout". A text without a dot gives the whole text, and an
    // empty object gives an empty prefix, which lists every icon.
    m_prefix = object.section(QLatin1Char('.'), 0, 0);
    // Fills the list once by hand, as the check box's signal is connected only afterwards.
    updateIconList();
    connect(m_showAllIcons, &QCheckBox::stateChanged, this, &QGetIconDialog::updateIconList);
}

QGetIconDialog::~QGetIconDialog() = default;

void QGetIconDialog::buildWidgets()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QGetIconDialogClass"));
    resize(347, 115);
    setMinimumWidth(250);
    setWindowTitle(tr("Choose icon"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/icon.png")));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    auto* iconRow = new QHBoxLayout();
    iconRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    iconRow->setSpacing(6);
    auto* label = new QLabel(tr("Icon:"), this);
    label->setObjectName(QStringLiteral("label"));
    // Kept narrow, but never narrower than its caption in the face at hand.
    label->setMaximumWidth(qMax(25, label->sizeHint().width()));
    iconRow->addWidget(label);
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("comboBox"));
    m_comboBox->setIconSize(QSize(24, 24));
    iconRow->addWidget(m_comboBox);
    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("label_2"));
    info->setFixedSize(32, 32);
    info->setSizePolicy(QSizePolicy::Preferred, info->sizePolicy().verticalPolicy());
    info->setPixmap(QPixmap(QStringLiteral(":/icons/info.png")));
    info->setScaledContents(false);
    info->setToolTip(
        tr("<html><head/><body><p>You can add your own icons to the application <span style=\" "
           "font-weight:600;\">/icons</span> subdirectory. </p><p>Icons have to be in <span style=\" "
           "font-weight:600;\">*.png</span> format with size 32x32 or more. </p><p>You can also add files with "
           "the same name and <span style=\" font-weight:600;\">off_</span> and <span style=\" "
           "font-weight:600;\">on_</span> prefix for inactive and active version of an icon.</p></body></html>"));
    iconRow->addWidget(info);
    verticalLayout->addLayout(iconRow);

    m_showAllIcons = new QCheckBox(tr("Show all available icons"), this);
    m_showAllIcons->setObjectName(QStringLiteral("showAllIcons"));
    verticalLayout->addWidget(m_showAllIcons);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->setSpacing(6);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_restoreDefaultButton = new QPushButton(tr("Restore default"), this);
    m_restoreDefaultButton->setObjectName(QStringLiteral("restoreDefaultButton"));
    buttonRow->addWidget(m_restoreDefaultButton);
    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    buttonRow->addWidget(m_okButton);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttonRow->addWidget(m_cancelButton);
    verticalLayout->addLayout(buttonRow);

    // The buttons act on their pressed signal, so the dialog closes as the mouse goes down, not on
    // release.
    connect(m_okButton, &QPushButton::pressed, this, &QGetIconDialog::okPressed);
    connect(m_cancelButton, &QPushButton::pressed, this, &QDialog::reject);
    connect(m_restoreDefaultButton, &QPushButton::pressed, this, &QGetIconDialog::restoreDefaultPressed);
}

void QGetIconDialog::updateIconList()
{
    // Clearing first makes a toggle of the check box rebuild the list rather than add to it.
    // Without an icon manager the list stays empty.
    m_comboBox->clear();
    if (!m_icons)
        return;
    const bool all = m_showAllIcons->isChecked() || m_prefix.isEmpty();
    for (const QString& name : m_icons->iconNames()) {
        // The comparison is case-sensitive: with prefix "layout", "layout_grid" is listed but
        // "Layout_grid" is not.
        if (all || name.startsWith(m_prefix, Qt::CaseSensitive))
            m_comboBox->addItem(m_icons->icon(name, 0), name);
    }
}

void QGetIconDialog::okPressed()
{
    // Entries were added with the icon name as their text, so the text is the name. With an empty
    // list it is empty, the same answer as the default.
    m_result = m_comboBox->currentText();
    accept();
}

void QGetIconDialog::restoreDefaultPressed()
{
    // An empty name on an accepted dialog is how callers tell "use the default icon".
    m_result.clear();
    accept();
}
