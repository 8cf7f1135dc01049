#include "platform/prefs/StoreImage.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>

// The write-ahead log's layout (SQLite's file format, "The WAL File Format"): a 32-byte header
// (magic, version, page size, checkpoint sequence, two salts, a checksum of the first 24 bytes)
// and frames of a 24-byte header (page number, database size in pages for a commit frame,
// the two salts, a running checksum) followed by the page. A frame counts only when its salts
// match the header and the running checksum holds; only frames up to the last commit are
// replayed. The salts tie frames to their log, not to a database: that link is the identity
// row's base/epoch pair.

namespace hop::prefs {
namespace {

std::uint32_t Be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}
std::uint32_t Le32(const unsigned char* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
         std::uint32_t{p[0]};
}

void WalChecksum(bool bigEndian, const unsigned char* data, size_t n, std::uint32_t& s0,
                 std::uint32_t& s1) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    const std::uint32_t x0 = bigEndian ? Be32(data + i) : Le32(data + i);
    const std::uint32_t x1 = bigEndian ? Be32(data + i + 4) : Le32(data + i + 4);
    s0 += x0 + s1;
    s1 += x1 + s0;
  }
}

bool ValidPageSize(std::uint32_t n) {
  return n >= 512 && n <= 65536 && (n & (n - 1)) == 0;
}

std::uint32_t HeaderPageSize(std::string_view db) {
  if (db.size() < 100) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(db.data());
  const std::uint32_t n = (std::uint32_t{p[16]} << 8) | p[17];
  return n == 1 ? 65536 : (ValidPageSize(n) ? n : 0);
}

constexpr std::string_view kMagic{"SQLite format 3\0", 16};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  return Statement(raw);
}

std::string Text(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column)))
              : std::string();
}

// An in-memory database holding a copy of `bytes`, which SQLite may not write back anywhere.
Db Deserialize(std::string& bytes) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(raw);
    return nullptr;
  }
  Db db(raw);
  // A store in WAL mode says so in its header; a database in memory cannot be in that mode.
  if (bytes[18] == 2) bytes[18] = 1;
  if (bytes[19] == 2) bytes[19] = 1;
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
  if (!copy) return nullptr;
  std::memcpy(copy, bytes.data(), bytes.size());
  const auto n = static_cast<sqlite3_int64>(bytes.size());
  if (sqlite3_deserialize(db.get(), "main", copy, n, n,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
      SQLITE_OK) {
    return nullptr;
  }
  return db;
}

// Reads a row's columns from a statement positioned on (key, value, seq, sum); false when the
// value has a type the store never writes.
bool RowFrom(sqlite3_stmt* s, Row& row) {
  row.key = Text(s, 0);
  switch (sqlite3_column_type(s, 1)) {
    case SQLITE_INTEGER:
      row.isInt = true;
      row.i = sqlite3_column_int64(s, 1);
      break;
    case SQLITE_TEXT:
      row.isInt = false;
      row.s = Text(s, 1);
      break;
    default:
      return false;
  }
  row.seq = sqlite3_column_int64(s, 2);
  return true;
}

void Keep(Rows& into, Row row) {
  auto it = into.find(row.key);
  if (it == into.end()) {
    std::string key = row.key;
    into.emplace(std::move(key), std::move(row));
  } else if (row.seq > it->second.seq) {
    it->second = std::move(row);
  }
}

// Rows read through SQLite until it reports damage; only checksummed rows are kept.
void SalvageBySql(sqlite3* db, Rows& into) {
  Statement s = Prepare(db, "SELECT key, value, seq, sum FROM prefs");
  if (!s) return;
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    Row row;
    if (sqlite3_column_type(s.get(), 3) != SQLITE_INTEGER || !RowFrom(s.get(), row)) continue;
    if (RowSum(row) == sqlite3_column_int64(s.get(), 3)) Keep(into, std::move(row));
  }
}

// ---- records on a page, decoded by hand ----

bool Varint(const unsigned char*& p, const unsigned char* end, std::uint64_t& v) {
  v = 0;
  for (int i = 0; i < 9; ++i) {
    if (p >= end) return false;
    const unsigned char b = *p++;
    if (i == 8) {
      v = (v << 8) | b;
      return true;
    }
    v = (v << 7) | (b & 0x7f);
    if (!(b & 0x80)) return true;
  }
  return true;
}

struct Value {
  bool isInt = false, isText = false;
  std::int64_t i = 0;
  std::string_view s;
};

