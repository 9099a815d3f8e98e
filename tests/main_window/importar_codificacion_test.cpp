// Import of the files Windows and Linux users have, on every engine: UTF-16
// ("Unicode") files are read with their accents, a code holding a control
// character is simply not found, and a file that is not text is refused
// whole with one message.

#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/operator_prompt.h"
#include "tests/main_window/texto_utf16.h"
#include "tests/main_window/ventana_motor.h"

namespace ferolin::testing {
namespace {

class ImportarCodificacion : public VentanaEnMotor {
 protected:
  ImportarCodificacion() { Guardar({{"FEROLIN_2001 ", "guardado"}}); }

  std::string Archivo(const std::string& bytes) {
    const auto ruta = base->folder() / "lista.txt";
    std::ofstream(ruta, std::ios::binary) << bytes;
    return ruta.string();
  }
  // Answers the question and the file dialog, then the messages expected.
  void Importar(const std::string& ruta, int avisos = 0) {
    prompt.Answer(ui::answer::kYes).AnswerFile(ruta);
    for (int i = 0; i < avisos; ++i) prompt.Answer(ui::answer::kOk);
    ventana->CmdBuscar_Click();
  }
};
FEROLIN_EN_CADA_MOTOR(ImportarCodificacion);

TEST_P(ImportarCodificacion, UnArchivoUnicodeSeLeeConSusAcentos) {
  // A code with a NUL character in it (a bad line) is not found: the
  // operator hears the usual message, never a statement, and the import goes
  // on over the same row.
  std::u16string texto = u"1001,Señal ñandú\r\n10";
  texto += u'\0';
  texto += u"02,malo\r\n1002;Año nuevo €\r\n";
  Abrir();
  for (const bool be : {false, true}) {
    SCOPED_TRACE(be ? "UTF-16 BE" : "UTF-16 LE");
    prompt.clear();
    Importar(Archivo(Utf16(texto, be)), 1);
    EXPECT_EQ(Filas(), (std::vector<Fila>{{"1001", "Cliente Uno", "Señal ñandú"},
                                          {"1002", "Cliente Dos", "Año nuevo €"},
                                          {"", "", ""}}));
    ASSERT_EQ(prompt.prompts().size(), 3u);  // question, file dialog, the message
    EXPECT_EQ(prompt.prompts()[2].text, "El Codigo Informado no existe");
  }
  // Stored exactly as read.
  Comando("GRABAR");
  EXPECT_EQ(Almacenada(),
            (ListaAlmacenada{{"FEROLIN_1001 ", "Señal ñandú"}, {"FEROLIN_1002 ", "Año nuevo €"}}));
}

// A binary file, or a file with NUL bytes and no UTF-16 mark: one message
// that names the file, and the grid and the stored list as they were.
TEST_P(ImportarCodificacion, UnArchivoQueNoEsTextoSeRechazaConUnSoloMensaje) {
  std::string binario = "\x89PNG\r\n\x1A\n";
  for (int i = 0; i < 20000; ++i) binario += static_cast<char>((i * 7919 + i / 3) % 256);
  const std::vector<std::string> archivos = {
      binario,
      std::string("1001,uno\r\n10\0"
                  "02,dos\r\n",
                  19),
  };
  Abrir();
  for (const std::string& bytes : archivos) {
    prompt.clear();
    const std::string ruta = Archivo(bytes);
    Importar(ruta, 1);
    ASSERT_EQ(prompt.prompts().size(), 3u);  // question, file dialog, the message
    const RecordedPrompt& aviso = prompt.prompts()[2];
    EXPECT_NE(aviso.text.find(ruta), std::string::npos) << aviso.text;
    EXPECT_NE(aviso.text.find("no es un archivo de texto"), std::string::npos) << aviso.text;
    EXPECT_EQ(aviso.title, "Aviso al Operador");
    EXPECT_EQ(aviso.buttons, ui::buttons::kOk);
    EXPECT_EQ(Filas(), (std::vector<Fila>{{"2001", "Otro Cliente", "guardado"}, {"", "", ""}}));
    EXPECT_EQ(Almacenada(), (ListaAlmacenada{{"FEROLIN_2001 ", "guardado"}}));
  }
}

}  // namespace
}  // namespace ferolin::testing
