#pragma once

#include <QDomDocument>
#include <QDomElement>

class QString;

// Helpers for item XML: menus, trees and lists built from "item" elements
// with the attributes "object", "text" and "icon".

// The first element with the attribute of that value: root itself, else its
// child elements in document order, each before its own descendants (these
// only when `recursive`). A null element when none matches.
QDomElement findXmlElement(const QDomElement& root, const QString& attribute, const QString& value, bool recursive);

// findXmlElement on the attribute "object": an item by its object name.
QDomElement findXmlItem(const QDomElement& root, const QString& object, bool recursive);

// Makes the document a new one whose root is an empty "item" element, and
// returns that element.
QDomElement newItemRoot(QDomDocument* document);

// The document that new nodes under `node` are made by: the node itself when
// it is a document, else its owner document.
QDomDocument ownerDocumentOf(const QDomNode& node);
