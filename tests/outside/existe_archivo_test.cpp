// The existence test of the connection dialog and the file picker.

#include "outside/existe_archivo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_folder.h"

namespace ferolin {
namespace {

TEST(ExisteArchivoTest, OnlyAReadableFileCounts) {
  testing::TempFolder carpeta;
  const std::string archivo = carpeta.file("BASES.TXT").string();
  std::ofstream(archivo) << "x";
  const std::string ilegible = carpeta.file("cerrado.txt").string();
  std::ofstream(ilegible) << "x";
  std::filesystem::permissions(ilegible, std::filesystem::perms::none);
  const bool comoRoot = std::ifstream(ilegible).is_open();

  EXPECT_TRUE(ExisteArchivo(archivo));
  EXPECT_TRUE(ExisteArchivo("\"" + archivo + "\""));  // quotes anywhere are dropped
  EXPECT_FALSE(ExisteArchivo(carpeta.file("otro.txt").string()));
  EXPECT_FALSE(ExisteArchivo(carpeta.path().string()));  // a folder
  EXPECT_FALSE(ExisteArchivo(""));
  if (!comoRoot) {
    EXPECT_FALSE(ExisteArchivo(ilegible));
  }
}

}  // namespace
}  // namespace ferolin
