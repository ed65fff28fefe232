#pragma once

#include <QHash>
#include <QString>

class KovInterface;
class QApplication;

// The look of the whole control: up to three named style sheets (the built-in
// "default", and "win" and "kov" from the application's styles folder), one of
// them applied to the application at start as the machine's settings say.
class StyleSheetManager
{
    Q_DISABLE_COPY(StyleSheetManager)

public:
    // Reads the built-in sheet and the two sheets of the styles folder.
    explicit StyleSheetManager(QApplication* application);

    // Stores the text of a file of the application folder under a new name;
    // false for a known name or a file that cannot be read.
    bool addStyle(const QString& name, const QString& file);
    // Applies a stored sheet and records it in the machine's settings.
    bool setStyle(const QString& name);
    // Applies the sheet of the settings, "default" when it names none.
    bool init(KovInterface* root);
    bool isKovStyle() const;

private:
    QApplication* m_application;
    KovInterface* m_root = nullptr;
    QString m_current;
    QHash<QString, QString> m_sheets;
};
