/*
 * Installs two translators into the application at construction: one for Qt's own texts and one
 * for the control's. init fills them only when it finds a known language code. It reads the code
 * from the machine's "languageSettings" and falls back to "en" without a root or settings manager.
 * A code outside the list leaves both translators empty.
 */
#include "LanguageManager.h"

#include "ApplicationFolder.h"
#include "KovInterface.h"
#include "LocalSettingsInterface.h"
#include "SettingsManagerInterface.h"

#include <QApplication>
#include <QTranslator>

#include <algorithm>

LanguageManager::LanguageManager(QApplication* application)
    : m_application(application)
    , m_qtTranslator(std::make_unique<QTranslator>())
    , m_kovTranslator(std::make_unique<QTranslator>())
{
    m_application->installTranslator(m_qtTranslator.get());
    m_application->installTranslator(m_kovTranslator.get());
    m_languages.append(qMakePair(QString("pl"), QString("Polski")));
    m_languages.append(qMakePair(QString("en"), QString("English (US)")));
}

// The translators take themselves out of the application as they go.
LanguageManager::~LanguageManager() = default;

bool LanguageManager::init(KovInterface* root)
{
    QString code = "en";
    if (root && root->settingsManager()) {
        std::unique_ptr<LocalSettingsInterface> settings(
            root->settingsManager()->localSettings("languageSettings"));
        code = settings->value("language", code).toString();
    }
    // This is a linear search over the language codes. For example, a stored "de" finds no match,
    // so init returns false before either file is loaded.
    const auto known = std::find_if(m_languages.cbegin(), m_languages.cend(),
                                    [&code](const QPair<QString, QString>& language) {
                                        return language.first == code;
                                    });
    if (known == m_languages.cend())
        return false;

    // A missing file leaves its translator empty; the texts stay as they are.
    const QString folder = applicationFolder() + "/lang";
    static_cast<void>(m_qtTranslator->load("qt_" + code, folder));
    static_cast<void>(m_kovTranslator->load("kov_" + code, folder));
    return true;
}
