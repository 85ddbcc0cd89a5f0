// uipictures OUTDIR
//
// Draws the pictures of the toolkit's forms and writes them as GIF files: the image buttons' pictures in
// OUTDIR/Butt (<name>1.gif up and pressed, <name>2.gif hot, <name>3.gif disabled, 32 by 32 pixels) and the
// form backgrounds in OUTDIR/images (msgbx*.gif for the message box, submn*.gif for the dialogs, one for each
// wizard page colour, back*.gif for the wizard's four pages), and the wizard's splash animation
// (OUTDIR/images/splash.gif). Every picture is drawn from the tables below; nothing is copied from elsewhere.
// A button carries a symbol rather than a word, so one set serves the three scripts. The pale grey C0C0C0
// around a button is its mask colour.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A palette of at most 256 colours for a set of pictures: every colour when there are that few, else the
// colours' median cut (boxes split at the weighted median of their widest channel, each box giving its mean).
// Reserved colours (the mask colour of a button) keep their exact value and an entry of their own, and no other
// colour is drawn in them, so a mask stays a mask.
class Palette {
 public:
  Palette(const std::vector<QImage>& frames, const std::vector<QRgb>& reserved) : reserved_(reserved) {
    std::map<QRgb, uint32_t> histogram;
    for (const QImage& frame : frames)
      for (int y = 0; y < frame.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
          const QRgb c = line[x] | 0xFF000000u;
          if (std::find(reserved_.begin(), reserved_.end(), c) == reserved_.end()) ++histogram[c];
        }
      }
    colours_ = reserved_;
    std::vector<std::pair<QRgb, uint32_t>> counted(histogram.begin(), histogram.end());
    const size_t room = 256 - reserved_.size();
    if (counted.size() <= room) {
      for (const auto& entry : counted) colours_.push_back(entry.first);
    } else {
      for (QRgb c : medianCut(counted, room)) colours_.push_back(c);
    }
  }

  const std::vector<QRgb>& colours() const { return colours_; }

  uint8_t index(QRgb colour) {
    colour |= 0xFF000000u;
    const auto cached = cache_.find(colour);
    if (cached != cache_.end()) return cached->second;
    size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < colours_.size(); ++i) {
      const bool isReserved = i < reserved_.size();
      if (isReserved && colours_[i] != colour) continue;
      const int dr = qRed(colours_[i]) - qRed(colour), dg = qGreen(colours_[i]) - qGreen(colour),
                db = qBlue(colours_[i]) - qBlue(colour);
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
      if (isReserved) break;
    }
    return cache_[colour] = uint8_t(best);
  }

 private:
  using Entries = std::vector<std::pair<QRgb, uint32_t>>;

  static int channel(QRgb c, int which) { return which == 0 ? qRed(c) : which == 1 ? qGreen(c) : qBlue(c); }

  static std::vector<QRgb> medianCut(Entries& entries, size_t count) {
    // A box is split where it costs most: its widest channel's range squared times the pixels in it, so that
    // a broad wash gets as many steps as the few colours of a letter's soft edge.
    struct Box {
      size_t begin, end;
      int widest, range;
      double cost;
    };
    auto measure = [&](size_t begin, size_t end) {
      Box box{begin, end, 0, -1, 0};
      uint64_t pixels = 0;
      for (size_t i = begin; i < end; ++i) pixels += entries[i].second;
      for (int ch = 0; ch < 3; ++ch) {
        int lo = 255, hi = 0;
        for (size_t i = begin; i < end; ++i) {
          lo = std::min(lo, channel(entries[i].first, ch));
          hi = std::max(hi, channel(entries[i].first, ch));
        }
        if (hi - lo > box.range) box = {begin, end, ch, hi - lo, 0};
      }
      box.cost = end - begin > 1 ? double(box.range) * box.range * double(pixels) : -1;
      return box;
    };
    std::vector<Box> boxes{measure(0, entries.size())};
    while (boxes.size() < count) {
      auto widest = std::max_element(boxes.begin(), boxes.end(),
                                     [](const Box& a, const Box& b) { return a.cost < b.cost; });
      if (widest->end - widest->begin < 2) break;
      const Box box = *widest;
      std::sort(entries.begin() + long(box.begin), entries.begin() + long(box.end),
                [&](const auto& a, const auto& b) { return channel(a.first, box.widest) < channel(b.first, box.widest); });
      uint64_t total = 0, half = 0;
      for (size_t i = box.begin; i < box.end; ++i) total += entries[i].second;
      size_t cut = box.begin + 1;
      for (size_t i = box.begin; i < box.end - 1; ++i) {
        half += entries[i].second;
        cut = i + 1;
        if (2 * half >= total) break;
      }
      *widest = measure(box.begin, cut);
      boxes.push_back(measure(cut, box.end));
    }
    std::vector<QRgb> means;
    for (const Box& box : boxes) {
      uint64_t n = 0, r = 0, g = 0, b = 0;
      for (size_t i = box.begin; i < box.end; ++i) {
        const auto& [c, k] = entries[i];
        n += k;
        r += uint64_t(qRed(c)) * k;
        g += uint64_t(qGreen(c)) * k;
        b += uint64_t(qBlue(c)) * k;
      }
      means.push_back(qRgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n)));
    }
    return means;
  }

  std::vector<QRgb> reserved_;
  std::vector<QRgb> colours_;
  std::map<QRgb, uint8_t> cache_;
};

