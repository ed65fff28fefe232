// Renders the vector drawings of the control's resource bundle into PNG files
// at build time: the theme icons named by the icon map and our own drawings.
//
// Input: one job file, one picture a line, fields separated by tabs:
//   output.png  source.svg  width  height  rotation  tint
// rotation is in degrees about the picture's centre (0 for none); tint is a
// colour "#rrggbb" that replaces every drawn colour while keeping the
// coverage (for one-colour glyphs), or "-" for none. The drawing is scaled to
// fit the picture, aspect ratio kept, and centred. Any warning of Qt's SVG
// renderer fails the build: a drawing it cannot read fully is a broken picture.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxSide = 4096;

QString g_current; // the drawing being rendered, for the warnings

struct Job {
    QString output;
    QString source;
    int width = 0;
    int height = 0;
    double rotation = 0.0;
    QColor tint;
    int line = 0;
};

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "kov-resource-render: %s\n", qPrintable(what));
    std::exit(1);
}

Job parseJob(const QString& text, int line, const QString& jobFile)
{
    const QStringList fields = text.split('\t');
    if (fields.size() != 6)
        fail(QString("%1:%2: expected 6 tab-separated fields, got %3").arg(jobFile).arg(line).arg(fields.size()));
    Job job;
    job.line = line;
    job.output = fields[0];
    job.source = fields[1];
    bool okW = false, okH = false, okR = false;
    job.width = fields[2].toInt(&okW);
    job.height = fields[3].toInt(&okH);
    job.rotation = fields[4].toDouble(&okR);
    if (!okW || !okH || job.width < 1 || job.height < 1 || job.width > kMaxSide || job.height > kMaxSide)
        fail(QString("%1:%2: bad picture size %3 x %4").arg(jobFile).arg(line).arg(fields[2], fields[3]));
    if (!okR)
        fail(QString("%1:%2: bad rotation \"%3\"").arg(jobFile).arg(line).arg(fields[4]));
    if (fields[5] != "-") {
        job.tint = QColor(fields[5]);
        if (!job.tint.isValid())
            fail(QString("%1:%2: bad tint \"%3\"").arg(jobFile).arg(line).arg(fields[5]));
    }
    return job;
}

// The largest rectangle of the drawing's proportions inside the picture, centred.
QRectF fitted(const QSizeF& drawing, const QSize& picture)
{
    QSizeF size = drawing.isEmpty() ? QSizeF(picture) : drawing.scaled(picture, Qt::KeepAspectRatio);
    return QRectF((picture.width() - size.width()) / 2.0, (picture.height() - size.height()) / 2.0,
                  size.width(), size.height());
}

void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    fail(QString("%1: %2").arg(g_current, message));
}

void render(const Job& job)
{
    g_current = job.source;
    QSvgRenderer svg(job.source);
    if (!svg.isValid())
        fail(QString("line %1: cannot read the drawing %2").arg(job.line).arg(job.source));

    QImage image(job.width, job.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (job.rotation != 0.0) {
            painter.translate(job.width / 2.0, job.height / 2.0);
            painter.rotate(job.rotation);
            painter.translate(-job.width / 2.0, -job.height / 2.0);
        }
        svg.render(&painter, fitted(svg.viewBoxF().size(), image.size()));
        if (job.tint.isValid()) {
            painter.resetTransform();
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), job.tint);
        }
    }

    QDir().mkpath(QFileInfo(job.output).absolutePath());
    if (!image.save(job.output, "PNG"))
        fail(QString("line %1: cannot write %2").arg(job.line).arg(job.output));
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures only, drawn without any text: no application object and no
    // window system are needed, whatever the build machine has.
    qInstallMessageHandler(onQtMessage);
    if (argc != 2)
        fail("usage: kov-resource-render <job file>");

    const QString jobFile = QString::fromLocal8Bit(argv[1]);
    QFile file(jobFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QString("cannot read %1").arg(jobFile));

    QTextStream in(&file);
    int line = 0;
    int count = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++line;
        if (text.trimmed().isEmpty())
            continue;
        render(parseJob(text, line, jobFile));
        ++count;
    }
    if (count == 0)
        fail(QString("%1 names no picture").arg(jobFile));
    return 0;
}
