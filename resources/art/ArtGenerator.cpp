// Draws the program's own artwork: the toolbar button image (bitmap 135), the tree image
// strip (bitmap 139), the program icon, and the pictures of the program folder's images/.
// Run again after a change and commit the files it writes:
//   g++ -std=c++20 -fPIC ArtGenerator.cpp GifWriter.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/artgen
//   QT_QPA_PLATFORM=offscreen /tmp/artgen <resources folder>
#include "GifWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// One palette for every picture.
const QColor kBlue(47, 109, 181);
const QColor kBlueLight(120, 170, 225);
const QColor kOrange(232, 163, 61);
const QColor kOrangeDark(184, 118, 28);
const QColor kGreen(76, 154, 42);
const QColor kOutline(80, 80, 80);
const QColor kPaper(252, 252, 250); // not pure white: white is the mask colour of bitmaps
const QColor kLine(150, 160, 175);

QImage Canvas(int w, int h, bool transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(transparent ? QColor(0, 0, 0, 0) : QColor(Qt::white));
    return img;
}

// A record sheet: paper with a blue header and ruled lines.
void DrawSheet(QPainter& p, int x, int y, int w, int h)
{
    p.fillRect(x, y, w, h, kOutline);
    p.fillRect(x + 1, y + 1, w - 2, h - 2, kPaper);
    p.fillRect(x + 1, y + 1, w - 2, 3, kBlue);
    for (int ly = y + 6; ly < y + h - 2; ly += 2)
        p.fillRect(x + 3, ly, w - 6, 1, kLine);
}

void DrawFolder(QPainter& p, int x, int y, bool open)
{
    // tab
    p.fillRect(x + 1, y + 2, 6, 2, kOrangeDark);
    p.fillRect(x + 2, y + 3, 4, 1, kOrange);
    // body
    p.fillRect(x, y + 4, 15, 10, kOrangeDark);
    p.fillRect(x + 1, y + 5, 13, 8, kOrange);
    if (open) {
        // a sheet inside and the front flap tilted
        p.fillRect(x + 3, y + 3, 10, 4, kPaper);
        QPolygon flap;
        flap << QPoint(x + 3, y + 7) << QPoint(x + 16, y + 7) << QPoint(x + 13, y + 13) << QPoint(x, y + 13);
        p.setPen(Qt::NoPen);
        p.setBrush(kOrangeDark);
        p.drawPolygon(flap);
        p.setBrush(QColor(245, 190, 100));
        p.drawPolygon(flap.translated(1, 1).intersected(QPolygon(QRect(x + 1, y + 8, 14, 5))));
    } else {
        p.fillRect(x + 1, y + 5, 13, 1, QColor(245, 190, 100));
    }
}

void DrawArrow(QPainter& p, bool right)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPolygonF tri;
    if (right)
        tri << QPointF(6, 4) << QPointF(12, 8) << QPointF(6, 12);
    else
        tri << QPointF(10, 4) << QPointF(4, 8) << QPointF(10, 12);
    p.drawPolygon(tri);
}

QImage Icon(int size)
{
    QImage img = Canvas(size, size, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    qreal s = size / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1 * s, 1 * s, 30 * s, 30 * s), 6 * s, 6 * s);
    // a contact card
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(5 * s, 8 * s, 22 * s, 16 * s), 2 * s, 2 * s);
    p.setBrush(kOrange);
    p.drawEllipse(QRectF(8 * s, 11 * s, 6 * s, 6 * s));
    QPainterPath body;
    body.moveTo(7 * s, 22 * s);
    body.quadTo(11 * s, 15.5 * s, 15 * s, 22 * s);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(kLine);
    p.drawRect(QRectF(17 * s, 12 * s, 7 * s, 1.5 * s));
    p.drawRect(QRectF(17 * s, 16 * s, 7 * s, 1.5 * s));
    p.drawRect(QRectF(17 * s, 20 * s, 5 * s, 1.5 * s));
    return img;
}

bool Save(const QImage& img, const QString& path, const char* format = nullptr)
{
    QImageWriter w(path, format);
    if (format && QByteArray(format) == "JPG")
        w.setQuality(95);
    bool ok = w.write(img);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

QImage OnWhite(const QImage& img)
{
    QImage out(img.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, img);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = true;

    // Bitmap 135: the toolbar button image, 16 x 16 on white (white is transparent).
    {
        QImage img = Canvas(16, 16, false);
        QPainter p(&img);
        DrawSheet(p, 2, 1, 11, 14);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(10, 11, 4, 2, kPaper);
        p.fillRect(11, 10, 2, 4, kPaper);
        p.end();
        ok &= Save(OnWhite(img).convertToFormat(QImage::Format_RGB888), root + "/art/bitmap135.bmp", "BMP");
    }
    // Bitmap 139: tree images 16 x 15: closed folder, open folder, record.
    {
        QImage strip = Canvas(48, 15, false);
        QPainter p(&strip);
        DrawFolder(p, 0, 0, false);
        DrawFolder(p, 16, 0, true);
        DrawSheet(p, 35, 1, 10, 13);
        p.end();
        ok &= Save(strip.convertToFormat(QImage::Format_RGB888), root + "/art/bitmap139.bmp", "BMP");
    }
    // The program icon in three sizes, and a picture for the window.
    {
        ok &= Save(Icon(32), root + "/art/brindo.png", "PNG");
        ok &= Save(Icon(16), root + "/art/brindo16.png", "PNG");
        ok &= Save(Icon(48), root + "/art/brindo48.png", "PNG");
        ok &= Save(Icon(32), root + "/app/images/brindo.ico", "ICO");
    }
    // images/ of the program folder.
    {
        QImage item = Canvas(16, 16, true);
        QPainter p(&item);
        DrawSheet(p, 2, 1, 12, 14);
        p.end();
        ok &= WriteGif(item, root + "/app/images/item.gif");
        std::printf("wrote item.gif\n");

        QImage folder = Canvas(16, 15, true);
        QPainter pf(&folder);
        DrawFolder(pf, 0, 0, false);
        pf.end();
        ok &= WriteGif(folder, root + "/app/images/folder.gif");

        for (bool right : { false, true }) {
            QImage arrow = Canvas(16, 16, true);
            QPainter pa(&arrow);
            DrawArrow(pa, right);
            pa.end();
            ok &= WriteGif(arrow, root + (right ? "/app/images/next.gif" : "/app/images/prev.gif"));
        }

        QImage site = Canvas(16, 16, false);
        QPainter ps(&site);
        ps.setRenderHint(QPainter::Antialiasing, true);
        ps.setPen(Qt::NoPen);
        ps.setBrush(kBlue);
        ps.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        ps.setBrush(kBlueLight);
        ps.drawRoundedRect(QRectF(3, 3, 10, 10), 1.5, 1.5);
        ps.setBrush(Qt::white);
        for (int y : { 5, 8, 11 }) {
            ps.drawRect(QRectF(4, y - 0.5, 2, 1.5));
            ps.drawRect(QRectF(7, y - 0.5, 5, 1.5));
        }
        ps.end();
        ok &= Save(site.convertToFormat(QImage::Format_RGB32), root + "/app/images/list_site.jpg", "JPG");
    }
    return ok ? 0 : 1;
}
