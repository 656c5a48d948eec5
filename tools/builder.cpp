// Running the build steps and the services they share.
#include "builder.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "i32/mfs.h"

// Only prints and counts. It stops nothing, and run_build_steps compares the count to see whether
// a step has already reported its own failure.
void BuildContext::fail(const std::string& what) {
  std::fprintf(stderr, "vorkdata: %s\n", what.c_str());
  ++errors;
}

// The library must already be a key of `libraries`; the record's bytes are moved in, so nothing
// reaches disk here.
bool BuildContext::add_record(const std::string& library, const std::string& name,
                              std::vector<uint8_t> data) {
  auto it = libraries.find(library);
  if (it == libraries.end()) {
    fail("record " + name + " for undeclared library " + library);
    return false;
  }
  if (data.size() > kMfsMaxRecordSize) {
    fail("record " + name + " of " + library + " is larger than the game reads");
    return false;
  }
  it->second.push_back({name, std::move(data)});
  return true;
}

bool BuildContext::write_file(const std::string& name, const void* data, size_t size) {
  std::error_code ec;
  // The error code is left unread because a missing folder makes the stream below fail as well.
  std::filesystem::create_directories((out / name).parent_path(), ec);
  std::ofstream f(out / name, std::ios::binary | std::ios::trunc);
  f.write(static_cast<const char*>(data), std::streamsize(size));
  // Flushing here brings out errors that buffering would hide until the destructor; a failed open
  // is caught too.
  if (!f.flush()) {
    fail("cannot write " + (out / name).string());
    return false;
  }
  return true;
}

bool BuildContext::write_text(const std::string& name, const std::string& text) {
  return write_file(name, text.data(), text.size());
}

// `text` is replaced only on success.
bool BuildContext::read_source(const std::filesystem::path& relative, std::string& text) {
  std::ifstream f(source / relative, std::ios::binary);
  if (!f) {
    fail("missing source " + (source / relative).string());
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  text = s.str();
  return true;
}

int run_build_steps(BuildContext& ctx, const BuildStep* steps, size_t count) {
  std::error_code ec;
  std::filesystem::create_directories(ctx.out, ec);
  if (ec) ctx.fail("cannot create " + ctx.out.string());
  for (size_t i = 0; i < count && !ec; ++i) {
    const int before = ctx.errors;
    // A failing step does not stop later ones. The generic message is added only when the step
    // reported nothing, so one fault is not counted twice.
    if (!steps[i].run(ctx) && ctx.errors == before) ctx.fail(std::string("step ") + steps[i].name + " failed");
  }
  return ctx.errors ? 1 : 0;
}
