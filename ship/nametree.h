// The tree of location names by id, filled from the navigation database: teams, vehicles
// and drones name the places they are at by these ids. The tree owns its nodes, not the
// texts (they lie in the database's block).
#pragma once
#include <cstdint>
#include <memory>

class NameTree {
 public:
  NameTree() = default;
  ~NameTree();
  NameTree(const NameTree&) = delete;
  NameTree& operator=(const NameTree&) = delete;

  // An empty node takes the entry; otherwise smaller keys go left, others right.
  void Insert(const char* name, uint16_t key);
  // The name of the first entry inserted with the key, or "UNKNOWN".
  const char* Lookup(uint16_t key) const;

 private:
  const char* name_ = nullptr;
  uint16_t key_ = 0;
  std::unique_ptr<NameTree> left_;
  std::unique_ptr<NameTree> right_;
};
