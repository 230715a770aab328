#include "importers/table_reader.h"

#include <QDir>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>

namespace velna {

namespace {

// Fields of one line at sep, quotes respected within the line.
int CountFields(QByteArrayView line, char sep) {
  if (line.isEmpty()) return 0;
  int count = 1;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == sep && !quoted) {
      ++count;
    }
  }
  return count;
}

// How many bytes of [p, end) are c, eight at a time: a wide table's rows are mostly
// separators, too many for one memchr each.
qsizetype CountByte(const char* p, const char* end, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  qsizetype count = 0;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t x = word ^ pattern;  // a zero byte where the byte is c
    // The high bit of each byte set exactly where the byte of x is zero.
    const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    count += std::popcount(zero);
  }
  for (; p < end; ++p) count += *p == c;
  return count;
}

}  // namespace

char DetectSeparator(const std::vector<QByteArray>& lines) {
  char best = 0;
  int bestScore = 0;
  for (const char sep : {'\t', ';', ','}) {
    // How many lines share the most common field count of two or more.
    std::map<int, int> counts;
    for (const QByteArray& line : lines) {
      const int n = CountFields(line, sep);
      if (n >= 2) ++counts[n];
    }
    int score = 0;
    for (const auto& [n, lineCount] : counts) score = std::max(score, lineCount);
    if (score > bestScore) {
      best = sep;
      bestScore = score;
    }
  }
  return best;
}

TableReader::TableReader(const QString& path, char separator)
    : lines_(path), separator_(separator) {
  fields_.reserve(256);
}

void TableReader::Fail(const QString& what) const {
  throw std::runtime_error(QStringLiteral("%1 の %2 行目: %3")
                               .arg(QDir::toNativeSeparators(lines_.Path()))
                               .arg(row_)
                               .arg(what)
                               .toStdString());
}

bool TableReader::Next() {
  QByteArrayView line;
  fields_.clear();
  fieldCount_ = 0;
  if (!lines_.Next(line)) return false;
  ++row_;
  if (std::memchr(line.data(), '\0', std::size_t(line.size())))
    Fail(QStringLiteral("NUL のバイトがあります (テキストの表ではありません)"));
  if (line.isEmpty()) return true;
  if (std::memchr(line.data(), '"', std::size_t(line.size()))) {
    SplitQuoted(line);
  } else {
    SplitPlain(line);
  }
  return true;
}

void TableReader::SplitPlain(QByteArrayView line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    if (int(fields_.size()) == keep_) {
      // The rest is only counted.
      fieldCount_ = keep_ + 1 + int(CountByte(p, end, separator_));
      return;
    }
    const void* hit = std::memchr(p, separator_, std::size_t(end - p));
    const char* stop = hit ? static_cast<const char*>(hit) : end;
    fields_.emplace_back(p, stop - p);
    if (!hit) break;
    p = stop + 1;
  }
  fieldCount_ = int(fields_.size());
}

void TableReader::SplitQuoted(QByteArrayView line) {
  scratch_.clear();
  spans_.clear();
  QByteArrayView cur = line;
  qsizetype i = 0;
  for (;;) {
    const qsizetype start = scratch_.size();
    if (i < cur.size() && cur[i] == '"') {
      ++i;
      for (;;) {
        const qsizetype q = cur.indexOf('"', i);
        if (q < 0) {
          // The line ends inside the quotes: the field goes on in the next line.
          scratch_.append(cur.sliced(i));
          scratch_.append('\n');
          if (scratch_.size() > kMaxLineBytes)
            Fail(QStringLiteral("行が長すぎます (%1 MB を超えています)").arg(kMaxLineBytes >> 20));
          if (!lines_.Next(cur))
            Fail(QStringLiteral("%1 列目の引用符 (\") がファイルの終わりまで閉じられていません")
                     .arg(spans_.size() + 1));
          if (std::memchr(cur.data(), '\0', std::size_t(cur.size())))
            Fail(QStringLiteral("NUL のバイトがあります (テキストの表ではありません)"));
          i = 0;
          continue;
        }
        scratch_.append(cur.sliced(i, q - i));
        if (q + 1 < cur.size() && cur[q + 1] == '"') {
          scratch_.append('"');
          i = q + 2;
          continue;
        }
        i = q + 1;
        break;
      }
    }
    // Up to the separator (after a closing quote, whatever stands before it is kept).
    const qsizetype sepAt = cur.indexOf(separator_, i);
    const qsizetype stop = sepAt < 0 ? cur.size() : sepAt;
    scratch_.append(cur.sliced(i, stop - i));
    spans_.emplace_back(start, scratch_.size() - start);
    if (sepAt < 0) break;
    i = sepAt + 1;
  }
  if (scratch_.size() > kMaxLineBytes)
    Fail(QStringLiteral("行が長すぎます (%1 MB を超えています)").arg(kMaxLineBytes >> 20));
  for (const auto& [begin, size] : spans_) fields_.emplace_back(scratch_.constData() + begin, size);
  fieldCount_ = int(fields_.size());
}

}  // namespace velna
