/*
 * Builds the SQL statement for a lookup and runs the lookup windows over it. ArmarSentencia takes
 * the statement from one of three sources: a text that already holds SELECT, a matching entry of
 * the masks file (ConsultaMascara), or an automatic field list read from the first row of the
 * named table or view. ConsultaSearch passes that statement and the caller's settings to the tree
 * window or the list window and runs it modally. It then copies the window's results into
 * ValorDevuelto, Valores, HayValores and Cantidades. The three pickers reuse the list window in
 * its single-column selector mode.
 */
#include "lookup/lib_cls_cons3.h"
#include "data_access/texto.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "data_access/db_dll.h"
#include "lookup/lib_frm_cons3.h"
#include "lookup/lib_frm_cons3_tree.h"
#include "lookup/modelo_consulta.h"
#include "lookup/pasos.h"
#include "lookup/sentencias.h"
#include "outside/existe_archivo.h"
#include "platform/db/recordset.h"
#include "platform/os/codepage.h"

namespace ferolin {

using consulta::Omitible;

Lib_ClsCons3::Lib_ClsCons3(ContextoDatos& contexto, LectorCfg cfg)
    : contexto_(contexto), cfg_(std::move(cfg)) {
  // A stock level missing from configuration becomes "0". Each read runs through Omitible, like
  // the picker steps, so a key that fails does not stop the reads after it.
  auto nivel = [&](const char* clave) {
    std::string v = Leer(clave);
    return v.empty() ? std::string("0") : v;
  };
  Omitible([&] { StkNivel1 = nivel("Stk_Nivel1"); });
  Omitible([&] { StkNivel2 = nivel("Stk_Nivel2"); });
  Omitible([&] { StkNivel3 = nivel("Stk_Nivel3"); });
  Omitible([&] { StkNivel4 = nivel("Stk_Nivel4"); });
  Omitible([&] { MuestraStock = Leer("MostrarStockenConsultas"); });
  Omitible([&] {
    // UsaConsultaLike_ is true only for the text SI, after trimming and in any case. The list
    // window receives it as CfgUsaConsultaLIKE and passes it to the F5 statement.
    UsaConsultaLike_ = texto::IgualSinCaso(texto::Recortar(Leer("UsaConsultaLike")), "SI");
  });
}

Lib_ClsCons3::~Lib_ClsCons3() = default;

std::string Lib_ClsCons3::Leer(const std::string& clave) const {
  // Without a configuration reader every key reads as empty, so the stock levels fall back to "0"
  // and UsaConsultaLike_ stays false.
  return cfg_ ? cfg_(clave) : std::string();
}

std::optional<std::string> Lib_ClsCons3::ConsultaMascara(const std::string& s, long n,
                                                         std::string& CampoBusqueda,
                                                         const std::string& Where, bool& hubo) {
  // hubo tells the caller whether a mask exists for the table. It stays false when no mask
  // matches, and it is true even when the mask is refused below, so ArmarSentencia returns nullopt
  // instead of building the automatic query.
  hubo = false;
  auto& u = contexto_.tarvex.utilidades();
  const std::string buscada = texto::Recortar(s);
  auto tablaDe = [&](const RegMascara& reg) {
    return texto::Recortar(u.QuitarCaracter(reg.Tabla, U'\0', U'\u00FF'));
  };
  std::optional<RegMascara> reg = BuscarMascara(gRutaMascaraConsultas, [&](const RegMascara& r) {
    return texto::IgualSinCaso(tablaDe(r), buscada);
  });
  if (!reg) return std::nullopt;
  RegMascara_ = *reg;
  hubo = true;
  std::string tabla = tablaDe(RegMascara_);

  // The mask separates its fields with |, and one leading and one trailing separator are dropped.
  // Example: "|Codigo|Descripcion|" becomes "Codigo,Descripcion", and when no CampoBusqueda was
  // given the search field is Codigo. A mask with no fields selects *.
  std::string campos = texto::Recortar(u.Reemplazar(RegMascara_.Campos, "|", ","));
  if (!campos.empty() && campos.front() == ',') campos.erase(0, 1);
  if (!campos.empty() && campos.back() == ',') campos.pop_back();
  if (campos.empty()) campos = "*";

  // A search field is needed, and one can only be taken from a list with a comma in it. A single
  // field or * therefore ends here: the operator is told and the lookup is refused.
  if (CampoBusqueda.empty()) {
    std::size_t coma = campos.find(',');
    if (coma == std::string::npos) {
      contexto_.prompt.Message("Debe configurar la consulta para esta tabla",
                               ui::icon::kInformation, "Aviso al operador");
      return std::nullopt;
    }
    CampoBusqueda = campos.substr(0, coma);
  }

  std::string filtro =
      texto::Recortar(u.QuitarCaracter(texto::Recortar(RegMascara_.Filtro), U'\0', U'\u00FF'));
  // The mask's own filter wins and the caller's Where is only the fallback. The fixed filters
  // below apply only when neither of them gave a filter.
  if (filtro.empty() && !texto::Recortar(Where).empty()) filtro = Where;
  if (texto::IgualSinCaso(tabla, "VT_PROVEEDORES") || texto::IgualSinCaso(tabla, "VT_CLIENTES")) {
    if (filtro.empty()) filtro = "Dada_De_Baja = 0";
  } else if (texto::IgualSinCaso(tabla, "V_MA_ARTICULOS")) {
    // V_MA_ARTICULOS is queried through VT_MA_ARTICULOS, the same rename the SELECT path applies.
    tabla = "VT_MA_ARTICULOS";
    if (filtro.empty()) filtro = "SUSPENDIDO = 0";
  }
  return consulta::SentenciaMascara(std::to_string(n), campos, tabla, filtro, CampoBusqueda);
}

std::optional<std::string> Lib_ClsCons3::ArmarSentencia(const std::string& sql,
                                                        std::string& CampoBusqueda,
                                                        std::string& Where,
                                                        const std::string& SentenciaOpcional) {
  std::string s = sql;
  Where = consulta::NormalizarWhere(Where);

  // The row limit is a whole number on every path: TOP takes no fraction,
  // and a limit below one row would leave every lookup empty or failing.
  double topes = 0;
  // Example: TopConsArt "250.7" gives 250. A value below one, or NaN, gives 1000, and anything
  // above the long range stops at 2147483647.
  Omitible([&] { topes = std::trunc(texto::ValorNumerico(Leer("TopConsArt"))); });
  if (!(topes >= 1)) topes = 1000;
  const long n = static_cast<long>(std::min(topes, 2147483647.0));
  const std::string nTexto = std::to_string(n);

  // A full statement is used as given, apart from the article view's rename and the appended
  // Where. The row limit n is not added to it.
  const bool conSelect = texto::Contiene(s, "SELECT");
  if (conSelect) {
    Omitible([&] {
      if (texto::Contiene(s, "V_MA_ARTICULOS"))
        s = contexto_.tarvex.utilidades().ReemplazarNombre(s, "V_MA_ARTICULOS", "VT_MA_ARTICULOS");
    });
    if (!texto::Recortar(Where).empty()) {
      // Example: Where "Activo = 1" is appended as " WHERE Activo = 1". A Where that already
      // contains WHERE is appended unchanged.
      if (!texto::Contiene(Where, "WHERE")) Where = " WHERE " + Where;
      s += Where;
    }
    return s;
  }
  if (gUsarMascarasConsultas) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(gRutaMascaraConsultas, ec)) return s;
    bool hubo = false;
    std::optional<std::string> mascara;
    // A mask that exists decides the outcome, even when it refuses with nullopt. Only a table with
    // no mask goes on to the automatic query.
    Omitible([&] { mascara = ConsultaMascara(s, n, CampoBusqueda, Where, hubo); });
    if (hubo) return mascara;
  }

  // Automatic query.
  if (!SentenciaOpcional.empty()) return SentenciaOpcional;
  // The field list of the automatic query is built with a trailing comma, which is removed after
  // the loop.
  std::string campos;
  if (texto::IgualSinCaso(s, "V_TA_DEPOSITO")) {
    campos = "Descripcion,IdDeposito,UnidadNegocio,";
    CampoBusqueda = "IDDEPOSITO";
  } else {
    DB_Dll& datos = contexto_.gDB();
    db::Recordset rs;
    Omitible([&] {
      // Only the column names are needed, so one row is enough.
      std::string q = "select top 1 * from " + s;
      datos.AbrirRecordset(q, rs, nullptr, 0, 1, -1, true);
      if (rs.State() == db::state::kClosed) return;
      const bool claveId =
          texto::IgualSinCaso(s, "v_mv_mutuales") || texto::IgualSinCaso(s, "V_MV_TROPA_STOCK");
      // Each kept field goes to the front of the list, so the columns come out in the reverse of
      // the view's order. The search field is the last DESCRIPCION, NOMBRE or DETALLE seen, or
      // else the first plain field kept. Example: fields ID, Codigo, Descripcion give
      // "Descripcion,Codigo" with Descripcion as the search field, and ID is left out. A search
      // field passed by the caller is replaced as soon as a field is kept.
      for (std::size_t i = 0; i < rs.FieldCount(); ++i) {
        const std::string nombre = rs.Fields(i).Name();
        if (texto::IgualSinCaso(nombre, "ID") ||
            texto::IgualSinCaso(nombre, "FECHAHORA_MODIFICACION") ||
            texto::IgualSinCaso(nombre, "FECHAHORA_GRABACION")) {
          if (!claveId) continue;
          campos = nombre + "," + campos;
          CampoBusqueda = nombre;
        } else if (texto::IgualSinCaso(nombre, "DESCRIPCION") ||
                   texto::IgualSinCaso(nombre, "NOMBRE") ||
                   texto::IgualSinCaso(nombre, "DETALLE")) {
          campos = nombre + "," + campos;
          CampoBusqueda = nombre;
        } else {
          if (campos.empty()) CampoBusqueda = nombre;
          campos = nombre + "," + campos;
        }
      }
    });
    // The recordset is closed in a step of its own, so closing still runs when reading the fields
    // failed.
    Omitible([&] { datos.CierraRecordset(rs); });
  }
  // When no field was kept, or the table could not be opened, the query selects every column.
  if (campos.empty())
    campos = " * ";
  else
    campos.pop_back();
  return consulta::SentenciaAutomatica(nTexto, campos, s, Where, CampoBusqueda);
}

