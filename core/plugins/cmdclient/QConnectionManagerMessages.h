#pragma once

#include "IfConnectionManagerMessages.h"
#include "QCmd.h"
#include "QMsg.h"

class IfIoManager;

// The message and command classes of the connection-manager messages; each
// is registered under its interface identifier and its class name without
// the leading "Q".
KOV_MSG_CLASS(QCloseConnectionMsg, QCloseConnection, IfCloseConnectionMsg)
KOV_CMD_CLASS(QLoginCmd, QLoginRequest, QLoginResponse, IfLoginCmd)
KOV_CMD_CLASS(QGetFileList, QGetFileListRequest, QGetFileListResponse, IfGetFileList)
KOV_CMD_CLASS(QGetFile, QGetFileRequest, QGetFileResponse, IfGetFile)
KOV_CMD_CLASS(QSaveFile, QSaveFileRequest, QSaveFileResponse, IfSaveFile)

namespace QConnectionManagerMessages {

inline constexpr int count = 5;

// Registers the five allocators with `io`: "CloseConnectionMsg", "LoginCmd",
// "GetFileList", "GetFile", "SaveFile", in this order.
void registerAllocators(IfIoManager* io);

} // namespace QConnectionManagerMessages
