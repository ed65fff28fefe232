#pragma once

#include <QtGlobal>

class QXmlStreamReader;
class QXmlStreamWriter;

// The XML context of the record forms: the readers use `reader`, the
// writers use `writer`. With `prefixed` set, writers qualify every element
// with the message family's prefix and declare the namespaces on the root.
struct QMsgXmlStream
{
    qint32 reserved = 0; // never used by the messages
    QXmlStreamReader* reader = nullptr;
    QXmlStreamWriter* writer = nullptr;
    bool prefixed = false;
};