void Lib_ClsCons3::ConsultaSearch(const std::string& sql, std::vector<std::string>* camposDevueltos,
                                  const std::string& Clave, std::string* CampoBusqueda,
                                  std::string* Where, const std::string& SentenciaOpcional,
                                  bool TreeView, const std::string& ValoresDefault) {
  std::string campoBusqueda = CampoBusqueda ? *CampoBusqueda : std::string();
  std::string where = Where ? *Where : std::string();
  // The out-parameters are written back before the refusal test. The caller therefore sees the
  // search field and the normalized Where even when no window opens.
  std::optional<std::string> s = ArmarSentencia(sql, campoBusqueda, where, SentenciaOpcional);
  if (CampoBusqueda) *CampoBusqueda = campoBusqueda;
  if (Where) *Where = where;
  if (!s) return;  // refused: the masks message has been shown

  if (TreeView) {
    Lib_FrmCons3Tree arbol(contexto_);
    arbol.sql = *s;
    arbol.CampoDevuelto = CampoDevuelto;
    arbol.CheckBoxes = Checks;
    Valores.clear();
    Omitible([&] {
      if (PrepararVentana) PrepararVentana(arbol);
      arbol.Cargar();
      arbol.exec();
    });
    ValorDevuelto = arbol.ValorDevuelto;
    // HayValores is false when the window left its Valores unset, which is how a cancel differs
    // from an empty pick.
    HayValores = arbol.Valores.has_value();
    Valores = arbol.Valores.value_or(std::vector<std::string>{});
    // Checks applies to one lookup only and must be set again before the next one.
    Checks = false;
    arbol.Descargar();
  } else {
    Lib_FrmCons3 lista(contexto_, cfg_);
    lista.StkNivel1 = StkNivel1;
    lista.StkNivel2 = StkNivel2;
    lista.StkNivel3 = StkNivel3;
    lista.StkNivel4 = StkNivel4;
    lista.MuestraStock = MuestraStock;
    lista.CfgUsaConsultaLIKE = UsaConsultaLike_;
    // The window sorts its rows by the first column only when the statement does not order them
    // itself.
    lista.OrdenarPorLwv = !texto::Contiene(*s, "ORDER BY");
    lista.FiltroInicial = Clave;
    lista.CampoBusqueda = campoBusqueda;
    // The connection string is taken from the shared database on first use and kept for later
    // lookups.
    if (gConnString.empty()) gConnString = contexto_.gDB().gConnString;
    lista.sql = *s;
    lista.gConnString = gConnString;
    lista.CampoDevuelto = CampoDevuelto;
    lista.CheckBoxes = Checks;
    lista.UsaCantidades = UsaCantidades;
    lista.ValoresDefault = ValoresDefault;
    lista.LanzadorProgramas = LanzadorProgramas;
    Valores.clear();
    Cantidades.clear();
    if (camposDevueltos) lista.CmpsDevueltos = *camposDevueltos;
    lista.Valores.reset();
    lista.Cantidades.reset();
    Omitible([&] {
      if (PrepararVentana) PrepararVentana(lista);
      lista.Cargar();
      // Ticks placed from ValoresDefault do not survive into a check list.
      if (Checks)
        for (int f = 0; f < lista.Modelo().Filas(); ++f) lista.Modelo().SetTick(f, false);
      lista.exec();
    });
    Checks = false;
    HayValores = lista.Valores.has_value();
    Valores = lista.Valores.value_or(std::vector<std::string>{});
    Cantidades = lista.Cantidades.value_or(std::vector<std::string>{});
    ValorDevuelto = lista.ValorDevuelto;
    lista.CampoDevuelto.clear();
    lista.Descargar();
  }
  // CampoDevuelto and the caller's field list also apply to one lookup only: both are emptied
  // after every window, of either kind.
  CampoDevuelto.clear();
  if (camposDevueltos) camposDevueltos->clear();
}

