/*
 * Lets the list fill a throwaway "item" element, then walks the children it added in order,
 * expecting each to be an "item" and splitting the object, text and icon attributes into three
 * parallel lists.
 */
#include "QuickAccessRows.h"

#include "QuickAccessItemInterface.h"

#include <QDomDocument>

#include <gtest/gtest.h>

QuickAccessRows listRows(QuickAccessItemInterface& item)
{
    QDomDocument document;
    QDomElement parent = document.createElement("item");
    document.appendChild(parent);
    item.fillItems(parent);
    QuickAccessRows rows;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        EXPECT_EQ("item", e.tagName());
        rows.objects << e.attribute("object");
        rows.texts << e.attribute("text");
        rows.icons << e.attribute("icon");
    }
    return rows;
}
