/*
 * Tests the OS helpers for environment variables, program and data folders, and the desktop
 * launcher writer. ChooseProgramFolder is a pure function checked on a table of facts, while
 * CurrentProgramFolderFacts, EnsureFolder and InstalledDataFolderFor are checked against the
 * running test binary and temporary folders. SavedVariables records values when it is built and
 * puts them back when it is destroyed, so tests that overwrite HOME or XDG variables leave the
 * process as they found it. The DesktopShortcut fixture declares it before the temporary home, so
 * the values are captured before SetUp changes them and restored after the home is gone.
 */
#include "platform/os/environment.h"

#include <gtest/gtest.h>

#include "platform/os/shortcut.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>

namespace ferolin::os {
namespace {

TEST(Environment, VariablesAndFolders) {
  // The value holds a blank and an '=' to show it is stored whole, not split at either.
  SetEnv("FEROLIN_PRUEBA", "a b=c");
  EXPECT_EQ(GetEnv("FEROLIN_PRUEBA"), "a b=c");
  UnsetEnv("FEROLIN_PRUEBA");
  // GetEnv answers "" for an unset variable.
  EXPECT_EQ(GetEnv("FEROLIN_PRUEBA"), "");

  const std::string real = ProgramFolder();
  ASSERT_FALSE(real.empty());
  // The trailing slash lets callers append a file name directly, as the next line does.
  EXPECT_EQ(real.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(real + ExecutableName()));
  EXPECT_EQ(ExecutableName(), "test_platform_os");

  // An override gains a trailing slash ("/tmp/prog" reads back as "/tmp/prog/"), and an empty
  // override clears it, bringing back the executable's folder.
  SetProgramFolder("/tmp/prog");
  EXPECT_EQ(ProgramFolder(), "/tmp/prog/");
  SetProgramFolder("");
  EXPECT_EQ(ProgramFolder(), real);

  SetEnv("FEROLIN_DATOS", "/srv/datos");
  // The variable's value comes back unchanged, with no slash added.
  EXPECT_EQ(DataFolder(), "/srv/datos");
  UnsetEnv("FEROLIN_DATOS");
  // Without the variable the data folder is "datos" under the real program folder.
  EXPECT_EQ(DataFolder(), std::filesystem::path(real) / "datos");

  // TMPDIR is saved by hand so it can be put back; TempFolder falls back to "/tmp/" when it is
  // unset.
  const std::string saved = GetEnv("TMPDIR");
  SetEnv("TMPDIR", "/var/tmp/");
  EXPECT_EQ(TempFolder(), "/var/tmp/");
  UnsetEnv("TMPDIR");
  EXPECT_EQ(TempFolder(), "/tmp/");
  // An originally empty or unset TMPDIR is left unset.
  if (!saved.empty()) SetEnv("TMPDIR", saved);
}

// Sets variables for one test and restores them after.
class SavedVariables {
 public:
  // Unset and empty variables are both recorded as "", since GetEnv does not tell them apart.
  explicit SavedVariables(std::initializer_list<const char*> names) {
    for (const char* n : names) saved_.emplace_back(n, GetEnv(n));
  }
  ~SavedVariables() {
    for (const auto& [name, value] : saved_) {
      // A variable recorded as "" is unset on restore, so one that was set but empty comes back
      // unset.
      if (value.empty()) {
        UnsetEnv(name);
      } else {
        SetEnv(name, value);
      }
    }
  }

