// The textures of a model, which the object renderer asks for by number.
#include "ai/ai.h"
#include "render/bitmap.h"
#include "world/mesh.h"

Bitmap* mesh_texture(Mesh* mesh, int n) {
  // A face's texture number comes from the model file: one past the model's own textures is
  // none, as 0 is.
  if (!mesh || n < 0 || n >= mesh->texture_count || !mesh->texture_bitmaps || !mesh->texture_names) return nullptr;
  Bitmap*& handle = mesh->texture_bitmaps[n];
  if (!handle && mesh->texture_names[n]) handle = texture_load(mesh->texture_names[n], 0);
  return handle;
}