bool Column(std::uint64_t type, const unsigned char*& body, const unsigned char* end, Value& v) {
  static constexpr int kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
  if (type >= 1 && type <= 6) {
    const int n = kIntBytes[type];
    if (end - body < n) return false;
    std::uint64_t u = (body[0] & 0x80) ? ~std::uint64_t{0} : 0;
    for (int k = 0; k < n; ++k) u = (u << 8) | body[k];
    body += n;
    v.isInt = true;
    v.i = static_cast<std::int64_t>(u);
    return true;
  }
  if (type == 8 || type == 9) {
    v.isInt = true;
    v.i = type == 9 ? 1 : 0;
    return true;
  }
  if (type >= 13 && (type & 1)) {
    const std::uint64_t n = (type - 13) / 2;
    if (static_cast<std::uint64_t>(end - body) < n) return false;
    v.isText = true;
    v.s = std::string_view(reinterpret_cast<const char*>(body), n);
    body += n;
    return true;
  }
  return false;
}

// One cell's record as a row of "prefs", when it decodes as one and its checksum holds.
void TryRecord(const unsigned char* p, const unsigned char* end, Rows& into) {
  std::uint64_t headerSize = 0;
  const unsigned char* start = p;
  if (!Varint(p, end, headerSize) || headerSize > static_cast<std::uint64_t>(end - start)) return;
  const unsigned char* headerEnd = start + headerSize;
  std::uint64_t types[4];
  for (auto& t : types) {
    if (p >= headerEnd || !Varint(p, headerEnd, t)) return;
  }
  if (p != headerEnd) return;
  const unsigned char* body = headerEnd;
  Value key, value, seq, sum;
  if (!Column(types[0], body, end, key) || !Column(types[1], body, end, value) ||
      !Column(types[2], body, end, seq) || !Column(types[3], body, end, sum)) {
    return;
  }
  if (!key.isText || !seq.isInt || !sum.isInt) return;
  Row row;
  row.key = std::string(key.s);
  row.isInt = value.isInt;
  if (value.isInt) {
    row.i = value.i;
  } else {
    row.s = std::string(value.s);
  }
  row.seq = seq.i;
  if (RowSum(row) == sum.i) Keep(into, std::move(row));
}

// The cells of an index page: the table is WITHOUT ROWID, so its rows live in an index
// b-tree, whose interior cells hold rows too (after the child page number).
void ScanPage(const unsigned char* page, size_t size, size_t headerOffset, Rows& into) {
  const unsigned char* h = page + headerOffset;
  if (headerOffset + 12 > size || (h[0] != 0x0A && h[0] != 0x02)) return;
  const size_t headerSize = h[0] == 0x0A ? 8 : 12;
  const size_t skip = h[0] == 0x0A ? 0 : 4;
  const unsigned cells = (unsigned{h[3]} << 8) | h[4];
  const unsigned char* end = page + size;
  for (unsigned c = 0; c < cells; ++c) {
    const size_t at = headerOffset + headerSize + 2 * c;
    if (at + 2 > size) return;
    const size_t offset = (size_t{page[at]} << 8) | page[at + 1];
    if (offset < headerOffset + headerSize || offset + skip >= size) continue;
    const unsigned char* p = page + offset + skip;
    std::uint64_t payload = 0;
    if (!Varint(p, end, payload) || payload > static_cast<std::uint64_t>(end - p)) continue;
    TryRecord(p, p + payload, into);
  }
}

void Salvage(std::string_view bytes, std::uint32_t pageSize, bool wholeFile, Rows& into) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t at = 0; at + pageSize <= bytes.size(); at += pageSize) {
    ScanPage(data + at, pageSize, at == 0 && wholeFile ? 100 : 0, into);
  }
}

}  // namespace

std::int64_t RowSum(const Row& row) {
  // FNV-1a, 64 bits, over the key, the value with its type and the write sequence.
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < n; ++k) h = (h ^ p[k]) * 0x100000001b3ull;
  };
  auto mixInt = [&](std::int64_t v) {
    unsigned char b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * k));
    mix(b, 8);
  };
  mixInt(static_cast<std::int64_t>(row.key.size()));
  mix(row.key.data(), row.key.size());
  const char tag = row.isInt ? 'i' : 's';
  mix(&tag, 1);
  if (row.isInt) {
    mixInt(row.i);
  } else {
    mixInt(static_cast<std::int64_t>(row.s.size()));
    mix(row.s.data(), row.s.size());
  }
  mixInt(row.seq);
  return static_cast<std::int64_t>(h);
}

