/*
 * Splits the command line into the host's own options and the rest. parse resets every field, then
 * walks the arguments once. Each double-dash option takes the next argument as its value. The
 * program name and every other argument go to rest() in order. A bad option or value stops the
 * walk, and fail records the reason for error().
 */
#include "HostOptions.h"

HostOptions::Parse HostOptions::fail(const QString& message)
{
    m_error = message;
    return Parse::Error;
}

HostOptions::Parse HostOptions::parse(const QStringList& arguments)
{
    *this = HostOptions();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Index 0 is the program and is always kept. Example: "kov-host --seconds 5 -guitrace x"
        // gives rest [kov-host, -guitrace, x] and seconds 5.
        if (i == 0 || !argument.startsWith(QLatin1String("--"))) {
            m_rest << argument;
            continue;
        }
        // Help wins only if no earlier argument failed; later arguments are not looked at.
        if (argument == QLatin1String("--help"))
            return Parse::Help;
        const bool known = argument == QLatin1String("--registry") || argument == QLatin1String("--call")
            || argument == QLatin1String("--seconds") || argument == QLatin1String("--screenshot");
        if (!known)
            return fail(QString("unknown option %1").arg(argument));
        // An option given as the last argument has no value to take.
        if (i + 1 >= arguments.size())
            return fail(QString("%1 needs a value").arg(argument));
        // The value is taken as is, even if it starts with dashes: "--call --help" queues a call
        // with the text "--help".
        const QString value = arguments.at(++i);
        if (argument == QLatin1String("--registry")) {
            m_registry = value;
        } else if (argument == QLatin1String("--call")) {
            // The option can be repeated; calls keep their command-line order.
            m_calls << value;
        } else if (argument == QLatin1String("--screenshot")) {
            m_screenshot = value;
        } else {
            bool ok = false;
            m_seconds = value.toInt(&ok);
            // Zero means close at once, and -1 (run until closed) is only the default, never a
            // given value; 86400 is one day.
            if (!ok || m_seconds < 0 || m_seconds > 24 * 3600)
                return fail(QString("--seconds needs a number from 0 to 86400, not \"%1\"").arg(value));
        }
    }
    return Parse::Run;
}

QString HostOptions::usage()
{
    return QStringLiteral(
        "usage: kov-host [--registry FILE] [--call \"path.member args\"]... [--seconds N] [--screenshot FILE]\n"
        "                [-<option> [value] ...]\n"
        "Shows the KOV control in a window. The control is registered into the registration file\n"
        "(by default kovclasses.ini beside this program) when the file lacks it.\n"
        "  --registry FILE     the registration file to use\n"
        "  --call TEXT         after the start, call a member of the control, for example\n"
        "                      --call \"app.log.write hello\"; repeatable, run in order;\n"
        "                      the calls after a connect wait until it has settled\n"
        "  --seconds N         close the window after N seconds (0: at once)\n"
        "  --screenshot FILE   save a PNG of the window just before it closes\n"
        "  --help              print this and start nothing\n"
        "Arguments with one dash are the control's and core's options, for example\n"
        "-settings_path DIR -log_path DIR -guitrace.\n"
        "Passwords are never taken from the command line: the administrator password is set\n"
        "through the menu entry \"Administrator password...\".\n"
        "Exit status:\n"
        "  0  the window was closed and every call ran and succeeded\n"
        "  1  the control could not be registered or created\n"
        "  2  the command line was wrong\n"
        "  3  a call failed\n"
        "  4  the window closed before every call could run, for example while a connection\n"
        "     was still being made (a long server list takes core a while to set up)\n");
}
