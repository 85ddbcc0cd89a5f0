// The dictionary page with a transliteration double that knows the word "road" and records what is stored,
// and a conversion front that passes bytes unchanged: lookups, the delete button, Save and its refusals, the
// main-dictionary button, the language's folder, and the font-code confirmation.
#include <gtest/gtest.h>

#include <QMovie>

#include <fstream>

#include "env.h"
#include "runner.h"
#include "settings.h"

namespace karvelo::pathhand {
namespace {

namespace fs = std::filesystem;

// Drives the settings form's dictionary page through its handlers, with the transliteration
// library and the code converter replaced by doubles. Lookups, stores and deletes made by the page
// reach FakeTranslit, which appends them to the fixture's call record, so the tests can check what
// was stored, in which dictionary and folder, and in what order. The fixture installs the
// factories and registry values before it builds and loads the form. The last test uses no doubles
// and runs the installed library against a folder of its own.
struct Library {
  struct Call {
    std::string what, english, iscii, folder;
    int32_t which;
  };
  std::vector<Call> calls;
};

// Writes to a record it does not own, so the calls outlive the instances that the factory hands
// out.
class FakeTranslit : public Transliterator {
 public:
  explicit FakeTranslit(Library& l) : l_(l) {}
  int32_t get_isc_frm_asc(const std::string& word, std::string& out, const std::string& folder, int32_t,
                          const std::string&) override {
    out = "<" + word + ">";
    // The temporary stream closes at the end of this statement, so the alternatives are on disk
    // when the call returns. For "road" the file holds "<road>" and "<road>2" followed by a
    // code-127 byte.
    std::ofstream(fs::path(folder) / "comb.txt", std::ios::binary) << out << "\r\n" << out << "2\x7f\r\n";
    l_.calls.push_back({"asc", word, "", folder, 0});
    // 20 marks a word the dictionary knows and 0 an unknown one, the same values the installed
    // library gives in the last test.
    return word == "road" ? 20 : 0;
  }
  int32_t get_isc_frm_asc1(const std::string& word, std::string& out) override {
    out = word;
    // tolower is undefined for negative values, so a byte such as 0xE9 has to go through unsigned
    // char first.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return 1;
  }
  int32_t add_to_dict(const std::string& e, const std::string& i, int32_t which, const std::string& f) override {
    l_.calls.push_back({"add", e, i, f, which});
    return 1;
  }
  int32_t delete_from_dict(const std::string& e, const std::string& i, int32_t which, const std::string& f) override {
    l_.calls.push_back({"delete", e, i, f, which});
    return 0;
  }

 private:
  Library& l_;
};

class PassThrough : public CodeConverter {
 public:
  std::string ConvertCode(const std::string& t, int32_t, int32_t) override { return t; }
  std::string RemoveEngMark(const std::string& t) override { return t; }
};

// The form is declared last, so it is destroyed first, while the runner, the message double and
// the call record still exist. It is held by pointer because it may only be built once SetUp has
// filled the registry.
class Dictionary : public ::testing::Test {
 protected:
  test::Scope scope;
  test::Messages messages;
  ui::ScriptedRunner runner;
  ui::RunnerScope runnerScope{runner};
  Library library;
  std::unique_ptr<frmSettings> f;

