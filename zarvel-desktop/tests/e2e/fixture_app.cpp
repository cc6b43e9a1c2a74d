// The real application with a fixture page and exit_app admitted, so tests can drive paths that
// the shipped grants keep from the page. ZARVEL_FIXTURE_BROKEN_CONTEXT=1 makes the context fail.
#include <cstdlib>
#include <stdexcept>

#include "zarvel/app/run.hpp"

const zarvel::shell::AssetTable& fixture_page_assets();

int main() {
  zarvel::app::run_with_context([] {
    if (const char* broken = std::getenv("ZARVEL_FIXTURE_BROKEN_CONTEXT"); broken != nullptr && broken[0] == '1') {
      throw std::runtime_error("the fixture context was asked to fail");
    }
    auto context = zarvel::config::build_app_context();
    context.assets = &fixture_page_assets();
    context.grants.commands["exit_app"].push_back({true, {"main"}, {}, std::nullopt});
    return context;
  });
}
