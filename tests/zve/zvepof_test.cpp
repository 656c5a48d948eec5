// The planets' object files: the header and record images, the scripts' insertion with its
// refusals and placements, the chains of records per map across calls and reopenings, and the
// global generation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/crt.h"
#include "host/hostfile.h"
#include "i32/bytes.h"
#include "tests/scratch_dir.h"
#include "tests/zve/zve_fixture.h"
#include "zve/zvemap.h"
#include "zve/zvepof.h"

namespace fs = std::filesystem;

namespace {

// Runs the object file code in a scratch folder and judges it by the bytes it leaves on disk, its
// return values and its log text. The fixture loads this cfg and seeds the generator; a test then
// writes a header-only file, inserts objects by type and planet name, and decodes the result with
// the readers that ZvePofRecords has checked against fixed offsets. Expected file offsets follow
// from a 396-byte header and 24-byte records, so records start at 396, 420, 444 and 468. Recorded
// cells and the file hash depend on the order of random draws, so a draw added or moved in the
// generator changes them.
const char kPofCfg[] =
    "[planet]\n"
    "type=rocky\n"
    "climate=cold\n"
    "map=m0\n"
    "[climate]\n"
    "type=cold\n"
    "planet=rocky\n"
    "palette=icy\n"
    "rock=r1\n"
    "soil=s1\n"
    "vegetation=v1\n"
    "water=w1\n"
    "[physical_planet]\n"
    "name=alpha\n"
    "type=rocky\n"
    "size=1\n"
    "seed=77\n"
    "fog=0\n"
    "techlev=1\n"
    "deflev=3\n"
    "[physical_planet]\n"
    "name=beta\n"
    "type=rocky\n"
    "size=1\n"
    "seed=5\n"
    "fog=0\n"
    "techlev=1\n"
    "deflev=3\n"
    "[object]\n"
    "type_id=7\n"
    "type=TANK\n"
    "class=compound\n"
    "techlev=1\n"
    "extents=-65536 65536 -65536 65536 0 65536 131072 131072 65536\n"
    "[object]\n"
    "type_id=8\n"
    "type=FORT\n"
    "class=compound\n"
    "techlev=1\n"
    "extents=-65536 65536 -65536 65536 0 65536 131072 131072 65536\n"
    "[object]\n"
    "type_id=9\n"
    "type=BOAT\n"
    "class=nfleet\n"
    "techlev=1\n"
    "extents=-65536 65536 -65536 65536 0 65536 131072 131072 65536\n";

// Builds the value byte by byte, so the check does not depend on the host's byte order or on the
// alignment of the offset. The caller must leave four bytes from at onwards.
uint32_t pof_le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A file that cannot be opened gives an empty vector, which lets the refusal test compare a
// missing file before and after the call.
std::vector<uint8_t> pof_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so a shorter image leaves no tail of the previous file. The temporary stream
// closes at the end of the statement, and the bytes are on disk before the code under test opens
// the file.
void pof_write(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
}

std::vector<uint8_t> header_image(const ZvePofHeader& h) {
  ByteWriter w;
  write_zve_pof_header(w, h);
  return w.data();
}

ZvePofHeader header_of(const std::vector<uint8_t>& file) {
  ByteReader r(file);
  ZvePofHeader h;
  read_zve_pof_header(r, h);
  return h;
}

// Takes the record at a byte offset without following links. The caller must have checked that 24
// bytes are there, since the reader is given that length whatever the vector's size.
ZvePofRecord record_at(const std::vector<uint8_t>& file, size_t at) {
  ByteReader r(file.data() + at, kZvePofRecordBytes);
  ZvePofRecord rec{};
  read_zve_pof_record(r, rec);
  return rec;
}

// A cell is 1 << 19 units wide and 0x40000 is half of that. Cell 3 gives 1572864 + 262144 =
// 1835008, and shifting that right by 19 gives 3 again.
int32_t centre(int cell) { return (cell << 19) + 0x40000; }

class ZvePof : public ZveTest {
 protected:
  // The folder check comes first because the paths after it are relative, and a fatal failure here
  // keeps the test body from running. Log capture starts before the cfg is read, and new_log()
  // then drops whatever that reading logged, so tests see just their own lines. The seed is set
  // last to give each test the same starting state.
  void SetUp() override {
    ZveTest::SetUp();
    ASSERT_FALSE(dir_.path().empty());
    fs::create_directory("pof");
    capture_log();
    read_cfg(kPofCfg);
    new_log();
    crt_srand(1);
  }
  // Seeds spread over the generator's range: small seeds all start with small numbers.
  static uint32_t spread(uint32_t n) { return n * 0x9E3779B9u; }
  // A header-only file as the data builder writes it: closed, next id 1.
  static void fresh_file(const char* planet = "alpha") {
    pof_write(fs::path("pof") / (std::string(planet) + ".pof"), header_image(zvePofNewHeader(planet, 1, 1)));
  }
  // The log text since the last call.
  std::string new_log() {
    const std::string all = zve_log_text();
    // The min keeps substr within range should the log have become shorter than what was already
    // seen; a start beyond the end would throw.
    std::string fresh = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    return fresh;
  }
  // The records of map m in chain order, read back through the reader from the header's first.
  static std::vector<ZvePofRecord> chain(int m, const char* planet = "alpha") {
    std::vector<ZvePofRecord> out;
    FILE* f = host_fopen("pof/" + std::string(planet) + ".pof", "rb");
    EXPECT_NE(f, nullptr);
    if (!f) return out;
    uint8_t raw[kZvePofHeaderBytes];
    EXPECT_EQ(std::fread(raw, 1, sizeof raw, f), sizeof raw);
    ByteReader r(raw, sizeof raw);
    ZvePofHeader h;
    read_zve_pof_header(r, h);
    // Offset 0 ends a chain, which is unambiguous because the header lies there. The cap of 10000
    // records ends the walk if damaged links form a ring.
    for (uint64_t at = h.first[m]; at && out.size() < 10000;) {
      host_fseek64(f, int64_t(at), SEEK_SET);
      ZvePofRecord rec;
      if (!zvePofReadRecord(&rec, f)) {
        ADD_FAILURE() << "record at " << at << " refused";
        break;
      }
      out.push_back(rec);
      at = rec.next;
    }
    std::fclose(f);
    return out;
  }
  ScratchWorkDir dir_{"vork_pof"};
  size_t seen_ = 0;
};

TEST(ZvePofRecords, ImagesKeepTheirOffsetsAndRoundTrip) {
  // The ten-letter name tests the cut to eight characters plus a terminating zero. The text that
  // follows is marked at both ends to catch a shift by one byte.
  ZvePofHeader h = zvePofNewHeader("abcdefghij", 1, 0x12345678);
  h.text[0] = 'T', h.text[242] = 'Z';
  for (int m = 0; m < kZvePofMaps; ++m) {
    // The upper and lower halves differ for each map, so swapped halves, swapped maps or a cut to
    // 32 bits would show. Map 7 has first = 8 * 2^32 + 564, stored as 564 at offset 324 and 8 at
    // offset 328.
    h.first[m] = 0x100000000ull * (m + 1) + 396 + 24 * m;
    h.last[m] = 0x200000000ull * (m + 1) + 420 + 24 * m;
  }
  const std::vector<uint8_t> image = header_image(h);
  ASSERT_EQ(image.size(), kZvePofHeaderBytes);
  struct Field {
    size_t at;
    uint32_t value;
  } fields[] = {
      {0, 0xFF123456}, {4, 3}, {8, 1}, {12, 0x12345678},
      {268, 396}, {272, 1}, {268 + 7 * 8, 396 + 24 * 7}, {272 + 7 * 8, 8},
      {332, 420}, {336, 2}, {332 + 7 * 8, 420 + 24 * 7}, {336 + 7 * 8, 16},
  };
  for (const Field& f : fields) EXPECT_EQ(pof_le32(image, f.at), f.value) << "offset " << f.at;
  // The length of 9 is passed on both sides so that the terminating zero is compared too; without
  // it the string would end at the zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[16]), 9), std::string("abcdefgh\0", 9));
  EXPECT_EQ(image[25], 'T');
  EXPECT_EQ(image[267], 'Z');
  // Maps 8..15 live only in memory.
  const ZvePofHeader back = header_of(image);
  for (int m = 0; m < kZvePofMaps; ++m) {
    EXPECT_EQ(back.first[m], m < 8 ? h.first[m] : 0u) << m;
    EXPECT_EQ(back.last[m], m < 8 ? h.last[m] : 0u) << m;
  }
  // Writing the header read back must give the same bytes, so dropping maps 8 to 15 loses nothing
  // the image holds.
  EXPECT_EQ(header_image(back), image);

  // The values sit at the edges of their types: a negative x, the largest signed y, and a next
  // link above the signed range that would turn negative if read as signed.
  const ZvePofRecord rec{-5, 0x7FFFFFFF, 9, 10800, 0xFFFFFFF0u, 396};
  ByteWriter w;
  write_zve_pof_record(w, rec);
  ASSERT_EQ(w.pos(), kZvePofRecordBytes);
  // -5 is stored in two's complement, 2^32 - 5 = 0xFFFFFFFB.
  EXPECT_EQ(pof_le32(w.data(), 0), 0xFFFFFFFBu);
  EXPECT_EQ(pof_le32(w.data(), 12), 10800u);
  EXPECT_EQ(pof_le32(w.data(), 16), 0xFFFFFFF0u);
  EXPECT_EQ(pof_le32(w.data(), 20), 396u);
  const ZvePofRecord again = record_at(w.data(), 0);
  ByteWriter w2;
  write_zve_pof_record(w2, again);
  EXPECT_EQ(w2.data(), w.data());
}

TEST_F(ZvePof, RefusalsLogTheirLineAndLeaveTheFileAsItWas) {
  // Each kind is a healthy header with one thing changed, or no file at all, so a refusal can be
  // traced to a single cause.
  enum class File { kFresh, kMissing, kUnclosed, kNotPof, kChainOutside };
  struct Row {
    const char* planet;
    const char* type;
    int map, count, x, y;
    File file;
    const char* line;
  } rows[] = {
      {"alpha", "TANK", 16, 1, 3, 4, File::kFresh, "invalid mapnum"},
      {"alpha", "TANK", -1, 1, 3, 4, File::kFresh, "invalid mapnum"},
      {"alpha", "NOPE", 0, 1, 3, 4, File::kFresh, "invalid object"},
      {"alpha", "tank", 0, 1, 3, 4, File::kFresh, "invalid object"},
      {"gamma", "TANK", 0, 1, 3, 4, File::kFresh, "invalid planet"},
      {"../alpha", "TANK", 0, 1, 3, 4, File::kFresh, "invalid planet"},
      {"", "TANK", 0, 1, 3, 4, File::kFresh, "invalid planet"},
      {"alpha", "TANK", 0, 4097, 3, 4, File::kFresh, "invalid count"},
      {"alpha", "TANK", 0, -1, 3, 4, File::kFresh, "invalid count"},
      {"alpha", "TANK", 0, 1, 256, 4, File::kFresh, "invalid cell"},
      {"alpha", "TANK", 0, 1, 3, 300, File::kFresh, "invalid cell"},
      {"alpha", "TANK", 0, 3, -1, 4, File::kFresh, "invalid cell"},
      {"alpha", "TANK", 0, 3, 4, -1, File::kFresh, "invalid cell"},
      {"alpha", "TANK", 0, 1, 3, 4, File::kMissing, "cannot open .pof"},
      {"alpha", "TANK", 0, 1, 3, 4, File::kUnclosed, "cannot open .pof"},
      {"alpha", "TANK", 0, 1, 3, 4, File::kNotPof, "cannot open .pof"},
      {"alpha", "TANK", 0, 1, 3, 4, File::kChainOutside, "cannot open .pof"},
  };
  const fs::path path = "pof/alpha.pof";
  // The file is rebuilt for each row, so a row that wrongly changed it cannot affect the next.
  for (const Row& r : rows) {
    fs::remove(path);
    ZvePofHeader h = zvePofNewHeader("alpha", 1, 1);
    if (r.file == File::kUnclosed) h.closed = 0;
    if (r.file == File::kNotPof) h.magic = 0x12345678;
    // In a header-only file offset 396 is the end of the file, so no record can start there. The
    // damaged chain belongs to map 3 while the row inserts into map 0, which shows that the chain
    // ends of other maps are checked as well.
    if (r.file == File::kChainOutside) h.first[3] = h.last[3] = 396;
    if (r.file != File::kMissing) pof_write(path, header_image(h));
    const std::vector<uint8_t> before = pof_bytes(path);
    new_log();
    // Zero can mean refusal because a successful call returns the next free id, which is at least
    // 1 in a fresh file.
    EXPECT_EQ(zveAutoGenObj(r.planet, r.type, r.map, r.count, r.x, r.y), 0) << r.planet << " " << r.line;
    const std::string log = new_log();
    // Compares from the last log prefix to the end, so the refusal must be the final line, while
    // earlier output is allowed.
    EXPECT_EQ(log.substr(log.rfind("$AG$")), std::string("$AG$: zveAutoGenObj(): ") + r.line + "\n") << log;
    EXPECT_EQ(pof_bytes(path), before) << r.line;
    EXPECT_EQ(fs::exists(path), r.file != File::kMissing);
  }
  // A random count of one at a cell beyond the map is refused too, after the draw.
  fresh_file();
  const std::vector<uint8_t> before = pof_bytes(path);
  // Searches for a seed whose first draw of zveRandom(10) is 1, then seeds again so that the call
  // makes the same draw for its count. This relies on the count being the first number drawn. A
  // larger count would not do, because a group at column 300 is moved to 250 and accepted.
  uint32_t seed = 1;
  for (;; ++seed) {
    crt_srand(seed);
    if (zveRandom(10) == 1) break;
  }
  crt_srand(seed);
  new_log();
  EXPECT_EQ(zveAutoGenObj("alpha", "TANK", 0, 0, 300, 10), 0);
  EXPECT_EQ(new_log(), "$AG$: zveAutoGenObj(): invalid cell\n");
  EXPECT_EQ(pof_bytes(path), before);
}

TEST_F(ZvePof, ObjectsGoToTheirCells) {
  const fs::path path = "pof/alpha.pof";
  // Count 1 at a cell: its centre, at altitude 20.0.
  fresh_file();
  // Returns the next free id, so one object in a file starting at id 1 gives 2.
  EXPECT_EQ(zveAutoGenObj("alpha", "TANK", 2, 1, 3, 4), 2);
  std::vector<uint8_t> file = pof_bytes(path);
  ASSERT_EQ(file.size(), kZvePofHeaderBytes + kZvePofRecordBytes);
  const ZvePofRecord one = record_at(file, kZvePofHeaderBytes);
  EXPECT_EQ(one.x, (3 << 19) + 0x40000);
  EXPECT_EQ(one.y, (4 << 19) + 0x40000);
  EXPECT_EQ(one.type_id, 7);
  EXPECT_EQ(one.id, 1);
  EXPECT_EQ(header_of(file).closed, 1u);
  EXPECT_EQ(header_of(file).next_id, 2u);
  EXPECT_EQ(new_log(), "Inserting POF object TANK into map 2 at 3,4 ID:1\n");

  // A group at a cell beyond 250 starts from 250: columns 250..255, rows 10..15.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    fresh_file();
    crt_srand(spread(seed));
    EXPECT_EQ(zveAutoGenObj("alpha", "FORT", 0, 3, 300, 10), 4);
    file = pof_bytes(path);
    ASSERT_EQ(file.size(), kZvePofHeaderBytes + 3 * kZvePofRecordBytes);
    for (int i = 0; i < 3; ++i) {
      const ZvePofRecord rec = record_at(file, kZvePofHeaderBytes + i * kZvePofRecordBytes);
      // Subtracting half a cell must leave a multiple of the cell width, which proves the object
      // stands on a centre and not merely inside the range.
      EXPECT_EQ((rec.x - 0x40000) % (1 << 19), 0);
      EXPECT_GE(rec.x, centre(250));
      EXPECT_LE(rec.x, centre(255));
      EXPECT_GE(rec.y, centre(10));
      EXPECT_LE(rec.y, centre(15));
    }
  }