 private:
  // Name and value pairs, in the order the names were given.
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Writable, non-installed programs use their own folder and ignore the variable. Otherwise the
// variable wins, with a relative value resolved against the working directory. Next comes an
// absolute XDG_DATA_HOME plus "ferolin/", and last HOME plus ".local/share/ferolin/". A relative
// XDG_DATA_HOME is skipped, and with every source empty the answer is "".
TEST(ProgramFolder, ChosenFromTheExecutablesFolderTheVariableOrTheUsersDataFolder) {
  // Expected value for the relative "relativa" case, which resolves to cwd + "/relativa/".
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    bool writable, installed;
    std::string carpeta, xdg, home, expected;
  };
  const Case cases[] = {
      // The build tree and portable copies keep their files beside the program.
      {true, false, "", "", "/home/ana", "/opt/ferolin/"},
      {true, false, "/srv/ferolin", "/xdg", "/home/ana", "/opt/ferolin/"},
      // Not writable: the variable, else the user's data folder.
      {false, false, "/srv/ferolin/", "/xdg", "/home/ana", "/srv/ferolin/"},
      {false, false, "relativa", "", "/home/ana", cwd + "/relativa/"},
      {false, false, "", "/xdg/datos/", "/home/ana", "/xdg/datos/ferolin/"},
      {false, false, "", "", "/home/ana/", "/home/ana/.local/share/ferolin/"},
      {false, false, "", "xdg/relativo", "/home/ana", "/home/ana/.local/share/ferolin/"},
      // An installed program never writes beside itself, even for root.
      {true, true, "", "", "/root", "/root/.local/share/ferolin/"},
      {true, true, "/srv/ferolin", "", "/root", "/srv/ferolin/"},
      {false, false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    // The executable folder has no trailing slash, yet the writable cases expect "/opt/ferolin/".
    const ProgramFolderFacts facts{"/opt/ferolin", c.writable, c.installed,
                                   c.carpeta,      c.xdg,      c.home};
    // The two flags print as digits run together, e.g. "10" for writable but not installed.
    EXPECT_EQ(ChooseProgramFolder(facts), c.expected)
        << c.writable << c.installed << " carpeta=" << c.carpeta << " xdg=" << c.xdg
        << " home=" << c.home;
  }
}

TEST(ProgramFolder, CurrentFactsComeFromTheExecutableAndTheEnvironment) {
  // Declared first, so the three variables are restored even when an assertion below fails.
  SavedVariables saved{"FEROLIN_CARPETA", "XDG_DATA_HOME", "HOME"};
  SetEnv("FEROLIN_CARPETA", "/srv/f");
  SetEnv("XDG_DATA_HOME", "/xdg");
  SetEnv("HOME", "/home/ana");
  ProgramFolderFacts facts = CurrentProgramFolderFacts();
  // The facts hold the folder without its slash; ProgramFolder adds one.
  EXPECT_EQ(facts.executableFolder + "/", ProgramFolder());
  // The tests run from the build folder, which can be written to.
  EXPECT_TRUE(facts.writable);  // the build folder
  EXPECT_FALSE(facts.installed);
  EXPECT_EQ(facts.carpeta, "/srv/f");
  EXPECT_EQ(facts.xdgDataHome, "/xdg");
  EXPECT_EQ(facts.home, "/home/ana");

  // With HOME unset the home still comes out non-empty, taken from the account instead.
  UnsetEnv("HOME");  // the account's home then
  facts = CurrentProgramFolderFacts();
  EXPECT_FALSE(facts.home.empty());
}

TEST(ProgramFolder, CreatedOnFirstUse) {
  testing::TempFolder home;
  // An installed program that cannot write beside itself, with every variable empty, falls to the
  // temporary home.
  const ProgramFolderFacts facts{"/usr/bin", false, true, "", "", home.path().string()};
  const std::string folder = ChooseProgramFolder(facts);
  ASSERT_EQ(folder, home.withSlash() + ".local/share/ferolin/");
  // Choosing a folder never creates it.
  ASSERT_FALSE(std::filesystem::exists(folder));
  // EnsureFolder answers "" on success and creates the missing parents .local and share as well.
  EXPECT_EQ(EnsureFolder(folder), "");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::ofstream(folder + "BASES.TXT") << "kept";
  // A second call on an existing folder succeeds and keeps what is already in it.
  EXPECT_EQ(EnsureFolder(folder), "");
  EXPECT_TRUE(std::filesystem::exists(folder + "BASES.TXT"));

  // A plain file blocks both its own path and any path beneath it.
  std::ofstream(home.file("archivo")) << "a file where a folder should be";
  for (const std::string& bad :
       {home.file("archivo").string(), home.file("archivo/sub").string()}) {
    const std::string error = EnsureFolder(bad);
    // The message contains the Spanish text followed by the failing path.
    EXPECT_NE(error.find("No se pudo crear la carpeta " + bad), std::string::npos) << error;
  }
}

// Only a "share/ferolin" folder beside the given folder counts. The one inside "portable" is
// ignored, and a folder with nothing beside it gives "".
TEST(ProgramFolder, AnInstallationIsABinFolderWithItsSharedFilesBeside) {
  testing::TempFolder root;
  std::filesystem::create_directories(root.path() / "usr" / "bin");
  std::filesystem::create_directories(root.path() / "usr" / "share" / "ferolin" / "Styles");
  std::filesystem::create_directories(root.path() / "portable" / "share" / "ferolin");
  EXPECT_EQ(InstalledDataFolderFor(root.path() / "usr" / "bin"),
            (root.path() / "usr" / "share" / "ferolin").string() + "/");
  EXPECT_EQ(InstalledDataFolderFor(root.path() / "portable"), "");
  EXPECT_EQ(InstalledDataFolderFor(root.path() / "bin"), "");
  // The build tree is not an installation.
  EXPECT_EQ(InstalledDataFolder(), "");  // the tests run from the build tree
}

// A launcher written into a temporary home, with the variables restored after.
class DesktopShortcut : public ::testing::Test {
 protected:
  // HOME and XDG_CONFIG_HOME point into the temporary home, so the launcher and any user-dirs file
  // are looked for there.
  void SetUp() override {
    SetEnv("HOME", home_.path().string());
    SetEnv("XDG_CONFIG_HOME", (home_.path() / ".config").string());
  }
  // Reads the whole file into one string.
  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Built before SetUp runs, so it records the real values before they are overwritten.
  SavedVariables saved_{"HOME", "XDG_CONFIG_HOME"};
  testing::TempFolder home_;
};

TEST_F(DesktopShortcut, WritesAnExecutableLauncherAndReplacesIt) {
  const auto result =
      CreateDesktopShortcut("Morvello", "/opt/ferolin/ferolin", "/opt/ferolin/ferolin.png");
  ASSERT_TRUE(result.ok) << result.error;
  // Without a configured desktop the launcher goes to $HOME/Desktop, named after the shortcut plus
  // ".desktop".
  const auto path = home_.path() / "Desktop" / "Morvello.desktop";
  EXPECT_EQ(result.path, path.string());
  const std::string text = Slurp(path);
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nName=Morvello\n"), std::string::npos);
  // The program path is written quoted.
  EXPECT_NE(text.find("\nExec=\"/opt/ferolin/ferolin\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=/opt/ferolin/ferolin.png\n"), std::string::npos);
  const auto perms = std::filesystem::status(path).permissions();
  // The owner's execute bit is set on the launcher.
  EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);

