/*
 * Holds ASCII case-insensitive search, comparison and replacement, trimming, SQL literal cleaning,
 * locale-independent number reading and writing, and character counts in UTF-16 units. The Unicode
 * variants and counts go through QString, converting from UTF-8 on each call.
 */
#include "data_access/texto.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ferolin::texto {

namespace {

char Mayuscula(char c) {
  // Only a to z change; each byte of a multi-byte UTF-8 letter is left as is, so "ñ" never matches
  // "Ñ" here.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IgualLetra(char x, char y) {
  return Mayuscula(x) == Mayuscula(y);
}

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

std::string Mayusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), Mayuscula);
  return s;
}

std::string MayusculasUnicode(std::string_view s) {
  return Q(s).toUpper().toStdString();
}

bool IgualSinCaso(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), IgualLetra);
}

bool IgualSinCasoUnicode(std::string_view a, std::string_view b) {
  return Q(a).compare(Q(b), Qt::CaseInsensitive) == 0;
}

std::size_t Buscar(std::string_view s, std::string_view que, std::size_t desde) {
  // A start past the end finds nothing, even for an empty que; a start equal to the end finds an
  // empty que there.
  if (desde > s.size()) return npos;
  if (que.empty()) return desde;
  auto it = std::search(s.begin() + static_cast<std::ptrdiff_t>(desde), s.end(), que.begin(),
                        que.end(), IgualLetra);
  return it == s.end() ? npos : static_cast<std::size_t>(it - s.begin());
}

std::size_t BuscarUltimo(std::string_view s, std::string_view que) {
  std::size_t ultimo = npos;
  // Each search restarts one past the last hit, so overlapping hits count: "aa" in "aaa" gives 1.
  for (std::size_t p = Buscar(s, que); p != npos; p = Buscar(s, que, p + 1)) ultimo = p;
  return ultimo;
}

bool Contiene(std::string_view s, std::string_view que) {
  return Buscar(s, que) != npos;
}

bool EmpiezaCon(std::string_view s, std::string_view que) {
  return s.size() >= que.size() && IgualSinCaso(s.substr(0, que.size()), que);
}

std::string Reemplazar(std::string_view s, std::string_view que, std::string_view por) {
  if (que.empty()) return std::string(s);
  std::string r;
  std::size_t desde = 0;
  // Searching resumes after the replaced text, so hits do not overlap: replacing "aa" by "b" in
  // "aaa" gives "ba".
  for (std::size_t p = Buscar(s, que); p != npos; p = Buscar(s, que, desde)) {
    r.append(s, desde, p - desde);
    r += por;
    desde = p + que.size();
  }
  r.append(s, desde, npos);
  return r;
}

std::string RecortarIzquierda(std::string_view s) {
  const auto p = s.find_first_not_of(' ');
  return p == npos ? std::string() : std::string(s.substr(p));
}

std::string RecortarDerecha(std::string_view s) {
  const auto p = s.find_last_not_of(' ');
  return p == npos ? std::string() : std::string(s.substr(0, p + 1));
}

// Looked for character by character: the library's search calls out once per
// character, and codes are trimmed hundreds of thousands of times in a load.
std::string_view SinBordes(std::string_view s, std::string_view cuales) {
  const auto sobra = [cuales](char c) {
    return std::find(cuales.begin(), cuales.end(), c) != cuales.end();
  };
  std::size_t desde = 0, hasta = s.size();
  while (desde < hasta && sobra(s[desde])) ++desde;
  while (hasta > desde && sobra(s[hasta - 1])) --hasta;
  return s.substr(desde, hasta - desde);
}

std::string Recortar(std::string_view s) {
  return std::string(SinBordes(s, kBlancos));
}

std::string RecortarBlancosYTabulaciones(std::string_view s) {
  return std::string(SinBordes(s, " \t"));
}

std::string RecortarBlancosYSaltos(std::string_view s) {
  return std::string(SinBordes(s, kBlancosYSaltos));
}

std::string DoblarApostrofes(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    r += c;
    // O'Neil becomes O''Neil.
    if (c == '\'') r += '\'';
  }
  return r;
}

std::string QuitarApostrofes(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if (c != '\'') r += c;
  }
  return r;
}