  void SetUp() override {
    settingsNeighbours().codes = [] {
      struct Codes : CodeCatalog {
        void AddComboList(QComboBox* b, const std::string&) override { b->clear(); }
        void AddComboListEng(QComboBox* b, const std::string&) override { b->clear(); }
        void AddComboListEngOp(QComboBox* b) override { b->clear(); }
        std::string ReadDefaultFont(const std::string&) override { return {}; }
      };
      return std::make_unique<Codes>();
    };
    settingsNeighbours().formats = [] {
      struct Formats : FormatCatalog {
        void AddComboList(QComboBox* b, const std::string&) override {
          b->clear();
          b->addItem("Text", 1);
        }
        std::string GetConnectString(const std::string&, int) override { return "TXT;"; }
      };
      return std::make_unique<Formats>();
    };
    // NoSuchFace is not in the font database and has to drop out, which leaves two entries in the
    // font list.
    settingsNeighbours().screenFonts = [] { return std::vector<std::string>{"NoSuchFace", "DV-TTSurekh", "SHREE-DEV-0708"}; };
    settingsNeighbours().transliterator = [this](const std::string&) { return std::make_unique<FakeTranslit>(library); };
    settingsNeighbours().converter = [] { return std::make_unique<PassThrough>(); };
    scope.set("Software\\Karvelo", "LanguageOption", "Marathi");
    scope.set("Software\\Karvelo\\Input", "Format", "0");
    scope.set("Software\\Karvelo\\Input", "Folder", scope.work.string());
    scope.set("Software\\Karvelo\\Output", "Folder", scope.work.string());
    f = std::make_unique<frmSettings>();
    f->load();
    // Opens the dictionary page, so the tests start with the page filled and its first font
    // selected.
    f->selectOption(f->OptChangeDict);
  }
  void TearDown() override { settingsNeighbours() = SettingsNeighbours{}; }
  // Setting the text alone runs no lookup, so the change handler is called directly. When this
  // returns, the reading, the alternatives and the delete button are up to date.
  void type(const std::string& english) {
    f->txtNameEN->setText(QString::fromStdString(english));
    f->englishChange();
  }
  // Gives the stored pairs as english=reading@dictionary. Save produces "lane=<Lane>@1" and the
  // main-dictionary button "street=<x>@0", so the last number tells the two targets apart.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& c : library.calls)
      if (c.what == "add") out.push_back(c.english + "=" + c.iscii + "@" + std::to_string(c.which));
    return out;
  }
  std::string dataFolder(const char* sub) { return (scope.state / "karvelo" / sub).string() + "/"; }
};

TEST_F(Dictionary, FontListHoldsTheInstalledFontsTheDatabaseKnows) {
  ASSERT_EQ(f->CmbFont->count(), 2);
  EXPECT_EQ(f->CmbFont->itemText(0).toStdString(), "DV-TTSurekh");
  // These values are already written when the page opens; the test selects no font itself.
  EXPECT_EQ(scope.get("Software\\Karvelo", "ModaraDictFCodeId"), "1130103");
  EXPECT_EQ(scope.get("Software\\Karvelo", "ModaraDictFName"), "DV-TTSurekh");
}

TEST_F(Dictionary, AKnownWordEnablesDeleteAndFillsTheAlternatives) {
  type("road");
  EXPECT_TRUE(f->swfDelFromDict->Enabled());
  EXPECT_EQ(f->text(f->txtNameDV), "<road>");
  ASSERT_EQ(f->OptionList->count(), 2);
  // Code-127 characters never reach the list.
  EXPECT_EQ(f->OptionList->item(1)->data(Qt::UserRole).toByteArray().toStdString(), "<road>2");
  // The double gives "lane" a reading but returns 0, so it is the return value and not the reading
  // that enables the delete button.
  type("lane");
  EXPECT_FALSE(f->swfDelFromDict->Enabled());
  // A word of blanks counts as no word: the reading box is disabled and the old alternatives are
  // cleared.
  type("  ");
  EXPECT_FALSE(f->txtNameDV->isEnabled());
  EXPECT_EQ(f->OptionList->count(), 0);
}

TEST_F(Dictionary, SaveStoresANewPairAndRefusesAKnownOne) {
  type("road");
  f->saveDictClick();
  EXPECT_EQ(messages.asked, std::vector<std::string>{"msg076"});
  EXPECT_TRUE(stored().empty());
  messages.asked.clear();
  type("Lane");
  f->saveDictClick();
  // The English word is stored in lower case, while the reading keeps the form it was looked up
  // in: "Lane" gives "lane" and "<Lane>".
  EXPECT_EQ(stored(), std::vector<std::string>{"lane=<Lane>@1"});
  EXPECT_EQ(library.calls.back().what, "asc");  // the page transliterates the word again afterwards
  for (const auto& c : library.calls) EXPECT_EQ(c.folder, dataFolder("Data"));
  EXPECT_EQ(messages.asked, std::vector<std::string>{"msg074"});
}

TEST_F(Dictionary, RefusalsStoreNothing) {
  struct Case {
    std::string english, devanagari, message;
  };
  const Case cases[] = {
      {"", "<x>", "msg073"},                // no English word
      {"lane", "", "msg073"},               // no Devanagari word
      {"a..b", "<x>.<y>.<z>", "msg101"},    // the pairing would store a spelling under an empty word
      {"caf\xe9", "<x>", "msg101"},         // a byte the dictionary cannot hold in an English word
  };
  for (const Case& c : cases) {
    messages.asked.clear();
    // fromLatin1 turns byte 0xE9 into one character. Read as UTF-8, that lone byte would be
    // malformed and the case would test something else.
    f->txtNameEN->setText(QString::fromLatin1(c.english.data(), int(c.english.size())));
    // The reading is set by hand and no lookup runs, so each case reaches Save with exactly the
    // pair in the table.
    f->setText(f->txtNameDV, c.devanagari);
    f->saveDictClick();
    EXPECT_EQ(messages.asked.front(), c.message) << c.english;
  }
  EXPECT_TRUE(stored().empty());
}

TEST_F(Dictionary, MainDictionaryButtonRefusesAnEmptyEnglishWord) {
  f->txtNameEN->setText("");
  f->setText(f->txtNameDV, "<x>");
  f->CmdCorrectAdd->click();
  // This button reports through the runner's message box, not through the identifiers that the
  // message double records.
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_EQ(runner.messages[0].text.toStdString(), "Null String");
  EXPECT_TRUE(stored().empty());
  f->txtNameEN->setText("Street");
  f->CmdCorrectAdd->click();
  // The reading is still "<x>", because changing the English text without its change handler
  // leaves the reading box alone.
  EXPECT_EQ(stored(), std::vector<std::string>{"street=<x>@0"});
  EXPECT_EQ(runner.messages.back().text.toStdString(), "Stored In Dictionary Successfully");
}

TEST_F(Dictionary, DeleteRemovesThePairAndLooksTheWordUpAgain) {
  type("road");
  f->deleteDictMouseDown();
  // The index below subtracts 2 from an unsigned size, which would wrap around with fewer than two
  // calls.
  ASSERT_GE(library.calls.size(), 2u);
  // The last call is the new lookup, so the delete is the one before it: lookup, delete, lookup.
  const auto& del = library.calls[library.calls.size() - 2];
  EXPECT_EQ(del.what, "delete");
  EXPECT_EQ(del.english, "road");
  EXPECT_EQ(del.iscii, "<road>");
  EXPECT_EQ(messages.asked, std::vector<std::string>{"msg075"});
}

TEST_F(Dictionary, HindiUsesItsOwnFolder) {
  // The language changes after the form has loaded, so this also shows that the folder is chosen
  // at lookup time and not kept from load.
  scope.set("Software\\Karvelo", "LanguageOption", "Hindi");
  type("lane");
  EXPECT_EQ(library.calls.back().folder, dataFolder("Data/Hindi"));
}

TEST_F(Dictionary, AFontWithSeveralCodesIsConfirmed) {
  int shown = 0;
  runner.on("frmConformFont", [&](QDialog& d) {
    auto& c = static_cast<frmConformFont&>(d);
    ++shown;
    // A failed ASSERT leaves only this lambda, not the test, so the checks after the selection
    // still run.
    ASSERT_EQ(c.ListFontCode->count(), 2);
    // The second code is picked first, so the code expected in the registry is fontCodesOfFont[1].
    // Picking the first code afterwards must not replace it.
    c.ListFontCode->item(1)->setSelected(true);
    c.listClick(c.ListFontCode->item(1));
    c.ListFontCode->item(0)->setSelected(true);
    c.listClick(c.ListFontCode->item(0));  // a second selection is undone
    EXPECT_EQ(c.ListFontCode->selectedItems().size(), 1);
    c.okClick();
  });
  f->setListIndex(f->CmbFont, 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(scope.get("Software\\Karvelo", "ModaraDictFName"), "SHREE-DEV-0708");
  EXPECT_EQ(scope.get("Software\\Karvelo", "ModaraDictFCode"), f->fontCodesOfFont[1]);
  // Confirmed without a selection: nothing is written.
  scope.set("Software\\Karvelo", "ModaraDictFName", "kept");
  runner.on("frmConformFont", [](QDialog& d) { static_cast<frmConformFont&>(d).okClick(); });
  f->setListIndex(f->CmbFont, 1);
  EXPECT_EQ(scope.get("Software\\Karvelo", "ModaraDictFName"), "kept");
}

TEST_F(Dictionary, AboutBoxShowsTheVersionAndItsPicture) {
  scope.set("Software\\Karvelo", "Version", "2.0");
  std::string viewed;
  settingsNeighbours().viewFile = [&](const std::string& file, const std::string&, const std::string& connect,
                                      const std::string&, const std::string&) { viewed = file + "|" + connect; };
  runner.on("frmAbout", [](QDialog& d) {
    auto& a = static_cast<frmAbout&>(d);
    EXPECT_EQ(a.lblVer1->text().toStdString(), "2.0");
    EXPECT_EQ(a.windowTitle().toStdString(), "About Karvelo");
    ASSERT_NE(a.Movie1->movie(), nullptr);
    // More than one frame means that the picture really is an animation the installed Qt can
    // decode.
    EXPECT_GT(a.Movie1->movie()->frameCount(), 1);
    a.newClick();
    a.okClick();
  });
  f->aboutClick();
  // Only the end of the path is checked, since the folder depends on the installation. "TXT;" is
  // the connect string that the format double returns.
  EXPECT_NE(viewed.find("what's new.txt|TXT;"), std::string::npos) << viewed;
}

}  // namespace
}  // namespace karvelo::pathhand

