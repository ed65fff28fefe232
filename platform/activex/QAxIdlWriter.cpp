/*
 * Turns a factory's classes into one IDL text. write validates every key and declares one
 * interface per class, then writeClass emits a dispatch interface, an events interface and a
 * coclass for each class. The members come from QAxMembers under the class's exposure setting.
 * methodText and writeProperty format single entries, and idlType maps meta-types to IDL types,
 * using the set of the factory's keys to recognise objects of the library's own classes. m_keys
 * and m_classes are filled by write, so the other methods give library interface types only after
 * it has run.
 */
#include "QAxIdlWriter.h"

#include "QAxFactory.h"
#include "QAxMembers.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QMetaType>
#include <QTextStream>
#include <QUuid>
#include <QWidget>

namespace {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QAxIdlWriter::QAxIdlWriter(const QAxFactory& factory)
    : m_factory(factory)
{
}

QString QAxIdlWriter::errorString() const
{
    return m_error;
}

QString QAxIdlWriter::write()
{
    m_keys = m_factory.featureList();
    m_classes = QSet<QString>(m_keys.begin(), m_keys.end());
    // All classes are checked before any text is written, so a single class without its ids yields
    // an empty result with the reason from validateClass in m_error.
    for (const QString& key : m_keys) {
        if (!m_factory.validateClass(key, &m_error))
            return QString();
    }

    const QString library = m_factory.typeLibName();
    const QString version = m_factory.typeLibVersion();
    QString text;
    QTextStream out(&text);
    // The library header's uuid, version and locale come from the factory; the helpstring joins
    // name and version, e.g. "fooLib 1.0 Type Library".
    out << "// Interface definition of the type library " << library << ",\n"
        << "// written from the meta-objects of its classes.\n\n"
        << "import \"ocidl.idl\";\n"
        << "#include <olectl.h>\n\n"
        << "[\n"
        << "\tuuid(" << uuidText(m_factory.typeLibID()) << "),\n"
        << "\tversion(" << version << "),\n"
        << "\tlcid(0x" << QString::number(QAxFactory::typeLibLocale(), 16) << "),\n"
        << "\thelpstring(\"" << library << ' ' << version << " Type Library\")\n"
        << "]\n"
        << "library " << library << "\n{\n"
        << "\timportlib(\"stdole32.tlb\");\n"
        << "\timportlib(\"stdole2.tlb\");\n\n";
    // Declared first, so that members may hand out objects of any class.
    for (const QString& key : m_keys)
        out << "\tdispinterface I" << key << ";\n";
    for (const QString& key : m_keys)
        writeClass(out, key);
    out << "};\n";
    out.flush();
    return text;
}

void QAxIdlWriter::writeClass(QTextStream& out, const QString& key) const
{
    const QMetaObject* metaObject = m_factory.metaObject(key);
    const QAxMembers members(metaObject, m_factory.exposeToSuperClass(key));

    // A dispatch interface cannot hold two members of one name: the first
    // one is published, the others are noted.
    QSet<QString> names;
    // Records every name it sees and reports whether it was seen before, so the first member of a
    // name wins; properties are checked first, so a property shadows a slot of the same name.
    const auto isTaken = [&names](const char* name) {
        const QString text = QLatin1String(name);
        const bool taken = names.contains(text);
        names.insert(text);
        return taken;
    };
    // Dispatch ids run from 1 through the properties and on through the methods: two properties
    // and one method get 1, 2 and 3.
    int id = 0;

    out << "\n\t[\n"
        << "\t\tuuid(" << uuidText(m_factory.interfaceID(key)) << "),\n"
        << "\t\thelpstring(\"" << key << " Interface\")\n"
        << "\t]\n"
        << "\tdispinterface I" << key << "\n\t{\n"
        << "\tproperties:\n";
    for (const QMetaProperty& property : members.properties()) {
        if (isTaken(property.name()))
            out << "\t\t// not published, the name is taken: property " << property.name() << "\n";
        else
            writeProperty(out, property, ++id);
    }
    out << "\tmethods:\n";
    writeMethods(out, members.methods(), isTaken, id);
    out << "\t};\n";

    // The events interface numbers and names its signals afresh, so a signal may share a name with
    // a property or slot.
    id = 0;
    names.clear();
    out << "\n\t[\n"
        << "\t\tuuid(" << uuidText(m_factory.eventsID(key)) << "),\n"
        << "\t\thelpstring(\"" << key << " Events Interface\")\n"
        << "\t]\n"
        << "\tdispinterface I" << key << "Events\n\t{\n"
        << "\tproperties:\n"
        << "\tmethods:\n";
    writeMethods(out, members.events(), isTaken, id);
    out << "\t};\n";

    out << "\n\t[\n";
    // Widgets are marked as controls; the meta-object exists here, since write validated the key.
    if (metaObject->inherits(&QWidget::staticMetaObject))
        out << "\t\tcontrol,\n";
    if (!m_factory.isCreatable(key))
        out << "\t\tnoncreatable,\n";
    out << "\t\thelpstring(\"" << key << " Class\"),\n"
        << "\t\tuuid(" << uuidText(m_factory.classID(key)) << ")\n"
        << "\t]\n"
        << "\tcoclass " << key << "\n\t{\n"
        << "\t\t[default] dispinterface I" << key << ";\n"
        << "\t\t[default, source] dispinterface I" << key << "Events;\n"
        << "\t};\n";
}

void QAxIdlWriter::writeMethods(QTextStream& out, const QVector<QMetaMethod>& methods,
                                const std::function<bool(const char*)>& isTaken, int& id) const
{
    for (const QMetaMethod& method : methods) {
        // Overloads for default arguments are described by the full one.
        if (method.attributes() & QMetaMethod::Cloned)
            continue;
        if (isTaken(method.name()))
            out << "\t\t// not published, the name is taken: " << method.methodSignature() << "\n";
        else
            out << "\t\t" << methodText(method, ++id) << ";\n";
    }
}

void QAxIdlWriter::writeProperty(QTextStream& out, const QMetaProperty& property, int id) const
{
    // Enum properties are published as int whatever their enum type.
    const QString type = property.isEnumType() ? QStringLiteral("int") : idlType(property.userType(), property.typeName());
    out << "\t\t[id(" << id << ')' << (property.isWritable() ? "" : ", readonly") << "] " << type << ' '
        << property.name() << ";\n";
}

QString QAxIdlWriter::methodText(const QMetaMethod& method, int id) const
{
    QStringList parameters;
    const QList<QByteArray> types = method.parameterTypes();
    const QList<QByteArray> names = method.parameterNames();
    for (int i = 0; i < method.parameterCount(); ++i) {
        // Unnamed parameters are called p followed by their index, so a slot zoom(double) gives
        // "[in] double p0".
        const QByteArray name = names.value(i).isEmpty() ? "p" + QByteArray::number(i) : names.value(i);
        parameters << QString("[in] %1 %2").arg(idlType(method.parameterType(i), types.value(i)),
                                                QString::fromLatin1(name));
    }
    return QString("[id(%1)] %2 %3(%4)")
        .arg(id)
        .arg(idlType(method.returnType(), method.typeName()), QString::fromLatin1(method.name()),
             parameters.join(", "));
}

QString QAxIdlWriter::idlType(int typeId, const QByteArray& typeName) const
{
    switch (typeId) {
    case QMetaType::Void: return QStringLiteral("void");
    case QMetaType::Bool: return QStringLiteral("VARIANT_BOOL");
    case QMetaType::Char:
    case QMetaType::SChar: return QStringLiteral("char");
    case QMetaType::UChar: return QStringLiteral("unsigned char");
    case QMetaType::Short: return QStringLiteral("short");
    case QMetaType::UShort: return QStringLiteral("unsigned short");
    case QMetaType::Int:
    case QMetaType::Long: return QStringLiteral("int");
    case QMetaType::UInt:
    case QMetaType::ULong: return QStringLiteral("unsigned int");
    case QMetaType::LongLong: return QStringLiteral("hyper");
    case QMetaType::ULongLong: return QStringLiteral("unsigned hyper");
    case QMetaType::Float: return QStringLiteral("float");
    case QMetaType::Double: return QStringLiteral("double");
    case QMetaType::QString: return QStringLiteral("BSTR");
    case QMetaType::QByteArray: return QStringLiteral("SAFEARRAY(BYTE)");
    case QMetaType::QStringList: return QStringLiteral("SAFEARRAY(BSTR)");
    case QMetaType::QVariantList: return QStringLiteral("SAFEARRAY(VARIANT)");
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: return QStringLiteral("DATE");
    case QMetaType::QColor: return QStringLiteral("OLE_COLOR");
    case QMetaType::QFont: return QStringLiteral("IFontDisp*");
    case QMetaType::QPixmap:
    case QMetaType::QImage: return QStringLiteral("IPictureDisp*");
    default: break;
    }
    // UnknownType is excluded before its flags are asked for.
    const bool isObject = typeId == QMetaType::QObjectStar
        || (typeId != QMetaType::UnknownType && (QMetaType::typeFlags(typeId) & QMetaType::PointerToQObject));
    if (isObject) {
        // An object of a class of this library is described by its interface.
        QByteArray className = typeName;
        // Drops the trailing star: "Viewer*" is looked up as "Viewer" and, when the factory
        // publishes that key, becomes "IViewer*"; pointers to other objects become IDispatch*.
        className.chop(1);
        if (m_classes.contains(QString::fromLatin1(className)))
            return 'I' + QString::fromLatin1(typeName);
        return QStringLiteral("IDispatch*");
    }
    // Anything else travels as a variant.
    return QStringLiteral("VARIANT");
}