// GIF89a writer: one 256-colour global table shared by every frame, LZW at 8 bits a pixel. A still picture is
// one frame; an animation gives each frame its delay and plays once (no looping extension), and each frame
// after the first carries only the rectangle where it differs from the one before, drawn over it.
class GifWriter {
 public:
  struct Frame {
    QImage image;
    int delayCs = 0;  // hundredths of a second
  };

  static std::string encode(const std::vector<Frame>& frames, const std::vector<QRgb>& reserved, bool animated) {
    std::vector<QImage> images;
    for (const Frame& f : frames) images.push_back(f.image.convertToFormat(QImage::Format_RGB32));
    Palette palette(images, reserved);
    const int width = images.front().width(), height = images.front().height();
    std::string out = "GIF89a";
    put16(out, width);
    put16(out, height);
    out += char(0xF7);  // global table of 2^8 colours, 8 bits of colour resolution
    out += char(0);
    out += char(0);
    std::vector<QRgb> table = palette.colours();
    table.resize(256, qRgb(0, 0, 0));
    for (QRgb c : table) {
      out += char(qRed(c));
      out += char(qGreen(c));
      out += char(qBlue(c));
    }
    std::vector<uint8_t> previous;
    for (size_t n = 0; n < images.size(); ++n) {
      std::vector<uint8_t> indexed(size_t(width) * size_t(height));
      for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(images[n].constScanLine(y));
        for (int x = 0; x < width; ++x) indexed[size_t(y) * size_t(width) + size_t(x)] = palette.index(line[x]);
      }
      QRect changed(0, 0, width, height);
      if (!previous.empty()) {
        changed = QRect();
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
            if (indexed[size_t(y) * size_t(width) + size_t(x)] != previous[size_t(y) * size_t(width) + size_t(x)])
              changed |= QRect(x, y, 1, 1);
        if (changed.isEmpty()) changed = QRect(0, 0, 1, 1);
      }
      if (animated) {
        out += "\x21\xF9\x04";
        out += char(0x04);  // disposal: leave the frame in place for the next one to draw over
        put16(out, frames[n].delayCs);
        out += char(0);
        out += char(0);
      }
      out += ',';
      put16(out, changed.x());
      put16(out, changed.y());
      put16(out, changed.width());
      put16(out, changed.height());
      out += char(0);
      out += char(8);  // minimum code size
      std::string data = lzw(indexed, width, changed);
      for (size_t i = 0; i < data.size(); i += 255) {
        size_t k = std::min<size_t>(255, data.size() - i);
        out += char(k);
        out.append(data, i, k);
      }
      out += char(0);
      previous = std::move(indexed);
    }
    out += ';';
    return out;
  }

 private:
  static void put16(std::string& out, int v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
  }

  static std::string lzw(const std::vector<uint8_t>& pixels, int stride, const QRect& area) {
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
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        int k = pixels[size_t(y) * size_t(stride) + size_t(x)];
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

void writeFile(const std::filesystem::path& file, const std::string& data) {
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, file);
}

// A still picture; the reserved colours keep their exact value (see Palette).
void write(const std::filesystem::path& file, const QImage& img, const std::vector<QRgb>& reserved = {}) {
  writeFile(file, GifWriter::encode({{img, 0}}, reserved, false));
}

using Symbol = std::function<void(QPainter&, QColor)>;

// Symbols that several buttons carry.
void openFolder(QPainter& p, QColor c) {
  p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolygon(QPolygonF({QPointF(8, 11), QPointF(13, 11), QPointF(15, 13), QPointF(22, 13), QPointF(22, 15),
                           QPointF(11, 15), QPointF(8, 22)}));
  p.drawPolygon(QPolygonF({QPointF(11, 15), QPointF(25, 15), QPointF(22, 22), QPointF(8, 22)}));
}

