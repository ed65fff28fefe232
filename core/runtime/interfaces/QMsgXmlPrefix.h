#pragma once

// The namespace words of the message families: the prefix of every element
// in the prefixed XML form, and the last part of the family's namespace
// address (see kMsgXmlNamespaceBase).
namespace QMsgXmlPrefix {
inline constexpr char scheduler[] = "scheduler_messages";
inline constexpr char ovra[] = "ovra_messages";
inline constexpr char connectionManager[] = "connection_manager_messages";
} // namespace QMsgXmlPrefix
