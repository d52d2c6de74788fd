/*
 * Renders a small preview picture of a stored file and encodes it as PNG. make reads the file's
 * first 16384 bytes and tries in turn: the first page of a PDF through Poppler when the head
 * carries the PDF marker, otherwise any image format Qt can read, then a drawn page of the head as
 * text, and finally a neutral sheet labelled with the extension. So it returns bytes whenever the
 * file opens and PNG encoding succeeds. Pictures and PDF pages are shrunk to fit MaxSide. Text
 * drawing falls back to bars when the process has no QGuiApplication.
 */
#include "qirapreviewmaker.h"

#include "qiraerrors.h"
#include "qiraservertext.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QStringDecoder>

#include <poppler-qt6.h>

#include <memory>
#include <mutex>

namespace {

// Enough of a text file for a page a few hundred pixels high.
constexpr qint64 TextHead = 16384;
const QSize PageSize(181, TQiraPreviewMaker::MaxSide); // the proportions of A4

// Drawing text needs fonts, which a plain QCoreApplication lacks; without a GUI application the
// text and neutral pages leave their lettering out.
bool canDrawText() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }

// Only shrinks. An image within MaxSide on both sides comes back unchanged, and a null image
// passes through so that callers can still test isNull.
QImage fitted(const QImage &image)
{
    if (image.isNull())
        return image;
    if (image.width() <= TQiraPreviewMaker::MaxSide && image.height() <= TQiraPreviewMaker::MaxSide)
        return image;
    return image.scaled(TQiraPreviewMaker::MaxSide, TQiraPreviewMaker::MaxSide, Qt::KeepAspectRatio,
                        Qt::SmoothTransformation);
}

// A white page with a light grey one-pixel border; the rectangle is shrunk by one so that the
// right and bottom edges fall inside the image.
QImage blankPage()
{
    QImage page(PageSize, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(QColor(0xb0, 0xb0, 0xb0));
    painter.drawRect(page.rect().adjusted(0, 0, -1, -1));
    return page;
}

bool isTextExtension(const QString &extension)
{
    static const QStringList known{
        QStringLiteral("txt"),  QStringLiteral("text"), QStringLiteral("csv"),  QStringLiteral("tsv"),
        QStringLiteral("log"),  QStringLiteral("ini"),  QStringLiteral("cfg"),  QStringLiteral("conf"),
        QStringLiteral("xml"),  QStringLiteral("json"), QStringLiteral("md"),   QStringLiteral("html"),
        QStringLiteral("htm"),  QStringLiteral("sql"),  QStringLiteral("pas"),  QStringLiteral("dfm"),
        QStringLiteral("c"),    QStringLiteral("cpp"),  QStringLiteral("h"),    QStringLiteral("py"),
        QStringLiteral("sh"),   QStringLiteral("bat"),  QStringLiteral("cmd"),  QStringLiteral("yaml"),
        QStringLiteral("yml"),  QStringLiteral("rtf")};
    // Compared in lower case, so TXT and Txt both count.
    return known.contains(extension.toLower());
}

// The text of a file's first bytes, or a null string when they are not text: no NUL,
// few control characters, and UTF-8 unless the extension says text (then the Windows
// Cyrillic code page, where available).
QString decodeText(const QByteArray &head, const QString &extension)
{
    // A NUL byte anywhere marks the head as binary.
    if (head.isEmpty() || head.contains('\0'))
        return {};
    qsizetype controls = 0;
    for (char c : head) {
        const uchar u = uchar(c);
        if (u < 32 && u != '\t' && u != '\n' && u != '\r' && u != '\f')
            ++controls;
    }
    // More than one control character per hundred bytes counts as binary: a full 16384-byte head
    // allows at most 163.
    if (controls * 100 > head.size())
        return {};
    // Stateful, so that a character cut by the end of the head is not an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(head);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xfeff)) ? text.mid(1) : text;
    // Bytes that are not valid UTF-8 are accepted only under a known text extension.
    if (!isTextExtension(extension))
        return {};
    QStringDecoder cyrillic("windows-1251");
    if (cyrillic.isValid()) {
        text = cyrillic.decode(head);
        if (!cyrillic.hasError())
            return text;
    }
    // Latin-1 maps every byte, so under a text extension this step always yields some text.
    return QString::fromLatin1(head);
}

} // namespace

// The format is decided from the content, not the suffix, and setAutoTransform applies the
// orientation stored in the image.
QImage TQiraPreviewMaker::picture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    // When the size is known, the reader scales while decoding; expandedTo keeps a very thin image
    // at least one pixel across. fitted still shrinks formats that report no size.
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide))
        reader.setScaledSize(size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return fitted(reader.read());
}

