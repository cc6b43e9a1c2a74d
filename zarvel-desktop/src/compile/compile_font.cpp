/*
 * Compiles a UFO by copying it into a fresh temporary folder and writing the feature text into the
 * copy. It then runs the fontc side-car through the host within time, memory and output limits,
 * and reads back the first .ttf from a separate output folder. Each failing step returns a single
 * error text, and a stop by a limit is reported before the exit code is looked at.
 * compile_font_keeping_folder hands the TempDir to the caller along with the bytes.
 * compile_font_with_sidecar keeps only the bytes, so the folder goes when it returns.
 */
#include "zarvel/compile/compile_font.hpp"

#include <cstring>
#include <optional>
#include <system_error>

#include "zarvel/compile/clean_compiler_output.hpp"
#include "zarvel/compile/find_first_ttf.hpp"
#include "zarvel/compile/unicode_text.hpp"
#include "zarvel/core/os_error.hpp"
#include "zarvel/io/whole_file.hpp"
#include "zarvel/shell/timing_marks.hpp"
#include "zarvel/ufo/folder_copy.hpp"

namespace zarvel::compile {
namespace {

// Why the compiler was stopped, when we stopped it.
std::optional<std::string> describe_stop(const shell::ProcessResult& run) {
  // Ended means the process finished on its own, so it gets no message here; a timeout, for
  // example, reads "...more than 300 seconds."
  switch (run.stop) {
    case shell::ProcessStop::TimedOut:
      return "Compilation stopped: the compiler ran for more than " + std::to_string(kCompileTimeout.count()) +
             " seconds.";
    case shell::ProcessStop::OutputLimit:
      // The shift converts bytes to MiB: 16 << 20 bytes gives 16.
      return "Compilation stopped: the compiler wrote more than " + std::to_string(kCompileOutputBytes >> 20) +
             " MiB of messages.";
    case shell::ProcessStop::Quitting: return std::string("Compilation stopped: the program is quitting.");
    case shell::ProcessStop::Ended: break;
  }
  return std::nullopt;
}

std::string describe_signal(int signal) {
  // A null name reads as "unknown"; the leading newline puts this text on its own line after the
  // compiler's message.
  const char* name = ::strsignal(signal);
  return "\nThe compiler was ended by signal " + std::to_string(signal) + " (" + (name != nullptr ? name : "unknown") +
         "); its memory is limited to " + std::to_string(kCompileMemoryBytes >> 20) + " MiB.";
}

}  // namespace

Result<CompiledFont, std::string> compile_font_keeping_folder(CompilerHost& host, std::string ufo_path,
                                                              std::string fea_text) {
  // On every early return below, temp is destroyed and removes the folder with everything copied
  // into it.
  auto temp = TempDir::create();
  if (!temp) return Err("Temp dir failed: " + temp.error());
  const std::filesystem::path ufo_copy = temp->path() / "font.ufo";
  // Kept apart from the copy: a .ttf planted in the font must never pass for the compiled one.
  const std::filesystem::path output = temp->path() / "output";
  if (std::error_code error; !std::filesystem::create_directory(output, error)) {
    return Err("Temp dir failed: " + os_error_text(error));
  }

  if (auto error = ufo::copy_directory_recursive(ufo_path, ufo_copy)) {
    return Err("UFO copy failed: " + os_error_text(error));
  }

  // Blank or whitespace-only text leaves the copy's own features.fea as it was copied.
  std::string_view features = trim_unicode_whitespace(fea_text);
  if (!features.empty()) {
    if (auto error = io::write_file(ufo_copy / "features.fea", features)) {
      return Err("FEA write failed: " + os_error_text(error));
    }
  }

  auto program = host.sidecar_path("fontc");
  if (!program) return Err("Fontc sidecar missing: " + program.error());

  shell::ProcessSpec command;
  command.program = std::move(program.value());
  // Together with the --log argument, this asks the compiler to log at the warn level.
  command.env[kLogFilterVariable] = kLogFilterValue;
  command.args = {"--log", "warn", ufo_copy.string()};
  command.working_dir = output;
  command.limits = {kCompileTimeout, kCompileMemoryBytes, kCompileOutputBytes};
  auto run = host.run_process(command);
  if (!run) return Err("Fontc spawn failed: " + run.error());

  // A process stopped by a limit or by quitting reports only why it stopped, not its partial
  // output.
  if (auto stopped = describe_stop(*run)) return Err(std::move(*stopped));
  if (run->exit_code != 0) {
    std::string message = clean_compiler_output(run->stdout_bytes, run->stderr_bytes);
    // A signal adds its number, its name and the memory limit (4 << 30 >> 20 = 4096 MiB) to the
    // cleaned output.
    if (run->signal) message += describe_signal(*run->signal);
    return Err(std::move(message));
  }

  // Only the output folder is searched, depth first, and the first .ttf found wins.
  auto ttf = find_first_ttf(output);
  if (!ttf) return Err(std::string("No .ttf file found."));
  // The compiler may leave its font behind a link; that is its own output, so it is followed.
  auto bytes = io::read_file_bytes(*ttf, io::kMaxFileBytes, io::Links::Follow);
  if (!bytes) return Err("Failed to read TTF: " + os_error_text(bytes.error().cause));
  shell::timing_mark("font-read");
  // The TempDir moves into the result, so the folder lives until the caller drops the
  // CompiledFont.
  return CompiledFont{std::move(bytes.value()), std::move(temp.value())};
}

Result<FontBytes, std::string> compile_font_with_sidecar(CompilerHost& host, std::string ufo_path,
                                                         std::string fea_text) {
  auto font = compile_font_keeping_folder(host, std::move(ufo_path), std::move(fea_text));
  if (!font) return Err(std::move(font.error()));
  // Only the bytes are moved out; the CompiledFont and its folder are destroyed on return, which
  // removes the folder.
  return std::move(font->bytes);
}

}  // namespace zarvel::compile
