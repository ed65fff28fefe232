/*
 * Builds the about box in code, then fills in branding from the kov interface: the logo goes into
 * the picture label, and the tagged strings in the text are passed to the branding data for
 * replacing. Without kov or branding data the box shows the text with its tags and no picture. Its
 * size is fixed only after all contents are set, so the fixed size fits them.
 */
#include "QAboutDialog.h"

#include "DealerDataInterface.h"
#include "KovInterface.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Strings are translated under the context "QAboutDialogClass", the form's object name.
QString aboutDialogText(const char* source)
{
    return QCoreApplication::translate("QAboutDialogClass", source);
}

} // namespace

QAboutDialog::QAboutDialog(KovInterface* kov, QWidget* parent)
    : QDialog(parent)
{
    setupForm();
    DealerDataInterface* dealers = kov ? kov->dealerData() : nullptr;
    if (dealers)
        m_pixmapLabel->setPixmap(dealers->logo());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The text given to replaceTaggedStrings is the translated one, with its braced tags still in
    // it.
    if (dealers)
        m_infoLabel->setText(dealers->replaceTaggedStrings(m_infoLabel->text()));
    // The frame hint above means nothing to X11 window managers: fix the size
    // to what the contents need.
    setFixedSize(sizeHint());
}

QAboutDialog::~QAboutDialog() = default;

void QAboutDialog::setupForm()
{
    setObjectName(QStringLiteral("QAboutDialogClass"));
    // This starting size is only temporary, because the constructor later fixes the size to
    // sizeHint().
    resize(344, 112);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWindowTitle(aboutDialogText("About..."));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    // The form's base font is the default UI font; the lines themselves are
    // in 8-point type.
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
    // The braced words are tags for the branding data to fill in; translations must keep them as
    // they are.
    m_infoLabel->setText(aboutDialogText(
        "<html><head/><body>"
        "<p align=\"center\"><span style=\" font-size:8pt;\">{longName}</span></p>"
        "<p align=\"center\"><span style=\" font-size:8pt;\">{about}</span></p>"
        "<p align=\"center\"><span style=\" font-size:8pt;\">{url}</span></p>"
        "</body></html>"));
    verticalLayout->addWidget(m_infoLabel);

    m_pixmapLabel = new QLabel(this);
    m_pixmapLabel->setObjectName(QStringLiteral("pixmapLabel"));
    m_pixmapLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_pixmapLabel->setScaledContents(false);
    m_pixmapLabel->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(m_pixmapLabel);

    m_okPushButton = new QPushButton(aboutDialogText("OK"), this);
    m_okPushButton->setObjectName(QStringLiteral("okPushButton"));
    verticalLayout->addWidget(m_okPushButton);
    // String-based connection: OK accepts the dialog, ending its exec() with Accepted.
    connect(m_okPushButton, SIGNAL(clicked()), this, SLOT(accept()));
}
