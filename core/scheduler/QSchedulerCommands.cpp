/*
 * Registers one IO allocator per scheduler command by expanding the command list macro into
 * registerAllocator calls; a null manager gets none.
 */
#include "QSchedulerCommands.h"

#include "IfIoManager.h"
#include "QIoAllocator.h"

namespace QSchedulerCommands {

void registerAllocators(IfIoManager* io)
{
    if (!io)
        return;
#define KOV_REGISTER_SCHEDULER_CMD_(Name) \
    io->registerAllocator(If##Name::IID, Q##Name::registrationName(), new QIoAllocator<Q##Name>);
    KOV_SCHEDULER_COMMANDS(KOV_REGISTER_SCHEDULER_CMD_)
#undef KOV_REGISTER_SCHEDULER_CMD_
}

} // namespace QSchedulerCommands