namespace {

bool EsControlOTab(char c) {
  // The cast is unsigned, so bytes of 0x80 and above are not control characters; DEL (0x7F) is not
  // one either.
  return static_cast<unsigned char>(c) < 0x20;
}

bool EsControl(char c) {
  return EsControlOTab(c) && c != '\t';
}

}  // namespace

bool TieneControles(std::string_view s) {
  return std::any_of(s.begin(), s.end(), EsControlOTab);
}

std::string SinControles(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if (!EsControl(c)) r += c;
  }
  return r;
}

std::string LiteralSql(std::string_view s, Apostrofes apostrofes) {
  const bool cambia = std::any_of(s.begin(), s.end(), [apostrofes](char c) {
    return EsControl(c) || (c == '\'' && apostrofes != Apostrofes::Dejar);
  });
  // When nothing would change, the text is copied as is, skipping the character-by-character
  // rebuild.
  if (!cambia) return std::string(s);
  std::string r;
  r.reserve(s.size() + 2);
  for (char c : s) {
    if (EsControl(c)) continue;
    if (c == '\'' && apostrofes == Apostrofes::Quitar) continue;
    r += c;
    // With Doblar the apostrophe goes out twice; with Dejar it went out once just above.
    if (c == '\'' && apostrofes == Apostrofes::Doblar) r += '\'';
  }
  return r;
}

double ValorNumerico(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negativo = false;
  // Example: "  -12.5kg" skips two blanks, keeps "-12.5" and stops at 'k'; "1.2.3" stops at the
  // second point and gives 1.2.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
  std::string numero = negativo ? "-" : "";
  bool punto = false;
  bool digitos = false;
  bool enteroNoNulo = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      numero += c;
      digitos = true;
      if (!punto && c != '0') enteroNoNulo = true;
    } else if (c == '.' && !punto) {
      numero += c;
      punto = true;
    } else {
      break;
    }
  }
  // A sign or a point with no digit, as in "-.", gives 0.
  if (!digitos) return 0;
  double n = 0;
  const auto [fin, ec] = std::from_chars(numero.data(), numero.data() + numero.size(), n);
  if (ec == std::errc::result_out_of_range) {
    // Without an exponent only a long whole part overflows; a tiny value is 0.
    n = enteroNoNulo ? std::numeric_limits<double>::infinity() : 0.0;
    if (negativo) n = -n;
  }
  return n;
}

std::optional<long long> Redondear(double d, long long minimo, long long maximo) {
  if (!std::isfinite(d)) return std::nullopt;
  const double r = std::nearbyint(d);  // default rounding mode: half to even
  // The range test compares the rounded value as a double: 2.5 becomes 2 and 3.5 becomes 4 before
  // it is checked.
  if (r < static_cast<double>(minimo) || r > static_cast<double>(maximo)) return std::nullopt;
  return static_cast<long long>(r);
}

std::string NumeroComoTexto(double n, char separadorDecimal) {
  if (n == 0) n = 0.0;  // no "-0"
  char buf[400];
  // The fixed form with no precision gives the shortest round-trip digits: 0.1 writes "0.1" and
  // 1e20 writes twenty-one digits; 400 bytes hold the largest double.
  auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
  std::string r = ec == std::errc() ? std::string(buf, fin) : std::to_string(n);
  // With ',' as separator, 0.1 becomes "0,1".
  if (separadorDecimal != '.') std::replace(r.begin(), r.end(), '.', separadorDecimal);
  return r;
}

std::string NumeroEnQuinceCifras(double n) {
  // Example: 42.0 writes "42", 0.1 writes "0.1", and 1e15 falls through to "1e+15".
  if (std::floor(n) == n && std::fabs(n) < 1e15) {
    return std::to_string(static_cast<long long>(n));
  }
  // As printf's "%.15g" in the C locale, whatever locale the program runs in.
  char buf[64];
  auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::general, 15);
  return ec == std::errc() ? std::string(buf, fin) : std::to_string(n);
}

std::size_t Largo(std::string_view s) {
  // Counts UTF-16 units: "ñ" is two bytes but one unit, while a character outside the basic plane
  // counts two.
  return static_cast<std::size_t>(Q(s).size());
}

std::string Primeros(std::string_view s, std::size_t n) {
  const QString q = Q(s);
  // Text already short enough is returned unchanged, without a round trip through QString.
  if (static_cast<std::size_t>(q.size()) <= n) return std::string(s);
  return q.left(static_cast<qsizetype>(n)).toStdString();
}

}  // namespace ferolin::texto
