/*
 * Registers one allocator per Ovra message and command by expanding both X-macro lists into
 * registerAllocator calls; a null manager registers nothing.
 */
#include "QOvraMessages.h"

#include "IfIoManager.h"
#include "QIoAllocator.h"

void registerOvraMessages(IfIoManager* io)
{
    if (!io)
        return;
#define KOV_OVRA_REGISTER_(Name) io->registerAllocator(If##Name::IID, Q##Name::registrationName(), new QIoAllocator<Q##Name>);
    KOV_OVRA_MESSAGES(KOV_OVRA_REGISTER_)
    KOV_OVRA_COMMANDS(KOV_OVRA_REGISTER_)
#undef KOV_OVRA_REGISTER_
}
