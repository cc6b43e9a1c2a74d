#include "compile_font.hpp"

#include "clean_compiler_output.hpp"
#include "find_first_ttf.hpp"
#include "temp_dir.hpp"
#include "unicode_text.hpp"
#include "zarvel/core/os_error.hpp"
#include "zarvel/ufo/folder_copy.hpp"

namespace zarvel::compile {

Result<FontBytes, std::string> compile_font_with_sidecar(app::AppHandle& app, std::string ufo_path,
                                                         std::string fea_text) {
  auto temp = TempDir::create();
  if (!temp) return Err("Temp dir failed: " + temp.error());
  const std::filesystem::path& work = temp->path();
  const std::filesystem::path ufo_copy = work / "font.ufo";

  if (auto error = ufo::copy_directory_recursive(ufo_path, ufo_copy)) {
    return Err("UFO copy failed: " + os_error_text(error));
  }

  std::string_view features = trim_unicode_whitespace(fea_text);
  if (!features.empty()) {
    if (auto error = write_whole_file(ufo_copy / "features.fea", features)) {
      return Err("FEA write failed: " + os_error_text(error));
    }
  }

  auto program = app.sidecar_path("fontc");
  if (!program) return Err("Fontc sidecar missing: " + program.error());

  app::ProcessCommand command;
  command.program = std::move(program.value());
  command.env[kLogFilterVariable] = kLogFilterValue;
  command.args = {"--log", "warn", ufo_copy.string()};
  command.working_dir = work;
  auto run = app.run_process(command);
  if (!run) return Err("Fontc spawn failed: " + run.error());

  if (run->exit_code != 0) return Err(clean_compiler_output(run->stdout_bytes, run->stderr_bytes));

  auto ttf = find_first_ttf(work);
  if (!ttf) return Err(std::string("No .ttf file found."));
  auto bytes = read_whole_file(*ttf);
  if (!bytes) return Err("Failed to read TTF: " + os_error_text(bytes.error()));
  return std::move(bytes.value());
}

}  // namespace zarvel::compile