// ---------------------------------------------------------------- pickers

namespace {

std::size_t Largo(const std::string& s) {
  // The length is counted in UTF-16 units, not bytes, so an accented letter counts once: "Año" is
  // 4 bytes but 3 units.
  return static_cast<std::size_t>(QString::fromStdString(s).size());
}

// The three pickers share the list window's selector mode: load it, add the
// options through agregar (which also widens the window to the longest text),
// and show it modally. Each step is skipped silently when it fails.
void MostrarSelector(Lib_FrmCons3& lista, const std::string& Titulo, bool checks,
                     const Lib_ClsCons3::Vestidor& preparar,
                     const std::function<void(std::size_t& largo)>& agregar) {
  Omitible([&] { lista.Cargar(); });
  Omitible([&] { lista.PrepararSelector(Titulo, checks); });
  // The title sets the smallest width, so short options never make the window narrower than its
  // caption.
  std::size_t largo = Largo(Titulo);
  agregar(largo);
  Omitible([&] {
    lista.AnchoSelector(largo);
    if (preparar) preparar(lista);
    lista.exec();
  });
}

}  // namespace

std::string Lib_ClsCons3::CheckOpciones(const std::string& Titulo,
                                        const std::vector<std::string>& /*CmpsDevueltos*/,
                                        const std::vector<std::string>& Opc) {
  Lib_FrmCons3 lista(contexto_, cfg_);
  MostrarSelector(lista, Titulo, true, PrepararVentana, [&](std::size_t& largo) {
    for (const auto& op : Opc) {
      Omitible([&] {
        QString q = QString::fromStdString(op);
        // The first character of each option is its tick flag and the rest is its text. Example:
        // "1Rojo" shows Rojo ticked and "0Azul" shows Azul unticked. The width count includes the
        // flag character.
        lista.AgregarOpcion(q.mid(1).toStdString(), q.startsWith('1'));
        largo = std::max(largo, Largo(op));
      });
    }
  });
  // The ticked texts are returned through Valores, because the selector returns its title column.
  // The string result is always empty.
  HayValores = lista.Valores.has_value();
  Valores = lista.Valores.value_or(std::vector<std::string>{});
  lista.Descargar();
  return "";
}

