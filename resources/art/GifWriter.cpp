/*
 * Builds an indexed GIF in memory, then writes it in one go. Pixels become palette indexes, and
 * BitWriter packs these as codes that are cut into sub-blocks. The bit count found from the
 * palette size sets both the colour table size and the code width, so the two must change
 * together.
 */
#include "GifWriter.h"

#include <QFile>

#include <map>
#include <vector>

namespace {

class BitWriter
{
public:
    void Put(unsigned code, int width)
    {
        // Codes are packed from the lowest bit up. At most 7 bits wait between calls and a code
        // has at most 9, so the accumulator holds no more than 16.
        m_acc |= code << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_bytes.push_back(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray Finish()
    {
        if (m_bits > 0)
            m_bytes.push_back(char(m_acc & 0xFF));
        return m_bytes;
    }

private:
    unsigned m_acc = 0;
    int m_bits = 0;
    QByteArray m_bytes;
};

} // namespace

bool WriteGif(const QImage& source, const QString& path)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    std::vector<QRgb> palette { 0xFFFFFFFF }; // index 0: transparent (shown white where unsupported)
    std::map<QRgb, int> index;
    std::vector<int> pixels;
    bool transparent = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128) {
                pixels.push_back(0);
                transparent = true;
                continue;
            }
            QRgb key = p | 0xFF000000;
            auto it = index.find(key);
            if (it == index.end()) {
                if (palette.size() >= 256)
                    return false;
                it = index.emplace(key, int(palette.size())).first;
                palette.push_back(key);
            }
            pixels.push_back(it->second);
        }
    int bits = 1;
    while ((1u << bits) < palette.size())
        ++bits;
    int minCode = std::max(2, bits);
    palette.resize(size_t(1) << bits, 0xFF000000);

    QByteArray out("GIF89a");
    auto word = [&](int v) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    };
    word(image.width());
    word(image.height());
    // The size fields hold bits - 1: five palette entries give bits 3, a table padded to 8 entries
    // and a stored 2.
    out.push_back(char(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.push_back(char(0));
    out.push_back(char(0));
    for (QRgb c : palette) {
        out.push_back(char(qRed(c)));
        out.push_back(char(qGreen(c)));
        out.push_back(char(qBlue(c)));
    }
    if (transparent) {
        out.append("\x21\xF9\x04\x01\x00\x00\x00\x00", 8); // graphic control: transparent index 0
    }
    out.push_back(',');
    word(0);
    word(0);
    word(image.width());
    word(image.height());
    out.push_back(char(0));
    out.push_back(char(minCode));

    // Literal codes only, with a clear code before the table would widen the codes: larger
    // than compressed data, but simple and valid.
    unsigned clear = 1u << minCode;
    int width = minCode + 1;
    BitWriter bw;
    int sinceClear = 0;
    // A decoder adds a table entry for each code after the first one following a clear, starting
    // at clear + 2. With minCode 8 the width is 9 and the limit 512 - 256 - 3 = 253, so the next
    // free entry is 510, still below the 512 that would widen the codes.
    int limit = (1 << width) - int(clear) - 2 - 1;
    bw.Put(clear, width);
    for (int p : pixels) {
        if (sinceClear == limit) {
            bw.Put(clear, width);
            sinceClear = 0;
        }
        bw.Put(unsigned(p), width);
        ++sinceClear;
    }
    bw.Put(clear + 1, width);
    QByteArray data = bw.Finish();
    // A sub-block's length is one byte, so 300 bytes go out as 255 and 45. The zero length after
    // the loop ends the image data.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        QByteArray block = data.mid(i, 255);
        out.push_back(char(block.size()));
        out.append(block);
    }
    out.push_back(char(0));
    out.push_back(';');
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    return f.write(out) == out.size();
}