  // Count 0 is 0..10 objects, each logged.
  std::vector<int> counts;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    fresh_file();
    crt_srand(spread(seed));
    new_log();
    const int next = zveAutoGenObj("alpha", "TANK", 1, 0, 7, 7);
    // The count comes from the file's size and not from the return value: 444 bytes hold (444 -
    // 396) / 24 = 2 records.
    const int n = int((pof_bytes(path).size() - kZvePofHeaderBytes) / kZvePofRecordBytes);
    // A draw of no objects still returns 1, which sets it apart from the 0 of a refusal.
    EXPECT_EQ(next, n + 1);
    const std::string log = new_log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), n);
    counts.push_back(n);
  }
  // Sixty spread seeds must reach both ends of the range: at least one empty draw, and a largest
  // draw of 8, 9 or 10.
  EXPECT_EQ(*std::min_element(counts.begin(), counts.end()), 0);
  EXPECT_LE(*std::max_element(counts.begin(), counts.end()), 10);
  EXPECT_GE(*std::max_element(counts.begin(), counts.end()), 8);

  // Without a cell each object draws its own, the same ones for the same seed.
  fresh_file();
  crt_srand(1234);
  // Cell 0,0 stands for no cell given, so it does not place objects in the map's corner.
  EXPECT_EQ(zveAutoGenObj("alpha", "TANK", 5, 4, 0, 0), 5);
  file = pof_bytes(path);
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < 4; ++i) {
    const ZvePofRecord rec = record_at(file, kZvePofHeaderBytes + i * kZvePofRecordBytes);
    cells.emplace_back(rec.x >> 19, rec.y >> 19);
  }
  // Recorded results for seed 1234. They change if the generator draws more numbers, fewer, or in
  // another order, even when the placement is otherwise valid.
  const std::vector<std::pair<int, int>> recorded = {{31, 1}, {99, 68}, {179, 60}, {118, 190}};
  EXPECT_EQ(cells, recorded);
}

