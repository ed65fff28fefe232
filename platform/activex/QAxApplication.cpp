#include "QAxApplication.h"

#include <QApplication>

namespace {

// The made application lives until the process ends; its arguments must
// live as long.
int g_argc = 1;
char g_name[] = "kov";
char* g_argv[] = {g_name, nullptr};
QApplication* g_own = nullptr;

} // namespace

QCoreApplication* QAxApplication::ensure()
{
    if (!QCoreApplication::instance())
        g_own = new QApplication(g_argc, g_argv);
    return QCoreApplication::instance();
}

bool QAxApplication::isOwn()
{
    return g_own && g_own == QCoreApplication::instance();
}
