// The .3D file's record functions.
#include "k3d/k3dformat.h"

#include <cstring>

namespace {

// Reads and writes the parts of a .3D file: header, strings, points, records and sub-group names.
// Each writer has a matching reader, and the two must change together, since even the smallest
// record size is measured by running the writer. The version picks between two record layouts, so
// the header has to be read first. Counts are checked against the bytes left before memory is
// taken for them, and the part readers return null or a fixed reason text that the loader logs.
constexpr const char* kEndsEarly = "the file ends early";
constexpr const char* kLongString = "a string runs past the end of the file";
constexpr const char* kBigCount = "a count the file cannot hold";
constexpr const char* kBadPoint = "a point index at or past the point count";

constexpr size_t kPointBytes = 12;

void zeros(ByteWriter& w, size_t n) {
  for (size_t i = 0; i < n; ++i) w.u8(0);
}

bool textured(int version) { return version >= kK3dFileTexturedVersion; }

// A corner is a point index alone, or in the textured layout an index with u and v.
size_t vertex_bytes(int version) { return textured(version) ? 12 : 4; }

// The smallest record of the version (a polygon without vertices, names or texture): no
// count of records may claim more than the bytes left hold.
size_t min_record_bytes(int version) {
  ByteWriter w;
  write_k3d_record(w, version, K3dFileRecord{});
  return w.pos();
}

// Whether count items of item_bytes each fit the bytes left.
bool fits(const ByteReader& r, uint32_t count, size_t item_bytes) {
  // Dividing avoids the overflow that count * item_bytes could give. With 100 bytes left and
  // 12-byte points, a count of 8 passes and 9 does not.
  return count <= r.remaining() / item_bytes;
}

}  // namespace

void write_k3d_ident(ByteWriter& w, const K3dFileIdent& ident) {
  w.u32(ident.magic);
  w.i16(ident.version);
  w.u32(ident.unit);
}

bool read_k3d_ident(ByteReader& r, K3dFileIdent* ident) {
  ident->magic = r.u32();
  ident->version = r.i16();
  ident->unit = r.u32();
  return r.ok();
}

// The length leaves out the closing zero byte: "ab" is stored as 2, two characters and a zero, 7
// bytes in all.
void write_k3d_string(ByteWriter& w, const std::string& text) {
  w.u32(static_cast<uint32_t>(text.size()));
  w.bytes(text.data(), text.size());
  w.u8(0);
}

// On failure text is left unchanged.
bool GetString(ByteReader& r, std::string* text) {
  const uint32_t n = r.u32();
  if (!r.ok() || n >= r.remaining()) return false;  // n + 1 bytes follow
  std::string s(n + size_t{1}, '\0');
  r.bytes(s.data(), s.size());
  // Cuts the text at its first zero byte, which drops the terminator and anything after an earlier
  // zero.
  s.resize(std::strlen(s.c_str()));
  *text = std::move(s);
  return true;
}

void write_k3d_points(ByteWriter& w, const std::vector<K3dFilePoint>& points) {
  zeros(w, 13);
  w.u32(static_cast<uint32_t>(points.size()));
  for (const K3dFilePoint& p : points) {
    w.i32(p.x);
    w.i32(p.y);
    w.i32(p.z);
  }
}

const char* read_k3d_points(ByteReader& r, std::vector<K3dFilePoint>* points) {
  r.skip(13);
  const uint32_t count = r.u32();
  if (!r.ok()) return kEndsEarly;
  // Once the count fits, the loop cannot run past the end, so no check follows it.
  if (!fits(r, count, kPointBytes)) return kBigCount;
  points->assign(count, K3dFilePoint{});
  for (K3dFilePoint& p : *points) {
    p.x = r.i32();
    p.y = r.i32();
    p.z = r.i32();
  }
  return nullptr;
}

void write_k3d_record(ByteWriter& w, int version, const K3dFileRecord& record) {
  const bool v10 = textured(version);
  // The leading number is the corner count plus one, which frees 0 to mark a reference: a quad
  // stores 5.
  w.u32(record.reference ? 0 : static_cast<uint32_t>(record.vertices.size() + 1));
  write_k3d_string(w, record.name);
  if (v10) {
    w.u32(record.first_colour);
    w.u32(record.colour);
  }
  if (record.reference) {
    // In the older layout these 12 bytes cover the place of a polygon's two colours and the gap
    // after them, so the colours of a reference are not stored there.
    zeros(w, v10 ? 4 : 12);
    w.u8(record.reference_byte);
    w.u32(record.point);
    if (v10) zeros(w, 12);
    zeros(w, 32);
    write_k3d_string(w, record.file_name);
    return;
  }
  if (v10) {
    write_k3d_string(w, record.texture);
    zeros(w, 4);
  } else {
    w.u32(record.first_colour);
    w.u32(record.colour);
  }
  zeros(w, 4);
  for (const K3dFileVertex& v : record.vertices) {
    w.u32(v.point);
    if (v10) {
      w.i32(v.u);
      w.i32(v.v);
    }
  }
  zeros(w, v10 ? 12 : 4);
}

