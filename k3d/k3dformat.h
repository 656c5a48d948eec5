// The .3D object file, little-endian: an identification (magic, version, unit code), the model
// name and a second text, the points, the records (polygons and sub-object references) and the
// sub-group file names. Strings are a u32 length n and n + 1 bytes: the text and its NUL.
// One pair of record functions per part of the file; the loader and the data tools share them.
// The readers check every count, length and point index against the bytes and points they
// have, and return null, or the reason the file is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "i32/bytes.h"

constexpr uint32_t kK3dFileMagic = 0x0B6AD3D6;
constexpr int16_t kK3dFileFirstVersion = 9;
constexpr int16_t kK3dFileTexturedVersion = 10;  // colours in every record's head, texture
                                                 // names and u, v per vertex
constexpr double kK3dFileUnitDivisor = 100000.0;  // a stored coordinate per unit, whatever unit
constexpr uint32_t kK3dFileUnits = 8;             // codes 0..7: mm, cm, m, Km, in, ft, yd, mi

struct K3dFileIdent {
  uint32_t magic = kK3dFileMagic;
  int16_t version = kK3dFileTexturedVersion;
  uint32_t unit = 2;
};
constexpr size_t kK3dFileIdentBytes = 10;
void write_k3d_ident(ByteWriter& w, const K3dFileIdent& ident);
// False when fewer than 10 bytes are left.
bool read_k3d_ident(ByteReader& r, K3dFileIdent* ident);

void write_k3d_string(ByteWriter& w, const std::string& text);
// The reader of strings: the text up to its first NUL. False when the length is missing or
// the string runs past the bytes left (a length of 0xFFFFFFFF included).
bool GetString(ByteReader& r, std::string* text);

// A point as stored: coordinates times 100000.
struct K3dFilePoint {
  int32_t x = 0, y = 0, z = 0;
};
// 13 ignored bytes, the point count and the points.
void write_k3d_points(ByteWriter& w, const std::vector<K3dFilePoint>& points);
const char* read_k3d_points(ByteReader& r, std::vector<K3dFilePoint>* points);

struct K3dFileVertex {
  uint32_t point = 0;
  int32_t u = 0, v = 0;  // version 10 on
};

// One record: a polygon of n - 1 vertices, or (n = 0) a sub-object reference.
struct K3dFileRecord {
  bool reference = false;
  std::string name;  // a polygon's name with its marks, empty for none
  uint32_t first_colour = 0;
  uint32_t colour = 0;
  std::string texture;  // version 10 on, empty for none
  std::vector<K3dFileVertex> vertices;
  uint8_t reference_byte = 0;  // ignored
  uint32_t point = 0;          // the point a reference places its sub-object at
  std::string file_name;       // the sub-object's file
};
void write_k3d_record(ByteWriter& w, int version, const K3dFileRecord& record);
const char* read_k3d_record(ByteReader& r, int version, K3dFileRecord* record);

void write_k3d_sub_groups(ByteWriter& w, const std::vector<std::string>& names);
const char* read_k3d_sub_groups(ByteReader& r, std::vector<std::string>* names);

struct K3dModelFile {
  K3dFileIdent ident;
  std::string model_name;
  std::string comment;  // the second text, dropped by the loader
  std::vector<K3dFilePoint> points;
  std::vector<K3dFileRecord> records;
  std::vector<std::string> sub_groups;
};
void write_k3d_model(ByteWriter& w, const K3dModelFile& model);
// The body after the two names (points, records, sub-groups), read with the identification's
// version; every point index is checked against the points.
const char* read_k3d_body(ByteReader& r, K3dModelFile* model);
