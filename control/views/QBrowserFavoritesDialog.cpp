/*
 * Edits a copy of a bookmark map in a two-column table of names and addresses, for a caller that
 * reads favorites() and isModified() after exec. setFavorites refills the whole table from the map
 * and stores each row's key on its name cell. Cell edits reach updateMapForItem, which moves the
 * entry from that stored key to the edited name, or refills the table from the unchanged map when
 * a field is empty or the name is taken. m_filling is raised around every refill so the
 * cellChanged signals it causes are not taken as edits.
 */
#include "QBrowserFavoritesDialog.h"
#include "LoopGuard.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The name a row was filled with, kept on its name cell: an edit of the name
// moves the bookmark from that name to the new one.
constexpr int FilledNameRole = Qt::UserRole;

// Translates in the context "QBrowserFavoritesDialogClass", the object name setupUi gives this
// dialog.
QString favoritesDialogText(const char* text)
{
    return QCoreApplication::translate("QBrowserFavoritesDialogClass", text);
}

} // namespace

QBrowserFavoritesDialog::QBrowserFavoritesDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setupUi();
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // cellChanged also fires for items set by code, which is why updateMapForItem returns early
    // while m_filling is set.
    connect(m_favoritesTableWidget, &QTableWidget::cellChanged, this, &QBrowserFavoritesDialog::updateMapForItem);
    connect(m_addNewPushButton, &QPushButton::clicked, this, &QBrowserFavoritesDialog::addNewFavorite);
    connect(m_favoritesTableWidget, &QTableWidget::itemSelectionChanged, this,
            &QBrowserFavoritesDialog::updateRemoveButtonStatus);
    connect(m_removePushButton, &QPushButton::clicked, this, &QBrowserFavoritesDialog::removeSelectedItems);
    m_filling = false;
    m_modified = false;
    // The table starts empty with no current item, so Remove starts disabled.
    updateRemoveButtonStatus();
}

void QBrowserFavoritesDialog::setupUi()
{
    setObjectName(QStringLiteral("QBrowserFavoritesDialogClass"));
    resize(571, 529);
    setWindowTitle(favoritesDialogText("Bookmark manager"));

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_verticalLayout->setSpacing(6);
    m_verticalLayout->setContentsMargins(11, 11, 11, 11);

    // Column 0 holds the name and column 1 the URL; updateMapForItem and removeSelectedItems read
    // the cells by these indexes.
    m_favoritesTableWidget = new QTableWidget(0, 2, this);
    m_favoritesTableWidget->setObjectName(QStringLiteral("favoritesTableWidget"));
    m_favoritesTableWidget->setHorizontalHeaderLabels({favoritesDialogText("Name"), favoritesDialogText("URL")});
    m_favoritesTableWidget->setAlternatingRowColors(true);
    // One whole row at a time, so the current row names exactly one bookmark for removal.
    m_favoritesTableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_favoritesTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_favoritesTableWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_favoritesTableWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_favoritesTableWidget->setShowGrid(false);
    m_favoritesTableWidget->setGridStyle(Qt::NoPen);
    QHeaderView* header = m_favoritesTableWidget->horizontalHeader();
    header->setCascadingSectionResizes(false);
    header->setDefaultSectionSize(220);
    header->setMinimumSectionSize(45);
    header->setStretchLastSection(true);
    m_favoritesTableWidget->verticalHeader()->setVisible(false);
    m_verticalLayout->addWidget(m_favoritesTableWidget);

    m_horizontalLayout = new QHBoxLayout();
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(6);
    m_addNewPushButton = new QPushButton(QIcon(QStringLiteral(":/icons/favorites.png")),
                                         favoritesDialogText("Add new bookmark ..."), this);
    m_addNewPushButton->setObjectName(QStringLiteral("addNewPushButton"));
    m_horizontalLayout->addWidget(m_addNewPushButton);
    m_removePushButton = new QPushButton(QIcon(QStringLiteral(":/icons/delete.png")), favoritesDialogText("Remove"),
                                         this);
    m_removePushButton->setObjectName(QStringLiteral("removePushButton"));
    m_horizontalLayout->addWidget(m_removePushButton);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_horizontalLayout->addWidget(m_buttonBox);
    m_verticalLayout->addLayout(m_horizontalLayout);
}

