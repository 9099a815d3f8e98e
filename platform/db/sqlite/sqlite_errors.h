#pragma once
// What a failed SQLite call means to the program.

#include <string>

#include "platform/db/engine.h"

namespace ferolin::db::sqlite {

inline constexpr const char* kSource = "Ferolin.Db.SQLite";

// Maps SQLite's extended result code and message onto the program's
// conditions (error_conditions.h): one provider error in SQL Server's terms.
EngineFailure Classify(int extendedCode, const std::string& message);

}  // namespace ferolin::db::sqlite
