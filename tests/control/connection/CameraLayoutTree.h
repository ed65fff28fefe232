#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QGridLayoutManager;

// One layout of a group of the layout tree as the tests compare it: its
// text, its number of areas, and per area "view/stream" ("" when empty).
struct CameraLayout
{
    QString text;
    int areas = 0;
    QStringList views;
};

// The layouts of the first group directly under the root whose text is
// `groupText`, in tree order; `groups` counts the groups of that text.
QList<CameraLayout> cameraLayouts(QGridLayoutManager* manager, const QString& groupText, int* groups = nullptr);
