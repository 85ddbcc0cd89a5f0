#include "pair_table.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>

namespace glyphrecoder {
namespace {

constexpr PairRow kPairs[] = {
    {"isfoc", "sl30", "ismdev01.prv", RowStyle::Sl30, 0, "Error@0", "ismdev02.prv", "Error@1", true},
    {"isfocsd", "sl30", "ismdev19.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "isfocsd", "ismdev20.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"jmjteleprinter", "sl30", "jmjdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "jmjteleprinter", "jmjdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"tamvo", "sl30", "tamvodev01.prv", RowStyle::Sl30, 0, "Error@3", "tamvodev02.prv", "Error@4", true},
    {"sl30", "tamvo", "tamvodev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"mahatimes", "sl30", "mahdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "mahatimes", "mahdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"mgshree", "sl30", "mgsdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "mgshree", "mgsdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"macamruta", "sl30", "amrdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "macamruta", "amrdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"au", "sl30", "auldev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "au", "auldev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"milan", "sl30", "mildev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "milan", "mildev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"udgam", "sl30", "udgdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "udgam", "udgdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"uni", "sl30", "unidev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "uni", "unidev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"sl30", "isfoc", "ismdev03.prv", RowStyle::Sl30, 0, "Error@2", "ismdev02.prv", "Error@1", false},
    {"isfocdvmar", "sl30", "ismdev13.prv", RowStyle::Sl30, 0, "Error@0", "ismdev14.prv", "Error@1", true},
    {"sl30", "isfocdvmar", "ismdev15.prv", RowStyle::Sl30, 0, "Error@2", "ismdev14.prv", "Error@1", false},
    {"dvw", "sl30", "ismdev10.prv", RowStyle::Sl30, 0, "Error@0", "ismdev11.prv", "Error@1", true},
    {"sl30", "dvw", "ismdev12.prv", RowStyle::Sl30, 0, "Error@2", "ismdev11.prv", "Error@1", false},
    {"apsmono", "sl30", "apsdev04.prv", RowStyle::Sl30, 0, "Error@3", "apsdev05.prv", "Error@4", true},
    {"sl30", "apsmono", "apsdev06.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"akrutimono", "sl30", "akrdev04.prv", RowStyle::Sl30, 0, "Error@3", "akrdev05.prv", "Error@4", true},
    {"sl30", "akrutimono", "akrdev06.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"akrutipub", "sl30", "akrdev07.prv", RowStyle::Sl30, 0, "Error@3", "akrdev08.prv", "Error@4", true},
    {"sl30", "akrutipub", "akrdev09.prv", RowStyle::Sl30, 0, "Error@3", "akrdev08.prv", "Error@4", false},
    {"millenium", "sl30", "akrdev19.prv", RowStyle::Sl30, 0, "Error@3", "akrdev20.prv", "Error@4", true},
    {"sl30", "millenium", "akrdev21.prv", RowStyle::Sl30, 0, "Error@3", "akrdev20.prv", "Error@4", false},
    {"tarunbharat", "sl30", "tbddev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "tarunbharat", "tbddev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"indica", "sl30", "inddev01.prv", RowStyle::Sl30, 0, "Error@3", "inddev02.prv", "Error@4", true},
    {"sl30", "indica", "inddev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"xdevng", "sl30", "xdvdev01.prv", RowStyle::Sl30, 0, "Error@3", "xdvdev02.prv", "Error@4", true},
    {"sl30", "xdevng", "xdvdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"akshar", "sl30", "aksdev01.prv", RowStyle::Sl30, 0, "Error@3", "aksdev02.prv", "Error@4", true},
    {"sl30", "akshar", "aksdev03.prv", RowStyle::Sl30, 0, "Error@2", "aksdev02.prv", "Error@1", false},
    {"sl30", "sulipi", "suldev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"sulipi", "sl30", "suldev01.prv", RowStyle::Sl30, 0, "Error@3", "suldev02.prv", "Error@4", true},
    {"dunia", "sl30", "dundev01.prv", RowStyle::Sl30, 0, "Error@3", "dundev02.prv", "Error@4", true},
    {"sl30", "dunia", "dundev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"webdunia", "sl30", "dundev04.prv", RowStyle::Sl30, 0, "Error@3", "dundev05.prv", "Error@4", true},
    {"sl30", "webdunia", "dundev06.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"naidunia", "sl30", "dundev07.prv", RowStyle::Sl30, 0, "Error@3", "dundev08.prv", "Error@4", true},
    {"sl30", "naidunia", "dundev09.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"sahara", "sl30", "sahdev01.prv", RowStyle::Sl30, 0, "Error@3", "sahdev02.prv", "Error@4", true},
    {"sl30", "sahara", "sahdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"itr", "sl30", "itrdev01.prv", RowStyle::Sl30, 0, "Error@3", "itrdev02.prv", "Error@4", true},
    {"sl30", "itr", "itrdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"jagran", "sl30", "jagdev01.prv", RowStyle::Sl30, 0, "Error@3", "jagdev02.prv", "Error@4", true},
    {"sl30", "jagran", "jagdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"sl30", "shivaji", "shvdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"kruti", "sl30", "krudev01.prv", RowStyle::Sl30, 0, "Error@3", "krudev02.prv", "Error@4", true},
    {"sl30", "kruti", "krudev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"krutien", "sl30", "krudev04.prv", RowStyle::Sl30, 0, "Error@3", "krudev05.prv", "Error@4", true},
    {"sl30", "krutien", "krudev06.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"kalakar", "sl30", "kaldev01.prv", RowStyle::Sl30, 0, "Error@3", "kaldev02.prv", "Error@4", true},
    {"sl30", "kalakar", "kaldev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"kautilya", "sl30", "kaudev01.prv", RowStyle::Sl30, 0, "Error@3", "kaudev02.prv", "Error@4", true},
    {"sl30", "kautilya", "kaudev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"kesari", "sl30", "ksrdev01.prv", RowStyle::Sl30, 0, "Error@3", "ksrdev02.prv", "Error@4", true},
    {"sl30", "kesari", "ksrdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"mithi", "sl30", "mthdev01.prv", RowStyle::Sl30, 0, "Error@3", "mthdev02.prv", "Error@4", true},
    {"sl30", "mithi", "mthdev03.prv", RowStyle::Sl30, 0, "Error@2", "mthdev02.prv", "Error@1", false},
    {"shivaji", "sl30", "shvdev01.prv", RowStyle::Sl30, 0, "Error@3", "shvdev02.prv", "Error@4", true},
    {"akrutifree", "sl30", "akrdev10.prv", RowStyle::Sl30, 0, "Error@3", "akrdev11.prv", "Error@4", true},
    {"sl30", "akrutifree", "akrdev12.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"lok", "sl30", "lokdev01.prv", RowStyle::Sl30, 0, "Error@3", "lokdev02.prv", "Error@4", true},
    {"sl30", "lok", "lokdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"sl40", "sl30", "shrdev03.prv", RowStyle::Sl30, 0, "Error@6", nullptr, nullptr, false},
    {"sl30", "sl40", "shrdev03.prv", RowStyle::Sl30, 0, "Error@6", nullptr, nullptr, false},
    {"Shree51", "sl30", "shrdev07.prv", RowStyle::Sl30, 0, "Error@6", nullptr, nullptr, false},
    {"sl30", "Shree51", "shrdev07.prv", RowStyle::Sl30, 0, "Error@6", nullptr, nullptr, false},
    {"prakashak", "sl30", "prkdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "prakashak", "prkdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"suchi40", "suchi30", "sucdev06.prv", RowStyle::Suchi, 123, "Error@6", nullptr, nullptr, false},
    {"suchi30", "suchi40", "sucdev06.prv", RowStyle::Suchi, 123, "Error@6", nullptr, nullptr, false},
    {"suchi", "sl30", "sucdev01.prv", RowStyle::Sl30, 0, "Error@7", "sucdev02.prv", "Error@8", true},
    {"sl30", "suchi", "sucdev03.prv", RowStyle::Sl30, 0, "Error@9", nullptr, nullptr, false},
    {"dvb", "suchi", "ismdev04.prv", RowStyle::Suchi, 123, "Error@10", nullptr, nullptr, false},
    {"suchi", "dvb", "ismdev06.prv", RowStyle::Suchi, 123, "Error@11", nullptr, nullptr, false},
    {"dvb30", "suchi", "ismdev07.prv", RowStyle::Suchi, 123, "Error@10", nullptr, nullptr, false},
    {"suchi", "dvb30", "ismdev09.prv", RowStyle::Suchi, 123, "Error@11", nullptr, nullptr, false},
    {"dvbw", "suchi", "ismdev16.prv", RowStyle::Suchi, 123, "Error@10", nullptr, nullptr, false},
    {"suchi", "dvbw", "ismdev18.prv", RowStyle::Suchi, 123, "Error@11", nullptr, nullptr, false},
    {"akruti", "suchi", "akrdev01.prv", RowStyle::Suchi, 123, "Error@12", "akrdev02.prv", "Error@13", true},
    {"suchi", "akruti", "akrdev03.prv", RowStyle::Suchi, 123, "Error@14", nullptr, nullptr, false},
    {"akrutioffice2", "suchi", "akrdev22.prv", RowStyle::Suchi, 123, "Error@12", nullptr, nullptr, false},
    {"suchi", "akrutioffice2", "akrdev23.prv", RowStyle::Suchi, 123, "Error@14", nullptr, nullptr, false},
    {"akrutifreebi", "suchi", "akrdev13.prv", RowStyle::Suchi, 123, "Error@12", nullptr, nullptr, false},
    {"suchi", "akrutifreebi", "akrdev15.prv", RowStyle::Suchi, 123, "Error@14", nullptr, nullptr, false},
    {"aps", "suchi", "apsdev01.prv", RowStyle::Suchi, 123, "Error@15", "apsdev02.prv", "Error@16", true},
    {"suchi", "aps", "apsdev03.prv", RowStyle::Suchi, 123, "Error@17", nullptr, nullptr, false},
    {"swadeshpremier", "suchi", "swddev01.prv", RowStyle::Suchi, 123, "Error@15", nullptr, nullptr, false},
    {"suchi", "swadeshpremier", "swddev03.prv", RowStyle::Suchi, 123, "Error@17", nullptr, nullptr, false},
    {"swadeshpremierdevoe", "suchi", "swddev05.prv", RowStyle::Suchi, 0, "Error@15", nullptr, nullptr, false},
    {"suchi", "swadeshpremierdevoe", "swddev07.prv", RowStyle::Suchi, 0, "Error@17", nullptr, nullptr, false},
    {"winkey", "suchi30", "wnkdev01.prv", RowStyle::Suchi, 123, "Error@15", "wnkdev02.prv", "Error@16", true},
    {"suchi30", "winkey", "wnkdev03.prv", RowStyle::Suchi, 123, "Error@17", nullptr, nullptr, false},
    {"Winkeybank", "suchi", "wnkbprv01.prv", RowStyle::Suchi, 0, "Error@15", nullptr, nullptr, false},
    {"suchi", "Winkeybank", "wnkbprv03.prv", RowStyle::Suchi, 0, "Error@17", nullptr, nullptr, false},
    {"shreelipi10_bhiwandi", "sl30", "shrdev04.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "shreelipi10_bhiwandi", "shrdev06.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"winkeymono", "sl30", "wnkdev04.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "winkeymono", "wnkdev06.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"shashwati", "sl30", "shsdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "shashwati", "shsdev06.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"MarathiSharada", "sl30", "Shardadev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "MarathiSharada", "Shardadev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"shreepireted", "sl30", "slpdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "shreepireted", "slpdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"Dvonil", "sl30", "dvodev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "Dvonil", "dvodev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"Shree1SilverComm", "sl30", "slpdev05.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "Shree1SilverComm", "slpdev07.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
    {"Aalekh", "sl30", "alkdev01.prv", RowStyle::Sl30, 0, "Error@3", nullptr, nullptr, false},
    {"sl30", "Aalekh", "alkdev03.prv", RowStyle::Sl30, 0, "Error@5", nullptr, nullptr, false},
};

static_assert(std::size(kPairs) == 122, "the pair table holds 122 pairs");

// The pieces a line-by-line read of at most `limit` bytes gives: each piece ends after a line break, after
// `limit` bytes, or at the end of the file. `atEnd` tells whether the read ran into the end of the file.
struct Piece {
  std::string_view bytes;  // without the line break
  bool atEnd;
};

Piece NextPiece(std::string_view file, size_t& pos, size_t limit) {
  size_t start = pos;
  while (pos - start < limit) {
    if (pos >= file.size()) return {file.substr(start, pos - start), true};
    if (file[pos] == '\n') {
      ++pos;
      return {file.substr(start, pos - 1 - start), false};
    }
    ++pos;
  }
  return {file.substr(start, pos - start), false};
}

int LeadingInteger(std::string_view line) {
  size_t i = 0;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  while (i < line.size() && space(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // saturates below
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

std::span<const PairRow> PairTable() { return kPairs; }

const PairRow* FindPair(std::string_view from, std::string_view to) {
  // Every converter looks its pairs up at every call: the table is indexed once.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static const auto* const index = [] {
    auto* pairs = new std::unordered_map<std::string, const PairRow*, Hash, std::equal_to<>>;
    for (const PairRow& row : kPairs) pairs->emplace(std::string(row.from) + '\0' + row.to, &row);
    return pairs;
  }();
  char key[64];
  if (from.size() + to.size() + 1 > sizeof key) return nullptr;
  std::memcpy(key, from.data(), from.size());
  key[from.size()] = 0;
  std::memcpy(key + from.size() + 1, to.data(), to.size());
  auto found = index->find(std::string_view(key, from.size() + 1 + to.size()));
  return found == index->end() ? nullptr : found->second;
}

RowImage ParseRows(std::string_view file) {
  RowImage image;
  size_t pos = 0;
  while (image.rows.size() < static_cast<size_t>(kTableRows)) {
    Piece piece = NextPiece(file, pos, kRowBytes - 1);
    TokenRow& row = image.rows.emplace_back();
    row.fill(0);
    std::memcpy(row.data(), piece.bytes.data(), piece.bytes.size());
    image.lengths.push_back(static_cast<uint8_t>(strnlen(reinterpret_cast<const char*>(row.data()), row.size())));
    image.firsts.push_back(row[0]);
    if (piece.atEnd) break;
  }
  return image;
}

void CopyRows(const RowImage& image, TokenTable& table, int& counter) {
  if (counter < 0 || counter >= kTableRows) return;
  const size_t n = std::min(image.rows.size(), static_cast<size_t>(kTableRows - counter));
  std::copy_n(image.rows.begin(), n, table.begin() + counter);
  counter += static_cast<int>(n);
}

void ReadRows(std::string_view file, TokenTable& table, int& counter) { CopyRows(ParseRows(file), table, counter); }

int ReadLanguageValue(std::string_view file) {
  constexpr size_t kPiece = 49;
  int value = 0;
  size_t pos = 0;
  while (pos < file.size()) {
    Piece piece = NextPiece(file, pos, kPiece);
    if (piece.bytes != "[Language]") {
      if (piece.atEnd) break;
      continue;
    }
    if (piece.atEnd || pos >= file.size()) {
      value = 0;  // "[Language]" is the last line: there is no value after it
      break;
    }
    value = LeadingInteger(NextPiece(file, pos, kPiece).bytes);
  }
  return value;
}

}  // namespace glyphrecoder
