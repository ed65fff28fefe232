#pragma once

#include <QDomDocument>

// The document that new children of `node` are made in.
inline QDomDocument coreDocumentOf(const QDomNode& node)
{
    return node.isDocument() ? node.toDocument() : node.ownerDocument();
}