void SalvagePages(std::string_view bytes, std::uint32_t pageSize, Rows& into) {
  if (pageSize != 0) {
    Salvage(bytes, pageSize, true, into);
    return;
  }
  for (std::uint32_t size = 512; size <= 65536; size *= 2) Salvage(bytes, size, true, into);
}

void SalvagePage(std::string_view page, std::uint32_t number, Rows& into) {
  Salvage(page, static_cast<std::uint32_t>(page.size()), number == 1, into);
}

void MergeNewer(Rows& into, const Rows& from) {
  for (const auto& [key, row] : from) Keep(into, row);
}

Reading Read(std::string bytes) {
  Reading r;
  if (bytes.empty()) {
    r.empty = true;
    return r;
  }
  r.pageSize = HeaderPageSize(bytes);
  if (bytes.size() < 100 || std::string_view(bytes).substr(0, 16) != kMagic || r.pageSize == 0) {
    r.problem = "not a database";
    SalvagePages(bytes, 0, r.rows);
    return r;
  }
  const std::string original = bytes;
  Db db = Deserialize(bytes);
  if (!db) {
    r.problem = "cannot be read";
    SalvagePages(original, r.pageSize, r.rows);
    return r;
  }
  auto damaged = [&](std::string why) {
    r.problem = std::move(why);
    r.rows.clear();
    SalvageBySql(db.get(), r.rows);
    SalvagePages(original, r.pageSize, r.rows);
    return r;
  };

  {
    Statement s = Prepare(db.get(), "PRAGMA quick_check");
    if (!s) return damaged(std::string("damaged: ") + sqlite3_errmsg(db.get()));
    const int rc = sqlite3_step(s.get());
    const std::string first = rc == SQLITE_ROW ? Text(s.get(), 0) : sqlite3_errmsg(db.get());
    if (first != "ok") return damaged("damaged: " + first);
  }
  std::int64_t appId = 0;
  {
    Statement s = Prepare(db.get(), "PRAGMA application_id");
    if (s && sqlite3_step(s.get()) == SQLITE_ROW) appId = sqlite3_column_int64(s.get(), 0);
  }
  if (appId != 0 && appId != kApplicationId) {
    r.problem = "a database of another program";
    return r;
  }

  std::vector<std::string> columns;
  {
    Statement s = Prepare(db.get(), "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    while (s && sqlite3_step(s.get()) == SQLITE_ROW) columns.push_back(Text(s.get(), 0));
  }
  const bool current = columns == std::vector<std::string>{"key", "value", "seq", "sum"};
  r.legacy = columns == std::vector<std::string>{"key", "value"};
  if (!columns.empty() && !current && !r.legacy) {
    r.problem = "foreign table layout";
    return r;
  }
  {
    Statement s = Prepare(db.get(),
                          "SELECT s.identity, s.epoch, s.base, m.rootpage FROM store AS s, "
                          "sqlite_schema AS m WHERE s.id = 1 AND m.name = 'store'");
    if (s && sqlite3_step(s.get()) == SQLITE_ROW &&
        sqlite3_column_type(s.get(), 0) == SQLITE_BLOB) {
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(s.get(), 0));
      r.identity = Identity{std::string(blob, static_cast<size_t>(sqlite3_column_bytes(s.get(), 0))),
                            sqlite3_column_int64(s.get(), 1), sqlite3_column_int64(s.get(), 2)};
      r.storeRoot = static_cast<std::uint32_t>(sqlite3_column_int64(s.get(), 3));
    }
  }
  if (appId == kApplicationId && (!current || !r.identity)) return damaged("identity lost");
  if (columns.empty()) {
    r.empty = true;
    return r;
  }

  Statement s = Prepare(db.get(), current ? "SELECT key, value, seq, sum FROM prefs"
                                          : "SELECT key, value, 0, NULL FROM prefs");
  int rc = SQLITE_ERROR;
  while (s && (rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    Row row;
    const bool typed = RowFrom(s.get(), row);
    if (r.legacy) {
      if (typed) Keep(r.rows, std::move(row));
      continue;
    }
    if (typed && sqlite3_column_type(s.get(), 3) == SQLITE_INTEGER &&
        RowSum(row) == sqlite3_column_int64(s.get(), 3)) {
      r.maxSeq = std::max(r.maxSeq, row.seq);
      Keep(r.rows, std::move(row));
    } else {
      r.maxSeq = std::max(r.maxSeq, row.seq);
      r.bad.push_back(row.key);
    }
  }
  if (rc != SQLITE_DONE) return damaged(std::string("damaged: ") + sqlite3_errmsg(db.get()));
  return r;
}

WalLog ParseWal(std::string_view wal) {
  WalLog w;
  const auto* p = reinterpret_cast<const unsigned char*>(wal.data());
  if (wal.size() < 32) {
    w.problem = "shorter than its header";
    return w;
  }
  const std::uint32_t magic = Be32(p);
  if (magic != 0x377f0682 && magic != 0x377f0683) {
    w.problem = "not a write-ahead log";
    return w;
  }
  const bool bigEndian = magic & 1;
  w.pageSize = Be32(p + 8);
  if (Be32(p + 4) != 3007000 || !ValidPageSize(w.pageSize)) {
    w.problem = "unknown version or page size";
    return w;
  }
  std::uint32_t s0 = 0, s1 = 0;
  WalChecksum(bigEndian, p, 24, s0, s1);
  if (s0 != Be32(p + 24) || s1 != Be32(p + 28)) {
    w.problem = "header checksum fails";
    return w;
  }
  const std::uint32_t salt1 = Be32(p + 16), salt2 = Be32(p + 20);
  const size_t frameSize = 24 + size_t{w.pageSize};
  std::vector<std::string_view> pending;
  std::vector<std::uint32_t> pendingNumbers;
  for (size_t at = 32; at + frameSize <= wal.size(); at += frameSize) {
    const unsigned char* f = p + at;
    if (Be32(f + 8) != salt1 || Be32(f + 12) != salt2) break;
    std::uint32_t c0 = s0, c1 = s1;
    WalChecksum(bigEndian, f, 8, c0, c1);
    WalChecksum(bigEndian, f + 24, w.pageSize, c0, c1);
    if (c0 != Be32(f + 16) || c1 != Be32(f + 20)) break;
    s0 = c0;
    s1 = c1;
    const std::uint32_t page = Be32(f);
    if (page == 0) break;
    ++w.frames;
    pending.push_back(wal.substr(at + 24, w.pageSize));
    pendingNumbers.push_back(page);
    if (const std::uint32_t commit = Be32(f + 4); commit != 0) {
      w.committed = w.frames;
      w.databasePages = commit;
      for (size_t k = 0; k < pending.size(); ++k) {
        w.pageImages.push_back(pending[k]);
        w.pageNumbers.push_back(pendingNumbers[k]);
        w.pages.insert(pendingNumbers[k]);
      }
      pending.clear();
      pendingNumbers.clear();
    }
  }
  return w;
}

std::string Apply(std::string db, const WalLog& wal) {
  if (wal.committed == 0) return db;
  db.resize(size_t{wal.databasePages} * wal.pageSize, '\0');
  for (size_t k = 0; k < wal.pageImages.size(); ++k) {
    const size_t at = size_t{wal.pageNumbers[k] - 1} * wal.pageSize;
    if (at + wal.pageSize <= db.size()) db.replace(at, wal.pageSize, wal.pageImages[k]);
  }
  return db;
}

std::optional<std::string> WalMismatch(const Reading& file, const WalLog& wal,
                                       const Reading& applied) {
  if (wal.committed == 0) return std::nullopt;  // SQLite replays nothing
  if (file.pageSize != 0 && file.pageSize != wal.pageSize) return "its page size differs";
  if (!applied.usable()) return "with it applied the store reads as " + applied.problem;
  if (!file.identity) {
    // A store never marked (empty, or of before the identity): only a log that starts its
    // identity, or that is as unmarked as the file, can be its own.
    if (applied.identity && applied.identity->base != 0) return "it was written to another store";
    if (!applied.identity && !applied.legacy) return "it was written to another database";
    return std::nullopt;
  }
  if (!wal.pages.contains(file.storeRoot) || !applied.identity) {
    return "it does not carry the store's identity";
  }
  if (applied.identity->id != file.identity->id) return "it belongs to another store";
  // Either the log was started against this very file, or its frames were already copied into
  // the file by a checkpoint that did not get as far as emptying the log.
  if (applied.identity->base == file.identity->epoch || *applied.identity == *file.identity) {
    return std::nullopt;
  }
  return "it was written against another copy of this store";
}

}  // namespace hop::prefs
