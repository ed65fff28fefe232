#pragma once

#include <QDialog>
#include <QVariantMap>

class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// The bookmark manager: a table of names and addresses in which an
// administrator adds, edits and removes bookmarks of a copy of the list. The
// browser view takes the edited list only when the dialog is accepted and
// something changed.
class QBrowserFavoritesDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(QBrowserFavoritesDialog)

public:
    QBrowserFavoritesDialog(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());

    // Takes a copy of the list and fills the table from it.
    void setFavorites(const QVariantMap& favorites);
    const QVariantMap& favorites() const { return m_favorites; }
    bool isModified() const { return m_modified; }

public slots:
    // A cell was edited: a row edited to an empty name or address, or renamed
    // to a name another row has, is put back as it was.
    void updateMapForItem(int row, int column);
    void addNewFavorite();
    void updateRemoveButtonStatus();
    // Removes the bookmark of the current row, once confirmed.
    void removeSelectedItems();

private:
    void setupUi();
    QString askText(const QString& label);
    void showError(const QString& text);

    // The form.
    QVBoxLayout* m_verticalLayout = nullptr;
    QTableWidget* m_favoritesTableWidget = nullptr;
    QHBoxLayout* m_horizontalLayout = nullptr;
    QPushButton* m_addNewPushButton = nullptr;
    QPushButton* m_removePushButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    QVariantMap m_favorites;
    // The table is being refilled: its cell changes are no edits.
    bool m_filling = false;
    bool m_modified = false;
};
