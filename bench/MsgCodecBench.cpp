// Messages per second through the message model: create a command through
// its allocator, fill its request, write it, create a second one and read it
// back, release both. Binary and XML (plain and prefixed), for a small record
// and for a record holding a list of 100 records.
//
// Usage: msg_codec_bench [seconds per case, default 1]

#include "IfCmd.h"
#include "QCmd.h"
#include "QIoAllocator.h"
#include "QMsgBinStream.h"
#include "QMsgRecord.h"
#include "QMsgXmlStream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// The four fields named in the macro are what the binary and XML forms write and read. The prefix
// is used when the XML form is prefixed.
struct QBenchLoginReq
{
    QString address;
    int port = 0;
    QString login;
    QString password;
    KOV_MSG_RECORD(QBenchLoginReq, QMsgXmlPrefix::connectionManager, address, port, login, password)
};

struct QBenchTask
{
    QString id;
    QString name;
    bool status = false;
    KOV_MSG_RECORD(QBenchTask, QMsgXmlPrefix::scheduler, id, name, status)
};

// The large case: one field holding a list of QBenchTask records, each written in full.
struct QBenchTasksReq
{
    QList<QBenchTask> taskList;
    KOV_MSG_RECORD(QBenchTasksReq, QMsgXmlPrefix::scheduler, taskList)
};

// Serves as the reply type for both commands. Only requests are written and read here.
struct QBenchEmpty
{
    KOV_MSG_EMPTY_RECORD(QBenchEmpty, QMsgXmlPrefix::scheduler)
};

inline constexpr Uuid IID_IfBenchLogin{0x0BE7C400, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr Uuid IID_IfBenchTasks{0x0BE7C400, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};

// Each interface pairs a request type with the reply type and an id, and the classes below
// implement them for the allocators in main.
KOV_CMD_INTERFACE(IfBenchLogin, QBenchLoginReq, QBenchEmpty, IID_IfBenchLogin)
KOV_CMD_INTERFACE(IfBenchTasks, QBenchTasksReq, QBenchEmpty, IID_IfBenchTasks)
KOV_CMD_CLASS(QBenchLogin, QBenchLoginReq, QBenchEmpty, IfBenchLogin)
KOV_CMD_CLASS(QBenchTasks, QBenchTasksReq, QBenchEmpty, IfBenchTasks)

enum class Form { Binary, Xml, XmlPrefixed };

// Aborts the whole program if the allocator fails, so every measured round trip really holds two
// objects.
template <class T>
typename T::Interface* create(QIoAllocator<T>& allocator)
{
    void* out = nullptr;
    if (!allocator.create(&out))
        std::abort();
    return static_cast<typename T::Interface*>(out);
}

// One message's road: create, fill, write, create, read, release.
template <class T>
bool roundTrip(QIoAllocator<T>& allocator, Form form, const std::function<void(typename T::Interface*)>& fill)
{
    // Both objects come from the same allocator. The second starts empty and is filled only by
    // reading what the first wrote.
    auto* sent = create(allocator);
    fill(sent);
    auto* received = create(allocator);
    bool ok = false;
    if (form == Form::Binary) {
        // The buffer is sized exactly to the request, left uninitialised because writing fills it.
        // Both streams share it, so reading starts at the bytes just written.
        QByteArray buffer(sent->requestBinarySize(), Qt::Uninitialized);
        QMsgBinStream out = QMsgBinStream::forWriting(buffer);
        QMsgBinStream in = QMsgBinStream::forReading(buffer);
        ok = sent->writeRequestBinary(out) && received->readRequestBinary(in);
    } else {
        QByteArray text;
        QXmlStreamWriter writer(&text);
        QMsgXmlStream out;
        out.writer = &writer;
        out.prefixed = form == Form::XmlPrefixed;
        sent->writeRequestXml(out);
        QXmlStreamReader reader(text);
        QMsgXmlStream in;
        in.reader = &reader;
        // In the XML case, only the read's result decides ok.
        ok = received->readRequestXml(in);
    }
    // Both objects are released in every round trip, including failed ones.
    sent->decRef();
    received->decRef();
    return ok;
}

// Checks the clock only every 64 round trips, so clock reads add little to the per-message cost.
// The first failure exits with 1. Example: 640000 messages in 1.0 s prints 640000 messages/s and
// 1.56 us/message.
void run(const char* name, double seconds, const std::function<bool()>& once)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto stop = start + std::chrono::duration<double>(seconds);
    long long count = 0;
    while (Clock::now() < stop) {
        for (int i = 0; i < 64; ++i) {
            if (!once()) {
                std::fprintf(stderr, "%s: round trip failed\n", name);
                std::exit(1);
            }
        }
        count += 64;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%-34s %12.0f messages/s  %9.2f us/message\n", name, count / elapsed, 1e6 * elapsed / count);
}

} // namespace

int main(int argc, char** argv)
{
    // The first argument gives the seconds per case; without it, each case runs for 1 s.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;

    QIoAllocator<QBenchLogin> logins;
    const auto fillLogin = [](IfBenchLogin* command) {
        QBenchLoginReq* request = cmdRequest(command);
        request->address = QStringLiteral("recorder-01.example");
        request->port = 5000;
        request->login = QStringLiteral("operator");
        request->password = QStringLiteral("secret");
    };

    QIoAllocator<QBenchTasks> tasks;
    QList<QBenchTask> hundred;
    // Ids task.000 to task.099; even-numbered tasks have status true.
    for (int i = 0; i < 100; ++i)
        hundred.append(QBenchTask{QStringLiteral("task.%1").arg(i, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("Task number %1").arg(i), i % 2 == 0});
    // Copies the whole list into each new request, so the copy counts in each measured message.
    const auto fillTasks = [&hundred](IfBenchTasks* command) { cmdRequest(command)->taskList = hundred; };

    const struct
    {
        const char* name;
        Form form;
    } forms[] = {{"binary", Form::Binary}, {"xml", Form::Xml}, {"xml prefixed", Form::XmlPrefixed}};

    for (const auto& form : forms) {
        // The temporary name lives until the end of the full expression, so constData stays valid
        // throughout run.
        run((QByteArray("small record, ") + form.name).constData(), seconds,
            [&] { return roundTrip<QBenchLogin>(logins, form.form, fillLogin); });
    }
    for (const auto& form : forms) {
        run((QByteArray("100-item record, ") + form.name).constData(), seconds,
            [&] { return roundTrip<QBenchTasks>(tasks, form.form, fillTasks); });
    }
    return 0;
}