void eye(QPainter& p, QColor c) {
  p.setPen(QPen(c, 2));
  QPainterPath outline;
  outline.moveTo(8, 16);
  outline.quadTo(16, 8, 24, 16);
  outline.quadTo(16, 24, 8, 16);
  p.drawPath(outline);
  p.setBrush(c);
  p.drawEllipse(QPointF(16, 16), 2.6, 2.6);
}

void magnifier(QPainter& p, QColor c) {
  p.setPen(QPen(c, 2.2));
  p.drawEllipse(QPointF(14, 14), 5.5, 5.5);
  p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(18.2, 18.2), QPointF(23.5, 23.5));
}

void grid(QPainter& p, QColor c) {  // a grid of three rows and three columns, its head row filled
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(QRectF(8, 9, 16, 4.2));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawRect(QRectF(8, 9, 16, 14));
  p.drawLine(QPointF(8, 17.8), QPointF(24, 17.8));
  p.drawLine(QPointF(13.3, 9), QPointF(13.3, 23));
  p.drawLine(QPointF(18.7, 9), QPointF(18.7, 23));
}

void arrow(QPainter& p, QColor c, bool right) {
  const double tip = right ? 23 : 9, tail = right ? 9 : 23, barb = right ? 17 : 15;
  p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(tail, 16), QPointF(tip, 16));
  p.drawPolyline(QPolygonF({QPointF(barb, 10), QPointF(tip, 16), QPointF(barb, 22)}));
}