TEST_F(ZvePof, CallsContinueTheIdsAndEachMapChainsItsRecordsInOrder) {
  const fs::path path = "pof/alpha.pof";
  fresh_file();
  // The calls write ids 1 and 2 at 396 and 420, id 3 at 444 and id 4 at 468. Map 2 therefore links
  // 396 to 420 to 468 and passes over map 3's record at 444.
  EXPECT_EQ(zveAutoGenObj("alpha", "TANK", 2, 2, 10, 10), 3);
  EXPECT_EQ(zveAutoGenObj("alpha", "FORT", 3, 1, 20, 20), 4);
  EXPECT_EQ(zveAutoGenObj("alpha", "BOAT", 2, 1, 30, 30), 5);
  const std::vector<uint8_t> file = pof_bytes(path);
  ASSERT_EQ(file.size(), kZvePofHeaderBytes + 4 * kZvePofRecordBytes);
  const ZvePofHeader h = header_of(file);
  struct Ends {
    int map;
    uint64_t first, last;
  } ends[] = {{2, 396, 468}, {3, 444, 444}, {0, 0, 0}, {7, 0, 0}};
  for (const Ends& e : ends) {
    EXPECT_EQ(h.first[e.map], e.first) << e.map;
    EXPECT_EQ(h.last[e.map], e.last) << e.map;
  }
  const std::vector<ZvePofRecord> two = chain(2);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[0].id, 1);
  EXPECT_EQ(two[1].id, 2);
  EXPECT_EQ(two[2].id, 4);
  EXPECT_EQ(two[2].type_id, 9);
  EXPECT_EQ(two[0].previous, 0u);
  EXPECT_EQ(two[1].previous, 396u);
  EXPECT_EQ(two[2].previous, 420u);
  EXPECT_EQ(two[2].next, 0u);
  const std::vector<ZvePofRecord> three = chain(3);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0].id, 3);
  EXPECT_EQ(three[0].previous, 0u);
  EXPECT_EQ(three[0].next, 0u);

  // Maps 8..15 keep their chain ends only while the file is open: after reopening map 8
  // starts a new chain after the old records.
  fresh_file("beta");
  ZvePofHeader own;
  // Opening fills the caller's header, which then carries the chain ends and must be handed to
  // each append and to the close.
  FILE* f = zvePofOpenFile("beta", &own);
  ASSERT_NE(f, nullptr);
  // Reads the file by a separate stream while f is open, so the mark must already have reached the
  // disk when the opening returns.
  EXPECT_EQ(header_of(pof_bytes("pof/beta.pof")).closed, 0u) << "marked open on disk";
  PlacedObject o{};
  o.descriptor = zveFindObject("TANK");
  for (int i = 0; i < 2; ++i) {
    // The append takes the id from the object, and the values need not follow the header's next
    // id.
    o.id = 100 + i;
    EXPECT_EQ(zvePofAppendObject(o, 8, f, &own), 1);
  }
  // With the header ending at 396, the two records lie at 396 and 420 and the next one appended
  // goes to 444.
  EXPECT_EQ(own.first[8], 396u);
  EXPECT_EQ(own.last[8], 420u);
  EXPECT_EQ(zvePofClose(f, &own), 1);
  f = zvePofOpenFile("beta", &own);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(own.first[8], 0u);
  EXPECT_EQ(own.last[8], 0u);
  o.id = 102;
  EXPECT_EQ(zvePofAppendObject(o, 8, f, &own), 1);
  EXPECT_EQ(own.first[8], 444u);
  EXPECT_EQ(zvePofClose(f, &own), 1);
  const std::vector<uint8_t> beta = pof_bytes("pof/beta.pof");
  EXPECT_EQ(record_at(beta, 420).next, 0u) << "the old chain is not continued";
  EXPECT_EQ(record_at(beta, 444).previous, 0u);
  EXPECT_EQ(record_at(beta, 444).id, 102);
  // Nothing is current: closing with neither does nothing.
  EXPECT_EQ(zvePofClose(), 0);
}

