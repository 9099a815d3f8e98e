#pragma once
// The accounts a long load or import is about to check, read from MA_CUENTAS
// in a few statements instead of one per entry: on a server each statement
// costs a round trip, and a list of thousands of entries spent most of its
// load waiting on them. A long list is read a stretch of entries at a time,
// just before they are entered, so only that stretch's accounts are held; and
// each stretch's codes are read in ascending order, so the database walks
// its index once instead of jumping about it for a file whose codes come in
// any order.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ferolin {

class DB_Dll;

class CuentasLeidas {
 public:
  // Codes sent in one statement.
  static constexpr std::size_t kCodigosPorSentencia = 500;
  // Entries whose accounts are read, and held, at a time.
  static constexpr std::size_t kEntradasPorTramo = 50000;

  // Called after each statement; false stops the reading, which then keeps
  // nothing.
  using Seguir = std::function<bool()>;

  // A new run: stretches are read again even after an earlier run failed.
  void Comenzar();
  // Reads the accounts whose trimmed code is one of `codigos` (blank codes
  // are left out), in place of those read before. A failure forgets
  // everything read and leaves no errors behind: every code of the rest of
  // the run is then checked on its own, and that check reports what is
  // wrong; no further stretch is read until the next run.
  void Leer(DB_Dll& gdb, std::vector<std::string> codigos, const Seguir& seguir = {});
  void Olvidar();

  // The trimmed description of the account whose trimmed code is exactly
  // `codigo`, byte for byte. nullptr when no account was read with that code,
  // or several were (the database then chooses): the caller checks the code
  // itself, so a code differing only in case still finds its account.
  const std::string* Descripcion(const std::string& codigo) const;

 private:
  // nullopt: more than one account has the code.
  std::unordered_map<std::string, std::optional<std::string>> cuentas_;
  bool fallida_ = false;
};

}  // namespace ferolin