// The symbols, drawn on a 32 by 32 button with the centre at (16, 16).
const std::map<std::string, Symbol>& symbols() {
  static const std::map<std::string, Symbol> table = {
      // The settings dialog and its about box.
      {"Help", [](QPainter& p, QColor c) {  // a question mark
         p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawArc(QRectF(11.5, 8, 9, 9), -60 * 16, 240 * 16);
         p.drawLine(QPointF(16, 17), QPointF(16, 19.5));
         p.setBrush(c);
         p.drawEllipse(QPointF(16, 23.5), 1.4, 1.4);
       }},
      {"About", [](QPainter& p, QColor c) {  // a letter i in a ring
         p.setPen(QPen(c, 1.8));
         p.drawEllipse(QPointF(16, 16), 8.5, 8.5);
         p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(16, 15), QPointF(16, 21));
         p.setBrush(c);
         p.drawEllipse(QPointF(16, 11.5), 1.3, 1.3);
       }},
      {"BrowIp", openFolder},
      {"BrowOp", openFolder},
      {"TypeInstaller", [](QPainter& p, QColor c) {  // a letter T
         p.setPen(QPen(c, 2.8, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(10, 10), QPointF(22, 10));
         p.drawLine(QPointF(16, 10), QPointF(16, 23));
       }},
      {"SaveDict", [](QPainter& p, QColor c) {  // an arrow into a tray
         p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawLine(QPointF(16, 8), QPointF(16, 18));
         p.drawPolyline(QPolygonF({QPointF(12, 14.5), QPointF(16, 18.5), QPointF(20, 14.5)}));
         p.drawPolyline(QPolygonF({QPointF(9, 19), QPointF(9, 23), QPointF(23, 23), QPointF(23, 19)}));
       }},
      {"DelFromDict", [](QPainter& p, QColor c) {  // a bin
         p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawLine(QPointF(9, 11), QPointF(23, 11));
         p.drawLine(QPointF(14, 9), QPointF(18, 9));
         p.drawPolygon(QPolygonF({QPointF(11, 11), QPointF(21, 11), QPointF(20, 24), QPointF(12, 24)}));
       }},
      {"New", [](QPainter& p, QColor c) {  // a four-pointed star
         p.setPen(Qt::NoPen);
         p.setBrush(c);
         p.drawPolygon(QPolygonF({QPointF(16, 7), QPointF(18.2, 13.8), QPointF(25, 16), QPointF(18.2, 18.2),
                                  QPointF(16, 25), QPointF(13.8, 18.2), QPointF(7, 16), QPointF(13.8, 13.8)}));
       }},
      {"Ok", [](QPainter& p, QColor c) {  // a tick
         p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolyline(QPolygonF({QPointF(9.5, 16.5), QPointF(14, 21), QPointF(22.5, 11)}));
       }},
      {"Cancel", [](QPainter& p, QColor c) {  // a cross
         p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(11, 11), QPointF(21, 21));
         p.drawLine(QPointF(21, 11), QPointF(11, 21));
       }},
      {"View", eye},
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
      {"Add", [](QPainter& p, QColor c) {  // a plus
         p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(16, 9.5), QPointF(16, 22.5));
         p.drawLine(QPointF(9.5, 16), QPointF(22.5, 16));
       }},
      {"NewVender", [](QPainter& p, QColor c) {  // a person with a plus
         p.setPen(QPen(c, 1.8));
         p.drawEllipse(QPointF(13, 12), 3, 3);
         p.drawArc(QRectF(7.5, 16, 11, 10), 0, 180 * 16);
         p.drawLine(QPointF(22, 15), QPointF(22, 21));
         p.drawLine(QPointF(19, 18), QPointF(25, 18));
       }},
      {"NewProduct", [](QPainter& p, QColor c) {  // a box with a plus
         p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawRect(QRectF(8, 11, 11, 11));
         p.drawLine(QPointF(22.5, 12), QPointF(22.5, 18));
         p.drawLine(QPointF(19.5, 15), QPointF(25.5, 15));
       }},
      {"SaveInOpFile", [](QPainter& p, QColor c) {  // a page with an arrow into it
         p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawPolygon(QPolygonF({QPointF(12, 8), QPointF(20, 8), QPointF(24, 12), QPointF(24, 24), QPointF(12, 24)}));
         p.drawLine(QPointF(7, 16), QPointF(18, 16));
         p.drawPolyline(QPolygonF({QPointF(15, 13), QPointF(18, 16), QPointF(15, 19)}));
       }},
      // The conversion wizard's pages.
      {"Next", [](QPainter& p, QColor c) { arrow(p, c, true); }},
      {"Back", [](QPainter& p, QColor c) { arrow(p, c, false); }},
      {"Exit", [](QPainter& p, QColor c) {  // the power sign
         p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
         p.drawArc(QRectF(9, 9.5, 14, 14), 125 * 16, 290 * 16);
         p.drawLine(QPointF(16, 7.5), QPointF(16, 15.5));
       }},
      {"Setting", [](QPainter& p, QColor c) {  // a cog wheel
         p.setPen(QPen(c, 2.2));
         p.drawEllipse(QPointF(16, 16), 5.2, 5.2);
         p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::FlatCap));
         for (int k = 0; k < 8; ++k) {
           const double a = k * std::numbers::pi / 4;
           p.drawLine(QPointF(16 + 6 * std::cos(a), 16 + 6 * std::sin(a)),
                      QPointF(16 + 9 * std::cos(a), 16 + 9 * std::sin(a)));
         }
         p.setPen(QPen(c, 1.6));
         p.drawEllipse(QPointF(16, 16), 1.8, 1.8);
       }},
      {"SearchI", magnifier},
      {"SearchO", magnifier},
      {"Brow", openFolder},
      {"TblNmIp", grid},
      {"TblNmOp", grid},
      {"Show", eye},
      {"Start", [](QPainter& p, QColor c) {  // a play sign
         p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.setBrush(c);
         p.drawPolygon(QPolygonF({QPointF(12.5, 9.5), QPointF(23, 16), QPointF(12.5, 22.5)}));
       }},
      {"Stop", [](QPainter& p, QColor c) {  // a stop sign
         p.setPen(Qt::NoPen);
         p.setBrush(c);
         p.drawRoundedRect(QRectF(10.5, 10.5, 11, 11), 1.5, 1.5);
       }},
  };
  return table;
}

// The colour around a button's face, which the button control makes transparent.
const QColor kMask(0xC0, 0xC0, 0xC0);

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
  img.fill(kMask);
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

// The backgrounds of the four wizard pages, in the colours of the dialogs that open over them: the script page
// blue (backbl), the input page brown (backbr), the output page green (backgr), and the progress page, which
// sums up both sides, neutral with the three colours side by side in its bands (backmx). A page carries a
// heading band at the top with a thin rule under it, and a footing band for the buttons.
struct Page {
  const char* name;
  const Wash* body;
  std::vector<const Wash*> bands;
};

