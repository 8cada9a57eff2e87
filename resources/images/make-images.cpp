// Paints the program's own pictures into this directory: the window icon at
// the sizes desktops ask for (libraxis-N.png) and the start-up picture that
// is shown when an installation has no splash.bmp (splash.png). Made again with
//   bash resources/images/make-images.sh
// The pictures are compiled into the program (src/ui/images.qrc).

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor ink(51, 51, 153); // the colour of the splash's text bands

// Three book spines on a shelf, on a rounded tile: drawn in a 256 by 256 box.
void paintIcon(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(92, 92, 200));
    tile.setColorAt(1, ink);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);
    struct Spine {
        qreal x, width, height;
        QColor colour;
    };
    const Spine spines[] = {
        {52, 40, 150, QColor(236, 196, 64)},
        {98, 34, 128, QColor(240, 240, 232)},
        {138, 44, 160, QColor(214, 88, 72)},
    };
    const qreal shelf = 206;
    for (const Spine& spine : spines) {
        painter.setBrush(spine.colour);
        painter.drawRoundedRect(QRectF(spine.x, shelf - spine.height, spine.width, spine.height), 5, 5);
        painter.setBrush(spine.colour.darker(135));
        painter.drawRect(QRectF(spine.x + 6, shelf - spine.height + 22, spine.width - 12, 8));
        painter.drawRect(QRectF(spine.x + 6, shelf - 34, spine.width - 12, 8));
    }
    // A fourth book leans against the third.
    painter.save();
    painter.translate(188, shelf);
    painter.rotate(16);
    painter.setBrush(QColor(96, 176, 112));
    painter.drawRoundedRect(QRectF(0, -136, 30, 136), 5, 5);
    painter.restore();
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRoundedRect(QRectF(36, shelf, 184, 14), 4, 4);
}

QImage icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(size / 256.0, size / 256.0);
    paintIcon(painter);
    return image;
}

// The start-up picture: the icon and a title over a gradient. The
// splash writes its two lines over the lowest 44 pixels.
QImage splash()
{
    const int width = 520, height = 320;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(28, 28, 84));
    sky.setColorAt(1, QColor(70, 70, 160));
    painter.fillRect(image.rect(), sky);
    painter.save();
    painter.translate(30, 60);
    painter.scale(150 / 256.0, 150 / 256.0);
    paintIcon(painter);
    painter.restore();
    // No program name: a branded program shows the same picture.
    painter.setPen(QColor(250, 250, 250));
    QFont title("DejaVu Sans", 22, QFont::Bold);
    painter.setFont(title);
    painter.drawText(QRect(200, 70, 310, 100), Qt::AlignLeft | Qt::AlignVCenter, "Documentation\nLibrary");
    QFont subtitle("DejaVu Sans", 12);
    painter.setFont(subtitle);
    painter.setPen(QColor(210, 214, 255));
    painter.drawText(QRect(202, 170, 310, 40), Qt::AlignLeft | Qt::AlignTop, "Books, manuals and programs");
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        ok = icon(size).save(dir + QStringLiteral("/libraxis-%1.png").arg(size)) && ok;
    ok = splash().save(dir + QStringLiteral("/splash.png")) && ok;
    if (!ok)
        std::fprintf(stderr, "make-images: a picture could not be written\n");
    return ok ? 0 : 1;
}
