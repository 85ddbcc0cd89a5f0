// uipictures OUTDIR
//
// Draws the pictures of the toolkit's forms and writes them as GIF files: the image buttons' pictures in
// OUTDIR/Butt (<name>1.gif up and pressed, <name>2.gif hot, <name>3.gif disabled, 32 by 32 pixels) and the
// form backgrounds in OUTDIR/images (msgbx*.gif for the message box, submn*.gif for the dialogs, one for each
// wizard page colour). Every picture is drawn from the tables below; nothing is copied from elsewhere.
// A button carries a symbol rather than a word, so one set serves the three scripts. The pale grey C0C0C0
// around a button is its mask colour.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// GIF89a writer: one image, a 256-colour global table, LZW at 8 bits a pixel.
class GifWriter {
 public:
  static std::string encode(const QImage& source) {
    QImage img = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    QVector<QRgb> table = img.colorTable();
    table.resize(256, qRgb(0, 0, 0));
    std::string out = "GIF89a";
    put16(out, img.width());
    put16(out, img.height());
    out += char(0xF7);  // global table of 2^8 colours, 8 bits of colour resolution
    out += char(0);
    out += char(0);
    for (QRgb c : table) {
      out += char(qRed(c));
      out += char(qGreen(c));
      out += char(qBlue(c));
    }
    out += ',';
    put16(out, 0);
    put16(out, 0);
    put16(out, img.width());
    put16(out, img.height());
    out += char(0);
    out += char(8);  // minimum code size
    std::string data = lzw(img);
    for (size_t i = 0; i < data.size(); i += 255) {
      size_t n = std::min<size_t>(255, data.size() - i);
      out += char(n);
      out.append(data, i, n);
    }
    out += char(0);
    out += ';';
    return out;
  }

 private:
  static void put16(std::string& out, int v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  }

  static std::string lzw(const QImage& img) {
    const int clear = 256, end = 257;
    std::string bytes;
    uint32_t acc = 0;
    int bits = 0, width = 9, next = 258;
    auto putCode = [&](int code) {
      acc |= uint32_t(code) << bits;
      bits += width;
      while (bits >= 8) {
        bytes += char(acc & 0xFF);
        acc >>= 8;
        bits -= 8;
      }
    };
    std::map<std::pair<int, int>, int> dict;
    putCode(clear);
    int prefix = -1;
    for (int y = 0; y < img.height(); ++y) {
      const uchar* line = img.constScanLine(y);
      for (int x = 0; x < img.width(); ++x) {
        int k = line[x];
        if (prefix < 0) {
          prefix = k;
          continue;
        }
        auto it = dict.find({prefix, k});
        if (it != dict.end()) {
          prefix = it->second;
          continue;
        }
        putCode(prefix);
        if (next < 4096) {
          dict[{prefix, k}] = next++;
          if (next > (1 << width) && width < 12) ++width;
        } else {
          putCode(clear);
          dict.clear();
          next = 258;
          width = 9;
        }
        prefix = k;
      }
    }
    if (prefix >= 0) putCode(prefix);
    putCode(end);
    if (bits > 0) bytes += char(acc & 0xFF);
    return bytes;
  }
};

void write(const std::filesystem::path& file, const QImage& img) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    std::string data = GifWriter::encode(img);
    out.write(data.data(), std::streamsize(data.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, file);
}

using Symbol = std::function<void(QPainter&, QColor)>;