namespace karvelo::pathhand {
namespace {

// The installed library, loaded by file name as the page loads it: a pair stored in the user's dictionary is
// found and deleted again, and a reading longer than the library's classic buffer comes back whole.
TEST(TransliterationLibrary, StoresFindsAndDeletesAPair) {
  // Must come first: it points XDG_STATE_HOME at the test's own folder before the state folder is
  // seeded.
  test::Scope scope;
  const std::string folder = seededStateFolder(KARVELO_APP_DIR, "Data").string() + "/";
  auto library = makeLibraryTransliterator(KARVELO_APP_DIR);
  std::string out;
  // Shows that the word is unknown at the start, so the 20 below can only come from the pair
  // stored here.
  EXPECT_EQ(library->get_isc_frm_asc("zorvex", out, folder, 1, "Marathi"), 0);
  const std::string iscii = "\xcc\xda\xc8";
  library->add_to_dict("zorvex", iscii, 1, folder);
  EXPECT_EQ(library->get_isc_frm_asc("zorvex", out, folder, 1, "Marathi"), 20);
  EXPECT_EQ(out, iscii);
  EXPECT_EQ(library->delete_from_dict("zorvex", iscii, 1, folder), 0);
  EXPECT_EQ(library->get_isc_frm_asc("zorvex", out, folder, 1, "Marathi"), 0);

  std::string longReading;
  // The word has 54 letters. A reading cut to 49 characters would fail the size check below.
  library->get_isc_frm_asc("internationalisationmultidisciplinarycharacterisations", longReading, folder, 1,
                           "Marathi");
  EXPECT_GT(longReading.size(), 49u);
}

}  // namespace
}  // namespace karvelo::pathhand
