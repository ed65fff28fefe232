/*
 * Builds streams over a QByteArray's bytes; the stream only borrows them, so the array must
 * outlive it without being resized.
 */
#include "QMsgBinStream.h"

#include <QByteArray>

QMsgBinStream QMsgBinStream::forReading(const QByteArray& data)
{
    return QMsgBinStream(reinterpret_cast<uchar*>(const_cast<char*>(data.constData())), data.size());
}

QMsgBinStream QMsgBinStream::forWriting(QByteArray& data)
{
    return QMsgBinStream(reinterpret_cast<uchar*>(data.data()), data.size());
}