// The symbols, drawn on a 32 by 32 button with the centre at (16, 16).
const std::map<std::string, Symbol>& symbols() {
  static const std::map<std::string, Symbol> table = {
      {"Ok", [](QPainter& p, QColor c) {  // a tick
         p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolyline(QPolygonF({QPointF(9.5, 16.5), QPointF(14, 21), QPointF(22.5, 11)}));
       }},
      {"Cancel", [](QPainter& p, QColor c) {  // a cross
         p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(11, 11), QPointF(21, 21));
         p.drawLine(QPointF(21, 11), QPointF(11, 21));
       }},
      {"View", [](QPainter& p, QColor c) {  // an eye
         p.setPen(QPen(c, 2));
         QPainterPath eye;
         eye.moveTo(8, 16);
         eye.quadTo(16, 8, 24, 16);
         eye.quadTo(16, 24, 8, 16);
         p.drawPath(eye);
         p.setBrush(c);
         p.drawEllipse(QPointF(16, 16), 2.6, 2.6);
       }},
      {"NewFold", [](QPainter& p, QColor c) {  // a folder with a plus
         p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolygon(QPolygonF({QPointF(8, 11), QPointF(13, 11), QPointF(15, 13), QPointF(24, 13),
                                  QPointF(24, 22), QPointF(8, 22)}));
         p.drawLine(QPointF(16, 15), QPointF(16, 20));
         p.drawLine(QPointF(13.5, 17.5), QPointF(18.5, 17.5));
       }},
      {"Network", [](QPainter& p, QColor c) {  // three joined nodes
         p.setPen(QPen(c, 1.8));
         p.drawLine(QPointF(16, 10), QPointF(10, 21));
         p.drawLine(QPointF(16, 10), QPointF(22, 21));
         p.drawLine(QPointF(10, 21), QPointF(22, 21));
         p.setBrush(c);
         for (QPointF pt : {QPointF(16, 10), QPointF(10, 21), QPointF(22, 21)}) p.drawEllipse(pt, 2.8, 2.8);
       }},
      {"Refresh", [](QPainter& p, QColor c) {  // a circling arrow
         p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
         p.drawArc(QRectF(9, 9, 14, 14), 60 * 16, 280 * 16);
         p.setBrush(c);
         p.drawPolygon(QPolygonF({QPointF(20.5, 7.5), QPointF(24.5, 12.5), QPointF(18.5, 13)}));
       }},
      {"ApplyFont", [](QPainter& p, QColor c) {  // a letter A over a rule
         p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolyline(QPolygonF({QPointF(10.5, 21), QPointF(16, 9), QPointF(21.5, 21)}));
         p.drawLine(QPointF(12.8, 16.5), QPointF(19.2, 16.5));
         p.drawLine(QPointF(9, 24), QPointF(23, 24));
       }},
  };
  return table;
}

// Face colours of the four states: up, hot, disabled (pressed shows the up picture, as the forms load it).
struct State {
  const char* suffix;
  QColor top, bottom, rim, symbol;
};
const State kStates[] = {
    {"1", QColor(0x3C, 0x6E, 0xB4), QColor(0x1E, 0x46, 0x82), QColor(0x12, 0x2C, 0x55), QColor(Qt::white)},
    {"2", QColor(0xF0, 0xA0, 0x30), QColor(0xC8, 0x6E, 0x10), QColor(0x7A, 0x42, 0x08), QColor(Qt::white)},
    {"3", QColor(0xC8, 0xC8, 0xC8), QColor(0xA8, 0xA8, 0xA8), QColor(0x80, 0x80, 0x80), QColor(0x70, 0x70, 0x70)},
};

QImage button(const Symbol& symbol, const State& s) {
  QImage img(32, 32, QImage::Format_RGB32);
  img.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 2, 0, 30);
  g.setColorAt(0, s.top);
  g.setColorAt(1, s.bottom);
  p.setBrush(g);
  p.setPen(QPen(s.rim, 1.5));
  p.drawEllipse(QRectF(2, 2, 28, 28));
  p.setBrush(Qt::NoBrush);
  symbol(p, s.symbol);
  return img;
}

// Backgrounds: a soft vertical wash in the colour of the wizard page, with a band at the top.
struct Wash {
  const char* code;
  QColor light, deep;
};
const Wash kWashes[] = {
    {"", QColor(0xF4, 0xF1, 0xE8), QColor(0xD8, 0xD2, 0xBE)},
    {"bl", QColor(0xEC, 0xF2, 0xFA), QColor(0xB8, 0xCC, 0xE6)},
    {"br", QColor(0xF7, 0xEF, 0xE6), QColor(0xDC, 0xC4, 0xA8)},
    {"gr", QColor(0xEE, 0xF6, 0xEC), QColor(0xBE, 0xDA, 0xB8)},
};

QImage background(const Wash& w, int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 0, height);
  g.setColorAt(0, w.light);
  g.setColorAt(1, w.deep);
  p.fillRect(img.rect(), g);
  p.fillRect(QRect(0, 0, width, 4), w.deep.darker(130));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uipictures OUTDIR\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  try {
    std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out / "Butt");
    std::filesystem::create_directories(out / "images");
    for (const auto& [name, symbol] : symbols())
      for (const State& s : kStates) write(out / "Butt" / (name + s.suffix + ".gif"), button(symbol, s));
    for (const Wash& w : kWashes) {
      write(out / "images" / (std::string("msgbx") + w.code + ".gif"), background(w, 298, 217));
      write(out / "images" / (std::string("submn") + w.code + ".gif"), background(w, 640, 480));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uipictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
