#pragma once

#include <QFont>
#include <Qt>

class QPainter;
class QString;

// Cell texts in green with a soft black shadow, in one of three sizes chosen
// by the cell's height. Texts are laid out as plain text, never as markup:
// names come from servers.
class QVideoTextStyle
{
public:
    // 0 up to 400 pixels high, 1 up to 800, 2 above.
    static int indexForHeight(int height);
    static int boxHeight(int index);

    explicit QVideoTextStyle(int index = 0);

    int index() const { return m_index; }
    int height() const { return boxHeight(m_index); }
    const QFont& font() const { return m_font; }
    // The shadow passes replace what they cover; the text is drawn over.
    void paint(QPainter& painter, const QString& text, int boxWidth, Qt::Alignment alignment) const;

private:
    int m_index;
    QFont m_font;
};
