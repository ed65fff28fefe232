/*
 * Sizes list rows from the style, with a fixed 310 by 160 tile as the fallback.
 */
#include "QConnectionListItemDelegate.h"

namespace {

// The tiles' size in the built-in style sheet.
const QSize kConnectionListItemDelegateTile(310, 160);

} // namespace

QConnectionListItemDelegate::QConnectionListItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QSize QConnectionListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize styled = QStyledItemDelegate::sizeHint(option, index);
    // QSize::isEmpty holds when either side is zero or less. So 0 by 0 or 310 by 0 both become 310
    // by 160, and only a size with two positive sides passes through.
    return styled.isEmpty() ? kConnectionListItemDelegateTile : styled;
}
