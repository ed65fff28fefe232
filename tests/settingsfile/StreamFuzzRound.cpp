/*
 * Builds one seed's values, damages them, writes them into INI files, scans the files with the
 * check and passes whatever it admits to Qt's reader, collecting faults as text. The generator and
 * the mutator draw from the same FuzzRandom as this loop. A seed therefore reproduces its files
 * only while the order and number of draws stay the same. asked records each admitted line in the
 * order its key is added, and a fault's overall key number is looked up there to name the value.
 */
#include "StreamFuzzRound.h"

#include "FuzzRandom.h"
#include "IniValueScan.h"
#include "QtIniReaderRun.h"
#include "StreamMutator.h"
#include "StreamValue.h"
#include "StreamValueGenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

// Panorama files of one seed: each holds one picture.
constexpr int StreamFuzzRoundPanoramaFiles = 16;

struct StreamFuzzRoundLine
{
    QString section;
    QByteArray bytes;
    VariantStreamCheck::Format format;
    // As Qt's writer made it: never to be refused.
    bool written;
};

// A stored value's text as QSettings writes it into an INI file: the
// stream's bytes as characters, escaped, quoted when they hold a separator.
QByteArray streamFuzzRoundText(const QByteArray& bytes, VariantStreamCheck::Format format)
{
    // Qt4 values get the @Variant( wrapper and any other format gets @DateTime(.
    const QByteArray value =
        (format == VariantStreamCheck::Format::Qt4 ? QByteArray("@Variant(") : QByteArray("@DateTime(")) + bytes + ')';
    static const char simple[][2] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'},
                                     {'\t', 't'}, {'\v', 'v'}, {'"', '"'},  {'\\', '\\'}};
    QByteArray text;
    bool quoted = false;
    bool escapeDigit = false;
    for (const char c : value) {
        const uchar byte = uchar(c);
        // Quoting is decided on the raw bytes: a single ';', ',' or '=' anywhere quotes the whole
        // text.
        quoted = quoted || c == ';' || c == ',' || c == '=';
        const bool hexDigit = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
        // After a \0 or \x escape, every hex digit that follows is hex-escaped too, because this
        // path never clears escapeDigit. The bytes 00 31 61 7a give \0\x31\x61z.
        if (escapeDigit && hexDigit) {
            text += "\\x" + QByteArray::number(byte, 16);
            continue;
        }
        escapeDigit = false;
        // Named escapes such as \n leave escapeDigit false, so a digit right after one stays
        // literal.
        const auto named = std::find_if(std::begin(simple), std::end(simple), [c](const char* pair) { return pair[0] == c; });
        if (byte == 0) {
            text += "\\0";
            escapeDigit = true;
        } else if (named != std::end(simple)) {
            text += '\\';
            text += (*named)[1];
        } else if (byte < 0x20 || byte >= 0x7f) {
            text += "\\x" + QByteArray::number(byte, 16);
            escapeDigit = true;
        } else {
            text += c;
        }
    }
    return quoted ? '"' + text + '"' : text;
}

QString streamFuzzRoundFault(quint64 seed, const QString& value, const QString& what, const QByteArray& bytes)
{
    // Only the first 160 bytes are shown in hex, followed by ... when there are more.
    return QStringLiteral("seed %1, value %2: %3; its %4 bytes: %5%6")
        .arg(seed)
        .arg(value, what)
        .arg(bytes.size())
        .arg(QString::fromLatin1(bytes.left(160).toHex()))
        .arg(bytes.size() > 160 ? QStringLiteral("...") : QString());
}

// Unlike writeSettingsTestFile, this makes no folder, so the folder has to exist already.
bool streamFuzzRoundWrite(const QString& path, const QByteArray& text)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
}

} // namespace

StreamFuzzRound::StreamFuzzRound(const QString& folder, const QString& reader)
    : m_folder(folder)
    , m_reader(reader)
{
}

