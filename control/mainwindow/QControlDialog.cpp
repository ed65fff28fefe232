/*
 * Builds the add-tab or add-panel-item dialog in code, fills its lists from the view, window and
 * archive managers reached through the kov pointer, and turns the chosen rows into context values.
 * The constructor must build the widgets first, because setting icons and filling the lists both
 * use them. A change of the chosen type toggles the advanced rows by the type's flags.
 * contextValues maps combo indices onto the context keys, where -1 or an empty window means unset.
 */
#include "QControlDialog.h"

#include "ArchiveInterface.h"
#include "KovInterface.h"
#include "QViewManager.h"
#include "QXmlComboBox.h"
#include "ViewFactoryFlags.h"
#include "WindowManagerInterface.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Mode 0 makes the dialog list tab types; any other mode lists panel item types.
const int TabMode = 0;

// Object of the first window entry; contextValues turns it into an empty window, which means
// unset.
const char DefaultMonitor[] = "DefaultMonitor";

// The translation context matches the object name that setupForm gives the dialog.
QString controlDialogText(const char* source)
{
    return QCoreApplication::translate("QControlDialogClass", source);
}

// The layout is installed on `owner`, so it lays out that widget.
QVBoxLayout* boxLayout(QWidget* owner, const char* name)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setObjectName(QLatin1String(name));
    return layout;
}

// Added to `owner`, which takes it over; the caller only fills it.
QHBoxLayout* rowLayout(QVBoxLayout* owner, const char* name)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(6);
    layout->setObjectName(QLatin1String(name));
    owner->addLayout(layout);
    return layout;
}

