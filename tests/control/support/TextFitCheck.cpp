/*
 * Walks a visible widget and its shown descendants. For each, it compares the pixels its text
 * needs in its own font with the pixels the widget gives it, and appends one finding line per
 * shortfall. checkWidget skips exempted names and zero-width widgets, then hands each widget to
 * one measuring helper by kind. The helpers share mnemonic stripping, widest-line measuring and
 * the name format. Labels, buttons, group boxes, combo boxes and horizontal headers are checked;
 * other widgets pass unchecked.
 */
#include "TextFitCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>

namespace {

// Drops mnemonic ampersands but keeps escaped ones. "&&Save &As" first hides the pair as \x01,
// then loses the lone &, then gets the pair back as one &, giving "&Save As".
QString textFitWithoutMnemonic(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The widest line of a plain text in the font.
int textFitAdvance(const QFontMetrics& metrics, const QString& text)
{
    // Each line is measured separately, so "ab\nabcd" is as wide as "abcd"; an empty text gives 0.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Class name, object name and text, in the form QLabel "title" ("Hello").
QString textFitName(const QWidget* widget, const QString& text)
{
    return QStringLiteral("%1 \"%2\" (\"%3\")")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

void textFitLabel(const QLabel* label, QStringList& findings)
{
    const QString text = label->text();
    // Empty labels and labels showing a pixmap are skipped.
    if (text.isEmpty() || label->pixmap(Qt::ReturnByValue).isNull() == false)
        return;
    // The room is the contents rect less the label's margin on every side: a 100 px contents width
    // with margin 4 leaves 92 px.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
    // Wrapped text is judged by height only, since it wraps to the label's width.
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
            findings << QStringLiteral("%1: %2 px high, its wrapped text needs %3")
                            .arg(textFitName(label, text))
                            .arg(label->height())
                            .arg(needed);
        return;
    }
    // AutoText counts as rich whenever Qt::mightBeRichText guesses markup.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    int needed = 0;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        // The ideal width of a margin-free document in the label's font, rounded up, is what the
        // laid-out markup needs.
        needed = qCeil(document.idealWidth());
    } else {
        // Plain text is measured after mnemonic stripping, by its widest line.
        needed = textFitAdvance(label->fontMetrics(), textFitWithoutMnemonic(text));
    }
    // A negative indent, such as QLabel's default of -1, counts as none.
    const int indent = label->indent() > 0 ? label->indent() : 0;
    const int available = room.width() - indent;
    if (available < needed)
        findings << QStringLiteral("%1: %2 px wide, its text needs %3").arg(textFitName(label, text)).arg(available).arg(needed);
}

void textFitButton(const QAbstractButton* button, QStringList& findings)
{
    // Only the measured text is stripped; the style option below still gets the raw text.
    const QString text = textFitWithoutMnemonic(button->text());
    if (text.isEmpty())
        return;
    const auto* tool = qobject_cast<const QToolButton*>(button);
    // Icon-only tool buttons show no text, so nothing of it can be clipped.
    if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    int needed = textFitAdvance(button->fontMetrics(), text);
    // Stays the whole button width for tool buttons and any other button kind.
    int available = button->width();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // An icon adds its width plus 4 px of spacing: 80 px of text with a 16 px icon needs 100 px.
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    // For push, check and radio buttons the room is the style's contents rectangle, which leaves
    // out the frame or the indicator.
    if (qobject_cast<const QPushButton*>(button)) {
        available = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    } else if (qobject_cast<const QCheckBox*>(button)) {
        available = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    } else if (qobject_cast<const QRadioButton*>(button)) {
        available = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button).width();
    } else if (tool) {
        // A tool button with text beside or under its icon: the text needs the
        // button's own size hint, less the frame the style may leave out.
        needed = tool->sizeHint().width() - 8;
    }
    if (available < needed)
        findings << QStringLiteral("%1: %2 px wide, its text needs %3").arg(textFitName(button, text)).arg(available).arg(needed);
}

// The closed box draws its current entry, icon first, in the edit field and
// cuts what does not fit.
void textFitComboBox(const QComboBox* box, QStringList& findings)
{
    // Editable boxes are skipped; only the drawn entry of non-editable ones is measured.
    if (box->isEditable())
        return;
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.currentText = text;
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    // The style's edit-field rectangle less 2 px is the room for both icon and text.
    const int available =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width() - 2;
    int needed = textFitAdvance(box->fontMetrics(), text);
    // A current entry with an icon needs the icon's width plus 4 px on top of its text.
    if (!option.currentIcon.isNull())
        needed += option.iconSize.width() + 4;
    if (available < needed)
        findings << QStringLiteral("%1: %2 px wide, its entry needs %3").arg(textFitName(box, text)).arg(available).arg(needed);
}

void textFitGroupBox(const QGroupBox* box, QStringList& findings)
{
    const QString text = textFitWithoutMnemonic(box->title());
    if (text.isEmpty())
        return;
    // A checkable box adds 20 px for its indicator: a 100 px title then needs 120 px.
    const int needed = textFitAdvance(box->fontMetrics(), text) + (box->isCheckable() ? 20 : 0);
    if (box->width() < needed)
        findings << QStringLiteral("%1: %2 px wide, its title needs %3").arg(textFitName(box, text)).arg(box->width()).arg(needed);
}

void textFitHeader(const QHeaderView* header, QStringList& findings)
{
    // Only horizontal headers with a model have section texts to measure.
    if (header->orientation() != Qt::Horizontal || !header->model())
        return;
    // The style's header margin is counted on both sides of the text.
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
        // Hidden sections and sections with empty text are skipped.
        if (header->isSectionHidden(section))
            continue;
        const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
        if (text.isEmpty())
            continue;
        int needed = header->fontMetrics().horizontalAdvance(text) + margin;
        // Only the section that currently carries the sort mark gets room for it.
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
            needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        // The last section may stretch past the view; what shows is up to its
        // right edge.
        const int shown = qMin(header->sectionViewportPosition(section) + header->sectionSize(section),
                               header->viewport()->width())
                          - qMax(0, header->sectionViewportPosition(section));
        // A section 100 px wide scrolled to x -30 in a 400 px viewport shows min(70, 400) - 0 = 70
        // px. Its finding names the header's parent class, not the header.
        if (shown < needed)
            findings << QStringLiteral("%1: section %2 \"%3\" shows %4 px, its text needs %5")
                            .arg(QString::fromLatin1(header->parentWidget() ? header->parentWidget()->metaObject()->className()
                                                                         : "QHeaderView"),
                                 QString::number(section), text)
                            .arg(shown)
                            .arg(needed);
    }
}

} // namespace

QStringList TextFitCheck::clipped(const QWidget* root) const
{
    QStringList findings;
    // A null or hidden root yields no findings at all.
    if (!root || !root->isVisible())
        return findings;
    checkWidget(root, findings);
    // findChildren returns every descendant, not just direct children.
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        // Only what the operator sees: shown, and inside a shown window.
        if (widget->isVisible() && !widget->isWindow())
            checkWidget(widget, findings);
    }
    return findings;
}

void TextFitCheck::checkWidget(const QWidget* widget, QStringList& findings) const
{
    // Exemption is by object name, so it covers every widget that carries that name. A widget of
    // zero or negative width has no room to judge.
    if (m_exempt.contains(widget->objectName()) || widget->width() <= 0)
        return;
    // At most one helper runs per widget: the first kind that matches.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        textFitLabel(label, findings);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        textFitButton(button, findings);
    else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        textFitGroupBox(box, findings);
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        textFitComboBox(combo, findings);
    else if (const auto* header = qobject_cast<const QHeaderView*>(widget))
        textFitHeader(header, findings);
}