QImage TQiraPreviewMaker::pdfPage(const QString &path)
{
    // A damaged PDF gets the neutral picture; the library's complaints would only
    // clutter the server's log.
    static std::once_flag quiet;
    // Poppler's debug handler is process-wide, so it is installed only once.
    std::call_once(quiet, [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // Locked, unreadable and empty documents give a null image, and make then draws the neutral
    // sheet.
    if (!document || document->isLocked() || document->numPages() < 1)
        return {};
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    const double longSide = qMax(points.width(), points.height());
    if (!(longSide > 0))
        return {};
    // Points are 1/72 inch: this resolution makes the long side MaxSide pixels.
    const double dpi = MaxSide * 72.0 / longSide;
    return fitted(page->renderToImage(dpi, dpi));
}

// Lines are drawn from the top until the page is full. There is no wrapping: long lines are cut
// off by the clip rectangle.
QImage TQiraPreviewMaker::text(const QByteArray &head, const QString &extension)
{
    const QString content = decodeText(head, extension);
    // Whitespace-only text counts as nothing, so make moves on to the neutral sheet.
    if (content.isNull() || content.trimmed().isEmpty())
        return {};
    QImage page = blankPage();
    QPainter painter(&page);
    const QRect area = page.rect().adjusted(8, 8, -8, -8);
    QStringList lines = content.split(u'\n');
    if (!canDrawText()) {
        // Without fonts the shape of the text still shows: one bar per line.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x60, 0x60, 0x60));
        int y = area.top();
        for (const QString &line : lines) {
            if (y + 4 > area.bottom())
                break;
            // Each bar is three pixels per non-blank character, capped at the area width, and the
            // bars sit on a 7-pixel pitch; an empty line leaves a gap.
            const int width = qMin(area.width(), int(line.trimmed().size()) * 3);
            if (width > 0)
                painter.drawRect(area.left(), y, width, 3);
            y += 7;
        }
        return page;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setClipRect(area);
    const QFontMetrics metrics(font);
    int y = area.top() + metrics.ascent();
    for (QString line : lines) {
        // Stops once a line would start below the area; a line partly inside is clipped.
        if (y - metrics.ascent() > area.bottom())
            break;
        // Tabs become four spaces, and the carriage returns of CRLF endings are removed before
        // drawing.
        line.replace(u'\t', QStringLiteral("    "));
        line.remove(u'\r');
        painter.drawText(area.left(), y, line);
        y += metrics.lineSpacing();
    }
    return page;
}

// A transparent page with a grey sheet whose top-right corner is folded, and a blue band across
// the middle that carries the extension in upper case.
QImage TQiraPreviewMaker::neutral(const QString &extension)
{
    QImage page(PageSize, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet = QRectF(page.rect()).adjusted(16.5, 20.5, -16.5, -20.5);
    const qreal fold = 36;
    QPolygonF outline;
    outline << sheet.topLeft() << QPointF(sheet.right() - fold, sheet.top())
            << QPointF(sheet.right(), sheet.top() + fold) << sheet.bottomRight() << sheet.bottomLeft();
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
    painter.setBrush(QColor(0xf4, 0xf4, 0xf4));
    painter.drawPolygon(outline);
    QPolygonF corner;
    corner << QPointF(sheet.right() - fold, sheet.top()) << QPointF(sheet.right() - fold, sheet.top() + fold)
           << QPointF(sheet.right(), sheet.top() + fold);
    painter.setBrush(QColor(0xd8, 0xd8, 0xd8));
    painter.drawPolygon(corner);
    const QRectF band(sheet.left(), sheet.center().y() - 22, sheet.width(), 44);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5a, 0x6e, 0x8c));
    painter.drawRect(band);
    if (canDrawText()) {
        QString label = extension.trimmed().toUpper();
        if (label.isEmpty())
            label = QStringLiteral("?");
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // Labels of up to four characters get the larger size. A longer label gets the smaller
        // size and, if it is still too wide, is elided to the band width minus 8 pixels.
        font.setPixelSize(label.size() <= 4 ? 26 : 16);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter,
                         QFontMetrics(font).elidedText(label, Qt::ElideRight, int(band.width()) - 8));
    }
    return page;
}

QByteArray TQiraPreviewMaker::png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding throws instead of returning empty bytes.
    if (!image.save(&buffer, "PNG"))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается записать миниатюру в формате PNG")));
    return bytes;
}

// Only the head is read here; the image and PDF readers open the path again themselves.
QByteArray TQiraPreviewMaker::make(const QString &path, const QString &extension)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается прочитать содержимое файла для миниатюры: %1"))
                .arg(file.errorString()));
    const QByteArray head = file.read(TextHead);
    file.close();
    // A PDF may have some bytes before its header.
    const bool isPdf = head.left(1024).contains("%PDF-");
    QImage image = isPdf ? pdfPage(path) : picture(path);
    // A PDF that Poppler cannot render goes straight to the neutral sheet; the text attempt is
    // made only for files that are not PDFs.
    if (image.isNull() && !isPdf)
        image = text(head, extension);
    if (image.isNull())
        image = neutral(extension);
    return png(image);
}
