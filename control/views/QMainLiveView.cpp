/*
 * Builds the live view entirely in QMainViewBase, passing 0 as the integer argument where the
 * archive browser passes 1.
 */
#include "QMainLiveView.h"

QMainLiveView::QMainLiveView(KovInterface* kov, const QString& viewName, LocalSettingsInterface* local,
                             GlobalSettingsInterface* global, const QVariantHash& context, QWidget* parent)
    : QMainViewBase(kov, viewName, local, global, context, 0, parent)
{
}

QMainLiveView::~QMainLiveView() = default;
