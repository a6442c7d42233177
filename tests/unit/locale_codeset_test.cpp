// The character set of the user's locale: a name that says UTF-8 is taken at its word without
// loading anything; any other name is loaded, the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/text/text_encoding.h"
#include "tests/unit/latin1_locale.h"

namespace platform {
namespace {

// Sets the locale's variables (null: unset) for its scope and puts them, and the program's
// character type, back afterwards.
class LocaleVariables {
 public:
  LocaleVariables(const char* lcAll, const char* lcCtype, const char* lang, const char* locPath) {
    Set("LC_ALL", lcAll);
    Set("LC_CTYPE", lcCtype);
    Set("LANG", lang);
    Set("LOCPATH", locPath);
  }
  ~LocaleVariables() {
    for (auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    std::setlocale(LC_CTYPE, "C");
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

 private:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(LocaleCodeset, TheFirstSetVariableNamesTheCodesetAndOnlyANameWithoutUtf8IsLoaded) {
  const std::string& locales = LatinOneLocaleFolder();
  ASSERT_FALSE(locales.empty()) << "localedef could not compile de_DE.ISO-8859-1 (Debian's locales package)";
  constexpr const char* ASCII = "ANSI_X3.4-1968";
  struct Case {
    const char *lcAll, *lcCtype, *lang;
    const char* codeset;
  };
  const Case cases[] = {
      {nullptr, nullptr, "C.UTF-8", "UTF-8"},
      {nullptr, nullptr, "xx_YY.UTF-8", "UTF-8"},  // no such locale: the name is what the host's text follows
      {nullptr, nullptr, "sr_RS.utf8@latin", "UTF-8"},
      {nullptr, nullptr, "C", ASCII},
      {nullptr, nullptr, "POSIX", ASCII},
      {nullptr, nullptr, nullptr, ASCII},
      {nullptr, nullptr, "de_DE.ISO-8859-1", "ISO-8859-1"},
      {nullptr, nullptr, "de_DE.ISO-8859-1@euro", "ISO-8859-1"},  // the modifier's locale, else the one without
      {"C", nullptr, "C.UTF-8", ASCII},
      {"de_DE.ISO-8859-1", nullptr, "C.UTF-8", "ISO-8859-1"},
      {"C.UTF-8", "de_DE.ISO-8859-1", "C", "UTF-8"},
      {"", nullptr, "C.UTF-8", "UTF-8"},
      {"", "C", "C.UTF-8", ASCII},
      {"", "", "de_DE.ISO-8859-1", "ISO-8859-1"},
  };
  for (const Case& c : cases) {
    LocaleVariables variables(c.lcAll, c.lcCtype, c.lang, locales.c_str());
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") + " LC_CTYPE=" +
                 (c.lcCtype ? c.lcCtype : "(unset)") + " LANG=" + (c.lang ? c.lang : "(unset)"));
    EXPECT_EQ(LocaleCodeset(), c.codeset);
    if (std::string_view(c.codeset) == "UTF-8") {
      EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "nothing loaded for a UTF-8 name";
    }
  }
}

}  // namespace
}  // namespace platform
