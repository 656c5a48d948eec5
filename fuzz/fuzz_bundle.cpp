// Fuzz target for saved-game bundles: the input is a bundle whose record checksum is set right
// here, so that the record's field checks, the crew lists, the log and the save game behind
// them are reached. Any input is taken or refused whole, never read outside its bounds and
// never leaking; a bundle taken is written again.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "i32/mfs.h"
#include "ship/bundles.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/scrambler.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::freopen("/dev/null", "w", stdout);
  MfsSetLimits(256, 0);
  if (MfsOpenLibrary(0, VORK_DATA_DIR "/DH3LIB1A.RES") != 1) __builtin_trap();
  g_idx_library = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= static_cast<size_t>(kPlayerImageSize)) {
    std::vector<uint8_t> scrambled(bytes.begin(), bytes.begin() + kPlayerImageSize);
    ByteWriter sum;
    sum.i32(scramble_block(scrambled.data(), kPlayerDataSize, 1, 0));
    std::memcpy(bytes.data() + kPlayerChecksumOffset, sum.data().data(), 4);
  }
  Bundle bundle;
  std::unique_ptr<PlayerShip> record;
  std::string fault;
  if (read_bundle(bytes, &bundle, &record, &fault)) {
    bundle.image = bundle_image(*record);
    ByteWriter w;
    write_bundle(w, bundle);
  }
  return 0;
}
