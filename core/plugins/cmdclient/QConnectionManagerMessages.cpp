/*
 * Registers one allocator per connection-manager message class with an I/O manager, each under its
 * interface id and registration name.
 */
#include "QConnectionManagerMessages.h"

#include "IfIoManager.h"
#include "QIoAllocator.h"

namespace {

template <class T>
void registerOne(IfIoManager* io)
{
    io->registerAllocator(T::Interface::IID, T::registrationName(), new QIoAllocator<T>);
}

} // namespace

void QConnectionManagerMessages::registerAllocators(IfIoManager* io)
{
    // A null manager registers nothing.
    if (!io)
        return;
    registerOne<QCloseConnectionMsg>(io);
    registerOne<QLoginCmd>(io);
    registerOne<QGetFileList>(io);
    registerOne<QGetFile>(io);
    registerOne<QSaveFile>(io);
}