StreamFuzzRound::Figures StreamFuzzRound::run(quint64 seed, int values, QStringList* faults)
{
    FuzzRandom random(seed);
    StreamValueGenerator generator(random);
    StreamMutator mutator(random, generator);
    Figures figures;
    figures.values = values;

    // Every value once as Qt wrote it, through the check alone; some of them
    // into the file too; each damaged into the file, or into a panorama
    // file of its own.
    QVector<StreamFuzzRoundLine> lines;
    QVector<StreamFuzzRoundLine> panoramas;
    QElapsedTimer clock;
    for (int i = 0; i < values; ++i) {
        // One value in 16 is a panorama picture. Of the rest, one in 3 uses the Qt56 format and
        // the others Qt4.
        const bool panorama = random.oneIn(16);
        const StreamValue value =
            panorama ? generator.panorama()
                     : generator.value(random.oneIn(3) ? VariantStreamCheck::Format::Qt56 : VariantStreamCheck::Format::Qt4);
        clock.start();
        // The original bytes are checked on their own, and only this call adds to the walk's time
        // and bytes.
        const QString refusal = VariantStreamCheck::refusal(
            value.bytes, value.format, panorama ? VariantStreamCheck::Place::Panorama : VariantStreamCheck::Place::Other);
        figures.walkNs += clock.nsecsElapsed();
        figures.walkBytes += value.bytes.size();
        if (!refusal.isEmpty())
            faults->append(streamFuzzRoundFault(seed, QString::number(i), "as Qt wrote it, refused: " + refusal,
                                                value.bytes));
        // mutate is called for every value, whatever is kept below. A damaged line is marked not
        // written, so a refusal of it is no fault.
        const StreamFuzzRoundLine damaged{QStringLiteral("v%1").arg(i), mutator.mutate(value), value.format, false};
        // At most 16 panorama files are made, and later panoramas go into the values file like any
        // other line. One kept panorama in 8 is the original, marked written.
        if (panorama && panoramas.size() < StreamFuzzRoundPanoramaFiles)
            panoramas.append(random.oneIn(8) ? StreamFuzzRoundLine{damaged.section, value.bytes, value.format, true}
                                             : damaged);
        else
            lines.append(damaged);
        // For one non-panorama value in 8, the original also goes into the values file under q<i>,
        // where a refusal counts as a fault.
        if (!panorama && random.oneIn(8))
            lines.append({QStringLiteral("q%1").arg(i), value.bytes, value.format, true});
    }

    // The files as the program's are checked: the text, then the lines the
    // check refuses taken out.
    QVector<QtIniReaderRun::File> files;
    QVector<StreamFuzzRoundLine> asked;
    const auto check = [&](const QString& path, const QByteArray& text, const QVector<StreamFuzzRoundLine>& held,
                           const QString& key) {
        clock.start();
        // kept is the text with the refused lines taken out, and it is what gets written and read.
        const QVector<IniValueScan::Refusal> refusals = IniValueScan::refusals(text, path);
        const QByteArray kept = IniValueScan::without(text, refusals);
        figures.scanNs += clock.nsecsElapsed();
        figures.textBytes += text.size();
        QSet<QString> refused;
        for (const IniValueScan::Refusal& refusal : refusals)
            refused.insert(refusal.section);
        QtIniReaderRun::File file{path, {}};
        for (const StreamFuzzRoundLine& line : held) {
            // Each admitted line goes to asked in the same order as its key goes into the file.
            if (!refused.contains(line.section)) {
                file.keys << line.section + '/' + key;
                asked << line;
            } else if (line.written) {
                const auto reason = std::find_if(refusals.begin(), refusals.end(), [&](const IniValueScan::Refusal& r) {
                    return r.section == line.section;
                });
                faults->append(streamFuzzRoundFault(seed, line.section, "as Qt wrote it, refused in its file: "
                                                    + reason->reason, line.bytes));
            }
        }
        figures.admitted += file.keys.size();
        // A file whose lines were all refused is neither written nor read.
        if (!file.keys.isEmpty() && streamFuzzRoundWrite(path, kept))
            files.append(file);
    };

    QByteArray text;
    for (const StreamFuzzRoundLine& line : qAsConst(lines))
        text += '[' + line.section.toLatin1() + "]\nk=" + streamFuzzRoundText(line.bytes, line.format) + '\n';
    check(QDir(m_folder).filePath(QStringLiteral("values-%1.ini").arg(seed)), text, lines, QStringLiteral("k"));
    for (StreamFuzzRoundLine& panorama : panoramas) {
        // Named as the panorama creator names its files and groups.
        panorama.section = QStringLiteral("PtzPanorama_fuzz%1_%2").arg(seed).arg(panorama.section);
        const QByteArray one = '[' + panorama.section.toLatin1() + "]\n" + VariantStreamCheck::PanoramaKey + '='
                               + streamFuzzRoundText(panorama.bytes, panorama.format) + '\n';
        const int before = figures.admitted;
        check(QDir(m_folder).filePath(panorama.section + ".ini"), one, {panorama},
              QString::fromLatin1(VariantStreamCheck::PanoramaKey));
        // Each panorama file holds one line, so this adds 0 or 1.
        figures.panoramas += figures.admitted - before;
    }

    clock.start();
    const QVector<QtIniReaderRun::Fault> read =
        QtIniReaderRun::run(m_reader, files, LimitMiB, VariantStreamCheck::MaxDepth, QuietMs, &figures.hung);
    figures.readNs = clock.nsecsElapsed();
    for (const QtIniReaderRun::Fault& fault : read) {
        // A fault with no key, such as -1 from a reader that would not start, is reported with the
        // seed alone.
        const StreamFuzzRoundLine* line = fault.key >= 0 && fault.key < asked.size() ? &asked.at(fault.key) : nullptr;
        faults->append(line ? streamFuzzRoundFault(seed, line->section, fault.what, line->bytes)
                            : QStringLiteral("seed %1: %2").arg(seed).arg(fault.what));
    }
    // Only the files that were written are removed here.
    for (const QtIniReaderRun::File& file : qAsConst(files))
        QFile::remove(file.path);
    return figures;
}
