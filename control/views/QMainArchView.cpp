/*
 * Builds the archive browser entirely in QMainViewBase, passing 1 as the integer argument where
 * the live view passes 0.
 */
#include "QMainArchView.h"

QMainArchView::QMainArchView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                             GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QMainViewBase(kov, viewName, local, global, context, 1, parent)
{
}

QMainArchView::~QMainArchView() = default;
