// Draws the images of the program's resource bundle into the folder given
// as the only argument. Run once by hand when an image changes:
//   QT_QPA_PLATFORM=offscreen ./draw_images resources/images
// The PNGs are kept in the repository so that the build needs nothing extra.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Each drawing function starts from this image. The format carries an alpha channel, which the
// empty corners and the hole of the disc rely on.
QImage transparent_image(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so without this fill memory noise would show around
    // the drawing.
    image.fill(Qt::transparent);
    return image;
}

// Black capital letters on a transparent background, as large as fits.
QImage word_image(const QString &word, int width, int height)
{
    QImage image = transparent_image(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Starts at three quarters of the height, 24 pixels for an image 32 high, and the loop below
    // only shrinks from there.
    font.setPixelSize(height * 3 / 4);
    painter.setFont(font);
    // Takes one pixel off until the word leaves 2 pixels free on either side, 124 of 128. It stops
    // at 6 pixels even if the word is still too wide, so the loop ends for any word.
    while (QFontMetrics(font).horizontalAdvance(word) > width - 4 && font.pixelSize() > 6) {
        font.setPixelSize(font.pixelSize() - 1);
        // The painter works with its own copy of the font, so a new size has to be handed over
        // again.
        painter.setFont(font);
    }
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, word);
    return image;
}

// A silver disc with DVD written across it.
QImage disc_image(int size)
{
    QImage image = transparent_image(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    QRadialGradient silver(centre, size / 2.0);
    silver.setColorAt(0.0, QColor(250, 250, 250));
    silver.setColorAt(0.6, QColor(192, 192, 200));
    silver.setColorAt(1.0, QColor(140, 140, 150));
    painter.setPen(QPen(QColor(110, 110, 120), 2));
    painter.setBrush(silver);
    // The radius stops 2 pixels short of the edge to leave room for the outline: for size 180 it
    // is 88, and the 2 pixel pen reaches 89 of the 90 available.
    painter.drawEllipse(centre, size / 2.0 - 2, size / 2.0 - 2);
    painter.setBrush(QColor(230, 230, 235));
    painter.drawEllipse(centre, size / 7.0, size / 7.0);
    // Clear mode erases what is already painted, so the centre hole becomes transparent. The
    // normal mode has to come back before the text, which would otherwise be cut out of the disc
    // as well.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(centre, size / 20.0, size / 20.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(size / 4);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 90));
    // For size 180 the band runs from about 104 to 158, below the hole, and holds letters of 45
    // pixels.
    painter.drawText(QRectF(0, size * 0.58, size, size * 0.3), Qt::AlignCenter, QStringLiteral("DVD"));
    return image;
}

// A small broom: a slanted handle and a fan of bristles.
QImage broom_image(int size)
{
    QImage image = transparent_image(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 72, 30), 2, Qt::SolidLine, Qt::RoundCap));
    // The handle's lower end lies inside the bristles, which are painted afterwards and cover it.
    painter.drawLine(QPointF(size - 3, 3), QPointF(size * 0.45, size * 0.55));
    QPainterPath bristles;
    bristles.moveTo(size * 0.5, size * 0.45);
    bristles.lineTo(size * 0.62, size * 0.6);
    bristles.lineTo(size * 0.3, size - 2);
    bristles.lineTo(2, size * 0.72);
    bristles.closeSubpath();
    painter.setPen(QPen(QColor(150, 110, 20), 1));
    painter.setBrush(QColor(230, 190, 60));
    painter.drawPath(bristles);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_images OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    struct word
    {
        const char *file;
        const char *text;
        int width;
        int height;
    };
    const word words[] = {
        {"logo_all_fr.png", "TOUS", 128, 32},  {"logo_all_en.png", "ALL", 192, 48},
        {"logo_dvd.png", "DVD", 128, 32},      {"logo_bluray.png", "BLURAY", 128, 32},
        {"logo_combo.png", "COMBO", 128, 32},  {"logo_lent_fr.png", "PRETES", 192, 48},
        {"logo_lent_en.png", "LENT", 192, 48},
    };
    bool ok = disc_image(180).save(out.filePath(QStringLiteral("main_logo.png")));
    // The save stands before "&& ok" so that it runs even after an earlier failure; one bad image
    // does not keep the others from being written.
    ok = broom_image(22).save(out.filePath(QStringLiteral("filter.png"))) && ok;
    for (const word &w : words)
        ok = word_image(QString::fromLatin1(w.text), w.width, w.height).save(out.filePath(QString::fromLatin1(w.file)))
            && ok;
    // One failed save is enough for exit code 1; a wrong call gives 2.
    return ok ? 0 : 1;
}
