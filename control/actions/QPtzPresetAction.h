#pragma once

#include <QAction>
#include <QVariantHash>

class KovInterface;

// Recalls or saves one preset of the current camera per trigger. Its icon
// carries the preset number; its text names the preset as the current
// camera knows it. A parameter other than "recall.N" or "save.N" gives a
// disabled action without text that sends nothing.
class QPtzPresetAction : public QAction
{
    Q_OBJECT
    Q_DISABLE_COPY(QPtzPresetAction)

public:
    // The parameter is "recall" or "save", ".", and the preset number.
    QPtzPresetAction(KovInterface* kov, const QString& param, const QVariantHash& params, QObject* parent);

    bool isRecall() const { return m_recall; }
    int preset() const { return m_preset; }

public slots:
    void performAction();
    // The current camera changed: the text follows its name of the preset.
    void setPresetToolTip();

private:
    // The current camera's name of the preset; false when there is no
    // current camera in core.
    bool currentPresetName(QString* name) const;
    void paintIcon();

    KovInterface* m_kov;
    bool m_recall = false;
    int m_preset = -1;
    QString m_param;
    bool m_known = false;
};
