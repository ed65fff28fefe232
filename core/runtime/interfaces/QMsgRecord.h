#pragma once

#include "QMsgXmlPrefix.h"

#include <tuple>
#include <type_traits>

// Declaring a message record. A record is a plain value type: its fields
// are ordinary members with their defaults, and one line after them lists
// the fields in their serialised order. Everything else (binary size, both
// binary and XML writers and readers, nested records and lists of records)
// follows from the field types:
//
//     struct QAddEventReq
//     {
//         QString taskId;
//         QString factoryId;
//         KOV_MSG_RECORD(QAddEventReq, QMsgXmlPrefix::scheduler, taskId, factoryId)
//     };
//
// The XML element of each field is the member's name; the record's root
// element is the record's name without its leading "Q". A record without
// fields uses KOV_MSG_EMPTY_RECORD. A record whose element names differ from
// its members' names defines msgFields() by hand with msgField().
//
// Field types: QString, bool, int, qint64, QByteArray, QStringList,
// std::array<bool, N>, another record, and QList of another record.
//
// The prefix is the family's namespace word; it only counts on the record
// that is a message's body, request or response (nested records and list
// items are written in the family of the record that holds them).

// One field: the member and its element name.
template <class R, class T>
struct QMsgField
{
    using Record = R;
    using Type = T;
    T R::*member;
    const char* element;
};

template <class R, class T>
constexpr QMsgField<R, T> msgField(T R::*member, const char* element)
{
    return QMsgField<R, T>{member, element};
}

// True for a type declared as a record.
template <class R, class = void>
struct QMsgIsRecord : std::false_type
{
};

template <class R>
struct QMsgIsRecord<R, std::void_t<decltype(R::msgFields())>> : std::true_type
{
};

template <class R>
inline constexpr bool isMsgRecord = QMsgIsRecord<R>::value;

#define KOV_MSG_RECORD_NAMES(Record, Prefix) \
    static constexpr const char* msgXmlName() { return #Record + 1; } \
    static constexpr const char* msgXmlPrefix() { return Prefix; }

#define KOV_MSG_RECORD(Record, Prefix, ...) \
    KOV_MSG_RECORD_NAMES(Record, Prefix) \
    static constexpr auto msgFields() { return std::make_tuple(KOV_MSG_FIELDS_(Record, __VA_ARGS__)); }

#define KOV_MSG_EMPTY_RECORD(Record, Prefix) \
    KOV_MSG_RECORD_NAMES(Record, Prefix) \
    static constexpr std::tuple<> msgFields() { return {}; }

// Expansion of the field list: one msgField per member, up to 32 members.
#define KOV_MSG_EXPAND_(x) x
#define KOV_MSG_FIELD_(R, f) msgField(&R::f, #f)

#define KOV_MSG_F1_(R, a) KOV_MSG_FIELD_(R, a)
#define KOV_MSG_F2_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F1_(R, __VA_ARGS__))
#define KOV_MSG_F3_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F2_(R, __VA_ARGS__))
#define KOV_MSG_F4_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F3_(R, __VA_ARGS__))
#define KOV_MSG_F5_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F4_(R, __VA_ARGS__))
#define KOV_MSG_F6_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F5_(R, __VA_ARGS__))
#define KOV_MSG_F7_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F6_(R, __VA_ARGS__))
#define KOV_MSG_F8_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F7_(R, __VA_ARGS__))
#define KOV_MSG_F9_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F8_(R, __VA_ARGS__))
#define KOV_MSG_F10_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F9_(R, __VA_ARGS__))
#define KOV_MSG_F11_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F10_(R, __VA_ARGS__))
#define KOV_MSG_F12_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F11_(R, __VA_ARGS__))
#define KOV_MSG_F13_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F12_(R, __VA_ARGS__))
#define KOV_MSG_F14_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F13_(R, __VA_ARGS__))
#define KOV_MSG_F15_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F14_(R, __VA_ARGS__))
#define KOV_MSG_F16_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F15_(R, __VA_ARGS__))
#define KOV_MSG_F17_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F16_(R, __VA_ARGS__))
#define KOV_MSG_F18_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F17_(R, __VA_ARGS__))
#define KOV_MSG_F19_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F18_(R, __VA_ARGS__))
#define KOV_MSG_F20_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F19_(R, __VA_ARGS__))
#define KOV_MSG_F21_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F20_(R, __VA_ARGS__))
#define KOV_MSG_F22_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F21_(R, __VA_ARGS__))
#define KOV_MSG_F23_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F22_(R, __VA_ARGS__))
#define KOV_MSG_F24_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F23_(R, __VA_ARGS__))
#define KOV_MSG_F25_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F24_(R, __VA_ARGS__))
#define KOV_MSG_F26_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F25_(R, __VA_ARGS__))
#define KOV_MSG_F27_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F26_(R, __VA_ARGS__))
#define KOV_MSG_F28_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F27_(R, __VA_ARGS__))
#define KOV_MSG_F29_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F28_(R, __VA_ARGS__))
#define KOV_MSG_F30_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F29_(R, __VA_ARGS__))
#define KOV_MSG_F31_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F30_(R, __VA_ARGS__))
#define KOV_MSG_F32_(R, a, ...) KOV_MSG_FIELD_(R, a), KOV_MSG_EXPAND_(KOV_MSG_F31_(R, __VA_ARGS__))
#define KOV_MSG_PICK_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, NAME, ...) NAME
#define KOV_MSG_FIELDS_(R, ...) \
    KOV_MSG_EXPAND_(KOV_MSG_PICK_(__VA_ARGS__, KOV_MSG_F32_, KOV_MSG_F31_, KOV_MSG_F30_, KOV_MSG_F29_, KOV_MSG_F28_, KOV_MSG_F27_, KOV_MSG_F26_, KOV_MSG_F25_, KOV_MSG_F24_, KOV_MSG_F23_, KOV_MSG_F22_, KOV_MSG_F21_, KOV_MSG_F20_, KOV_MSG_F19_, KOV_MSG_F18_, KOV_MSG_F17_, KOV_MSG_F16_, KOV_MSG_F15_, KOV_MSG_F14_, KOV_MSG_F13_, KOV_MSG_F12_, KOV_MSG_F11_, KOV_MSG_F10_, KOV_MSG_F9_, KOV_MSG_F8_, KOV_MSG_F7_, KOV_MSG_F6_, KOV_MSG_F5_, KOV_MSG_F4_, KOV_MSG_F3_, KOV_MSG_F2_, KOV_MSG_F1_, unused)(R, __VA_ARGS__))
