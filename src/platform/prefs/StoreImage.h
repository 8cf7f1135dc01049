#pragma once
// Reading a preference store from its bytes, without letting SQLite touch the files: the
// store, its write-ahead log and the last good copy are judged in memory before the store is
// opened, so that a damaged file or a log of another database is found before it does harm.
//
// Inside the store: the table "prefs" (key, value, seq, sum), where seq orders the writes of
// the store and sum is a checksum of key, value and seq, so that damage to a record that the
// file's structure checks cannot see is found row by row; and the one-row table "store"
// (identity, epoch, base) that ties the store's write-ahead log to the file it belongs to.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hop::prefs {

// Written in the file's header (PRAGMA application_id): "HRLY".
inline constexpr std::int32_t kApplicationId = 0x48524C59;

struct Row {
  std::string key;
  bool isInt = false;
  std::int64_t i = 0;
  std::string s;
  std::int64_t seq = 0;
};
using Rows = std::map<std::string, Row, std::less<>>;

// A checksum of a row; the `sum` column holds it.
[[nodiscard]] std::int64_t RowSum(const Row& row);

// The store's identity row. A write-ahead log is started against the file at epoch E: its
// first commit writes base = E, epoch = E + 1.
struct Identity {
  std::string id;
  std::int64_t epoch = 0;
  std::int64_t base = 0;
  bool operator==(const Identity&) const = default;
};

struct Reading {
  bool empty = false;    // no data: a store never written (or a zero-length file)
  std::string problem;   // why this is no usable store; empty when it is one
  bool legacy = false;   // a store of before rows had checksums and the file an identity
  std::optional<Identity> identity;
  std::uint32_t storeRoot = 0;  // page of the identity row
  std::uint32_t pageSize = 0;
  Rows rows;                      // every row that can be trusted
  std::vector<std::string> bad;   // rows whose checksum fails, by the key they carry
  std::int64_t maxSeq = 0;
  [[nodiscard]] bool usable() const { return problem.empty(); }
};

// Reads a database file's bytes. A damaged one gets `problem` set and `rows` holds what could
// be salvaged from it: rows read before SQLite gave up plus rows found page by page.
[[nodiscard]] Reading Read(std::string bytes);

// The committed part of a write-ahead log, as SQLite would replay it.
struct WalLog {
  std::string problem;       // why the log's header is not valid (SQLite ignores such a log)
  std::uint32_t pageSize = 0;
  int frames = 0;            // valid frames, committed or not
  int committed = 0;         // frames up to the last commit
  std::set<std::uint32_t> pages;  // pages written by committed frames
  std::vector<std::string_view> pageImages;  // committed frames' pages, in order
  std::vector<std::uint32_t> pageNumbers;
  std::uint32_t databasePages = 0;  // size of the database after the last commit
};
[[nodiscard]] WalLog ParseWal(std::string_view wal);

// `db` with the log's committed frames applied.
[[nodiscard]] std::string Apply(std::string db, const WalLog& wal);

// Why the log does not belong to the file, or nothing when it does. `file` is the store file
// read alone, `applied` the same with the log applied.
[[nodiscard]] std::optional<std::string> WalMismatch(const Reading& file, const WalLog& wal,
                                                     const Reading& applied);

// Rows found by walking the pages of `bytes` (pages of `pageSize`, or of every size when 0),
// keeping those whose checksum holds; for each key the highest seq wins.
void SalvagePages(std::string_view bytes, std::uint32_t pageSize, Rows& into);

// The same for one page of number `number`, as a log holds it.
void SalvagePage(std::string_view page, std::uint32_t number, Rows& into);

// Keeps in `into` the row of `from` where it is newer.
void MergeNewer(Rows& into, const Rows& from);

}  // namespace hop::prefs
