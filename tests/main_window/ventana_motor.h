#pragma once
// The real main window on each engine (FEROLIN_EN_CADA_MOTOR): a few accounts
// in MA_CUENTAS, gDB opened as the start-up opens it, the scripted prompt
// answering every message.

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data_access/db_dll.h"
#include "main_window/frm_ferolin.h"
#include "main_window/grilla.h"
#include "tests/startup/programa_motor.h"

namespace ferolin::testing {

using Fila = std::vector<std::string>;  // code, description, comment

using ListaAlmacenada = std::vector<std::pair<std::string, std::string>>;

class VentanaEnMotor : public ProgramaEnCadaMotor {
 protected:
  VentanaEnMotor() {
    // Where the program would end at once, the test fails instead.
    ctx->terminarPrograma = [this] {
      ++terminado;
      throw std::runtime_error("the program would end here");
    };
    // The window looks for its skin in the program folder.
    std::filesystem::create_directories(base->folder() / "Styles");
    std::ofstream(base->folder() / "Styles" / "iTunes.qss") << "";
    base->exec(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('1001', 'Cliente Uno'), "
        "('1002', 'Cliente Dos'), ('1003', NULL), ('2001', 'Otro Cliente'), "
        "('3001', 'Cliente Tres')");
  }
  ~VentanaEnMotor() override {
    if (ventana) ventana->close();
    ventana.reset();
  }

  void Abrir() {
    Frm_Ferolin::Servicios s;
    s.iniciar = [this] {
      Conectar();
      return ctx->gDB().gOpenFlag;
    };
    s.consultarCuenta = [] { return std::string(); };
    s.finalizar = [] {};
    ventana = std::make_unique<Frm_Ferolin>(*ctx, s);
    ASSERT_TRUE(ventana->Form_Load());
    ventana->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
  }

  Grilla& grilla() { return ventana->MSFlexGrid1(); }

  std::vector<Fila> Filas() {
    std::vector<Fila> filas;
    for (int r = 1; r < grilla().Rows(); ++r) {
      filas.push_back(
          {grilla().TextMatrix(r, 0), grilla().TextMatrix(r, 1), grilla().TextMatrix(r, 2)});
    }
    return filas;
  }

  // The grid's rows set directly, as the operator left them.
  void Poner(const std::vector<Fila>& filas) {
    grilla().SetRows(static_cast<int>(filas.size()) + 1);
    for (int r = 0; r < static_cast<int>(filas.size()); ++r) {
      for (int c = 0; c < 3; ++c) grilla().SetTextMatrix(r + 1, c, filas[r][c]);
    }
  }

  QWidget* Foco() {
    QWidget* f = QApplication::focusWidget();
    return f ? f : ventana->focusWidget();
  }
  void Entrar(const std::string& texto) {
    for (char c : texto) QTest::keyClick(Foco(), c);
    QTest::keyClick(Foco(), Qt::Key_Return);
  }
  void IrA(int fila, int col) {
    grilla().SetRow(fila);
    grilla().SetCol(col);
    grilla().setFocus();
  }
  void Comando(std::string palabra) { ventana->UtilKorv1_click(palabra); }

  // What the operator was told, in order.
  std::vector<std::string> Textos() const {
    std::vector<std::string> textos;
    for (const auto& p : prompt.prompts()) textos.push_back(p.text);
    return textos;
  }

  // The stored list as (CLAVE, VALOR) in key order; NULL reads "<null>".
  ListaAlmacenada Almacenada() const {
    ListaAlmacenada out;
    for (const auto& fila : base->query("SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE GRUPO = "
                                        "'FEROLIN' ORDER BY CLAVE")) {
      out.emplace_back(fila[0].value_or("<null>"), fila[1].value_or("<null>"));
    }
    return out;
  }

  void Guardar(const ListaAlmacenada& lista) const {
    for (const auto& [clave, valor] : lista) {
      base->exec("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('FEROLIN', '" + clave +
                 "', '" + valor + "')");
    }
  }

  std::unique_ptr<Frm_Ferolin> ventana;
  int terminado = 0;
};

}  // namespace ferolin::testing
