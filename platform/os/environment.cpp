/*
 * Reads environment variables and works out the folders the program uses: its program folder, an
 * installation's shared data folder, the database folder and the temporary folder.
 * CurrentProgramFolderFacts gathers the executable's folder (from /proc/self/exe, else the working
 * directory), whether it is writable, whether it is an installation's bin/ folder, and the
 * relevant variables. ChooseProgramFolder turns those facts into a path, so the choice can be
 * tested without touching the system. ProgramFolder first consults a test override held in a
 * function-local static, which SetProgramFolder sets.
 */
#include "platform/os/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace ferolin::os {
namespace {

namespace fs = std::filesystem;

// Adds "/" only when it is missing, so "a" and "a/" both give "a/"; an empty folder becomes "/".
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

fs::path ExecutablePath() {
  std::error_code ec;
  // On Linux this link names the running executable; on failure an empty path tells callers to
  // fall back.
  auto path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return path;
}

fs::path ExecutableFolder() {
  const auto exe = ExecutablePath();
  if (!exe.empty()) return exe.parent_path();
  std::error_code ec;
  // Falls back to the working directory; if that fails too, the error is swallowed and the path is
  // empty.
  return fs::current_path(ec);
}

std::string AccountHome() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // The reentrant lookup fills the caller's buffer; a missing entry leaves found null, and the
  // result is then "".
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

// The test override of the program folder; empty when not overridden.
std::string& ProgramFolderOverride() {
  // Shared by ProgramFolder and SetProgramFolder; a function-local static, so it is initialised on
  // first use.
  static std::string folder;
  return folder;
}

}  // namespace

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

void SetEnv(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnv(const std::string& name) {
  ::unsetenv(name.c_str());
}

std::string ChooseProgramFolder(const ProgramFolderFacts& facts) {
  // A writable build tree such as /home/u/ferolin/build, not named bin with a share/ferolin beside
  // it, is used as is.
  if (!facts.executableFolder.empty() && facts.writable && !facts.installed) {
    return WithSlash(facts.executableFolder);
  }
  if (!facts.carpeta.empty()) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(facts.carpeta, ec);
    // lexically_normal drops "." and "..": FEROLIN_CARPETA=../x run from /a/b gives /a/x/. If
    // making it absolute fails, the value is kept as given.
    return WithSlash(ec ? facts.carpeta : absolute.lexically_normal().string());
  }
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
  fs::path data = facts.xdgDataHome;
  // An unset variable gives an empty path, which is not absolute either, so unset and relative
  // values both fall back to $HOME/.local/share.
  if (!data.is_absolute()) {
    if (facts.home.empty()) return {};
    data = fs::path(facts.home) / ".local" / "share";
  }
  return WithSlash((data / "ferolin").lexically_normal().string());
}

ProgramFolderFacts CurrentProgramFolderFacts() {
  ProgramFolderFacts facts;
  const fs::path folder = ExecutableFolder();
  facts.executableFolder = folder.string();
  // Creating files needs both write and search permission; an empty folder counts as not writable.
  facts.writable = !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
  facts.installed = !InstalledDataFolderFor(folder).empty();
  facts.carpeta = GetEnv("FEROLIN_CARPETA");
  facts.xdgDataHome = GetEnv("XDG_DATA_HOME");
  facts.home = GetEnv("HOME");
  if (facts.home.empty()) facts.home = AccountHome();
  return facts;
}

std::string ProgramFolder() {
  // Without an override the facts are gathered afresh on each call, so changed variables take
  // effect.
  if (!ProgramFolderOverride().empty()) return ProgramFolderOverride();
  return ChooseProgramFolder(CurrentProgramFolderFacts());
}

void SetProgramFolder(const std::string& folder) {
  ProgramFolderOverride() = folder.empty() ? std::string() : WithSlash(folder);
}

std::string EnsureFolder(const std::string& folder) {
  if (folder.empty()) return "No se indicó ninguna carpeta";
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The is_directory check catches a path that already exists as a plain file; an error from
  // either call supplies the system's message.
  if (!ec && fs::is_directory(folder, ec)) return {};
  return "No se pudo crear la carpeta " + folder + ": " +
         (ec ? ec.message() : std::string("ya existe un archivo con ese nombre"));
}

std::string InstalledDataFolderFor(const fs::path& executableFolder) {
  // /usr/bin gives /usr/share/ferolin/ when that folder exists; /opt/x/build gives "".
  if (executableFolder.filename() != "bin") return {};
  const fs::path share = executableFolder.parent_path() / "share" / "ferolin";
  std::error_code ec;
  return fs::is_directory(share, ec) ? WithSlash(share.string()) : std::string();
}

std::string InstalledDataFolder() {
  return InstalledDataFolderFor(ExecutableFolder());
}

fs::path DataFolder() {
  const std::string env = GetEnv("FEROLIN_DATOS");
  // The variable is used as given, with no slash added.
  if (!env.empty()) return fs::path(env);
  return fs::path(ProgramFolder()) / "datos";
}

std::string ExecutableName() {
  return ExecutablePath().stem().string();
}

std::string TempFolder() {
  const std::string tmp = GetEnv("TMPDIR");
  return WithSlash(tmp.empty() ? std::string("/tmp") : tmp);
}

}  // namespace ferolin::os