void QBrowserFavoritesDialog::setFavorites(const QVariantMap& favorites)
{
    m_filling = true;
    m_favorites = favorites;
    // clearContents deletes the items but keeps the row count, which the next line sets to the
    // map's size.
    m_favoritesTableWidget->clearContents();
    m_favoritesTableWidget->setRowCount(m_favorites.size());
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    int row = 0;
    // QVariantMap iterates in key order, so rows come out sorted by name: {"b", "a"} fills row 0
    // with "a". A rename keeps its row until the next refill re-sorts it.
    for (auto it = m_favorites.constBegin(); it != m_favorites.constEnd(); ++it, ++row) {
        auto* name = new QTableWidgetItem(it.key());
        // The key is kept apart from the display text, so after the user edits the name the cell
        // still knows which entry it came from.
        name->setData(FilledNameRole, it.key());
        name->setFlags(flags);
        auto* url = new QTableWidgetItem(it.value().toString());
        QFont italic = url->font();
        italic.setItalic(true);
        url->setFont(italic);
        url->setFlags(flags);
        m_favoritesTableWidget->setItem(row, 0, name);
        m_favoritesTableWidget->setItem(row, 1, url);
    }
    m_filling = false;
    // Refilling can change the current item, so the Remove button is brought up to date.
    updateRemoveButtonStatus();
}

void QBrowserFavoritesDialog::updateMapForItem(int row, int column)
{
    Q_UNUSED(column)
    if (m_filling)
        return;
    QTableWidgetItem* nameItem = m_favoritesTableWidget->item(row, 0);
    QTableWidgetItem* urlItem = m_favoritesTableWidget->item(row, 1);
    // A row missing either cell is not a bookmark and is left alone.
    if (!nameItem || !urlItem)
        return;
    const QString name = nameItem->text();
    const QString url = urlItem->text();
    const QString filledName = nameItem->data(FilledNameRole).toString();
    // Refilling from the unchanged map discards the edit and shows the old text again.
    if (name.isEmpty() || url.isEmpty()) {
        setFavorites(m_favorites);
        return;
    }
    // When the name equals the filled name only the URL changed, and the entry is simply
    // overwritten below.
    if (name != filledName && m_favorites.contains(name)) {
        setFavorites(m_favorites);
        showError(tr("A bookmark with this name already exists !"));
        return;
    }
    // Renaming "News" to "Daily" removes "News" and inserts "Daily" with the row's URL; for a URL
    // edit both steps use the same key.
    m_favorites.remove(filledName);
    m_favorites.insert(name, url);
    // setData changes the item and raises cellChanged again; the flag keeps that from re-entering
    // this slot.
    m_filling = true;
    nameItem->setData(FilledNameRole, name);
    m_filling = false;
    m_modified = true;
}

QString QBrowserFavoritesDialog::askText(const QString& label)
{
    // A cancelled prompt reads as an empty answer.
    return QInputDialog::getText(this, tr("Bookmark manager"), label, QLineEdit::Normal, QString());
}

void QBrowserFavoritesDialog::showError(const QString& text)
{
    // The guard is held for as long as the modal message box runs its own event loop.
    const LoopGuard loop(this);
    QMessageBox::critical(this, tr("Bookmark manager"), text, QMessageBox::Ok);
}

void QBrowserFavoritesDialog::addNewFavorite()
{
    // The browser view, and this dialog with it, may go while a prompt is
    // open: then nothing more is asked or told.
    const LoopGuard loop(this);
    const QString name = askText(tr("Enter bookmark name: "));
    if (!loop.ownerAlive())
        return;
    // A cancelled prompt also comes back empty, so cancelling reports this same error.
    if (name.isEmpty()) {
        showError(tr("This field should not be empty !"));
        return;
    }
    if (m_favorites.contains(name)) {
        showError(tr("A bookmark with this name already exists !"));
        return;
    }
    const QString url = askText(tr("Enter URL: "));
    if (!loop.ownerAlive())
        return;
    if (url.isEmpty()) {
        showError(tr("This field should not be empty !"));
        return;
    }
    m_favorites.insert(name, url);
    // Refilling shows the new row in its sorted place.
    setFavorites(m_favorites);
    m_modified = true;
}

void QBrowserFavoritesDialog::updateRemoveButtonStatus()
{
    // The current item, not the selection, decides whether there is a row to remove.
    m_removePushButton->setEnabled(m_favoritesTableWidget->currentItem() != nullptr);
}

void QBrowserFavoritesDialog::removeSelectedItems()
{
    // The box has no parent and is kept on top by its window flags.
    QMessageBox question(QMessageBox::Question, tr("Bookmark manager"),
                         tr("Are you sure you want to remove this bookmark?"),
                         QMessageBox::Ok | QMessageBox::Cancel, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    const LoopGuard loop(this, &question);
    // Nothing is removed unless Ok was chosen and the guard's owner still exists after the box's
    // loop.
    if (question.exec() != QMessageBox::Ok || !loop.ownerAlive())
        return;
    const int row = m_favoritesTableWidget->currentRow();
    QTableWidgetItem* nameItem = row >= 0 ? m_favoritesTableWidget->item(row, 0) : nullptr;
    if (!nameItem)
        return;
    // Removal uses the key the row was filled with, not its displayed text.
    m_favorites.remove(nameItem->data(FilledNameRole).toString());
    setFavorites(m_favorites);
    m_modified = true;
}
