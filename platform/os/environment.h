#pragma once
// Environment variables and the folders the program finds itself in.

#include <filesystem>
#include <string>

namespace ferolin::os {

// "" when the variable is not set.
std::string GetEnv(const std::string& name);
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);

// What decides the program folder.
struct ProgramFolderFacts {
  std::string executableFolder;  // the running executable's folder
  bool writable = false;         // the program may create files there
  bool installed = false;        // it is the bin/ folder of an installation
  std::string carpeta;           // $FEROLIN_CARPETA
  std::string xdgDataHome;       // $XDG_DATA_HOME
  std::string home;              // $HOME, or the account's home when unset
};

// The folder where the program keeps its files, ending with "/": the
// executable's folder when the program may write there and it is not an
// installation's bin/ folder (the build tree, a portable copy); otherwise
// $FEROLIN_CARPETA; otherwise ${XDG_DATA_HOME:-$HOME/.local/share}/ferolin/.
// "" when none of these can be named.
std::string ChooseProgramFolder(const ProgramFolderFacts& facts);
ProgramFolderFacts CurrentProgramFolderFacts();

// The program folder of this run: ChooseProgramFolder on the current facts.
// It may not exist yet: the program creates it with EnsureFolder when it
// starts. Tests point it at a temporary folder with SetProgramFolder; ""
// returns to the chosen one.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);

// Creates the folder and its parents when missing. "" when the folder is
// there afterwards, otherwise why it is not (in Spanish, for the operator).
std::string EnsureFolder(const std::string& folder);

// An installation's shared files: share/ferolin/ beside the bin/ folder
// holding the executable (or the given executable folder), ending with "/";
// "" when the executable does not lie in such an installation.
std::string InstalledDataFolder();
std::string InstalledDataFolderFor(const std::filesystem::path& executableFolder);

// Where local database files live: $FEROLIN_DATOS, else datos/ in the
// program folder.
std::filesystem::path DataFolder();

// The executable's file name without folder and extension.
std::string ExecutableName();
// $TMPDIR, else /tmp; ends with "/".
std::string TempFolder();

}  // namespace ferolin::os
