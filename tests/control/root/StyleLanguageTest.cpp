// The style sheet and language managers: which sheet is applied and recorded
// for each setting and styles folder, and which translations load.
#include "FileWriteCounter.h"
#include "LanguageManager.h"
#include "LocalSettingsFile.h"
#include "RootServiceFixture.h"
#include "StyleSheetManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// Reads the built-in sheet from the Qt resource, or returns an empty string when the resource
// cannot be opened; the first test asserts it is non-empty, so its "default" cases cannot pass by
// comparing two empty strings.
QString builtinSheet()
{
    QFile file(":/data/default_style.qss");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class StyleSheetTest : public RootServiceTest
{
protected:
    void TearDown() override
    {
        // Each test shares the one qApp, so a sheet applied by this test would otherwise still be
        // set when the next test starts.
        qApp->setStyleSheet(QString());
        RootServiceTest::TearDown();
    }
};

// A translation file of one text, made with lrelease in the lang folder.
void makeTranslation(const QString& folder, const QString& name, const QString& context,
                     const QString& source, const QString& translation)
{
    // Each call writes a `.ts` holding one context with one message, and lrelease then builds a
    // `.qm` of the same base name beside it in the folder.
    const QString ts = folder + "/" + name + ".ts";
    QFile file(ts);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                       "<TS version=\"2.1\" language=\"pl_PL\"><context><name>%1</name>"
                       "<message><source>%2</source><translation>%3</translation></message>"
                       "</context></TS>\n")
                   .arg(context, source, translation)
                   .toUtf8());
    file.close();
    // ASSERT in this void helper returns only from the helper, so the caller goes on after a
    // failed write or lrelease run.
    ASSERT_TRUE(runTool(KOV_LRELEASE, {"-silent", ts, "-qm", folder + "/" + name + ".qm"}));
}

} // namespace

TEST_F(StyleSheetTest, AppliesAndRecordsTheSheetOfTheSettings)
{
    ASSERT_FALSE(builtinSheet().isEmpty());
    const QByteArray kovSheet = "QWidget#kovProbe { background: #123456; }";
    const QByteArray winSheet = "QWidget#winProbe { background: #654321; }";
    // `files` says whether both sheet files exist, `setting` is the stored name (invalid for
    // none), `applied` is the name expected to be recorded back, and `sheet` is the text expected
    // on qApp.
    struct Case
    {
        const char* what;
        bool files;
        QVariant setting;
        QString applied;
        QString sheet;
    };
    // In "kov without its file" the setting names kov but there is no kov_style.qss, so init falls
    // back: it records "default" and applies the built-in sheet. A name with no sheet, such as
    // "dark", falls back the same way even though the files are present.
    const Case cases[] = {
        {"no styles folder and no setting", false, QVariant(), "default", builtinSheet()},
        {"kov with its file", true, "kov", "kov", kovSheet},
        {"win with its file", true, "win", "win", winSheet},
        {"kov without its file", false, "kov", "default", builtinSheet()},
        {"a name that is no sheet", true, "dark", "default", builtinSheet()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files and the stored setting are cleared at the start of each round, so a case
        // never sees files or a value left by the previous case.
        QFile::remove(appFolder() + "/styles/kov_style.qss");
        QFile::remove(appFolder() + "/styles/win_style.qss");
        if (c.files) {
            writeFile("styles/kov_style.qss", kovSheet);
            writeFile("styles/win_style.qss", winSheet);
        }
        removeLocal("styleSettings");
        if (c.setting.isValid())
            local("styleSettings")->setValue("styleSheet", c.setting);

        // A new manager is made for each case, so init reads this case's folder and setting.
        StyleSheetManager styles(qApp);
        EXPECT_TRUE(styles.init(&m_kov));
        EXPECT_EQ(c.sheet, qApp->styleSheet());
        // init records the name it applied, so a fallback overwrites the stored setting; for
        // example "dark" is stored as "default".
        EXPECT_EQ(c.applied, local("styleSettings")->value("styleSheet").toString());
        EXPECT_EQ(c.applied == "kov", styles.isKovStyle());
    }
}

// Each start records the sheet it applies: a name recorded already is not
// written again, as each write rewrites the whole local file (the address
// book in it too).
TEST_F(StyleSheetTest, AStartWithItsSheetRecordedLeavesTheLocalFileAsItIs)
{
    writeFile("styles/kov_style.qss", "QWidget#kovProbe { background: #123456; }");
    local("styleSettings")->setValue("styleSheet", "kov");
    // The counter starts watching before init, so any write init makes to the local file would be
    // counted.
    FileWriteCounter writes(localSettingsFile());
    ASSERT_TRUE(writes.isWatching());

    StyleSheetManager styles(qApp);
    EXPECT_TRUE(styles.init(&m_kov));
    EXPECT_TRUE(styles.isKovStyle());
    EXPECT_EQ(0, writes.count());
}

TEST_F(StyleSheetTest, AddsOnlyNewNamesOfReadableFiles)
{
    writeFile("styles/extra.qss", "QLabel { color: red; }");
    StyleSheetManager styles(qApp);
    // "default" is already taken, so adding it is refused even with a readable file. "missing" is
    // refused because its file is absent, and that name then cannot be selected.
    EXPECT_FALSE(styles.addStyle("default", "styles/extra.qss"));
    EXPECT_FALSE(styles.addStyle("missing", "styles/missing.qss"));
    EXPECT_FALSE(styles.setStyle("missing"));
    EXPECT_TRUE(styles.addStyle("extra", "styles/extra.qss"));
    EXPECT_TRUE(styles.setStyle("extra"));
    EXPECT_EQ(QString("QLabel { color: red; }"), qApp->styleSheet());
    EXPECT_FALSE(styles.isKovStyle());
}

TEST_F(RootServiceTest, LanguageLoadsBothTranslationsOfAKnownLanguageOnly)
{
    const QString lang = appFolder() + "/lang";
    ASSERT_TRUE(QDir().mkpath(lang));
    // Translations for both pl and de are built, so the de case shows that files which are present
    // still stay unloaded when the control does not know the language.
    for (const char* code : {"pl", "de"}) {
        makeTranslation(lang, QString("qt_") + code, "QPlatformTheme", "Cancel", "Anuluj");
        makeTranslation(lang, QString("kov_") + code, "QMessageDialog", " (%1 messages left)",
                        " (pozostało wiadomości: %1)");
    }
    struct Case
    {
        const char* what;
        QVariant language;
        bool known;
        QString qtText;
        QString kovText;
    };
    const Case cases[] = {
        {"Polish", "pl", true, "Anuluj", " (pozostało wiadomości: %1)"},
        {"a language the control does not know", "de", false, "Cancel", " (%1 messages left)"},
        {"English by default, without files", QVariant(), true, "Cancel", " (%1 messages left)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeLocal("languageSettings");
        if (c.language.isValid())
            local("languageSettings")->setValue("language", c.language);
        LanguageManager languages(qApp);
        // init's result tells whether the language is known; with no setting it is true and the
        // texts stay untranslated.
        EXPECT_EQ(c.known, languages.init(&m_kov));
        EXPECT_EQ(c.qtText, QCoreApplication::translate("QPlatformTheme", "Cancel"));
        EXPECT_EQ(c.kovText, QCoreApplication::translate("QMessageDialog", " (%1 messages left)"));
    }
    // The translators leave the application with their manager.
    EXPECT_EQ(QString("Cancel"), QCoreApplication::translate("QPlatformTheme", "Cancel"));
}