TEST_F(ZvePof, ReadingAndOpeningRefuseLinksOutsideTheFile) {
  fresh_file();
  ASSERT_EQ(zveAutoGenObj("alpha", "TANK", 1, 2, 5, 5), 3);
  std::vector<uint8_t> file = pof_bytes("pof/alpha.pof");
  ASSERT_EQ(file.size(), 444u);
  struct Row {
    uint32_t next, previous;
    int read;
  } rows[] = {{420, 0, 1}, {0, 0, 1}, {444, 0, 0}, {421, 0, 0}, {0, 395, 0}, {0, 420, 1}, {0, 0xFFFFFFFF, 0}};
  for (const Row& r : rows) {
    for (int i = 0; i < 4; ++i) {
      // Puts the links in low byte first, next at offset 16 of the record and previous at 20.
      file[396 + 16 + i] = uint8_t(r.next >> (8 * i));
      file[396 + 20 + i] = uint8_t(r.previous >> (8 * i));
    }
    pof_write("pof/alpha.pof", file);
    FILE* f = host_fopen("pof/alpha.pof", "rb");
    ASSERT_NE(f, nullptr);
    host_fseek64(f, 396, SEEK_SET);
    ZvePofRecord rec{};
    EXPECT_EQ(zvePofReadRecord(&rec, f), r.read) << r.next << " " << r.previous;
    std::fclose(f);
  }
  // A record cut short is not read.
  FILE* f = host_fopen("pof/alpha.pof", "rb");
  // From 430 just 14 of the 24 bytes remain before the end of the file.
  host_fseek64(f, 430, SEEK_SET);
  ZvePofRecord rec{};
  EXPECT_EQ(zvePofReadRecord(&rec, f), 0);
  std::fclose(f);

  // Chain ends of the header outside the records refuse the file; a wrong version is fatal.
  struct Bad {
    uint64_t first, last;
  } bad[] = {{444, 444}, {0, 420}, {400, 400}, {0x100000000ull + 396, 396}};
  // The rows are the end of the file, a last without a first, an offset 4 bytes off the grid, and
  // a first whose lower 32 bits are a valid 396. The last one would pass if the offset were cut to
  // 32 bits before the check.
  for (const Bad& b : bad) {
    ZvePofHeader h = header_of(file);
    h.first[0] = b.first, h.last[0] = b.last;
    std::vector<uint8_t> changed = header_image(h);
    changed.insert(changed.end(), file.begin() + 396, file.end());
    pof_write("pof/alpha.pof", changed);
    ZvePofHeader own;
    EXPECT_EQ(zvePofOpenFile("alpha", &own), nullptr) << b.first << " " << b.last;
    // A refused opening must not mark the file as open on disk.
    EXPECT_EQ(pof_bytes("pof/alpha.pof"), changed);
  }
  // A name that leaves the pof folder is no object file, even where a file of that path exists.
  pof_write("x.pof", file);
  // This file does lie inside the pof folder, so its refusal shows that the check goes by the text
  // of the name and not by where the path leads.
  pof_write("pof/..x.pof", file);
  for (const char* name : {"../x", "..x", "pof\\..\\x", "/x", ""}) {
    ZvePofHeader own;
    EXPECT_EQ(zvePofOpenFile(name, &own), nullptr) << name;
  }
  ZvePofHeader h = header_of(file);
  h.version = 2;
  // The header still names map 1's records at 396 and 420, but those are no longer in the file.
  // The version message shows that the version is judged before the chain ends.
  pof_write("pof/alpha.pof", header_image(h));
  ZvePofHeader own;
  // The refusal names the file as it lies in the run folder, and both versions.
  const std::string fault = "pof/alpha.pof: Invalid .POF version 2 (this game's is 3), probably old or corrupted file";
  EXPECT_EQ(fatal_message([&] { zvePofOpenFile("alpha", &own); }), "zvePofOpenFile(): " + fault);
  EXPECT_EQ(zvePofVersionFault("alpha"), fault);
  EXPECT_EQ(pof_bytes("pof/alpha.pof"), header_image(h)) << "the look changes nothing";
  h.version = kZvePofVersion;
  pof_write("pof/alpha.pof", header_image(h));
  // An empty text means no version fault. The chain ends still point outside this file and a
  // missing file gives the same answer, so this is no proof that the file can be opened.
  EXPECT_EQ(zvePofVersionFault("alpha"), "");
  EXPECT_EQ(zvePofVersionFault("missing"), "");
}