const char* read_k3d_record(ByteReader& r, int version, K3dFileRecord* record) {
  const bool v10 = textured(version);
  *record = K3dFileRecord{};
  const uint32_t n = r.u32();
  // This also catches a failed read of n, because GetString tests the reader's state.
  if (!GetString(r, &record->name)) return kLongString;
  if (v10) {
    record->first_colour = r.u32();
    record->colour = r.u32();
  }
  // References must leave before the corner count is worked out, since n - 1 would wrap round for
  // 0.
  if (n == 0) {
    record->reference = true;
    r.skip(v10 ? 4 : 12);
    // A plain byte: read as a character, a CR before an LF would take the LF with it.
    record->reference_byte = r.u8();
    record->point = r.u32();
    if (v10) r.skip(12);
    r.skip(32);
    if (!r.ok()) return kEndsEarly;
    if (!GetString(r, &record->file_name)) return kLongString;
    return nullptr;
  }
  if (v10) {
    if (!GetString(r, &record->texture)) return kLongString;
    r.skip(4);
  } else {
    record->first_colour = r.u32();
    record->colour = r.u32();
  }
  r.skip(4);
  // Covers the colour reads and skips since the last check, before n is used to size the vertex
  // list.
  if (!r.ok()) return kEndsEarly;
  if (!fits(r, n - 1, vertex_bytes(version))) return kBigCount;
  record->vertices.assign(n - 1, K3dFileVertex{});
  for (K3dFileVertex& v : record->vertices) {
    v.point = r.u32();
    if (v10) {
      v.u = r.i32();
      v.v = r.i32();
    }
  }
  r.skip(v10 ? 12 : 4);
  return r.ok() ? nullptr : kEndsEarly;
}

void write_k3d_sub_groups(ByteWriter& w, const std::vector<std::string>& names) {
  w.u32(static_cast<uint32_t>(names.size()));
  for (const std::string& name : names) write_k3d_string(w, name);
}

const char* read_k3d_sub_groups(ByteReader& r, std::vector<std::string>* names) {
  const uint32_t count = r.u32();
  if (!r.ok()) return kEndsEarly;
  if (!fits(r, count, 5)) return kBigCount;  // an empty string takes 5 bytes
  names->assign(count, std::string());
  for (std::string& name : *names)
    if (!GetString(r, &name)) return kLongString;
  return nullptr;
}

// Writes the parts in the order the loader reads them; model.ident.version also decides the record
// layout.
void write_k3d_model(ByteWriter& w, const K3dModelFile& model) {
  const int version = model.ident.version;
  write_k3d_ident(w, model.ident);
  write_k3d_string(w, model.model_name);
  write_k3d_string(w, model.comment);
  write_k3d_points(w, model.points);
  w.u32(static_cast<uint32_t>(model.records.size()));
  for (const K3dFileRecord& record : model.records) write_k3d_record(w, version, record);
  write_k3d_sub_groups(w, model.sub_groups);
}

// Expects model->ident.version to be set and the reader to stand just after the two header
// strings. Bytes after the last sub-group name are not looked at.
const char* read_k3d_body(ByteReader& r, K3dModelFile* model) {
  const int version = model->ident.version;
  if (const char* fault = read_k3d_points(r, &model->points)) return fault;
  const uint32_t count = r.u32();
  if (!r.ok()) return kEndsEarly;
  if (!fits(r, count, min_record_bytes(version))) return kBigCount;
  const size_t points = model->points.size();
  model->records.assign(count, K3dFileRecord{});
  for (K3dFileRecord& record : model->records) {
    if (const char* fault = read_k3d_record(r, version, &record)) return fault;
    // The loader uses these indices without checking them again, so each must be below the point
    // count: 8 points allow 0 to 7. Without points, only records that have no corners and are not
    // references pass.
    if (record.reference && record.point >= points) return kBadPoint;
    for (const K3dFileVertex& v : record.vertices)
      if (v.point >= points) return kBadPoint;
  }
  return read_k3d_sub_groups(r, &model->sub_groups);
}
