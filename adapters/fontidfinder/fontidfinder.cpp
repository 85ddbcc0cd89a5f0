#include "fontidfinder.h"

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db.h"
#include "failure.h"
#include "registry.h"

namespace {

using karvelo::db::Database;
using karvelo::db::DbError;
using karvelo::db::Value;

constexpr int32_t kNoSingleCode = 101;
constexpr int32_t kEnglishText = 1100004;

// The distinct codes of a product font: the FontCode rows of every code that FontList gives the name.
constexpr std::string_view kProductFonts =
    "SELECT DISTINCT FontCode.Font_Code_Id, FontCode.Font_Code "
    "FROM FontCode INNER JOIN FontList ON FontCode.Font_Code = FontList.Font_Code "
    "WHERE FontCode.Font_Code IN (SELECT Font_Code FROM FontList WHERE Font_Name = ?)";

constexpr std::string_view kEnglishFonts = "SELECT DISTINCT Font_Code_Id FROM EnglishList WHERE Font_Name = ?";

// The user's own fonts. UserList may hold a name more than once; every code it gives counts, so that two
// different codes read as "several codes" and one code given twice as that code.
constexpr std::string_view kUserFonts =
    "SELECT DISTINCT FontCode.Font_Code_Id "
    "FROM FontCode INNER JOIN UserList ON FontCode.Font_Code = UserList.Font_Code "
    "WHERE FontCode.Font_Code IN (SELECT Font_Code FROM UserList WHERE Font_Name = ?)";

void multipleCodes() {
  karvelo::reportFailure("Multiple Font Codes", "Multiple Font Codes found.\nHence considering font code given by user");
}

void fontNotFound() {
  karvelo::reportFailure("Font Not Found", "Font not found in available list.\nHence considering font code given by user");
}

struct Found {
  int64_t count = 0;
  Value first;  // the first column of the one record, when there is exactly one
};

// Opens the data source for the one query, reads its record count and, with exactly one record, its first
// column; closes everything before it returns.
Found lookup(const karvelo::clsRegistry& registry, std::string_view dsn, std::string_view sql,
             const std::string& name) {
  Database db = Database::openDataSource(dsn, registry, karvelo::db::Login{}, {.readOnly = true});
  karvelo::db::Recordset rs = db.openQuery(sql, {Value(name)});
  Found found;
  found.count = rs.RecordCount();
  if (found.count == 1) {
    rs.MoveFirst();
    found.first = rs.Field(0);
  }
  return found;
}

int32_t code(const Value& v) {
  std::optional<int64_t> n = v.integer();
  if (!n || *n < INT32_MIN || *n > INT32_MAX)
    throw DbError(karvelo::db::kReservedError, "the font code '" + v.text() + "' is not a number");
  return static_cast<int32_t>(*n);
}

}  // namespace

extern "C" int32_t FindFontID(const char* fontName) {
  const std::string name = fontName ? fontName : "";
  try {
    const karvelo::clsRegistry registry;

    Found product = lookup(registry, "dsn_main", kProductFonts, name);
    if (product.count == 1) return code(product.first);
    if (product.count > 1) {
      multipleCodes();
      return kNoSingleCode;
    }

    Found english = lookup(registry, "dsn_user", kEnglishFonts, name);
    if (english.count == 1) {
      // Rows that the font-list dialogs add carry the name alone: such a font is English text.
      return english.first.isNull() ? kEnglishText : code(english.first);
    }
    if (english.count > 1) {
      multipleCodes();
      return kNoSingleCode;
    }

    Found user = lookup(registry, "dsn_user", kUserFonts, name);
    if (user.count == 1) return code(user.first);
    if (user.count > 1) {
      multipleCodes();
      return kNoSingleCode;
    }
    fontNotFound();
    return kNoSingleCode;
  } catch (const DbError& e) {
    karvelo::reportConsole("FindFontID: the font database could not be read (error " + std::to_string(e.number()) +
                           "): " + e.what());
  } catch (const std::exception& e) {
    karvelo::reportConsole(std::string("FindFontID: ") + e.what());
  }
  return kNoSingleCode;
}