std::string Lib_ClsCons3::MenuOpciones(const std::string& Titulo,
                                       const std::vector<std::string>& Opc) {
  Lib_FrmCons3 lista(contexto_, cfg_);
  MostrarSelector(lista, Titulo, false, PrepararVentana, [&](std::size_t& largo) {
    for (const auto& op : Opc) {
      Omitible([&] {
        lista.AgregarOpcion(op, false);
        largo = std::max(largo, Largo(op));
      });
    }
  });
  // The result is the chosen option's text, or empty when the window was cancelled.
  std::string r = lista.ValorDevuelto;
  lista.Descargar();
  return r;
}

std::string Lib_ClsCons3::ConsultaDesdeArchivo(const std::string& Titulo,
                                               const std::string& QueArchivo,
                                               const std::string& /*Separador*/) {
  // A missing file opens no window: the operator gets a message and the result is empty.
  if (!ExisteArchivo(QueArchivo)) {
    contexto_.prompt.Message(
        "No existe el archivo " + QueArchivo + " que desea consultar consulta ", 0, "");
    return "";
  }
  // The file read is the one tested: the path without its quotes.
  std::string sinComillas = QueArchivo;
  std::erase(sinComillas, '"');
  Lib_FrmCons3 lista(contexto_, cfg_);
  MostrarSelector(lista, Titulo, false, PrepararVentana, [&](std::size_t& largo) {
    Omitible([&] {
      // Each line of the file becomes one option. The separator argument is not used.
      for (const auto& linea : os::ReadTextLines(sinComillas)) {
        lista.AgregarOpcion(linea, false);
        largo = std::max(largo, Largo(linea));
      }
    });
  });
  std::string r = lista.ValorDevuelto;
  lista.Descargar();
  return r;
}

}  // namespace ferolin
