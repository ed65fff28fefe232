#pragma once

#include "IfCmdLine.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

// The start-up options of core, read once while the application object is
// built: group "CORE" of "/core.ini" in the application folder first, then the
// argument list, whose options replace file keys of the same name. Names are
// compared exactly (case-sensitive). Read-only once loaded, so any thread may
// ask without a lock.
class QCoreCmdLine final : public IfCmdLine
{
    Q_DISABLE_COPY(QCoreCmdLine)

public:
    QCoreCmdLine(const QString& applicationDirectory, const QStringList& arguments);
    ~QCoreCmdLine();

    // Reads the file, then the arguments. Called once, before anyone asks.
    void load();

    // IfCmdLine
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool contains(const QString& name) override;
    bool contains(const wchar_t* name) override;
    QVariant value(const QString& name, const QVariant& defaultValue) override;
    const wchar_t* value(const wchar_t* name) override;

    virtual bool _query(const Uuid& id, void** out);

private:
    struct Entry
    {
        QVariant value;
        // The value as text, kept so that a plain pointer to it can be handed
        // out for as long as the command line lives.
        std::wstring text;
    };

    void readIniFile();
    void parseArguments();
    void store(const QString& name, const QVariant& value);
    static std::wstring textOf(const QVariant& value);

    QString m_applicationDirectory;
    QStringList m_arguments;
    QHash<QString, Entry> m_options;
};
