// The user's own text in the menu: MENU.DAT in UTF-8 or in code page 437 from DOS, its titles
// on the buttons (one cell per character, a glyph or the stand-in), an Insert typed in UTF-8
// through the terminal's key decoder, the file written back byte for byte, and the launch.
#include "platform/text/text_encoding.h"
#include "tests/scenario/editor_fixture.h"
#include "tests/scenario/locale_fixture.h"

namespace menu {
namespace {

using namespace editor_scenario;

constexpr char LEFT_HALF = '\xdd', RIGHT_HALF = '\xde';

using scenario::Locale;

// Entry 1's button: its left edge (column 2), its twelve title cells and its right edge.
std::string Button1(MenuRun& run) { return run.Row(3, 2, 15); }
std::string Cells(const std::string& title) { return LEFT_HALF + title + RIGHT_HALF; }

TEST(MenuText, EveryMenuFileIsShownByItsGlyphsAndKeptByteForByteThroughAnInsert) {
  struct Case {
    const char* name;
    std::string menu;     // MENU.DAT as found
    std::string button1;  // entry 1's twelve title cells
    std::string typed;    // the terminal's bytes for the new entry, to the return question's answer
    std::string written;  // MENU.DAT after the insert after entry 1
  };
  // Käse, echo Käse €, an empty command and Enter at the return question.
  const std::string KASE = "K\xc3\xa4se\recho K\xc3\xa4se \xe2\x82\xac\r\r\r";
  const std::vector<Case> cases = {
      {"UTF-8 titles with accents are upper-cased as DOS does", "Café,echo café au lait\r\nÜbersicht,ls\r\n",
       "CAF\x90        ", KASE,
       "CAFÉ        ,echo café au lait\r\nKÄSE        ,echo Käse €,X\r\nÜBERSICHT   ,ls\r\n"},
      {"a character without a glyph is one stand-in cell, kept in the file", "Preis €,echo 5 €\r\n",
       "PREIS \xfe     ", KASE, "PREIS €     ,echo 5 €\r\nKÄSE        ,echo Käse €,X\r\n"},
      {"a double-width character is one cell too", "日本語 news,echo 日本\r\n", "\xfe\xfe\xfe NEWS    ", KASE,
       "日本語 NEWS    ,echo 日本\r\nKÄSE        ,echo Käse €,X\r\n"},
      {"twelve accented letters fill the twelve cells; the rest stays in the file", "éééééééééééééé,x\r\n",
       std::string(12, '\x90'), KASE, "ÉÉÉÉÉÉÉÉÉÉÉÉÉÉ,x\r\nKÄSE        ,echo Käse €,X\r\n"},
      {"a file from DOS stays code page 437", "Caf\x82,echo caf\x82\r\n\x9a" "bung,dir \xc9\r\n",
       "CAF\x90        ", "K\xc3\xa4se\recho K\xc3\xa4se\r\r\r",
       "CAF\x90        ,echo caf\x82\r\nK\x8eSE        ,echo K\x84se,X\r\n\x9a" "BUNG       ,dir \xc9\r\n"},
      {"a file from DOS that gains a character it cannot hold becomes UTF-8",
       "Caf\x82,echo caf\x82\r\n", "CAF\x90        ", KASE,
       "CAFÉ        ,echo café\r\nKÄSE        ,echo Käse €,X\r\n"},
      {"mixed line ends are read as lines and written with CR LF", "A,one\nB,two\rC,three\r\n",
       "A           ", "new\r\r\r", "A           ,one\r\nNEW         ,X\r\nB           ,two\r\nC           ,three\r\n"},
      {"a tab is a blank cell and stays in the file", "Tab\there,echo x\r\n", "TAB HERE    ", "new\r\r\r",
       "TAB\tHERE    ,echo x\r\nNEW         ,X\r\n"},
      {"other control characters too", "A\x01" "B\x7f" "C,echo x\r\n", "A B C       ", "new\r\r\r",
       "A\x01" "B\x7f" "C       ,echo x\r\nNEW         ,X\r\n"},
  };
  const Locale utf8("C.UTF-8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRun run(c.menu);
    run.P().device.Type("0Y");
    run.P().device.TypeFromTerminal(c.typed);
    run.P().device.Pause(10);
    ASSERT_EQ(run.Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(Button1(run), Cells(c.button1)) << "the right edge stays at column 15";
    EXPECT_EQ(run.drive.Read("MENU.DAT"), c.written);
  }
}

TEST(MenuText, TheButtonsOfAFreshMenuShowTheTitlesBeforeAnyInsert) {
  // Entry 2 is below entry 1 and highlighted once the Down key is taken.
  EditorRun run("Café,x\r\nÜbersicht,y\r\n");
  run.P().device.PressExtended(platform::key::DOWN);
  ASSERT_EQ(run.Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(run.Row(3, 3, 14), "CAF\x90        ");
  EXPECT_EQ(run.Row(4, 3, 14), "\x9a" "BERSICHT   ");
  EXPECT_EQ(run.P().AttrAt(4, 3), HIGHLIGHTED);
}

TEST(MenuText, ACommandTypedInUtf8RunsExactlyAsTyped) {
  const Locale utf8("C.UTF-8");
  EditorRun run("HOME,CD \\\r\n");
  run.P().device.Type("0Y");
  run.P().device.TypeFromTerminal("K\xc3\xa4se\recho K\xc3\xa4se \xe2\x82\xac\rtouch \xc3\x9c" "bung.txt\r\r\r");
  run.P().device.PressExtended(platform::key::DOWN);
  run.P().device.Type("\r");
  ASSERT_EQ(run.Run(), 0) << "the launch ends the program";
  EXPECT_EQ(run.drive.Read("AUTOEXE.BAT"),
            "@ECHO OFF\r\nCLS\r\necho Käse €\r\ntouch Übung.txt\r\nX\r\necho Type X to Return to Main Menu\r\n");
}

TEST(MenuText, ANewMenuFileIsUtf8InAUtf8LocaleAndCodePage437Elsewhere) {
  for (const auto& [locale, written] : {std::pair<const char*, std::string>{"C.UTF-8", "KÄSE        ,X\r\n"},
                                        {"C", "K\x8eSE        ,X\r\n"}}) {
    SCOPED_TRACE(locale);
    const Locale setting(locale);
    EditorRun run;
    run.P().device.Type("0Y");
    run.P().device.TypeFromTerminal("k\xc3\xa4se\r\r\r");
    ASSERT_EQ(run.Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(MenuFileIn(run.drive), written);
  }
}

TEST(MenuText, OutsideAUtf8LocaleTheCommandsGoOutInTheirFilesBytesAsBefore) {
  const Locale ascii("C");
  EditorRun run("Caf\x82,echo caf\x82\r\nNews,echo 日本\r\n");
  run.P().device.Type("\r");
  ASSERT_EQ(run.Run(), 0);
  EXPECT_EQ(run.drive.Read("AUTOEXE.BAT"), "@ECHO OFF\r\nCLS\r\necho caf\x82\r\necho Type X to Return to Main Menu\r\n");
}

TEST(MenuText, ParametersTypedInUtf8AreAddedToTheCommandAsTyped) {
  const Locale utf8("C.UTF-8");
  EditorRun run("Suche -,grep -r,X\r\n");
  run.P().device.Type("\r");
  run.P().device.TypeFromTerminal("K\xc3\xa4se \xe2\x82\xac\r");
  ASSERT_EQ(run.Run(), 0);
  EXPECT_EQ(run.drive.Read("AUTOEXE.BAT"),
            "@ECHO OFF\r\nCLS\r\ngrep -r Käse €\r\nX\r\necho Type X to Return to Main Menu\r\n");
}

TEST(MenuText, ASearchByAnAccentedLetterFindsItsTitle) {
  EditorRun run("Apfel,x\r\nÉté,y\r\nBirne,z\r\n");
  run.P().device.Pause(1);
  run.P().device.TypeFromTerminal("\xc3\xa9");  // é, in either case
  run.P().device.Pause(1);
  ASSERT_EQ(run.Run(), STOPPED_BY_SCRIPT);
  EXPECT_EQ(run.Row(4, 3, 14), "\x90T\x90         ");
  EXPECT_EQ(run.P().AttrAt(4, 3), HIGHLIGHTED);
}

// A home folder with an accent in its name ("ÜM", the host's name in UTF-8), named by
// QUORRAX.CFG in UTF-8 or in code page 437.
class HomeRun : public MenuRun {
 public:
  explicit HomeRun(const std::string& config) {
    drive.Write("QUORRAX.CFG", config + "\r\n\r\n");
    drive.Write("ÜM/MENU.DAT", "Café,x\r\n");
  }
};

TEST(MenuText, TheHomeFolderIsFoundWhetherTheConfigurationIsUtf8OrFromDos) {
  const Locale utf8("C.UTF-8");
  for (const std::string config : {"C:\\ÜM", "C:\\\x9aM"}) {
    SCOPED_TRACE(config);
    HomeRun run(config);
    run.P().device.Pause(1);
    ASSERT_EQ(run.Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(run.Row(3, 3, 14), "CAF\x90        ") << "the home folder's menu";
    EXPECT_TRUE(run.drive.Exists("ÜM/ALARMX.DAT"));
  }
}

TEST(MenuText, TheEventFileNameIsKeptAsTypedInTheEncodingOfItsFile) {
  struct Case {
    const char* name;
    std::string stored;   // ALARMX.DAT's event line before
    std::string written;  // and after "übung" was typed
  };
  const Case cases[] = {
      {"UTF-8", "ALTä.BAT", "üBUNG.BAT"},
      {"code page 437 from DOS", "ALT\x84.BAT", "\x81" "BUNG.BAT"},
  };
  const Locale utf8("C.UTF-8");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HomeRun run("C:\\ÜM");
    run.drive.Write("ÜM/ALARMX.DAT", "12-22-2026\r\n23:00\r\n11:00p\r\nOFF\r\n" + c.stored + "\r\n");
    run.P().device.Pause(0.5);
    run.P().device.PressExtended(platform::key::F1 + 1);
    run.P().device.Type("\r\re\r");
    run.P().device.TypeFromTerminal("\xc3\xbc" "bung\r");
    run.P().device.Pause(5);
    run.P().device.PressExtended(platform::key::F1 + 1);  // the dialog again, to see the name
    run.P().device.Pause(0.5);
    run.P().device.SetGraceAfterScript(0);
    ASSERT_EQ(run.Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(run.drive.Read("ÜM/ALARMX.DAT"), "12-22-2026\r\n23:00\r\n11:00p\r\nEVENT\r\n" + c.written + "\r\n");
    EXPECT_EQ(run.Row(14, 49, 57), "\x81" "BUNG.BAT") << "one cell per character";
  }
}

TEST(MenuText, AnEventWhoseFileNameHasAnAccentCallsItByTheHostsName) {
  const Locale utf8("C.UTF-8");
  HomeRun run("C:\\ÜM");
  run.drive.Write("ÜM/ALARMX.DAT", "12-22-2026\r\n10:30\r\n10:30a\r\nEVENT\r\nC:\\\x9a" "BUNG.BAT\r\n");
  run.drive.Write("ÜBUNG.BAT", "ECHO ok\r\n");
  run.P().device.SetGraceAfterScript(30);
  ASSERT_EQ(run.Run(), 0);
  EXPECT_EQ(run.drive.Read("ÜM/AUTOEXE.BAT"), "CLS\r\n@ECHO OFF\r\nCALL C:\\ÜBUNG.BAT\r\nX\r\n");
}

TEST(MenuText, TheHelpFileIsShownByItsGlyphsWhetherUtf8OrFromDos) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"UTF-8", "-Übersicht\r\nCafé\tau lait, 5 €\r\n╔═╗\r\n"},
      {"code page 437 from DOS", "-\x9a" "bersicht\r\nCaf\x82\tau lait, 5 \xee\r\n\xc9\xcd\xbb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HomeRun run("C:\\ÜM");
    run.drive.Write("ÜM/QUORRAX.HLP", c.file);
    run.P().device.PressExtended(platform::key::F1);
    run.P().device.Pause(1);
    ASSERT_EQ(run.Run(), STOPPED_BY_SCRIPT);
    EXPECT_EQ(run.Row(1, 1, 13), "   -\x9a" "bersicht");
    // The tab goes to the next stop, column 9, as before; the euro sign, which code page 437
    // lacks, is the stand-in (the DOS file's epsilon is its own glyph).
    const std::string euro = std::string(c.name) == "UTF-8" ? "\xfe" : "\xee";
    EXPECT_EQ(run.Row(2, 1, 20), "   Caf\x82 au lait, 5 " + euro);
    EXPECT_EQ(run.Row(3, 1, 6), "   \xc9\xcd\xbb");
  }
}

}  // namespace
}  // namespace menu