QColor mix(QColor a, QColor b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QImage pageBackground(const Page& page, int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  // The heading band ends between the page heading and the first line under it.
  const int head = height / 10, foot = height - height / 7;
  for (int x = 0; x < width; ++x) {
    const QColor band = page.bands[size_t(x) * page.bands.size() / size_t(width)]->deep;
    for (int y = 0; y < height; ++y) {
      QColor c = mix(page.body->light, page.body->deep, double(y) / double(height - 1));
      if (y < head) c = band.darker(112);
      else if (y < head + 2) c = band.darker(145);
      else if (y == head + 2) c = mix(c, Qt::white, 0.67);
      else if (y == foot) c = band.darker(135);
      else if (y > foot) c = band.darker(106);
      img.setPixel(x, y, c.rgb());
    }
  }
  return img;
}

// The splash animation: the letters of the Devanagari vowel row rise into place one after another, then the
// product's name and the line that says what it does fade in; the last frame stays. It plays once.
std::vector<GifWriter::Frame> splash() {
  const int width = 400, height = 250;
  const QString letters[] = {"अ", "आ", "इ", "ई", "उ", "ऊ", "ए", "ऐ", "ओ", "औ"};
  const int letterCount = int(std::size(letters));
  const int frames = 38, letterStart = 1, nameStart = 22, lineStart = 28, fade = 8;
  if (QFontDatabase::families(QFontDatabase::Devanagari).isEmpty())
    throw std::runtime_error("no font for Devanagari is installed (Debian package fonts-lohit-deva)");
  QFont devanagari("Lohit Devanagari");
  QFont latin("DejaVu Sans");
  latin.setBold(true);
  auto ramp = [](int frame, int start, int length) { return std::clamp(double(frame - start) / length, 0.0, 1.0); };

  std::vector<GifWriter::Frame> out;
  for (int f = 0; f < frames; ++f) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(0x16, 0x30, 0x5F));
    g.setColorAt(1, QColor(0x3F, 0x74, 0xB8));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(24, height - 30, width - 48, 2), QColor(0xFF, 0xD2, 0x7F));

    devanagari.setPixelSize(26);
    p.setFont(devanagari);
    // Equal gaps between the letters, whatever their widths.
    const QFontMetricsF lm(devanagari);
    double inked = 0;
    for (const QString& l : letters) inked += lm.horizontalAdvance(l);
    const double gap = (width - 64 - inked) / (letterCount - 1);
    double x = 32;
    for (int i = 0; i < letterCount; ++i) {
      const double t = ramp(f, letterStart + 2 * i, 6);
      if (t > 0) {
        p.setOpacity(t);
        p.setPen(QColor(0xFF, 0xD2, 0x7F));
        p.drawText(QPointF(x, 60 + 18 * (1 - t) * (1 - t)), letters[i]);
      }
      x += lm.horizontalAdvance(letters[i]) + gap;
    }

    const double name = ramp(f, nameStart, fade);
    if (name > 0) {
      p.setOpacity(name);
      latin.setPixelSize(46);
      p.setFont(latin);
      p.setPen(Qt::white);
      QFontMetricsF m(latin);
      const QString product = "Karvelo";
      const QString version = " 2.0";
      QFont small = latin;
      small.setPixelSize(30);
      const double total = m.horizontalAdvance(product) + QFontMetricsF(small).horizontalAdvance(version);
      const double left = (width - total) / 2, baseline = 142 + 6 * (1 - name);
      p.drawText(QPointF(left, baseline), product);
      p.setFont(small);
      p.setPen(QColor(0xFF, 0xD2, 0x7F));
      p.drawText(QPointF(left + m.horizontalAdvance(product), baseline), version);
    }

    const double line = ramp(f, lineStart, fade);
    if (line > 0) {
      p.setOpacity(line);
      devanagari.setPixelSize(19);
      p.setFont(devanagari);
      p.setPen(QColor(0xDF, 0xE8, 0xF5));
      p.drawText(QRectF(0, 160, width, 40), Qt::AlignCenter, "देवनागरी फॉन्टचे रूपांतर");
    }
    p.end();
    out.push_back({img, f + 1 == frames ? 300 : 8});
  }
  return out;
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
      for (const State& s : kStates)
        write(out / "Butt" / (name + s.suffix + ".gif"), button(symbol, s), {kMask.rgb()});
    for (const Wash& w : kWashes) {
      write(out / "images" / (std::string("msgbx") + w.code + ".gif"), background(w, 298, 217));
      write(out / "images" / (std::string("submn") + w.code + ".gif"), background(w, 640, 480));
    }
    const Page pages[] = {{"backbl", &kWashes[1], {&kWashes[1]}},
                          {"backbr", &kWashes[2], {&kWashes[2]}},
                          {"backgr", &kWashes[3], {&kWashes[3]}},
                          {"backmx", &kWashes[0], {&kWashes[1], &kWashes[2], &kWashes[3]}}};
    for (const Page& page : pages)
      write(out / "images" / (std::string(page.name) + ".gif"), pageBackground(page, 640, 480));
    writeFile(out / "images" / "splash.gif", GifWriter::encode(splash(), {}, true));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uipictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