  // The same name again overwrites the launcher, this time with no icon.
  const auto again = CreateDesktopShortcut("Morvello", "/otra carpeta/$x 100%", "");
  ASSERT_TRUE(again.ok) << again.error;
  const std::string replaced = Slurp(path);
  // In the file the '$' becomes a doubled backslash before '$' and the '%' is doubled. The blank
  // stays inside the quotes, so "/otra carpeta/$x 100%" is written as that path with those two
  // changes.
  EXPECT_NE(replaced.find("\nExec=\"/otra carpeta/\\\\$x 100%%\"\n"), std::string::npos)
      << replaced;
  EXPECT_EQ(replaced.find("/opt/ferolin"), std::string::npos);
  // The launcher was replaced in place: Desktop still holds one entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

TEST_F(DesktopShortcut, UsesTheConfiguredDesktopFolder) {
  std::filesystem::create_directories(home_.path() / ".config");
  // Configures the desktop as $HOME/Escritorio in the user-dirs file under XDG_CONFIG_HOME.
  std::ofstream(home_.path() / ".config" / "user-dirs.dirs")
      << "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n";
  const auto result = CreateDesktopShortcut("Morvello", "/bin/true", "");
  ASSERT_TRUE(result.ok) << result.error;
  // Only when the system has xdg-user-dir; otherwise $HOME/Desktop.
  const bool xdg = std::filesystem::exists("/usr/bin/xdg-user-dir");
  // The configured folder is honoured only when the xdg-user-dir tool exists.
  const auto expected = home_.path() / (xdg ? "Escritorio" : "Desktop") / "Morvello.desktop";
  EXPECT_EQ(result.path, expected.string());
  EXPECT_TRUE(std::filesystem::exists(expected));
}

TEST_F(DesktopShortcut, FailuresAreReported) {
  // A file named Desktop stops the folder from being made, so the call must fail with a message.
  std::ofstream(home_.path() / "Desktop") << "a file where the folder should be";
  const auto result = CreateDesktopShortcut("Morvello", "/bin/true", "");
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());

  // A name that climbs out of the desktop folder is refused.
  const auto bad = CreateDesktopShortcut("../fuera", "/bin/true", "");
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.error.empty());
}

}  // namespace
}  // namespace ferolin::os
