// The roles of the starter tables' rows (tools/data_roles.h), checked over all tables once
// the steps that encode them have run.
#include "build_steps.h"
#include "data_roles.h"

bool step_check_roles(BuildContext& ctx) {
  StarterTables tables;
  std::string error;
  if (!starter_tables_read(ctx.source, &tables, &error)) {
    ctx.fail(error);
    return false;
  }
  const std::vector<std::string> problems = check_data_roles(tables);
  for (const std::string& p : problems) ctx.fail(p);
  return problems.empty();
}
