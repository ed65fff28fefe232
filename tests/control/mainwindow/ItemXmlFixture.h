#pragma once

#include <QDomDocument>
#include <QString>

#include <gtest/gtest.h>

// An item XML document from its text; a test failure when it is not XML.
inline QDomDocument parseItemXml(const QString& xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document;
}
