#pragma once

#include <QStyledItemDelegate>

// The rows of the start screen's profile list: the size the style sheet gives
// its items, or the tiles' own size under a style that gives none, so that
// every row has its place and the tiles in view can be found.
class QConnectionListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(QConnectionListItemDelegate)

public:
    explicit QConnectionListItemDelegate(QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