// The buddy lets the label's mnemonic move focus to its field; the label is kept at least 80
// pixels wide.
QLabel* rowLabel(QWidget* parent, const char* name, const char* text, QWidget* buddy)
{
    auto* label = new QLabel(controlDialogText(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumSize(80, 0);
    label->setBuddy(buddy);
    return label;
}

} // namespace

QControlDialog::QControlDialog(KovInterface* kov, QWidget* parent, int mode)
    : QDialog(parent)
    , m_kov(kov)
    , m_mode(mode)
{
    setupForm();
    // kov may be null; both combos then get a null icon manager.
    IconManagerInterface* icons = kov ? kov->iconManager() : nullptr;
    m_tabTypeComboBox->setIconManager(icons);
    m_windowComboBox->setIconManager(icons);
    fillLists();
}

QControlDialog::~QControlDialog() = default;

void QControlDialog::setupForm()
{
    setObjectName(QStringLiteral("QControlDialogClass"));
    resize(383, 245);
    setWindowIcon(QIcon(QStringLiteral(":/icons/windows.png")));
    setWindowTitle(controlDialogText("Add a new tab"));
    QVBoxLayout* verticalLayout = boxLayout(this, "verticalLayout");

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabWidget->setTabPosition(QTabWidget::North);
    verticalLayout->addWidget(m_tabWidget);

    auto* mainTab = new QWidget;
    mainTab->setObjectName(QStringLiteral("mainTab"));
    QVBoxLayout* mainLayout = boxLayout(mainTab, "verticalLayout_2");
    // This placeholder text, and the one of m_textLabel, is replaced by mode-specific text in
    // fillLists.
    m_label = new QLabel(controlDialogText("Choose type :"), mainTab);
    m_label->setObjectName(QStringLiteral("label"));
    mainLayout->addWidget(m_label);
    m_tabTypeComboBox = new QXmlComboBox(mainTab, nullptr);
    m_tabTypeComboBox->setObjectName(QStringLiteral("tabTypeComboBox"));
    mainLayout->addWidget(m_tabTypeComboBox);
    m_textLabel = new QLabel(controlDialogText("Enter name of a new :"), mainTab);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    mainLayout->addWidget(m_textLabel);
    m_tabNameEdit = new QLineEdit(mainTab);
    m_tabNameEdit->setObjectName(QStringLiteral("tabNameEdit"));
    mainLayout->addWidget(m_tabNameEdit);
    mainLayout->addItem(new QSpacerItem(20, 3, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_tabWidget->addTab(mainTab, controlDialogText("Options"));

    auto* advancedTab = new QWidget;
    advancedTab->setObjectName(QStringLiteral("advancedTab"));
    QVBoxLayout* advancedLayout = boxLayout(advancedTab, "verticalLayout_3");

    QHBoxLayout* windowRow = rowLayout(advancedLayout, "horizontalLayout");
    m_windowComboBox = new QXmlComboBox(advancedTab, nullptr);
    m_windowComboBox->setObjectName(QStringLiteral("windowComboBox"));
    m_windowComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_windowComboBox->setEditable(false);
    m_windowComboBox->setWhatsThis(controlDialogText(
        "<html><head/><body><p><span style=\" font-size:8pt;\">New tab will still be placed in the current window "
        "but any controls placed in this tab like layout selection or archive browser will control also the "
        "selected window and vice-versa. In this way in multi-display configuration you can group all your "
        "controls on the small monitor saving space on your main monitor for camera view.</span></p></body></html>"));
    m_windowLabel = rowLabel(advancedTab, "windowLabel", "Bind to window :", m_windowComboBox);
    m_windowLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    windowRow->addWidget(m_windowLabel);
    windowRow->addWidget(m_windowComboBox);

    QHBoxLayout* modeRow = rowLayout(advancedLayout, "horizontalLayout_2");
    m_archiveModeComboBox = new QComboBox(advancedTab);
    m_archiveModeComboBox->setObjectName(QStringLiteral("archiveModeComboBox"));
    // Row order matters: contextValues maps index 0 to -1 (unset), 1 to live (0) and 2 to archive
    // (1), the values of "archmode".
    m_archiveModeComboBox->addItem(controlDialogText("Default for the current tab"));
    m_archiveModeComboBox->addItem(controlDialogText("Always show live streams"));
    m_archiveModeComboBox->addItem(controlDialogText("Always show archive streams"));
    m_archiveModeLabel = rowLabel(advancedTab, "archiveModeLabel", "Archive mode:", m_archiveModeComboBox);
    modeRow->addWidget(m_archiveModeLabel);
    modeRow->addWidget(m_archiveModeComboBox);

    QHBoxLayout* numberRow = rowLayout(advancedLayout, "horizontalLayout_3");
    m_archiveNoComboBox = new QComboBox(advancedTab);
    m_archiveNoComboBox->setObjectName(QStringLiteral("archiveNoComboBox"));
    // Index 0 stands for the window's default player; fillLists appends one entry per player after
    // it, so index i means player i-1.
    m_archiveNoComboBox->addItem(controlDialogText("Default for the current window"));
    m_archiveNoLabel = rowLabel(advancedTab, "archiveNoLabel", "Archive player number:", m_archiveNoComboBox);
    numberRow->addWidget(m_archiveNoLabel);
    numberRow->addWidget(m_archiveNoComboBox);

    advancedLayout->addItem(new QSpacerItem(20, 77, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_tabWidget->addTab(advancedTab, controlDialogText("Advanced"));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(m_buttonBox);
    connect(m_buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    connect(m_buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
}

void QControlDialog::fillLists()
{
    if (m_mode == TabMode) {
        m_textLabel->setText(tr("Enter name of a new tab:"));
        m_label->setText(tr("Choose tab type:"));
    } else {
        m_textLabel->setText(tr("Enter name of a new panel item"));
        m_label->setText(tr("Choose panel items type:"));
    }

    // The root "item" receives the types whose factories carry the flag for this mode.
    QDomDocument types;
    QDomElement typeRoot = types.createElement(QStringLiteral("item"));
    types.appendChild(typeRoot);
    ViewManagerInterface* views = m_kov ? m_kov->views() : nullptr;
    // When there is no view manager or nothing is filled, the type list stays empty and the row
    // visibility is left as setupForm made it.
    if (views && views->fillItems(typeRoot, QString(), m_mode == TabMode ? ViewAsTab : ViewInPanel)) {
        m_tabTypeComboBox->setContent(typeRoot);
        m_tabTypeComboBox->setSelectedObject(QStringLiteral("LiveView"));
        // Connecting after setContent and setSelectedObject means the slot does not receive
        // signals from those calls, so it is called once by hand for the type that ended up
        // selected.
        connect(m_tabTypeComboBox, SIGNAL(currentItemChanged(QString)), this, SLOT(onSelectedTypeChanged(QString)));
        onSelectedTypeChanged(m_tabTypeComboBox->currentObject());
    }

    QDomDocument windowList;
    QDomElement windowRoot = windowList.createElement(QStringLiteral("item"));
    windowList.appendChild(windowRoot);
    // The default entry goes first and is present even when there is no window manager.
    QDomElement defaultMonitor = windowList.createElement(QStringLiteral("item"));
    defaultMonitor.setAttribute(QStringLiteral("object"), QLatin1String(DefaultMonitor));
    defaultMonitor.setAttribute(QStringLiteral("text"), tr("Default monitor"));
    defaultMonitor.setAttribute(QStringLiteral("icon"), QStringLiteral("kov"));
    windowRoot.appendChild(defaultMonitor);
    if (WindowManagerInterface* windows = m_kov ? m_kov->windowManager() : nullptr)
        windows->fillItems(windowRoot);
    m_windowComboBox->setContent(windowRoot);

    ArchiveInterface* archive = m_kov ? m_kov->archiveInterface() : nullptr;
    // Without an archive interface only the default entry stays in the player list.
    const int players = archive ? archive->playerCount() : 0;
    // Labels count from 1 to match the combo index; contextValues turns index 1 into player 0.
    for (int i = 1; i <= players; ++i)
        m_archiveNoComboBox->addItem(tr("Archive %1").arg(i), QVariant());

    // The dialog always opens on the Options page.
    m_tabWidget->setCurrentIndex(0);
}

void QControlDialog::onSelectedTypeChanged(const QString& type)
{
    ViewManagerInterface* views = m_kov ? m_kov->views() : nullptr;
    // Without a view manager all three flags are false, so every advanced row is hidden.
    const bool window = views && views->hasFlags(type, ViewBoundToWindow);
    const bool player = views && views->hasFlags(type, ViewArchivePlayer);
    const bool stream = views && views->hasFlags(type, ViewStreamChoice);
    m_windowLabel->setVisible(window);
    m_windowComboBox->setVisible(window);
    m_archiveNoLabel->setVisible(player);
    m_archiveNoComboBox->setVisible(player);
    m_archiveModeLabel->setVisible(stream);
    m_archiveModeComboBox->setVisible(stream);
}

QString QControlDialog::type() const
{
    return m_tabTypeComboBox->currentObject();
}

QString QControlDialog::name() const
{
    return m_tabNameEdit->text();
}

QString QControlDialog::windowName() const
{
    return m_windowComboBox->currentObject();
}

// Writes the same three keys into m_contextValues on each call and returns a copy. For example,
// "Always show archive streams" (index 2) with "Archive 1" (index 1) gives archmode 1 and archnum
// 0; an empty combo (index -1) also gives -1.
QVariantHash QControlDialog::contextValues()
{
    const int number = m_archiveNoComboBox->currentIndex();
    const int mode = m_archiveModeComboBox->currentIndex();
    const QString window = windowName();
    m_contextValues.insert(QStringLiteral("archnum"), number <= 0 ? -1 : number - 1);
    m_contextValues.insert(QStringLiteral("archmode"), mode <= 0 ? -1 : mode - 1);
    m_contextValues.insert(QStringLiteral("window"), window == QLatin1String(DefaultMonitor) ? QString() : window);
    return m_contextValues;
}