TEST_F(ZvePof, GlobalGenerationWritesTheWholeFileFromTheSeed) {
  new_log();
  // No file is prepared here; the generation creates it, and has closed it by the time it returns.
  zveDoGlobalAg(zveFindPhysicalPlanet("alpha"));
  EXPECT_EQ(g_zve_pof_file, nullptr);
  const std::vector<uint8_t> file = pof_bytes("pof/alpha.pof");
  ASSERT_GT(file.size(), kZvePofHeaderBytes);
  ASSERT_EQ((file.size() - kZvePofHeaderBytes) % kZvePofRecordBytes, 0u);
  const size_t n = (file.size() - kZvePofHeaderBytes) / kZvePofRecordBytes;
  const ZvePofHeader h = header_of(file);
  EXPECT_EQ(h.closed, 1u);
  // Ids start at 10800, so the 73 objects take 10800 to 10872 and the header goes on with 10873.
  EXPECT_EQ(h.next_id, 10800u + n);
  EXPECT_EQ(std::string(h.planet), "alpha");
  // Three compounds, then a fleet object, in the order of the cells.
  std::vector<int32_t> types;
  for (size_t i = 0; i < n; ++i) {
    const ZvePofRecord rec = record_at(file, kZvePofHeaderBytes + i * kZvePofRecordBytes);
    EXPECT_EQ(rec.id, int32_t(10800 + i));
    // Type 9 is the one fleet type in the cfg, so records 3, 7, 11 and so on must have it and the
    // others must not.
    EXPECT_EQ(rec.type_id == 9, i % 4 == 3) << i;
    EXPECT_GE(rec.x, centre(5));
    EXPECT_LE(rec.x, centre(248));
    types.push_back(rec.type_id);
  }
  const std::string log = new_log();
  EXPECT_NE(log.find("\nDoing Global Planetary AutoGen for: alpha\n---"), std::string::npos) << log;
  // Each object accounts for two dollar signs in the log, so 73 objects give 146.
  EXPECT_EQ(size_t(std::count(log.begin(), log.end(), '$')), 2 * n);
  // The file as recorded for this seed.
  uint32_t hash = 2166136261u;
  // This is 32-bit FNV-1a over the whole file, header included. Any changed byte in positions, ids
  // or links gives another value, so a deliberate format change needs a newly recorded hash.
  for (uint8_t b : file) hash = (hash ^ b) * 16777619u;
  EXPECT_EQ(n, 73u);
  EXPECT_EQ(hash, 728989450u);
}

}  // namespace
