// Library images: header, record data, then the directory at the end.
#include "library_writer.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "host/hostfile.h"
#include "i32/mfs.h"

namespace {

// Shifts put the low byte first whatever the byte order of the machine that runs the tool.
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Overwrites four bytes that have already been appended; it does not grow the vector.
void set_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> library_image(const std::vector<LibraryRecord>& records, LibraryFormat format,
                                   std::string* error) {
  const bool fresh = format == LibraryFormat::kNew;
  // The key width decides what counts as a duplicate: with the old format's 8 bytes, HULL.3D and
  // HULL.TXT collide, while the 12 bytes of the new one tell them apart.
  const int width = fresh ? 12 : 8;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::vector<uint8_t>{};
  };
  if (records.size() > 0xffff) return fail("more than 65535 records");
  std::vector<MfsKey> keys;
  for (const LibraryRecord& r : records) {
    MfsKey key = MfsNameKey(r.name);
    // Folding ASCII letters to upper case makes names that differ in case alone collide here.
    for (uint8_t& b : key)
      if (b >= 'a' && b <= 'z') b = uint8_t(b - 32);
    // There is one key per record handled so far, so i also indexes the earlier record for the
    // message.
    for (size_t i = 0; i < keys.size(); ++i)
      if (MfsKeyEqual(keys[i].data(), key.data(), width))
        return fail("records '" + records[i].name + "' and '" + r.name + "' have the same key");
    keys.push_back(key);
  }

  std::vector<uint8_t> out;
  put_u16(out, uint16_t(records.size()));
  put_u32(out, 0);  // directory offset, set below
  if (fresh) put_u32(out, kMfsMagic);
  std::vector<uint32_t> offsets;
  for (const LibraryRecord& r : records) {
    // Checked before the offset is narrowed to 32 bits, which would otherwise wrap silently.
    if (out.size() + r.data.size() > 0xffffffffull) return fail("library larger than 4 GB");
    offsets.push_back(uint32_t(out.size()));
    out.insert(out.end(), r.data.begin(), r.data.end());
  }
  const size_t directory = out.size();
  if (directory + records.size() * (fresh ? kMfsNewEntrySize : kMfsOldEntrySize) > 0xffffffffull)
    return fail("library larger than 4 GB");
  // The directory offset sits at byte 2, right after the 16-bit record count, and is known once
  // the data is laid out.
  set_u32(out, 2, uint32_t(directory));
  for (size_t i = 0; i < records.size(); ++i) {
    put_u32(out, offsets[i]);
    out.insert(out.end(), keys[i].begin(), keys[i].begin() + width);
    if (fresh) {  // the two fields the reader ignores stay zero
      put_u16(out, 0);
      put_u16(out, 0);
    }
  }
  return out;
}

bool write_library(const std::string& path, const std::vector<LibraryRecord>& records,
                   LibraryFormat format, std::string* error) {
  std::vector<uint8_t> image = library_image(records, format, error);
  // An empty image can stand for failure because even a library of no records has its header
  // bytes.
  if (image.empty()) return false;
  std::unique_ptr<FILE, HostFileCloser> f(std::fopen(path.c_str(), "wb"));
  // release() hands the stream over so that fclose's result can be tested, as buffered data may
  // fail to reach the disk only then. If fwrite fails, the deleter closes the stream instead.
  if (!f || std::fwrite(image.data(), 1, image.size(), f.get()) != image.size() ||
      std::fclose(f.release()) != 0) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

std::vector<LibraryRecord> read_library(const std::string& path) {
  MfsCloseAll();
  MfsSetLimits(kMfsMinCacheKb, 0);
  std::vector<LibraryRecord> records;
  // Over a stream of our own, so that the reader's opening line is not printed.
  const int id = MfsOpenLibraryStream(0, host_fopen(path, "rb"), path.c_str());
  if (const MfsLibrary* library = id ? Get_Mfs_Lib(id) : nullptr) {
    for (const MfsEntry& entry : library->entries) {
      const char* key = reinterpret_cast<const char*>(entry.key);
      // The key's parts have fixed widths and a full 8-character name has no NUL, hence strnlen.
      std::string name(key, strnlen(key, 8));
      const std::string ext(key + 8, strnlen(key + 8, 3));
      if (!ext.empty()) name += "." + ext;
      // The name rebuilt from the key is looked up again to reach the data; an entry whose data
      // cannot be had stays in the list with empty bytes.
      MfsSlot* slot = MfsFindEntry(id, name.c_str());
      const uint8_t* data = slot ? DerefLink(id, slot) : nullptr;
      records.push_back({name, data ? std::vector<uint8_t>(data, data + slot->size)
                                    : std::vector<uint8_t>{}});
    }
  }
  // The bytes have been copied into the records by now, so closing the libraries leaves the result
  // intact.
  MfsCloseAll();
  return records;
}
