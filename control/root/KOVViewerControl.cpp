#include "KOVViewerControl.h"

#include "QKov.h"

#include <QCoreApplication>

KOVViewerControl::KOVViewerControl(QWidget* parent)
    : QWidget(parent, Qt::WindowFlags())
    , m_root(new QKov(QCoreApplication::instance()))
{
}

KOVViewerControl::~KOVViewerControl()
{
    m_root->connection()->disconnectImmediately();
    delete m_root;
}

QKov* KOVViewerControl::app()
{
    return m_root;
}
