#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class KovInterface;
class QApplication;
class QTranslator;

// The language of the control's texts: two translators, one for Qt's own
// texts and one for the control's, installed into the application at once and
// loaded at start with the machine's chosen language ("pl" or "en").
class LanguageManager
{
    Q_DISABLE_COPY(LanguageManager)

public:
    explicit LanguageManager(QApplication* application);
    ~LanguageManager();

    // Loads lang/qt_<code> and lang/kov_<code> of the application folder for
    // the language of the settings; false for a language the control does
    // not know, which keeps the source texts.
    bool init(KovInterface* root);

private:
    QApplication* m_application;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<QTranslator> m_kovTranslator;
    // Code and display name of each language, in the control's order.
    QList<QPair<QString, QString>> m_languages;
};
