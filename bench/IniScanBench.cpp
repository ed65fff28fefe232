// The scan of a settings file before Qt reads it, in milliseconds per
// megabyte, for files of 1 to 60 MB (or the sizes given as arguments) of
// two shapes: core's server list (many short sections and lines, as the
// scheduler's task store has them too) and the address book (one value of
// tens of megabytes). Goal: the time per megabyte flat over the sizes, that
// is a scan linear in the file. A shape stops growing once one scan of it
// took longer than a minute.
#include "IniValueScan.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr double Megabyte = 1024.0 * 1024.0;
constexpr qint64 GiveUpMs = 60000;

// The server list as the program writes it, about `megabytes` long.
QByteArray serverList(double megabytes)
{
    const QByteArray one = "[OvraConnectionManager.server%1]\naddress=10.1.%2.%3\nlogin=operator\n"
                           "password=secret\nport=4000\n\n";
    const int servers = int(megabytes * Megabyte / (one.size() + 4));
    QByteArray text = "[OvraConnectionManager]\nservers=" + QByteArray::number(servers) + "\n\n";
    text.reserve(int(megabytes * Megabyte) + 4096);
    for (int i = 0; i < servers; ++i) {
        QByteArray section = one;
        section.replace("%1", QByteArray::number(i))
            .replace("%2", QByteArray::number(i / 250 % 250))
            .replace("%3", QByteArray::number(i % 250));
        text += section;
    }
    return text;
}

// The address book as Qt writes it: a list of profiles in one value, about
// `megabytes` long.
QByteArray addressBook(double megabytes)
{
    const QVariantHash profile{{"id", "p00000"},
                               {"local", true},
                               {"address", "10.0.0.1"},
                               {"port", 4000},
                               {"login", "operator"},
                               {"password", QByteArray("\x01\x02sealed-password-bytes", 24)},
                               {"description", "Profile 00000"},
                               {"imagePath", QString()}};
    // One profile takes about 640 bytes in the file.
    const int profiles = int(megabytes * Megabyte / 640);
    QVariantList list;
    list.reserve(profiles);
    for (int i = 0; i < profiles; ++i) {
        QVariantHash one = profile;
        one.insert("id", QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0')));
        one.insert("description", QStringLiteral("Profile %1").arg(i));
        list.append(one);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("kov.ini");
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("connectionAddressBook/addressList", list);
    }
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// False once a scan took longer than GiveUpMs.
bool measure(const char* shape, double megabytes, const std::function<QByteArray(double)>& make)
{
    const QByteArray text = make(megabytes);
    QElapsedTimer timer;
    timer.start();
    const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals(text);
    const qint64 ns = timer.nsecsElapsed();
    const double size = text.size() / Megabyte;
    std::printf("  %-14s %6.1f MB  %9.1f ms  %7.1f ms/MB%s\n", shape, size, ns / 1e6, ns / 1e6 / size,
                refusals.isEmpty() ? "" : "  (refused lines: not a sound file)");
    std::fflush(stdout);
    return ns / 1000000 <= GiveUpMs;
}

} // namespace

int main(int argc, char** argv)
{
    QList<double> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << std::atof(argv[i]);
    if (sizes.isEmpty())
        sizes = {1, 2, 5, 10, 20, 40, 60};
    std::printf("scan of a settings file before Qt reads it\n");
    const struct
    {
        const char* name;
        std::function<QByteArray(double)> make;
    } shapes[] = {{"server list", serverList}, {"address book", addressBook}};
    for (const auto& shape : shapes) {
        for (double megabytes : sizes) {
            if (megabytes <= 0 || !measure(shape.name, megabytes, shape.make))
                break;
        }
    }
    return 0;
}
